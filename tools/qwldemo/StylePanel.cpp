#include "StylePanel.h"

#include "OV/GP/ResourceRegistry.h"

#include <cstdio>

namespace OV::QwlDemo {

// The sheet's text, made from skin/stylesheets/QwlDemoStyles.txt at build time.
extern const char kDemoStyleSheetText[];
extern const unsigned long kDemoStyleSheetSize;

std::shared_ptr<StylePanel> StylePanel::make(const std::string& text, const char* styleName, QWL::Size size) {
    auto panel = std::make_shared<StylePanel>(text);
    panel->setPaintFunction([](StylePanel& self, QWL::PaintContext& context) {
        self.m_drawer.paintPanel(self, context);
        self.m_drawer.paintText(self, self.m_text, context, false);
    });
    panel->initStyleName(styleName);
    panel->setHoverSensitive(true);
    panel->setMinimumSize(size);
    panel->setSize(size);
    return panel;
}

GP::InternedString StylePanel::getTypeName() const {
    static const GP::InternedString name = GP::InternedString::fromString("StylePanel");
    return name;
}

void StylePanel::onPointer(unsigned code, void*) {
    // Enter, leave, press and release change the state the style reads.
    invalidate();
    std::printf("%s %u\n", m_text.c_str(), code);
    std::fflush(stdout);
}

void registerDemoStyleSheet() {
    GP::ResourceRegistry::add(GP::InternedString::fromString("STYLESHEET"),
                              GP::InternedString::fromString(kDemoStyleSheet), 100,
                              {reinterpret_cast<const std::uint8_t*>(kDemoStyleSheetText), kDemoStyleSheetSize});
}

} // namespace OV::QwlDemo

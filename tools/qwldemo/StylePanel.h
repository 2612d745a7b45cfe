#pragma once

// A panel of the "styles" page: painted by the default panel drawer from the style sheet, with its name as text;
// hovering and pressing change its state and so its colours.

#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <memory>
#include <string>

namespace OV::QwlDemo {

class StylePanel : public QWL::WidgetTemplate<StylePanel> {
public:
    explicit StylePanel(std::string text) : m_text(std::move(text)) {}

    static std::shared_ptr<StylePanel> make(const std::string& text, const char* styleName, QWL::Size size);

    GP::InternedString getTypeName() const override;
    void onPointer(unsigned code, void* data) override;

private:
    QWL::PanelDrawer m_drawer;
    std::string m_text;
};

// Registers the demo's own style sheet among the program's linked resources, under kDemoStyleSheet.
void registerDemoStyleSheet();
inline constexpr const char* kDemoStyleSheet = "QwlDemoStyles.txt";

} // namespace OV::QwlDemo

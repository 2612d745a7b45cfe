#pragma once

// What the look tests share: the walk over the visible widgets of a window, the checks that every one of them
// takes its colours, font and size from the editor's own sheets, the WCAG 2.1 contrast of its text and edges, and
// the golden pictures under docs/screenshots/ (OV_UPDATE_GOLDEN=1 writes them anew: look at each before committing
// it).

#include "OV/GP/FileStream.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Switcher.h"
#include "OV/QWL/TextEdit.h"
#include "OV/QWL/Widget.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OV::LookTesting {

// The sheets the editor's look is written in.
inline bool isEditorSheet(GP::InternedString source) {
    static const std::set<std::string> kSheets = {"DefaultStyles.txt", "PopupMenus.txt", "DesignWidget.txt"};
    return kSheets.count(std::string(source.view())) != 0;
}

inline QWL::StyleSheet& mainSheet() {
    return QWL::ManagerContainer::instance()->styleSheets().mainSheet();
}

// "Stack#Assignery / Bar#MainWidget.Group / ..." from the root down to the widget.
inline std::string pathOf(const QWL::Widget& widget) {
    std::string path;
    for (const QWL::Widget* at = &widget; at != nullptr; at = at->getParent()) {
        std::string step = std::string(at->getTypeName().view()) + "#" + std::string(at->getId().view());
        if (at->getStyleName() != GP::InternedString::empty())
            step += "." + std::string(at->getStyleName().view());
        path = path.empty() ? step : step + " / " + path;
    }
    return path;
}

// The widgets a user sees: live, active, visible and inside their parent's clip; the parts of a widget that paints
// them itself (a scroll bar's arrows the editor hides) are left to their owner.
inline void forEachShownWidget(QWL::Widget& widget, const std::function<void(QWL::Widget&)>& visit) {
    if (!widget.isLive() || !widget.isActive() || !widget.isVisible())
        return;
    const QWL::Rect clip = widget.getClipRect();
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    visit(widget);
    for (const auto& child : widget.getChildren())
        forEachShownWidget(*child, visit);
}

// The text a widget paints, and whether it paints one at all.
inline const std::string* shownText(const QWL::Widget& widget) {
    if (const auto* label = dynamic_cast<const QWL::Label*>(&widget))
        return &label->getText();
    if (const auto* button = dynamic_cast<const QWL::Button*>(&widget))
        return &button->getText();
    if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
        return &switcher->getText();
    if (const auto* lines = dynamic_cast<const QWL::DETAIL::MultilineText*>(&widget))
        return &lines->getText();
    return nullptr;
}

inline bool declaredByEditor(QWL::Widget& widget, const char* property) {
    bool found = false;
    mainSheet().forEachMatchingRule(widget, QWL::StyleProperty::name(property),
                                    [&](const QWL::StyleSheet::tRuleEntry& entry) {
                                        if (isEditorSheet(entry.rule.sourceName()))
                                            found = true;
                                    });
    return found;
}

// What a widget lacks of its look when only the widget library's defaults would give it: the colours (one of the
// colour properties), the font of a text widget, a width or a height left at the 18 pixels every widget starts
// with. Empty when nothing is missing.
inline std::string missingLook(QWL::Widget& widget) {
    std::string missing;
    static const char* kColours[] = {"background-color", "foreground-color", "background-border-color",
                                     "selection-background-color", "dye-color"};
    if (std::none_of(std::begin(kColours), std::end(kColours),
                     [&](const char* name) { return declaredByEditor(widget, name); }))
        missing += " colours";
    if (shownText(widget) != nullptr && !declaredByEditor(widget, "font"))
        missing += " font";
    const auto sized = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* name) { return declaredByEditor(widget, name); });
    };
    if (widget.getSize().width == 18 && !sized({"width", "min-width", "max-width"}))
        missing += " width";
    if (widget.getSize().height == 18 && !sized({"height", "min-height", "max-height"}))
        missing += " height";
    return missing;
}

// WCAG 2.1 relative luminance of the colour's red, green and blue.
inline double luminance(std::uint32_t argb) {
    const auto channel = [](std::uint32_t value) {
        const double c = double(value & 0xff) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

inline double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour the widget is painted with now, in its current state.
inline std::uint32_t colourOf(const QWL::Widget& widget, std::int32_t index, bool border) {
    return QWL::ManagerContainer::instance()->styleSheets().computedStyleFor(widget).resolveColor(index, border, 0);
}

// The opaque colour under the widget's own paint, from its parent up (starting at the widget itself with
// includeSelf): the background fills blended from the first opaque one up; black where nothing paints.
inline std::uint32_t paintedUnder(const QWL::Widget& widget, bool includeSelf) {
    std::vector<std::uint32_t> layers;
    for (const QWL::Widget* at = includeSelf ? &widget : widget.getParent(); at != nullptr; at = at->getParent()) {
        const std::uint32_t fill = colourOf(*at, 0, false);
        if ((fill >> 24) == 0)
            continue;
        layers.push_back(fill);
        if ((fill >> 24) == 0xff)
            break;
    }
    std::uint32_t result = 0xff000000;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const std::uint32_t alpha = *layer >> 24;
        const auto mix = [&](int shift) {
            const std::uint32_t top = (*layer >> shift) & 0xff;
            const std::uint32_t bottom = (result >> shift) & 0xff;
            return ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
        };
        result = 0xff000000 | mix(16) | mix(8) | mix(0);
    }
    return result;
}

// The golden picture docs/screenshots/<name>, or with OV_UPDATE_GOLDEN set the picture written there.
inline std::filesystem::path screenshotFile(const std::string& name) {
    return std::filesystem::path(OV_TEST_SOURCE_DIR) / "docs" / "screenshots" / name;
}

inline void expectScreenshot(const UIA::Picture& picture, const std::string& name) {
    const std::filesystem::path file = screenshotFile(name);
    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(UIA::writePNGFile(picture, file)) << file;
        return;
    }
    UIA::Picture golden;
    GP::FileStream stream;
    ASSERT_TRUE(stream.fileStorage()->open(file, GP::kStorageRead)) << file << " (OV_UPDATE_GOLDEN=1 writes it)";
    ASSERT_TRUE(golden.loadPNG(stream, false)) << file;
    ASSERT_EQ(golden.width(), picture.width()) << file;
    ASSERT_EQ(golden.height(), picture.height()) << file;
    const std::size_t count = std::size_t(picture.width()) * std::size_t(picture.height());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < count; ++i)
        differing += (golden.pixels()[i] != picture.pixels()[i]) ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels differ from " << file << " (OV_UPDATE_GOLDEN=1 writes it anew)";
}

} // namespace OV::LookTesting

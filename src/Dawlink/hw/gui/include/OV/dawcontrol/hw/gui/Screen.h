#pragma once

// The widget trees that the V-OZ2's colour pages share: one 480 x 272 display (a row of four screen buttons, an
// info bar with two text fields, the page's free display area, a row of four encoder captions), the two displays
// side by side, and one encoder's caption. The widgets only set ids, style names, texts, attributes and states;
// sizes, colours, pictures and fonts come from the page's style sheet.

#include "OV/QWL/Bar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class Button;
class Label;
} // namespace OV::QWL

namespace OV::dawcontrol::hw::gui {

// The caption of one encoder: "EncoderSection", "EncoderName" and "EncoderValue" top to bottom.
class EncoderWidget : public QWL::Bar {
public:
    EncoderWidget();
    ~EncoderWidget() override;

    // "empty" follows the name text: an encoder without a name hides its name and value.
    void updateEmptyState();
    // The section label shows sectionText, or "pageIndex + 1/pageCount" when there is none and both are set.
    void updateSection();

    std::int64_t pageIndex = -1;
    std::int64_t pageCount = -1;
    std::string sectionText;
    std::shared_ptr<QWL::Label> nameLabel;
    std::shared_ptr<QWL::Label> sectionLabel;
    std::shared_ptr<QWL::Label> valueLabel;
};

// One display, top to bottom: "ButtonBar", "InfoBar", "DisplayBar" (flexible), "EncoderBar".
class Screen : public QWL::Bar {
public:
    Screen();
    ~Screen() override;

    std::vector<std::shared_ptr<QWL::Button>> screenButtons;
    std::vector<std::shared_ptr<EncoderWidget>> encoderWidgets;
    std::shared_ptr<QWL::Bar> infoBar;
    std::array<std::shared_ptr<QWL::Label>, 2> infoFields;
    std::shared_ptr<QWL::Bar> buttonBar;
    std::shared_ptr<QWL::Bar> displayBar;
    std::shared_ptr<QWL::Bar> encoderBar;
};

// Both displays side by side, "ScreenLeft" and "ScreenRight". Buttons and encoders are numbered 0 to 7 across
// them: 0 to 3 the left screen's, 4 to 7 the right screen's.
class Page : public QWL::Bar {
public:
    Page();
    ~Page() override;

    QWL::Button& screenButton(std::size_t index) const;
    EncoderWidget& encoderWidget(std::size_t index) const;
    // The encoder's name label takes the text in capitals when it differs; its empty state follows.
    void setEncoderName(std::size_t index, const std::string& text) const;
    // The encoder's value label takes the text; its empty state follows.
    void setEncoderValue(std::size_t index, const std::string& text) const;

    std::shared_ptr<Screen> leftScreen;
    std::shared_ptr<Screen> rightScreen;
};

// The highest button and encoder number of a page.
inline constexpr std::size_t kLastScreenIndex = 7;

// The word a boolean widget attribute carries.
inline const char* attributeWord(bool value) {
    return value ? "true" : "false";
}

} // namespace OV::dawcontrol::hw::gui

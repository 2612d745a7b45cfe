/*
 * Builds the widget tree for a page of two side-by-side screens, each a column of button bar, info
 * bar, display bar and encoder bar. Page gives callers one running index across both screens, and
 * its setters go through that index to reach an encoder's labels. An encoder's look follows its
 * texts: after a change to the name or to the section fields, updateEmptyState or updateSection
 * has to run so that visibility and style properties match.
 */
#include "OV/dawcontrol/hw/gui/Screen.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/TextFitting.h"

#include "OV/GP/Check.h"
#include "OV/GP/StringUtils.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"

namespace OV::dawcontrol::hw::gui {

namespace {

constexpr std::size_t kButtonsPerScreen = 4;
constexpr std::size_t kEncodersPerScreen = 4;

} // namespace

// ---------------------------------------------------------------------------------------------------------------

EncoderWidget::EncoderWidget()
    : nameLabel(std::make_shared<QWL::Label>()), sectionLabel(std::make_shared<QWL::Label>()),
      valueLabel(std::make_shared<QWL::Label>()) {
    initBar(QWL::kDirectionTopToBottom, "EncoderWidget");
    for (const auto& [label, id] : {std::pair{sectionLabel, "EncoderSection"}, std::pair{nameLabel, "EncoderName"},
                                    std::pair{valueLabel, "EncoderValue"}}) {
        addChild(label, id);
        label->initLabel("", "");
    }
    // No name is set yet, so a new encoder starts with name and value hidden and marked empty.
    updateEmptyState();
}

EncoderWidget::~EncoderWidget() = default;

// The name alone decides: with an empty name the value is hidden too, even if it has text, while
// the section label stays as it is.
void EncoderWidget::updateEmptyState() {
    const bool empty = nameLabel->getText().empty();
    nameLabel->setVisible(!empty);
    valueLabel->setVisible(!empty);
    setProperty(kAttributeEmpty, attributeWord(empty));
}

// A section text wins over the page number, and a negative index or count means there is no page
// to show. The index counts from zero, so index 1 of 3 pages reads "2/3".
void EncoderWidget::updateSection() {
    const bool pageNumber = sectionText.empty() && pageIndex >= 0 && pageCount >= 0;
    sectionLabel->setText(pageNumber ? std::to_string(pageIndex + 1) + "/" + std::to_string(pageCount) : sectionText);
    sectionLabel->setProperty(kAttributeHasPageNumber, attributeWord(pageNumber));
}

// ---------------------------------------------------------------------------------------------------------------

Screen::Screen()
    : infoBar(std::make_shared<QWL::Bar>()), infoFields{std::make_shared<QWL::Label>(), std::make_shared<QWL::Label>()},
      buttonBar(std::make_shared<QWL::Bar>()), displayBar(std::make_shared<QWL::Bar>()),
      encoderBar(std::make_shared<QWL::Bar>()) {
    initBar(QWL::kDirectionTopToBottom, "Screen");

    addChild(buttonBar, "ButtonBar");
    buttonBar->initBar(QWL::kDirectionLeftToRight, "ButtonBar");
    for (std::size_t i = 0; i < kButtonsPerScreen; ++i) {
        auto button = std::make_shared<QWL::Button>();
        buttonBar->addChild(button, "ScreenButton" + std::to_string(i));
        button->initTextPanel("", "ScreenButton");
        screenButtons.push_back(std::move(button));
    }

    addChild(infoBar, "InfoBar");
    infoBar->initBar(QWL::kDirectionLeftToRight, "InfoBar");
    for (std::size_t i = 1; i <= infoFields.size(); ++i) {
        // Both fields are "Field"; the style names tell them apart.
        infoBar->addChild(infoFields[i - 1], "Field");
        infoFields[i - 1]->initLabel("", ("InfoBarField" + std::to_string(i)).c_str());
    }
    // The first field takes the spare width, and a text too long for it is cut in the middle so
    // that both ends stay readable.
    infoBar->setFlexChild(infoFields[0].get());
    infoFields[0]->setTextTransform(&ellipsizeMiddle);

    addChild(displayBar, "DisplayBar");
    displayBar->initBar(QWL::kDirectionTopToBottom, "DisplayBar");
    addChild(encoderBar, "EncoderBar");
    encoderBar->initBar(QWL::kDirectionLeftToRight, "EncoderBar");
    for (std::size_t i = 0; i < kEncodersPerScreen; ++i) {
        auto encoder = std::make_shared<EncoderWidget>();
        encoderBar->addChild(encoder, "EncoderWidget" + std::to_string(i));
        encoder->setProperty(kAttributeFirst, attributeWord(i == 0));
        encoderWidgets.push_back(std::move(encoder));
    }

    setFlexChild(displayBar.get());
}

Screen::~Screen() = default;

// ---------------------------------------------------------------------------------------------------------------

Page::Page() : leftScreen(std::make_shared<Screen>()), rightScreen(std::make_shared<Screen>()) {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    addChild(leftScreen, "ScreenLeft");
    addChild(rightScreen, "ScreenRight");
}

Page::~Page() = default;

// Indices 0 to 3 are the left screen's and 4 to 7 the right's, so 5 is the right screen's second
// button. A larger index fails the check.
QWL::Button& Page::screenButton(std::size_t index) const {
    OV_CHECK(index < 2 * kButtonsPerScreen);
    return index < kButtonsPerScreen ? *leftScreen->screenButtons[index]
                                     : *rightScreen->screenButtons[index - kButtonsPerScreen];
}

EncoderWidget& Page::encoderWidget(std::size_t index) const {
    OV_CHECK(index < 2 * kEncodersPerScreen);
    return index < kEncodersPerScreen ? *leftScreen->encoderWidgets[index]
                                      : *rightScreen->encoderWidgets[index - kEncodersPerScreen];
}

void Page::setEncoderName(std::size_t index, const std::string& text) const {
    EncoderWidget& encoder = encoderWidget(index);
    std::string upper = text;
    GP::makeUpperCase(upper);
    // Compared in upper case, the form the label holds, so setting "Reverb" again over "REVERB"
    // does not touch the label.
    if (upper != encoder.nameLabel->getText())
        encoder.nameLabel->setText(upper);
    encoder.updateEmptyState();
}

void Page::setEncoderValue(std::size_t index, const std::string& text) const {
    EncoderWidget& encoder = encoderWidget(index);
    encoder.valueLabel->setText(text);
    // Visibility still hangs on the name, so a value set before its name stays hidden until
    // setEncoderName runs.
    encoder.updateEmptyState();
}

} // namespace OV::dawcontrol::hw::gui

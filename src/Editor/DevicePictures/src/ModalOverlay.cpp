/*
 * Builds a panel from a title, a message area, optional links and a bar of buttons, stacked from
 * top to bottom. Body lines go into the message bar, links between it and the buttons, and each
 * button or checkbox is tied to its callback by its text. A press or a switch change runs through
 * onButton, which looks the callback up by that text and then, except for the checkbox, fires the
 * closed signal.
 */
#include "OV/DevicePictures/ModalOverlay.h"

#include "OV/DevicePictures/LinkLabel.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/Switcher.h"

#include <utility>

namespace OV {

IModalOverlay::IModalOverlay() {
    initBar(QWL::kDirectionTopToBottom, "Overlay");
    // Its width too follows its rows, so that every button stays inside it whatever the style gives, and it is at
    // least wide enough for the body lines to break into a few lines.
    setSizeFromChildren();
    setMinimumSize({kMinimumWidth, getMinimumSize().height});
    setFreePosition(true);
    setPosition(QWL::Point{0, 0});

    title = std::make_shared<QWL::Label>();
    title->initLabel("", nullptr);
    addChild(title, "OverlayTitle");

    messageBar = std::make_shared<QWL::Bar>();
    messageBar->initBar(QWL::kDirectionTopToBottom, "MessageBar");
    messageBar->setLengthFromChildren();
    addChild(messageBar, "OverlayMessage");

    buttonBar = std::make_shared<QWL::Bar>();
    buttonBar->initBar(QWL::kDirectionRightToLeft, "ButtonBar");
    buttonBar->setSizeFromChildren();
    addChild(buttonBar, "OverlayButtonBar");
}

IModalOverlay::~IModalOverlay() {
    closed.disconnectAll();
}

void IModalOverlay::setTitle(const std::string& text) {
    title->setText(text);
}

void IModalOverlay::setNoticeTitle(const std::string& text) {
    title->setStyleName("Notice");
    title->setText(text);
}

void IModalOverlay::setBodyLines(const std::vector<std::string>& lines) {
    // The body can be filled only once: if bodyWidgets already holds something, links from addLink
    // included, the call does nothing. Body lines therefore have to be set before links are added.
    if (lines.empty() || !bodyWidgets.empty())
        return;
    std::vector<std::shared_ptr<QWL::MultilineLabel>> created;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto line = std::make_shared<QWL::MultilineLabel>();
        line->setAutoHeight(true);
        bodyWidgets.push_back(line);
        messageBar->addChild(line, "OverlayBody");
        // The number is taken after the push, so the first line gets "pos1" and the third "pos3".
        line->setProperty(WidgetPropertyNames::index, "pos" + std::to_string(bodyWidgets.size()));
        created.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < created.size(); ++i)
        created[i]->setText(lines[i]);
}

void IModalOverlay::addLink(const std::string& target, const std::string& text, bool enabled) {
    auto link = std::make_shared<LinkLabel>();
    link->setLink(target);
    link->setText(text);
    bodyWidgets.push_back(link);
    addChild(link, "OverlayLink");
    // Before the button bar, which was the last child.
    const auto& children = getChildren();
    // The new link is last and the button bar just before it. Swapping the two keeps the bar at
    // the bottom and the links in the order they were added: title, message, bar, link becomes
    // title, message, link, bar.
    if (children.size() >= 2)
        swapChildren(children[children.size() - 2].get(), link.get());
    link->setEnabled(enabled);
}

void IModalOverlay::addCheckboxBar(const std::string& text, Callback callback, bool enabled) {
    if (!buttonBar)
        return;
    // The text picks the kind of control: kCheckboxText gives a switcher with a label beside it,
    // any other text a button that reports the value 1.
    if (text != kCheckboxText) {
        auto button = std::make_shared<QWL::Button>();
        button->pressed.connect([this, text](QWL::Button::tSignalData*, GP::Point&) { onButton(text, 1); });
        button->setEnabled(enabled);
        button->autoSize = true;
        buttonBar->addChild(button, "OverlayButton");
        button->initTextPanel(text, nullptr);
    } else {
        auto row = std::make_shared<QWL::Bar>();
        row->initBar(QWL::kDirectionLeftToRight, "CheckboxBar");
        buttonBar->addChild(row, "OverlayCheckboxBar");
        auto box = std::make_shared<QWL::Switcher>();
        box->valueChanged.connect([this, text](int index) { onButton(text, index); });
        box->setEnabled(enabled);
        row->addChild(box, "OverlayCheckbox");
        box->initSwitcher("", 0, 2, nullptr);
        auto label = std::make_shared<QWL::Label>();
        label->autoSize = true;
        row->addChild(label, "OverlayCheckboxTitle");
        label->initLabel(kCheckboxText, nullptr);
        row->computeLengthFromChildren();
    }
    // An entry already present is kept by emplace, so a second control with the same text runs the
    // first one's callback.
    m_callbacks.emplace(text, std::move(callback));
}

void IModalOverlay::onButton(const std::string& text, std::int32_t value) {
    // Held for the call: the host's removal on the close signal may drop the last reference elsewhere.
    const std::shared_ptr<QWL::Widget> self = weak_from_this().lock();
    const auto found = m_callbacks.find(text);
    if (found != m_callbacks.end() && found->second)
        found->second(value);
    // The checkbox reports its change without closing the overlay. For a button the callback has
    // already run when the closed signal goes out.
    if (text != kCheckboxText && closed.slotCount() > 0)
        closed();
}

} // namespace OV

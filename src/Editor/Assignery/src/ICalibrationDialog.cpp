// The calibration wizards' common part: the callback tables, the page tree, the window and the closing rules.

#include "OV/Assignery/ICalibrationDialog.h"

#include "OV/QHL2/SpindraDirix.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/UIA/WindowEvents.h"

namespace OV {

namespace {

// Keys this class looks up in m_texts itself: 0 fills both the header label and the window title,
// 1 becomes the first argument in instruction().
constexpr std::uint8_t kTitleText = 0;
constexpr std::uint8_t kOpeningText = 1;

std::shared_ptr<QWL::Bar> makeBar(std::int32_t direction, const char* style) {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(direction, style);
    return bar;
}

std::shared_ptr<QWL::Label> makeLabel(QWL::Widget& parent, const std::string& id, const std::string& text) {
    auto label = std::make_shared<QWL::Label>();
    parent.addChild(label, id);
    label->initLabel(text, nullptr);
    return label;
}

} // namespace

ICalibrationDialog::ICalibrationDialog(const Actions& actions, const Queries& queries, const Texts& texts)
    : m_actions(actions), m_queries(queries), m_texts(texts) {}

ICalibrationDialog::~ICalibrationDialog() = default;

// Raises the flag before the base class closes, so a close or cancel event that arrives from then
// on skips closeRequested(), and clicks wired by connectClick() are dropped.
bool ICalibrationDialog::close() {
    m_closing = true;
    return UIA::Dialog::close();
}

// Returns false when the key is missing or its function is empty; calling an empty std::function
// would throw std::bad_function_call.
bool ICalibrationDialog::invokeAction(std::uint8_t key) {
    const auto found = m_actions.find(key);
    if (found == m_actions.end() || !found->second)
        return false;
    found->second();
    return true;
}

// A missing or empty query answers false, so the caller cannot tell it from a query that really
// said no.
bool ICalibrationDialog::query(std::uint8_t key) {
    const auto found = m_queries.find(key);
    return found != m_queries.end() && found->second && found->second();
}

// Clears the text first, so it is empty whenever the result is false. A callback that runs but
// supplies nothing also counts as no text.
bool ICalibrationDialog::getText(std::uint8_t key, std::string& text) {
    text.clear();
    const auto found = m_texts.find(key);
    if (found == m_texts.end() || !found->second)
        return false;
    found->second(text);
    return !text.empty();
}

// The first close or cancel request reports to closeRequested() and then sets m_closing; later
// ones, and those after close(), skip the report. The base class receives the event in either
// case.
bool ICalibrationDialog::onEvent(std::uint32_t code, void* data) {
    if ((code == UIA::kCloseRequestEventCode || code == UIA::kCancelRequestEventCode) && !m_closing) {
        closeRequested();
        m_closing = true;
    }
    return Dialog::onEvent(code, data);
}

// Builds header, body and footer under one root and installs it as the dialog's content. The
// returned Page shares ownership of the widgets, so a wizard can go on changing them. Without a
// title text the header label stays empty; the fallback title in showWindow() reaches the window
// alone.
ICalibrationDialog::Page ICalibrationDialog::makePage(const char* firstId, const char* firstText, bool firstFinished) {
    Page page;
    page.root = makeBar(QWL::kDirectionTopToBottom, "Root");

    auto header = makeBar(QWL::kDirectionLeftToRight, "Header");
    page.root->addChild(header, "Header");
    header->setBreadthFromChildren();
    std::string title;
    getText(kTitleText, title);
    page.title = makeLabel(*header, "Title", title);
    header->setFlexChild(page.title.get());

    page.body = makeBar(QWL::kDirectionTopToBottom, "Body");
    page.root->addChild(page.body, "Body");
    page.message = std::make_shared<QWL::MultilineLabel>();
    page.body->addChild(page.message, "Message2");
    page.message->init(nullptr);
    page.body->setFlexChild(page.message.get());
    page.root->setFlexChild(page.body.get());

    page.footer = makeBar(QWL::kDirectionLeftToRight, "Footer");
    page.root->addChild(page.footer, "Footer");
    page.footer->setBreadthFromChildren();
    makeLabel(*page.footer, "space", "");
    const auto button = [&page](const char* id, const char* text, bool finished) {
        auto made = std::make_shared<QWL::Button>();
        page.footer->addChild(made, id);
        made->autoSize = true;
        made->initTextPanel(text, nullptr);
        setFinished(*made, finished);
        return made;
    };
    page.first = button(firstId, firstText, firstFinished);
    const std::shared_ptr<QWL::Label> gap = makeLabel(*page.footer, "space", "");
    page.footer->setFlexChild(gap.get());
    page.cancelButton = button("Next", "CANCEL", true);
    page.next = button("Next", "NEXT", false);

    setContent(page.root, "CalibrationRoot");
    return page;
}

// The default title must not be null, because it is assigned to a std::string when key 0 yields no
// text. The content is prepared before the window is shown.
void ICalibrationDialog::showWindow(const char* defaultTitle) {
    std::string title;
    if (!getText(kTitleText, title))
        title = defaultTitle;
    UIA::WindowDescription description;
    // Window flag 0x20: the dialog's background is painted in the system window colour.
    description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize | UIA::kDescBackgroundGiven;
    description.right = kClientWidth;
    description.bottom = kClientHeight;
    description.setTitle(title.c_str());
    prepareContent();
    show(description);
}

// Leaves the button untouched when the text is the same, so callers may repeat the call on each
// update.
void ICalibrationDialog::setButtonText(QWL::Button& button, const std::string& text) {
    if (text != button.getText())
        button.setText(text);
}

// The property holds the strings "true" and "false", not a bool. The static local interns its name
// once, on the first call.
void ICalibrationDialog::setFinished(QWL::Widget& widget, bool finished) {
    static const GP::InternedString kFinished = GP::InternedString::fromString("isFinished");
    widget.setProperty(kFinished, finished ? "true" : "false");
}

// The results of getText() can be ignored here: a failed lookup leaves an empty string, which then
// fills that argument of the pattern.
std::string ICalibrationDialog::instruction(const char* pattern, std::optional<std::uint8_t> secondKey) {
    std::string opening;
    std::string second;
    getText(kOpeningText, opening);
    if (secondKey)
        getText(*secondKey, second);
    return QHL2::Spindra::formatTwoArguments(pattern, opening, second);
}

// The flag is tested at click time, not when connecting, so a handler wired long before closing is
// still held back. The lambda keeps a plain this, so the button must not signal after the dialog
// is destroyed.
void ICalibrationDialog::connectClick(QWL::Button& button, std::function<void()> handler) {
    button.clicked.connect([this, handler = std::move(handler)](QWL::Button::tSignalData*) {
        if (!m_closing)
            handler();
    });
}

} // namespace OV

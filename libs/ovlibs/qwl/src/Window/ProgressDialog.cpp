// The progress dialog: its content for the parts asked for, and the progress interface over it.

#include "OV/QWL/ProgressDialog.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ProgressBar.h"
#include "OV/UIA/Dialog.h"

#include <limits>

namespace OV::QWL {

namespace {

// Builds a progress dialog from a bit set of parts and updates it while it is up. The widget
// constructor creates only the parts asked for and leaves in the dialog one function for each part
// that can change; the setters call that function, or do nothing when the part is absent. These
// functions hold weak pointers, so they keep no widget alive and ignore calls once it has gone.
// The cancel button and the platform's cancel request both lead to cancel, which runs the caller's
// handler.
constexpr const char* kGroupStyle = "Group";

std::shared_ptr<Bar> groupBar(std::int32_t direction) {
    auto bar = std::make_shared<Bar>();
    bar->initBar(direction, kGroupStyle);
    return bar;
}

const char* truth(bool on) {
    return on ? "true" : "false";
}

} // namespace

ProgressDialog::ProgressWidget::ProgressWidget(ProgressDialog& dialog, std::int32_t parts, const std::string& title) {
    auto root = groupBar(kDirectionTopToBottom);
    addChild(root, "Root");
    // All four properties are written, on the root and on the outer widget, so a part left out
    // reads "false" rather than being unset. With only title and bar, has_title and has_value are
    // "true" and the other two "false".
    const std::pair<const char*, bool> properties[] = {{"has_title", (parts & kProgressPartTitle) != 0},
                                                       {"has_text", (parts & kProgressPartText) != 0},
                                                       {"has_value", (parts & kProgressPartBar) != 0},
                                                       {"cancelable", (parts & kProgressPartCancel) != 0}};
    for (const auto& [name, on] : properties) {
        const GP::InternedString property = GP::InternedString::fromString(name);
        root->setProperty(property, truth(on));
        setProperty(property, truth(on));
    }

    if ((parts & kProgressPartTitle) != 0) {
        auto label = std::make_shared<Label>();
        root->addChild(label, "title");
        label->initLabel("", nullptr);
        label->setText(title);
        dialog.m_titleFunction = [weak = std::weak_ptr<Label>(label)](const std::string& text) {
            if (const auto shown = weak.lock())
                shown->setText(text);
        };
    }
    auto body = groupBar(kDirectionTopToBottom);
    root->addChild(body, "Body");
    if ((parts & kProgressPartText) != 0) {
        auto label = std::make_shared<Label>();
        body->addChild(label, "text");
        label->initLabel("", nullptr);
        dialog.m_textFunction = [weak = std::weak_ptr<Label>(label)](const std::string& text) {
            if (const auto shown = weak.lock())
                shown->setText(text);
        };
    }
    if ((parts & kProgressPartBar) != 0) {
        auto bar = std::make_shared<ProgressBar>();
        body->addChild(bar, "progress");
        // The marquee bit only picks the bar's mode; without the bar bit no bar is made and it has
        // no effect.
        bar->initProgressBar(true, 1000, (parts & kProgressPartMarquee) != 0 ? kProgressMarquee : kProgressDeterminate,
                             nullptr);
        dialog.m_valueFunction = [weak = std::weak_ptr<ProgressBar>(bar)](std::uint32_t value) {
            if (const auto shown = weak.lock())
                shown->setValue(std::int32_t(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max())));
        };
    }
    root->setFlexChild(body.get());
    if ((parts & kProgressPartCancel) != 0) {
        auto footer = groupBar(kDirectionLeftToRight);
        root->addChild(footer, "Footer");
        footer->setBreadthFromChildren();
        auto space = std::make_shared<Label>();
        footer->addChild(space, "space");
        space->initLabel("", nullptr);
        auto button = std::make_shared<Button>();
        footer->addChild(button, "cancel");
        button->initTextPanel("CANCEL", nullptr);
        // Fitted to its caption whenever it is styled, as setCancelText fits it.
        button->autoSize = true;
        // The empty label stands before the button and is the flexible child, so spare width goes
        // to it and the button sits at the right end.
        footer->setFlexChild(space.get());
        // The dialog is held by plain reference, so the button must not be clicked once the dialog
        // has gone.
        button->clicked.connect([&dialog](Button::tSignalData*) { dialog.cancel(); });
        dialog.m_cancelTextFunction = [weak = std::weak_ptr<Button>(button)](const std::string& text) {
            const auto shown = weak.lock();
            if (!shown)
                return;
            // An unchanged caption is not set again, but the fitting below still runs, so a call
            // with the same text refits the button.
            if (text != shown->getText())
                shown->setText(text);
            DETAIL::fitSizeToText(*shown, shown->getText(), 0);
        };
    }
    setFlexChild(root.get());
}

ProgressDialog::ProgressDialog(UIA::WindowBase* owner, std::int32_t parts)
    : ProgressDialogImpl<Dialog>(owner), m_parts(parts) {
    // Done in the body, when the dialog's function members already exist, because the widget
    // constructor assigns them.
    setContent(std::make_shared<ProgressWidget>(*this, parts, "Progress"), "Progress");
}

// The functions go first, the cancel handler before the others; then the content and the platform dialog.
ProgressDialog::~ProgressDialog() {
    // With the handler cleared first, a cancel that arrives during the teardown finds nothing to
    // call.
    m_cancelHandler = nullptr;
    m_titleFunction = nullptr;
    m_textFunction = nullptr;
    m_valueFunction = nullptr;
    m_cancelTextFunction = nullptr;
}

// Closes nothing itself: after a click on the button, ending the dialog is left to the handler.
// Without a handler the click has no effect.
void ProgressDialog::cancel() {
    if (m_cancelHandler)
        m_cancelHandler();
}

bool ProgressDialog::onEvent(std::uint32_t code, void* data) {
    // Taken here without asking the base class or the content. The data is left as it came, so a
    // request from requestCancel keeps its allowed flag true.
    if (code == UIA::kCancelRequestEventCode) {
        cancel();
        return true;
    }
    return Dialog::onEvent(code, data);
}

void ProgressDialog::setText(const std::string& text) {
    if (m_textFunction)
        m_textFunction(text);
}

void ProgressDialog::setValue(std::uint32_t value) {
    if (m_valueFunction)
        m_valueFunction(value);
}

void ProgressDialog::setCancelHandler(std::function<void()> handler) {
    m_cancelHandler = std::move(handler);
}

// Changes the title label inside the content; the platform window's caption is not touched here.
void ProgressDialog::setTitle(const std::string& text) {
    if (m_titleFunction)
        m_titleFunction(text);
}

// To be called before show, which takes the dialog's size from the root widget when the
// description gives none.
void ProgressDialog::prepareShow() {
    prepareContent();
}

void ProgressDialog::setCancelText(const std::string& text) {
    if (m_cancelTextFunction)
        m_cancelTextFunction(text);
}

} // namespace OV::QWL

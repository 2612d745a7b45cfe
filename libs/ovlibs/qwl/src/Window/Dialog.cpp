// The widget dialog: its content window, its size from the root widget and the platform dialog's events.

#include "OV/QWL/Dialog.h"

#include "OV/QWL/Widget.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

namespace OV::QWL {

namespace {

// Shows a widget tree in a child window inside a platform dialog. show fills in a missing size and
// runs the dialog; the created event then puts the content window into it, size changes are passed
// on to that window, and activation focuses the root widget. An Escape that no widget takes comes
// back from the content window as a cancel request, and the dialog ends only if that request is
// taken and still allowed.
constexpr std::int32_t kEmptyRootWidth = 400;
constexpr std::int32_t kEmptyRootHeight = 100;
constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;

} // namespace

// The content window: a child window host whose untaken Escape goes to its dialog as the cancel request.
class Dialog::ContentHost : public Window<UIA::ChildWindow> {
public:
    explicit ContentHost(Dialog& dialog) : m_dialog(dialog) {}

    bool onEvent(std::uint32_t code, void* data) override {
        // The widgets get the key first, so one that uses Escape itself keeps it from cancelling
        // the dialog.
        const bool taken = Window::onEvent(code, data);
        if (!taken && code == UIA::kKeyDownEventCode && data != nullptr &&
            (static_cast<const UIA::KeyDownEventData*>(data)->keyCode & kKeyCodeBits) == UIA::kKeyEscape) {
            m_dialog.requestCancel();
            return true;
        }
        return taken;
    }

private:
    Dialog& m_dialog;
};

Dialog::Dialog() : m_host(std::make_unique<ContentHost>(*this)) {}

// The content window goes before the platform dialog.
Dialog::~Dialog() {
    m_host.reset();
}

Window<UIA::ChildWindow>& Dialog::getContentHost() const {
    return *m_host;
}

void Dialog::setContent(std::shared_ptr<Widget> root, const std::string& id) {
    m_host->setRootWidget(std::move(root), id);
}

std::shared_ptr<Widget> Dialog::getContent() const {
    return m_host->getRootWidget();
}

// Restyles and lays out the tree without showing it, so that a following show reads an up-to-date
// root size. Does nothing without a root.
void Dialog::prepareContent() {
    if (const std::shared_ptr<Widget>& root = m_host->getRootWidget()) {
        root->markStyleDirty();
        m_host->updateLayoutOnly();
    }
}

bool Dialog::show(const UIA::WindowDescription& params) {
    UIA::WindowDescription description = params;
    if ((description.flags & UIA::kDescSizeGiven) == 0) {
        const std::shared_ptr<Widget>& root = m_host->getRootWidget();
        const Size size = root ? root->getSize() : Size{};
        // Each side falls back on its own: a root of 250 by 0 gives a client area of 250 by 100.
        description.right = description.left + (size.width != 0 ? size.width : kEmptyRootWidth);
        description.bottom = description.top + (size.height != 0 ? size.height : kEmptyRootHeight);
        description.flags |= UIA::kDescSizeGiven | UIA::kDescClientSize;
    }
    const bool ran = UIA::runDialogFromDescription(*this, description);
    // The content window ends with its dialog (its tick with it), so that the dialog can be shown again.
    m_host->destroyPlatformWindow();
    return ran;
}

void Dialog::requestCancel() {
    bool allowed = true;
    // The answer comes back through allowed, which a handler can set to false. A request that
    // nobody takes also leaves the dialog open.
    if (sendEvent(UIA::kCancelRequestEventCode, &allowed) && allowed)
        end();
}

bool Dialog::onEvent(std::uint32_t code, void* data) {
    const bool platformResult = UIA::Dialog::onEvent(code, data);
    switch (code) {
    case UIA::kWindowCreatedEventCode: {
        UIA::WindowDescription description;
        description.flags = UIA::kDescParentGiven;
        description.parent = this;
        description.mixedDpiHosting = 1;
        // The content window takes over the dialog's DPI awareness, so that both work at the same
        // scale.
        if (impl() != nullptr && impl()->isDpiAware()) {
            description.dpiAware = 1;
            description.setScaleByDpi(true);
        }
        UIA::createChildWindowFromDescription(*m_host, description);
        invalidate();
        return platformResult;
    }
    case UIA::kSizeChangedEventCode: {
        const UIA::WindowSize client = size(UIA::kRectClient);
        // The handle test skips size events that come while there is no content window, and the
        // comparison avoids setting a size it already has.
        if (m_host->nativeHandle() != 0 && m_host->size(UIA::kRectClient) != client)
            m_host->setSize(client, UIA::kRectClient);
        return platformResult;
    }
    case UIA::kActivatedEventCode:
        if (const std::shared_ptr<Widget>& root = m_host->getRootWidget())
            root->setFocus();
        return platformResult;
    case UIA::kCaptureLostEventCode:
    case UIA::kSizeLimitsEventCode:
    case UIA::kZoomSizeQueryEventCode:
    case UIA::kCloseRequestEventCode:
    case UIA::kCancelRequestEventCode:
        // The host gets the same data pointer, so an answer it writes there reaches the sender.
        // The platform's result counts only when the host declines.
        return m_host->sendEvent(code, data) || platformResult;
    default:
        return platformResult;
    }
}

} // namespace OV::QWL

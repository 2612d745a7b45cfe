#include "DialogImpl.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/DialogTemplate.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OV::UIA {

namespace DETAIL {
namespace {

// The dialog whose window is being made; one at a time on the UI thread.
DialogImpl* g_dialogBeingCreated = nullptr;
// The running dialogs' windows, innermost last. UI thread.
// One running dialog's window, and the windows whose close requests it kept.
struct RunningDialog {
    uint64_t window = 0;
    bool keepsCloseRequests = false;
    std::vector<uint64_t> keptCloses;
};

std::vector<RunningDialog>& runningDialogs() {
    static std::vector<RunningDialog> stack;
    return stack;
}

// A kept close request, delivered as the loop delivers one: to the window, unless a dialog runs again by then.
void deliverKeptClose(uint64_t window) {
    Platform::WindowInput input;
    input.kind = Platform::WindowInputKind::CloseRequest;
    input.window = window;
    if (inputBlockedByModalDialog(input)) {
        return;
    }
    if (auto* impl = WindowImplBase::fromNative(window)) {
        impl->handleInput(input);
    }
}

class DialogCreationScope {
public:
    explicit DialogCreationScope(DialogImpl* impl) { g_dialogBeingCreated = impl; }
    ~DialogCreationScope() { g_dialogBeingCreated = nullptr; }
    DialogCreationScope(const DialogCreationScope&) = delete;
    DialogCreationScope& operator=(const DialogCreationScope&) = delete;
};

// Whether the window is the dialog, lies inside it, or belongs to a facade made for it.
bool belongsToDialog(uint64_t window, uint64_t dialog) {
    if (dialog == 0) {
        return false;
    }
    Platform::WindowSystem& system = Platform::windowSystem();
    for (uint64_t native = window; native != 0; native = system.parentOf(native)) {
        if (native == dialog) {
            return true;
        }
    }
    for (const WindowBase* facade = WindowBase::fromNative(window); facade != nullptr; facade = facade->parent()) {
        if (facade->nativeHandle() == dialog) {
            return true;
        }
    }
    return false;
}

} // namespace

ModalInputScope::ModalInputScope(uint64_t dialogWindow, bool keepsCloseRequests) : m_window(dialogWindow) {
    runningDialogs().push_back(RunningDialog{dialogWindow, keepsCloseRequests, {}});
}

ModalInputScope::~ModalInputScope() {
    auto& stack = runningDialogs();
    const auto found = std::find_if(stack.rbegin(), stack.rend(),
                                    [this](const RunningDialog& running) { return running.window == m_window; });
    if (found == stack.rend()) {
        return;
    }
    const std::vector<uint64_t> kept = std::move(found->keptCloses);
    stack.erase(std::next(found).base());
    Application* application = getApplication();
    for (const uint64_t window : kept) {
        if (application != nullptr) {
            application->postToUIThread([window] { deliverKeptClose(window); });
        }
    }
}

bool inputBlockedByModalDialog(const Platform::WindowInput& input) {
    using Kind = Platform::WindowInputKind;
    auto& stack = runningDialogs();
    if (stack.empty()) {
        return false;
    }
    RunningDialog& innermost = stack.back();
    switch (input.kind) {
    case Kind::CloseRequest:
        if (belongsToDialog(input.window, innermost.window)) {
            return false;
        }
        if (innermost.keepsCloseRequests && std::find(innermost.keptCloses.begin(), innermost.keptCloses.end(),
                                                      input.window) == innermost.keptCloses.end()) {
            innermost.keptCloses.push_back(input.window);
        }
        return true;
    case Kind::Button:
    case Kind::Motion:
    case Kind::Wheel:
    case Kind::RawMotion:
    case Kind::KeyDown:
    case Kind::KeyUp:
        return !belongsToDialog(input.window, innermost.window);
    default:
        return false;
    }
}

DialogImpl::~DialogImpl() {
    if (m_run != nullptr) {
        m_run->implGone = true;
    }
}

void DialogImpl::configure(const WindowDescription& description, const std::string& title, bool deleteWithWindow) {
    m_scaleByDpi = description.scaleByDpi;
    m_dpiAware = description.dpiAware;
    m_mixedDpiHosting = description.mixedDpiHosting;
    m_deleteWithWindow = deleteWithWindow ? 1 : 0;
    m_title = title;
}

void DialogImpl::handleCreated() {
    {
        InDispatch busy(*this);
        dispatchEvent(kWindowCreatedEventCode, nullptr, false);
    }
    deleteIfPending();
}

bool DialogImpl::takeCommand(uint32_t command) {
    if (command != Platform::kDialogCloseCommand && command != Platform::kDialogCancelCommand) {
        return false;
    }
    {
        InDispatch busy(*this);
        if (command == Platform::kDialogCloseCommand) {
            closeRequest();
        } else {
            cancelRequest();
        }
    }
    deleteIfPending();
    return true;
}

void DialogImpl::endDialog() {
    if (m_run != nullptr) {
        m_run->ended = true;
    }
}

void DialogImpl::closeRequest() {
    bool allowed = true;
    if (dispatchEvent(kCloseRequestEventCode, &allowed, false) && allowed) {
        endDialog();
    }
}

void DialogImpl::cancelRequest() {
    bool allowed = true;
    if (dispatchEvent(kCancelRequestEventCode, &allowed, false) && allowed) {
        endDialog();
    }
}

void DialogImpl::windowProcedure(const Platform::WindowInput& input) {
    using Kind = Platform::WindowInputKind;
    switch (input.kind) {
    case Kind::CloseRequest:
        closeRequest();
        break;
    case Kind::Button:
    case Kind::Motion:
    case Kind::Wheel:
    case Kind::Leave:
    case Kind::RawMotion:
    case Kind::Exposed:
    case Kind::BroughtToTop:
        // Pointer input and painting belong to the child window the dialog's users put into it; a dialog has no
        // restack event.
        break;
    case Kind::Resized: {
        // A dialog reports every size change as a plain resize.
        int32_t state = 0;
        dispatchEvent(kSizeChangedEventCode, &state, false);
        break;
    }
    case Kind::DpiChanged:
        if (isDpiAware()) {
            followDpi(input.dpi);
        }
        WindowImplSystem::windowProcedure(input);
        break;
    default:
        WindowImplSystem::windowProcedure(input);
        break;
    }
}

void DialogImpl::followDpi(uint32_t dpi) {
    if (dpi == 0 || dpi == m_layoutDpi || m_native == 0) {
        return;
    }
    Platform::WindowSystem& system = Platform::windowSystem();
    if (const auto rect = system.windowRect(m_native)) {
        const auto scaled = [&](int32_t length) {
            return int32_t(std::lround(double(length) * double(dpi) / double(m_layoutDpi)));
        };
        const int32_t width = std::max(scaled(rect->right - rect->left), 1);
        const int32_t height = std::max(scaled(rect->bottom - rect->top), 1);
        system.setWindowRect(m_native, {rect->left, rect->top, rect->left + width, rect->top + height});
    }
    m_layoutDpi = dpi;
}

} // namespace DETAIL

namespace {

// The dialog's owner when the description names none that exists: the program's first top-level window that is
// not a popup, else the last popup seen, front to back.
uint64_t fallbackOwner() {
    Platform::WindowSystem& system = Platform::windowSystem();
    uint64_t candidate = 0;
    for (const uint64_t native : system.topLevelWindows()) {
        const WindowBase* facade = WindowBase::fromNative(native);
        if (facade == nullptr || system.parentOf(native) != 0) {
            continue;
        }
        candidate = native;
        if (dynamic_cast<const PopupWindow*>(facade) == nullptr && dynamic_cast<const Dialog*>(facade) == nullptr) {
            break;
        }
    }
    return candidate;
}

// The work area of the monitor that holds the window's centre; the first monitor's, or the system's, otherwise.
Platform::ScreenRect ownerWorkArea(uint64_t owner) {
    Platform::WindowSystem& system = Platform::windowSystem();
    const auto monitors = system.monitors();
    if (monitors.empty()) {
        return system.workArea();
    }
    if (const auto rect = owner != 0 ? system.windowRect(owner) : std::nullopt) {
        const int32_t x = rect->left + (rect->right - rect->left) / 2;
        const int32_t y = rect->top + (rect->bottom - rect->top) / 2;
        for (const auto& monitor : monitors) {
            if (x >= monitor.bounds.left && x < monitor.bounds.right && y >= monitor.bounds.top &&
                y < monitor.bounds.bottom) {
                return monitor.workArea;
            }
        }
    }
    return monitors.front().workArea;
}

constexpr uint32_t kSystemWindowColour = 0xFFFFFF;

} // namespace

Dialog::~Dialog() {
    if (m_run != nullptr) {
        m_run->facadeGone = true;
    }
    destroyWindow();
}

bool Dialog::onEvent(uint32_t code, void* data) {
    if (code == kCloseRequestEventCode || code == kCancelRequestEventCode) {
        const int32_t bit = code == kCloseRequestEventCode ? kDialogMayClose : kDialogMayCancel;
        if (data != nullptr) {
            *static_cast<bool*>(data) = (closeFlags.load() & bit) != 0;
        }
        return true;
    }
    return false;
}

bool Dialog::close() {
    const uint64_t native = m_runningNative.load(std::memory_order_acquire);
    if (native == 0) {
        return false;
    }
    closeFlags.store(kDialogMayClose | kDialogMayCancel);
    if (std::this_thread::get_id() == m_runThread) {
        end();
    } else {
        Platform::WindowSystem& system = Platform::windowSystem();
        system.postCommand(native, Platform::kDialogCloseCommand);
        system.postCommand(native, Platform::kDialogCancelCommand);
    }
    return true;
}

void Dialog::end() {
    if (auto* impl = dynamic_cast<DETAIL::DialogImpl*>(m_impl.get())) {
        impl->endDialog();
    }
}

bool runDialogFromDescription(Dialog& dialog, const WindowDescription& description) {
    using DETAIL::DialogImpl;
    if (DETAIL::g_dialogBeingCreated != nullptr || DETAIL::WindowImplBase::creationInProgress() || dialog.m_impl) {
        return false;
    }
    Application* application = getApplication();
    if (application == nullptr) {
        return false;
    }
    Platform::WindowSystem& system = Platform::windowSystem();

    WindowBase* parent = (description.flags & kDescParentGiven) != 0 ? description.parent : nullptr;
    dialog.m_parent = parent;
    uint64_t owner = parent != nullptr ? parent->nativeHandle() : 0;
    if (owner == 0 || !system.exists(owner)) {
        owner = fallbackOwner();
    }

    const uint32_t dpi = description.dpiAware != 0 ? system.dpi(owner) : 96;
    std::optional<DialogPoint> parentOrigin;
    if (parent != nullptr && parent->nativeHandle() != 0) {
        if (const auto origin = system.clientOrigin(parent->nativeHandle())) {
            parentOrigin = DialogPoint{origin->x, origin->y};
        }
    }
    const DialogTemplate dialogTemplate = makeDialogTemplate(description, dpi, parentOrigin);

    const int32_t width = std::max(dialogTemplate.pixelWidth(), 1);
    const int32_t height = std::max(dialogTemplate.pixelHeight(), 1);
    int32_t x = 0;
    int32_t y = 0;
    if ((dialogTemplate.style & kDialogFrameCentred) != 0) {
        const Platform::ScreenRect work = ownerWorkArea(owner);
        x = work.left + (work.right - work.left - width) / 2;
        y = work.top + (work.bottom - work.top - height) / 2;
    } else {
        x = int32_t(dialogTemplate.x) * kDialogBaseUnitWidth / 4 + (parentOrigin ? parentOrigin->x : 0);
        y = int32_t(dialogTemplate.y) * kDialogBaseUnitHeight / 8 + (parentOrigin ? parentOrigin->y : 0);
    }

    Platform::NativeWindowOptions options;
    options.owner = owner;
    options.rect = {x, y, x + width, y + height};
    options.title = dialogTemplate.title;
    options.dialog = true;
    options.fixedSize = (dialogTemplate.style & kDialogFrameSizing) == 0;
    options.frameless = (dialogTemplate.style & kDialogFrameCaption) != kDialogFrameCaption;
    if ((description.flags & kDescBackgroundGiven) != 0) {
        options.background =
            description.backgroundColour != 0 ? description.backgroundColour & 0xFFFFFF : kSystemWindowColour;
    }

    DETAIL::DialogRun run;
    auto implOwned = std::make_unique<DialogImpl>(dialog, run);
    DialogImpl* impl = implOwned.get();
    impl->configure(description, dialogTemplate.title, dialog.m_deleteWithWindow != 0);
    impl->setLayoutDpi(dpi);
    if ((description.flags & kDescBackgroundGiven) != 0) {
        impl->setBackground(true, options.background);
    }
    dialog.m_impl = std::move(implOwned);

    uint64_t native = 0;
    {
        DETAIL::DialogCreationScope creating(impl);
        native = system.createNativeWindow(options);
        if (native == 0) {
            dialog.m_impl.reset();
            return false;
        }
        impl->setNativeHandle(native);
    }
    dialog.m_run = &run;
    dialog.m_runThread = std::this_thread::get_id();
    dialog.m_runningNative.store(native, std::memory_order_release);
    DETAIL::ModalInputScope modal(native, dialog.m_keepsCloseRequests);

    impl->handleCreated();
    if (!run.implGone && !run.ended) {
        impl->querySizeLimits();
        system.show(native, true);
        system.raise(native);
        system.setFocus(native);
        application->runModalLoop([&run] { return run.ended || run.implGone; });
    }

    if (!run.facadeGone) {
        dialog.m_runningNative.store(0, std::memory_order_release);
        dialog.m_run = nullptr;
    }
    if (!run.implGone) {
        // The implementation is alive, so its facade is too.
        impl->detachRun();
        dialog.destroyWindow();
    }
    return true;
}

} // namespace OV::UIA

#include "OV/UIA/WindowBase.h"

#include "WindowImplSystem.h"

#include "DropTarget.h"
#include "OV/UIA/KeyTranslation.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/AsyncEventWindow.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <cmath>

namespace OV::UIA {

namespace {

// The window whose native creation runs; creations run one at a time on the UI thread.
DETAIL::WindowImplBase* g_windowBeingCreated = nullptr;
bool g_classesRegistered = false;

// The size of a window described with a position but no size.
constexpr int32_t kDefaultWindowWidth = 800;
constexpr int32_t kDefaultWindowHeight = 600;
// The system window colour, the background of a description that asks for colour 0.
constexpr uint32_t kSystemWindowColour = 0xFFFFFF;

class CreationScope {
public:
    explicit CreationScope(DETAIL::WindowImplBase* impl) { g_windowBeingCreated = impl; }
    ~CreationScope() { g_windowBeingCreated = nullptr; }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
};

int32_t scaledByDpi(int32_t value, double scale) {
    return int32_t(std::lround(double(value) * scale));
}

// Keeps a top-level window of the width on the monitor that holds its position (the first monitor when none
// does): its right edge moves in from the work area's right, its left edge stays in the work area.
void keepInWorkArea(int32_t& x, int32_t& y, int32_t width) {
    const auto monitors = Platform::windowSystem().monitors();
    Platform::ScreenRect work = Platform::windowSystem().workArea();
    for (const auto& monitor : monitors) {
        if (x >= monitor.bounds.left && x < monitor.bounds.right && y >= monitor.bounds.top &&
            y < monitor.bounds.bottom) {
            work = monitor.workArea;
            break;
        }
        if (&monitor == &monitors.front()) {
            work = monitor.workArea;
        }
    }
    if (x + width > work.right) {
        x = work.right - width;
    }
    x = std::max(x, work.left);
    y = std::clamp(y, work.top, std::max(work.top, work.bottom - 1));
}

// The native parent (or owner) a description names; 0 for none.
uint64_t describedParent(const WindowDescription& description) {
    if ((description.flags & kDescParentGiven) == 0) {
        return 0;
    }
    return description.parent != nullptr ? description.parent->nativeHandle() : description.parentNative;
}

} // namespace

bool DETAIL::WindowImplBase::creationInProgress() {
    return g_windowBeingCreated != nullptr;
}

bool createNative(WindowBase& facade, std::unique_ptr<DETAIL::WindowImplBase> implOwned,
                  const WindowDescription& description, int classIndex, uint32_t kind, const WindowFrameStyle* frame) {
    if (g_windowBeingCreated != nullptr) {
        return false;
    }
    Platform::WindowSystem& system = Platform::windowSystem();
    DETAIL::WindowImplBase* impl = implOwned.get();
    auto* systemImpl = dynamic_cast<DETAIL::WindowImplSystem*>(impl);
    facade.m_impl = std::move(implOwned);

    impl->m_scaleByDpi = description.scaleByDpi;
    Platform::NativeWindowOptions options;
    if ((description.style & kStyleLayered) != 0) {
        options.layered = true;
        facade.m_layered = 1;
        facade.m_layeredQuery = 1;
    }
    impl->m_deferErase = (description.style & kStyleDeferErase) != 0 ? 1 : 0;
    if (facade.m_deleteWithWindow != 0) {
        impl->m_deleteWithWindow = 1;
    }
    if ((description.flags & kDescBackgroundGiven) != 0) {
        const uint32_t colour =
            description.backgroundColour != 0 ? description.backgroundColour & 0xFFFFFF : kSystemWindowColour;
        options.background = colour;
        if (systemImpl != nullptr) {
            systemImpl->setBackground(true, colour);
        }
    }

    uint64_t parentNative = 0;
    if ((description.flags & kDescParentGiven) != 0) {
        facade.m_parent = description.parent;
        if (description.parent != nullptr) {
            parentNative = description.parent->nativeHandle();
            if (description.parent->impl() != nullptr && parentNative == 0) {
                return false; // the parent's window is gone
            }
            if (parentNative != 0 && !system.exists(parentNative)) {
                return false;
            }
        } else if (description.parentNative != 0) {
            // Another program's window, handed over by its id.
            parentNative = description.parentNative;
            if (!system.isWindow(parentNative)) {
                return false;
            }
        }
    } else {
        facade.m_parent = nullptr;
    }
    impl->m_foreignParent = parentNative != 0 ? 1 : 0;
    const bool child = kind == 2;

    impl->m_mixedDpiHosting = description.mixedDpiHosting;
    impl->m_dpiAware = description.dpiAware;
    const uint32_t dpi = description.dpiAware == 0 ? 96 : system.dpi(impl->m_foreignParent != 0 ? parentNative : 0);
    const double scale = double(dpi) * (1.0 / 96.0);

    // The layer knows no frame: the window manager puts its own around the window, so a size is the client's.
    int32_t width = 0;
    int32_t height = 0;
    const bool sizeGiven = (description.flags & kDescSizeGiven) != 0;
    if (sizeGiven) {
        width = description.right - description.left;
        height = description.bottom - description.top;
        if ((description.flags & kDescClientSize) != 0 && (description.flags & kDescPhysicalSize) == 0) {
            width = scaledByDpi(width, scale);
            height = scaledByDpi(height, scale);
        }
    } else {
        width = kDefaultWindowWidth;
        height = kDefaultWindowHeight;
    }
    int32_t x = 0;
    int32_t y = 0;
    if ((description.flags & kDescPositionGiven) != 0) {
        x = description.left;
        y = description.top;
        if ((description.flags & kDescClientPosition) != 0 && (description.flags & kDescPhysicalPosition) == 0) {
            x = scaledByDpi(x, scale);
            y = scaledByDpi(y, scale);
        }
        if (!child) {
            keepInWorkArea(x, y, width);
        }
    }
    if ((description.flags & kDescTitleGiven) != 0 && !description.title.empty()) {
        impl->m_title.assign(description.title.data());
    }
    options.title = impl->m_title;
    options.rect = {x, y, x + std::max(width, 1), y + std::max(height, 1)};
    options.frameless = classIndex == DETAIL::kClassFrameless;
    options.noFocusOnClick = classIndex == DETAIL::kClassOverlay;
    if (child) {
        options.parent = parentNative;
    } else {
        options.owner = parentNative;
    }
    if (kind == 0) {
        options.fixedSize = (description.style & kStyleFixedSize) != 0;
    } else if (kind == 1) {
        const uint32_t style = description.style;
        options.frameless = (style & kStyleFrameless) != 0;
        options.utility = (style & kStyleResizable) == 0 && (style & kStyleNotToolWindow) == 0;
        options.topmost = (style & (kStyleTopmost | kStyleTopmostToo)) != 0;
        if ((style & kStyleNeverActivated) != 0) {
            options.noFocusOnClick = true;
            options.utility = false;
            options.topmost = false;
        }
        options.fixedSize = (style & kStyleResizable) == 0;
    } else if (kind == 3 && frame != nullptr) {
        const bool title = frame->border && frame->dialogFrame;
        options.decorations =
            Platform::WindowDecorations{title, frame->border || frame->dialogFrame || frame->sizingFrame,
                                        title && frame->systemMenu, frame->systemMenu};
        options.fixedSize = !frame->sizingFrame;
        options.utility = frame->toolWindow;
    }

    if (systemImpl != nullptr && !child) {
        // The stacking layer a saved placement reports.
        systemImpl->setLayer(kind == 1 && options.noFocusOnClick ? 10 : options.utility ? 5 : options.topmost ? 4 : 0);
    }

    CreationScope creating(impl);
    const uint64_t native = system.createNativeWindow(options);
    if (native == 0) {
        return false;
    }
    impl->setNativeHandle(native);
    if ((description.style & kStyleDropTarget) != 0) {
        DETAIL::registerDropTarget(native);
    }
    {
        DETAIL::WindowImplBase::InDispatch busy(*impl);
        impl->dispatchEvent(kWindowCreatedEventCode, nullptr, false);
    }
    // The system menu items 0x20000 and 0x40000 have no place on this system.
    impl->deleteIfPending();
    return true;
}

void createWindowFromDescription(StandaloneWindow& window, const WindowDescription& description) {
    const int classIndex = (description.style & kStyleFrameless) != 0 ? DETAIL::kClassFrameless : DETAIL::kClassNormal;
    createNative(window, std::make_unique<DETAIL::StandaloneWindowImpl>(window), description, classIndex, 0);
    Application* application = getApplication();
    if (application != nullptr && window.nativeHandle() != 0) {
        application->setMainWindow(&window);
        // The program's bar, installed before its main window was made.
        if (application->menuBar().handle != 0 && window.impl() != nullptr) {
            window.impl()->setMenuColours(application->menuColours());
            window.impl()->setMenuBar(application->menuBar());
        }
    }
}

void createPopupWindowFromDescription(PopupWindow& window, const WindowDescription& description) {
    createNative(window, std::make_unique<DETAIL::WindowImplSystem>(window), description, DETAIL::kClassNormal, 1);
}

void createChildWindowFromDescription(ChildWindow& window, const WindowDescription& description) {
    WindowDescription copy = description;
    if ((copy.flags & (kDescSizeGiven | kDescPositionGiven)) != (kDescSizeGiven | kDescPositionGiven)) {
        // The child fills its parent's client area, in physical pixels so that it does so at any DPI.
        WindowRect client;
        if (copy.parent != nullptr && copy.parent->impl() != nullptr) {
            client = copy.parent->impl()->getRect(kRectClient | kRectPhysical);
        }
        copy.left = 0;
        copy.top = 0;
        copy.right = client.right - client.left;
        copy.bottom = client.bottom - client.top;
        copy.flags &= ~(kDescClientSize | kDescClientPosition);
        copy.flags |= kDescSizeGiven | kDescPositionGiven | kDescPhysicalSize | kDescPhysicalPosition;
    }
    const bool made =
        createNative(window, std::make_unique<DETAIL::WindowImplSystem>(window), copy, DETAIL::kClassChild, 2);
    window.m_parent = description.parent;
    window.m_parentNative = describedParent(description);
    if (!made && window.nativeHandle() == 0) {
        window.m_impl.reset();
    }
}

void createTopLevelWindowFromDescription(Window& window, const WindowDescription& description,
                                         const WindowFrameStyle& frame) {
    const bool made = createNative(window, std::make_unique<DETAIL::WindowImplSystem>(window), description,
                                   DETAIL::kClassNormal, 3, &frame);
    window.m_parentNative = describedParent(description);
    if (!made && window.nativeHandle() == 0) {
        window.m_impl.reset();
    }
}

bool initUIA() {
    initKeyCodeTables();
    g_classesRegistered = true;
    if (!loadCursors() || !AsyncEventWindow::create(false)) {
        shutdownUIA();
        return false;
    }
    return true;
}

void shutdownUIA() {
    AsyncEventWindow::destroy();
    releaseCursors();
    g_classesRegistered = false;
}

} // namespace OV::UIA

/*
 * Keeps windows, monitors, pointer, keyboard, clipboard and drags as plain state in memory, with
 * no display behind them. Script calls and some state changes append items to a pending queue and
 * bump an eventfd. dispatch empties both and replays the items in order, updating the state before
 * the sink hears of a change. m_mutex guards the window map, the queue and the state around them,
 * and queue takes it itself, so methods leave their locked block before they queue anything. The
 * sink runs with no lock held and may therefore call back into these methods.
 */
#include "platform/window/HeadlessWindowSystem.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

constexpr uint32_t kEscapeVirtualKey = 0x1B;

} // namespace

HeadlessWindowSystem::HeadlessWindowSystem() {
    // Nonblocking, so that dispatch can read the counter with nothing queued and simply go on.
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A constructor that throws leaves the destructor uncalled, so close never sees this negative
    // descriptor.
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    // One 1920 x 1080 monitor without reserved edges, until setMonitors or a scripted display
    // change replaces it.
    m_screen = {0, 0, 1920, 1080};
    m_workArea = m_screen;
    m_monitors.push_back({m_screen, m_screen});
}

HeadlessWindowSystem::~HeadlessWindowSystem() {
    ::close(m_fd);
}

// The item goes in before the counter is raised, so whoever wakes on the descriptor finds it in
// the queue. m_mutex is taken here, and callers must not hold it.
void HeadlessWindowSystem::queue(Scripted item) {
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(item));
    }
    const uint64_t one = 1;
    // Retried when a signal interrupts the write, since a lost write would leave the item waiting
    // without a wake-up.
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void HeadlessWindowSystem::queueNotice(const WindowInput& input) {
    Scripted item;
    item.kind = Scripted::Kind::Notice;
    item.input = input;
    queue(std::move(item));
}

// Builds a Resized notice when the window's size state differs from the one last reported, and
// records the new state as reported, so a second call without a change gives nullopt. The caller
// holds m_mutex and passes the result to tell after releasing it.
std::optional<WindowInput> HeadlessWindowSystem::stateNotice(NativeWindow window) {
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.sizeState() == found->second.reportedState) {
        return std::nullopt;
    }
    Window& w = found->second;
    w.reportedState = w.sizeState();
    WindowInput input;
    input.kind = WindowInputKind::Resized;
    input.window = window;
    input.sizeState = w.reportedState;
    // The area is the size alone with its origin at 0, 0: a rect of {100, 50, 500, 350} gives {0,
    // 0, 400, 300}.
    input.area = {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    return input;
}

// Separate from stateNotice because queueing takes m_mutex, which stateNotice needs its caller to
// hold.
void HeadlessWindowSystem::tell(std::optional<WindowInput> notice) {
    if (notice) {
        queueNotice(*notice);
    }
}

void HeadlessWindowSystem::dispatch(WindowInputSink& sink) {
    uint64_t count = 0;
    // The counter is cleared before the queue is taken. The other way round, an item queued
    // between the two steps would lose its wake-up and sit there until the next one.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::deque<Scripted> items;
    {
        std::lock_guard lock(m_mutex);
        // Swapping out the whole queue keeps the lock short and bounds the loop: what the sink
        // queues while it runs waits for the next dispatch.
        items.swap(m_pending);
    }
    for (auto& item : items) {
        switch (item.kind) {
        // These keys change the modifier state and nothing else; the sink is not called for them.
        case Scripted::Kind::Key: {
            std::lock_guard lock(m_mutex);
            applyKey(item.key, item.down);
            break;
        }
        case Scripted::Kind::Keycode: {
            // Called for its effect: it loads the default layout into m_keyboard if no layout was
            // set, before the key is translated through it.
            keyboardLayout();
            WindowInput input;
            input.window = item.input.window;
            input.kind = item.down ? WindowInputKind::KeyDown : WindowInputKind::KeyUp;
            input.key = item.down ? m_keyboard->press(item.keycode) : m_keyboard->release(item.keycode);
            {
                std::lock_guard lock(m_mutex);
                // Stored before the sink is called, so modifierKeys() already agrees with the
                // event the sink receives.
                m_modifiers = input.key.modifiers;
                // The layout reports one super state without a side. Both flags follow it, because
                // applyKey later rebuilds superKey from the two.
                m_superLeft = m_superRight = m_modifiers.superKey;
                const auto found = m_windows.find(input.window);
                // Applies to the press alone; the release of the same key still goes out as an
                // ordinary KeyUp.
                if (item.down && input.key.virtualKey == kEscapeVirtualKey && found != m_windows.end() &&
                    found->second.options.dialog) {
                    // Escape in a dialog is its cancel command.
                    input.kind = WindowInputKind::Command;
                    input.command = kDialogCancelCommand;
                }
            }
            sink.onWindowInput(input);
            break;
        }
        case Scripted::Kind::Layout: {
            // The new layout starts with every key up, like a keyboard just plugged in.
            m_keyboard = std::move(item.layout);
            WindowInput changed;
            changed.kind = WindowInputKind::KeyboardLayoutChanged;
            sink.onWindowInput(changed);
            break;
        }
        case Scripted::Kind::Display:
            // The monitors are in place before DisplayChanged goes out, so a sink that asks for
            // them in its handler gets the new ones.
            setMonitors(std::move(item.monitors), item.screen, item.workArea);
            {
                WindowInput changed;
                changed.kind = WindowInputKind::DisplayChanged;
                sink.onWindowInput(changed);
            }
            break;
        // A notice describes a change that was already made when it was queued, so it is passed on
        // without applyInput.
        case Scripted::Kind::Notice:
            sink.onWindowInput(item.input);
            break;
        case Scripted::Kind::Input:
            // May fill in fields of the input, such as the size state of a Resized, so it has to
            // run before the sink sees the item.
            applyInput(item.input);
            if (item.input.kind == WindowInputKind::DpiChanged && item.input.window == 0) {
                // The system's DPI: every window hears of it, as on a display.
                for (const NativeWindow window : windowIds()) {
                    WindowInput each = item.input;
                    each.window = window;
                    sink.onWindowInput(each);
                }
            } else {
                sink.onWindowInput(item.input);
            }
            break;
        }
    }
}

// Changes the modifier state for one key. The caller holds m_mutex.
void HeadlessWindowSystem::applyKey(HeadlessKey key, bool down) {
    switch (key) {
    case HeadlessKey::Shift:
        m_modifiers.shift = down;
        break;
    case HeadlessKey::Control:
        m_modifiers.control = down;
        break;
    case HeadlessKey::Alt:
        m_modifiers.alt = down;
        break;
    case HeadlessKey::CapsLock:
        if (down) {
            // Caps Lock is a toggle: each press flips it and the release changes nothing.
            m_modifiers.capsLockOn = !m_modifiers.capsLockOn;
        }
        break;
    case HeadlessKey::SuperLeft:
        m_superLeft = down;
        break;
    case HeadlessKey::SuperRight:
        m_superRight = down;
        break;
    }
    // Recomputed from both sides after each key, so letting go of one super key while the other is
    // down keeps the modifier on.
    m_modifiers.superKey = m_superLeft || m_superRight;
}

std::vector<NativeWindow> HeadlessWindowSystem::windowIds() const {
    std::lock_guard lock(m_mutex);
    std::vector<NativeWindow> ids;
    for (const auto& entry : m_windows) {
        ids.push_back(entry.first);
    }
    return ids;
}

// Brings the stored state in line with a scripted input, as if the system had made the change.
// Kinds without a case leave the state alone, and so do inputs for windows that are not in the
// map.
void HeadlessWindowSystem::applyInput(WindowInput& input) {
    std::lock_guard lock(m_mutex);
    switch (input.kind) {
    case WindowInputKind::Motion:
        m_pointer = input.root;
        break;
    case WindowInputKind::Resized:
        if (const auto found = m_windows.find(input.window); found != m_windows.end()) {
            ScreenRect& rect = found->second.rect;
            // The top left corner stays where it is. For a rect starting at 100, 50, an area of
            // 400 x 300 gives the right edge 500 and the bottom edge 350.
            rect.right = rect.left + input.area.right;
            rect.bottom = rect.top + input.area.bottom;
            input.sizeState = found->second.sizeState();
            // Marked as reported because this very input tells the sink; stateNotice would
            // otherwise announce the same state again.
            found->second.reportedState = input.sizeState;
        }
        break;
    case WindowInputKind::BroughtToTop:
        if (m_windows.count(input.window) != 0) {
            // Taken out before it is put at the front, so the window appears in the stacking order
            // once.
            m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), input.window), m_stacking.end());
            m_stacking.insert(m_stacking.begin(), input.window);
        }
        break;
    case WindowInputKind::DpiChanged:
        if (input.window == 0) {
            m_systemDpi = input.dpi;
            for (auto& entry : m_windows) {
                // Zero means that the window follows the system's DPI, so a system-wide change
                // discards the values set for single windows.
                entry.second.dpi = 0;
            }
        } else if (const auto found = m_windows.find(input.window); found != m_windows.end()) {
            found->second.dpi = input.dpi;
        }
        break;
    case WindowInputKind::GrabLost:
        // A loss reported for a window that no longer holds the grab must not take it from the
        // present holder.
        if (m_grab == input.window) {
            m_grab = 0;
        }
        break;
    default:
        break;
    }
}

NativeWindow HeadlessWindowSystem::createWindow(const std::string& title) {
    NativeWindowOptions options;
    options.title = title;
    return createNativeWindow(options);
}

// Registers a window and returns its id, or 0 when the named parent does not exist. Nothing is
// queued, and a top-level window stays hidden until show, restore or maximise makes it visible.
NativeWindow HeadlessWindowSystem::createNativeWindow(const NativeWindowOptions& options) {
    std::lock_guard lock(m_mutex);
    if (options.parent != 0 && m_windows.count(options.parent) == 0) {
        return 0;
    }
    const NativeWindow id = m_nextWindow++;
    Window& window = m_windows[id];
    window.title = options.title;
    window.rect = options.rect;
    window.parent = options.parent;
    window.options = options;
    window.visible = options.parent != 0; // subwindows are shown with their parent
    if (options.parent == 0) {
        // m_stacking runs from front to back, so a new window starts at the bottom. Subwindows are
        // left out of it.
        m_stacking.push_back(id);
    }
    return id;
}

// Removes the window with all its descendants under one lock, then queues a Destroyed input for
// each. By the time the sink hears of it, the ids are already unknown to the other methods.
bool HeadlessWindowSystem::destroyWindow(NativeWindow window) {
    std::vector<NativeWindow> gone{window};
    {
        std::lock_guard lock(m_mutex);
        if (m_windows.count(window) == 0) {
            return false;
        }
        // Subwindows go with their parent, children first.
        for (size_t i = 0; i < gone.size(); ++i) {
            for (const auto& entry : m_windows) {
                if (entry.second.parent == gone[i]) {
                    gone.push_back(entry.first);
                }
            }
        }
        // Parents were found before their children, so the reverse puts children first: window 1
        // holding 2, which holds 3, gives 3, 2, 1.
        std::reverse(gone.begin(), gone.end());
        for (const NativeWindow each : gone) {
            m_windows.erase(each);
            m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), each), m_stacking.end());
            m_dropTargets.erase(std::remove(m_dropTargets.begin(), m_dropTargets.end(), each), m_dropTargets.end());
            // The foreground, grab, raw motion and focus holders must not keep the id of a window
            // that is gone.
            for (NativeWindow* held : {&m_foreground, &m_grab, &m_rawMotion, &m_focus}) {
                if (*held == each) {
                    *held = 0;
                }
            }
        }
    }
    // Runs after the lock is released, since queue locks m_mutex for each item.
    for (const NativeWindow each : gone) {
        Scripted item;
        item.input.kind = WindowInputKind::Destroyed;
        item.input.window = each;
        queue(std::move(item));
    }
    return true;
}

bool HeadlessWindowSystem::exists(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) != 0;
}

bool HeadlessWindowSystem::setTitle(NativeWindow window, const std::string& title) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.title = title;
    return true;
}

bool HeadlessWindowSystem::setIcons(NativeWindow window, const std::vector<WindowPicture>& icons) {
    // The whole set is checked before anything is stored, so one bad picture leaves the old icons
    // in place.
    for (const WindowPicture& icon : icons) {
        if (!isWholePicture(icon)) {
            return false;
        }
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.icons = icons;
    return true;
}

std::vector<WindowPicture> HeadlessWindowSystem::icons(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? std::vector<WindowPicture>{} : found->second.icons;
}

std::string HeadlessWindowSystem::title(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? std::string() : found->second.title;
}

bool HeadlessWindowSystem::show(NativeWindow window, bool visible) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.visible = visible;
    return true;
}

bool HeadlessWindowSystem::isVisible(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.visible;
}

// Minimises the window and queues a Resized notice if its size state changed by it. The maximised
// flag is left as it is, which lets restore return to the maximised state.
bool HeadlessWindowSystem::minimise(NativeWindow window) {
    std::optional<WindowInput> notice;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            return false;
        }
        found->second.keepNormal();
        found->second.minimised = true;
        // A minimised window gives up the foreground, and no other window is chosen in its place.
        if (m_foreground == window) {
            m_foreground = 0;
        }
        notice = stateNotice(window);
    }
    tell(std::move(notice));
    return true;
}

bool HeadlessWindowSystem::isMinimised(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.minimised;
}

// Undoes one state per call, minimised before maximised. A window minimised while maximised comes
// back maximised first and needs a second call to reach its normal size. One that is neither is
// just made visible, without a notice.
bool HeadlessWindowSystem::restore(NativeWindow window) {
    std::optional<WindowInput> notice;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            return false;
        }
        Window& w = found->second;
        w.visible = true;
        if (w.minimised) {
            w.minimised = false;
        } else if (w.maximised) {
            w.maximised = false;
        } else {
            return true;
        }
        // The kept rectangle returns once no special state is left; until then the present one
        // stays.
        if (w.isNormal() && w.normal) {
            w.rect = *w.normal;
        }
        notice = stateNotice(window);
    }
    tell(std::move(notice));
    return true;
}

// The frame widths around the window; empty for subwindows and for full screen windows, which show
// no frame. Reading can change state, because it counts down a late frame.
ScreenRect HeadlessWindowSystem::frameExtents(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return {};
    }
    const Window& w = found->second;
    // The count drops on reads made while a late frame waits. With reads = 2 the first two calls
    // still return the old frame and the third returns the new one.
    if (w.lateFrame && w.lateReads-- <= 0) {
        w.frame = *w.lateFrame;
        w.lateFrame.reset();
    }
    return w.fullScreen || w.parent != 0 ? ScreenRect{} : w.frame;
}

void HeadlessWindowSystem::setFrameExtents(NativeWindow window, const ScreenRect& extents) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found != m_windows.end()) {
        found->second.frame = extents;
        // An immediate value also cancels a late one, which would otherwise overwrite it some
        // reads later.
        found->second.lateFrame.reset();
    }
}

// Simulates a window manager that reports its frame with a delay: the old extents stay in force
// for the given number of reads.
void HeadlessWindowSystem::setFrameExtentsLate(NativeWindow window, const ScreenRect& extents, int reads) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found != m_windows.end()) {
        found->second.lateFrame = extents;
        found->second.lateReads = reads;
    }
}

bool HeadlessWindowSystem::maximise(NativeWindow window) {
    std::optional<WindowInput> notice;
    {
        std::lock_guard lock(m_mutex);
        if (!maximiseLocked(window)) {
            return false;
        }
        // Taken under the same lock as the change, so the notice describes exactly this state.
        notice = stateNotice(window);
    }
    tell(std::move(notice));
    return true;
}

// Does the work of maximise for a caller that holds m_mutex. Refuses unknown windows and
// subwindows.
bool HeadlessWindowSystem::maximiseLocked(NativeWindow window) {
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.parent != 0) {
        return false;
    }
    Window& w = found->second;
    // Has to come before the flags and the rectangle change, as it is the step that saves what
    // restore goes back to.
    w.keepNormal();
    w.maximised = true;
    w.minimised = false;
    w.visible = true;
    // The work area of the monitor that holds the window's centre, else of the first.
    const int64_t cx = (int64_t(w.rect.left) + w.rect.right) / 2;
    // The sum is made in 64 bits, since two large 32-bit coordinates could overflow.
    const int64_t cy = (int64_t(w.rect.top) + w.rect.bottom) / 2;
    ScreenRect area = m_monitors.empty() ? m_workArea : m_monitors.front().workArea;
    for (const MonitorArea& monitor : m_monitors) {
        // Right and bottom edges are exclusive, so a centre on the border of two adjoining
        // monitors belongs to just one of them.
        if (cx >= monitor.bounds.left && cx < monitor.bounds.right && cy >= monitor.bounds.top &&
            cy < monitor.bounds.bottom) {
            area = monitor.workArea;
            break;
        }
    }
    // The rectangle excludes the frame, so the frame is taken off the work area on each side. A
    // frame of {4, 24, 4, 4} in a 1920 x 1080 area gives {4, 24, 1916, 1076}.
    w.rect = {area.left + w.frame.left, area.top + w.frame.top, area.right - w.frame.right,
              area.bottom - w.frame.bottom};
    return true;
}

bool HeadlessWindowSystem::isMaximised(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.maximised;
}

std::optional<ScreenRect> HeadlessWindowSystem::normalRect(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    const Window& w = found->second;
    // Without a kept rectangle the present one stands in, so a known window gets an answer in any
    // state.
    return w.isNormal() ? w.rect : w.normal.value_or(w.rect);
}

bool HeadlessWindowSystem::setNormalRect(NativeWindow window, const ScreenRect& rect) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    Window& w = found->second;
    if (w.isNormal()) {
        w.rect = rect;
    } else {
        // In a special state the window does not move; the rectangle is stored for the return to
        // normal.
        w.normal = rect;
    }
    return true;
}

// Switches full screen on with the given bounds, or off again. Subwindows are refused. Switching
// it off for a window that is not full screen succeeds and changes nothing.
bool HeadlessWindowSystem::setFullScreen(NativeWindow window, bool on, const ScreenRect& bounds) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.parent != 0) {
        return false;
    }
    Window& w = found->second;
    if (on) {
        // Saves the rectangle before the bounds overwrite it two lines further down.
        w.keepNormal();
        w.fullScreen = true;
        w.rect = bounds;
    } else if (w.fullScreen) {
        w.fullScreen = false;
        if (w.isNormal() && w.normal) {
            w.rect = *w.normal;
        }
    }
    return true;
}

bool HeadlessWindowSystem::isFullScreen(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.fullScreen;
}

bool HeadlessWindowSystem::raise(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    if (m_windows.count(window) == 0) {
        return false;
    }
    m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), window), m_stacking.end());
    m_stacking.insert(m_stacking.begin(), window);
    m_foreground = window;
    return true;
}

// Moves a top-level window to the front and leaves m_foreground alone, unlike raise. For a
// subwindow it succeeds without effect, as subwindows have no place in the stacking order.
bool HeadlessWindowSystem::raiseWithoutActivation(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    if (found->second.parent == 0) {
        m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), window), m_stacking.end());
        m_stacking.insert(m_stacking.begin(), window);
    }
    return true;
}

NativeWindow HeadlessWindowSystem::foregroundWindow() const {
    std::lock_guard lock(m_mutex);
    return m_foreground;
}

std::optional<ScreenRect> HeadlessWindowSystem::windowRect(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    return found->second.rect;
}

bool HeadlessWindowSystem::setWindowRect(NativeWindow window, const ScreenRect& rect) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.rect = rect;
    return true;
}

// Replaces the whole picture of a window. The pixel count must match the size exactly, because the
// drawing methods index the pixels by width and height without another check.
bool HeadlessWindowSystem::setPicture(NativeWindow window, WindowPicture picture) {
    // Negative sizes are ruled out first, as they would turn into huge values in the casts. The
    // product is 64-bit so that it cannot wrap and match by accident.
    if (picture.width < 0 || picture.height < 0 ||
        uint64_t(picture.width) * uint64_t(picture.height) != picture.pixels.size()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    // A layered window takes its size from its picture, with the top left corner fixed.
    if (found->second.options.layered) {
        ScreenRect& rect = found->second.rect;
        rect.right = rect.left + picture.width;
        rect.bottom = rect.top + picture.height;
    }
    found->second.picture = std::move(picture);
    return true;
}

// Returns the window's picture after fitting it to the present size of the window. Resizing is put
// off until something is drawn, so picture() may show the old size before that. The caller holds
// m_mutex for as long as it uses the reference.
WindowPicture& HeadlessWindowSystem::content(Window& window) {
    // An inverted rectangle counts as empty rather than giving a negative size.
    const int32_t width = std::max(0, window.rect.right - window.rect.left);
    const int32_t height = std::max(0, window.rect.bottom - window.rect.top);
    WindowPicture& picture = window.picture;
    if (picture.width != width || picture.height != height) {
        WindowPicture resized{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0)};
        // Keeps the overlap, anchored at the top left; what was added stays 0. Growing from 10 x
        // 10 to 20 x 5 copies five rows of ten pixels.
        for (int32_t y = 0; y < std::min(height, picture.height); ++y) {
            std::copy_n(picture.pixels.begin() + ptrdiff_t(y) * picture.width, std::min(width, picture.width),
                        resized.pixels.begin() + ptrdiff_t(y) * width);
        }
        picture = std::move(resized);
    }
    return picture;
}

// Copies the source rectangle of the view to a point in the window. Parts outside the view or the
// window are clipped without an error, and a copy that is clipped away entirely still returns
// true.
bool HeadlessWindowSystem::putPixels(NativeWindow window, const PixelView& pixels, const ScreenRect& source,
                                     ScreenPoint to) {
    // The stride counts pixels, not bytes, and may exceed the width but not fall short of it.
    if (pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 || pixels.stride < pixels.width) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    WindowPicture& picture = content(found->second);
    for (int32_t y = std::max(source.top, 0); y < std::min(source.bottom, pixels.height); ++y) {
        const int32_t ty = to.y + (y - source.top);
        if (ty < 0 || ty >= picture.height) {
            continue;
        }
        for (int32_t x = std::max(source.left, 0); x < std::min(source.right, pixels.width); ++x) {
            // Measured from the unclipped source edge, so clipping does not shift the image: with
            // source.left = -2 and to.x = 10, the first pixel read, x = 0, lands at 12.
            const int32_t tx = to.x + (x - source.left);
            if (tx >= 0 && tx < picture.width) {
                picture.pixels[size_t(ty) * size_t(picture.width) + size_t(tx)] =
                    pixels.pixels[size_t(y) * size_t(pixels.stride) + size_t(x)];
            }
        }
    }
    return true;
}

// Packs the view into a picture without row padding and hands it to setPicture, which checks the
// window and resizes a layered one. No lock is held during the copy, because setPicture takes it.
bool HeadlessWindowSystem::showPicture(NativeWindow window, const PixelView& pixels) {
    if (pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 || pixels.stride < pixels.width) {
        return false;
    }
    WindowPicture picture{pixels.width, pixels.height, {}};
    picture.pixels.reserve(size_t(pixels.width) * size_t(pixels.height));
    for (int32_t y = 0; y < pixels.height; ++y) {
        const uint32_t* row = pixels.pixels + size_t(y) * size_t(pixels.stride);
        picture.pixels.insert(picture.pixels.end(), row, row + pixels.width);
    }
    return setPicture(window, std::move(picture));
}

bool HeadlessWindowSystem::fillRect(NativeWindow window, const ScreenRect& rect, uint32_t colour) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    WindowPicture& picture = content(found->second);
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, picture.height); ++y) {
        for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, picture.width); ++x) {
            // The top byte is forced to FF whatever the caller passes: 0x00112233 is stored as
            // 0xFF112233.
            picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] = 0xFF000000u | colour;
        }
    }
    return true;
}

NativeWindow HeadlessWindowSystem::parentOf(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? 0 : found->second.parent;
}

// Moves a window under another parent, or to the top level with parent 0. The rectangle is not
// converted, so its numbers are read against the new parent from then on.
bool HeadlessWindowSystem::setParent(NativeWindow window, NativeWindow parent) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    // An unknown window, an unknown parent and a window as its own parent are refused before
    // anything changes.
    if (found == m_windows.end() || (parent != 0 && m_windows.count(parent) == 0) || parent == window) {
        return false;
    }
    const bool wasTopLevel = found->second.parent == 0;
    found->second.parent = parent;
    if (wasTopLevel && parent != 0) {
        // The stacking order lists top-level windows, so a window leaves it on becoming a
        // subwindow and joins at the bottom on becoming top-level. A move from one parent to
        // another leaves the order alone.
        m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), window), m_stacking.end());
    } else if (!wasTopLevel && parent == 0) {
        m_stacking.push_back(window);
    }
    return true;
}

// Adds up the corners from the window to its top-level ancestor, since a subwindow's rectangle is
// relative to its parent. A child at 10, 20 in a window at 100, 50 gives 110, 70.
std::optional<ScreenPoint> HeadlessWindowSystem::clientOrigin(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    ScreenPoint origin;
    for (NativeWindow at = window; at != 0;) {
        const auto found = m_windows.find(at);
        if (found == m_windows.end()) {
            return std::nullopt;
        }
        origin.x += found->second.rect.left;
        origin.y += found->second.rect.top;
        at = found->second.parent;
    }
    return origin;
}

bool HeadlessWindowSystem::setSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                                         int32_t maxHeight) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    // A ScreenRect used as four plain numbers: left and top hold the minimum width and height,
    // right and bottom the maximum. The limits are recorded for sizeLimits and not enforced by
    // setWindowRect.
    found->second.limits = ScreenRect{minWidth, minHeight, maxWidth, maxHeight};
    return true;
}

bool HeadlessWindowSystem::grabPointer(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    if (m_windows.count(window) == 0) {
        return false;
    }
    // A new grab replaces the former one, and the window that held it is sent no GrabLost.
    m_grab = window;
    return true;
}

void HeadlessWindowSystem::ungrabPointer() {
    std::lock_guard lock(m_mutex);
    m_grab = 0;
}

NativeWindow HeadlessWindowSystem::pointerGrab() const {
    std::lock_guard lock(m_mutex);
    return m_grab;
}

bool HeadlessWindowSystem::startRawMotion(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    if (m_windows.count(window) == 0) {
        return false;
    }
    m_rawMotion = window;
    return true;
}

void HeadlessWindowSystem::stopRawMotion() {
    std::lock_guard lock(m_mutex);
    m_rawMotion = 0;
}

bool HeadlessWindowSystem::setFocus(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    if (m_windows.count(window) == 0) {
        return false;
    }
    m_focus = window;
    return true;
}

// The window's own DPI if one was set, else the system's. An unknown window gets the system's
// value too, so there is no failure to check for.
uint32_t HeadlessWindowSystem::dpi(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.dpi == 0) {
        return m_systemDpi;
    }
    return found->second.dpi;
}

// The input takes effect when dispatch reaches it, not here: a scripted motion leaves
// pointerPosition() unchanged until then.
void HeadlessWindowSystem::scriptInput(const WindowInput& input) {
    Scripted item;
    item.input = input;
    queue(std::move(item));
}

// Sets the value at once and tells no one. Windows with a DPI of their own keep it, whereas a
// scripted DpiChanged for window 0 clears those and informs every window.
void HeadlessWindowSystem::setSystemDpi(uint32_t dpi) {
    std::lock_guard lock(m_mutex);
    m_systemDpi = dpi;
}

NativeWindowOptions HeadlessWindowSystem::options(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? NativeWindowOptions{} : found->second.options;
}

std::optional<ScreenRect> HeadlessWindowSystem::sizeLimits(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? std::nullopt : found->second.limits;
}

NativeWindow HeadlessWindowSystem::rawMotionWindow() const {
    std::lock_guard lock(m_mutex);
    return m_rawMotion;
}

NativeWindow HeadlessWindowSystem::focusWindow() const {
    std::lock_guard lock(m_mutex);
    return m_focus;
}

std::optional<WindowPicture> HeadlessWindowSystem::picture(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    return found->second.picture;
}

std::vector<NativeWindow> HeadlessWindowSystem::topLevelWindows() const {
    std::lock_guard lock(m_mutex);
    return m_stacking;
}

// Checks the window first, then queues the command through scriptCommand, which does no such
// check. The sink receives it in a later replay of the queue, never from within this call.
bool HeadlessWindowSystem::postCommand(NativeWindow window, uint32_t command) {
    if (!exists(window)) {
        return false;
    }
    scriptCommand(window, command);
    return true;
}

std::vector<MonitorArea> HeadlessWindowSystem::monitors() const {
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

ScreenRect HeadlessWindowSystem::screenArea() const {
    std::lock_guard lock(m_mutex);
    return m_screen;
}

ScreenRect HeadlessWindowSystem::workArea() const {
    std::lock_guard lock(m_mutex);
    return m_workArea;
}

void HeadlessWindowSystem::setCursor(CursorShape shape) {
    std::lock_guard lock(m_mutex);
    m_cursor = shape;
}

CursorShape HeadlessWindowSystem::cursor() const {
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

void HeadlessWindowSystem::setPointerPosition(ScreenPoint point) {
    std::lock_guard lock(m_mutex);
    m_pointer = point;
}

ScreenPoint HeadlessWindowSystem::pointerPosition() const {
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

ModifierKeys HeadlessWindowSystem::modifierKeys() const {
    std::lock_guard lock(m_mutex);
    return m_modifiers;
}

bool HeadlessWindowSystem::setClipboard(ClipboardContent content) {
    std::lock_guard lock(m_mutex);
    m_clipboard = std::move(content);
    return true;
}

// The first block under the name wins if the content lists a name twice. The block is copied out,
// so a later setClipboard does not affect it.
std::optional<std::vector<uint8_t>> HeadlessWindowSystem::clipboardData(const std::string& formatName) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [name, block] : m_clipboard)
        if (name == formatName)
            return block;
    return std::nullopt;
}

bool HeadlessWindowSystem::setDropTarget(NativeWindow window, bool accepts) {
    std::lock_guard lock(m_mutex);
    if (m_windows.count(window) == 0) {
        return false;
    }
    const auto found = std::find(m_dropTargets.begin(), m_dropTargets.end(), window);
    // Both branches look at the present entry, so repeated calls neither list a window twice nor
    // fail when there is nothing to remove.
    if (accepts && found == m_dropTargets.end()) {
        m_dropTargets.push_back(window);
    } else if (!accepts && found != m_dropTargets.end()) {
        m_dropTargets.erase(found);
    }
    return true;
}

bool HeadlessWindowSystem::isDropTarget(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    return std::find(m_dropTargets.begin(), m_dropTargets.end(), window) != m_dropTargets.end();
}

void HeadlessWindowSystem::answerDrag(NativeWindow window, uint32_t effect) {
    std::lock_guard lock(m_mutex);
    // Answers are collected in call order and not checked against the known windows.
    m_dragAnswers.emplace_back(window, effect);
}

std::vector<std::pair<NativeWindow, uint32_t>> HeadlessWindowSystem::dragAnswers() const {
    std::lock_guard lock(m_mutex);
    return m_dragAnswers;
}

// Starts a drag with a copy of the content held here until scriptDragFinished ends it. One drag
// runs at a time; a second start returns false and leaves the running drag and the picture set for
// the next one untouched.
bool HeadlessWindowSystem::startDrag(ClipboardContent content, uint32_t allowedEffects) {
    std::lock_guard lock(m_mutex);
    if (m_runningDrag) {
        return false;
    }
    m_runningDrag.emplace(std::move(content), allowedEffects);
    m_dragPicture = std::move(m_nextDragPicture);
    // A moved-from optional still counts as holding a value, so it is reset to keep this picture
    // from being used again for the next drag.
    m_nextDragPicture.reset();
    return true;
}

void HeadlessWindowSystem::setDragPicture(std::optional<DragPicture> picture) {
    std::lock_guard lock(m_mutex);
    // Meant for the next startDrag; a drag already running keeps its picture.
    m_nextDragPicture = std::move(picture);
}

std::optional<DragPicture> HeadlessWindowSystem::dragPicture() const {
    std::lock_guard lock(m_mutex);
    // Still returns the picture after the drag has ended, until another drag starts.
    return m_dragPicture;
}

std::optional<std::pair<ClipboardContent, uint32_t>> HeadlessWindowSystem::runningDrag() const {
    std::lock_guard lock(m_mutex);
    return m_runningDrag;
}

// Ends the running drag and queues DragFinished with the effect. Without a running drag it does
// nothing, so a drag is reported as finished once.
void HeadlessWindowSystem::scriptDragFinished(uint32_t effect) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_runningDrag) {
            return;
        }
        // Cleared at once rather than in dispatch, so a new drag may start before the sink has
        // heard of the end of this one.
        m_runningDrag.reset();
    }
    WindowInput input;
    input.kind = WindowInputKind::DragFinished;
    input.effects = effect;
    scriptInput(input);
}

void HeadlessWindowSystem::cancelDrag() {
    // Takes the same path as a finished drag, so cancelling with no drag running queues nothing.
    scriptDragFinished(64);
}

void HeadlessWindowSystem::scriptCommand(NativeWindow window, uint32_t command) {
    Scripted item;
    item.input.kind = WindowInputKind::Command;
    item.input.window = window;
    item.input.command = command;
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptCloseRequest(NativeWindow window) {
    Scripted item;
    item.input.kind = WindowInputKind::CloseRequest;
    item.input.window = window;
    queue(std::move(item));
}

// The new monitors wait in the queue and replace the old ones during dispatch, right before
// DisplayChanged. setMonitors does the same replacement at once and without a notice.
void HeadlessWindowSystem::scriptDisplayChange(std::vector<MonitorArea> monitors, ScreenRect screen,
                                               ScreenRect workArea) {
    Scripted item;
    item.kind = Scripted::Kind::Display;
    item.monitors = std::move(monitors);
    item.screen = screen;
    item.workArea = workArea;
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptSuspend() {
    Scripted item;
    item.input.kind = WindowInputKind::Suspend;
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptResume() {
    Scripted item;
    item.input.kind = WindowInputKind::Resume;
    queue(std::move(item));
}

// Queues a change of a modifier key for applyKey. The state follows in order with the other
// scripted items, so a click scripted after Shift down is dispatched with shift already set.
void HeadlessWindowSystem::scriptKey(HeadlessKey key, bool down) {
    Scripted item;
    item.kind = Scripted::Kind::Key;
    item.key = key;
    item.down = down;
    queue(std::move(item));
}

// Queues a raw key code for a window. Translation waits for dispatch, so a layout scripted earlier
// in the queue is the one that applies.
void HeadlessWindowSystem::scriptKeycode(NativeWindow window, uint32_t keycode, bool down) {
    Scripted item;
    item.kind = Scripted::Kind::Keycode;
    item.input.window = window;
    item.keycode = keycode;
    item.down = down;
    queue(std::move(item));
}

// The layout is loaded here, so an unknown name is reported to the caller at once and nothing is
// queued. The switch itself happens in queue order: keys scripted before it still use the old
// layout.
bool HeadlessWindowSystem::scriptKeyboardLayout(const std::string& layout, const std::string& variant) {
    Scripted item;
    item.kind = Scripted::Kind::Layout;
    item.layout = KeyboardLayout::fromNames(layout, variant);
    if (!item.layout) {
        return false;
    }
    queue(std::move(item));
    return true;
}

// Loads the "us" layout on first use when none was scripted. The pointer belongs to m_keyboard and
// ends with it, so it must not be kept across a dispatch that may switch layouts.
const KeyboardLayout* HeadlessWindowSystem::keyboardLayout() const {
    if (!m_keyboard) {
        m_keyboard = KeyboardLayout::fromNames("us");
    }
    return m_keyboard.get();
}

void HeadlessWindowSystem::setMonitors(std::vector<MonitorArea> monitors, ScreenRect screen, ScreenRect workArea) {
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
    m_screen = screen;
    m_workArea = workArea;
}

// Gives a top-level window a strip of the given height, as wide as the window and filled with 0.
// Each call discards the earlier pixels, even for the same height, and a height of 0 removes the
// strip.
bool HeadlessWindowSystem::setTopStrip(NativeWindow window, int32_t height) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.parent != 0 || height < 0) {
        return false;
    }
    const int32_t width = std::max(0, found->second.rect.right - found->second.rect.left);
    found->second.strip = {width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0)};
    return true;
}

int32_t HeadlessWindowSystem::topStrip(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? 0 : found->second.strip.height;
}

bool HeadlessWindowSystem::putStripPixels(NativeWindow window, const PixelView& pixels) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 ||
        pixels.stride < pixels.width) {
        return false;
    }
    WindowPicture& strip = found->second.strip;
    const int32_t width = std::max(0, found->second.rect.right - found->second.rect.left);
    // The window may have changed its width since the strip was made. The strip is then made anew
    // and blank, so old pixels are dropped here, not carried over as in content.
    if (strip.width != width) {
        strip = {width, strip.height, std::vector<uint32_t>(size_t(width) * size_t(strip.height), 0)};
    }
    // Copies the common part from the top left corner. A view smaller than the strip leaves the
    // rest of it as it was, and a larger one is cut off.
    const int32_t columns = std::min(pixels.width, strip.width);
    const int32_t rows = std::min(pixels.height, strip.height);
    for (int32_t y = 0; y < rows; ++y) {
        std::copy_n(pixels.pixels + size_t(y) * size_t(pixels.stride), columns,
                    strip.pixels.begin() + ptrdiff_t(y) * strip.width);
    }
    return true;
}

std::optional<WindowPicture> HeadlessWindowSystem::stripPicture(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    return found->second.strip;
}

} // namespace OV::Platform

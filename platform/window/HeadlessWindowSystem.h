#pragma once

// The window system without a display: every window is a picture in memory with a title, a rectangle and its
// visible and minimised states; monitors, the pointer and the keyboard are whatever the script set. Scripted input
// (commands, close requests, display changes, suspend, resume, keys, pointer, wheel, focus, expose, DPI) is queued
// from any thread and reaches the UI thread through the loop: the backend's eventfd becomes readable and dispatch()
// applies the queue in order. An ordinary window's picture is its client area: what putPixels and fillRect drew,
// transparent black elsewhere; a layered window's picture is the last one set, and the window takes its size.

#include "platform/window/KeyboardLayout.h"
#include "platform/window/WindowSystem.h"

#include <deque>
#include <map>
#include <mutex>

namespace OV::Platform {

enum class HeadlessKey { Shift, Control, Alt, CapsLock, SuperLeft, SuperRight };

class HeadlessWindowSystem final : public WindowSystem {
public:
    // One monitor of 1920 x 1080 without panels.
    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;

    int fd() const override { return m_fd; }
    void dispatch(WindowInputSink& sink) override;

    NativeWindow createWindow(const std::string& title) override;
    bool destroyWindow(NativeWindow window) override;
    bool exists(NativeWindow window) const override;
    bool setTitle(NativeWindow window, const std::string& title) override;
    std::string title(NativeWindow window) const override;
    bool setIcons(NativeWindow window, const std::vector<WindowPicture>& icons) override;
    std::vector<WindowPicture> icons(NativeWindow window) const override;
    bool show(NativeWindow window, bool visible) override;
    bool isVisible(NativeWindow window) const override;
    bool minimise(NativeWindow window) override;
    bool isMinimised(NativeWindow window) const override;
    bool restore(NativeWindow window) override;
    bool raise(NativeWindow window) override;
    NativeWindow foregroundWindow() const override;
    // A top-level window goes to the front of the stacking order; the foreground window stays.
    bool raiseWithoutActivation(NativeWindow window) override;
    std::optional<ScreenRect> windowRect(NativeWindow window) const override;
    bool setWindowRect(NativeWindow window, const ScreenRect& rect) override;
    bool setPicture(NativeWindow window, WindowPicture picture) override;
    std::optional<WindowPicture> picture(NativeWindow window) const override;
    std::vector<NativeWindow> topLevelWindows() const override;
    NativeWindow createNativeWindow(const NativeWindowOptions& options) override;
    NativeWindow parentOf(NativeWindow window) const override;
    bool setParent(NativeWindow window, NativeWindow parent) override;
    std::optional<ScreenPoint> clientOrigin(NativeWindow window) const override;
    bool setSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                       int32_t maxHeight) override;
    bool putPixels(NativeWindow window, const PixelView& pixels, const ScreenRect& source, ScreenPoint to) override;
    bool showPicture(NativeWindow window, const PixelView& pixels) override;
    bool fillRect(NativeWindow window, const ScreenRect& rect, uint32_t colour) override;
    bool grabPointer(NativeWindow window) override;
    void ungrabPointer() override;
    NativeWindow pointerGrab() const override;
    bool startRawMotion(NativeWindow window) override;
    void stopRawMotion() override;
    bool setFocus(NativeWindow window) override;
    uint32_t dpi(NativeWindow window) const override;
    bool postCommand(NativeWindow window, uint32_t command) override;
    std::vector<MonitorArea> monitors() const override;
    ScreenRect screenArea() const override;
    ScreenRect workArea() const override;
    void setCursor(CursorShape shape) override;
    CursorShape cursor() const override;
    void setPointerPosition(ScreenPoint point) override;
    ScreenPoint pointerPosition() const override;
    ModifierKeys modifierKeys() const override;
    // A maximised window fills the work area of its monitor inside its frame; a window keeps its normal rectangle
    // while it is minimised, maximised or full screen and takes it back when it is normal again.
    ScreenRect frameExtents(NativeWindow window) const override;
    // Minimising, maximising and restoring queue a Resized input with the new state.
    bool maximise(NativeWindow window) override;
    bool isMaximised(NativeWindow window) const override;
    std::optional<ScreenRect> normalRect(NativeWindow window) const override;
    bool setNormalRect(NativeWindow window, const ScreenRect& rect) override;
    bool setFullScreen(NativeWindow window, bool on, const ScreenRect& bounds) override;
    bool isFullScreen(NativeWindow window) const override;
    // The frame a window manager would draw around the window (no frame while full screen); none at first.
    void setFrameExtents(NativeWindow window, const ScreenRect& extents);
    // A frame the window manager publishes late, as one does after a state change: the window's frame reads as
    // before for the next `reads` reads of its frame extents, then as `extents`.
    void setFrameExtentsLate(NativeWindow window, const ScreenRect& extents, int reads);
    // The layout last scripted; "us" until then (compiled on first use).
    const KeyboardLayout* keyboardLayout() const override;
    // The clipboard lives in memory; a test stands in for another program by setting it directly.
    bool setClipboard(ClipboardContent content) override;
    std::optional<std::vector<uint8_t>> clipboardData(const std::string& formatName) const override;
    // Reads here never wait; the turner is kept so that a test can turn the loop as a waiting read would.
    void setLoopTurner(LoopTurner turner) override { m_turner = std::move(turner); }
    const LoopTurner& loopTurner() const { return m_turner; }
    // The strip lies above the window's rectangle, which stays the client area's.
    bool setTopStrip(NativeWindow window, int32_t height) override;
    int32_t topStrip(NativeWindow window) const override;
    bool putStripPixels(NativeWindow window, const PixelView& pixels) override;
    // The strip as last drawn, its width the window's.
    std::optional<WindowPicture> stripPicture(NativeWindow window) const;
    // Drags live in memory: a test stands in for the other program by scripting DragEnter, DragOver, DragLeave
    // and Drop inputs with its own offer, reads the answers, and ends a drag started here with a DragFinished
    // input.
    bool setDropTarget(NativeWindow window, bool accepts) override;
    void answerDrag(NativeWindow window, uint32_t effect) override;
    bool startDrag(ClipboardContent content, uint32_t allowedEffects) override;
    // Queues the DragFinished input with the cancelled effect (64) when a drag runs.
    void cancelDrag() override;
    void setDragPicture(std::optional<DragPicture> picture) override;
    // The picture the last drag started here was given.
    std::optional<DragPicture> dragPicture() const;

    // The script; any thread. Everything but setMonitors goes through the loop.
    void scriptCommand(NativeWindow window, uint32_t command);
    void scriptCloseRequest(NativeWindow window);
    // The monitors change when the UI thread dispatches, and a DisplayChanged input follows.
    void scriptDisplayChange(std::vector<MonitorArea> monitors, ScreenRect screen, ScreenRect workArea);
    void scriptSuspend();
    void scriptResume();
    // A key pressed or released; Caps Lock toggles its lock on each press.
    void scriptKey(HeadlessKey key, bool down);
    // A key of the keyboard layout, by its native key number (kernel key code + 8), pressed or released over the
    // window: a KeyDown or KeyUp input as the layout reads it; the modifiers follow the layout's state.
    void scriptKeycode(NativeWindow window, uint32_t keycode, bool down);
    // Compiles the named layout now (false when it does not compile); it becomes active when dispatched, with a
    // KeyboardLayoutChanged input.
    bool scriptKeyboardLayout(const std::string& layout, const std::string& variant = {});
    // Any input of a window (pointer, wheel, focus, expose, resize, restack, DPI, grab lost). When dispatched, a
    // Motion moves the pointer to its root point, a Resized input sets the window's size (its state is the
    // window's), a BroughtToTop input puts the window in front of the others, and a DpiChanged input the
    // window's DPI before the sink sees it; a DpiChanged input for window 0 sets the system's DPI, which every
    // window takes, and reaches the sink once for each window.
    void scriptInput(const WindowInput& input);
    // The system DPI, and with it every window's that has none of its own; 96 at first.
    void setSystemDpi(uint32_t dpi);
    // What the layer asked for.
    NativeWindowOptions options(NativeWindow window) const;
    std::optional<ScreenRect> sizeLimits(NativeWindow window) const; // min width, min height, max width, max height
    NativeWindow rawMotionWindow() const;
    NativeWindow focusWindow() const;
    bool isDropTarget(NativeWindow window) const;
    // The answers to drag inputs, oldest first, as (window, effect).
    std::vector<std::pair<NativeWindow, uint32_t>> dragAnswers() const;
    // The drag started here that has not finished, if any: its content and allowed effects.
    std::optional<std::pair<ClipboardContent, uint32_t>> runningDrag() const;
    // Ends the running drag with the effect (0: nothing took it): a DragFinished input follows.
    void scriptDragFinished(uint32_t effect);
    // Sets the monitors, the screen and its work area at once, without an input.
    void setMonitors(std::vector<MonitorArea> monitors, ScreenRect screen, ScreenRect workArea);

private:
    struct Window {
        std::string title;
        std::vector<WindowPicture> icons;
        ScreenRect rect;
        bool visible = false;
        bool minimised = false;
        WindowPicture picture;
        NativeWindow parent = 0;
        NativeWindowOptions options;
        std::optional<ScreenRect> limits;
        uint32_t dpi = 0; // 0: the system's
        WindowPicture strip;
        bool maximised = false;
        bool fullScreen = false;
        std::optional<ScreenRect> normal; // kept while the window is not normal
        // Read by frameExtents, which counts down a late frame's reads.
        mutable ScreenRect frame;
        mutable std::optional<ScreenRect> lateFrame;
        mutable int lateReads = 0;
        WindowSizeState reportedState = WindowSizeState::Normal; // the state the last Resized input told
        WindowSizeState sizeState() const {
            return minimised   ? WindowSizeState::Minimised
                   : maximised ? WindowSizeState::Maximised
                               : WindowSizeState::Normal;
        }
        bool isNormal() const { return !minimised && !maximised && !fullScreen; }
        void keepNormal() {
            if (isNormal()) {
                normal = rect;
            }
        }
    };
    struct Scripted {
        // Input is scripted and applied to the windows first; Notice is what the backend itself tells, as it is.
        enum class Kind { Input, Key, Display, Keycode, Layout, Notice } kind = Kind::Input;
        WindowInput input;
        HeadlessKey key = HeadlessKey::Shift;
        bool down = false;
        std::vector<MonitorArea> monitors;
        ScreenRect screen;
        ScreenRect workArea;
        uint32_t keycode = 0;
        std::unique_ptr<KeyboardLayout> layout;
    };

    void queue(Scripted item);
    void queueNotice(const WindowInput& input);
    // A Resized input when the window's state differs from the one last told; the lock is held.
    std::optional<WindowInput> stateNotice(NativeWindow window);
    // Queues what stateNotice made, once the lock is released.
    void tell(std::optional<WindowInput> notice);
    void applyInput(WindowInput& input);
    bool maximiseLocked(NativeWindow window);
    std::vector<NativeWindow> windowIds() const;
    // The client-sized picture of an ordinary window, grown or cut to the window's size.
    static WindowPicture& content(Window& window);
    void applyKey(HeadlessKey key, bool down);

    int m_fd = -1;
    mutable std::mutex m_mutex;
    std::deque<Scripted> m_pending;
    std::map<NativeWindow, Window> m_windows;
    std::vector<NativeWindow> m_stacking; // front first
    NativeWindow m_nextWindow = 1;
    NativeWindow m_foreground = 0;
    std::vector<MonitorArea> m_monitors;
    ScreenRect m_screen;
    ScreenRect m_workArea;
    CursorShape m_cursor = CursorShape::Arrow;
    ScreenPoint m_pointer;
    ModifierKeys m_modifiers;
    uint32_t m_systemDpi = 96;
    NativeWindow m_grab = 0;
    NativeWindow m_rawMotion = 0;
    NativeWindow m_focus = 0;
    bool m_superLeft = false;
    bool m_superRight = false;
    ClipboardContent m_clipboard;
    LoopTurner m_turner;
    // Used on the UI thread only (the script compiles a layout on its own thread and hands it over).
    mutable std::unique_ptr<KeyboardLayout> m_keyboard;
    std::vector<NativeWindow> m_dropTargets;
    std::vector<std::pair<NativeWindow, uint32_t>> m_dragAnswers;
    std::optional<std::pair<ClipboardContent, uint32_t>> m_runningDrag;
    std::optional<DragPicture> m_nextDragPicture;
    std::optional<DragPicture> m_dragPicture;
};

// The installed window system as the headless one, for code that runs only on it (tests and scripted runs); throws
// std::bad_cast when another one is installed.
inline HeadlessWindowSystem& headlessWindowSystem() {
    return dynamic_cast<HeadlessWindowSystem&>(windowSystem());
}

} // namespace OV::Platform

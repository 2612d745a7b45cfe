#pragma once

// The window system under the UI layer: native top-level windows, commands posted to them, display monitors with
// their work areas, cursors and the pointer, the keyboard's modifier state, and the input that arrives for all of
// these. A backend gives the UI thread's loop one descriptor to poll; when it is readable the loop calls dispatch(),
// which hands every pending input to the sink on that thread.
//
// The headless backend (HeadlessWindowSystem.h) keeps windows as pictures in memory and takes scripted input; the
// X11 backend (x11/X11WindowSystem.h) shows real windows on a display. Coordinates here are physical pixels: screen
// coordinates for top-level windows, the parent's client coordinates for subwindows, client coordinates for input.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::Platform {

// A native window; 0 is none.
using NativeWindow = uint64_t;

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// One display monitor in virtual-screen pixels.
struct MonitorArea {
    ScreenRect bounds;
    ScreenRect workArea; // the part not covered by panels
    bool operator==(const MonitorArea&) const = default;
};

enum class CursorShape {
    Arrow,
    Cross,
    Hand,
    IBeam,
    No,
    SizeAll,
    SizeNeSw,
    SizeNS,
    SizeNwSe,
    SizeWE,
    UpArrow,
    Wait,
    Hidden,
};

// The keyboard as the UI thread last saw it.
struct ModifierKeys {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool capsLockOn = false; // the lock is engaged, whatever the key's position
    bool superKey = false;   // either of the two "Windows" keys
    bool operator==(const ModifierKeys&) const = default;
};

// One key press or release as the active layout reads it (KeyboardLayout.h).
struct KeyStroke {
    uint32_t keycode = 0;    // the native key number
    uint32_t virtualKey = 0; // 0 when the key has none
    uint32_t scanCode = 0;   // set-1 code; 0 when the key has none
    bool extended = false;   // the set-1 code has the 0xE0 prefix
    bool autoRepeat = false; // a press of a key that was down already
    ModifierKeys modifiers;  // with the key's own effect
    std::string text;        // a press: the UTF-8 it types, control characters included; empty when none
    std::string deadText;    // a press of a dead key that starts a composition: its spacing character
};

// A picture of a window's content: 32-bit 0xAARRGGBB pixels, rows top to bottom.
struct WindowPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Whether the picture has a size and the pixels to fill it.
bool isWholePicture(const WindowPicture& picture);

// Pixels someone else owns: 0xAARRGGBB, rows top to bottom, `stride` pixels apart.
struct PixelView {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// The decorations of a top-level window chosen one by one (the Motif window-manager hints on X11). A window
// without a title bar has no window menu button either; without a close button the window manager offers no way
// to close it.
struct WindowDecorations {
    bool title = true;
    bool border = true;
    bool windowMenu = true;
    bool closeButton = true;
    bool operator==(const WindowDecorations&) const = default;
};

// How a native window is made. Styles become hints to the window manager.
struct NativeWindowOptions {
    NativeWindow parent = 0; // a subwindow of this window when set
    NativeWindow owner = 0;  // a top-level window kept with its owner
    ScreenRect rect;         // physical pixels; a size of 0 makes a window of 1 x 1
    std::string title;
    uint32_t background = 0xFFFFFF; // 0x00RRGGBB shown where nothing was drawn
    bool fixedSize = false;         // the user cannot resize it
    bool frameless = false;         // no decorations
    bool utility = false;           // a tool window
    bool topmost = false;           // kept above ordinary windows
    bool noFocusOnClick = false;    // a click never activates it
    bool layered = false;           // shows pictures with per-pixel alpha (setPicture)
    bool popupMenu = false;         // a menu drop-down: exactly where asked, above all, never decorated or managed
    bool dialog = false;            // a modal dialog of its owner; Escape in it posts kDialogCancelCommand
    // Set: exactly these decorations, with resize handles unless fixedSize; else the window manager's own (none
    // when frameless).
    std::optional<WindowDecorations> decorations;
};

// The command a dialog window receives when Escape is pressed in it, and the one that asks it to close as its
// close box does.
inline constexpr uint32_t kDialogCancelCommand = 2;
inline constexpr uint32_t kDialogCloseCommand = 0xF060;

enum class PointerButton : int32_t { Left = 1, Right = 2, Middle = 4 };
enum class ClickKind : int32_t { Press = 1, Release = 2, DoubleClick = 3 };

enum class WindowInputKind {
    Command,               // a command id for a window (menus, accelerators, posted commands)
    CloseRequest,          // the user asked to close a window
    Destroyed,             // the window is gone
    DisplayChanged,        // monitors were added, removed or moved
    Suspend,               // the machine is going to sleep
    Resume,                // the machine woke up
    Button,                // a pointer button was pressed, released or double-clicked
    Motion,                // the pointer moved over the window (or anywhere while the window holds the pointer grab)
    Leave,                 // the pointer left the window
    Wheel,                 // one wheel notch
    RawMotion,             // relative motion of the mouse itself, while raw motion is asked for
    FocusGained,           // the window became the active window
    FocusLost,             // it stopped being the active window
    Exposed,               // part of the window must be drawn again
    Resized,               // the window's size changed
    DpiChanged,            // the window's DPI changed
    GrabLost,              // the pointer grab went to someone else
    KeyDown,               // a key was pressed (or repeats)
    KeyUp,                 // a key was released
    KeyboardLayoutChanged, // another keymap or group became active (window 0)
    DragEnter,             // a drag came over a drop target: drag, effects, modifiers, position; answer with answerDrag
    DragOver,              // it moved over the drop target: the same fields; answer with answerDrag
    DragLeave,             // it left the drop target or was abandoned
    Drop,                  // it was dropped on the drop target: the same fields as DragEnter; answer with answerDrag
    DragFinished,          // a drag started by startDrag ended: effects holds the final effect (window 0)
    BroughtToTop,          // someone else (a window manager, another program) made the window the topmost one
};

// The state a Resized input reports; it is also sent when only the state changed.
enum class WindowSizeState : int32_t { Normal = 0, Maximised = 1, Minimised = 2 };

// What a drag offers: blocks under format names (the clipboard's names), converted when asked for.
class DragOffer {
public:
    virtual ~DragOffer() = default;
    virtual std::vector<std::string> formatNames() const = 0;
    // The block under the name; nullopt when it is not offered or cannot be had.
    virtual std::optional<std::vector<uint8_t>> data(const std::string& formatName) const = 0;
    // True only for a drag that a window of this process started.
    virtual bool fromThisProcess() const = 0;
};

struct WindowInput {
    WindowInputKind kind = WindowInputKind::Command;
    NativeWindow window = 0; // every kind that concerns a window
    uint32_t command = 0;    // Command
    ScreenPoint position;    // Button, Motion, Wheel: client coordinates
    ScreenPoint root;        // Button, Motion, Wheel: screen coordinates
    PointerButton button = PointerButton::Left;
    ClickKind click = ClickKind::Press;
    int32_t delta = 0; // Wheel: +120 away from the user, -120 towards
    ScreenRect area;   // Expose: client coordinates; Resized: the new size in right and bottom
    WindowSizeState sizeState = WindowSizeState::Normal; // Resized
    uint32_t dpi = 0;                                    // DpiChanged
    double dx = 0;                                       // RawMotion
    double dy = 0;                                       // RawMotion
    KeyStroke key;                                       // KeyDown, KeyUp
    std::shared_ptr<const DragOffer> drag;               // DragEnter, DragOver, Drop
    uint32_t effects = 0;   // DragEnter, DragOver, Drop: the effects the source allows; DragFinished: the result
    ModifierKeys modifiers; // DragEnter, DragOver, Drop: the keys held
};

class WindowInputSink {
public:
    virtual ~WindowInputSink() = default;
    virtual void onWindowInput(const WindowInput& input) = 0;
};

class KeyboardLayout;
// A picture dragged along with the pointer, and the pointer's place in it.
struct DragPicture {
    WindowPicture picture;
    ScreenPoint hotspot;
};

// Clipboard blocks under their format names, in the owner's order of preference.
using ClipboardContent = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// A nested turn of the UI loop (posted work, timers, input) until `done` answers true or the deadline passes: true;
// false when a quit ended it instead.
using LoopTurner =
    std::function<bool(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)>;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The descriptor the UI loop polls; -1 when the backend has none.
    virtual int fd() const = 0;
    // Hands every input that is pending to the sink, without waiting. UI thread.
    virtual void dispatch(WindowInputSink& sink) = 0;
    // Called before the UI loop waits: sends what is buffered and makes sure the descriptor is readable while
    // input waits in the backend.
    virtual void prepareToWait() {}

    // Top-level windows. Unknown windows are ignored (false, empty).
    virtual NativeWindow createWindow(const std::string& title) = 0;
    // Destroys the window; a Destroyed input for it follows through dispatch().
    virtual bool destroyWindow(NativeWindow window) = 0;
    virtual bool exists(NativeWindow window) const = 0;
    virtual bool setTitle(NativeWindow window, const std::string& title) = 0;
    virtual std::string title(NativeWindow window) const = 0;
    // The window's icons in the sizes given (the window manager picks one; _NET_WM_ICON on X11); an empty list
    // removes them. Pictures of no pixels or of pixels short of their size are refused (false, nothing changes).
    virtual bool setIcons(NativeWindow window, const std::vector<WindowPicture>& icons) = 0;
    // The icons as set, for the program's own windows.
    virtual std::vector<WindowPicture> icons(NativeWindow window) const = 0;
    virtual bool show(NativeWindow window, bool visible) = 0;
    virtual bool isVisible(NativeWindow window) const = 0;
    virtual bool minimise(NativeWindow window) = 0;
    virtual bool isMinimised(NativeWindow window) const = 0;
    // Shows a minimised or hidden window again.
    virtual bool restore(NativeWindow window) = 0;
    // Brings the window to the front and makes it the foreground window. The caller knows of it: no
    // BroughtToTop input follows.
    virtual bool raise(NativeWindow window) = 0;
    virtual NativeWindow foregroundWindow() const = 0;
    // Puts the window on top of its siblings (a top-level window on top of the others) without moving, sizing or
    // activating it. The caller knows of it: no BroughtToTop input follows.
    virtual bool raiseWithoutActivation(NativeWindow window) { return exists(window); }
    // Whether the window system knows the window, whichever program made it: a parent or owner that another
    // program hands over by its native id. A window that is gone, or never was one, is refused without harm.
    virtual bool isWindow(NativeWindow window) const { return exists(window); }
    virtual std::optional<ScreenRect> windowRect(NativeWindow window) const = 0;
    virtual bool setWindowRect(NativeWindow window, const ScreenRect& rect) = 0;
    // Replaces the window's content.
    virtual bool setPicture(NativeWindow window, WindowPicture picture) = 0;
    virtual std::optional<WindowPicture> picture(NativeWindow window) const = 0;
    // Top-level windows, front to back.
    virtual std::vector<NativeWindow> topLevelWindows() const = 0;

    // A top-level window or a subwindow; 0 when it could not be made (an unknown parent). The parent of a subwindow
    // may be another program's window (isWindow).
    virtual NativeWindow createNativeWindow(const NativeWindowOptions& options) = 0;
    virtual NativeWindow parentOf(NativeWindow window) const = 0;
    // Moves a window under another, which may be another program's (isWindow); 0 makes it top-level.
    virtual bool setParent(NativeWindow window, NativeWindow parent) = 0;
    // The screen position of the window's client top-left corner.
    virtual std::optional<ScreenPoint> clientOrigin(NativeWindow window) const = 0;
    // Size limits of the client area, physical pixels; 0 is no limit.
    virtual bool setSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                               int32_t maxHeight) = 0;
    // Copies `source` of the pixels to the client point `to`; the part outside the pixels or the window is left.
    virtual bool putPixels(NativeWindow window, const PixelView& pixels, const ScreenRect& source, ScreenPoint to) = 0;
    // A layered window shows the premultiplied pixels, whole, and takes their size.
    virtual bool showPicture(NativeWindow window, const PixelView& pixels) = 0;
    // The same for straight (not premultiplied) pixels: premultiplied on their way to the window.
    virtual bool showStraightPicture(NativeWindow window, const PixelView& pixels);
    // Fills the client rectangle with 0x00RRGGBB.
    virtual bool fillRect(NativeWindow window, const ScreenRect& rect, uint32_t colour) = 0;
    // The pointer goes only to this window until ungrabPointer; false when another client holds it.
    virtual bool grabPointer(NativeWindow window) = 0;
    virtual void ungrabPointer() = 0;
    virtual NativeWindow pointerGrab() const = 0;
    // RawMotion inputs for the window until stopRawMotion; false when the system has no such input.
    virtual bool startRawMotion(NativeWindow window) = 0;
    virtual void stopRawMotion() = 0;
    virtual bool setFocus(NativeWindow window) = 0;
    // The DPI of the monitor the window is on, or the system's for 0.
    virtual uint32_t dpi(NativeWindow window) const = 0;

    // Any thread: the command reaches the window through dispatch() on the UI thread.
    virtual bool postCommand(NativeWindow window, uint32_t command) = 0;

    // The monitors in the system's order; may be empty.
    virtual std::vector<MonitorArea> monitors() const = 0;
    // The whole screen and the part of it not covered by panels, used when no monitor is reported.
    virtual ScreenRect screenArea() const = 0;
    virtual ScreenRect workArea() const = 0;

    virtual void setCursor(CursorShape shape) = 0;
    virtual CursorShape cursor() const = 0;
    virtual void setPointerPosition(ScreenPoint point) = 0;
    virtual ScreenPoint pointerPosition() const = 0;

    virtual ModifierKeys modifierKeys() const = 0;
    // The active keyboard layout; null when the backend has none. UI thread.
    virtual const KeyboardLayout* keyboardLayout() const { return nullptr; }

    // A strip of the height (physical pixels) along the top of a top-level window, outside its client area: the
    // menu bar. Window rectangles, client sizes, coordinates, pictures and input exclude it, and the native window
    // grows or shrinks by the change so that the client size stays. Pointer input over the strip arrives with a
    // negative y, and an Exposed input with a negative top asks for the strip to be drawn again. 0 removes it.
    // False for an unknown window, a subwindow, or a backend without strips.
    virtual bool setTopStrip(NativeWindow window, int32_t height) {
        (void)window;
        (void)height;
        return false;
    }
    virtual int32_t topStrip(NativeWindow window) const {
        (void)window;
        return 0;
    }
    // Shows the pixels in the strip from its top-left corner; what they do not cover is left.
    virtual bool putStripPixels(NativeWindow window, const PixelView& pixels) {
        (void)window;
        (void)pixels;
        return false;
    }
    // Window-manager states of top-level windows. The frame is what the window manager draws around the client
    // area: its widths on the left, top, right and bottom (0 without a window manager).
    virtual ScreenRect frameExtents(NativeWindow window) const {
        (void)window;
        return {};
    }
    virtual bool maximise(NativeWindow window) {
        (void)window;
        return false;
    }
    virtual bool isMaximised(NativeWindow window) const {
        (void)window;
        return false;
    }
    // The client rectangle of the window when it is normal (physical screen pixels): its present one while it is
    // normal, the one it goes back to while it is minimised, maximised or full screen.
    virtual std::optional<ScreenRect> normalRect(NativeWindow window) const { return windowRect(window); }
    // Sets that rectangle: a normal window moves there at once, any other keeps its look and takes it when it is
    // normal again.
    virtual bool setNormalRect(NativeWindow window, const ScreenRect& rect) { return setWindowRect(window, rect); }
    // Full screen covers the bounds without decorations, above panels; leaving gives back the decorations and the
    // normal rectangle.
    virtual bool setFullScreen(NativeWindow window, bool on, const ScreenRect& bounds) {
        (void)on;
        return setWindowRect(window, bounds);
    }
    virtual bool isFullScreen(NativeWindow window) const {
        (void)window;
        return false;
    }

    // The clipboard. Its content is a set of byte blocks, each offered under a format name; setting it replaces
    // the whole content and makes this process the owner. Reading answers the block offered under the name, or
    // nullopt when it is not offered or cannot be had. A backend without a clipboard refuses both. UI thread.
    virtual bool setClipboard(ClipboardContent content) {
        (void)content;
        return false;
    }
    virtual std::optional<std::vector<uint8_t>> clipboardData(const std::string& formatName) const {
        (void)formatName;
        return std::nullopt;
    }
    // How reads of another program's clipboard or drag data wait for its answer: through the turner, so the UI
    // loop goes on meanwhile and a quit ends the read with nothing; without one (empty), on the connection alone.
    // Reads may then start inside such a turn. A backend whose reads never wait ignores it. UI thread.
    virtual void setLoopTurner(LoopTurner turner) { (void)turner; }

    // Drag and drop. A drop target receives DragEnter, DragOver, DragLeave and Drop inputs and answers each
    // DragEnter, DragOver and Drop with the effect it takes (0: refused). A drag started here offers the content
    // with the allowed effects until the user drops or cancels it; its end comes as one DragFinished input
    // (effect 0 when nothing took it, 64 when it was cancelled). A backend without drag and drop refuses. UI thread.
    virtual bool setDropTarget(NativeWindow window, bool accepts) {
        (void)window;
        (void)accepts;
        return false;
    }
    virtual void answerDrag(NativeWindow window, uint32_t effect) {
        (void)window;
        (void)effect;
    }
    virtual bool startDrag(ClipboardContent content, uint32_t allowedEffects) {
        (void)content;
        (void)allowedEffects;
        return false;
    }
    // Ends a drag started here as cancelled; its DragFinished input follows.
    virtual void cancelDrag() {}
    // The picture the next drag started here shows beside the pointer (none: nullopt).
    virtual void setDragPicture(std::optional<DragPicture> picture) { (void)picture; }
};

// The process's window system, made on first use by the backend library the program links (WindowSystemChoice.h).
// A program that shows windows links the X11 one: the X11 backend when a display opens, else the headless one;
// OV_WINDOW_SYSTEM=headless chooses the headless backend in any case. A program that never shows a window links the
// headless-only one: always the headless backend.
WindowSystem& windowSystem();

} // namespace OV::Platform

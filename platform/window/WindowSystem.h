#pragma once

// The window system under the UI layer: native top-level windows, commands posted to them, display monitors with
// their work areas, cursors and the pointer, the keyboard's modifier state, and the input that arrives for all of
// these. A backend gives the UI thread's loop one descriptor to poll; when it is readable the loop calls dispatch(),
// which hands every pending input to the sink on that thread.
//
// The headless backend (HeadlessWindowSystem.h) keeps windows as pictures in memory and takes scripted input; an
// X11 backend implements the same interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// A picture of a window's content: 32-bit 0xAARRGGBB pixels, rows top to bottom.
struct WindowPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

enum class WindowInputKind {
    Command,        // a command id for a window (menus, accelerators, posted commands)
    CloseRequest,   // the user asked to close a window
    Destroyed,      // the window is gone
    DisplayChanged, // monitors were added, removed or moved
    Suspend,        // the machine is going to sleep
    Resume,         // the machine woke up
};

struct WindowInput {
    WindowInputKind kind = WindowInputKind::Command;
    NativeWindow window = 0; // Command, CloseRequest, Destroyed
    uint32_t command = 0;    // Command
};

class WindowInputSink {
public:
    virtual ~WindowInputSink() = default;
    virtual void onWindowInput(const WindowInput& input) = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The descriptor the UI loop polls; -1 when the backend has none.
    virtual int fd() const = 0;
    // Hands every input that is pending to the sink, without waiting. UI thread.
    virtual void dispatch(WindowInputSink& sink) = 0;

    // Top-level windows. Unknown windows are ignored (false, empty).
    virtual NativeWindow createWindow(const std::string& title) = 0;
    // Destroys the window; a Destroyed input for it follows through dispatch().
    virtual bool destroyWindow(NativeWindow window) = 0;
    virtual bool exists(NativeWindow window) const = 0;
    virtual bool setTitle(NativeWindow window, const std::string& title) = 0;
    virtual std::string title(NativeWindow window) const = 0;
    virtual bool show(NativeWindow window, bool visible) = 0;
    virtual bool isVisible(NativeWindow window) const = 0;
    virtual bool minimise(NativeWindow window) = 0;
    virtual bool isMinimised(NativeWindow window) const = 0;
    // Shows a minimised or hidden window again.
    virtual bool restore(NativeWindow window) = 0;
    // Brings the window to the front and makes it the foreground window.
    virtual bool raise(NativeWindow window) = 0;
    virtual NativeWindow foregroundWindow() const = 0;
    virtual std::optional<ScreenRect> windowRect(NativeWindow window) const = 0;
    virtual bool setWindowRect(NativeWindow window, const ScreenRect& rect) = 0;
    // Replaces the window's content.
    virtual bool setPicture(NativeWindow window, WindowPicture picture) = 0;
    virtual std::optional<WindowPicture> picture(NativeWindow window) const = 0;
    // Top-level windows, front to back.
    virtual std::vector<NativeWindow> topLevelWindows() const = 0;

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
};

// The process's window system, made on first use: the headless backend (the only one so far).
WindowSystem& windowSystem();

} // namespace OV::Platform

#pragma once

// The facade of a top-level window: the program holds it and receives the window's events as an event target,
// while the native window lives in the window system. Input that arrives for the native window (commands, close
// requests, its destruction) reaches the facade on the UI thread through the application's message loop.

#include "OV/UIA/EventTarget.h"

#include <cstdint>
#include <string>

namespace OV::UIA {

inline constexpr uint32_t kWindowDestroyedEventCode = 1000001; // no data
inline constexpr uint32_t kCloseRequestEventCode = 1000012;    // bool, true on entry; false keeps the window

class WindowBase : public EventTarget {
public:
    WindowBase() = default;
    // Destroys the native window when it still exists.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Makes the native window; false when this facade has one already.
    bool create(const std::string& title);
    // Destroys the native window; the facade stays.
    void destroyWindow();
    // The native window, 0 when there is none.
    uint64_t nativeHandle() const { return m_native; }

    // The facade of a native window, or null.
    static WindowBase* fromNative(uint64_t native);
    // The native window is gone: the facade forgets it and gets the destroyed event.
    void nativeDestroyed();

private:
    uint64_t m_native = 0;
};

// A program's main window: destroying it ends the program, and a close request asks the application's quit query.
class StandaloneWindow : public WindowBase {
public:
    // 1000001: requestQuit unless the quit flag is set (false when it was). 1000012: asks the quit query through
    // the application's window-event entry and copies its answer into the request's bool (true).
    bool onEvent(uint32_t code, void* data) override;
};

} // namespace OV::UIA

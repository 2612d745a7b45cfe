#pragma once

// Drag and drop by the XDND convention (version 5) for the X11 window system. Drop targets carry XdndAware;
// another program's XdndEnter, XdndPosition, XdndLeave and XdndDrop become DragEnter (at the first position),
// DragOver, DragLeave and Drop inputs, whose answers go back as XdndStatus and XdndFinished. The drag's data is
// read from XdndSelection when asked for; a position or drop that arrives while the input of an earlier one is being
// answered (its receiver reading the data turns the loop) waits and comes after it, in order. Inputs name points of
// the client area, below the strip of a menu bar. A drag started here owns XdndSelection, grabs the pointer and the
// keyboard, and speaks to the XdndAware window under the pointer until the button is released or Escape pressed.
// Part of the X11 backend only.

#include "platform/window/WindowSystem.h"
#include "platform/window/x11/X11Clipboard.h"

#include <X11/Xlib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace OV::Platform {

class X11DragDrop {
public:
    // `converter` reads other programs' selections; `isOurs` tells the windows of this connection; `clientTop` how
    // far below a window's top its client area starts (the strip of a menu bar), since inputs name client points.
    X11DragDrop(Display* display, Window root, X11Clipboard& converter, std::function<bool(Window)> isOurs,
                std::function<int(Window)> clientTop);
    ~X11DragDrop();
    X11DragDrop(const X11DragDrop&) = delete;
    X11DragDrop& operator=(const X11DragDrop&) = delete;

    bool setDropTarget(Window window, bool accepts);
    // The answer of a drop target to its last DragEnter, DragOver or Drop input.
    void answer(Window window, uint32_t effect);
    // Takes XDND messages and, while a drag started here runs, the pointer and key events of the grab.
    bool handle(const XEvent& event, WindowInputSink& sink);
    // Hands a finished drag's DragFinished input to the sink.
    void flush(WindowInputSink& sink);
    bool startDrag(ClipboardContent content, uint32_t allowedEffects);
    void cancelDrag();
    void setPicture(std::optional<DragPicture> picture) { m_nextPicture = std::move(picture); }
    bool dragRunning() const { return m_outgoing.has_value(); }
    // Whether a finished drag waits to be reported.
    bool finishPending() const { return m_finished.has_value(); }
    // A drop sent here waits this long for the target's XdndFinished, and a release this long for the status of the
    // last position; then the drag ends as taken by nobody.
    static constexpr std::chrono::milliseconds kFinishedTimeout{5000};
    // At most this many positions and drops wait while an earlier one is answered; more are dropped.
    static constexpr size_t kMaxHeldMessages = 4;
    // When the drag started here ends by itself if nothing answers: its drop's (or its release's) deadline.
    std::optional<std::chrono::steady_clock::time_point> deadline() const;
    // Ends the drag whose deadline passed.
    void expire(std::chrono::steady_clock::time_point now);

private:
    struct Incoming;
    struct Outgoing {
        uint32_t allowed = 0;
        Window target = 0;
        int version = 5;
        bool accepted = false;
        Atom action = None;
        bool dropSent = false;
        // A position was sent to the target and its status has not come yet.
        bool statusPending = false;
        // The button was released while a status was pending: the drop waits for that status (releaseTime: the
        // release's time, which the drop carries).
        bool released = false;
        Time releaseTime = CurrentTime;
        Time time = CurrentTime;
        std::chrono::steady_clock::time_point finishedBy{}; // once the drop was sent, or the release came
    };

    Atom atom(const char* name) const;
    Atom actionOf(uint32_t effect) const;
    uint32_t effectOf(Atom action) const;
    void send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4);
    void onEnter(const XClientMessageEvent& message);
    void onPosition(const XClientMessageEvent& message, WindowInputSink& sink);
    void onLeave(const XClientMessageEvent& message, WindowInputSink& sink);
    void onDrop(const XClientMessageEvent& message, WindowInputSink& sink);
    // Hands the position or drop to the sink, then those that arrived meanwhile.
    void handOver(const XClientMessageEvent& message, WindowInputSink& sink);
    void endIncoming();
    // Source side.
    Window awareWindowAt(int x, int y, int& version) const;
    void moveTo(int x, int y, unsigned state, Time time);
    // The release's end of the drag, once the target's status for the last position is known: the drop when the
    // target accepts it, else the drag ends as taken by nobody.
    void release(Time time);
    void finish(uint32_t effect);
    void showPicture(int x, int y);
    void hidePicture();

    Display* m_display;
    Window m_root;
    X11Clipboard& m_converter;
    std::function<bool(Window)> m_isOurs;
    std::function<int(Window)> m_clientTop;
    X11Clipboard m_selection; // XdndSelection while a drag started here runs
    std::set<Window> m_targets;
    std::unique_ptr<Incoming> m_incoming;
    // While a position or drop is with the sink: the positions and drops that came since, the latest position only.
    bool m_handingOver = false;
    std::deque<XClientMessageEvent> m_held;
    std::optional<Outgoing> m_outgoing;
    std::optional<uint32_t> m_finished;
    std::optional<DragPicture> m_nextPicture;
    std::optional<DragPicture> m_picture;
    Window m_pictureWindow = 0;
    Colormap m_pictureColormap = 0;
    Atom m_aware, m_enter, m_position, m_status, m_leave, m_drop, m_finishedAtom, m_typeList, m_actionList,
        m_selectionAtom, m_copy, m_move, m_link, m_ask;
};

} // namespace OV::Platform

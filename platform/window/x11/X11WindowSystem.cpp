/*
 * Runs the window layer on an X server. A State object holds the connection, a record for each
 * window made here and the state shared between calls, and the public methods work on it. The host
 * loop calls prepareToWait, waits on the descriptor from fd, then calls dispatch, which gives the
 * sink posted commands, translated X events, a finished drag, state changes and a restack, in that
 * order. Requests go out unanswered, so a failure arrives later at the error handler; where the
 * result matters, a trap or a sync waits for it.
 */
#include "platform/window/x11/X11WindowSystem.h"

#include "platform/window/DoubleClick.h"
#include "platform/window/KeyboardLayoutXkb.h"
#include "platform/window/Premultiply.h"
#include "platform/window/x11/X11Clipboard.h"
#include "platform/window/x11/X11DragDrop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-x11.h>

// X.h names a query class CursorShape; this backend means the layer's cursor shapes by that name.
#undef CursorShape

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

// How long a new top-level window waits for the window manager to tell the frame it will get.
constexpr int kFrameExtentsWaitMs = 1000;

// X errors are logged and counted, never fatal: a window may be destroyed by another client at any time.
std::atomic<uint64_t> g_errorCount{0};

// Errors of the requests a trap watches (this thread, its display, from its first request on) are the trap's
// to judge: counted there, not logged. Traps nest; the innermost one sees them.
struct XErrorTrap {
    Display* display = nullptr;
    // The serial of the first request sent after the trap was set. An error with a lower serial
    // belongs to an earlier request, so it goes to the log even when it arrives while the trap
    // stands.
    unsigned long firstSerial = 0;
    int errors = 0;
};
// Xlib runs the error handler on the thread that reads the connection, so a trap sees the errors
// that its own thread reads, for instance while that thread waits in succeeded.
thread_local XErrorTrap* t_errorTrap = nullptr;

// A trap puts itself in front of the current one and puts that one back when it goes, so nested
// traps must end in the reverse order of their making, as local objects do. Copying is forbidden
// because t_errorTrap points into the object itself.
class TrappedErrors {
public:
    explicit TrappedErrors(Display* display) : m_outer(t_errorTrap) {
        m_trap.display = display;
        // NextRequest is the number the next request will get: with 500 requests sent it is 501,
        // so an error of request 500 stays outside the trap and one of request 501 falls inside.
        m_trap.firstSerial = NextRequest(display);
        t_errorTrap = &m_trap;
    }
    ~TrappedErrors() { t_errorTrap = m_outer; }
    TrappedErrors(const TrappedErrors&) = delete;
    TrappedErrors& operator=(const TrappedErrors&) = delete;

    // Waits until the server has answered every request sent; true when none of the watched ones failed.
    bool succeeded() {
        // Errors come back asynchronously. Without this round trip the count could still be zero
        // for a request that has failed, and its error would arrive after the trap had gone and be
        // logged. It may be called more than once: the count covers everything since the trap was
        // set.
        XSync(m_trap.display, False);
        return m_trap.errors == 0;
    }

private:
    XErrorTrap m_trap;
    XErrorTrap* m_outer;
};

// Sorts an error by display and serial: one that belongs to the innermost trap is counted there
// and kept out of the log, another is printed. Returning lets the program go on, where Xlib's
// default handler would end it.
int onXError(Display* display, XErrorEvent* error) {
    if (t_errorTrap != nullptr && t_errorTrap->display == display && error->serial >= t_errorTrap->firstSerial) {
        ++t_errorTrap->errors;
        // A trapped error also raises the global count. imageFor compares that count before and
        // after attaching shared memory, so it notices a refusal whether or not a trap is set
        // around it.
        g_errorCount.fetch_add(1);
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %u.%u, resource 0x%lx)\n", text, unsigned(error->request_code),
                 unsigned(error->minor_code), error->resourceid);
    g_errorCount.fetch_add(1);
    return 0;
}

int onXIOError(Display* display) {
    std::fprintf(stderr, "Lost the connection to the X display %s; the program ends.\n", DisplayString(display));
    std::fflush(stderr);
    return 0; // Xlib ends the process
}

// The atoms this backend uses, interned once when the display opens. They are valid for that one
// connection's server, which is why they live in State and not in globals.
struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmName;
    Atom utf8String;
    Atom netWmPid;
    Atom netWmWindowType;
    Atom netWmWindowTypeNormal;
    Atom netWmWindowTypeUtility;
    Atom netWmState;
    Atom netWmStateAbove;
    Atom netWmStateHidden;
    Atom motifWmHints;
    Atom netActiveWindow;
    Atom netClientListStacking;
    Atom netClientList;
    Atom netWorkArea;
    Atom netSupportingWmCheck;
    Atom resourceManager;
    Atom netFrameExtents;
    Atom netWmStateMaximizedVert;
    Atom netWmStateMaximizedHorz;
    Atom netWmStateFullscreen;
    Atom wmState;
    Atom netWmWindowTypeDialog;
    Atom netWmStateModal;
    Atom netSupported;
    Atom netRequestFrameExtents;
    Atom netWmIcon;
};

// Interns the whole list in one call, which costs one round trip instead of one for each name. The
// names and the field pointers below are parallel arrays: a new atom needs a member, a name and a
// pointer, the last two at the same position in both lists.
Atoms internAtoms(Display* display) {
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_HIDDEN",
                           "_MOTIF_WM_HINTS",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_CLIENT_LIST_STACKING",
                           "_NET_CLIENT_LIST",
                           "_NET_WORKAREA",
                           "_NET_SUPPORTING_WM_CHECK",
                           "RESOURCE_MANAGER",
                           "_NET_FRAME_EXTENTS",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                           "_NET_WM_STATE_FULLSCREEN",
                           "WM_STATE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_STATE_MODAL",
                           "_NET_SUPPORTED",
                           "_NET_REQUEST_FRAME_EXTENTS",
                           "_NET_WM_ICON"};
    // Sized from the names, so the count passed to Xlib follows the list. False makes the server
    // create atoms that do not exist yet, so a property can be asked for before another client has
    // ever set it.
    Atom values[std::size(names)] = {};
    XInternAtoms(display, const_cast<char**>(names), int(std::size(names)), False, values);
    Atoms atoms{};
    Atom* fields[] = {&atoms.wmProtocols,
                      &atoms.wmDeleteWindow,
                      &atoms.netWmName,
                      &atoms.utf8String,
                      &atoms.netWmPid,
                      &atoms.netWmWindowType,
                      &atoms.netWmWindowTypeNormal,
                      &atoms.netWmWindowTypeUtility,
                      &atoms.netWmState,
                      &atoms.netWmStateAbove,
                      &atoms.netWmStateHidden,
                      &atoms.motifWmHints,
                      &atoms.netActiveWindow,
                      &atoms.netClientListStacking,
                      &atoms.netClientList,
                      &atoms.netWorkArea,
                      &atoms.netSupportingWmCheck,
                      &atoms.resourceManager,
                      &atoms.netFrameExtents,
                      &atoms.netWmStateMaximizedVert,
                      &atoms.netWmStateMaximizedHorz,
                      &atoms.netWmStateFullscreen,
                      &atoms.wmState,
                      &atoms.netWmWindowTypeDialog,
                      &atoms.netWmStateModal,
                      &atoms.netSupported,
                      &atoms.netRequestFrameExtents,
                      &atoms.netWmIcon};
    for (size_t i = 0; i < std::size(names); ++i) {
        *fields[i] = values[i];
    }
    return atoms;
}

// A window property of 32-bit items (longs in Xlib's API); empty when it is missing or of another format.
std::vector<unsigned long> cardinalProperty(Display* display, Window window, Atom property, Atom type) {
    // At most 4096 items are read; what lies beyond is left out. Callers see the same empty result
    // for a missing property, a wrong type and a window that is gone, so they treat empty as not
    // known.
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> result;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32 && actualType == type) {
            // For format 32 Xlib returns C longs, which take 8 bytes each on 64-bit systems,
            // although the property's items have 32 bits. Reading the data as uint32_t would give
            // every second item as padding there.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            result.assign(items, items + count);
        }
        // Xlib allocates the buffer also when the type or format does not match, so it is freed
        // outside the check.
        XFree(data);
    }
    return result;
}

// The byte-string counterpart of cardinalProperty. The length is given in 32-bit units, so 65536
// units allow up to 262144 bytes; the result is empty when the property is missing or is of
// another type or format.
std::string textProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8 && actualType == type) {
            result.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return result;
}

// Maps the layer's shapes to glyphs of the X cursor font. That font has no invisible glyph, so
// cursorFor deals with Hidden before it gets here; should Hidden arrive anyway, the arrow is
// returned.
unsigned cursorFontShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::Arrow:
        return XC_left_ptr;
    case CursorShape::Cross:
        return XC_crosshair;
    case CursorShape::Hand:
        return XC_hand2;
    case CursorShape::IBeam:
        return XC_xterm;
    case CursorShape::No:
        return XC_X_cursor;
    case CursorShape::SizeAll:
        return XC_fleur;
    case CursorShape::SizeNeSw:
        return XC_bottom_left_corner;
    case CursorShape::SizeNS:
        return XC_sb_v_double_arrow;
    case CursorShape::SizeNwSe:
        return XC_bottom_right_corner;
    case CursorShape::SizeWE:
        return XC_sb_h_double_arrow;
    case CursorShape::UpArrow:
        return XC_sb_up_arrow;
    case CursorShape::Wait:
        return XC_watch;
    case CursorShape::Hidden:
        break;
    }
    return XC_left_ptr;
}

} // namespace

// Builds the five items of the Motif hints property. A resizable window with a close button, a
// border and a title gets functions 0x4 + 0x2 + 0x20 = 0x26 and decorations 0x4 + 0x2 + 0x8 = 0xE;
// a window menu makes that 0x1E. The menu counts only together with a title, and a resizable
// window gets a border even when none was asked for.
static std::array<unsigned long, 5> motifHints(const WindowDecorations& decorations, bool resizable) {
    // Flags: functions and decorations given. Functions: resize 0x2, move 0x4, close 0x20. Decorations: border
    // 0x2, resize handles 0x4, title 0x8, window menu 0x10; neither kind offers minimising or maximising.
    unsigned long functions = 0x4;
    unsigned long decor = 0;
    if (resizable) {
        functions |= 0x2;
        decor |= 0x4;
    }
    if (decorations.closeButton) {
        functions |= 0x20;
    }
    if (decorations.border || resizable) {
        decor |= 0x2;
    }
    if (decorations.title) {
        decor |= 0x8;
        if (decorations.windowMenu) {
            decor |= 0x10;
        }
    }
    return {0x3, functions, decor, 0, 0};
}

// Rounds a monitor's density to a multiple of 24 and keeps it at 96 or above. 3840 pixels on 600
// mm are 162.56 per inch, which is 6.77 steps, rounded to 7, so 168. 1920 pixels on 527 mm are
// about 92.5, 3.86 steps, rounded to 4, so 96. A width that is zero or negative, as some screens
// report in millimetres, gives 96.
uint32_t dpiFromMonitorSize(int32_t widthPixels, int32_t widthMillimetres) {
    if (widthPixels <= 0 || widthMillimetres <= 0) {
        return 96;
    }
    const double perInch = double(widthPixels) * 25.4 / double(widthMillimetres);
    const long steps = std::lround(perInch / 24.0);
    return uint32_t(std::max<long>(96, steps * 24));
}

// Walks the resource text line by line and lets the first line that begins with the key decide.
// "Xft.dpi:" followed by a tab and 144 gives 144, since strtod skips the blank space before the
// number. The result 0 means no usable value, and computeDpi then turns to the monitors.
uint32_t xftDpiFromResources(const std::string& resources) {
    size_t at = 0;
    while (at < resources.size()) {
        size_t end = resources.find('\n', at);
        // The last line may lack its newline; it then runs to the end of the text, and the step
        // past it ends the loop.
        if (end == std::string::npos) {
            end = resources.size();
        }
        const std::string line = resources.substr(at, end - at);
        at = end + 1;
        static const std::string key = "Xft.dpi:";
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        const std::string value = line.substr(key.size());
        char* stop = nullptr;
        errno = 0;
        const double dpi = std::strtod(value.c_str(), &stop);
        // Refuses text without a number, a value out of double's range, zero, negative values and
        // anything above 10000. The form !(dpi > 0) also catches NaN, for which every comparison
        // is false.
        if (stop == value.c_str() || errno != 0 || !(dpi > 0) || dpi > 10000) {
            return 0;
        }
        return uint32_t(std::lround(dpi));
    }
    return 0;
}

struct X11WindowSystem::State {
    // The client-side image of one window, reused from one present to the next. The pixels live
    // either in the shared segment or in the vector; the image merely points at them, so both
    // cases must clear that pointer before the image is destroyed.
    struct Shown {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool shared = false;
        std::vector<uint32_t> plain; // the pixels of a plain image
    };
    // What the layer knows of a window it made. A record stands in the map from creation until
    // forget, and a window without one is treated as belonging to another program.
    struct Record {
        NativeWindowOptions options;
        NativeWindow parent = 0;
        std::string title;
        std::vector<WindowPicture> icons;
        bool visible = false;
        bool minimised = false;
        // The keyboard focus was asked for before the window could take it: given at its first exposure.
        bool focusWhenViewable = false;
        int depth = 24;
        Visual* visual = nullptr;
        Colormap colormap = 0;
        GC gc = nullptr;
        // The size of the whole window, with the strip of a menu bar. A configure event is
        // compared with it to decide whether a Resized input is due.
        int32_t width = 0;
        int32_t height = 0;
        Shown shown;
        // A layered window's last picture stays in its image (its size here) and is shown again when exposed.
        int32_t layeredWidth = 0;
        int32_t layeredHeight = 0;
        // The image holds what the server shows of a layered window, row for row (else every row is sent).
        bool layeredShown = false;
        // The menu bar's strip along the top, above the client area (its height in pixels).
        int32_t strip = 0;
        // Window-manager states as this backend last asked for or saw them, and the client rectangle the window has
        // when normal: followed while it is normal, kept while it is not.
        bool maximised = false;
        bool fullScreen = false;
        // A state was asked of the window manager: until its properties show it (or a while passed without), the
        // states asked for stand, whatever older property changes still arrive.
        std::chrono::steady_clock::time_point statesAskedUntil{};
        std::optional<ScreenRect> normal;
        // The state the last Resized input told.
        WindowSizeState reportedState = WindowSizeState::Normal;
        // The whole window's rectangle (strip included; root coordinates for a top-level window, the parent's for a
        // subwindow) and the window manager's frame widths, as the server last told them: asked for once, then
        // kept until an event or a request of this layer may have changed them, so that an idle window asks the
        // server nothing.
        mutable std::optional<ScreenRect> geometry;
        mutable std::optional<ScreenRect> extents;
        bool isNormal() const { return !minimised && !maximised && !fullScreen; }
        // Minimised wins over maximised, so a maximised window that is iconified reports Minimised
        // and, once it is back, Maximised again. Full screen has no state of its own here and does
        // not count.
        WindowSizeState sizeState() const {
            return minimised   ? WindowSizeState::Minimised
                   : maximised ? WindowSizeState::Maximised
                               : WindowSizeState::Normal;
        }
    };

    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Atoms atoms{};
    // Gathers the X connection, the wake descriptor and the timer, so that the host loop has one
    // descriptor to wait on. The descriptors start at -1 so that the destructor can tell which of
    // them were opened when open fails halfway.
    int epoll = -1;
    int wake = -1;
    int timer = -1; // wakes the loop at the drag's deadline
    bool shm = false;
    // The value -1 here, as in the RandR and XKB event bases, means that the extension is missing,
    // and the code that depends on it checks for that first.
    int xiOpcode = -1;
    int randrEventBase = -1;
    std::map<NativeWindow, Record> windows;
    NativeWindow grab = 0;
    NativeWindow rawMotion = 0;
    // The topmost window of the stacking order as last seen, and whether the order may have changed since.
    NativeWindow topWindow = 0;
    bool restackSeen = false;
    // A raise asked here, until the stacking order shows it: orders that still have the window then on top
    // (`ownRaiseFrom`) are from before it and are not reported. Another window coming on top meanwhile ends the
    // wait and is reported; a window manager that refused the raise ends it at the deadline.
    NativeWindow ownRaise = 0;
    NativeWindow ownRaiseFrom = 0;
    std::chrono::steady_clock::time_point ownRaiseUntil;
    CursorShape cursor = CursorShape::Arrow;
    std::map<CursorShape, Cursor> cursors;
    DoubleClickDetector clicks;
    uint32_t currentDpi = 96;
    int xkbEventBase = -1;
    std::unique_ptr<KeyboardLayout> keyboard;
    // The modifiers of the key event being delivered: what the key did, whatever the server's state is by now.
    std::optional<ModifierKeys> keyModifiers;
    // Guards the queue of posted commands: postCommand adds under it, and dispatch swaps the queue
    // out under it and delivers without it.
    std::mutex postedMutex;
    std::deque<std::pair<NativeWindow, uint32_t>> posted;
    std::unique_ptr<X11Clipboard> clipboard; // made on first use
    LoopTurner turner;                       // what the clipboard's reads wait through
    // The thread that opened the connection, then the one that dispatches: the UI thread.
    std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};
    std::unique_ptr<X11DragDrop> dnd; // made on first use

    // Makes the clipboard helper at first use and gives it the loop turner set so far. A turner
    // set later reaches it through setLoopTurner, so the order of the two does not matter.
    X11Clipboard& clipboardOwner() {
        if (!clipboard) {
            clipboard = std::make_unique<X11Clipboard>(display, root);
            clipboard->setLoopTurner(turner);
        }
        return *clipboard;
    }
    // Makes the drag helper at first use, on top of the clipboard helper, whose reference it
    // keeps. The callbacks capture this State, which owns the helper and destroys it first, so
    // they do not outlive the records they look up.
    X11DragDrop& dragDrop() {
        if (!dnd) {
            X11Clipboard& converter = clipboardOwner();
            dnd = std::make_unique<X11DragDrop>(
                display, root, converter, [this](Window window) { return find(window) != nullptr; },
                [this](Window window) {
                    const Record* record = find(window);
                    return record != nullptr ? int(record->strip) : 0;
                });
        }
        return *dnd;
    }

    ~State() {
        // The order matters: the drag helper refers to the clipboard helper, and both were given
        // the display, so they go before the connection closes. Images, graphics contexts, colour
        // maps and cursors are likewise released while there is still a server to tell. The
        // windows themselves go when the connection closes.
        dnd.reset();
        clipboard.reset();
        for (auto& entry : windows) {
            releaseShown(entry.second);
            if (entry.second.gc != nullptr) {
                XFreeGC(display, entry.second.gc);
            }
            if (entry.second.colormap != 0) {
                XFreeColormap(display, entry.second.colormap);
            }
        }
        for (auto& entry : cursors) {
            XFreeCursor(display, entry.second);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        if (epoll >= 0) {
            ::close(epoll);
        }
        if (wake >= 0) {
            ::close(wake);
        }
        if (timer >= 0) {
            ::close(timer);
        }
    }

    // Gives a null pointer for an unknown window instead of adding a record, as the map's index
    // operator would. The pointer stays valid while other windows come and go, since a map's nodes
    // do not move, but not past forget for the same window.
    Record* find(NativeWindow window) {
        const auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
    const Record* find(NativeWindow window) const {
        const auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }

    // Adds one to the eventfd's counter, which makes the epoll descriptor readable until dispatch
    // reads it. Several calls before that read merge into one wake-up. A call interrupted by a
    // signal is repeated, so the wake-up is not lost.
    void signalWake() {
        const uint64_t one = 1;
        while (::write(wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // Frees the window's image and leaves an empty Shown behind, so a second call does nothing but
    // clear layeredShown. XDestroyImage would free the pixel pointer as well, so that is cleared
    // first in both cases.
    void releaseShown(Record& record) {
        Shown& shown = record.shown;
        record.layeredShown = false; // a new image holds nothing the server shows
        if (shown.image == nullptr) {
            return;
        }
        if (shown.shared) {
            XShmDetach(display, &shown.segment);
            // Waits until the server has carried out the detach, and with it the puts sent before,
            // ahead of this side letting the segment go.
            XSync(display, False);
            shown.image->data = nullptr;
            XDestroyImage(shown.image);
            ::shmdt(shown.segment.shmaddr);
        } else {
            shown.image->data = nullptr; // the vector owns the pixels
            XDestroyImage(shown.image);
            shown.plain.clear();
        }
        shown = Shown{};
    }

    // An image of at least the size in the window's depth, shared when the server takes it.
    XImage* imageFor(Record& record, int32_t width, int32_t height) {
        Shown& shown = record.shown;
        // A larger image serves a smaller picture: the callers pass the width and height to put
        // and step rows by the image's own bytes_per_line, so the extra columns and rows do no
        // harm.
        if (shown.image != nullptr && shown.image->width >= width && shown.image->height >= height) {
            return shown.image;
        }
        // Each side grows on its own and does not shrink. After 800 x 600, a request for 600 x 700
        // makes an image of 800 x 700, which then fits both, so pictures of alternating sizes do
        // not make a new image each time.
        const int32_t newWidth = std::max(width, shown.image != nullptr ? shown.image->width : 0);
        const int32_t newHeight = std::max(height, shown.image != nullptr ? shown.image->height : 0);
        // Must come after the old size was read, since it resets the image pointer. The old pixels
        // are not carried over, and layeredShown becomes false so that the next layered picture
        // sends every row.
        releaseShown(record);
        if (shm) {
            XImage* image = XShmCreateImage(display, record.visual, unsigned(record.depth), ZPixmap, nullptr,
                                            &shown.segment, unsigned(newWidth), unsigned(newHeight));
            if (image != nullptr) {
                const size_t bytes = size_t(image->bytes_per_line) * size_t(image->height);
                shown.segment.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
                if (shown.segment.shmid >= 0) {
                    shown.segment.shmaddr = static_cast<char*>(::shmat(shown.segment.shmid, nullptr, 0));
                    // Marked for removal at once: it goes when both sides have detached, even after a crash.
                    ::shmctl(shown.segment.shmid, IPC_RMID, nullptr);
                    if (shown.segment.shmaddr != reinterpret_cast<char*>(-1)) {
                        image->data = shown.segment.shmaddr;
                        shown.segment.readOnly = False;
                        // The server may refuse the segment, for instance when it runs on another
                        // machine, and says so by an error that comes later. The sync brings it
                        // in, and an unchanged error count means the attach worked.
                        const uint64_t errorsBefore = g_errorCount.load();
                        XShmAttach(display, &shown.segment);
                        XSync(display, False);
                        if (g_errorCount.load() == errorsBefore) {
                            shown.image = image;
                            shown.shared = true;
                            return image;
                        }
                        ::shmdt(shown.segment.shmaddr);
                    }
                }
                // Reached when the segment could not be made, mapped or attached. The pointer is
                // cleared so that XDestroyImage does not try to free memory it did not allocate.
                image->data = nullptr;
                XDestroyImage(image);
                shown = Shown{};
            }
            shm = false; // the server cannot share memory with us: plain images from now on
        }
        // Plain images use rows of exactly newWidth 32-bit pixels. The vector must stay as it is
        // while the image lives, because the image points at its storage.
        shown.plain.assign(size_t(newWidth) * size_t(newHeight), 0);
        XImage* image = XCreateImage(display, record.visual, unsigned(record.depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(shown.plain.data()), unsigned(newWidth),
                                     unsigned(newHeight), 32, newWidth * 4);
        if (image == nullptr) {
            shown.plain.clear();
            return nullptr;
        }
        shown.image = image;
        return image;
    }

    // A running window manager that follows the EWMH convention sets this property on the root. It
    // is asked of the server at each call, so a manager that starts or ends later is noticed, at
    // the price of a round trip.
    bool hasWindowManager() const {
        return !cardinalProperty(display, root, atoms.netSupportingWmCheck, XA_WINDOW).empty();
    }

    // Asks the window manager for the frame a new top-level window will get and waits for its answer, up to a
    // limit: the frame is known before the window is first placed, so a rectangle taken around the client area
    // then is the same as one taken later (the manager otherwise sets it only some time after the window shows).
    void askFrameExtents(Window window) {
        // Returns at once when no manager runs or when the manager does not list the request among
        // those it supports; otherwise each new window would wait the full second for an answer
        // that does not come.
        if (!hasWindowManager()) {
            return;
        }
        const auto supported = cardinalProperty(display, root, atoms.netSupported, XA_ATOM);
        if (std::find(supported.begin(), supported.end(), atoms.netRequestFrameExtents) == supported.end()) {
            return;
        }
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = atoms.netRequestFrameExtents;
        request.xclient.format = 32;
        // Sent to the root with the substructure masks, since the window manager is the client
        // that has selected these. The answer arrives as a property change on the window, which
        // works because top-level windows are created with PropertyChangeMask.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(display);
        // Only the answer is taken from the queue; every other event stays for the loop.
        struct Wanted {
            Window window;
            Atom property;
        } wanted{window, atoms.netFrameExtents};
        const auto isAnswer = [](Display*, XEvent* event, XPointer argument) -> Bool {
            const auto* w = reinterpret_cast<const Wanted*>(argument);
            return event->type == PropertyNotify && event->xproperty.window == w->window &&
                   event->xproperty.atom == w->property;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameExtentsWaitMs);
        XEvent answer;
        // The predicate takes the matching event out of the queue, so forgetGeometry does not see
        // it. Nothing is stale because of that: the window is new and its frame widths have not
        // been read yet.
        while (!XCheckIfEvent(display, &answer, isAnswer, reinterpret_cast<XPointer>(&wanted))) {
            // The time left is worked out anew on each round, so other events arriving on the
            // connection do not stretch the wait beyond the limit. When it runs out the window is
            // used without known frame widths.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, int(left.count()));
        }
    }

    // Asks the window manager to add (1) or remove (0) one or two states by the EWMH message. The
    // second atom lets both maximised directions change in a single request, so the window does
    // not pass through a half-maximised state. The last item, 1, says that an ordinary application
    // asks.
    void setNetState(Window window, Atom state, bool on, Atom second = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms.netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;
        event.xclient.data.l[1] = long(state);
        event.xclient.data.l[2] = long(second);
        event.xclient.data.l[3] = 1;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // Takes the first source that gives a value: the Xft.dpi resource, then the size of a monitor,
    // then 96. The resource goes first because it is what the user set, while the millimetres come
    // from the hardware.
    uint32_t computeDpi() const {
        char* resources = XResourceManagerString(display);
        // The root's property is read afresh, since XResourceManagerString gives the text as it
        // was when the display was opened. That older text serves when the property is missing or
        // empty.
        const std::string fromRoot = textProperty(display, root, atoms.resourceManager, XA_STRING);
        if (const uint32_t xft =
                xftDpiFromResources(!fromRoot.empty() ? fromRoot : (resources != nullptr ? resources : ""))) {
            return xft;
        }
        int count = 0;
        XRRMonitorInfo* infos = randrEventBase >= 0 ? XRRGetMonitors(display, root, True, &count) : nullptr;
        uint32_t result = 96;
        if (infos != nullptr) {
            const XRRMonitorInfo* chosen = nullptr;
            for (int i = 0; i < count; ++i) {
                // The first monitor is taken as a start and a primary one replaces it, so a setup
                // without a primary monitor still gets a density.
                if (infos[i].primary || chosen == nullptr) {
                    chosen = &infos[i];
                }
            }
            if (chosen != nullptr) {
                result = dpiFromMonitorSize(chosen->width, chosen->mwidth);
            }
            XRRFreeMonitors(infos);
        }
        return result;
    }

    // Makes a cursor at its first use and keeps it for the life of the connection. The destructor
    // frees the kept cursors, so callers must not free what they get.
    Cursor cursorFor(CursorShape shape) {
        const auto found = cursors.find(shape);
        if (found != cursors.end()) {
            return found->second;
        }
        Cursor made = 0;
        if (shape == CursorShape::Hidden) {
            const char blank = 0;
            // A one-pixel bitmap whose only bit is clear serves as both picture and mask; with
            // nothing set in the mask, nothing is drawn. The pixmap can be freed at once because
            // the server's cursor does not depend on it.
            const Pixmap pixmap = XCreateBitmapFromData(display, root, &blank, 1, 1);
            XColor black{};
            made = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
            XFreePixmap(display, pixmap);
        } else {
            made = XCreateFontCursor(display, cursorFontShape(shape));
        }
        cursors[shape] = made;
        return made;
    }

    // Takes the size from the record. setWindowRect uses the other form, since there the new size
    // is not in the record yet.
    void applySizeHints(Window window, const Record& record, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                        int32_t maxHeight) {
        applySizeHints(window, record, record.width, record.height, minWidth, minHeight, maxWidth, maxHeight);
    }
    // The hints for a window of that outer size (a fixed-size window is pinned to it).
    void applySizeHints(Window window, const Record& record, int32_t width, int32_t height, int32_t minWidth,
                        int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
        XSizeHints* hints = XAllocSizeHints();
        if (hints == nullptr) {
            return;
        }
        // Limits are the client's; the strip above it comes on top.
        if (minHeight > 0) {
            minHeight += record.strip;
        }
        if (maxHeight > 0) {
            maxHeight += record.strip;
        }
        // Static gravity: a position is the client area's, the window manager's frame goes around it.
        hints->flags = PPosition | PSize | PWinGravity;
        hints->win_gravity = StaticGravity;
        hints->x = record.options.rect.left;
        hints->y = record.options.rect.top;
        hints->width = width;
        hints->height = height;
        // A fixed-size window gets equal least and greatest sizes, which replace any limits passed
        // in. The width and height here are the whole window's, so the strip added above does not
        // count twice.
        if (record.options.fixedSize) {
            minWidth = maxWidth = width;
            minHeight = maxHeight = height;
        }
        if (minWidth > 0 || minHeight > 0) {
            hints->flags |= PMinSize;
            hints->min_width = std::max(minWidth, 1);
            hints->min_height = std::max(minHeight, 1);
        }
        // When just one direction is limited, the other gets 32767, the largest size a signed
        // 16-bit X coordinate can name. Leaving a zero there would ask for a window without
        // extent.
        if (maxWidth > 0 || maxHeight > 0) {
            hints->flags |= PMaxSize;
            hints->max_width = maxWidth > 0 ? maxWidth : 32767;
            hints->max_height = maxHeight > 0 ? maxHeight : 32767;
        }
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }

    // Drops what the layer holds for a window that is gone.
    void forget(NativeWindow window) {
        // Called both when this program destroys a window and when the server reports one
        // destroyed. The second call for the same window finds no record and returns, so the
        // resources are released once.
        Record* record = find(window);
        if (record == nullptr) {
            return;
        }
        // The image is released and the context and colour map are freed before the record goes,
        // as the record holds the sole handles to them.
        releaseShown(*record);
        if (record->gc != nullptr) {
            XFreeGC(display, record->gc);
        }
        if (record->colormap != 0) {
            XFreeColormap(display, record->colormap);
        }
        windows.erase(window);
        if (grab == window) {
            grab = 0;
        }
        // With rawMotion at 0, deliverRaw drops the raw events that may still arrive for the
        // window that is gone.
        if (rawMotion == window) {
            rawMotion = 0;
        }
    }

    // Puts the top-left width x height of the window's image at (x, y).
    void putShown(NativeWindow window, Record& record, int32_t width, int32_t height, int32_t x, int32_t y) {
        // Expects imageFor to have succeeded for this record and the pixels to be written. Shared
        // images end in a round trip, while plain ones are copied into the request, so a flush is
        // enough and the vector may change at once.
        XImage* image = record.shown.image;
        if (record.shown.shared) {
            XShmPutImage(display, Window(window), record.gc, image, 0, 0, x, y, unsigned(width), unsigned(height),
                         False);
            // The server reads the shared pixels later: the next present may write them only after this one.
            XSync(display, False);
        } else {
            XPutImage(display, Window(window), record.gc, image, 0, 0, x, y, unsigned(width), unsigned(height));
            XFlush(display);
        }
    }

    // The window's client rectangle (below the strip of a menu bar) in root coordinates for a top-level window;
    // nullopt when the server does not know it.
    std::optional<ScreenRect> clientRect(NativeWindow window, const Record& record) const {
        const auto whole = geometryOf(window, record);
        if (!whole) {
            return std::nullopt;
        }
        // A window of {100, 100, 500, 424} with a strip of 24 has the client rectangle {100, 124,
        // 500, 424}. When the window is lower than its strip, the height is held at 0 and the
        // rectangle is empty, not inverted.
        const int32_t height = whole->bottom - whole->top;
        return ScreenRect{whole->left, whole->top + record.strip, whole->right,
                          whole->top + record.strip + std::max(height - record.strip, 0)};
    }

    // The whole window's rectangle: the record's, else asked of the server and kept in the record.
    std::optional<ScreenRect> geometryOf(NativeWindow window, const Record& record) const {
        // Changes the mutable member of a const record, so that queries can fill it. Requests made
        // here that move or size a window must reset it, as moveResize and setWindowRect do, and
        // events do so through forgetGeometry.
        if (record.geometry) {
            return record.geometry;
        }
        Window rootReturn = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        if (!XGetGeometry(display, Window(window), &rootReturn, &x, &y, &width, &height, &border, &depth)) {
            return std::nullopt;
        }
        // XGetGeometry tells the position within the parent, which under many window managers is a
        // frame window. Translating the window's own origin to the root gives the true place on
        // the screen.
        if (record.parent == 0) {
            Window child = 0;
            XTranslateCoordinates(display, Window(window), root, 0, 0, &x, &y, &child);
        }
        // Kept until it is reset; a failed query above stores nothing, so the next call asks the
        // server again.
        record.geometry = ScreenRect{x, y, x + int32_t(width), y + int32_t(height)};
        return record.geometry;
    }

    // What the server tells of a window that may move, change size, frame or parent: the kept rectangle and frame
    // widths go, and are asked for again when next wanted. A top-level window that its frame moves hears of it
    // through the window manager's configure event (ICCCM 4.1.5).
    void forgetGeometry(const XEvent& event) {
        // Runs before the event is translated, so that readers called from the sink do not get the
        // rectangle from before the event.
        NativeWindow changed = 0;
        bool frame = false;
        switch (event.type) {
        case ConfigureNotify:
            changed = event.xconfigure.window;
            break;
        case GravityNotify:
            changed = event.xgravity.window;
            break;
        case MapNotify:
            changed = event.xmap.window;
            break;
        case ReparentNotify:
            changed = event.xreparent.window;
            frame = true;
            break;
        case PropertyNotify:
            // Other property changes are frequent and say nothing about place or frame, so they
            // leave the kept values alone. A change of the frame widths drops just those widths,
            // while a reparent drops both.
            if (event.xproperty.atom != atoms.netFrameExtents) {
                return;
            }
            changed = event.xproperty.window;
            frame = true;
            break;
        default:
            return;
        }
        if (const Record* record = find(changed)) {
            if (event.type != PropertyNotify) {
                record->geometry.reset();
            }
            if (frame) {
                record->extents.reset();
            }
        }
    }

    // Reads the window manager's states of a top-level window into its record (a window manager's view wins over
    // what was asked for).
    void readStates(NativeWindow window, Record& record) {
        // Without a window manager nobody keeps these properties up to date, so the record's own
        // flags stand.
        if (!hasWindowManager()) {
            return;
        }
        const auto states = cardinalProperty(display, Window(window), atoms.netWmState, XA_ATOM);
        const auto has = [&states](Atom atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
        // Maximised in just one direction counts as not maximised here.
        const bool maximised = has(atoms.netWmStateMaximizedVert) && has(atoms.netWmStateMaximizedHorz);
        const bool fullScreen = has(atoms.netWmStateFullscreen);
        const auto wmState = cardinalProperty(display, Window(window), atoms.wmState, atoms.wmState);
        // WM_STATE is missing while a window is withdrawn or has not been taken up by the manager
        // yet; the record's flag is kept then instead of being read as not minimised.
        const bool minimised = wmState.empty() ? record.minimised : wmState.front() == IconicState;
        if (record.statesAskedUntil != std::chrono::steady_clock::time_point{}) {
            const bool shown =
                maximised == record.maximised && fullScreen == record.fullScreen && minimised == record.minimised;
            // Example: maximise sets the flag and sends the request, then an older property change
            // arrives that still shows the normal state. It differs from the record within the two
            // seconds, so it is ignored. Once the properties agree, the wait ends and the
            // manager's view counts again; the same happens when the time is up, which covers a
            // refused request.
            if (!shown && std::chrono::steady_clock::now() < record.statesAskedUntil) {
                return;
            }
            record.statesAskedUntil = {};
        }
        record.maximised = maximised;
        record.fullScreen = fullScreen;
        record.minimised = minimised;
    }

    // The states of the record were asked of the window manager just now.
    void statesAsked(Record& record) {
        // Called after the record's flags were changed, since readStates compares the properties
        // with them. Without a window manager there is nobody to wait for, so no deadline is set.
        if (record.parent == 0 && hasWindowManager()) {
            record.statesAskedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
    }

    // Keeps the present client rectangle as the normal one while the window is normal.
    void followNormal(NativeWindow window, Record& record) {
        // Must run before a method changes the state flags, since it keeps nothing once the window
        // is minimised, maximised or full screen. Subwindows are left out: their rectangle is in
        // the parent's coordinates.
        if (record.parent == 0 && record.visible && record.isNormal()) {
            if (const auto rect = clientRect(window, record)) {
                record.normal = *rect;
            }
        }
    }

    // Moves and sizes the whole native window (with the strip of a menu bar) to the rectangle.
    void moveResize(NativeWindow window, const ScreenRect& rect) {
        if (const Record* record = find(window)) {
            record->geometry.reset();
        }
        // The size is held at 1 or more, because the X server refuses a window of zero width or
        // height.
        XMoveResizeWindow(display, Window(window), rect.left, rect.top, unsigned(std::max(rect.right - rect.left, 1)),
                          unsigned(std::max(rect.bottom - rect.top, 1)));
    }
    // Places the client area at the rectangle, the strip of a menu bar above it.
    void moveResizeClient(NativeWindow window, const Record& record, const ScreenRect& client) {
        moveResize(window, {client.left, client.top - record.strip, client.right, client.bottom});
    }

    // Reads the server's keymap and group into a new layout; the old one stays when that fails.
    void loadKeyboard() {
        // The xcb connection is the same one Xlib uses, so the keymap comes from the same server
        // and no second connection is opened.
        xcb_connection_t* connection = XGetXCBConnection(display);
        if (connection == nullptr) {
            return;
        }
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device < 0) {
            return;
        }
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (context == nullptr) {
            return;
        }
        xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        auto layout = keyboardLayoutFromKeymap(context, keymap);
        if (!layout) {
            return;
        }
        XkbStateRec state{};
        // The new layout starts from the modifiers and group that are in force now. Without this
        // it would begin in the first group even when the user has switched to another.
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
            layout->setState(state.mods, state.group);
        }
        keyboard = std::move(layout);
    }

    void layoutChanged(WindowInputSink& sink) {
        WindowInput input;
        input.kind = WindowInputKind::KeyboardLayoutChanged;
        sink.onWindowInput(input);
    }

    // XKB sends its events under a single event number and puts the kind inside. A new keyboard or
    // map needs the keymap read again; a group change only moves the state of the present layout,
    // and its other components are not told on, since they do not change the layout.
    void translateXkb(XEvent& event, WindowInputSink& sink) {
        const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
        switch (xkb.any.xkb_type) {
        case XkbNewKeyboardNotify:
        case XkbMapNotify:
            loadKeyboard();
            layoutChanged(sink);
            return;
        case XkbStateNotify:
            if ((xkb.state.changed & XkbGroupStateMask) != 0 && keyboard) {
                keyboard->setState(xkb.state.mods, uint32_t(xkb.state.group));
                layoutChanged(sink);
            }
            return;
        default:
            return;
        }
    }

    void translate(XEvent& event, WindowInputSink& sink);
    void deliverRaw(XEvent& event, WindowInputSink& sink);
};

// Opens the connection, asks which extensions the server has and sets up the waiting. A missing
// extension turns off what depends on it and does not fail the call; a missing display name, a
// failed connection or a failed descriptor does, with a null result.
std::unique_ptr<X11WindowSystem> X11WindowSystem::open(const char* displayName) {
    if (displayName == nullptr) {
        const char* fromEnvironment = std::getenv("DISPLAY");
        if (fromEnvironment == nullptr || *fromEnvironment == 0) {
            return nullptr;
        }
    } else if (*displayName == 0) {
        return nullptr;
    }
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        return nullptr;
    }
    // Both handlers hold for the whole process, not just this connection. They are set before the
    // first requests, whose errors would otherwise reach Xlib's default handler and end the
    // program.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    auto state = std::make_unique<State>();
    // From here on the state owns the connection, so each early return below closes it, with the
    // descriptors opened so far, through the destructor.
    state->display = display;
    state->screen = DefaultScreen(display);
    state->root = RootWindow(display, state->screen);
    state->atoms = internAtoms(display);
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    state->shm = XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
    int event = 0;
    int error = 0;
    if (XQueryExtension(display, "XInputExtension", &state->xiOpcode, &event, &error) == True) {
        // 2.1: raw motion keeps coming while our own pointer grab holds the device (a drag with the pointer held
        // in place grabs it); under 2.0 the server sends none during a grab.
        int xiMajor = 2;
        int xiMinor = 1;
        // Announces the version this client speaks, and the server then treats it accordingly. A
        // server without XInput 2 refuses, and raw motion is then off.
        if (XIQueryVersion(display, &xiMajor, &xiMinor) != Success) {
            state->xiOpcode = -1;
        }
    } else {
        state->xiOpcode = -1;
    }
    int randrError = 0;
    if (XRRQueryExtension(display, &state->randrEventBase, &randrError) == True) {
        XRRSelectInput(display, state->root, RRScreenChangeNotifyMask);
    } else {
        state->randrEventBase = -1;
    }
    // The keyboard: the server's keymap through xkbcommon, a new keymap or group as an event, and auto-repeat
    // without the releases between repeats.
    int xkbOpcode = 0;
    int xkbError = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(display, &xkbOpcode, &state->xkbEventBase, &xkbError, &xkbMajor, &xkbMinor) == True &&
        xkb_x11_setup_xkb_extension(XGetXCBConnection(display), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                    XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                    nullptr, nullptr, nullptr) == 1) {
        XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
        // Asks for state events just when the group changes. Modifier changes would otherwise wake
        // the loop with each Shift or Ctrl press, although key events carry their modifiers
        // themselves.
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask, XkbGroupStateMask);
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
        state->loadKeyboard();
    } else {
        state->xkbEventBase = -1;
    }
    // Xft.dpi changes arrive as changes of the root's resource property.
    XSelectInput(display, state->root, PropertyChangeMask);
    state->currentDpi = state->computeDpi();

    // Non-blocking, like the timer below, because dispatch reads both without knowing whether
    // either has fired.
    state->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state->epoll = ::epoll_create1(EPOLL_CLOEXEC);
    state->timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (state->wake < 0 || state->epoll < 0 || state->timer < 0) {
        return nullptr;
    }
    // Level-triggered: a source that still has unread data keeps the epoll descriptor readable, so
    // the next wait returns at once.
    for (const int source : {ConnectionNumber(display), state->wake, state->timer}) {
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.fd = source;
        if (::epoll_ctl(state->epoll, EPOLL_CTL_ADD, source, &watch) != 0) {
            return nullptr;
        }
    }
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(state)));
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11WindowSystem::~X11WindowSystem() = default;

// NextRequest gives the number of the request to come, so one less is the count sent so far. The
// difference of two calls shows whether a piece of code talked to the server.
uint64_t X11WindowSystem::requestsSent() const {
    return uint64_t(NextRequest(m_state->display)) - 1;
}

int X11WindowSystem::fd() const {
    return m_state->epoll;
}

// Must run before the host loop waits on fd. It sends buffered requests, whose answers might
// otherwise never come, and turns work that the descriptor cannot show into a wake-up.
void X11WindowSystem::prepareToWait() {
    State& s = *m_state;
    XFlush(s.display);
    // Events Xlib read while it waited for a reply sit in its queue where the descriptor cannot show them.
    if (XEventsQueued(s.display, QueuedAlready) > 0 || (s.dnd && s.dnd->finishPending())) {
        s.signalWake();
    }
    // A drag waiting for its target's answer ends at its deadline even when nothing else happens.
    itimerspec when{};
    // With no deadline the timer value stays zero, which disarms a timer set earlier. A deadline
    // already past is raised to one tick for the same reason: zero would disarm the timer instead
    // of firing it.
    if (const auto deadline = s.dnd ? s.dnd->deadline() : std::nullopt) {
        const auto left =
            std::max(*deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(1));
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // Split because tv_nsec must stay below one second: 4'250'000'000 nanoseconds become 4
        // seconds and 250'000'000 nanoseconds.
        when.it_value.tv_sec = time_t(nanoseconds / 1'000'000'000);
        when.it_value.tv_nsec = long(nanoseconds % 1'000'000'000);
    }
    ::timerfd_settime(s.timer, 0, &when, nullptr);
}

// One turn of the loop; it does not block for events. It may be entered again while the sink runs,
// when a read of the clipboard or of a drag's data turns the loop.
void X11WindowSystem::dispatch(WindowInputSink& sink) {
    State& s = *m_state;
    s.uiThread.store(std::this_thread::get_id());
    uint64_t count = 0;
    // The counter is cleared before the queue is taken. A command posted in between is delivered
    // now and costs one idle turn; in the other order its wake-up could be cleared while the
    // command stayed in the queue.
    while (::read(s.wake, &count, sizeof count) < 0 && errno == EINTR) {
    }
    while (::read(s.timer, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::deque<std::pair<NativeWindow, uint32_t>> posted;
    {
        std::lock_guard lock(s.postedMutex);
        // The queue is swapped out so that the sink runs without the lock: a command handler may
        // post another command without blocking on itself. Such a new command waits for the next
        // turn, so commands that post each other cannot hold up the X events.
        posted.swap(s.posted);
    }
    for (const auto& [window, command] : posted) {
        WindowInput input;
        input.kind = WindowInputKind::Command;
        input.window = window;
        input.command = command;
        sink.onWindowInput(input);
    }
    // XPending also flushes the output and reads what has arrived, so events that come in while
    // earlier ones are handled are taken in this same turn.
    while (XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        s.translate(event, sink);
    }
    if (s.dnd) {
        // Comes after the events, so an answer that is already in the queue counts before the
        // deadline does. flush then tells of a drag ended by either.
        s.dnd->expire(std::chrono::steady_clock::now());
        s.dnd->flush(sink);
    }
    reportStates(sink);
    if (s.restackSeen) {
        // Cleared before the report, so a change seen while the sink runs is kept for a later
        // turn. Many stacking changes in one turn lead to a single query.
        s.restackSeen = false;
        reportRestack(sink);
    }
}

// Tells of state changes that came without a change of size, such as minimising, as a Resized
// input with the present client area. When a configure event has already told the state,
// reportedState matches and nothing is sent twice.
void X11WindowSystem::reportStates(WindowInputSink& sink) {
    State& s = *m_state;
    std::vector<WindowInput> changes;
    for (auto& [window, record] : s.windows) {
        if (record.parent != 0 || record.sizeState() == record.reportedState) {
            continue;
        }
        record.reportedState = record.sizeState();
        WindowInput input;
        input.kind = WindowInputKind::Resized;
        input.window = window;
        input.sizeState = record.reportedState;
        input.area = {0, 0, record.width, std::max(record.height - record.strip, 0)};
        changes.push_back(input);
    }
    // The sink may create or destroy windows: the records are not touched while it runs.
    for (const WindowInput& input : changes) {
        sink.onWindowInput(input);
    }
}

// Finds the topmost window and sends BroughtToTop when it has changed and is one of ours.
// topWindow also follows other programs' windows, so that one of ours coming back above them
// counts as a change.
void X11WindowSystem::reportRestack(WindowInputSink& sink) {
    State& s = *m_state;
    NativeWindow top = 0;
    const bool manager = s.hasWindowManager();
    for (const NativeWindow window : topLevelWindows()) {
        const State::Record* record = s.find(window);
        // Without a window manager the list holds only this process's windows, mapped or not.
        if (manager || (record != nullptr && record->visible)) {
            top = window;
            break;
        }
    }
    if (s.ownRaise != 0) {
        // The order now shows the raise that was asked for. The caller knows of it already, so it
        // is noted without an input.
        if (top == s.ownRaise) {
            s.ownRaise = 0;
            s.topWindow = top;
            return;
        }
        // Example: window 1 is on top and window 2 is raised here. An order that still shows 1 on
        // top is older than the raise and is skipped, 2 on top ends the wait silently, and window
        // 3 on top is told as a change if it is ours.
        if (top == s.ownRaiseFrom && std::chrono::steady_clock::now() < s.ownRaiseUntil) {
            return; // the window manager has not restacked yet: a slow one may take long under load
        }
        s.ownRaise = 0; // refused or overtaken: the order is reported as it stands
    }
    if (top == s.topWindow) {
        return;
    }
    s.topWindow = top;
    const State::Record* record = s.find(top);
    if (record != nullptr && record->parent == 0) {
        WindowInput input;
        input.kind = WindowInputKind::BroughtToTop;
        input.window = top;
        sink.onWindowInput(input);
    }
}

// Turns one X event into at most a few inputs. The order of the tests matters: extension events
// have numbers of their own, and the drag and clipboard helpers take the messages of their
// protocols before the general cases see them.
void X11WindowSystem::State::translate(XEvent& event, WindowInputSink& sink) {
    if (event.type == GenericEvent) {
        deliverRaw(event, sink);
        return;
    }
    if (randrEventBase >= 0 && event.type == randrEventBase + RRScreenChangeNotify) {
        // Xlib keeps the screen size on the client side and updates it through this call; without
        // it screenArea would go on giving the size from before the change.
        XRRUpdateConfiguration(&event);
        WindowInput input;
        input.kind = WindowInputKind::DisplayChanged;
        sink.onWindowInput(input);
        const uint32_t dpi = computeDpi();
        if (dpi != currentDpi) {
            currentDpi = dpi;
            for (const auto& entry : windows) {
                WindowInput change;
                change.kind = WindowInputKind::DpiChanged;
                change.window = entry.first;
                change.dpi = dpi;
                sink.onWindowInput(change);
            }
        }
        return;
    }
    if (xkbEventBase >= 0 && event.type == xkbEventBase) {
        translateXkb(event, sink);
        return;
    }
    if (dnd && dnd->handle(event, sink)) {
        return;
    }
    if (clipboard && clipboard->handle(event)) {
        return;
    }
    forgetGeometry(event);
    const NativeWindow window = event.xany.window;
    WindowInput input;
    input.window = window;
    // Client coordinates start below the strip of a menu bar.
    const Record* windowRecord = find(window);
    const int32_t strip = windowRecord != nullptr ? windowRecord->strip : 0;
    switch (event.type) {
    case KeyPress:
    case KeyRelease: {
        if (!keyboard || find(window) == nullptr) {
            return;
        }
        // The event's state is the one before the key: modifiers and, in bits 13-14, the group.
        keyboard->setState(event.xkey.state & 0xFF, (event.xkey.state >> 13) & 0x3);
        input.kind = event.type == KeyPress ? WindowInputKind::KeyDown : WindowInputKind::KeyUp;
        input.key =
            event.type == KeyPress ? keyboard->press(event.xkey.keycode) : keyboard->release(event.xkey.keycode);
        // The key's release is not turned into a command, so one press of Escape cancels once. The
        // lookup uses the unshifted column, so Shift or Caps Lock held with it does not matter.
        if (event.type == KeyPress && windowRecord != nullptr && windowRecord->options.dialog &&
            XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0) == XK_Escape) {
            // Escape in a dialog is its cancel command.
            input.kind = WindowInputKind::Command;
            input.command = kDialogCancelCommand;
        }
        // modifierKeys answers from this while the sink runs. The local object clears it on
        // leaving, also when the sink throws, so that later calls ask the server again.
        keyModifiers = input.key.modifiers;
        struct Clear {
            std::optional<ModifierKeys>& value;
            ~Clear() { value.reset(); }
        } clear{keyModifiers};
        sink.onWindowInput(input);
        return;
    }
    case PropertyNotify:
        if (window != root) {
            Record* record = find(window);
            if (record != nullptr && record->parent == 0 &&
                (event.xproperty.atom == atoms.netWmState || event.xproperty.atom == atoms.wmState)) {
                // The property event says merely that something changed, so the states are read
                // from the server. The input for it is sent by reportStates at the end of the
                // turn, when a run of such changes has settled.
                readStates(window, *record);
            }
            return;
        }
        // The order is looked up once at the end of dispatch instead of at each change.
        if (event.xproperty.atom == atoms.netClientListStacking) {
            restackSeen = true;
            return;
        }
        if (window == root &&
            (event.xproperty.atom == atoms.resourceManager || event.xproperty.atom == atoms.netWorkArea)) {
            if (event.xproperty.atom == atoms.netWorkArea) {
                input.kind = WindowInputKind::DisplayChanged;
                input.window = 0;
                sink.onWindowInput(input);
                return;
            }
            const uint32_t dpi = computeDpi();
            if (dpi != currentDpi) {
                currentDpi = dpi;
                for (const auto& entry : windows) {
                    WindowInput change;
                    change.kind = WindowInputKind::DpiChanged;
                    change.window = entry.first;
                    change.dpi = dpi;
                    sink.onWindowInput(change);
                }
            }
        }
        return;
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        // The window position is moved up by the strip: with a strip of 24, a click 30 pixels
        // below the window's top has y = 6. Points within the strip get a negative y. Root
        // positions stay as they are.
        input.position = {b.x, b.y - strip};
        input.root = {b.x_root, b.y_root};
        // In the core protocol each notch of the wheel is a press and a release of button 4 or 5.
        // Just the press is told, so a notch does not count twice.
        if (b.button == Button4 || b.button == Button5) {
            if (event.type == ButtonPress) {
                input.kind = WindowInputKind::Wheel;
                input.delta = b.button == Button4 ? 120 : -120;
                sink.onWindowInput(input);
            }
            return;
        }
        if (b.button == Button1) {
            input.button = PointerButton::Left;
        } else if (b.button == Button2) {
            input.button = PointerButton::Middle;
        } else if (b.button == Button3) {
            input.button = PointerButton::Right;
        } else {
            return; // side buttons and horizontal wheels have no event here
        }
        input.kind = WindowInputKind::Button;
        // The detector gets the root position and the server's time of the press, not the time of
        // handling, so a busy program does not turn a quick double click into two single ones.
        input.click =
            event.type == ButtonRelease ? ClickKind::Release : clicks.press(input.button, input.root, int64_t(b.time));
        sink.onWindowInput(input);
        return;
    }
    case MotionNotify: {
        // Only the latest of a run of moves matters; a move behind another kind of event keeps its place.
        while (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(display, &next);
            if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) {
                break;
            }
            XNextEvent(display, &event);
        }
        input.kind = WindowInputKind::Motion;
        input.position = {event.xmotion.x, event.xmotion.y - strip};
        input.root = {event.xmotion.x_root, event.xmotion.y_root};
        sink.onWindowInput(input);
        return;
    }
    case EnterNotify:
        // Entering is told as a motion, so the receiver knows the pointer's place even when it
        // comes to rest without another move.
        input.kind = WindowInputKind::Motion;
        input.position = {event.xcrossing.x, event.xcrossing.y - strip};
        input.root = {event.xcrossing.x_root, event.xcrossing.y_root};
        sink.onWindowInput(input);
        return;
    case LeaveNotify:
        // Crossings caused by a grab's start or end are left out, as the pointer did not move; so
        // is a move into a subwindow, which still lies within this window.
        if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior) {
            input.kind = WindowInputKind::Leave;
            sink.onWindowInput(input);
        }
        return;
    case FocusIn:
    case FocusOut:
        // The focus going to a subwindow does not leave the window, and the pointer and grab
        // variants come from the pointer's place or from a passing keyboard grab, as some window
        // managers make for shortcuts. None of these is a real change of focus.
        if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer ||
            event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) {
            return;
        }
        input.kind = event.type == FocusIn ? WindowInputKind::FocusGained : WindowInputKind::FocusLost;
        sink.onWindowInput(input);
        return;
    case Expose:
        if (Record* record = find(window); record != nullptr) {
            // An exposed window is viewable, which is the server's condition for taking the focus,
            // so the request that setFocus put off is carried out here, once.
            if (record->focusWhenViewable) {
                record->focusWhenViewable = false;
                XSetInputFocus(display, Window(window), RevertToParent, CurrentTime);
            }
            if (record->options.layered) {
                // Exposures come in runs that count down to 0. The whole kept picture is put once,
                // at the last one, and the sink is not asked to paint.
                if (event.xexpose.count == 0 && record->shown.image != nullptr && record->layeredWidth > 0) {
                    putShown(window, *record, record->layeredWidth, record->layeredHeight, 0, record->strip);
                }
                return;
            }
        }
        input.kind = WindowInputKind::Exposed;
        input.area = {event.xexpose.x, event.xexpose.y - strip, event.xexpose.x + event.xexpose.width,
                      event.xexpose.y + event.xexpose.height - strip};
        sink.onWindowInput(input);
        return;
    case ConfigureNotify: {
        // A window can also hear of its subwindows' changes by this event; those have a different
        // event window and are not about the window itself.
        if (event.xconfigure.event != event.xconfigure.window) {
            return;
        }
        Record* record = find(window);
        if (record == nullptr) {
            return;
        }
        if (record->parent == 0) {
            // The states are read before the rectangle is kept. A window manager that maximises a
            // window changes its size too, and followNormal must know of the new state by then, or
            // it would keep the maximised rectangle as the normal one.
            readStates(window, *record);
            followNormal(window, *record);
            // Without a window manager a raise reaches the window itself as a configure event.
            restackSeen = true;
        }
        // A mere move ends here without an input. setWindowRect relies on this comparison: it
        // leaves the record's size alone, so that the event of its own request is told as a
        // change.
        if (record->width != event.xconfigure.width || record->height != event.xconfigure.height) {
            record->width = event.xconfigure.width;
            record->height = event.xconfigure.height;
            input.kind = WindowInputKind::Resized;
            input.area = {0, 0, record->width, record->height - record->strip};
            input.sizeState = record->parent == 0 ? record->sizeState() : WindowSizeState::Normal;
            record->reportedState = input.sizeState;
            sink.onWindowInput(input);
        }
        return;
    }
    case UnmapNotify:
        // The server ends an active grab when its window stops being viewable, and sends no event
        // of its own for that, so the loss is taken from the unmapping.
        if (event.xunmap.event == event.xunmap.window && grab == window) {
            grab = 0;
            input.kind = WindowInputKind::GrabLost;
            sink.onWindowInput(input);
        }
        return;
    case ClientMessage: {
        // Only the close protocol is taken; anything else another client sends is ignored.
        const XClientMessageEvent& message = event.xclient;
        if (message.message_type == atoms.wmProtocols && message.format == 32 &&
            Atom(message.data.l[0]) == atoms.wmDeleteWindow && find(window) != nullptr) {
            input.kind = WindowInputKind::CloseRequest;
            sink.onWindowInput(input);
        }
        return;
    }
    case DestroyNotify: {
        if (event.xdestroywindow.event != event.xdestroywindow.window) {
            return;
        }
        input.window = event.xdestroywindow.window;
        // The record is dropped before the sink hears of it, so the window is already unknown to
        // the layer at that point. For a window that destroyWindow has dropped before, forget does
        // nothing and the input is still sent.
        forget(input.window);
        input.kind = WindowInputKind::Destroyed;
        sink.onWindowInput(input);
        return;
    }
    default:
        return;
    }
}

// The data of an XInput event is fetched separately and must be given back with XFreeEventData, so
// the path that fetched it runs to the end without returning early.
void X11WindowSystem::State::deliverRaw(XEvent& event, WindowInputSink& sink) {
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.extension != xiOpcode || !XGetEventData(display, &cookie)) {
        return;
    }
    if (cookie.evtype == XI_RawMotion && rawMotion != 0) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        double motion[2] = {0, 0};
        const double* value = raw->raw_values;
        // The values are packed: there is one for each bit set in the mask and none for the
        // others. With just axis 1 set, the first value belongs to it and motion becomes {0,
        // value}, which is why the pointer advances inside the check.
        for (int axis = 0; axis < raw->valuators.mask_len * 8 && axis < 2; ++axis) {
            if (XIMaskIsSet(raw->valuators.mask, axis)) {
                motion[axis] = *value++;
            }
        }
        WindowInput input;
        input.kind = WindowInputKind::RawMotion;
        input.window = rawMotion;
        input.dx = motion[0];
        input.dy = motion[1];
        sink.onWindowInput(input);
    }
    XFreeEventData(display, &cookie);
}

NativeWindow X11WindowSystem::createWindow(const std::string& title) {
    NativeWindowOptions options;
    options.title = title;
    options.rect = {0, 0, 640, 480};
    return createNativeWindow(options);
}

// Makes the window, sets its hints, stores the record and, for a top-level window, waits for the
// frame widths. The hints go out before the window is mapped, because a window manager reads them
// then. The result is 0 when no window was made.
NativeWindow X11WindowSystem::createNativeWindow(const NativeWindowOptions& options) {
    State& s = *m_state;
    Window parent = s.root;
    if (options.parent != 0) {
        if (!isWindow(options.parent)) {
            return 0;
        }
        parent = Window(options.parent);
    }
    // Another program's parent may go at any time: its window is made under a trap, and a failure makes none.
    std::optional<TrappedErrors> foreignParent;
    if (options.parent != 0 && s.find(options.parent) == nullptr) {
        foreignParent.emplace(s.display);
    }
    State::Record record;
    record.options = options;
    record.parent = options.parent;
    record.title = options.title;
    // The server refuses a window of zero size, so an empty or inverted rectangle gives a window
    // of one pixel in that direction.
    record.width = std::max(options.rect.right - options.rect.left, 1);
    record.height = std::max(options.rect.bottom - options.rect.top, 1);
    record.visual = DefaultVisual(s.display, s.screen);
    record.depth = DefaultDepth(s.display, s.screen);

    XSetWindowAttributes attributes{};
    // The border pixel is set even though the border has no width. A window whose depth differs
    // from its parent's would otherwise inherit a border pixmap of the wrong depth, and the server
    // would refuse it.
    unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel;
    XVisualInfo argb{};
    if (options.popupMenu && options.parent == 0) {
        // A menu drop-down: placed and stacked by this program alone, above every other window.
        attributes.override_redirect = True;
        attributes.save_under = True;
        mask |= CWOverrideRedirect | CWSaveUnder;
    }
    // Transparency needs a 32-bit visual, and a visual other than the parent's needs a colour map
    // of its own. Where the server has no such visual, the window is made in the default one,
    // without an alpha channel.
    if (options.layered && XMatchVisualInfo(s.display, s.screen, 32, TrueColor, &argb)) {
        record.visual = argb.visual;
        record.depth = 32;
        record.colormap = XCreateColormap(s.display, s.root, argb.visual, AllocNone);
        attributes.colormap = record.colormap;
        mask |= CWColormap;
        attributes.background_pixel = 0;
    } else {
        attributes.background_pixel = options.background & 0xFFFFFF;
    }
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | FocusChangeMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask;
    if (options.parent == 0) {
        // readStates and askFrameExtents depend on this: without the mask no property change of
        // the window would be reported.
        attributes.event_mask |= PropertyChangeMask; // the window manager's states
    }
    const Window window =
        XCreateWindow(s.display, parent, options.rect.left, options.rect.top, unsigned(record.width),
                      unsigned(record.height), 0, record.depth, InputOutput, record.visual, mask, &attributes);
    // Xlib picks the id itself and returns it before the server has seen the request, so a refused
    // creation is not visible here. For another program's parent the trap below waits for the
    // verdict.
    if (window == 0) {
        if (record.colormap != 0) {
            XFreeColormap(s.display, record.colormap);
        }
        return 0;
    }
    if (foreignParent && !foreignParent->succeeded()) {
        if (record.colormap != 0) {
            XFreeColormap(s.display, record.colormap);
        }
        return 0;
    }
    record.gc = XCreateGC(s.display, window, 0, nullptr);
    XDefineCursor(s.display, window, s.cursorFor(s.cursor));
    if (options.parent == 0) {
        // Offers the close protocol, so that the window manager sends a message, which becomes
        // CloseRequest. Without it the manager would cut the program's connection to close a
        // window.
        Atom protocols[] = {s.atoms.wmDeleteWindow};
        XSetWMProtocols(s.display, window, protocols, 1);
        // Held in a long because Xlib takes items of format 32 as longs whatever their size in
        // memory; an int would be read beyond its end on 64-bit systems.
        const unsigned long pid = static_cast<unsigned long>(::getpid());
        XChangeProperty(s.display, window, s.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint* classHint = XAllocClassHint();
        if (classHint != nullptr) {
            char name[] = "orvanta";
            char className[] = "Orvanta";
            classHint->res_name = name;
            classHint->res_class = className;
            XSetClassHint(s.display, window, classHint);
            XFree(classHint);
        }
        XWMHints* hints = XAllocWMHints();
        if (hints != nullptr) {
            hints->flags = InputHint | StateHint;
            // False asks the window manager not to give this window the keyboard focus.
            hints->input = options.noFocusOnClick ? False : True;
            hints->initial_state = NormalState;
            XSetWMHints(s.display, window, hints);
            XFree(hints);
        }
        const Atom type = options.dialog    ? s.atoms.netWmWindowTypeDialog
                          : options.utility ? s.atoms.netWmWindowTypeUtility
                                            : s.atoms.netWmWindowTypeNormal;
        XChangeProperty(s.display, window, s.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        // Before its first mapping a window sets its states itself as a property. Later changes go
        // by message through setNetState, since the property then belongs to the window manager.
        std::vector<Atom> states;
        if (options.topmost) {
            states.push_back(s.atoms.netWmStateAbove);
        }
        if (options.dialog) {
            states.push_back(s.atoms.netWmStateModal);
        }
        if (!states.empty()) {
            XChangeProperty(s.display, window, s.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
        }
        if (options.decorations) {
            // A window that is not fixed in size gets the resize function and handles, whatever
            // the decorations say otherwise.
            const auto motif = motifHints(*options.decorations, !options.fixedSize);
            XChangeProperty(s.display, window, s.atoms.motifWmHints, s.atoms.motifWmHints, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif.data()), int(motif.size()));
        } else if (options.frameless) {
            // The window-manager hints of the Motif convention: flags (decorations given), functions,
            // decorations (none), input mode, status.
            const unsigned long motif[5] = {2, 0, 0, 0, 0};
            XChangeProperty(s.display, window, s.atoms.motifWmHints, s.atoms.motifWmHints, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif), 5);
        }
        if (options.owner != 0) {
            // Tells the window manager which window this one belongs to, so that it can keep it
            // above its owner.
            XSetTransientForHint(s.display, window, Window(options.owner));
        }
        s.applySizeHints(window, record, 0, 0, 0, 0);
    } else {
        // A subwindow is shown at once and needs no call of show; a top-level window stays
        // unmapped until then, so that its hints, icons and place can be set first.
        record.visible = true;
        XMapWindow(s.display, window);
    }
    // Stored before the title is set, because setTitle looks the record up and does nothing
    // without it.
    s.windows[window] = std::move(record);
    setTitle(window, options.title);
    // Asked a second time with the same trap, which covers the requests since the first check as
    // well: when the parent goes, the server destroys the new window with it, and those requests
    // fail.
    if (foreignParent && !foreignParent->succeeded()) {
        // The parent went while the window was being set up.
        XDestroyWindow(s.display, window);
        s.forget(window);
        XSync(s.display, False);
        return 0;
    }
    if (options.parent == 0) {
        // Comes last, when the window's hints are set, as the manager works out the frame from
        // them.
        s.askFrameExtents(window);
    }
    return window;
}

bool X11WindowSystem::destroyWindow(NativeWindow window) {
    State& s = *m_state;
    if (s.find(window) == nullptr) {
        return false;
    }
    // The server would end the grab anyway once the window goes; this releases it beforehand, and
    // forget then clears the grab field.
    if (s.grab == window) {
        XUngrabPointer(s.display, CurrentTime);
    }
    // The window and its subwindows are gone for the layer at once; the server reports each destroyed.
    std::vector<NativeWindow> gone{window};
    // The list grows while it is walked: the children of window 1 are added behind it, then each
    // of those is looked at for its own children. The index stays valid where an iterator would
    // not when the vector grows.
    for (size_t i = 0; i < gone.size(); ++i) {
        for (const auto& entry : s.windows) {
            if (entry.second.parent == gone[i]) {
                gone.push_back(entry.first);
            }
        }
    }
    XDestroyWindow(s.display, Window(window));
    for (const NativeWindow each : gone) {
        s.forget(each);
    }
    // The records are gone when this returns, while the Destroyed inputs come with the server's
    // events in a later dispatch.
    XFlush(s.display);
    return true;
}

bool X11WindowSystem::exists(NativeWindow window) const {
    return m_state->find(window) != nullptr;
}

// Also answers for other programs' windows, by asking the server. The trap keeps the expected
// error of a dead id out of the log, at the cost of a round trip; windows with a record are
// answered without one.
bool X11WindowSystem::isWindow(NativeWindow window) const {
    const State& s = *m_state;
    if (s.find(window) != nullptr) {
        return true;
    }
    if (window == 0 || window > 0x1FFFFFFF) { // X resource ids have 29 bits
        return false;
    }
    TrappedErrors trap(s.display);
    XWindowAttributes attributes{};
    const Status known = XGetWindowAttributes(s.display, Window(window), &attributes);
    return trap.succeeded() && known != 0;
}

bool X11WindowSystem::raiseWithoutActivation(NativeWindow window) {
    State& s = *m_state;
    const State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // Unlike raise, sends no activation request, so the keyboard focus stays where it is.
    XRaiseWindow(s.display, Window(window));
    XFlush(s.display);
    if (record->parent == 0) {
        // The restack that follows is this program's own, as after raise.
        if (s.ownRaise == 0) {
            s.ownRaiseFrom = s.topWindow;
        }
        s.topWindow = window;
        s.ownRaise = window;
        s.ownRaiseUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    return true;
}

bool X11WindowSystem::setTitle(NativeWindow window, const std::string& title) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // The record's copy is what title gives back for our windows, so that needs no round trip. The
    // text goes both into the EWMH property and into the older WM_NAME, which managers without
    // EWMH read.
    record->title = title;
    XChangeProperty(s.display, Window(window), s.atoms.netWmName, s.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XChangeProperty(s.display, Window(window), XA_WM_NAME, s.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    return true;
}

bool X11WindowSystem::setIcons(NativeWindow window, const std::vector<WindowPicture>& icons) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // Each icon as width, height and its 0xAARRGGBB pixels, one 32-bit value per item (passed as longs).
    std::vector<unsigned long> items;
    // The list is built in full before anything is sent, so one unusable icon leaves both the
    // property and the record as they were. An icon of 2 x 1 pixels takes four items: 2, 1 and its
    // two pixels.
    for (const WindowPicture& icon : icons) {
        if (!isWholePicture(icon)) {
            return false;
        }
        items.push_back(static_cast<unsigned long>(icon.width));
        items.push_back(static_cast<unsigned long>(icon.height));
        const size_t count = size_t(icon.width) * size_t(icon.height);
        items.insert(items.end(), icon.pixels.begin(), icon.pixels.begin() + std::ptrdiff_t(count));
    }
    if (items.empty()) {
        XDeleteProperty(s.display, Window(window), s.atoms.netWmIcon);
    } else {
        XChangeProperty(s.display, Window(window), s.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
    }
    record->icons = icons;
    XFlush(s.display);
    return true;
}

std::vector<WindowPicture> X11WindowSystem::icons(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr ? record->icons : std::vector<WindowPicture>{};
}

std::string X11WindowSystem::title(NativeWindow window) const {
    const State& s = *m_state;
    if (const State::Record* record = s.find(window)) {
        return record->title;
    }
    // Another client's window.
    return textProperty(s.display, Window(window), s.atoms.netWmName, s.atoms.utf8String);
}

bool X11WindowSystem::show(NativeWindow window, bool visible) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // Set at once, not when the server maps the window: the layer's queries answer what was asked
    // for. Showing a minimised window also ends that state.
    record->visible = visible;
    if (visible) {
        record->minimised = false;
        XMapWindow(s.display, Window(window));
    } else if (record->parent == 0) {
        // Withdrawing also tells the window manager by a message of its own, which it needs when
        // the window is iconified and thus already unmapped. A subwindow has no manager to tell.
        XWithdrawWindow(s.display, Window(window), s.screen);
    } else {
        XUnmapWindow(s.display, Window(window));
    }
    XFlush(s.display);
    return true;
}

bool X11WindowSystem::isVisible(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr && record->visible;
}

bool X11WindowSystem::minimise(NativeWindow window) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || record->parent != 0) {
        return false;
    }
    // The place is kept first, since the flag set next makes the window count as not normal.
    s.followNormal(window, *record);
    record->minimised = true;
    s.statesAsked(*record);
    XIconifyWindow(s.display, Window(window), s.screen);
    XFlush(s.display);
    return true;
}

bool X11WindowSystem::isMinimised(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr && record->minimised;
}

// Undoes one step: a window minimised while maximised comes back maximised, and a second call
// makes it normal. A window that is neither is just mapped and raised.
bool X11WindowSystem::restore(NativeWindow window) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    record->visible = true;
    if (record->minimised) {
        record->minimised = false;
        s.statesAsked(*record);
        XMapRaised(s.display, Window(window));
    } else if (record->maximised) {
        record->maximised = false;
        // Without a window manager the flag is all there is to clear; the move to the normal
        // rectangle below does the rest.
        if (record->parent == 0 && s.hasWindowManager()) {
            s.statesAsked(*record);
            s.setNetState(Window(window), s.atoms.netWmStateMaximizedVert, false, s.atoms.netWmStateMaximizedHorz);
        }
    } else {
        XMapRaised(s.display, Window(window));
        XFlush(s.display);
        return true;
    }
    // The window manager gives back its own idea of the normal place first; the layer's comes after it.
    if (record->isNormal() && record->normal) {
        s.moveResizeClient(window, *record, *record->normal);
    }
    XFlush(s.display);
    return true;
}

ScreenRect X11WindowSystem::frameExtents(NativeWindow window) const {
    const State& s = *m_state;
    const State::Record* record = s.find(window);
    if (record == nullptr || record->parent != 0) {
        return {};
    }
    if (record->extents) {
        return *record->extents;
    }
    // Left, right, top, bottom.
    const auto extents = cardinalProperty(s.display, Window(window), s.atoms.netFrameExtents, XA_CARDINAL);
    if (extents.size() < 4) {
        // The lack of an answer is kept as well, as zeros, so that it does not cost a round trip
        // at each call. A property set later resets it through forgetGeometry.
        record->extents = ScreenRect{};
        return {};
    }
    const auto width = [](unsigned long value) { return int32_t(std::min<unsigned long>(value, 10000)); };
    // The property lists left, right, top, bottom, the rectangle left, top, right, bottom: 1, 1,
    // 30, 4 becomes {1, 30, 1, 4}. The members are widths here, not coordinates. Values above
    // 10000 are cut to that, which also keeps them within int32_t.
    record->extents = ScreenRect{width(extents[0]), width(extents[2]), width(extents[1]), width(extents[3])};
    return *record->extents;
}

bool X11WindowSystem::maximise(NativeWindow window) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || record->parent != 0) {
        return false;
    }
    s.followNormal(window, *record);
    // A hidden or minimised window is brought back first, as a window manager takes state requests
    // by message for windows it shows. The normal rectangle was kept before, while the state was
    // still known.
    if (!record->visible || record->minimised) {
        restore(window);
    }
    record->maximised = true;
    if (s.hasWindowManager()) {
        s.statesAsked(*record);
        s.setNetState(Window(window), s.atoms.netWmStateMaximizedVert, true, s.atoms.netWmStateMaximizedHorz);
    } else {
        // No window manager: the layer fills the work area of the window's monitor itself.
        const auto rect = s.clientRect(window, *record);
        // The middle of the client area decides which monitor counts. The sums are made in 64
        // bits, so large coordinates do not overflow. If the middle lies on no monitor, the first
        // in the list is taken, which is the primary one when there is one.
        const int64_t cx = rect ? (int64_t(rect->left) + rect->right) / 2 : 0;
        const int64_t cy = rect ? (int64_t(rect->top) + rect->bottom) / 2 : 0;
        const auto areas = monitors();
        ScreenRect area = areas.empty() ? workArea() : areas.front().workArea;
        for (const MonitorArea& monitor : areas) {
            if (cx >= monitor.bounds.left && cx < monitor.bounds.right && cy >= monitor.bounds.top &&
                cy < monitor.bounds.bottom) {
                area = monitor.workArea;
                break;
            }
        }
        // The work area is meant for the whole window, so the strip of a menu bar lies inside it.
        s.moveResize(window, area);
    }
    XFlush(s.display);
    return true;
}

bool X11WindowSystem::isMaximised(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr && record->maximised;
}

std::optional<ScreenRect> X11WindowSystem::normalRect(NativeWindow window) const {
    const State& s = *m_state;
    const State::Record* record = s.find(window);
    if (record == nullptr) {
        return std::nullopt;
    }
    const auto current = s.clientRect(window, *record);
    // For a normal window the present rectangle is the normal one. That answer also serves when
    // the window left the normal state before a rectangle was kept.
    if (record->isNormal() || !record->normal) {
        return current;
    }
    return record->normal;
}

bool X11WindowSystem::setNormalRect(NativeWindow window, const ScreenRect& rect) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // Any other state just notes the rectangle; restore or the end of full screen moves the window
    // there later.
    if (record->isNormal()) {
        return setWindowRect(window, rect);
    }
    record->normal = rect;
    return true;
}

bool X11WindowSystem::setFullScreen(NativeWindow window, bool on, const ScreenRect& bounds) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || record->parent != 0) {
        return false;
    }
    const bool manager = s.hasWindowManager();
    if (on) {
        // Keeps the place before the flag is set, since followNormal does nothing for a
        // full-screen window.
        s.followNormal(window, *record);
        record->fullScreen = true;
        s.statesAsked(*record);
        // On the monitor of the bounds: the window manager covers the monitor the window is on.
        s.moveResize(window, bounds);
        if (manager) {
            s.setNetState(Window(window), s.atoms.netWmStateFullscreen, true);
        } else {
            const unsigned long noDecorations[5] = {2, 0, 0, 0, 0};
            XChangeProperty(s.display, Window(window), s.atoms.motifWmHints, s.atoms.motifWmHints, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(noDecorations), 5);
        }
    } else if (record->fullScreen) {
        record->fullScreen = false;
        s.statesAsked(*record);
        if (manager) {
            s.setNetState(Window(window), s.atoms.netWmStateFullscreen, false);
        } else if (!record->options.frameless) {
            // Deleting the hints that switched the decorations off gives the default ones back. A
            // frameless window had the same hints from its creation and keeps them.
            XDeleteProperty(s.display, Window(window), s.atoms.motifWmHints);
        }
        // If the window was maximised before full screen, it is not normal now, so it is not moved
        // to the normal rectangle.
        if (record->isNormal() && record->normal) {
            s.moveResizeClient(window, *record, *record->normal);
        }
    }
    XFlush(s.display);
    return true;
}

bool X11WindowSystem::isFullScreen(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr && record->fullScreen;
}

bool X11WindowSystem::raise(NativeWindow window) {
    State& s = *m_state;
    if (s.hasWindowManager()) {
        // Asks the window manager, which may refuse to take the focus from another program.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = s.atoms.netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // from an application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XRaiseWindow(s.display, Window(window));
    XFlush(s.display);
    // The caller knows it asked: the restack that follows is not reported.
    if (s.ownRaise == 0) {
        s.ownRaiseFrom = s.topWindow;
    }
    s.topWindow = window;
    s.ownRaise = window;
    s.ownRaiseUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    return true;
}

NativeWindow X11WindowSystem::foregroundWindow() const {
    const State& s = *m_state;
    const auto active = cardinalProperty(s.display, s.root, s.atoms.netActiveWindow, XA_WINDOW);
    if (!active.empty()) {
        // The manager's answer may be 0 when no window is active, and that is passed on.
        return active.front();
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(s.display, &focus, &revert);
    // PointerRoot means that the focus follows the pointer, so there is no window to name. No
    // focus at all is 0 in X as well.
    return focus == PointerRoot ? 0 : focus;
}

std::optional<ScreenRect> X11WindowSystem::windowRect(NativeWindow window) const {
    const State& s = *m_state;
    const State::Record* record = s.find(window);
    if (record == nullptr) {
        return std::nullopt;
    }
    // The strip of a menu bar is not the layer's: the rectangle is the client area's.
    return s.clientRect(window, *record);
}

bool X11WindowSystem::setWindowRect(NativeWindow window, const ScreenRect& rect) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    const int32_t width = std::max(rect.right - rect.left, 1);
    const int32_t height = std::max(rect.bottom - rect.top, 1) + record->strip;
    // A window manager holds a window to its size limits, so for a fixed-size window the limits
    // must change before the new size is asked for, or the request could be refused.
    if (record->options.fixedSize && record->parent == 0) {
        // The hints pin the new size. The record keeps the size the server last reported: its configure event then
        // differs, and the window hears of its new size as of any other.
        s.applySizeHints(Window(window), *record, width, height, 0, 0, 0, 0);
    }
    record->geometry.reset();
    XMoveResizeWindow(s.display, Window(window), rect.left, rect.top - record->strip, unsigned(width),
                      unsigned(height));
    XFlush(s.display);
    return true;
}

bool X11WindowSystem::setPicture(NativeWindow window, WindowPicture picture) {
    // The product is made in 64 bits so that large sizes cannot wrap round to a matching count.
    // The picture need not outlive the call, since putPixels waits until the server has read
    // shared pixels.
    if (picture.width < 0 || picture.height < 0 ||
        uint64_t(picture.width) * uint64_t(picture.height) != picture.pixels.size()) {
        return false;
    }
    return showPicture(window, {picture.pixels.data(), picture.width, picture.height, picture.width});
}

bool X11WindowSystem::showPicture(NativeWindow window, const PixelView& pixels) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 ||
        pixels.stride < pixels.width) {
        return false;
    }
    if (pixels.width == 0 || pixels.height == 0) {
        return true;
    }
    // Compared with the last picture's size, so repeated pictures of one size send no resize. The
    // size is noted only once the pixels were put, so after a failure the next call asks for the
    // resize again.
    if (record->layeredWidth != pixels.width || record->layeredHeight != pixels.height) {
        record->geometry.reset();
        XResizeWindow(s.display, Window(window), unsigned(pixels.width), unsigned(pixels.height + record->strip));
    }
    if (!putPixels(window, pixels, {0, 0, pixels.width, pixels.height}, {0, 0})) {
        return false;
    }
    record->layeredWidth = pixels.width;
    record->layeredHeight = pixels.height;
    return true;
}

// Takes pixels whose colours are not yet multiplied by their alpha, converts them straight into
// the window's image and sends just the rows that changed since the last picture. That works
// because the image still holds what the server shows, which layeredShown stands for.
bool X11WindowSystem::showStraightPicture(NativeWindow window, const PixelView& pixels) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 ||
        pixels.stride < pixels.width) {
        return false;
    }
    if (pixels.width == 0 || pixels.height == 0) {
        return true;
    }
    const bool resized = record->layeredWidth != pixels.width || record->layeredHeight != pixels.height;
    if (resized) {
        record->geometry.reset();
        XResizeWindow(s.display, Window(window), unsigned(pixels.width), unsigned(pixels.height + record->strip));
    }
    XImage* image = s.imageFor(*record, pixels.width, pixels.height);
    if (image == nullptr || image->bits_per_pixel != 32) {
        return false;
    }
    // The server has read the image since the last put (each present waits for it): its rows are written in place.
    // The picture goes in bands: while this side premultiplies one band, the server already copies the changed
    // rows of the band before, still warm in the caches.
    const bool everyRow = resized || !record->layeredShown;
    constexpr int32_t kBandRows = 32;
    bool sent = false;
    for (int32_t band = 0; band < pixels.height; band += kBandRows) {
        const int32_t end = std::min(band + kBandRows, pixels.height);
        // When rows are compared, the range starts empty, with first above last. In the band of
        // rows 32 to 63, changes in rows 40 and 45 give first 40 and last 45, and those six rows
        // are sent; without changes the band is skipped.
        int32_t first = everyRow ? band : end;
        int32_t last = everyRow ? end - 1 : band - 1;
        for (int32_t y = band; y < end; ++y) {
            const uint32_t* from = pixels.pixels + size_t(y) * size_t(pixels.stride);
            auto* into = reinterpret_cast<uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            // The conversion is the left operand and thus runs for each row, also when all rows
            // are sent anyway; the image must hold the new picture for the next comparison.
            if (premultiplyChanged(from, into, size_t(pixels.width)) && !everyRow) {
                first = std::min(first, y);
                last = y;
            }
        }
        if (first > last) {
            continue; // the band is as it was
        }
        const unsigned rows = unsigned(last - first + 1);
        if (record->shown.shared) {
            XShmPutImage(s.display, Window(window), record->gc, image, 0, first, 0, first + record->strip,
                         unsigned(pixels.width), rows, False);
        } else {
            XPutImage(s.display, Window(window), record->gc, image, 0, first, 0, first + record->strip,
                      unsigned(pixels.width), rows);
        }
        XFlush(s.display);
        sent = true;
    }
    record->layeredWidth = pixels.width;
    record->layeredHeight = pixels.height;
    record->layeredShown = true;
    // When nothing was sent, the server has nothing to read and the round trip is saved.
    if (sent && record->shown.shared) {
        // The next present may write the shared pixels only once the server has read them.
        XSync(s.display, False);
    }
    return true;
}

std::optional<WindowPicture> X11WindowSystem::picture(NativeWindow window) const {
    const State& s = *m_state;
    const auto rect = windowRect(window);
    if (!rect) {
        return std::nullopt;
    }
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;
    const State::Record* record = s.find(window);
    if (width <= 0 || height <= 0 || record == nullptr) {
        return std::nullopt;
    }
    // Starts below the strip, so the picture covers the client area. The server may refuse when
    // part of the window lies off the screen or the window is not viewable, and the result is then
    // empty.
    XImage* image =
        XGetImage(s.display, Window(window), 0, record->strip, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    WindowPicture result{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    const bool alpha = image->depth == 32;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = uint32_t(XGetPixel(image, x, y));
            // A window without an alpha channel has no meaning in the top byte, so it is set to
            // opaque: 0x00336699 becomes 0xFF336699.
            result.pixels[size_t(y) * size_t(width) + size_t(x)] = alpha ? pixel : (0xFF000000u | pixel);
        }
    }
    XDestroyImage(image);
    return result;
}

// Gives the windows from top to bottom. With a window manager the list includes other programs'
// windows; the plain client list, in the manager's own order, serves when the stacking one is
// missing.
std::vector<NativeWindow> X11WindowSystem::topLevelWindows() const {
    const State& s = *m_state;
    auto stacking = cardinalProperty(s.display, s.root, s.atoms.netClientListStacking, XA_WINDOW);
    if (stacking.empty()) {
        stacking = cardinalProperty(s.display, s.root, s.atoms.netClientList, XA_WINDOW);
    }
    std::vector<NativeWindow> result;
    if (!stacking.empty()) {
        // The window manager lists bottom to top.
        result.assign(stacking.rbegin(), stacking.rend());
    } else {
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(s.display, s.root, &rootReturn, &parentReturn, &children, &count) && children != nullptr) {
            // The server lists the children from bottom to top, so this counts down. Windows
            // without a record are left out: among the root's children there are also menus and
            // helper windows of other programs.
            for (unsigned i = count; i-- > 0;) {
                if (const State::Record* record = s.find(children[i]); record != nullptr && record->parent == 0) {
                    result.push_back(children[i]);
                }
            }
            XFree(children);
        }
    }
    // A window manager lists a window a moment after it was shown, and may have moved it into its frame (out of the
    // root's children) by then: our shown top-level windows that are not listed yet come last, below the others.
    for (const auto& [window, record] : s.windows) {
        if (record.parent == 0 && record.visible && std::find(result.begin(), result.end(), window) == result.end()) {
            result.push_back(window);
        }
    }
    return result;
}

NativeWindow X11WindowSystem::parentOf(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr ? record->parent : 0;
}

bool X11WindowSystem::setParent(NativeWindow window, NativeWindow parent) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    // Refuses a window as its own parent and a parent that does not exist. A parent of 0 makes the
    // window a top-level one again.
    if (record == nullptr || parent == window || (parent != 0 && !isWindow(parent))) {
        return false;
    }
    if (parent != 0 && s.find(parent) == nullptr) {
        // Another program's window may go before the server reparents into it.
        TrappedErrors trap(s.display);
        XReparentWindow(s.display, Window(window), Window(parent), 0, 0);
        if (!trap.succeeded()) {
            return false;
        }
    } else {
        XReparentWindow(s.display, Window(window), parent != 0 ? Window(parent) : s.root, 0, 0);
    }
    // Reached only when the server took the request or it was not watched; a failed move into
    // another program's window leaves the record with the old parent. The kept rectangle goes, as
    // its coordinates are relative to the parent.
    record->parent = parent;
    record->geometry.reset();
    record->extents.reset();
    XFlush(s.display);
    return true;
}

std::optional<ScreenPoint> X11WindowSystem::clientOrigin(NativeWindow window) const {
    const State& s = *m_state;
    if (s.find(window) == nullptr) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // Asks for root coordinates in every case, where windowRect gives those of a subwindow
    // relative to its parent.
    if (!XTranslateCoordinates(s.display, Window(window), s.root, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return ScreenPoint{x, y + s.find(window)->strip};
}

bool X11WindowSystem::setSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                                    int32_t maxHeight) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // Limits are hints to the window manager, which does not deal with subwindows, so for those
    // nothing is sent and the call still succeeds.
    if (record->parent == 0) {
        s.applySizeHints(Window(window), *record, minWidth, minHeight, maxWidth, maxHeight);
    }
    return true;
}

bool X11WindowSystem::putPixels(NativeWindow window, const PixelView& pixels, const ScreenRect& source,
                                ScreenPoint to) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 ||
        pixels.stride < pixels.width) {
        return false;
    }
    // Nothing of the client's drawing reaches the strip of a menu bar above it.
    const int32_t hidden = std::max(-to.y, 0);
    to.y += hidden + record->strip;
    const int32_t left = std::max(source.left, 0);
    const int32_t top = std::max(source.top + hidden, 0);
    const int32_t right = std::min(source.right, pixels.width);
    const int32_t bottom = std::min(source.bottom, pixels.height);
    if (left >= right || top >= bottom) {
        return true;
    }
    const int32_t width = right - left;
    const int32_t height = bottom - top;
    XImage* image = s.imageFor(*record, width, height);
    if (image == nullptr || image->bits_per_pixel != 32) {
        return false;
    }
    // The image is about to hold this part of some picture and no longer the layered one, so the
    // next straight picture must send every row.
    record->layeredShown = false;
    // When the source starts left of the picture, the target moves right by what was cut:
    // source.left = -5 puts column 0 at to.x + 5. The next line does the same for rows, less the
    // rows already cut for the strip.
    const int32_t x = to.x + (left - source.left);
    const int32_t y0 = to.y + (top - source.top - hidden);
    // 0xAARRGGBB is the server's 32-bit pixel on this byte order; a 24-bit visual ignores the top byte.
    auto copyRows = [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const uint32_t* from = pixels.pixels + size_t(top + y) * size_t(pixels.stride) + size_t(left);
            auto* into = reinterpret_cast<uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            std::copy_n(from, width, into);
        }
    };
    if (!record->shown.shared) {
        copyRows(0, height);
        s.putShown(window, *record, width, height, x, y0);
        return true;
    }
    // Shared memory goes in bands: while this side copies one band, the server already reads the band before (each
    // band is its own part of the image); the sync at the end keeps the next present from writing pixels the server
    // has not read yet.
    constexpr int32_t kBandRows = 64;
    // Each band is put from its own rows of the image, so copying the next band does not touch
    // pixels the server may be reading.
    for (int32_t band = 0; band < height; band += kBandRows) {
        const int32_t end = std::min(band + kBandRows, height);
        copyRows(band, end);
        XShmPutImage(s.display, Window(window), record->gc, image, 0, band, x, y0 + band, unsigned(width),
                     unsigned(end - band), False);
        XFlush(s.display);
    }
    XSync(s.display, False);
    return true;
}

bool X11WindowSystem::fillRect(NativeWindow window, const ScreenRect& rect, uint32_t colour) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        return true;
    }
    const int32_t top = std::max(rect.top, 0); // never into the strip of a menu bar
    if (top >= rect.bottom) {
        return true;
    }
    // On a 32-bit window the alpha byte is set to opaque, as a zero there would make the filled
    // area transparent under a compositor. Other depths use just the colour's 24 bits.
    XSetForeground(s.display, record->gc, (colour & 0xFFFFFF) | (record->depth == 32 ? 0xFF000000u : 0u));
    XFillRectangle(s.display, Window(window), record->gc, rect.left, top + record->strip,
                   unsigned(rect.right - rect.left), unsigned(rect.bottom - top));
    return true;
}

// Owner events are off, so while the grab lasts the events come to this window with its
// coordinates, wherever the pointer is. The call fails when another client holds a grab; the
// answer is waited for, so no flush is needed.
bool X11WindowSystem::grabPointer(NativeWindow window) {
    State& s = *m_state;
    if (s.find(window) == nullptr) {
        return false;
    }
    const int result =
        XGrabPointer(s.display, Window(window), False,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                     GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    if (result != GrabSuccess) {
        return false;
    }
    s.grab = window;
    return true;
}

void X11WindowSystem::ungrabPointer() {
    State& s = *m_state;
    XUngrabPointer(s.display, CurrentTime);
    XFlush(s.display);
    s.grab = 0;
}

NativeWindow X11WindowSystem::pointerGrab() const {
    return m_state->grab;
}

bool X11WindowSystem::startRawMotion(NativeWindow window) {
    State& s = *m_state;
    if (s.xiOpcode < 0 || s.find(window) == nullptr) {
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    // Raw events belong to no window and are delivered to clients that select them on the root.
    // One window at a time gets them: a second call passes them on to the new one.
    XISelectEvents(s.display, s.root, &mask, 1);
    XFlush(s.display);
    s.rawMotion = window;
    return true;
}

void X11WindowSystem::stopRawMotion() {
    State& s = *m_state;
    if (s.rawMotion == 0) {
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    // An empty mask takes the selection back, so that a moving pointer no longer wakes the loop
    // for nothing.
    XISelectEvents(s.display, s.root, &mask, 1);
    XFlush(s.display);
    s.rawMotion = 0;
}

bool X11WindowSystem::setFocus(NativeWindow window) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr) {
        return false;
    }
    // The server refuses the focus to a window that is not viewable yet (a window being shown, before its manager
    // maps it): the request waits for the window's first exposure.
    XWindowAttributes attributes{};
    // The request is noted and counts as done; the Expose case in translate carries it out and
    // clears the note.
    if (XGetWindowAttributes(s.display, Window(window), &attributes) == 0 || attributes.map_state != IsViewable) {
        record->focusWhenViewable = true;
        return true;
    }
    record->focusWhenViewable = false;
    XSetInputFocus(s.display, Window(window), RevertToParent, CurrentTime);
    XFlush(s.display);
    return true;
}

uint32_t X11WindowSystem::dpi(NativeWindow) const {
    return m_state->currentDpi;
}

bool X11WindowSystem::setClipboard(ClipboardContent content) {
    return m_state->clipboardOwner().own(std::move(content));
}

std::optional<std::vector<uint8_t>> X11WindowSystem::clipboardData(const std::string& formatName) const {
    // A read waits for its answer on the connection or through the UI loop: another thread may do neither.
    if (std::this_thread::get_id() != m_state->uiThread.load()) {
        return std::nullopt;
    }
    return m_state->clipboardOwner().read(formatName);
}

void X11WindowSystem::setLoopTurner(LoopTurner turner) {
    State& s = *m_state;
    s.turner = std::move(turner);
    // A helper made later gets the turner in clipboardOwner, so it is passed on here just to one
    // that exists.
    if (s.clipboard) {
        s.clipboard->setLoopTurner(s.turner);
    }
}

bool X11WindowSystem::setDropTarget(NativeWindow window, bool accepts) {
    if (m_state->find(window) == nullptr) {
        return false;
    }
    return m_state->dragDrop().setDropTarget(Window(window), accepts);
}

void X11WindowSystem::answerDrag(NativeWindow window, uint32_t effect) {
    // An answer without a drag helper has nothing to answer, so none is made for it.
    if (m_state->dnd) {
        m_state->dnd->answer(Window(window), effect);
    }
}

bool X11WindowSystem::startDrag(ClipboardContent content, uint32_t allowedEffects) {
    return m_state->dragDrop().startDrag(std::move(content), allowedEffects);
}

void X11WindowSystem::setDragPicture(std::optional<DragPicture> picture) {
    m_state->dragDrop().setPicture(std::move(picture));
}

void X11WindowSystem::cancelDrag() {
    if (m_state->dnd && m_state->dnd->dragRunning()) {
        m_state->dnd->cancelDrag();
        // The end of the drag is told by dispatch, so the loop is woken in case no X event comes
        // along to do it.
        m_state->signalWake();
    }
}

// Works through the locked queue and the eventfd and sends no X request. The window is not
// checked, so a command may reach the sink for a window that has gone meanwhile.
bool X11WindowSystem::postCommand(NativeWindow window, uint32_t command) {
    State& s = *m_state;
    {
        std::lock_guard lock(s.postedMutex);
        s.posted.emplace_back(window, command);
    }
    s.signalWake();
    return true;
}

// Without RandR the list is empty, and maximise then falls back on the work area of the whole
// screen.
std::vector<MonitorArea> X11WindowSystem::monitors() const {
    const State& s = *m_state;
    std::vector<MonitorArea> result;
    const ScreenRect work = workArea();
    int count = 0;
    XRRMonitorInfo* infos = s.randrEventBase >= 0 ? XRRGetMonitors(s.display, s.root, True, &count) : nullptr;
    if (infos == nullptr) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        MonitorArea area;
        area.bounds = {infos[i].x, infos[i].y, infos[i].x + infos[i].width, infos[i].y + infos[i].height};
        // The work area is one rectangle for the whole desktop, so it is cut to each monitor. With
        // two monitors of 1920 x 1080 side by side and a work area of {0, 0, 3840, 1040}, the
        // second one gets {1920, 0, 3840, 1040}. If nothing is left of it, the whole monitor
        // counts as usable.
        area.workArea = {std::max(area.bounds.left, work.left), std::max(area.bounds.top, work.top),
                         std::min(area.bounds.right, work.right), std::min(area.bounds.bottom, work.bottom)};
        if (area.workArea.left >= area.workArea.right || area.workArea.top >= area.workArea.bottom) {
            area.workArea = area.bounds;
        }
        // The primary monitor first.
        if (infos[i].primary) {
            result.insert(result.begin(), area);
        } else {
            result.push_back(area);
        }
    }
    XRRFreeMonitors(infos);
    return result;
}

ScreenRect X11WindowSystem::screenArea() const {
    const State& s = *m_state;
    return {0, 0, DisplayWidth(s.display, s.screen), DisplayHeight(s.display, s.screen)};
}

ScreenRect X11WindowSystem::workArea() const {
    const State& s = *m_state;
    const auto area = cardinalProperty(s.display, s.root, s.atoms.netWorkArea, XA_CARDINAL);
    if (area.size() >= 4) {
        // The property holds position and size, four items for each desktop, of which the first
        // four are used: 0, 27, 1920, 1053 becomes {0, 27, 1920, 1080}.
        return {int32_t(area[0]), int32_t(area[1]), int32_t(area[0] + area[2]), int32_t(area[1] + area[3])};
    }
    return screenArea();
}

void X11WindowSystem::setCursor(CursorShape shape) {
    State& s = *m_state;
    // Kept so that windows made later start with the same cursor; those that exist get it right
    // away, as X sets cursors per window.
    s.cursor = shape;
    const Cursor cursor = s.cursorFor(shape);
    for (const auto& entry : s.windows) {
        XDefineCursor(s.display, Window(entry.first), cursor);
    }
    XFlush(s.display);
}

CursorShape X11WindowSystem::cursor() const {
    return m_state->cursor;
}

void X11WindowSystem::setPointerPosition(ScreenPoint point) {
    State& s = *m_state;
    // Without a source window the move is absolute and unconditional, in root coordinates. The
    // server reports it as ordinary motion.
    XWarpPointer(s.display, 0, s.root, 0, 0, 0, 0, point.x, point.y);
    XFlush(s.display);
}

ScreenPoint X11WindowSystem::pointerPosition() const {
    const State& s = *m_state;
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XQueryPointer(s.display, s.root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
}

const KeyboardLayout* X11WindowSystem::keyboardLayout() const {
    return m_state->keyboard.get();
}

ModifierKeys X11WindowSystem::modifierKeys() const {
    const State& s = *m_state;
    // During a key event the answer is what that key did. The server may be further on by then: a
    // user who types fast can have released Shift before the event is handled.
    if (s.keyModifiers) {
        return *s.keyModifiers;
    }
    XkbStateRec state{};
    ModifierKeys keys;
    if (XkbGetState(s.display, XkbUseCoreKbd, &state) != Success) {
        return keys;
    }
    keys.shift = (state.mods & ShiftMask) != 0;
    keys.control = (state.mods & ControlMask) != 0;
    // Mod1 as Alt and Mod4 as the super key is the usual mapping of X keyboards, not one the
    // protocol fixes. Caps Lock is taken from the locked modifiers, so holding the key down is not
    // the same as having it on.
    keys.alt = (state.mods & Mod1Mask) != 0;
    keys.superKey = (state.mods & Mod4Mask) != 0;
    keys.capsLockOn = (state.locked_mods & LockMask) != 0;
    return keys;
}

bool X11WindowSystem::usesSharedMemory() const {
    return m_state->shm;
}

uint64_t X11WindowSystem::errorCount() const {
    return g_errorCount.load();
}

void X11WindowSystem::sync() {
    XSync(m_state->display, False);
}

bool X11WindowSystem::setTopStrip(NativeWindow window, int32_t height) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || record->parent != 0 || height < 0) {
        return false;
    }
    if (height == record->strip) {
        return true;
    }
    // The window keeps its place and grows or shrinks by the change; the client area moves below the strip.
    const auto client = windowRect(window);
    if (!client) {
        return false;
    }
    record->strip = height;
    const int32_t width = std::max(client->right - client->left, 1);
    const int32_t total = std::max(client->bottom - client->top, 0) + height;
    // The size limits of a fixed-size window are taken from the record, so the new size goes in
    // first; with the old limits the window manager could refuse the resize below.
    if (record->options.fixedSize) {
        record->width = width;
        record->height = total;
        s.applySizeHints(Window(window), *record, 0, 0, 0, 0);
    }
    record->geometry.reset();
    XResizeWindow(s.display, Window(window), unsigned(width), unsigned(std::max(total, 1)));
    XSync(s.display, False);
    return true;
}

int32_t X11WindowSystem::topStrip(NativeWindow window) const {
    const State::Record* record = m_state->find(window);
    return record != nullptr ? record->strip : 0;
}

bool X11WindowSystem::putStripPixels(NativeWindow window, const PixelView& pixels) {
    State& s = *m_state;
    State::Record* record = s.find(window);
    if (record == nullptr || pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 ||
        pixels.stride < pixels.width) {
        return false;
    }
    const int32_t width = pixels.width;
    // A picture higher than the strip is cut at its lower edge, so it does not run into the client
    // area. Without a strip there is nothing to draw and the call succeeds.
    const int32_t height = std::min(pixels.height, record->strip);
    if (width == 0 || height <= 0) {
        return true;
    }
    XImage* image = s.imageFor(*record, width, height);
    if (image == nullptr || image->bits_per_pixel != 32) {
        return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        std::copy_n(pixels.pixels + size_t(y) * size_t(pixels.stride), width,
                    reinterpret_cast<uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line)));
    }
    s.putShown(window, *record, width, height, 0, 0);
    return true;
}

} // namespace OV::Platform

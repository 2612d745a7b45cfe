/*
 * Carries both ends of XDND drag and drop over X11 client messages. For a drag coming in, enter,
 * position and drop messages become WindowInput events for the sink, and the program replies
 * through answer(), which sends either a status or the final finished message. For a drag going
 * out, startDrag() takes the XdndSelection and grabs the pointer, handle() turns motion and
 * release into messages to the window underneath, and the result waits in m_finished until flush()
 * delivers it. The loop has to call expire() by deadline(), or a silent target would keep the drag
 * open.
 */
#include "platform/window/x11/X11DragDrop.h"

#include "platform/window/ClipboardTargets.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>

namespace OV::Platform {
namespace {

// The XDND version announced in XdndAware, and the ceiling for the other side's version: a target
// that announces 7 is spoken to as 5, one that announces 4 as 4.
constexpr long kVersion = 5;
// A type list longer than this is taken as junk.
constexpr unsigned long kMaxTypes = 256;

// Keeps the three effect bits this code maps to actions: 1 copy, 2 move, 4 link.
uint32_t effectBits(uint32_t allowed) {
    return allowed & 0x7;
}

// 0xAARRGGBB with each colour channel multiplied by the alpha.
uint32_t premultiplied(uint32_t pixel) {
    // Half-transparent 0x80FF4000 has alpha 128: red 255 * 128 / 255 = 128, green 64 * 128 / 255 =
    // 32 (rounded down), blue 0, which gives 0x80802000.
    const uint32_t alpha = pixel >> 24;
    const auto channel = [&](int shift) { return ((pixel >> shift) & 0xFFu) * alpha / 255u; };
    return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

} // namespace

// What another program's drag offers, read from XdndSelection while the drag lasts.
struct X11DragDrop::Incoming {
    // The window that owns the drag. Later messages carry it in data.l[0] and are ignored when it
    // differs, so a stray message from another program can't steer this drag.
    Window source = 0;
    Window target = 0;
    int version = 5;
    std::vector<Atom> types;
    // Set once the sink has been sent DragEnter. It makes later positions DragOver, decides
    // whether a leave is reported, and has a drop without any position refused.
    bool entered = false;
    // Set when the drop is being handled. From then on answer() sends XdndFinished instead of
    // XdndStatus, and further positions and drops are ignored.
    bool dropping = false;
    // Effect bits collected from the source's XdndActionList. It stays 0 when the list is missing
    // or names no action known here; onPosition() and onDrop() each have their own fallback for
    // that.
    uint32_t allowed = 0;
    bool actionsRead = false;
    // The part of the drag that an offer may look at after Incoming is gone. It lives on its own
    // in a shared_ptr because the program may hold on to a DragOffer longer than the drag lasts.
    struct Shared {
        bool alive = true;
        // The timestamp of the latest position or drop message, used when the data is requested
        // from the source.
        Time time = CurrentTime;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::shared_ptr<DragOffer> offer;
};

namespace {

// Offers another program's drag lazily: the formats come from the type list taken at the enter,
// and a block is fetched from the source only when data() is called. Once the drag has ended,
// data() answers nullopt.
class ForeignOffer final : public DragOffer {
public:
    // `alive` and `time` must point into the object that sharedKeepAlive owns. Holding that
    // pointer is what keeps both addresses valid after the drag has been dropped.
    ForeignOffer(X11Clipboard& converter, Atom selection, std::vector<Atom> types,
                 std::shared_ptr<const void> sharedKeepAlive, const bool* alive, const Time* time)
        : m_converter(converter), m_selection(selection), m_types(std::move(types)),
          m_keepAlive(std::move(sharedKeepAlive)), m_alive(alive), m_time(time) {}

    std::vector<std::string> formatNames() const override {
        std::vector<std::string> names;
        const auto has = [this](Atom target) {
            return std::find(m_types.begin(), m_types.end(), target) != m_types.end();
        };
        // Either text target is enough for the one text name, so a source that offers both
        // UTF8_STRING and text/plain;charset=utf-8 still lists text once.
        if (has(m_converter.utf8Atom()) || has(m_converter.textPlainAtom())) {
            names.emplace_back(kClipboardTextName);
        }
        if (has(m_converter.uriListAtom())) {
            names.emplace_back(kClipboardFileListName);
        }
        return names;
    }
    std::optional<std::vector<uint8_t>> data(const std::string& name) const override {
        if (!*m_alive) {
            return std::nullopt;
        }
        // A drag that ends while its data is on the way (a leave, another drag entering) ends the read.
        const bool* alive = m_alive;
        // The time is read through the pointer at the moment of the call, so the request carries
        // the stamp of the latest message, not the one from when the offer was made.
        return m_converter.readForeign(m_selection, name, *m_time, m_types, [alive] { return !*alive; });
    }
    bool fromThisProcess() const override { return false; }

private:
    X11Clipboard& m_converter;
    Atom m_selection;
    std::vector<Atom> m_types;
    std::shared_ptr<const void> m_keepAlive;
    const bool* m_alive;
    const Time* m_time;
};

// A drag this process started, dropped on one of its own windows: the blocks as they were given.
class OwnOffer final : public DragOffer {
public:
    // Holds its own copy of the content, so it stays readable after the selection is given up or
    // the drag has ended.
    explicit OwnOffer(ClipboardContent content) : m_content(std::move(content)) {}
    std::vector<std::string> formatNames() const override {
        std::vector<std::string> names;
        for (const auto& entry : m_content) {
            names.push_back(entry.first);
        }
        return names;
    }
    std::optional<std::vector<uint8_t>> data(const std::string& name) const override {
        for (const auto& [offered, block] : m_content) {
            if (offered == name) {
                return block;
            }
        }
        return std::nullopt;
    }
    bool fromThisProcess() const override { return true; }

private:
    ClipboardContent m_content;
};

} // namespace

// Two clipboards take part: `converter` reads data from other programs' drags, while m_selection
// owns XdndSelection and serves the data of drags started here. The window of m_selection is also
// the source window named in outgoing messages.
X11DragDrop::X11DragDrop(Display* display, Window root, X11Clipboard& converter, std::function<bool(Window)> isOurs,
                         std::function<int(Window)> clientTop)
    : m_display(display), m_root(root), m_converter(converter), m_isOurs(std::move(isOurs)),
      m_clientTop(std::move(clientTop)), m_selection(display, root, "XdndSelection") {
    m_aware = atom("XdndAware");
    m_enter = atom("XdndEnter");
    m_position = atom("XdndPosition");
    m_status = atom("XdndStatus");
    m_leave = atom("XdndLeave");
    m_drop = atom("XdndDrop");
    m_finishedAtom = atom("XdndFinished");
    m_typeList = atom("XdndTypeList");
    m_actionList = atom("XdndActionList");
    m_selectionAtom = atom("XdndSelection");
    m_copy = atom("XdndActionCopy");
    m_move = atom("XdndActionMove");
    m_link = atom("XdndActionLink");
    m_ask = atom("XdndActionAsk");
}

// Gives back the grabs of a drag still running, as they would otherwise hold the user's pointer
// and keyboard for as long as the connection lives. Ending the incoming drag marks offers still
// held elsewhere as dead.
X11DragDrop::~X11DragDrop() {
    hidePicture();
    if (m_outgoing) {
        XUngrabPointer(m_display, CurrentTime);
        XUngrabKeyboard(m_display, CurrentTime);
    }
    endIncoming();
}

Atom X11DragDrop::atom(const char* name) const {
    return XInternAtom(m_display, name, False);
}

// Maps a single effect bit to its action atom. A combination falls back to copy: 3 (copy and move)
// gives XdndActionCopy, while 0 gives None.
Atom X11DragDrop::actionOf(uint32_t effect) const {
    switch (effect & 0x7) {
    case 1:
        return m_copy;
    case 2:
        return m_move;
    case 4:
        return m_link;
    default:
        return effect == 0 ? None : m_copy;
    }
}

// The reverse of actionOf(). An action other than copy, move and link, XdndActionAsk among them,
// counts as no effect.
uint32_t X11DragDrop::effectOf(Atom action) const {
    if (action == m_copy) {
        return 1;
    }
    if (action == m_move) {
        return 2;
    }
    if (action == m_link) {
        return 4;
    }
    return 0;
}

// Sends one XDND message with its five 32-bit values. With NoEventMask the server delivers it to
// the client that created the window, whatever events that client selected. The flush puts it on
// the wire at once, since the other program is waiting for it.
void X11DragDrop::send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = m_display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(m_display, to, False, NoEventMask, &event);
    XFlush(m_display);
}

bool X11DragDrop::setDropTarget(Window window, bool accepts) {
    if (accepts) {
        // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the
        // version is held in an Atom and not in an int.
        const Atom version = Atom(kVersion);
        XChangeProperty(m_display, window, m_aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        m_targets.insert(window);
    } else {
        XDeleteProperty(m_display, window, m_aware);
        m_targets.erase(window);
        // The window may be going away in the middle of a drag over it. The drag has to end here,
        // or later messages and answers would still refer to that window.
        if (m_incoming && m_incoming->target == window) {
            if (m_incoming->dropping) {
                // A target that goes while its drop is handled (its data on the way) still tells the source.
                answer(window, 0);
            }
            endIncoming();
        }
    }
    XFlush(m_display);
    return true;
}

// --- drops into this process's windows --------------------------------------------------------------------------

void X11DragDrop::endIncoming() {
    if (m_incoming) {
        m_incoming->shared->alive = false;
        m_incoming.reset();
    }
}

// Starts a new incoming drag, replacing one that never got its leave. The sink hears nothing yet:
// an enter carries no position, so DragEnter goes out with the first position message.
void X11DragDrop::onEnter(const XClientMessageEvent& message) {
    endIncoming();
    auto incoming = std::make_unique<Incoming>();
    incoming->source = Window(message.data.l[0]);
    incoming->target = message.window;
    incoming->version = int(std::min<long>((message.data.l[1] >> 24) & 0xFF, kVersion));
    // Bit 0 says the source has more than three types and keeps the full list in its XdndTypeList
    // property. Without it the types are in data.l[2] to data.l[4], with None in unused places.
    if ((message.data.l[1] & 1) != 0) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so at most the first 256 atoms are fetched. The property
        // stays in place, because it belongs to the source.
        if (XGetWindowProperty(m_display, incoming->source, m_typeList, 0, long(kMaxTypes), False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* atoms = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < count; ++i) {
                    incoming->types.push_back(Atom(atoms[i]));
                }
            }
            XFree(data);
        }
    } else {
        for (int i = 2; i < 5; ++i) {
            if (message.data.l[i] != None) {
                incoming->types.push_back(Atom(message.data.l[i]));
            }
        }
    }
    Incoming* raw = incoming.get();
    // The drag comes from this process, so its blocks are copied straight from m_selection. The
    // names are this program's own and include blocks that a read from another program would not
    // return.
    if (incoming->source == m_selection.window() && m_selection.owned()) {
        ClipboardContent content;
        for (const std::string& name : m_selection.ownNames()) {
            content.emplace_back(name, *m_selection.ownBlock(name));
        }
        incoming->offer = std::make_shared<OwnOffer>(std::move(content));
    } else {
        incoming->offer = std::make_shared<ForeignOffer>(m_converter, m_selectionAtom, incoming->types,
                                                         incoming->shared, &raw->shared->alive, &raw->shared->time);
    }
    m_incoming = std::move(incoming);
}

// Turns a position into DragEnter or DragOver. The call to the sink comes last on purpose: the
// sink may answer, turn the loop or end the drag, after which `incoming` may no longer exist.
void X11DragDrop::onPosition(const XClientMessageEvent& message, WindowInputSink& sink) {
    if (!m_incoming || m_incoming->source != Window(message.data.l[0]) || m_incoming->target != message.window ||
        m_incoming->dropping) {
        return; // a position without an enter, or from another source
    }
    Incoming& incoming = *m_incoming;
    incoming.shared->time = Time(message.data.l[3]);
    // The action list is read once per drag, at the first position, which saves a round trip to
    // the server on each move.
    if (!incoming.actionsRead) {
        incoming.actionsRead = true;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, incoming.source, m_actionList, 0, 32, False, XA_ATOM, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* atoms = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < count; ++i) {
                    incoming.allowed |= effectOf(Atom(atoms[i]));
                }
            }
            XFree(data);
        }
    }
    uint32_t allowed = incoming.allowed;
    // Without a usable list, the action proposed in this message is taken. A source that proposes
    // XdndActionMove gives 2. It isn't stored, so the next position may bring another.
    if (allowed == 0) {
        allowed = effectOf(Atom(message.data.l[4]));
    }
    // The root position is packed as x in the upper 16 bits and y in the lower: 0x0320012C is x
    // 800, y 300.
    const int rootX = int((message.data.l[2] >> 16) & 0xFFFF);
    const int rootY = int(message.data.l[2] & 0xFFFF);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, m_root, incoming.target, rootX, rootY, &x, &y, &child);
    Window rootReturn = 0;
    Window childReturn = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Position messages carry no modifier keys, so the pointer is queried just for its mask.
    XQueryPointer(m_display, m_root, &rootReturn, &childReturn, &px, &py, &wx, &wy, &mask);

    WindowInput input;
    input.kind = incoming.entered ? WindowInputKind::DragOver : WindowInputKind::DragEnter;
    incoming.entered = true;
    input.window = incoming.target;
    // The sink's y counts from the top of the client area. With a client top of 30, a point 50
    // below the window's top edge is reported as 20.
    input.position = {x, y - m_clientTop(incoming.target)};
    input.root = {rootX, rootY};
    input.drag = incoming.offer;
    input.effects = effectBits(allowed);
    input.modifiers.shift = (mask & ShiftMask) != 0;
    input.modifiers.control = (mask & ControlMask) != 0;
    input.modifiers.alt = (mask & Mod1Mask) != 0;
    sink.onWindowInput(input);
}

// Hands positions and drops to the sink one at a time. A sink that reads the drag's data may turn
// the loop and bring the next message in here while the last is still being handled; such messages
// wait in m_held and the outer call works them off in order.
void X11DragDrop::handOver(const XClientMessageEvent& message, WindowInputSink& sink) {
    if (m_handingOver) {
        // The source released the button while the last move was being answered: the drop follows that answer.
        // A leave or another drag's enter still ends the drag at once (and with it a read of its data).
        if (!m_held.empty() && m_held.back().message_type == m_position && message.message_type == m_position) {
            // A newer position replaces one still waiting, but never moves past a drop. If
            // positions B and C and then a drop arrive while A is handled, the queue holds C and
            // the drop.
            m_held.back() = message;
        } else if (m_held.size() < kMaxHeldMessages) {
            m_held.push_back(message);
        }
        return;
    }
    // Resets the state on leaving the scope, also when the sink throws. Otherwise m_handingOver
    // would stay set and all later positions and drops would only be queued.
    struct Handing {
        X11DragDrop& dnd;
        ~Handing() {
            dnd.m_handingOver = false;
            dnd.m_held.clear();
        }
    } handing{*this};
    m_handingOver = true;
    m_held.push_back(message);
    while (!m_held.empty()) {
        // Copied and removed before the call, because a nested handOver() may change the queue
        // meanwhile.
        const XClientMessageEvent next = m_held.front();
        m_held.pop_front();
        if (next.message_type == m_position) {
            onPosition(next, sink);
        } else {
            onDrop(next, sink);
        }
    }
}

// The program's reply to the last input for the window. While hovering it sends a status and the
// drag goes on; after a drop it sends the finished message and ends the drag, so a second answer
// to the same drop finds no drag and does nothing.
void X11DragDrop::answer(Window window, uint32_t effect) {
    if (!m_incoming || m_incoming->target != window) {
        return;
    }
    Incoming& incoming = *m_incoming;
    const uint32_t chosen = effect & 0x7;
    if (incoming.dropping) {
        const Window source = incoming.source;
        send(source, m_finishedAtom, long(window), chosen != 0 ? 1 : 0, long(actionOf(chosen)), 0, 0);
        endIncoming();
        // Past this point: an effect of 2 sends flags 3 and XdndActionMove, while 0 sends flags 2
        // and None.
        return;
    }
    // Accepting asks for every move (bit 1) and names no quiet rectangle.
    send(incoming.source, m_status, long(window), (chosen != 0 ? 1 : 0) | 2, 0, 0, long(actionOf(chosen)));
}

void X11DragDrop::onLeave(const XClientMessageEvent& message, WindowInputSink& sink) {
    if (!m_incoming || m_incoming->source != Window(message.data.l[0]) || m_incoming->target != message.window) {
        return;
    }
    // Both values are copied first because endIncoming() frees the object. The drag ends before
    // the sink is told, so the offer is already dead when DragLeave arrives.
    const bool entered = m_incoming->entered;
    const Window target = m_incoming->target;
    endIncoming();
    if (entered) {
        WindowInput input;
        input.kind = WindowInputKind::DragLeave;
        input.window = target;
        sink.onWindowInput(input);
    }
}

void X11DragDrop::onDrop(const XClientMessageEvent& message, WindowInputSink& sink) {
    if (!m_incoming || m_incoming->source != Window(message.data.l[0]) || m_incoming->target != message.window ||
        m_incoming->dropping) {
        return; // a drop from a window that never entered
    }
    Incoming& incoming = *m_incoming;
    // Has to be set before the sink is called, so that its answer() goes out as XdndFinished.
    incoming.dropping = true;
    incoming.shared->time = Time(message.data.l[2]);
    if (!incoming.entered) {
        answer(incoming.target, 0);
        return;
    }
    Window rootReturn = 0;
    Window childReturn = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // A drop message has no coordinates either, so position and modifiers both come from where the
    // pointer is now.
    XQueryPointer(m_display, incoming.target, &rootReturn, &childReturn, &px, &py, &wx, &wy, &mask);
    WindowInput input;
    input.kind = WindowInputKind::Drop;
    input.window = incoming.target;
    input.position = {wx, wy - m_clientTop(incoming.target)};
    input.root = {px, py};
    input.drag = incoming.offer;
    input.effects = effectBits(incoming.allowed != 0 ? incoming.allowed : 0x7);
    input.modifiers.shift = (mask & ShiftMask) != 0;
    input.modifiers.control = (mask & ControlMask) != 0;
    input.modifiers.alt = (mask & Mod1Mask) != 0;
    // Kept aside because the sink's answer may already have released `incoming`. The check below
    // then looks at m_incoming afresh.
    const Window target = incoming.target;
    sink.onWindowInput(input);
    // A sink that did not answer still ends the drop for the source.
    if (m_incoming && m_incoming->target == target && m_incoming->dropping) {
        answer(target, 0);
    }
}

// --- drags started here -----------------------------------------------------------------------------------------

bool X11DragDrop::startDrag(ClipboardContent content, uint32_t allowedEffects) {
    if (m_outgoing || content.empty() || !m_selection.own(std::move(content))) {
        return false;
    }
    const Window source = m_selection.window();
    std::vector<Atom> types;
    for (const Atom target : m_selection.offeredTargets()) {
        // TARGETS and TIMESTAMP belong to the selection protocol and are no data formats, so they
        // are kept out of the type list.
        if (target != atom("TARGETS") && target != atom("TIMESTAMP")) {
            types.push_back(target);
        }
    }
    XChangeProperty(m_display, source, m_typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
    std::vector<Atom> actions;
    for (const uint32_t effect : {1u, 2u, 4u}) {
        if ((allowedEffects & effect) != 0) {
            actions.push_back(actionOf(effect));
        }
    }
    XChangeProperty(m_display, source, m_actionList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(actions.data()), int(actions.size()));
    // Grabbed on the root window, so motion and the release arrive here wherever the pointer goes.
    // On failure the selection is given up again, leaving no half-started drag.
    if (XGrabPointer(m_display, m_root, False, PointerMotionMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                     None, None, CurrentTime) != GrabSuccess) {
        m_selection.disown();
        return false;
    }
    // The keyboard grab lets Escape reach handle() whichever window has the focus.
    XGrabKeyboard(m_display, m_root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(m_display);
    Outgoing outgoing;
    outgoing.allowed = allowedEffects;
    m_outgoing = outgoing;
    m_picture = std::move(m_nextPicture);
    m_nextPicture.reset();
    return true;
}

// Creates the picture's window at the first call and only moves it afterwards. A picture without
// size, or with fewer pixels than width * height, is not shown and the drag goes on without it.
void X11DragDrop::showPicture(int x, int y) {
    if (!m_picture || m_picture->picture.width <= 0 || m_picture->picture.height <= 0 ||
        m_picture->picture.pixels.size() < size_t(m_picture->picture.width) * size_t(m_picture->picture.height)) {
        return;
    }
    // Places the hotspot under the pointer: at x 500 with a hotspot of 12, the window starts at
    // 488.
    const int left = x - m_picture->hotspot.x;
    const int top = y - m_picture->hotspot.y;
    if (m_pictureWindow != 0) {
        XMoveWindow(m_display, m_pictureWindow, left, top);
        return;
    }
    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    unsigned long mask = CWOverrideRedirect | CWBackPixel | CWBorderPixel;
    // With a 32-bit visual the picture keeps its alpha (premultiplied, as compositors take it); else the screen's
    // 24-bit true colour shows the colours alone.
    XVisualInfo argb{};
    Visual* visual = DefaultVisual(m_display, screen);
    int depth = DefaultDepth(m_display, screen);
    if (XMatchVisualInfo(m_display, screen, 32, TrueColor, &argb)) {
        visual = argb.visual;
        depth = 32;
        // A window whose visual differs from its parent's needs a colormap of that visual and an
        // explicit border pixel, or the server refuses it with BadMatch.
        m_pictureColormap = XCreateColormap(m_display, m_root, visual, AllocNone);
        attributes.colormap = m_pictureColormap;
        mask |= CWColormap;
    }
    const WindowPicture& picture = m_picture->picture;
    m_pictureWindow = XCreateWindow(m_display, m_root, left, top, unsigned(picture.width), unsigned(picture.height), 0,
                                    depth, InputOutput, visual, mask, &attributes);
    // The pointer passes through it: the window under the picture is the one that takes the drop.
    XShapeCombineRectangles(m_display, m_pictureWindow, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XMapRaised(m_display, m_pictureWindow);
    const size_t count = size_t(picture.width) * size_t(picture.height);
    std::vector<uint32_t> pixels(picture.pixels.begin(), picture.pixels.begin() + ptrdiff_t(count));
    if (depth == 32) {
        for (uint32_t& pixel : pixels) {
            pixel = premultiplied(pixel);
        }
    }
    XImage* image = XCreateImage(m_display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                 unsigned(picture.width), unsigned(picture.height), 32, picture.width * 4);
    if (image != nullptr) {
        GC gc = XCreateGC(m_display, m_pictureWindow, 0, nullptr);
        XPutImage(m_display, m_pictureWindow, gc, image, 0, 0, 0, 0, unsigned(picture.width), unsigned(picture.height));
        XFreeGC(m_display, gc);
        // XDestroyImage() would otherwise free the vector's memory as well.
        image->data = nullptr; // the vector owns the pixels
        XDestroyImage(image);
    }
    XFlush(m_display);
}

// Can be called repeatedly: the ids are zeroed once released. Also forgets the picture itself, so
// later moves don't bring it back.
void X11DragDrop::hidePicture() {
    if (m_pictureWindow != 0) {
        XDestroyWindow(m_display, m_pictureWindow);
        m_pictureWindow = 0;
        XFlush(m_display);
    }
    if (m_pictureColormap != 0) {
        XFreeColormap(m_display, m_pictureColormap);
        m_pictureColormap = 0;
    }
    m_picture.reset();
}

// Walks from the root down through the child at the point and returns the first window with a
// usable XdndAware, or 0. The descent is needed because window managers often wrap a program's
// window in a frame that doesn't carry the property. Sixteen levels bound the walk, and versions
// below 3 are passed over.
Window X11DragDrop::awareWindowAt(int x, int y, int& version) const {
    Window window = m_root;
    for (int depth = 0; depth < 16; ++depth) {
        int cx = 0;
        int cy = 0;
        Window child = 0;
        if (!XTranslateCoordinates(m_display, m_root, window, x, y, &cx, &cy, &child) || child == None) {
            return 0;
        }
        window = child;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, m_aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            const long value = count == 1 && format == 32 ? *reinterpret_cast<const long*>(data) : 0;
            XFree(data);
            if (value >= 3) {
                version = int(std::min<long>(value, kVersion));
                return window;
            }
        }
    }
    return 0;
}

// Brings the target up to date with the pointer. Over a new target the order is leave to the old
// one, enter to the new one, then position; over the same target only a position goes out. Needs a
// running drag.
void X11DragDrop::moveTo(int x, int y, unsigned state, Time time) {
    showPicture(x, y);
    Outgoing& outgoing = *m_outgoing;
    outgoing.time = time;
    int version = 5;
    const Window target = awareWindowAt(x, y, version);
    const Window source = m_selection.window();
    if (target != outgoing.target) {
        if (outgoing.target != 0) {
            send(outgoing.target, m_leave, long(source), 0, 0, 0, 0);
        }
        outgoing.target = target;
        outgoing.version = version;
        // The new target has said nothing yet, so the old one's consent must not carry over to it.
        outgoing.accepted = false;
        outgoing.action = None;
        if (target != 0) {
            std::vector<Atom> types;
            for (const Atom each : m_selection.offeredTargets()) {
                if (each != atom("TARGETS") && each != atom("TIMESTAMP")) {
                    types.push_back(each);
                }
            }
            // The enter message has room for three types. With more, bit 0 sends the target to the
            // XdndTypeList property that startDrag() wrote.
            const long more = types.size() > 3 ? 1 : 0;
            send(target, m_enter, long(source), (long(version) << 24) | more, types.size() > 0 ? long(types[0]) : 0,
                 types.size() > 1 ? long(types[1]) : 0, types.size() > 2 ? long(types[2]) : 0);
        }
    }
    if (target == 0) {
        return;
    }
    // The action the source proposes: Ctrl copies, Shift moves, otherwise a move when allowed.
    uint32_t proposed = (outgoing.allowed & 2) != 0 ? 2 : (outgoing.allowed & 1) != 0 ? 1 : 4;
    // Ctrl is looked at first and so wins over Shift. With copy and move allowed (3), no key
    // proposes 2 and Ctrl proposes 1; with link alone (4), the keys change nothing.
    if ((state & ControlMask) != 0 && (outgoing.allowed & 1) != 0) {
        proposed = 1;
    } else if ((state & ShiftMask) != 0 && (outgoing.allowed & 2) != 0) {
        proposed = 2;
    }
    send(target, m_position, long(source), 0, (long(x) << 16) | (long(y) & 0xFFFF), long(time),
         long(actionOf(proposed)));
    outgoing.statusPending = true;
}

// Ends the pointer's part of the drag. With an accepting target the drop is sent and the selection
// stays owned, since the target reads the data from it now. Otherwise the target gets a leave and
// the drag finishes with effect 0.
void X11DragDrop::release(Time time) {
    Outgoing& outgoing = *m_outgoing;
    if (outgoing.target != 0 && outgoing.accepted) {
        send(outgoing.target, m_drop, long(m_selection.window()), 0, long(time), 0, 0);
        outgoing.dropSent = true;
        outgoing.finishedBy = std::chrono::steady_clock::now() + kFinishedTimeout;
        // The pointer is free again while the target takes the data.
        XUngrabPointer(m_display, CurrentTime);
        XFlush(m_display);
        return;
    }
    if (outgoing.target != 0) {
        send(outgoing.target, m_leave, long(m_selection.window()), 0, 0, 0, 0);
    }
    finish(0);
    m_selection.disown();
}

// Closes the outgoing drag and stores its effect for flush(). It leaves the selection alone, so
// callers that are done with the data disown it themselves.
void X11DragDrop::finish(uint32_t effect) {
    if (!m_outgoing) {
        return;
    }
    XUngrabPointer(m_display, CurrentTime);
    XUngrabKeyboard(m_display, CurrentTime);
    hidePicture();
    m_outgoing.reset();
    m_finished = effect;
}

void X11DragDrop::cancelDrag() {
    if (m_outgoing && m_outgoing->target != 0) {
        send(m_outgoing->target, m_leave, long(m_selection.window()), 0, 0, 0, 0);
    }
    // 64 lies outside the copy, move and link bits, so the sink can tell a cancelled drag from one
    // that nothing took (0).
    finish(64);
}

// When expire() has to run: set while waiting for the status after a release or for the finished
// message after a drop, which share the finishedBy field. Empty during the move itself.
std::optional<std::chrono::steady_clock::time_point> X11DragDrop::deadline() const {
    if (m_outgoing && (m_outgoing->dropSent || m_outgoing->released)) {
        return m_outgoing->finishedBy;
    }
    return std::nullopt;
}

void X11DragDrop::expire(std::chrono::steady_clock::time_point now) {
    if (m_outgoing && m_outgoing->released && !m_outgoing->dropSent && now >= m_outgoing->finishedBy) {
        // The target never answered the last position: as a refusal.
        m_outgoing->accepted = false;
        release(m_outgoing->releaseTime);
        return;
    }
    if (m_outgoing && m_outgoing->dropSent && now >= m_outgoing->finishedBy) {
        // The target took the drop and never said how it ended: nothing took it.
        finish(0);
        m_selection.disown();
    }
}

// Delivers the stored result apart from finish(), which has no sink to call.
void X11DragDrop::flush(WindowInputSink& sink) {
    if (!m_finished) {
        return;
    }
    WindowInput input;
    input.kind = WindowInputKind::DragFinished;
    input.effects = *m_finished;
    // Cleared before the call, so a sink that turns the loop or starts another drag doesn't get
    // the same result twice.
    m_finished.reset();
    sink.onWindowInput(input);
}

// Returns true when the event was used up here. Drag messages come first, whichever side they are
// for; pointer and key events are taken only during an outgoing drag, and the rest goes to
// m_selection.
bool X11DragDrop::handle(const XEvent& event, WindowInputSink& sink) {
    if (event.type == ClientMessage && event.xclient.format == 32) {
        const XClientMessageEvent& message = event.xclient;
        const Atom type = message.message_type;
        if (type == m_enter || type == m_position || type == m_leave || type == m_drop) {
            // Only the program's own drop targets take drags.
            if (m_targets.count(message.window) == 0) {
                return true;
            }
            if (type == m_enter) {
                onEnter(message);
            } else if (type == m_leave) {
                onLeave(message, sink);
            } else {
                handOver(message, sink);
            }
            return true;
        }
        if (type == m_status || type == m_finishedAtom) {
            // Only the current target is listened to. A late status from a window the pointer has
            // already left must not set the new target's consent.
            if (m_outgoing && message.window == m_selection.window() &&
                Window(message.data.l[0]) == m_outgoing->target && m_outgoing->target != 0) {
                if (type == m_status) {
                    m_outgoing->accepted = (message.data.l[1] & 1) != 0;
                    m_outgoing->action = Atom(message.data.l[4]);
                    m_outgoing->statusPending = false;
                    // The release was waiting for this status: it now becomes a drop or a leave,
                    // depending on `accepted`.
                    if (m_outgoing->released && !m_outgoing->dropSent) {
                        release(m_outgoing->releaseTime);
                    }
                } else if (m_outgoing->dropSent) {
                    // Before version 5 the finished message carries no result, so it counts as
                    // accepted with the action of the last status. From version 5 on, bit 0 and
                    // data.l[2] tell.
                    const bool accepted = m_outgoing->version < 5 || (message.data.l[1] & 1) != 0;
                    const Atom action = m_outgoing->version >= 5 ? Atom(message.data.l[2]) : m_outgoing->action;
                    finish(accepted ? effectOf(action) : 0);
                    m_selection.disown();
                }
            }
            return true;
        }
        return false;
    }
    if (!m_outgoing) {
        return m_selection.handle(event);
    }
    switch (event.type) {
    case MotionNotify:
        if (!m_outgoing->dropSent && !m_outgoing->released) {
            moveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.state, event.xmotion.time);
        }
        return true;
    case ButtonRelease:
        if (m_outgoing->dropSent || m_outgoing->released) {
            return true;
        }
        // The release may lie beyond the last motion, so the target is updated first. This sends a
        // new position to any target found and marks its status pending, so release() is called
        // directly below only when no window takes the drop.
        moveTo(event.xbutton.x_root, event.xbutton.y_root, event.xbutton.state, event.xbutton.time);
        if (m_outgoing->target != 0 && m_outgoing->statusPending) {
            // The target has not answered the position of the release yet: whether it takes the drop is its answer.
            m_outgoing->released = true;
            m_outgoing->releaseTime = event.xbutton.time;
            m_outgoing->finishedBy = std::chrono::steady_clock::now() + kFinishedTimeout;
            // The pointer is free again meanwhile.
            XUngrabPointer(m_display, CurrentTime);
            XFlush(m_display);
            return true;
        }
        release(event.xbutton.time);
        return true;
    case KeyPress:
        if (XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0) == XK_Escape) {
            cancelDrag();
            m_selection.disown();
        }
        return true;
    case KeyRelease:
    case ButtonPress:
        return true;
    default:
        // Requests for the selection arrive here during the drag, as targets may read the data
        // while still hovering and after the drop.
        return m_selection.handle(event);
    }
}

} // namespace OV::Platform

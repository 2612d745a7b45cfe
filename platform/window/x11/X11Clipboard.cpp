/*
 * Offers this process's clipboard blocks to other X clients, and reads theirs, through one X
 * selection and a small window that owns it and receives answers. Going out, own() stores the
 * content and takes the selection; handle() then routes each request to answer(), and large
 * answers continue in continueOutgoing() as the requestor deletes each piece. Coming in, read()
 * serves owned content directly, or goes through readForeign() to convertSelection(), which lists
 * a PendingRead and waits. Events reach that read through noteReadEvent(), called from handle() or
 * from waitUntil() itself. Ended reads are remembered so that a late answer is not credited to a
 * newer read.
 */
#include "platform/window/x11/X11Clipboard.h"

#include "platform/window/ClipboardTargets.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace OV::Platform {
namespace {

// At most this many answers go out in steps at once; the oldest is given up for a new one.
constexpr size_t kMaxOutgoing = 8;
// An answer whose requestor stopped taking steps is given up after this long.
constexpr std::chrono::seconds kOutgoingTimeout{30};

// What matchesWaited() looks for, passed through Xlib as an XPointer, so it must outlive the
// XCheckIfEvent call. The last field is compared with the selection for SelectionNotify and with
// the property for PropertyNotify.
struct WaitedEvent {
    int type;
    Window window;
    Atom selectionOrProperty;
};

Bool matchesWaited(Display*, XEvent* event, XPointer argument) {
    const auto* waited = reinterpret_cast<const WaitedEvent*>(argument);
    if (event->type != waited->type) {
        return False;
    }
    if (event->type == SelectionNotify) {
        return event->xselection.requestor == waited->window &&
               event->xselection.selection == waited->selectionOrProperty;
    }
    // Only a new value counts: deleting a property raises PropertyNotify too, and taking that for
    // the awaited stamp would end the wait on the wrong event.
    if (event->type == PropertyNotify) {
        return event->xproperty.window == waited->window && event->xproperty.atom == waited->selectionOrProperty &&
               event->xproperty.state == PropertyNewValue;
    }
    return False;
}

bool isTextName(const std::string& name) {
    return name == kClipboardTextName;
}

bool isFileListName(const std::string& name) {
    return name == kClipboardFileListName;
}

} // namespace

// The window lies outside the visible area and serves as selection owner and as the place where
// answers are written. PropertyChangeMask must be selected before any transfer: serverTime() and
// the steps of an INCR read both depend on PropertyNotify for this window, which the server does
// not send unasked.
X11Clipboard::X11Clipboard(Display* display, Window root, const char* selection) : m_display(display) {
    m_window = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, m_window, PropertyChangeMask);
    m_clipboard = atom(selection);
    m_targets = atom("TARGETS");
    m_timestamp = atom("TIMESTAMP");
    m_utf8 = atom("UTF8_STRING");
    m_textPlain = atom("text/plain;charset=utf-8");
    m_uriList = atom("text/uri-list");
    m_incr = atom("INCR");
    m_timeProperty = atom("OV_CLIPBOARD_TIME");
}

// Stops listening on the windows of requestors whose answers are unfinished. Destroying our window
// also makes the server drop any selection it still owns.
X11Clipboard::~X11Clipboard() {
    for (const Outgoing& outgoing : m_outgoing) {
        XSelectInput(m_display, outgoing.requestor, NoEventMask);
    }
    XDestroyWindow(m_display, m_window);
}

Atom X11Clipboard::atom(const char* name) const {
    return XInternAtom(m_display, name, False);
}

// Gets a real server timestamp by touching a property and reading the time of the resulting
// notice. Falls back to CurrentTime when no notice arrives within kStepTimeout; answer() accepts
// requests of any time in that case.
Time X11Clipboard::serverTime() {
    // A zero-length append to a property of our own window: the server stamps the change.
    XChangeProperty(m_display, m_window, m_timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    WaitedEvent waited{PropertyNotify, m_window, m_timeProperty};
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Looks in the queue before polling, since Xlib may already have read the notice from the
        // socket, where poll() would no longer see it. Events that don't match stay queued for the
        // normal loop.
        if (XCheckIfEvent(m_display, &event, matchesWaited, reinterpret_cast<XPointer>(&waited))) {
            return event.xproperty.time;
        }
        pollfd watch{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&watch, 1, 20);
    }
    return CurrentTime;
}

// Replaces the held content and claims the selection as of a fresh server time. Returns false,
// with the content dropped, if the claim did not take.
bool X11Clipboard::own(ClipboardContent content) {
    m_content = std::move(content);
    m_ownedSince = serverTime();
    XSetSelectionOwner(m_display, m_clipboard, m_window, m_ownedSince);
    // XSetSelectionOwner reports nothing when the server ignores a claim, so the owner is asked
    // for to find out.
    m_owned = XGetSelectionOwner(m_display, m_clipboard) == m_window;
    if (!m_owned) {
        m_content.clear();
    }
    return m_owned;
}

// Builds the TARGETS list: the two targets about the selection itself, then what each block can be
// delivered as. Text counts twice, so content with a text block and a file list gives 2 + 2 + 1 =
// 5 atoms. It must agree with offered(), which does the conversions.
std::vector<Atom> X11Clipboard::offeredTargets() const {
    std::vector<Atom> targets{m_targets, m_timestamp};
    for (const auto& [name, block] : m_content) {
        if (isTextName(name)) {
            targets.push_back(m_utf8);
            targets.push_back(m_textPlain);
        } else if (isFileListName(name)) {
            targets.push_back(m_uriList);
        } else {
            targets.push_back(atom(name.c_str()));
        }
    }
    return targets;
}

std::optional<std::vector<uint8_t>> X11Clipboard::ownBlock(const std::string& name) const {
    for (const auto& [offeredName, block] : m_content) {
        if (offeredName == name) {
            return block;
        }
    }
    return std::nullopt;
}

std::vector<std::string> X11Clipboard::ownNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_content) {
        names.push_back(entry.first);
    }
    return names;
}

// Produces the bytes for one requested target, converting only when asked. Returns nullopt if no
// held block can serve the target, which answer() turns into a refusal.
std::optional<X11Clipboard::Offered> X11Clipboard::offered(Atom target) const {
    for (const auto& [name, block] : m_content) {
        if (isTextName(name) && (target == m_utf8 || target == m_textPlain)) {
            const std::string text = utf8FromTextBlock(block);
            return Offered{target, std::vector<uint8_t>(text.begin(), text.end())};
        }
        if (isFileListName(name) && target == m_uriList) {
            // A block that yields no paths is treated as an empty path list, so the request is
            // still answered rather than refused.
            const auto paths = pathsFromFileListBlock(block);
            const std::string list = uriListFromPaths(paths.value_or(std::vector<std::string>{}));
            return Offered{target, std::vector<uint8_t>(list.begin(), list.end())};
        }
        // Text and file lists go out only in their converted forms; asking for them by their block
        // name finds nothing here.
        if (!isTextName(name) && !isFileListName(name) && target == atom(name.c_str())) {
            return Offered{target, block};
        }
    }
    return std::nullopt;
}

// Writes the requested value into the requestor's property, then sends SelectionNotify. The order
// matters: the requestor reads the property once it sees the event. Each request gets a reply,
// refused ones too, so the requestor is not left waiting.
void X11Clipboard::answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = m_display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None in the reply means refusal, and it stays that way unless a branch below has written a
    // value.
    reply.property = None;
    // Clients from before the current conventions name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    // A request stamped before we took the selection was meant for the previous owner. Owned since
    // 5000, a request at 4200 is refused and one at 5000 is served. If either time is CurrentTime
    // there is nothing to compare, and the request passes.
    const bool current = request.time == CurrentTime || m_ownedSince == CurrentTime || request.time >= m_ownedSince;
    if (m_owned && request.selection == m_clipboard && current) {
        if (request.target == m_targets) {
            const std::vector<Atom> targets = offeredTargets();
            // Xlib takes format 32 data as an array of long, whatever the width of long, so the
            // atoms are laid out that way.
            std::vector<long> items(targets.begin(), targets.end());
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
            reply.property = property;
        } else if (request.target == m_timestamp) {
            const long stamp = long(m_ownedSince);
            XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&stamp), 1);
            reply.property = property;
        } else if (auto value = offered(request.target)) {
            // A value of exactly kIncrementSize still goes out whole; only larger ones are split.
            if (value->data.size() > kIncrementSize) {
                // Room is made before listening on the new requestor. If the dropped answer and
                // the new one share a window, this order leaves its property events switched on.
                if (m_outgoing.size() >= kMaxOutgoing) {
                    XSelectInput(m_display, m_outgoing.front().requestor, NoEventMask);
                    m_outgoing.erase(m_outgoing.begin());
                }
                // The size, then the data in steps, each when the requestor deleted the last one.
                XSelectInput(m_display, request.requestor, PropertyChangeMask);
                // The size is taken here because the data is moved into the Outgoing entry below.
                const long size = long(value->data.size());
                XChangeProperty(m_display, request.requestor, property, m_incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                m_outgoing.push_back(Outgoing{request.requestor, property, value->type, std::move(value->data), 0,
                                              std::chrono::steady_clock::now()});
            } else {
                XChangeProperty(m_display, request.requestor, property, value->type, 8, PropModeReplace,
                                value->data.data(), int(value->data.size()));
            }
            reply.property = property;
        }
    }
    XEvent event{};
    event.xselection = reply;
    XSendEvent(m_display, request.requestor, False, NoEventMask, &event);
    XFlush(m_display);
}

// Sends the next piece of a split answer when its requestor deletes the last one. Entries past
// kOutgoingTimeout are dropped first, on any property event that gets here.
void X11Clipboard::continueOutgoing(const XPropertyEvent& event) {
    const auto now = std::chrono::steady_clock::now();
    m_outgoing.erase(std::remove_if(m_outgoing.begin(), m_outgoing.end(),
                                    [&](const Outgoing& outgoing) {
                                        const bool stale = now - outgoing.started > kOutgoingTimeout;
                                        if (stale) {
                                            XSelectInput(m_display, outgoing.requestor, NoEventMask);
                                        }
                                        return stale;
                                    }),
                     m_outgoing.end());
    // Our own writes to the requestor's property raise PropertyNewValue events as well. Only a
    // deletion means the last piece was taken, and writing before that would overwrite it.
    if (event.state != PropertyDelete) {
        return;
    }
    for (auto it = m_outgoing.begin(); it != m_outgoing.end(); ++it) {
        if (it->requestor != event.window || it->property != event.atom) {
            continue;
        }
        // Once the data is used up the step is 0, and that empty value is still written, as the
        // requestor needs it to see the end. Data of 2.5 times kIncrementSize goes out as two full
        // steps, a half step and an empty one.
        const size_t step = std::min(kIncrementSize, it->data.size() - it->offset);
        XChangeProperty(m_display, it->requestor, it->property, it->type, 8, PropModeReplace,
                        it->data.data() + it->offset, int(step));
        it->offset += step;
        if (step == 0) {
            // The empty step ends the answer.
            XSelectInput(m_display, it->requestor, NoEventMask);
            // This invalidates the iterator, so the function returns below without continuing the
            // loop.
            m_outgoing.erase(it);
        }
        XFlush(m_display);
        return;
    }
}

// Returns true if the event concerned this clipboard, and false if the caller should look
// elsewhere for its owner.
bool X11Clipboard::handle(const XEvent& event) {
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != m_window) {
            return false;
        }
        answer(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != m_window) {
            return false;
        }
        // Losing the selection drops the content at once, so that later reads ask the new owner
        // instead.
        if (event.xselectionclear.selection == m_clipboard) {
            m_owned = false;
            m_content.clear();
        }
        return true;
    case PropertyNotify:
        // Our own window is checked first: its property events feed reads in progress, while those
        // of other windows can only concern answers going out.
        if (event.xproperty.window == m_window) {
            noteReadEvent(event);
            return true;
        }
        for (const Outgoing& outgoing : m_outgoing) {
            if (outgoing.requestor == event.xproperty.window) {
                continueOutgoing(event.xproperty);
                return true;
            }
        }
        return false;
    case SelectionNotify:
        if (event.xselection.requestor != m_window) {
            return false;
        }
        noteReadEvent(event);
        return true;
    default:
        return false;
    }
}

// Records an event on the read it belongs to; the waiting convertSelection() sees the change
// through its ready test. Answers owed to ended reads are filtered out first, or a late refusal
// would end a newer read of the same target.
void X11Clipboard::noteReadEvent(const XEvent& event) {
    if (event.type == SelectionNotify && takenByEndedRead(event.xselection)) {
        return;
    }
    for (PendingRead* read : m_reads) {
        if (event.type == SelectionNotify) {
            const XSelectionEvent& answer = event.xselection;
            // A late answer to an earlier read names another target or property, or finds this one answered.
            if (!read->answer && answer.selection == read->selection && answer.target == read->target &&
                (answer.property == read->property || answer.property == None)) {
                read->answer = answer;
                return;
            }
        } else if (event.type == PropertyNotify && event.xproperty.atom == read->property &&
                   event.xproperty.state == PropertyNewValue) {
            read->newValue = true;
            return;
        }
    }
}

// Returns true if the answer belongs to a read that has already given up, and forgets that read.
// Suppose one text read times out and a second is started: the first refusal to arrive is charged
// to the first read, and the second keeps waiting for its own.
bool X11Clipboard::takenByEndedRead(const XSelectionEvent& answer) {
    // An answer with a property names its read's own; a refusal (no property) goes to the oldest ended read of the
    // same selection and target, as an owner answers requests in their order.
    for (auto ended = m_endedReads.begin(); ended != m_endedReads.end(); ++ended) {
        // A read that had its answer but stalled later is owed no further SelectionNotify. Its
        // entry stays only to keep its property reserved.
        if (!ended->answered && answer.selection == ended->selection && answer.target == ended->target &&
            (answer.property == None || answer.property == ended->property)) {
            m_endedReads.erase(ended);
            return true;
        }
    }
    return false;
}

// Keeps the list bounded by dropping the oldest entry. New entries go to the back, so the list
// stays sorted by end time, which freeTransferProperty() relies on.
void X11Clipboard::rememberEndedRead(const PendingRead& read, bool answered) {
    if (m_endedReads.size() >= kMaxEndedReads) {
        m_endedReads.pop_front();
    }
    m_endedReads.push_back({read.selection, read.target, read.property, answered, std::chrono::steady_clock::now()});
}

// Picks a property that no running or recently ended read uses, so that a late write by an earlier
// owner cannot be mistaken for this read's data. Entries older than kEndedReadMemory are released
// first; the list is in time order, so checking the front is enough.
Atom X11Clipboard::freeTransferProperty() {
    const auto now = std::chrono::steady_clock::now();
    while (!m_endedReads.empty() && now - m_endedReads.front().endedAt >= kEndedReadMemory) {
        m_endedReads.pop_front();
    }
    const auto inUse = [this](Atom property) {
        return std::any_of(m_reads.begin(), m_reads.end(),
                           [property](const PendingRead* read) { return read->property == property; }) ||
               std::any_of(m_endedReads.begin(), m_endedReads.end(),
                           [property](const EndedRead& ended) { return ended.property == property; });
    };
    // Names are made on demand and reused, lowest index first. The loop ends because only finitely
    // many properties can be in use. If the first two are taken, index 2 gives
    // OV_CLIPBOARD_TRANSFER_2.
    for (size_t index = 0;; ++index) {
        if (index == m_transfers.size()) {
            const std::string name =
                index == 0 ? std::string("OV_CLIPBOARD_TRANSFER") : "OV_CLIPBOARD_TRANSFER_" + std::to_string(index);
            m_transfers.push_back(atom(name.c_str()));
        }
        if (!inUse(m_transfers[index])) {
            return m_transfers[index];
        }
    }
}

// Waits until ready() holds, abandoned() holds or kStepTimeout passes, and returns true only in
// the first case without abandonment. The deadline starts anew with each call, so a long INCR
// transfer is limited per step, not as a whole. An empty abandoned function means the wait cannot
// be given up that way.
bool X11Clipboard::waitUntil(const std::function<bool()>& ready, const std::function<bool()>& abandoned) {
    const auto givenUp = [&abandoned] { return abandoned && abandoned(); };
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    if (m_turner) {
        // A copy: the turner may be replaced during the turn. The loop hands the answer's events to handle().
        const LoopTurner turner = m_turner;
        if (!turner([&] { return ready() || givenUp(); }, deadline)) {
            return false; // a quit
        }
        // The turner may also have returned because the deadline passed or the read was abandoned,
        // so both conditions are tested again.
        return ready() && !givenUp();
    }
    const Window window = m_window;
    const auto isOurs = [](Display*, XEvent* event, XPointer argument) -> Bool {
        const Window ours = *reinterpret_cast<const Window*>(argument);
        return (event->type == SelectionNotify && event->xselection.requestor == ours) ||
               (event->type == PropertyNotify && event->xproperty.window == ours);
    };
    for (;;) {
        XEvent event;
        // Takes only answers and property notices for our window from the queue. Everything else,
        // requests to us included, stays for the normal loop.
        while (XCheckIfEvent(m_display, &event, isOurs, reinterpret_cast<XPointer>(const_cast<Window*>(&window)))) {
            noteReadEvent(event);
        }
        if (ready() || givenUp()) {
            return ready() && !givenUp();
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Sleeps at most 50 ms at a time, so that abandoned() is noticed even when no X event
        // arrives.
        pollfd watch{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&watch, 1, int(std::min<int64_t>(left.count(), 50)));
    }
}

// Reads a property of our window completely and deletes it. During an INCR transfer that deletion
// is also the request for the next step. A missing property gives empty data with type None, which
// differs from an empty value that has a type; nullopt means the request failed or the data
// exceeded kReadLimit.
std::optional<std::vector<uint8_t>> X11Clipboard::takeProperty(Atom property, Atom& type) {
    std::vector<uint8_t> data;
    long offset = 0;
    for (;;) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* bytes = nullptr;
        // Read in pieces of 1 MiB (the offset and length count 32-bit units); the server deletes the property with
        // the read that reaches its end, so nothing the owner writes after it is lost.
        if (XGetWindowProperty(m_display, m_window, property, offset, 256 * 1024, True, AnyPropertyType, &actualType,
                               &format, &count, &after, &bytes) != Success) {
            return std::nullopt;
        }
        type = actualType;
        // Xlib delivers format 32 items as longs in memory, while offsets count 32-bit units. With
        // 8-byte longs, 100 atoms add 800 bytes to the data but move the offset by 100.
        const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        if (bytes != nullptr && actualType != None) {
            const size_t size = count * unit;
            if (data.size() + size > kReadLimit) {
                XFree(bytes);
                // The server deletes only on a read that reaches the end, so a value given up
                // halfway has to be removed explicitly.
                XDeleteProperty(m_display, m_window, property);
                return std::nullopt;
            }
            data.insert(data.end(), bytes, bytes + size);
            offset += long(count * unsigned(format) / 32);
        }
        if (bytes != nullptr) {
            XFree(bytes);
        }
        if (after == 0 || actualType == None) {
            break;
        }
    }
    XFlush(m_display);
    return data;
}

// Gives up the selection only if the server still names us as owner, so another program's newer
// claim is left alone. The local content is dropped in either case.
void X11Clipboard::disown() {
    if (m_owned && XGetSelectionOwner(m_display, m_clipboard) == m_window) {
        XSetSelectionOwner(m_display, m_clipboard, None, m_ownedSince);
    }
    m_owned = false;
    m_content.clear();
}

// Asks the selection's owner for one target and returns the whole value, gathering INCR steps if
// needed. Returns nullopt on refusal, timeout, abandonment, too much data or too many reads
// already in progress.
std::optional<std::vector<uint8_t>> X11Clipboard::convertSelection(Atom selection, Atom target, Time time,
                                                                   const std::function<bool()>& abandoned) {
    if (m_reads.size() >= kMaxNestedReads) {
        return std::nullopt;
    }
    PendingRead read;
    read.selection = selection;
    read.target = target;
    read.property = freeTransferProperty();
    // The list holds a pointer to this local object. Unlist is declared after it and so is
    // destroyed first, which takes the pointer out on each return path before the object is gone.
    m_reads.push_back(&read);
    // A read that ends before its answer is whole is remembered: the owner may still answer into its property.
    struct Unlist {
        X11Clipboard& clipboard;
        PendingRead& read;
        bool whole = false;
        ~Unlist() {
            clipboard.m_reads.erase(std::find(clipboard.m_reads.begin(), clipboard.m_reads.end(), &read));
            if (!whole) {
                clipboard.rememberEndedRead(read, read.answer.has_value());
            }
        }
    } unlist{*this, read};

    // What an earlier read left behind in the property is no answer to this one.
    XDeleteProperty(m_display, m_window, read.property);
    XConvertSelection(m_display, selection, target, read.property, m_window, time);
    XFlush(m_display);
    if (!waitUntil([&read] { return read.answer.has_value(); }, abandoned)) {
        return std::nullopt;
    }
    if (read.answer->property == None) {
        // A refusal completes the exchange: nothing more will be written, so the property can be
        // reused at once.
        unlist.whole = true;
        return std::nullopt;
    }
    // Notices from before the answer (the owner writing it) ask for no step.
    read.newValue = false;
    Atom type = None;
    auto data = takeProperty(read.property, type);
    // An ordinary value is complete here. For INCR the data just read is only the announced size,
    // and it is discarded.
    if (!data || type != m_incr) {
        unlist.whole = true;
        return data;
    }
    // INCR: each new value of the property is the next step; an empty one ends the answer. Deleting the property
    // (takeProperty) asks for the next.
    std::vector<uint8_t> whole;
    for (;;) {
        if (!waitUntil([&read] { return read.newValue; }, abandoned)) {
            return std::nullopt; // a stalled answer is no answer
        }
        read.newValue = false;
        auto step = takeProperty(read.property, type);
        if (!step) {
            return std::nullopt;
        }
        if (type == None) {
            continue; // a notice from before the answer began: the property is gone already
        }
        if (step->empty()) {
            unlist.whole = true;
            return whole;
        }
        // takeProperty() limits a single step; this limits their sum. Leaving whole false keeps
        // the property reserved, as the owner may still be writing to it.
        if (whole.size() + step->size() > kReadLimit) {
            return std::nullopt;
        }
        whole.insert(whole.end(), step->begin(), step->end());
    }
}

// Returns the named block from our own content if we hold the selection, otherwise from the
// current owner.
std::optional<std::vector<uint8_t>> X11Clipboard::read(const std::string& name) {
    if (m_owned && XGetSelectionOwner(m_display, m_clipboard) != m_window) {
        // Another program took the clipboard; its notice waits in the queue still.
        m_owned = false;
        m_content.clear();
    }
    // Owned content is served from memory. A request to ourselves would go unanswered during a
    // wait without a turner, since waitUntil() leaves SelectionRequest events in the queue.
    if (m_owned) {
        for (const auto& [offeredName, block] : m_content) {
            if (offeredName == name) {
                return block;
            }
        }
        return std::nullopt;
    }
    // What the owner says it offers; an owner that cannot tell is asked directly.
    std::vector<Atom> targets;
    // takeProperty() stores format 32 items as longs, so a usable list is a whole number of them.
    // If the list can't be had, targets stays empty and readForeign() tries what it knows.
    if (auto list = convert(m_targets); list && list->size() % sizeof(long) == 0) {
        for (size_t at = 0; at < list->size(); at += sizeof(long)) {
            long item = 0;
            std::memcpy(&item, list->data() + at, sizeof item);
            targets.push_back(Atom(item));
        }
    }
    return readForeign(m_clipboard, name, CurrentTime, targets);
}

// Translates a block name into X targets, fetches the first one that works and converts it back
// into a block. An empty targets list means the offer is unknown, so nothing is ruled out.
std::optional<std::vector<uint8_t>> X11Clipboard::readForeign(Atom selection, const std::string& name, Time time,
                                                              const std::vector<Atom>& targets,
                                                              const std::function<bool()>& abandoned) {
    const auto offers = [&targets](Atom target) {
        return targets.empty() || std::find(targets.begin(), targets.end(), target) != targets.end();
    };
    if (isTextName(name)) {
        // UTF8_STRING is tried first. If that conversion fails, the plain text target gets its own
        // attempt, unless the read was abandoned meanwhile.
        for (const Atom target : {m_utf8, m_textPlain}) {
            if (!offers(target)) {
                continue;
            }
            if (abandoned && abandoned()) {
                return std::nullopt;
            }
            if (auto text = convertSelection(selection, target, time, abandoned)) {
                return textBlockFromUtf8(std::string(text->begin(), text->end()));
            }
        }
        return std::nullopt;
    }
    if (isFileListName(name)) {
        if (!offers(m_uriList)) {
            return std::nullopt;
        }
        if (auto list = convertSelection(selection, m_uriList, time, abandoned)) {
            return fileListBlockFromPaths(pathsFromUriList(std::string(list->begin(), list->end())));
        }
        return std::nullopt;
    }
    // Other blocks (this process's in-process data) are never taken from another program.
    return std::nullopt;
}

} // namespace OV::Platform

#pragma once

// The CLIPBOARD selection by the ICCCM, for the X11 window system: this process owns it through a window of its
// own and answers TARGETS, TIMESTAMP, UTF8_STRING and text/plain;charset=utf-8 for text, text/uri-list for file
// lists, and any other block under its own name's atom; large answers go out in INCR steps. Reading asks the
// owner and waits for the answer within time limits, taking INCR answers too: through the loop turner when one is
// set (the UI loop goes on, and the answer's events reach handle() through it), else on the connection alone. Reads
// may nest (one started from inside another's turn). Each read has a property of its own, which no later read takes
// while an owner may still answer into it: a late answer to a read that ended is never taken for a newer one.
// Blocks of names other than text and file lists are taken only from this process's own content. Part of the X11
// backend only.

#include "platform/window/WindowSystem.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OV::Platform {

class X11Clipboard {
public:
    // Answers larger than this go out in INCR steps of this size.
    static constexpr size_t kIncrementSize = 64 * 1024;
    // What a read takes at most from another program, and how long each step of it may stall.
    static constexpr size_t kReadLimit = 64 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kStepTimeout{2000};
    // Reads started inside the turns of others, at most; one more answers nothing.
    static constexpr size_t kMaxNestedReads = 4;
    // Reads that ended before their owner finished answering, remembered so that what still comes for them is
    // told apart: at most this many, each for at most this long.
    static constexpr size_t kMaxEndedReads = 8;
    static constexpr std::chrono::seconds kEndedReadMemory{30};

    // Serves the selection of the name: CLIPBOARD, or XdndSelection for drags.
    X11Clipboard(Display* display, Window root, const char* selection = "CLIPBOARD");
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    bool own(ClipboardContent content);
    // Gives the selection up and forgets the content.
    void disown();
    bool owned() const { return m_owned; }
    // The targets the content is offered under, TARGETS and TIMESTAMP first.
    std::vector<Atom> offeredTargets() const;
    // The content's block under the name, as it was given.
    std::optional<std::vector<uint8_t>> ownBlock(const std::string& name) const;
    std::vector<std::string> ownNames() const;
    Window window() const { return m_window; }
    // Reads wait through the turner from now on (empty: on the connection).
    void setLoopTurner(LoopTurner turner) { m_turner = std::move(turner); }
    // Another program's answer for the target of the selection, as it is; nullopt when it has none, stalls, the
    // turn was ended by a quit, or `abandoned` answered true meanwhile.
    std::optional<std::vector<uint8_t>> convertSelection(Atom selection, Atom target, Time time,
                                                         const std::function<bool()>& abandoned = {});
    // Another program's value of the selection as the block of the name (text or file list; nothing else is taken
    // from outside), asked for among the targets it offers (all when the list is empty).
    std::optional<std::vector<uint8_t>> readForeign(Atom selection, const std::string& name, Time time,
                                                    const std::vector<Atom>& targets,
                                                    const std::function<bool()>& abandoned = {});
    Atom utf8Atom() const { return m_utf8; }
    Atom textPlainAtom() const { return m_textPlain; }
    Atom uriListAtom() const { return m_uriList; }
    std::optional<std::vector<uint8_t>> read(const std::string& name);
    // Takes the event when it belongs to the clipboard (requests, the loss of ownership, INCR steps).
    bool handle(const XEvent& event);

private:
    struct Outgoing {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::vector<uint8_t> data;
        size_t offset = 0;
        std::chrono::steady_clock::time_point started;
    };
    struct Offered {
        Atom type = 0;
        std::vector<uint8_t> data;
    };
    // A read waiting for its answer: the SelectionNotify, then (INCR) each new value of its property.
    struct PendingRead {
        Atom selection = 0;
        Atom target = 0;
        Atom property = 0;
        std::optional<XSelectionEvent> answer;
        bool newValue = false;
    };
    // A read that ended early: its answer, or (answered) further INCR steps, may still come into its property.
    struct EndedRead {
        Atom selection = 0;
        Atom target = 0;
        Atom property = 0;
        bool answered = false;
        std::chrono::steady_clock::time_point endedAt;
    };

    Atom atom(const char* name) const;
    Time serverTime();
    std::optional<Offered> offered(Atom target) const;
    void answer(const XSelectionRequestEvent& request);
    void continueOutgoing(const XPropertyEvent& event);
    std::optional<std::vector<uint8_t>> convert(Atom target) {
        return convertSelection(m_clipboard, target, CurrentTime);
    }
    // Reads and deletes the whole property of the clipboard window; its type in `type`.
    std::optional<std::vector<uint8_t>> takeProperty(Atom property, Atom& type);
    // A property for a new read's answer: none that a waiting read or a read that ended early holds.
    Atom freeTransferProperty();
    void rememberEndedRead(const PendingRead& read, bool answered);
    // Takes a SelectionNotify that belongs to a read that ended early; true when it did.
    bool takenByEndedRead(const XSelectionEvent& answer);
    // Waits one step until `ready` answers true: true; false at the step's limit, a quit or when abandoned.
    bool waitUntil(const std::function<bool()>& ready, const std::function<bool()>& abandoned);
    void noteReadEvent(const XEvent& event);

    Display* m_display;
    Window m_window = 0;
    Atom m_clipboard;
    Atom m_targets;
    Atom m_timestamp;
    Atom m_utf8;
    Atom m_textPlain;
    Atom m_uriList;
    Atom m_incr;
    Atom m_timeProperty;                // appended to for the server's time
    std::vector<Atom> m_transfers;      // the properties answers arrive in, made as more are needed at once
    std::vector<PendingRead*> m_reads;  // outermost first
    std::deque<EndedRead> m_endedReads; // oldest first
    LoopTurner m_turner;
    bool m_owned = false;
    Time m_ownedSince = CurrentTime;
    ClipboardContent m_content;
    std::vector<Outgoing> m_outgoing;
};

} // namespace OV::Platform

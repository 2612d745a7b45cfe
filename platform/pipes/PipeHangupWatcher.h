#pragma once

// Notices what happens on pipes while no thread of their own waits on them: the peer of a connection going away,
// and the first peer arriving at a listening pipe.
//
// A send-only connection learns of a vanished peer only on its next write. The watcher keeps such connections in
// one epoll set served by its own thread and calls a connection's callback once, on that thread, as soon as the peer
// closes its end or the connection breaks. Replies and other data arriving on a watched connection do not wake it:
// only the peer's hang-up does.
//
// A listening pipe that waits for its one peer costs a thread while it waits in accept. Watched here instead, it
// costs an entry in the same set until a peer connects (or a time-out passes), and its owner starts reading only
// then.

#include <functional>
#include <memory>

namespace OV::Platform {

class PipeConnection;
class PipeListener;

class PipeHangupWatcher {
    struct State;

public:
    // Ends one watch: after destruction its callback is neither running on another thread nor called any more. A
    // watch ended from inside its own callback (on the watcher's thread) does not wait for itself. A watch may
    // outlive its watcher: it then just ends.
    class Watch {
    public:
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        // Made only by watch().
        struct Key {
        private:
            friend class PipeHangupWatcher;
            Key() = default;
        };
        Watch(Key, std::shared_ptr<State> state, uint64_t id) : m_state(std::move(state)), m_id(id) {}

    private:
        std::shared_ptr<State> m_state;
        uint64_t m_id;
    };

    // Starts the watcher; its thread starts with the first watch.
    PipeHangupWatcher();
    // Stops and joins the thread; callbacks not yet called are never called.
    ~PipeHangupWatcher();
    PipeHangupWatcher(const PipeHangupWatcher&) = delete;
    PipeHangupWatcher& operator=(const PipeHangupWatcher&) = delete;

    // Calls onHangup once when the peer of the open connection hangs up (at once when it already has). The
    // connection is kept alive until the watch ends or the callback has returned, so its descriptor is never
    // reused under the watch. Nothing for a connection that is not open or cannot be watched.
    std::unique_ptr<Watch> watch(std::shared_ptr<const PipeConnection> connection, std::function<void()> onHangup);

    // Calls onArrival once, on the watcher's thread: with true as soon as a peer's connection waits on the open
    // listener (it is not taken: the owner accepts it), with false when timeoutMs passed without one (negative: no
    // limit). The listener is kept alive until the watch ends or the callback has returned. Nothing for a listener
    // that is not open or cannot be watched.
    std::unique_ptr<Watch> watchArrival(std::shared_ptr<const PipeListener> listener, int timeoutMs,
                                        std::function<void(bool arrived)> onArrival);

private:
    static int descriptorOf(const PipeConnection& connection);
    static int descriptorOf(const PipeListener& listener);

    std::shared_ptr<State> m_state;
};

} // namespace OV::Platform

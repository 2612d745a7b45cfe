#pragma once

// Notices when the peer of a pipe connection goes away while nobody reads from or writes to it.
//
// A send-only connection learns of a vanished peer only on its next write. The watcher keeps such connections in
// one epoll set served by its own thread and calls a connection's callback once, on that thread, as soon as the peer
// closes its end or the connection breaks. Replies and other data arriving on a watched connection do not wake it:
// only the peer's hang-up does.

#include <functional>
#include <memory>

namespace OV::Platform {

class PipeConnection;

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

    // Starts the watcher's thread.
    PipeHangupWatcher();
    // Stops and joins the thread; callbacks not yet called are never called.
    ~PipeHangupWatcher();
    PipeHangupWatcher(const PipeHangupWatcher&) = delete;
    PipeHangupWatcher& operator=(const PipeHangupWatcher&) = delete;

    // Calls onHangup once when the peer of the open connection hangs up (at once when it already has). The
    // connection is kept alive until the watch ends or the callback has returned, so its descriptor is never
    // reused under the watch. Nothing for a connection that is not open or cannot be watched.
    std::unique_ptr<Watch> watch(std::shared_ptr<const PipeConnection> connection, std::function<void()> onHangup);

private:
    static int descriptorOf(const PipeConnection& connection);

    std::shared_ptr<State> m_state;
};

} // namespace OV::Platform

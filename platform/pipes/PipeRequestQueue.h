#pragma once

// The requests of a listening pipe that serves one message per connection. Connections are accepted as they come
// and read side by side; the first one whose message has fully arrived is handed out first, so a silent or slow
// peer delays nobody but itself. Each connection has the read time-out, counted from its acceptance, to deliver its
// message; then it is closed unanswered.

#include "platform/pipes/PipeSocket.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::Platform {

// At most this many accepted connections wait for their message; when a new peer comes, the one that has waited
// longest is closed unanswered to make room.
inline constexpr size_t kMaxPendingPipeRequests = 256;

class PipeRequestQueue {
public:
    explicit PipeRequestQueue(int readTimeoutMs) : m_readTimeoutMs(readTimeoutMs) {}

    // Waits for the next whole message. Ok: its bytes are in the buffer (bytes: their count), its connection (for
    // the reply) in `connection` and its peer in `peer`. TooLong: a message longer than the buffer was dropped
    // (with its connection, as soon as its announced length showed it).
    // Refused: a peer whose credentials are refused was disconnected (its credentials in `peer`). Stopped when the
    // stop event is set; Closed or Failed when the listener can no longer accept.
    PipeResult next(PipeListener& listener, std::unique_ptr<PipeConnection>& connection, PeerCredentials& peer,
                    void* buffer, size_t capacity, const StopEvent* stop);

    // Connections accepted whose message has not yet been handed out.
    size_t pendingCount() const { return m_pending.size(); }
    // Closes them.
    void clear() { m_pending.clear(); }

private:
    struct Pending {
        std::unique_ptr<PipeConnection> connection;
        PeerCredentials peer;
        int64_t deadline = 0;
    };

    // Accepts the peers that are waiting. The error is the result that ends `next` (Refused, a dead listener).
    GP::Expected<void, PipeAcceptFailure> acceptWaiting(PipeListener& listener);
    void dropExpired(int64_t now);

    const int m_readTimeoutMs;
    std::vector<Pending> m_pending; // in order of acceptance
};

} // namespace OV::Platform

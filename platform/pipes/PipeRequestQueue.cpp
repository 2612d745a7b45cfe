#include "platform/pipes/PipeRequestQueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

namespace OV::Platform {

namespace {

constexpr int kAcceptRetryMs = 10;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void PipeRequestQueue::dropExpired(int64_t now) {
    std::erase_if(m_pending, [now](const Pending& pending) { return pending.deadline <= now; });
}

GP::Expected<void, PipeAcceptFailure> PipeRequestQueue::acceptWaiting(PipeListener& listener) {
    // At most one round of the limit per call, so that a flood of peers cannot keep the loop from the messages.
    for (size_t round = 0; round < kMaxPendingPipeRequests; ++round) {
        auto connection = std::make_unique<PipeConnection>();
        const auto accepted = listener.accept(*connection, 0);
        if (!accepted) {
            const PipeAcceptFailure& failure = accepted.error();
            if (failure.status == PipeStatus::TimedOut) {
                return {}; // nobody else waiting
            }
            if (failure.status == PipeStatus::Refused || failure.status == PipeStatus::Closed ||
                failure.error == EBADF || failure.error == EINVAL) {
                return GP::Unexpected(failure);
            }
            // Out of descriptors and the like: the peer stays queued and the next round retries, after a pause so
            // that the still readable listener does not spin the loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptRetryMs));
            return {};
        }
        if (m_pending.size() >= kMaxPendingPipeRequests) {
            // Full: the connection silent for longest makes room, so that a flood of silent peers cannot keep a
            // prompt one waiting in the listener's queue.
            m_pending.erase(m_pending.begin());
        }
        m_pending.push_back({std::move(connection), *accepted, nowMs() + m_readTimeoutMs});
    }
    return {};
}

PipeResult PipeRequestQueue::next(PipeListener& listener, std::unique_ptr<PipeConnection>& connection,
                                  PeerCredentials& peer, void* buffer, size_t capacity, const StopEvent* stop) {
    if (listener.m_socket.fd() < 0) {
        return {PipeStatus::Closed, EBADF};
    }
    std::vector<pollfd> fds;
    for (;;) {
        const int64_t now = nowMs();
        dropExpired(now);

        // The messages that arrived, oldest connection first.
        for (auto pending = m_pending.begin(); pending != m_pending.end();) {
            const PipeResult arrived = pending->connection->pollFrame();
            if (arrived.status == PipeStatus::TimedOut) {
                ++pending;
                continue;
            }
            if (!arrived.ok()) {
                pending = m_pending.erase(pending); // gone before its message was whole
                continue;
            }
            if (const size_t announced = pending->connection->announcedFrameLength(); announced > capacity) {
                // Started and already known to be too long: dropped with its connection at once, rather than
                // read to its end at the pace of a peer that may trickle it in.
                m_pending.erase(pending);
                return {PipeStatus::TooLong, 0, announced};
            }
            connection = std::move(pending->connection);
            peer = pending->peer;
            const int64_t deadline = pending->deadline;
            m_pending.erase(pending);
            // Whole (or, for an outsized message, started): the rest may take what is left of the time-out.
            return connection->readFrame(buffer, capacity, int(std::max<int64_t>(0, deadline - nowMs())));
        }

        fds.clear();
        fds.push_back({stop ? stop->fd() : -1, POLLIN, 0});
        fds.push_back({listener.m_socket.fd(), POLLIN, 0});
        int64_t earliest = -1;
        for (const Pending& pending : m_pending) {
            fds.push_back({pending.connection->m_fd, POLLIN, 0});
            earliest = earliest < 0 ? pending.deadline : std::min(earliest, pending.deadline);
        }
        const int timeout = earliest < 0 ? -1 : int(std::max<int64_t>(0, earliest - now));
        const int count = ::poll(fds.data(), fds.size(), timeout);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {PipeStatus::Failed, errno};
        }
        if (stop && (fds[0].revents & POLLIN)) {
            return {PipeStatus::Stopped, 0};
        }
        if (fds[1].revents != 0) {
            if (fds[1].revents & POLLNVAL) {
                return {PipeStatus::Closed, EBADF};
            }
            if (const auto accepted = acceptWaiting(listener); !accepted) {
                peer = accepted.error().refusedPeer;
                return accepted.error();
            }
        }
    }
}

} // namespace OV::Platform

/*
 * Carries length-prefixed messages, and descriptors passed along with them, over Unix stream
 * sockets, and decides by uid and gid which peers a listener lets in. A listener's accept or a
 * connect gives a connection its socket; writes then go straight to sendmsg, while reads pass
 * through a staging buffer that fill() tops up and the frame methods consume. Time-outs become one
 * steady-clock deadline per call, so retries within a call do not extend them. The stage bounds
 * and the count of bytes still to skip are shared by the reading methods and carry over between
 * calls. Once part of a frame has been sent or consumed and the rest fails, the socket is shut
 * down, because the next frame could no longer be found.
 */
#include "platform/pipes/PipeSocket.h"

#include "platform/pipes/PipeFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace OV::Platform {

namespace {

// Header and body share the stage, so the largest body that fits whole is 65536 - 4 = 65532 bytes.
// pollFrame relies on this limit.
constexpr size_t kStageSize = 64 * 1024;
// Read and write for owner and group, nothing for others; on Linux, connecting to a socket file
// takes write permission on it.
constexpr int kSocketMode = 0660;
constexpr int kListenBacklog = 64;
constexpr int kBusyRetryMs = 10;

// The steady clock does not jump when the system time is set, so deadlines keep their length.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// -1 is reserved for "no deadline". A time-out of 0 gives a deadline that has already come, which
// makes the waits below a mere check.
int64_t deadlineFor(int timeoutMs) {
    return timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
}

// Milliseconds left before the deadline, for poll: -1 without deadline, 0 when it passed.
int remainingMs(int64_t deadline) {
    if (deadline < 0) {
        return -1;
    }
    // Clamped at 0 because poll takes a negative time-out as "wait for ever", which a deadline
    // passed by a few milliseconds would otherwise become.
    return int(std::max<int64_t>(0, deadline - nowMs()));
}

// The errors that mean the other end has left; callers report them as Closed, other errors mostly
// as Failed.
bool isPeerGone(int error) {
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN;
}

enum class WaitResult { Ready, TimedOut, Stopped, Failed };

// Waits until fd has the events, the stop event is set or the deadline passes.
WaitResult waitFor(int fd, short events, int64_t deadline, const StopEvent* stop, int& error) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
        const int count = ::poll(fds, stop ? 2 : 1, remainingMs(deadline));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return WaitResult::Failed;
        }
        // Tested before the readiness of fd, so a peer that keeps sending cannot hold off a stop.
        if (stop && (fds[1].revents & POLLIN)) {
            return WaitResult::Stopped;
        }
        if (count == 0) {
            // A zero count alone does not end the wait: the clock has to agree that the deadline
            // has come, else poll runs again with what is left.
            if (deadline >= 0 && remainingMs(deadline) == 0) {
                return WaitResult::TimedOut;
            }
            continue;
        }
        return WaitResult::Ready; // readiness, hang-up and errors all show in the next call on fd
    }
}

// Waits until fd is readable: nothing then, else the result that ends the read.
std::optional<PipeResult> waitReadable(int fd, int64_t deadline, const StopEvent* stop) {
    int error = 0;
    switch (waitFor(fd, POLLIN, deadline, stop, error)) {
    case WaitResult::Ready:
        return std::nullopt;
    case WaitResult::TimedOut:
        return PipeResult{PipeStatus::TimedOut, ETIMEDOUT};
    case WaitResult::Stopped:
        return PipeResult{PipeStatus::Stopped, 0};
    case WaitResult::Failed:
        break;
    }
    return PipeResult{PipeStatus::Failed, error};
}

// Tests the gid the peer presented first and then the groups the user database lists for its uid,
// since the socket's credentials carry no supplementary groups. A failed lookup counts as "not a
// member".
bool isGroupMember(uint32_t uid, uint32_t gid) {
    std::vector<char> buffer(16384);
    group groupEntry{};
    group* foundGroup = nullptr;
    if (::getgrnam_r(kPipeGroupName, &groupEntry, buffer.data(), buffer.size(), &foundGroup) != 0 ||
        foundGroup == nullptr) {
        return false;
    }
    // The group id is copied because buffer is used again for the user lookup, which overwrites
    // the strings of the group entry.
    const gid_t wanted = foundGroup->gr_gid;
    if (gid == wanted) {
        return true;
    }
    passwd userEntry{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(uid, &userEntry, buffer.data(), buffer.size(), &foundUser) != 0 || foundUser == nullptr) {
        return false;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // When 64 entries are too few, getgrouplist returns -1 and sets count to the number needed, so
    // one retry with that size normally succeeds. On success count is the number actually filled
    // in, hence the final resize before the search.
    if (::getgrouplist(foundUser->pw_name, foundUser->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(foundUser->pw_name, foundUser->pw_gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(size_t(count));
    return std::find(groups.begin(), groups.end(), wanted) != groups.end();
}

} // namespace

// The uid comparisons come first, so the group and user databases are consulted only for a peer
// that is neither the owner nor root.
bool mayPeerActFor(const PeerCredentials& peer, uint32_t ownerUid) {
    return peer.uid == ownerUid || peer.uid == 0 || isGroupMember(peer.uid, peer.gid);
}

// The owner here is the effective user of this process, the one that accepts the connection.
bool isPeerAllowed(const PeerCredentials& peer) {
    return mayPeerActFor(peer, ::geteuid());
}

// Stricter than isPeerAllowed: membership in the pipe group does not count here, only root, this
// process's own user or the service account. An account that cannot be looked up matches nobody.
bool isServicePeer(const PeerCredentials& peer) {
    if (peer.uid == 0 || peer.uid == ::geteuid()) {
        return true;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    return ::getpwnam_r(kServiceAccountName, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
           found->pw_uid == peer.uid;
}

// ---------------------------------------------------------------------------------------------------------------
// StopEvent

StopEvent::StopEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopEvent::~StopEvent() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Adds 1 to the eventfd counter, which stays readable until reset() reads it. Waiters only poll
// and do not consume it, so one set() is seen by each of them.
void StopEvent::set() {
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

// One read returns the whole counter and zeroes it, so a single reset undoes several sets. The
// descriptor is non-blocking, so resetting an event that is not set returns at once.
void StopEvent::reset() {
    uint64_t value;
    [[maybe_unused]] const auto read = ::read(m_fd, &value, sizeof value);
}

bool StopEvent::isSet() const {
    pollfd fd{m_fd, POLLIN, 0};
    return ::poll(&fd, 1, 0) == 1;
}

// ---------------------------------------------------------------------------------------------------------------
// PipeConnection

PipeConnection::~PipeConnection() {
    close();
}

// Ends any earlier connection first, even when the new one then fails. A busyTimeoutMs of 0 makes
// one attempt, a negative one retries without limit.
PipeResult PipeConnection::connect(const std::string& path, int busyTimeoutMs) {
    close();
    const auto address = socketAddress(path);
    if (!address) {
        return {PipeStatus::Failed, ENAMETOOLONG};
    }
    const int64_t deadline = deadlineFor(busyTimeoutMs);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return {PipeStatus::Failed, errno};
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            m_fd = fd;
            return {};
        }
        const int error = errno;
        ::close(fd);
        // On a non-blocking Unix socket EAGAIN means that the listener's backlog is full, so a
        // later attempt can succeed. Other errors, such as a missing socket file, end the call at
        // once.
        if (error != EAGAIN && error != EINTR) {
            return {PipeStatus::Failed, error};
        }
        if (remainingMs(deadline) == 0) {
            return {PipeStatus::Busy, error};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMs));
    }
}

// For a stream position that is no longer at a frame boundary. Shutting down makes both ends see
// the end of the connection instead of taking body bytes for a length; the original error stays in
// the result.
PipeResult PipeConnection::lostFraming(int error) {
    shutdown();
    return {PipeStatus::Closed, error};
}

PipeResult PipeConnection::makePair(PipeConnection& first, PipeConnection& second) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        return {PipeStatus::Failed, errno};
    }
    // The old sockets are closed only after the new pair exists, so a failure leaves both
    // connections as they were.
    first.close();
    second.close();
    first.m_fd = fds[0];
    second.m_fd = fds[1];
    return {};
}

PipeResult PipeConnection::writeFrame(const void* data, size_t size, int timeoutMs) {
    return writeFrame(data, size, {}, timeoutMs);
}

PipeResult PipeConnection::writeFrame(const void* data, size_t size, std::span<const int> descriptors, int timeoutMs) {
    if (size > kMaxFrameLength || descriptors.size() > kMaxPassedDescriptors) {
        return {PipeStatus::Failed, EMSGSIZE};
    }
    const uint32_t length = uint32_t(size);
    // The length goes out lowest byte first whatever the host's byte order: 300 is sent as 2C 01
    // 00 00. The readers below assemble it in the same order.
    const uint8_t header[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    return send(header, sizeof header, data, size, descriptors, timeoutMs);
}

PipeResult PipeConnection::writeUnframed(const void* data, size_t size, int timeoutMs) {
    return send(nullptr, 0, data, size, {}, timeoutMs);
}

// Sends header and data as one stream of total bytes, with written counting across both. A failure
// before the first byte leaves the connection usable, so the caller may try again; after the first
// byte it goes through lostFraming, or is Closed already when the peer has gone.
PipeResult PipeConnection::send(const void* header, size_t headerSize, const void* data, size_t size,
                                std::span<const int> descriptors, int timeoutMs) {
    if (m_fd < 0) {
        return {PipeStatus::Closed, EBADF};
    }
    const size_t total = size + headerSize;
    size_t written = 0;
    const int64_t deadline = deadlineFor(timeoutMs);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxPassedDescriptors)];
    while (written < total) {
        iovec parts[2];
        int partCount = 0;
        // Each round resumes where the last one stopped. With a 4-byte header and 1000 bytes of
        // data, a first send of 2 leaves 2 header bytes plus the data; a second of 302 makes
        // written 304, so the third starts at data + 300 with 700 bytes left.
        if (written < headerSize) {
            parts[partCount++] = {static_cast<uint8_t*>(const_cast<void*>(header)) + written, headerSize - written};
            if (size > 0) {
                parts[partCount++] = {const_cast<void*>(data), size};
            }
        } else {
            parts[partCount++] = {static_cast<uint8_t*>(const_cast<void*>(data)) + (written - headerSize),
                                  total - written};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(partCount);
        if (written == 0 && !descriptors.empty()) {
            // The descriptors travel with the first byte that leaves, so they arrive no later than the frame.
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
            cmsghdr* rights = CMSG_FIRSTHDR(&message);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
            std::memcpy(CMSG_DATA(rights), descriptors.data(), sizeof(int) * descriptors.size());
        }
        // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a process-ending SIGPIPE.
        // MSG_DONTWAIT keeps the wait in waitFor, under the deadline, even after setBlockingReads
        // made the socket itself blocking.
        const ssize_t sent = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            written += size_t(sent);
            continue;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (isPeerGone(error)) {
            return {PipeStatus::Closed, error};
        }
        if (error != EAGAIN) {
            return written == 0 ? PipeResult{PipeStatus::Failed, error} : lostFraming(error);
        }
        int waitError = 0;
        switch (waitFor(m_fd, POLLOUT, deadline, nullptr, waitError)) {
        case WaitResult::Ready:
            break;
        case WaitResult::TimedOut:
            return written == 0 ? PipeResult{PipeStatus::TimedOut, ETIMEDOUT} : lostFraming(ETIMEDOUT);
        case WaitResult::Stopped:
        case WaitResult::Failed:
            return written == 0 ? PipeResult{PipeStatus::Failed, waitError} : lostFraming(waitError);
        }
    }
    return {};
}

// close() sets this limit back to 0, and connect and accept both close first, so it has to be set
// after the connection is made.
void PipeConnection::acceptDescriptors(size_t maxQueued) {
    m_maxPassedDescriptors = maxQueued;
}

// All or nothing: when fewer than count are queued, none is taken and the queue stays as it is.
// Those taken come in order of arrival and belong to the caller from then on.
GP::Expected<std::vector<OwnedDescriptor>, PipeResult> PipeConnection::takeDescriptors(size_t count) {
    if (count > m_passedDescriptors.size()) {
        return GP::Unexpected(PipeResult{PipeStatus::Failed, EPROTO});
    }
    std::vector<OwnedDescriptor> taken;
    taken.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        taken.push_back(std::move(m_passedDescriptors.front()));
        m_passedDescriptors.pop_front();
    }
    return taken;
}

ssize_t PipeConnection::receive(uint8_t* into, size_t room, int flags) {
    if (m_maxPassedDescriptors == 0) {
        return ::recv(m_fd, into, room, flags); // descriptors passed along are closed by the system
    }
    iovec part{into, room};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxPassedDescriptors)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC marks the descriptors close-on-exec as they arrive, leaving no moment in
    // which a concurrently started program could inherit them.
    const ssize_t received = ::recvmsg(m_fd, &message, flags | MSG_CMSG_CLOEXEC);
    if (received < 0) {
        return received;
    }
    // Descriptors cut off by a full control buffer are lost (the system closes them): the frames that name them
    // could never get them, so the stream counts as broken. So does a peer that passes more than are taken.
    bool broken = (message.msg_flags & MSG_CTRUNC) != 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        // The payload is what cmsg_len holds beyond the aligned header: three descriptors make 12
        // bytes, and 12 / 4 gives 3.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            // Owned before the room test, so one that finds no place in the queue still has an
            // owner when it goes out of scope.
            OwnedDescriptor passed(fd);
            if (m_passedDescriptors.size() < m_maxPassedDescriptors) {
                m_passedDescriptors.push_back(std::move(passed));
            } else {
                broken = true;
            }
        }
    }
    if (broken) {
        shutdown();
        // Set after shutdown(), which may change errno. Callers read EPROTO as Closed, and the
        // bytes received along with the surplus descriptors are not handed on.
        errno = EPROTO;
        return -1;
    }
    return received;
}

// Has three outcomes: data (nothing returned, got above 0), nothing there yet (nothing returned,
// got 0, so the caller waits), or the result that ends the read. room must not be 0, since a
// receive of 0 bytes is taken for the peer's hang-up.
std::optional<PipeResult> PipeConnection::receiveArrived(uint8_t* into, size_t room, size_t& got) {
    got = 0;
    const ssize_t received = receive(into, room, MSG_DONTWAIT);
    if (received > 0) {
        got = size_t(received);
        return std::nullopt;
    }
    if (received == 0) {
        return PipeResult{PipeStatus::Closed, 0};
    }
    const int error = errno;
    if (error == EAGAIN || error == EINTR) {
        return std::nullopt;
    }
    return PipeResult{isPeerGone(error) || error == EPROTO ? PipeStatus::Closed : PipeStatus::Failed, error};
}

// Adds at least one byte to the stage or returns why it could not. mayWaitInRead is false for
// callers that only want what has arrived, because a blocking receive would ignore their zero
// deadline.
PipeResult PipeConnection::fill(int64_t deadline, const StopEvent* stop, bool mayWaitInRead) {
    if (m_stage.empty()) {
        m_stage.resize(kStageSize);
    }
    // An empty stage just restarts at the front. Bytes are moved only when the end is reached:
    // with 536 left at 65000..65536 they go to 0..536 and free 65000 bytes.
    if (m_stageBegin == m_stageEnd) {
        m_stageBegin = m_stageEnd = 0;
    } else if (m_stageEnd == m_stage.size()) {
        std::memmove(m_stage.data(), m_stage.data() + m_stageBegin, m_stageEnd - m_stageBegin);
        m_stageEnd -= m_stageBegin;
        m_stageBegin = 0;
    }
    if (m_stageEnd == m_stage.size()) {
        return {PipeStatus::TimedOut, ENOBUFS}; // only a reader that consumes the stage can go on
    }
    // A stop event needs poll to be noticed, so a read that has one takes the loop further down
    // even on a blocking socket.
    if (m_blockingReads && stop == nullptr && mayWaitInRead) {
        // One call per read: the system call itself waits, up to the socket's receive time-out at a time.
        for (;;) {
            const ssize_t received = receive(m_stage.data() + m_stageEnd, m_stage.size() - m_stageEnd, 0);
            if (received > 0) {
                m_stageEnd += size_t(received);
                return {};
            }
            if (received == 0) {
                return {PipeStatus::Closed, 0};
            }
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            if (error == EAGAIN) {
                // The deadline is looked at only when the socket's receive time-out runs out. With
                // 200 ms there and 500 ms to the deadline, the checks come at about 200, 400 and
                // 600 ms, and the last one ends the read.
                if (deadline >= 0 && remainingMs(deadline) == 0) {
                    return {PipeStatus::TimedOut, ETIMEDOUT};
                }
                continue;
            }
            return {isPeerGone(error) || error == EPROTO ? PipeStatus::Closed : PipeStatus::Failed, error};
        }
    }
    // A receive loop (the one reader with a stop event) usually finds the next message already there: it reads
    // before it waits. A reader of a reply just sent its request and waits first.
    bool readFirst = stop != nullptr;
    for (;;) {
        if (!readFirst) {
            if (const auto ended = waitReadable(m_fd, deadline, stop)) {
                return *ended;
            }
        }
        readFirst = false;
        size_t got = 0;
        if (const auto ended = receiveArrived(m_stage.data() + m_stageEnd, m_stage.size() - m_stageEnd, got)) {
            return *ended;
        }
        if (got > 0) {
            m_stageEnd += got;
            return {};
        }
    }
}

// Clears O_NONBLOCK, so plain receives wait in the kernel; sends and receiveArrived pass
// MSG_DONTWAIT and are not affected. Zero or a negative time-out sets no limit on a single
// receive. The setting ends with close().
GP::Status PipeConnection::setBlockingReads(int timeoutMs) {
    if (m_fd < 0) {
        return GP::unexpectedErrno(EBADF, "making a closed pipe's reads wait");
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    timeval timeout{};
    if (timeoutMs > 0) {
        // 1500 ms becomes 1 s and 500000 us; tv_usec has to stay below one million.
        timeout.tv_sec = timeoutMs / 1000;
        timeout.tv_usec = (timeoutMs % 1000) * 1000;
    }
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        return GP::unexpectedErrno(errno, "making a pipe's reads wait");
    }
    m_blockingReads = true;
    return {};
}

// Consumes exactly length bytes of the stream, staged ones first; a null destination drops them.
// On failure the bytes already taken are gone and their count is not reported, so callers have to
// treat the framing as lost.
PipeResult PipeConnection::readExactly(uint8_t* destination, size_t length, int64_t deadline, const StopEvent* stop) {
    size_t done = 0;
    while (done < length) {
        // Taken only with an empty stage, or bytes would arrive out of order. For a body of 200000
        // with 65532 staged, those are copied first; the other 134468 are read directly until
        // fewer than 65536 remain, which go through the stage so that following frames can be
        // picked up in the same receive.
        if (m_stageBegin == m_stageEnd && destination != nullptr && length - done >= kStageSize) {
            // A large body goes straight into the destination.
            size_t got = 0;
            if (const auto ended = receiveArrived(destination + done, length - done, got)) {
                return *ended;
            }
            if (got == 0) {
                if (const auto ended = waitReadable(m_fd, deadline, stop)) {
                    return *ended;
                }
            }
            done += got;
            continue;
        }
        if (m_stageBegin < m_stageEnd) {
            const size_t take = std::min(length - done, m_stageEnd - m_stageBegin);
            if (destination != nullptr) {
                std::memcpy(destination + done, m_stage.data() + m_stageBegin, take);
            }
            m_stageBegin += take;
            done += take;
            continue;
        }
        const PipeResult filled = fill(deadline, stop);
        if (!filled.ok()) {
            return filled;
        }
    }
    return {};
}

// Brings the next header into the stage without consuming it, so the call can be repeated after a
// time-out or stop and finds the same position.
PipeResult PipeConnection::stageFrameLength(int64_t deadline, const StopEvent* stop) {
    if (m_skipBytes > 0) {
        // The rest of a frame that was dropped before it had fully arrived.
        const PipeResult skipped = readExactly(nullptr, m_skipBytes, deadline, stop);
        if (!skipped.ok()) {
            // Part of the skipped bytes may be consumed while m_skipBytes still holds the old
            // count, so even a time-out here costs the connection.
            return skipped.status == PipeStatus::Closed ? skipped : lostFraming(skipped.error);
        }
        m_skipBytes = 0;
    }
    while (m_stageEnd - m_stageBegin < 4) {
        const PipeResult filled = fill(deadline, stop);
        if (!filled.ok()) {
            return filled; // the partial header stays staged
        }
    }
    return {};
}

// Leaves the header staged: the caller can size its buffer from the result, and the following
// readFrame reads the same header again.
GP::Expected<size_t, PipeResult> PipeConnection::waitForFrameLength(int timeoutMs, const StopEvent* stop) {
    if (m_fd < 0) {
        return GP::Unexpected(PipeResult{PipeStatus::Closed, EBADF});
    }
    if (const PipeResult staged = stageFrameLength(deadlineFor(timeoutMs), stop); !staged.ok()) {
        return GP::Unexpected(staged);
    }
    return announcedFrameLength();
}

PipeResult PipeConnection::readFrame(void* buffer, size_t capacity, int timeoutMs, const StopEvent* stop) {
    if (m_fd < 0) {
        return {PipeStatus::Closed, EBADF};
    }
    const int64_t deadline = deadlineFor(timeoutMs);
    if (const PipeResult staged = stageFrameLength(deadline, stop); !staged.ok()) {
        return staged;
    }
    const uint8_t* header = m_stage.data() + m_stageBegin;
    const uint32_t length =
        uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 24);
    if (length > kMaxFrameLength) {
        return lostFraming(EPROTO);
    }
    m_stageBegin += 4;

    // A frame that does not fit is still read to its end, into nothing, so the next one starts at
    // its header. TooLong carries its length and leaves the connection usable.
    const bool fits = length <= capacity;
    const PipeResult body = readExactly(fits ? static_cast<uint8_t*>(buffer) : nullptr, length, deadline, stop);
    if (!body.ok()) {
        // The header is already consumed, so stopping midway would make the next call take body
        // bytes for a length. A time-out or stop at this point is therefore reported as Closed.
        return body.status == PipeStatus::Closed ? body : lostFraming(body.error);
    }
    if (!fits) {
        return {PipeStatus::TooLong, EMSGSIZE, length};
    }
    return {PipeStatus::Ok, 0, length};
}

// Ok means that readFrame can be called now; TimedOut means that more has to arrive first. Nothing
// is consumed, so it can be called again and again as data trickles in.
PipeResult PipeConnection::pollFrame() {
    if (m_fd < 0) {
        return {PipeStatus::Closed, EBADF};
    }
    for (;;) {
        const size_t staged = m_stageEnd - m_stageBegin;
        if (staged >= 4) {
            const uint8_t* header = m_stage.data() + m_stageBegin;
            const size_t length =
                size_t(header[0]) | (size_t(header[1]) << 8) | (size_t(header[2]) << 16) | (size_t(header[3]) << 24);
            if (length > kMaxFrameLength) {
                return lostFraming(EPROTO);
            }
            // A frame of more than 65532 bytes can never be whole in the stage, so it counts as
            // ready once its header is there. Smaller ones always leave fill() room to go on.
            if (staged >= 4 + length || 4 + length > kStageSize) {
                return {};
            }
        }
        const PipeResult filled = fill(deadlineFor(0), nullptr, false);
        if (!filled.ok()) {
            return filled;
        }
    }
}

// 0 stands for "not known yet" as well as for an empty frame. While bytes of a dropped frame are
// still to be skipped, the stage does not begin with a header.
size_t PipeConnection::announcedFrameLength() const {
    if (m_skipBytes > 0 || m_stageEnd - m_stageBegin < 4) {
        return 0;
    }
    const uint8_t* header = m_stage.data() + m_stageBegin;
    return size_t(header[0]) | (size_t(header[1]) << 8) | (size_t(header[2]) << 16) | (size_t(header[3]) << 24);
}

// Drops what has arrived without waiting and returns the number of frames, counting one whose rest
// is still to come. An incomplete header stays staged for the next read.
size_t PipeConnection::discardArrivedFrames() {
    if (m_fd < 0 || m_skipBytes > 0) {
        return 0;
    }
    size_t dropped = 0;
    for (;;) {
        while (m_stageEnd - m_stageBegin >= 4) {
            const uint8_t* header = m_stage.data() + m_stageBegin;
            const size_t length =
                size_t(header[0]) | (size_t(header[1]) << 8) | (size_t(header[2]) << 16) | (size_t(header[3]) << 24);
            m_stageBegin += 4;
            ++dropped;
            const size_t staged = m_stageEnd - m_stageBegin;
            if (staged < length) {
                // Only the start of this frame arrived: drop what is here, skip the rest when it comes.
                m_stageBegin = m_stageEnd;
                // With 10 bytes staged and a length of 100, the header takes 4 and 6 body bytes
                // are dropped, leaving 94 for stageFrameLength to skip before the next header.
                m_skipBytes = length - staged;
                return dropped;
            }
            m_stageBegin += length;
        }
        const PipeResult filled = fill(deadlineFor(0), nullptr, false);
        if (!filled.ok()) {
            return dropped;
        }
    }
}

PeerCredentials PipeConnection::peerCredentials() const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        // The highest uid and gid stand for nobody here, so a failed query is not mistaken for
        // root, whose uid is 0.
        return {0, uint32_t(-1), uint32_t(-1)};
    }
    return {credentials.pid, credentials.uid, credentials.gid};
}

// Ends the traffic but keeps the descriptor number, so a thread still waiting on it wakes up and
// cannot meet a number reused for something else. close() gives the number back.
void PipeConnection::shutdown() {
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
    }
}

void PipeConnection::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_blockingReads = false;
    // Only the positions are reset; the stage keeps its memory for the next connection. Leftover
    // bytes, skip count and untaken descriptors must not reach a new peer's stream.
    m_stageBegin = m_stageEnd = 0;
    m_skipBytes = 0;
    m_maxPassedDescriptors = 0;
    m_passedDescriptors.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// PipeListener

PipeListener::~PipeListener() {
    close();
}

PipeResult PipeListener::create(const std::string& path) {
    close();
    if (!socketAddress(path)) {
        return {PipeStatus::Failed, ENAMETOOLONG};
    }
    // The path's length was checked first, so a path that cannot be an address is reported as
    // ENAMETOOLONG without touching the file system.
    if (const GP::Status listened = m_socket.listenReplacingStale(path, kSocketMode, kListenBacklog); !listened) {
        return {PipeStatus::Failed, listened.error().errorNumber()};
    }
    return {};
}

// Waits for a peer, takes its connection and only then checks its credentials, as they are read
// from the connected socket. A refused peer ends the call with its credentials in the failure, and
// connection is left closed.
GP::Expected<PeerCredentials, PipeAcceptFailure> PipeListener::accept(PipeConnection& connection, int timeoutMs,
                                                                      const StopEvent* stop) {
    const auto failure = [](PipeStatus status, int error, PeerCredentials refusedPeer = {}) {
        return GP::Unexpected(PipeAcceptFailure{{status, error}, refusedPeer});
    };
    if (!m_socket.isOpen()) {
        return failure(PipeStatus::Closed, EBADF);
    }
    const int64_t deadline = deadlineFor(timeoutMs);
    for (;;) {
        if (const auto ended = waitReadable(m_socket.fd(), deadline, stop)) {
            return failure(ended->status, ended->error);
        }
        const int fd = ::accept4(m_socket.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            // The peer may have left between poll and accept4, or another thread may have taken
            // it; waiting resumes under the same deadline.
            if (error == EAGAIN || error == EINTR || error == ECONNABORTED) {
                continue;
            }
            return failure(PipeStatus::Failed, error);
        }
        connection.close();
        connection.m_fd = fd;
        const PeerCredentials peer = connection.peerCredentials();
        if (!isPeerAllowed(peer)) {
            connection.close();
            return failure(PipeStatus::Refused, EACCES, peer);
        }
        return peer;
    }
}

void PipeListener::close() {
    m_socket.close();
}

} // namespace OV::Platform

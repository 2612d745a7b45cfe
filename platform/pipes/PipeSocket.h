#pragma once

// Message pipes over local stream sockets. A frame is a 32-bit little-endian byte count followed by that many
// bytes, so a message keeps its boundaries at any size. One accepted connection is one pipe instance.
//
// All waits take a time-out in milliseconds (kWaitForever for none) and, where a loop must be stoppable, a stop
// event that ends the wait.

#include "OV/GP/Expected.h"
#include "platform/handles/PassedHandles.h"
#include "platform/pipes/ListeningSocket.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace OV::Platform {

inline constexpr int kWaitForever = -1;
// Frames longer than this are taken as a broken stream rather than drained.
inline constexpr uint32_t kMaxFrameLength = 64u * 1024 * 1024;
// The most descriptors one frame passes.
inline constexpr size_t kMaxPassedDescriptors = 8;

enum class PipeStatus {
    Ok,
    TimedOut, // nothing of the frame moved before the time-out; the pipe stays usable
    Stopped,  // the stop event was set
    Closed,   // the peer is gone (end of stream, broken pipe, reset) or the stream lost its framing
    TooLong,  // the frame was longer than the buffer; it was read and dropped
    Busy,     // every instance stayed busy past the time-out
    Refused,  // the peer's credentials were not accepted
    Failed,   // any other error; see the error number
};

struct PipeResult {
    PipeStatus status = PipeStatus::Ok;
    int error = 0;    // errno of the failing call, when there is one
    size_t bytes = 0; // bytes of the frame read
    bool ok() const { return status == PipeStatus::Ok; }
};

struct PeerCredentials {
    int32_t pid = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// What ended an accept without a connection; for Refused, also the peer that was turned away.
struct PipeAcceptFailure : PipeResult {
    PeerCredentials refusedPeer;
};

// The peer may act on something that belongs to the user ownerUid: it is that user, the super-user, or a member
// of the group "orvanta".
bool mayPeerActFor(const PeerCredentials& peer, uint32_t ownerUid);
// The peer may use this process's pipes: mayPeerActFor this process's effective user.
bool isPeerAllowed(const PeerCredentials& peer);
// The peer may be one of the suite's services to this process: the services' account (the user "orvanta"), the
// super-user, or this process's own user (a service started by that user, as in a development checkout). A member
// of the group "orvanta" is none of these: members may place sockets in the shared pipe folder, so a client speaks
// to a main port only once this holds for its listener.
bool isServicePeer(const PeerCredentials& peer);

// A manual-reset event that poll can wait on.
class StopEvent {
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// One connected end of a pipe. Writers must be serialised by the caller, and so must readers.
class PipeConnection {
public:
    PipeConnection() = default;
    ~PipeConnection();
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    // Connects to the socket at path. While the listener's queue is full, retries until busyTimeoutMs passed and
    // then answers Busy. A missing or dead socket answers Failed with its errno.
    PipeResult connect(const std::string& path, int busyTimeoutMs);
    // Makes two connected ends (a socket pair), each like a connected one.
    static PipeResult makePair(PipeConnection& first, PipeConnection& second);

    bool isOpen() const { return m_fd >= 0; }

    // Writes one whole frame within the time-out. A frame that was cut off by the time-out leaves a stream without
    // framing: the connection is shut down and the answer is Closed.
    PipeResult writeFrame(const void* data, size_t size, int timeoutMs);
    // writeFrame, passing duplicates of the descriptors (at most kMaxPassedDescriptors) with the frame's first
    // byte. The peer takes them with takeDescriptors once it read the frame.
    PipeResult writeFrame(const void* data, size_t size, std::span<const int> descriptors, int timeoutMs);
    // Writes the bytes as they are, with no frame around them: only for a peer that breaks the framing on purpose
    // (tests of a server's reading).
    PipeResult writeUnframed(const void* data, size_t size, int timeoutMs);

    // Reads one frame into buffer. A frame longer than capacity is read and dropped (TooLong). A time-out before the
    // frame's first byte answers TimedOut; one in the middle of a frame shuts the connection down (Closed).
    PipeResult readFrame(void* buffer, size_t capacity, int timeoutMs, const StopEvent* stop = nullptr);

    // Reads without a stop event then wait inside the read call, timeoutMs at a time (kWaitForever: no limit),
    // instead of polling first: one system call per read. shutdown() from another thread wakes such a reader. On
    // failure the reads keep polling first, which costs a system call and changes nothing else.
    GP::Status setBlockingReads(int timeoutMs);

    // Reads what has arrived, without waiting. Ok when a whole frame is there (or, for a frame larger than the
    // staging room, its start), so that readFrame answers it without waiting for the peer; TimedOut while it is not;
    // Closed when the peer went away or the stream lost its framing.
    PipeResult pollFrame();

    // The length the frame at the front of what arrived announces; 0 while its length has not arrived.
    size_t announcedFrameLength() const;

    // Waits until the next frame's length has arrived and answers it (announcedFrameLength then answers it too): a
    // reader checks the length and makes room before readFrame. The errors are readFrame's before a frame's first
    // byte.
    GP::Expected<size_t, PipeResult> waitForFrameLength(int timeoutMs, const StopEvent* stop = nullptr);

    // Drops the whole frames that already arrived, without waiting. Answers how many were dropped.
    size_t discardArrivedFrames();

    PeerCredentials peerCredentials() const;

    // From now on, descriptors the peer passes are kept in the order they came, up to maxQueued; a write that
    // passes more than kMaxPassedDescriptors, or more than fit in the queue, ends the connection as a broken
    // stream. Without this call, passed descriptors are closed as they arrive.
    void acceptDescriptors(size_t maxQueued);
    // Takes the next count descriptors the peer passed, in the order they came. Fewer arrived: Failed with EPROTO,
    // taking none. Those a frame carried have all arrived once readFrame answered the frame.
    GP::Expected<std::vector<OwnedDescriptor>, PipeResult> takeDescriptors(size_t count);

    // Wakes every wait on this connection; later calls answer Closed.
    void shutdown();
    void close();

private:
    friend class PipeListener;
    friend class PipeHangupWatcher;
    friend class PipeRequestQueue;
    explicit PipeConnection(int fd) : m_fd(fd) {}

    PipeResult fill(int64_t deadline, const StopEvent* stop, bool mayWaitInRead = true);
    // recv, keeping passed descriptors when they are accepted (a broken passing fails with EPROTO).
    ssize_t receive(uint8_t* into, size_t room, int flags);
    // Reads what has arrived without waiting: got bytes, or the result that ends the read.
    std::optional<PipeResult> receiveArrived(uint8_t* into, size_t room, size_t& got);
    PipeResult send(const void* header, size_t headerSize, const void* data, size_t size,
                    std::span<const int> descriptors, int timeoutMs);
    // Skips what is left of a dropped frame, then waits until the next frame's length is staged.
    PipeResult stageFrameLength(int64_t deadline, const StopEvent* stop);
    PipeResult readExactly(uint8_t* destination, size_t length, int64_t deadline, const StopEvent* stop);
    PipeResult lostFraming(int error);

    int m_fd = -1;
    std::vector<uint8_t> m_stage; // bytes received but not yet handed out
    size_t m_stageBegin = 0;
    size_t m_stageEnd = 0;
    size_t m_skipBytes = 0; // rest of a dropped frame still to come
    bool m_blockingReads = false;
    size_t m_maxPassedDescriptors = 0; // 0: passed descriptors are closed
    std::deque<OwnedDescriptor> m_passedDescriptors;
};

// The listening end of a pipe: a socket at a path in the pipe folder.
class PipeListener {
public:
    PipeListener() = default;
    ~PipeListener();
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    // Binds the socket at path (mode 0660). A stale socket this user left behind is replaced; a live one, another
    // user's socket or any other file answers Failed (EADDRINUSE, EEXIST).
    PipeResult create(const std::string& path);
    bool isOpen() const { return m_socket.isOpen(); }
    const std::string& path() const { return m_socket.path(); }

    // Accepts the next peer into connection and answers its credentials. A peer whose credentials are refused is
    // disconnected before a byte is read and the answer is Refused with its credentials in refusedPeer.
    GP::Expected<PeerCredentials, PipeAcceptFailure> accept(PipeConnection& connection, int timeoutMs,
                                                            const StopEvent* stop = nullptr);

    // Closes the socket and removes its path when it is still this listener's socket.
    void close();

private:
    friend class PipeHangupWatcher;
    friend class PipeRequestQueue;

    ListeningSocket m_socket;
};

} // namespace OV::Platform

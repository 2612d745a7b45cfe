#pragma once

// The single-instance channel: the first start of a program listens on a per-user socket named after its instance
// name in $XDG_RUNTIME_DIR/orvanta (a folder of mode 0700); a second start connects, hands over one request (a kind
// and a payload) and reads a 32-bit answer.
//
// Only peers of the same user are served (SO_PEERCRED); others are disconnected before a byte is read. The
// instance name is a name, never a path. Every request is checked for size and layout; a malformed one is answered
// 0 and never reaches the handler.

#include "OV/GP/Expected.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform {

class PipeListener;
class StopEvent;

inline constexpr size_t kMaxHandOverPayload = 64 * 1024;

struct HandOverRequest {
    uint32_t kind = 0;
    std::vector<uint8_t> payload;
};

// The request frame: kind (32-bit little-endian) at offset 0, the payload from offset 4 to the end.
class HandOverFrame {
public:
    static constexpr size_t kKindOffset = 0;
    static constexpr size_t kPayloadOffset = 4;
    static constexpr size_t kMaxSize = kPayloadOffset + kMaxHandOverPayload;

    static std::vector<uint8_t> build(uint32_t kind, const void* payload, size_t size);
    // Nothing when the frame is shorter than its header or longer than kMaxSize.
    static std::optional<HandOverRequest> parse(const uint8_t* data, size_t size);
};

// The answer frame: one 32-bit little-endian value.
class HandOverAnswer {
public:
    static constexpr size_t kSize = 4;
    static std::vector<uint8_t> build(uint32_t value);
    static std::optional<uint32_t> parse(const uint8_t* data, size_t size);
};

// "$XDG_RUNTIME_DIR/orvanta", or "" without XDG_RUNTIME_DIR.
std::string instanceFolder();

// Creates the folder 0700 when missing; an existing one must be a real folder of this user that nobody else may
// enter (EPERM otherwise, ENOTDIR for anything but a folder).
GP::Status prepareInstanceFolder(const std::string& folder);

// The socket path for the instance name, or nothing when the name is not a valid name or there is no folder.
std::optional<std::string> instanceSocketPath(std::string_view instanceName);

// Whether a peer with these credentials may hand over to this process: the same effective user only.
bool isSameUserPeer(uint32_t peerUid);

enum class InstanceClaim {
    First,       // this process now owns the name
    Other,       // another live process owns it
    Unavailable, // no folder, an unusable name or socket: behave as the first instance without a channel
};

// The listening side. Requests are served on the server's own thread, one connection at a time; the handler runs
// there and answers the value sent back.
class InstanceServer {
public:
    using Handler = std::function<uint32_t(const HandOverRequest&)>;

    InstanceServer();
    // Stops and joins the thread and removes the socket.
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    InstanceClaim claim(std::string_view instanceName, Handler handler);
    const std::string& path() const { return m_path; }
    // Connections served so far, refused ones included (tests).
    uint64_t served() const { return m_served.load(); }
    void stop();

private:
    void run();

    std::unique_ptr<PipeListener> m_listener;
    std::unique_ptr<StopEvent> m_stop;
    Handler m_handler;
    std::string m_path;
    std::atomic<uint64_t> m_served{0};
    OwnedThread m_thread;
};

// The connecting side: sends one request to the instance and answers its reply; nothing when there is no such
// instance, it refused the connection, or it did not answer within the time-out.
std::optional<uint32_t> sendHandOver(std::string_view instanceName, uint32_t kind, const void* payload, size_t size,
                                     int timeoutMs);

} // namespace OV::Platform

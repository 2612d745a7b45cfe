/*
 * Lets one process of a user hold an instance name by listening on a socket, and lets other
 * processes of that user hand it a request and get a 32-bit answer. Both sides derive the socket
 * path from instanceSocketPath() and drop a peer with another user id. On the server, claim()
 * starts a thread that takes connections one after another, reads a frame, calls the handler and
 * writes the answer. The stop event ends that thread's waits, and stop() joins it before the
 * listener goes.
 */
#include "platform/instance/InstanceChannel.h"

#include "platform/pipes/PipeFolder.h"
#include "platform/pipes/PipeSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

// One thread serves every peer, so these limits bound how long a silent one can hold up the rest:
// 2 s for the request and 2 s for the answer, besides the handler's own time.
constexpr int kRequestTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 2000;
constexpr const char* kSocketSuffix = ".instance";

// The byte order is fixed whatever the machine: 0x01020304 is stored as 04 03 02 01.
void putLittleEndian32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

uint32_t getLittleEndian32(const uint8_t* in) {
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

} // namespace

std::vector<uint8_t> HandOverFrame::build(uint32_t kind, const void* payload, size_t size) {
    std::vector<uint8_t> frame(kPayloadOffset + size);
    putLittleEndian32(frame.data() + kKindOffset, kind);
    // An empty payload may come with a null pointer, which memcpy must not be given.
    if (size != 0) {
        std::memcpy(frame.data() + kPayloadOffset, payload, size);
    }
    return frame;
}

std::optional<HandOverRequest> HandOverFrame::parse(const uint8_t* data, size_t size) {
    // A frame of exactly kPayloadOffset bytes is valid and yields an empty payload.
    if (data == nullptr || size < kPayloadOffset || size > kMaxSize) {
        return std::nullopt;
    }
    HandOverRequest request;
    request.kind = getLittleEndian32(data + kKindOffset);
    request.payload.assign(data + kPayloadOffset, data + size);
    return request;
}

std::vector<uint8_t> HandOverAnswer::build(uint32_t value) {
    std::vector<uint8_t> frame(kSize);
    putLittleEndian32(frame.data(), value);
    return frame;
}

std::optional<uint32_t> HandOverAnswer::parse(const uint8_t* data, size_t size) {
    if (data == nullptr || size != kSize) {
        return std::nullopt;
    }
    return getLittleEndian32(data);
}

std::string instanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is treated like an unset one; the empty result tells callers that there is
    // no folder.
    if (runtime == nullptr || runtime[0] != '/') {
        return {};
    }
    return std::string(runtime) + "/orvanta";
}

GP::Status prepareInstanceFolder(const std::string& folder) {
    const auto failure = [&folder](int error) {
        return GP::unexpectedErrno(error, "preparing the instance folder " + folder);
    };
    if (folder.empty()) {
        return failure(ENOENT);
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the folder's place fails the directory
    // test below, even if it points to a directory.
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return failure(errno);
        }
        // EEXIST means another process created the folder in between. That is no error, but the
        // second lstat makes its result pass the same checks.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return failure(errno);
        }
        if (::lstat(folder.c_str(), &info) != 0) {
            return failure(errno);
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return failure(ENOTDIR);
    }
    // No group or other permission bit may be set: 0700 & 077 is 0 and passes, 0750 & 077 is 050
    // and fails. An existing folder is refused, not repaired.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return failure(EPERM);
    }
    return {};
}

std::optional<std::string> instanceSocketPath(std::string_view instanceName) {
    if (!isValidPipeName(instanceName) || !isValidPipeName(std::string(instanceName) + kSocketSuffix)) {
        return std::nullopt;
    }
    const std::string folder = instanceFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    return pipeSocketPath(folder, std::string(instanceName) + kSocketSuffix);
}

bool isSameUserPeer(uint32_t peerUid) {
    return peerUid == uint32_t(::geteuid());
}

InstanceServer::InstanceServer() : m_stop(std::make_unique<StopEvent>()) {}

InstanceServer::~InstanceServer() {
    stop();
}

InstanceClaim InstanceServer::claim(std::string_view instanceName, Handler handler) {
    // While listening, a repeated claim reports First and ignores the new name and handler.
    if (m_listener) {
        return InstanceClaim::First;
    }
    const auto path = instanceSocketPath(instanceName);
    if (!path || !prepareInstanceFolder(instanceFolder())) {
        return InstanceClaim::Unavailable;
    }
    auto listener = std::make_unique<PipeListener>();
    const PipeResult created = listener->create(*path);
    if (!created.ok()) {
        // An address in use means another process holds the name; other errors say nothing about
        // who does. Members are set only after this point, so a failed claim leaves the object as
        // it was.
        return created.error == EADDRINUSE ? InstanceClaim::Other : InstanceClaim::Unavailable;
    }
    m_listener = std::move(listener);
    m_handler = std::move(handler);
    m_path = *path;
    // stop() leaves the event set, so it is cleared before the thread starts; otherwise run()
    // would end at once. The handler is also in place by then, as run() reads it without a lock.
    m_stop->reset();
    m_thread.start("InstanceServer", [this] { run(); });
    return InstanceClaim::First;
}

void InstanceServer::stop() {
    m_stop->set();
    // run() uses m_listener until it returns, so the join comes before the close. The handler runs
    // on this same thread and therefore must not call stop().
    m_thread.join();
    if (m_listener) {
        m_listener->close();
        m_listener.reset();
    }
}

void InstanceServer::run() {
    std::vector<uint8_t> buffer(HandOverFrame::kMaxSize);
    while (!m_stop->isSet()) {
        PipeConnection connection;
        const auto accepted = m_listener->accept(connection, kWaitForever, m_stop.get());
        if (!accepted && accepted.error().status == PipeStatus::Stopped) {
            break;
        }
        // Counts every accept that was not stopped, including failed ones and peers refused below.
        ++m_served;
        if (!accepted) {
            continue;
        }
        // Root and the suite's group may use a user's pipes; handing a file to someone's program is for that
        // user alone.
        if (!isSameUserPeer(accepted->uid)) {
            connection.close();
            continue;
        }
        const PipeResult read = connection.readFrame(buffer.data(), buffer.size(), kRequestTimeoutMs, m_stop.get());
        // 0 is also the answer to a frame that is too long or cannot be parsed, and when no
        // handler is set, so a handler that needs to be told apart from these returns another
        // value.
        uint32_t answer = 0;
        if (read.ok()) {
            if (const auto request = HandOverFrame::parse(buffer.data(), read.bytes)) {
                answer = m_handler ? m_handler(*request) : 0;
            }
        } else if (read.status != PipeStatus::TooLong) {
            continue; // the peer went away or stalled: nobody to answer
        }
        const auto frame = HandOverAnswer::build(answer);
        connection.writeFrame(frame.data(), frame.size(), kAnswerTimeoutMs);
    }
}

// An empty result means that no valid answer came; after the write it does not prove that the
// request went unhandled. timeoutMs is given to the connect, the write and the read separately, so
// the whole call can take longer than that.
std::optional<uint32_t> sendHandOver(std::string_view instanceName, uint32_t kind, const void* payload, size_t size,
                                     int timeoutMs) {
    if (size > kMaxHandOverPayload) {
        return std::nullopt;
    }
    const auto path = instanceSocketPath(instanceName);
    if (!path) {
        return std::nullopt;
    }
    PipeConnection connection;
    if (!connection.connect(*path, timeoutMs).ok()) {
        return std::nullopt;
    }
    // The answer must come from a process of this user too.
    if (!isSameUserPeer(connection.peerCredentials().uid)) {
        return std::nullopt;
    }
    const auto frame = HandOverFrame::build(kind, payload, size);
    if (!connection.writeFrame(frame.data(), frame.size(), timeoutMs).ok()) {
        return std::nullopt;
    }
    // The spare byte leaves room for an answer that is one byte too long, which parse() then
    // refuses by its length instead of taking a cut-off value.
    uint8_t answer[HandOverAnswer::kSize + 1];
    const PipeResult read = connection.readFrame(answer, sizeof answer, timeoutMs);
    if (!read.ok()) {
        return std::nullopt;
    }
    return HandOverAnswer::parse(answer, read.bytes);
}

} // namespace OV::Platform

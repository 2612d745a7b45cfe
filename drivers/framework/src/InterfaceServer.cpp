#include "OV/Drivers/InterfaceServer.h"

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/FileHandle.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/devices/LittleEndian.h"
#include "platform/process/FreeMemory.h"

#include <atomic>

namespace OV::Drivers {

using namespace Platform::DriverInterface;
using Platform::loadLE32;
using Platform::PeerCredentials;
using Platform::PipeConnection;
using Platform::PipeResult;
using Platform::PipeStatus;

namespace {

constexpr int kOpenFrameTimeoutMs = 5000;
// An answer that cannot be written within this time ends the connection: a client that stopped reading must not
// hold up the broadcasts that complete its reads.
constexpr int kAnswerWriteTimeoutMs = 1000;
constexpr int kAcceptReapIntervalMs = 500;
// Descriptors a client passed ahead of the frames that name them (a frame's own are all there once it is read).
constexpr size_t kMaxQueuedDescriptors = 2 * Platform::kMaxPassedDescriptors;
// The connections one interface serves at once. A client holds a few handles on a device (control, MIDI, streaming)
// and each connection costs a thread and its buffers: a peer past these caps is answered that the resources ran
// out, and the handles it holds keep working.
constexpr size_t kMaxConnectionsPerProcess = 16;
constexpr size_t kMaxConnectionsPerUser = 32;
constexpr size_t kMaxConnections = 64;
// A connection's own buffer: the open frame and the usual requests fit. A longer request frame gets room of its
// announced length once that passed the size check, and gives it back once the frame was handed on.
constexpr size_t kSmallFrameCapacity = 4096;
// The rest of a frame arrives within this time of its length: no peer keeps a large buffer waiting for bytes.
constexpr int kFrameBodyTimeoutMs = 5000;

} // namespace

// The writing side of a connection, shared with the completions of its requests, which may run after the
// connection ended.
class InterfaceAnswerWriter {
public:
    explicit InterfaceAnswerWriter(PipeConnection& connection) : m_connection(&connection) {}

    void write(const std::vector<uint8_t>& frame) {
        std::lock_guard lock(m_mutex);
        if (m_connection == nullptr) {
            return;
        }
        if (!m_connection->writeFrame(frame.data(), frame.size(), kAnswerWriteTimeoutMs).ok()) {
            m_connection->shutdown();
        }
    }

    void detach() {
        std::lock_guard lock(m_mutex);
        m_connection = nullptr;
    }

private:
    std::mutex m_mutex;
    PipeConnection* m_connection;
};

class InterfaceServer::Connection {
public:
    Connection(std::shared_ptr<FrameworkDevice> device, std::unique_ptr<PipeConnection> connection,
               const PeerCredentials& peer)
        : m_device(std::move(device)), m_connection(std::move(connection)), m_peer(peer),
          m_writer(std::make_shared<InterfaceAnswerWriter>(*m_connection)) {
        m_thread.start("ovdrvconn", [this] { run(); });
    }

    ~Connection() {
        end();
        m_thread.join();
    }

    void end() { m_connection->shutdown(); }
    bool finished() const { return m_finished.load(); }
    const PeerCredentials& peer() const { return m_peer; }

private:
    void run() {
        serve();
        if (m_handle) {
            m_handle->close(); // cancels what is outstanding, then cleanup and close
        }
        m_writer->detach();
        m_connection->shutdown();
        m_handle.reset();
        m_finished.store(true);
    }

    void serve() {
        std::vector<uint8_t> frame(kSmallFrameCapacity);
        m_connection->acceptDescriptors(kMaxQueuedDescriptors); // also those of requests sent right after the open
        PipeResult read = m_connection->readFrame(frame.data(), OpenFrame::kNameOffset + OpenFrame::kMaxNameLength,
                                                  kOpenFrameTimeoutMs);
        if (!read.ok()) {
            return;
        }
        const auto open = parseOpenFrame(std::span<const uint8_t>(frame.data(), read.bytes));
        if (!open) {
            return;
        }
        NTSTATUS status = NtStatus::kSuccess;
        m_handle = FileHandle::open(m_device, open->fileName, open->pointerWidth, status);
        m_writer->write(makeOpenAnswer(status));
        if (!m_handle) {
            return;
        }
        for (;;) {
            if (frame.size() > kSmallFrameCapacity) {
                std::vector<uint8_t>(kSmallFrameCapacity).swap(frame); // the large frame's room goes back
            }
            const auto announced = m_connection->waitForFrameLength(Platform::kWaitForever);
            if (!announced) {
                return; // gone
            }
            const size_t length = *announced;
            if (length > kMaxRequestFrame) {
                driverPrint("InterfaceServer: frame of %zu bytes, above any request: connection ended\n", length);
                return;
            }
            if (length > frame.size()) {
                frame.resize(length);
            }
            read = m_connection->readFrame(frame.data(), frame.size(), kFrameBodyTimeoutMs);
            if (!read.ok()) {
                return; // gone, or the frame stopped coming
            }
            const std::span<const uint8_t> bytes(frame.data(), read.bytes);
            if (bytes.empty()) {
                return;
            }
            // A request's descriptors have all arrived with its frame; fewer than it names is a malformed frame.
            auto descriptors = bytes[0] == uint8_t(FrameKind::Request) && bytes.size() >= RequestFrame::kInputOffset &&
                                       bytes[RequestFrame::kDescriptorCountOffset] <= Platform::kMaxPassedDescriptors
                                   ? m_connection->takeDescriptors(bytes[RequestFrame::kDescriptorCountOffset])
                                   : GP::Unexpected(PipeResult{PipeStatus::Failed, EPROTO});
            if (descriptors) {
                const uint32_t id = loadLE32(&bytes[RequestFrame::kIdOffset]);
                std::weak_ptr<InterfaceAnswerWriter> writer = m_writer;
                m_handle->submit(
                    id, loadLE32(&bytes[RequestFrame::kCodeOffset]),
                    std::vector<uint8_t>(bytes.begin() + RequestFrame::kInputOffset, bytes.end()),
                    loadLE32(&bytes[RequestFrame::kOutputCapacityOffset]),
                    [writer, id](Request& done) {
                        if (auto answer = writer.lock()) {
                            answer->write(makeAnswerFrame(id, done.status(), uint32_t(done.information()),
                                                          done.completedOutput()));
                        }
                    },
                    std::move(*descriptors));
            } else if (bytes[0] == uint8_t(FrameKind::Cancel) && bytes.size() == CancelFrame::kSize) {
                m_handle->cancel(loadLE32(&bytes[CancelFrame::kIdOffset]));
            } else {
                driverPrint("InterfaceServer: malformed frame (kind %u, %u bytes): connection ended\n", bytes[0],
                            unsigned(bytes.size()));
                return;
            }
        }
    }

    std::shared_ptr<FrameworkDevice> m_device;
    std::unique_ptr<PipeConnection> m_connection;
    const PeerCredentials m_peer;
    std::shared_ptr<InterfaceAnswerWriter> m_writer;
    std::unique_ptr<FileHandle> m_handle;
    std::atomic<bool> m_finished{false};
    Platform::OwnedThread m_thread;
};

InterfaceServer::InterfaceServer(std::shared_ptr<FrameworkDevice> device, std::string socketPath)
    : m_device(std::move(device)), m_socketPath(std::move(socketPath)) {}

InterfaceServer::~InterfaceServer() {
    stop();
}

PipeResult InterfaceServer::start() {
    const PipeResult created = m_listener.create(m_socketPath);
    if (!created.ok()) {
        return created;
    }
    m_stop.reset();
    m_acceptThread.start("ovdrvaccept", [this] { acceptLoop(); });
    return created;
}

void InterfaceServer::stop() {
    m_stop.set();
    m_acceptThread.join();
    // The connections end before the socket's path goes: once the interface's removal can be seen, a request on
    // one of its handles is answered by the connection's end (the device is not connected), never by the device.
    // A client that connects meanwhile is never taken: its connection ends when the listener closes.
    reap(true);
    m_listener.close();
}

size_t InterfaceServer::connectionCount() const {
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    for (const auto& connection : m_connections) {
        count += connection->finished() ? 0 : 1;
    }
    return count;
}

size_t InterfaceServer::reap(bool all) {
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all || (*it)->finished()) {
                done.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& connection : done) {
        connection->end(); // all at once: none waits for another's thread to be joined
    }
    const size_t count = done.size();
    done.clear(); // joins outside the lock
    return count;
}

const char* InterfaceServer::capReachedBy(const PeerCredentials& peer) const {
    std::lock_guard lock(m_mutex);
    size_t all = 0;
    size_t ofProcess = 0;
    size_t ofUser = 0;
    for (const auto& connection : m_connections) {
        if (connection->finished()) {
            continue;
        }
        ++all;
        ofProcess += connection->peer().pid == peer.pid ? 1 : 0;
        ofUser += connection->peer().uid == peer.uid ? 1 : 0;
    }
    if (ofProcess >= kMaxConnectionsPerProcess) {
        return "its process";
    }
    if (ofUser >= kMaxConnectionsPerUser) {
        return "its user";
    }
    if (all >= kMaxConnections) {
        return "the interface";
    }
    return nullptr;
}

void InterfaceServer::refuse(PipeConnection& connection, const PeerCredentials& peer, const char* cap) {
    // Answered as an open the driver could not serve, before anything of the peer is read: the answer is the
    // connection's first frame whatever the peer sent.
    const std::vector<uint8_t> answer = makeOpenAnswer(NtStatus::kInsufficientResources);
    connection.writeFrame(answer.data(), answer.size(), kAnswerWriteTimeoutMs);
    connection.discardArrivedFrames();
    connection.close();
    if (!m_refusing) {
        m_refusing = true; // one line for a run of refusals, not one per connection
        driverPrint("InterfaceServer: connection of process %d (user %u) refused: the connections of %s reached "
                    "their cap\n",
                    int(peer.pid), unsigned(peer.uid), cap);
    }
}

void InterfaceServer::acceptLoop() {
    size_t endedSinceMemoryReturned = 0;
    while (!m_stop.isSet()) {
        auto connection = std::make_unique<PipeConnection>();
        const auto accepted = m_listener.accept(*connection, kAcceptReapIntervalMs, &m_stop);
        endedSinceMemoryReturned += reap(false);
        if (!accepted) {
            if (accepted.error().status == PipeStatus::Stopped) {
                break;
            }
            if (accepted.error().status == PipeStatus::TimedOut && endedSinceMemoryReturned > 0) {
                // Once connections stopped coming for a while, the buffers of those that ended go back to the
                // system.
                Platform::returnFreeMemoryToSystem();
                endedSinceMemoryReturned = 0;
            }
            continue; // a refused peer was disconnected before a byte was read
        }
        const Platform::PeerCredentials& peer = *accepted;
        if (const char* cap = capReachedBy(peer)) {
            refuse(*connection, peer, cap);
            continue;
        }
        m_refusing = false;
        std::lock_guard lock(m_mutex);
        m_connections.push_back(std::make_unique<Connection>(m_device, std::move(connection), peer));
    }
}

} // namespace OV::Drivers

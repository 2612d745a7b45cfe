#include "OV/Drivers/InterfaceServer.h"

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/FileHandle.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/devices/LittleEndian.h"

#include <atomic>

namespace OV::Drivers {

using namespace Platform::DriverInterface;
using Platform::loadLE32;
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
    Connection(std::shared_ptr<FrameworkDevice> device, std::unique_ptr<PipeConnection> connection)
        : m_device(std::move(device)), m_connection(std::move(connection)),
          m_writer(std::make_shared<InterfaceAnswerWriter>(*m_connection)) {
        m_thread.start("ovdrvconn", [this] { run(); });
    }

    ~Connection() {
        end();
        m_thread.join();
    }

    void end() { m_connection->shutdown(); }
    bool finished() const { return m_finished.load(); }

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
        std::vector<uint8_t> frame(OpenFrame::kNameOffset + OpenFrame::kMaxNameLength);
        m_connection->acceptDescriptors(kMaxQueuedDescriptors); // also those of requests sent right after the open
        PipeResult read = m_connection->readFrame(frame.data(), frame.size(), kOpenFrameTimeoutMs);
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
        frame.resize(kMaxRequestFrame);
        for (;;) {
            read = m_connection->readFrame(frame.data(), frame.size(), Platform::kWaitForever);
            if (!read.ok()) {
                return; // gone, or a frame longer than any request: the connection ends
            }
            const std::span<const uint8_t> bytes(frame.data(), read.bytes);
            if (bytes.empty()) {
                return;
            }
            std::vector<Platform::OwnedDescriptor> descriptors;
            if (bytes[0] == uint8_t(FrameKind::Request) && bytes.size() >= RequestFrame::kInputOffset &&
                bytes[RequestFrame::kDescriptorCountOffset] <= Platform::kMaxPassedDescriptors &&
                m_connection->takeDescriptors(bytes[RequestFrame::kDescriptorCountOffset], descriptors)) {
                const uint32_t id = loadLE32(&bytes[RequestFrame::kIdOffset]);
                std::weak_ptr<InterfaceAnswerWriter> writer = m_writer;
                m_handle->submit(id, loadLE32(&bytes[RequestFrame::kCodeOffset]),
                                 std::vector<uint8_t>(bytes.begin() + RequestFrame::kInputOffset, bytes.end()),
                                 loadLE32(&bytes[RequestFrame::kOutputCapacityOffset]), [writer, id](Request& done) {
                                     if (auto answer = writer.lock()) {
                                         answer->write(makeAnswerFrame(id, done.status(),
                                                                       uint32_t(done.information()),
                                                                       done.completedOutput()));
                                     }
                                 },
                                 std::move(descriptors));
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

void InterfaceServer::reap(bool all) {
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
    done.clear(); // joins outside the lock
}

void InterfaceServer::acceptLoop() {
    while (!m_stop.isSet()) {
        auto connection = std::make_unique<PipeConnection>();
        Platform::PeerCredentials peer;
        const PipeResult result = m_listener.accept(*connection, peer, kAcceptReapIntervalMs, &m_stop);
        reap(false);
        if (result.status == PipeStatus::Stopped) {
            break;
        }
        if (!result.ok()) {
            continue; // a refused peer was disconnected before a byte was read
        }
        std::lock_guard lock(m_mutex);
        m_connections.push_back(std::make_unique<Connection>(m_device, std::move(connection)));
    }
}

} // namespace OV::Drivers

#include "ipc/InternalConnection.h"

#include "OV/QHL2/MessageCodes.h"
#include "core/ServerTrace.h"
#include "ipc/InternalClient.h"

#include "platform/threads/OwnedThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kDeliveryThreadName = "InternConn";
// A delivery thread with nothing to deliver for this long ends; the next message starts another.
constexpr auto kIdleThreadEnd = std::chrono::seconds(1);

bool isKnownMode(InternalConnection::DeliveryMode mode) {
    return mode == InternalConnection::DeliveryMode::Direct || mode == InternalConnection::DeliveryMode::Queued;
}

// The whole message, its local header included, as far as its request reaches.
std::unique_ptr<Message> copyOf(const Message& message) {
    const size_t size = std::min(size_t(message.requestSize()) + Message::kHeaderSize, message.recordSize());
    auto copy = std::make_unique<Message>(message.code(), std::max(size, Message::kPayloadOffset));
    std::memcpy(copy->data(), message.data(), size);
    return copy;
}

// The server's keep-alive is answered on the client's behalf; everything else goes to the client.
void deliver(InternalClient& client, Message& message) {
    if (message.code() != Codes::PingRequest) {
        client.handleMessage(message);
        return;
    }
    Message answer = Message::newPingAnswer(message);
    client.sendToServer(answer);
}

} // namespace

struct InternalConnection::Core {
    explicit Core(std::shared_ptr<InternalClient> client, DeliveryMode deliveryMode)
        : mode(deliveryMode), receiver(std::move(client)), ring(kQueueCapacity) {}

    std::shared_ptr<InternalClient> currentReceiver() const {
        std::lock_guard lock(mutex);
        return receiver;
    }

    void run();
    // Under the lock: starts the delivery thread unless one runs (it ends after a while without messages).
    void startThread(const std::shared_ptr<Core>& self);

    const DeliveryMode mode;
    mutable std::mutex mutex; // guards everything below
    std::condition_variable wake;
    bool woken = false;        // the auto-reset wake-up event
    bool running = false;      // delivery is on: from setReceiver until close
    bool threadActive = false; // a delivery thread runs and will look at the queue again
    std::shared_ptr<InternalClient> receiver;
    std::vector<std::unique_ptr<Message>> ring; // kQueueCapacity slots
    size_t head = 0;
    size_t count = 0;
    uint64_t dropped = 0;
    uint64_t droppedUnreported = 0;
    // The delivery thread. When the thread itself lets go of the last reference, the thread owner joins it once
    // it has ended.
    Platform::OwnedThread thread;
};

void InternalConnection::Core::startThread(const std::shared_ptr<Core>& self) {
    if (threadActive) {
        return;
    }
    threadActive = true;
    // Joins the thread that ended idle first: it did nothing after giving up the lock but return.
    thread.start(kDeliveryThreadName, [self] { self->run(); }); // the thread keeps the core alive
}

void InternalConnection::Core::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        // A connection without traffic (the clients of a unit that is away) holds no thread: the next message
        // starts one again.
        if (!wake.wait_for(lock, kIdleThreadEnd, [this] { return woken; })) {
            if (count == 0) {
                threadActive = false;
                return;
            }
        }
        woken = false;
        while (count > 0) {
            std::unique_ptr<Message> message = std::move(ring[head]);
            head = (head + 1) % kQueueCapacity;
            --count;
            const std::shared_ptr<InternalClient> client = receiver;
            lock.unlock();
            if (client) {
                try {
                    deliver(*client, *message);
                } catch (const std::exception& error) {
                    serverTrace(kTraceError, "Server", "%s: In-process client failed on message 0x%06X: %s\n",
                                unsigned(message->code()), error.what());
                } catch (...) {
                    serverTrace(kTraceError, "Server", "%s: In-process client failed on message 0x%06X\n",
                                unsigned(message->code()));
                }
            }
            message.reset();
            lock.lock();
        }
        if (droppedUnreported != 0) {
            const auto lost = (unsigned long long)droppedUnreported;
            droppedUnreported = 0;
            lock.unlock();
            serverTrace(kTraceWarning, "Server", "%s: Dropped %llu messages while the in-process queue was full\n",
                        lost);
            lock.lock();
        }
        if (!running) {
            threadActive = false;
            return;
        }
    }
}

InternalConnection::InternalConnection(std::shared_ptr<InternalClient> receiver, DeliveryMode mode)
    : m_core(std::make_shared<Core>(std::move(receiver), mode)) {}

InternalConnection::~InternalConnection() {
    close();
}

bool InternalConnection::openReceivePorts(Message&, MessageHandler, MessageHandler, uint32_t) {
    return true;
}

bool InternalConnection::connect(Message&, DropCallback) {
    return true;
}

bool InternalConnection::isConnected() const {
    return m_core->currentReceiver() != nullptr;
}

void InternalConnection::setReceiver(MessageHandler sendToServer) {
    Core& core = *m_core;
    const std::shared_ptr<InternalClient> client = core.currentReceiver();
    if (!client) {
        return;
    }
    client->setSendToServer(
        [handler = std::move(sendToServer)](Message& request) { return handler && handler(0, request); });
    if (core.mode != DeliveryMode::Queued) {
        return;
    }
    std::lock_guard lock(core.mutex);
    if (!core.running) {
        core.running = true;
        // The thread starts with the first message, not here: the clients of a unit that is away never get one,
        // and the service would start (and after a second end) a thread for each of them.
        if (core.count > 0) {
            core.startThread(m_core);
        }
    }
}

bool InternalConnection::write(Message& message) {
    Core& core = *m_core;
    if (message.requestSize() < 4 || !isKnownMode(core.mode)) {
        return false;
    }
    const std::shared_ptr<InternalClient> client = core.currentReceiver();
    if (!client) {
        return false;
    }
    if (core.mode == DeliveryMode::Direct) {
        deliver(*client, message);
        return true;
    }

    std::unique_ptr<Message> copy = copyOf(message);
    bool firstDrop = false;
    {
        std::lock_guard lock(core.mutex);
        if (core.count < kQueueCapacity) {
            core.ring[(core.head + core.count) % kQueueCapacity] = std::move(copy);
            ++core.count;
        } else {
            ++core.dropped;
            firstDrop = core.droppedUnreported++ == 0;
        }
        core.woken = true;
        if (core.running) {
            core.startThread(m_core);
        }
        // Woken under the lock: once it is released, the delivery thread may end the connection (a client may close
        // it from inside a delivery) and the core go with it.
        core.wake.notify_one();
    }
    if (firstDrop) {
        serverTrace(kTraceWarning, "Server", "%s: In-process queue full, dropping messages from 0x%06X on\n",
                    unsigned(message.code()));
    }
    return true;
}

void InternalConnection::close() {
    Core& core = *m_core;
    Platform::OwnedThread thread;
    std::shared_ptr<InternalClient> client;
    {
        std::lock_guard lock(core.mutex);
        if (core.running) {
            core.running = false;
            core.woken = true;
            thread = std::move(core.thread);
        }
    }
    core.wake.notify_one();
    // Closed from a delivery, the loop ends once that delivery returns, and the thread owner joins it then.
    thread.join();
    {
        std::lock_guard lock(core.mutex);
        client = std::move(core.receiver);
    }
    if (client) {
        client->setSendToServer(nullptr); // the server behind the handler may go away once its entry is gone
    }
}

void InternalConnection::onConnectionDropped() {
    close();
}

uint64_t InternalConnection::droppedCount() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->dropped;
}

} // namespace OV::QHL2::SERVER

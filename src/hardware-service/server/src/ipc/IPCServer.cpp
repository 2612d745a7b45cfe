// The client table of the IPC server: creating, finding, moving and removing entries, and sending to them.

#include "OV/QHL2/SERVER/IPCServer.h"

#include "OV/GP/Check.h"
#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/DeviceManager.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "core/LockOrder.h"
#include "core/ServerTrace.h"
#include "platform/pipes/PipeHangupWatcher.h"
#include "platform/process/FreeMemory.h"
#include "platform/threads/TaskThread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory_resource>

namespace OV::QHL2::SERVER {

namespace {

using TableLock = LeveledLock<std::recursive_mutex>;

// A device client's connection that also holds the client's controller until the connection, and with it an
// in-service client, has gone: such a client reaches its controller while it is destroyed (its pages, its LEDs).
std::shared_ptr<Connection> holdingController(std::shared_ptr<Connection> connection,
                                              std::shared_ptr<ControllerBase> device) {
    if (!connection || !device) {
        return connection;
    }
    struct Held {
        std::shared_ptr<ControllerBase> device;
        std::shared_ptr<Connection> connection; // declared last: released first
    };
    auto held = std::make_shared<Held>(Held{std::move(device), std::move(connection)});
    Connection* const shared = held->connection.get();
    return std::shared_ptr<Connection>(std::move(held), shared);
}

constexpr std::chrono::milliseconds kQuietBeforeReturningMemory{1000};

// The in-service clients (mapping, sleep, instance) bring their client numbers: 'MapH', 'SlpH', 'Inst'.
bool bringsItsClientNumber(const ClientProperties& properties) {
    return properties.type == ClientCode::MappingType || properties.type == ClientCode::SleepType ||
           properties.type == ClientCode::InstanceType;
}

// One counter for every kind of entry, so that serials never repeat while the service runs.
uint32_t nextSerial() {
    static std::atomic<uint32_t> counter{0};
    return ++counter;
}

uint64_t makeClientId(uint32_t serial) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return (uint64_t(uint32_t(seconds)) << 32) | serial;
}

bool isDeviceClientOf(const IPCServer::ClientEntry& entry, const ControllerBase* device) {
    return entry.kind == IPCServer::kDeviceClient && entry.device.get() == device;
}

// Sends the message on each connection, in order. A thread that holds a leveled lock (a controller's focus lock, a
// device class's lock) puts the message in each pipe client's outgoing queue, which fixes its place among the
// client's messages there, where the state it tells of was computed, and writes the queues once it let go of its last
// lock, since a slow client would hold the lock for its write time-out; in-process clients get it at once, as they
// would without the lock. Either way the references collected here are let go only then: one may be the last of a
// client removed meanwhile, whose release joins its receive threads, which may be waiting for that very lock.
void sendOnEach(std::vector<std::shared_ptr<Connection>> connections, Message& message) {
    if (connections.empty()) {
        return;
    }
    if (!holdsLeveledLock()) {
        for (const auto& connection : connections) {
            connection->send(message);
        }
        return;
    }
    // A message that asks for no reply is only read by the writes: one copy serves every queue.
    std::shared_ptr<Message> shared;
    std::vector<std::shared_ptr<Connection>> waiting;
    for (auto& connection : connections) {
        if (connection->sendsWithoutWaiting()) {
            connection->send(message);
            continue;
        }
        if (message.expectsReply() || !shared) {
            shared = std::make_shared<Message>(message);
        }
        connection->queue(shared);
        waiting.push_back(connection);
    }
    runWhenUnlocked([connections = std::move(connections), waiting = std::move(waiting)] {
        for (const auto& connection : waiting) {
            connection->sendQueued();
        }
    });
}

} // namespace

IPCServer::IPCServer(std::shared_ptr<DeviceManager> deviceManager, std::optional<ServerModule> module,
                     FamilyTable families)
    : m_deviceManager(std::move(deviceManager)), m_module(std::move(module)), m_families(std::move(families)),
      m_hangupWatcher(std::make_unique<Platform::PipeHangupWatcher>()),
      // The worker starts with its first task: a server no client has come to holds no thread for it.
      m_worker(std::make_unique<Platform::TaskThread>("IPCServerWork", Platform::TaskThread::Start::WithFirstTask)) {}

IPCServer::~IPCServer() {
    stopBackgroundWork();
    std::vector<std::shared_ptr<Connection>> connections;
    std::deque<EntryPointer> entries;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& entry : m_clients) {
            connections.push_back(std::move(entry->connection));
        }
        entries.swap(m_clients);
    }
    // Released in table order, outside the lock: a connection joins its receive threads, whose handlers may still
    // want the table.
    for (auto& connection : connections) {
        connection.reset();
    }
    // The entries may hold the last references to their controllers, whose destructors take the device's locks
    // (which come before the table's): released outside the lock too.
    entries.clear();
    // The watches of the released connections have ended.
    m_hangupWatcher.reset();
}

void IPCServer::stopBackgroundWork() {
    m_stopping.store(true);
    m_worker->stop();
}

IPCServer::EntryPointer IPCServer::newEntry(uint32_t kind, uint32_t owner, uint32_t type) {
    auto entry = std::make_shared<ClientEntry>();
    entry->kind = kind;
    entry->properties.owner = owner;
    entry->properties.serial = nextSerial();
    entry->properties.type = type;
    entry->clientId = makeClientId(entry->properties.serial);
    entry->attachedBy = currentPeer();
    return entry;
}

void IPCServer::appendEntry(const EntryPointer& entry) {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    m_clients.push_back(entry);
}

void IPCServer::setClientLimits(const ClientLimits& limits) {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    m_limits = limits;
}

std::vector<IPCServer::EntryPointer> IPCServer::clients() const {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    return {m_clients.begin(), m_clients.end()};
}

void IPCServer::waitForBackgroundWork() {
    m_worker->drain();
}

std::shared_ptr<Connection> IPCServer::connectionOf(const EntryPointer& entry) const {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    return entry->connection;
}

ClientProperties IPCServer::propertiesOf(const EntryPointer& entry) const {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    return entry->properties;
}

void IPCServer::changeProperties(const EntryPointer& entry, const std::function<void(ClientProperties&)>& change) {
    ClientProperties changed;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        change(entry->properties);
        changed = entry->properties;
    }
    if (entry->kind == kDeviceClient && entry->device) {
        entry->device->onClientPropertiesChanged(entry->clientId, changed);
    }
}

void IPCServer::releaseLater(std::shared_ptr<Connection> connection) {
    if (!connection) {
        return;
    }
    if (m_stopping.load() && holdsLeveledLock()) {
        // The worker has stopped and would run the release right here, under the caller's lock: it runs once the
        // caller let go of it.
        runWhenUnlocked([this, held = std::move(connection)]() mutable { releaseLater(std::move(held)); });
        return;
    }
    m_pendingReleases.fetch_add(1);
    m_worker->post([this, released = std::move(connection)]() mutable {
        released.reset();
        // Once releases have stopped for a while, the clients' buffers go back to the system, so that the service
        // returns to its size when clients are gone. Not after every release: handing memory back takes each of
        // the allocator's arenas in turn, holding up every thread that allocates there (a thread start included)
        // for as long as it takes, which under a steady stream of clients delayed requests by seconds.
        if (m_pendingReleases.fetch_sub(1) == 1) {
            m_worker->postWhenQuiet([] { Platform::returnFreeMemoryToSystem(); }, kQuietBeforeReturningMemory);
        }
    });
}

MessageHandler IPCServer::clientHandlerFor(const EntryPointer& entry) {
    return [this, weak = std::weak_ptr<ClientEntry>(entry)](uint64_t context, Message& request) {
        const EntryPointer live = weak.lock();
        return live && handleClientMessage(context, request, live);
    };
}

MessageHandler IPCServer::subscriberHandlerFor(const EntryPointer& entry) {
    return [this, weak = std::weak_ptr<ClientEntry>(entry)](uint64_t context, Message& request) {
        const EntryPointer live = weak.lock();
        return live && handleSubscriberMessage(context, request, live);
    };
}

DropCallback IPCServer::dropHandlerFor(const EntryPointer& entry) {
    return [this, weak = std::weak_ptr<ClientEntry>(entry)](uint64_t) {
        if (const EntryPointer live = weak.lock()) {
            onConnectionDropped(live);
        }
    };
}

// ---------------------------------------------------------------------------------------------------------------
// ClientManager

void IPCServer::addInternalClient(const std::shared_ptr<ControllerBase>& device, const ClientProperties& properties,
                                  const std::shared_ptr<Connection>& connection) {
    auto entry = std::make_shared<ClientEntry>();
    entry->kind = kDeviceClient;
    entry->properties = properties;
    // An in-service client keeps the client number it brings, which '@Cln' answers and selects; its id is made
    // from the counter, as every other client's.
    const uint32_t serial = nextSerial();
    if (!bringsItsClientNumber(entry->properties)) {
        entry->properties.serial = serial;
    }
    entry->clientId = makeClientId(serial);
    entry->connection = connection;
    entry->device = device;
    if (connection) {
        connection->setReceiver(clientHandlerFor(entry));
    }
    appendEntry(entry);
}

void IPCServer::removeClient(const EntryPointer& entry) {
    if (!entry) {
        return;
    }
    if (const std::shared_ptr<Connection> connection = connectionOf(entry); connection) {
        serverTrace(kTraceInfo, "Server", "%s: removeClient: %s\n", connection->name().c_str());
    }
    const std::shared_ptr<ControllerBase> device = entry->device;
    uint64_t removedId = 0;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        const auto found = std::find(m_clients.begin(), m_clients.end(), entry);
        if (found == m_clients.end()) {
            return;
        }
        if (entry->kind == kDeviceClient) {
            removedId = entry->clientId;
        }
        releaseLater(holdingController(std::move(entry->connection), entry->device));
        m_clients.erase(found);
    }
    if (removedId != 0 && device) {
        device->onClientRemoved(removedId);
        updateClients(device.get());
    }
}

void IPCServer::onConnectionDropped(const EntryPointer& entry) {
    if (entry->dropped.exchange(true)) {
        return; // another of the client's pipes reported it first
    }
    if (const std::shared_ptr<Connection> connection = connectionOf(entry); connection) {
        serverTrace(kTraceWarning, "Server", "%s: onConnectionDropped: %s\n", connection->name().c_str());
    }
    // Checked when the removal runs: once the background work stops, a removal would run on this thread while
    // the server is torn down.
    m_worker->post([this, entry] {
        if (!m_stopping.load()) {
            removeClient(entry);
        }
    });
}

void IPCServer::removeClientById(const ControllerBase* device, uint64_t clientId) {
    EntryPointer entry;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& candidate : m_clients) {
            if (isDeviceClientOf(*candidate, device) && candidate->clientId == clientId) {
                entry = candidate;
                break;
            }
        }
    }
    removeClient(entry);
}

uint64_t IPCServer::findClient(const ControllerBase* device,
                               const std::function<bool(const ClientProperties&)>& predicate) {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    for (const EntryPointer& entry : m_clients) {
        if (isDeviceClientOf(*entry, device) && predicate(entry->properties)) {
            return entry->clientId;
        }
    }
    return 0;
}

bool IPCServer::getClientProperties(const ControllerBase* device, uint64_t clientId, ClientProperties& properties) {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    for (const EntryPointer& entry : m_clients) {
        if (isDeviceClientOf(*entry, device) && entry->clientId == clientId) {
            properties = entry->properties;
            return true;
        }
    }
    return false;
}

void IPCServer::moveClient(const ControllerBase* device, uint64_t clientId, bool toBack) {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    const auto found = std::find_if(m_clients.begin(), m_clients.end(), [&](const EntryPointer& entry) {
        return entry->device.get() == device && entry->clientId == clientId;
    });
    if (found == m_clients.end()) {
        return;
    }
    EntryPointer entry = *found;
    m_clients.erase(found);
    if (toBack) {
        m_clients.push_back(std::move(entry));
    } else {
        m_clients.push_front(std::move(entry));
    }
}

void IPCServer::sendToClients(const ControllerBase* device, Message& message, uint64_t onlyId, uint64_t exceptId) {
    std::vector<std::shared_ptr<Connection>> connections;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& entry : m_clients) {
            if (!isDeviceClientOf(*entry, device) || !entry->connection || entry->clientId == exceptId) {
                continue;
            }
            if (onlyId != 0 && entry->clientId != onlyId) {
                continue;
            }
            connections.push_back(entry->connection);
            if (onlyId != 0) {
                break;
            }
        }
    }
    sendOnEach(std::move(connections), message);
}

void IPCServer::forEachEntryOfDevice(const ControllerBase* device,
                                     const std::function<void(const EntryPointer&)>& function) {
    EntryList entries;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& entry : m_clients) {
            if (isDeviceClientOf(*entry, device)) {
                entries.push_back(entry);
            }
        }
    }
    for (const EntryPointer& entry : entries) {
        function(entry);
    }
}

void IPCServer::updateClients(const ControllerBase* device) {
    forEachEntryOfDevice(device, [this](const EntryPointer& entry) {
        const ClientProperties properties = propertiesOf(entry);
        if (properties.type != ClientCode::InstanceType && (properties.flags & kClientFlagWantsUpdates) == 0) {
            return;
        }
        if (std::shared_ptr<Connection> connection = connectionOf(entry)) {
            Message update(Codes::ValueChangedU);
            update.setRequestSize(WordFrame::kSubjectValueSize);
            update.setReply(Message::kPayloadOffset, 0);
            update.setWord(WordFrame::kSubjectOffset, makeFourCC('I', 'N', 'S', 'T'));
            update.setWord(WordFrame::kValueOffset, makeFourCC('U', 'p', 'd', 't'));
            sendOnEach({std::move(connection)}, update);
        }
    });
}

void IPCServer::removeClientsOfDevice(const ControllerBase* device) {
    TableLock lock(m_tableMutex, kLockLevelClientTable);
    for (auto entry = m_clients.begin(); entry != m_clients.end();) {
        if (isDeviceClientOf(**entry, device)) {
            releaseLater(holdingController(std::move((*entry)->connection), (*entry)->device));
            entry = m_clients.erase(entry);
        } else {
            ++entry;
        }
    }
}

void IPCServer::notifySubscribers(Message& message) {
    const uint32_t code = message.code();
    if (code != Codes::DeviceAdded && code != Codes::DeviceRemoved) {
        return;
    }
    const uint32_t deviceType = message.word(StringFrame::kDeviceTypeOffset);
    std::vector<std::shared_ptr<Connection>> connections;
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& entry : m_clients) {
            if (entry->kind != kSubscription || !entry->connection) {
                continue;
            }
            const auto family = m_families.find(entry->subscribedId);
            if (entry->subscribedId == deviceType ||
                (family != m_families.end() && family->second.count(deviceType) != 0)) {
                connections.push_back(entry->connection);
            }
        }
    }
    sendOnEach(std::move(connections), message);
}

void IPCServer::sendToAccessibilityClients(Message& message) {
    // The pipe writes below may wait for a slow client: nobody may call this under a lock of the server's.
    OV_DCHECK(!holdsLeveledLock());
    // Room for eight connections on the stack; a ninth moves the list to the heap.
    constexpr size_t kInlineConnections = 8;
    alignas(std::shared_ptr<Connection>) std::array<std::byte, kInlineConnections * sizeof(std::shared_ptr<Connection>)>
        room;
    std::pmr::monotonic_buffer_resource arena(room.data(), room.size());
    std::pmr::vector<std::shared_ptr<Connection>> connections(&arena);
    connections.reserve(kInlineConnections);
    {
        TableLock lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& entry : m_clients) {
            if (entry->kind == kAccessibilityClient && entry->connection) {
                connections.push_back(entry->connection);
            }
        }
    }
    for (const std::shared_ptr<Connection>& connection : connections) {
        // A client whose pipe broke fails here and is removed by its drop report; the others still get the message.
        static_cast<void>(connection->send(message));
    }
}

} // namespace OV::QHL2::SERVER

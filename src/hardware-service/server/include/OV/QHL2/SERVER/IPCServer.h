#pragma once

// The hardware server's end of the pipe protocol: the table of every client the service knows (applications
// attached to a device, subscriptions to device arrival and removal, accessibility clients and the service's own
// in-process clients), the handler of the main port's requests, the handlers of each client's own requests, and
// the trace commands.
//
// The table is in focus order (front first) and guarded by one recursive mutex at lock level 10000, the innermost
// lock of the service. Work that sends to clients or calls a controller collects shared pointers under the lock
// and acts after unlocking. Clients whose pipes dropped (a peer that closed any of them, a request pipe left
// unconnected past the connect time-out, a broken notification pipe) are removed, and removed clients' connections
// released, on the server's own worker thread.

#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ClientProperties.h"
#include "OV/QHL2/SERVER/FamilyTable.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform {
class PipeHangupWatcher;
class TaskThread;
} // namespace OV::Platform

namespace OV::QHL2::SERVER {

class Connection;
class ControllerBase;
class DeviceManager;

// The name the server answers and names its log file after when no application module gives one.
inline constexpr const char* kDefaultServerName = "zoreredazaz";
// The version word of a server without an application module.
inline constexpr uint32_t kDefaultServerVersion = 0x20000;
// An attached client that has not connected its request pipe within this time is removed as dropped. A client
// connects it right after the attach's answer (the pipe is its own, so it never waits for a busy one): the time
// leaves a loaded machine room and keeps an attach nobody follows up from holding its place for long.
inline constexpr int kClientConnectTimeoutMs = 5000;

// How many pipe clients the peers may hold, so that no peer keeps the others away: each process and each user
// gets a share of the clients and of the pending ones (attached, '@C' not yet answered 'true'), as the drivers
// share their connections. An attach past a share is answered without pipes. The service's own clients count
// for none of them.
struct ClientLimits {
    int connectTimeoutMs = kClientConnectTimeoutMs;
    size_t perProcess = 256;
    size_t perUser = 512;
    size_t all = 2048;
    size_t pendingPerProcess = 16;
    size_t pendingPerUser = 32;
    size_t pendingAll = 128;
};
// The most main-port requests handled side by side; dispatchRequest may run on that many threads at once.
inline constexpr size_t kMainPortConcurrentRequests = 32;

// The program module that runs a server, as the server's clients see it: the name 'SgN' answers and the log file
// is named after, and the version word 'SgV' answers. A server without one answers kDefaultServerName and
// kDefaultServerVersion.
struct ServerModule {
    std::string name;
    uint32_t versionWord = 0;
};

// The version word of a file version "major.minor.third[.fourth]": major << 16 | (minor & 0xFF) << 8 |
// (third & 0xFF); 2.8.2 gives 0x20802. 0 when the text is no such version (empty, a part missing or not a number).
uint32_t moduleVersionWord(std::string_view fileVersion);

class IPCServer : public ClientManager {
public:
    enum ClientKind : uint32_t {
        kDeviceClient = 0, // an application or in-service client attached to one device
        kSubscription = 1,
        kAccessibilityClient = 2,
    };

    struct ClientEntry {
        uint32_t kind = kDeviceClient;
        uint64_t clientId = 0; // (seconds since 1970 at creation) << 32 | serial; never 0
        // The properties and the connection are read and written under the client-table lock.
        ClientProperties properties;
        std::shared_ptr<Connection> connection; // empty once removal has begun
        std::shared_ptr<ControllerBase> device; // empty for subscriptions and accessibility clients
        uint32_t subscribedId = 0;              // subscriptions: the family or device type id
        // The peer that attached the client over a pipe; nothing for the service's own clients.
        std::optional<PeerIdentity> attachedBy;
        std::atomic<bool> dropped{false}; // set by the first report of a dropped pipe
    };
    using EntryPointer = std::shared_ptr<ClientEntry>;

    // The module, when given, names the server and gives its version word; the families are those 'Du' subscribes
    // to.
    explicit IPCServer(std::shared_ptr<DeviceManager> deviceManager, std::optional<ServerModule> module = std::nullopt,
                       FamilyTable families = familyIdTable());
    // Stops the background work, then releases every client's connection (in table order).
    ~IPCServer() override;
    IPCServer(const IPCServer&) = delete;
    IPCServer& operator=(const IPCServer&) = delete;

    // --- ClientManager ---
    void addInternalClient(const std::shared_ptr<ControllerBase>& device, const ClientProperties& properties,
                           const std::shared_ptr<Connection>& connection) override;
    void removeClientById(const ControllerBase* device, uint64_t clientId) override;
    uint64_t findClient(const ControllerBase* device,
                        const std::function<bool(const ClientProperties&)>& predicate) override;
    bool getClientProperties(const ControllerBase* device, uint64_t clientId, ClientProperties& properties) override;
    void moveClient(const ControllerBase* device, uint64_t clientId, bool toBack) override;
    void sendToClients(const ControllerBase* device, Message& message, uint64_t onlyId, uint64_t exceptId) override;
    void updateClients(const ControllerBase* device) override;
    void removeClientsOfDevice(const ControllerBase* device) override;
    void notifySubscribers(Message& message) override;

    // Sends the message to every accessibility client, in the order they attached; a failed send stops none of the
    // others (a client whose pipe broke is removed by the drop handling). The clients' connections are collected
    // under the table lock, without allocating for up to eight of them, and written after unlocking; a client
    // attached meanwhile does not get this message.
    void sendToAccessibilityClients(Message& message);

    // The families 'Du' subscribes to at this server.
    const FamilyTable& families() const { return m_families; }

    // --- tracing ---
    // Applies the settings "TraceCategories" and "TraceReportLevel" (user, then machine).
    virtual void initTracing();
    // The module's version word, else kDefaultServerVersion.
    virtual uint32_t getVersion();
    // The module's name, else (also when it is empty) kDefaultServerName.
    virtual std::string getName();
    // "TraceReportLevel": 0-4 kept, anything else or absent 2.
    virtual void readTraceReportLevel();
    // Adds the categories of "TraceCategories" (";"-separated, empty items skipped), or the default categories when
    // the setting is absent, to the enabled set.
    virtual void readTraceCategories();
    // The log file "<name>.log" in the service's own log folder, created when missing; kept once computed.
    std::string logFilePath();
    // The 'T' commands; false for an unknown one.
    bool handleTraceMessage(Message& request);

    // --- requests ---
    // The main port's handler: version and name queries, attach, subscribe, accessibility, device commands and
    // trace commands. False for unknown codes and requests shorter than 4 bytes.
    bool dispatchRequest(uint64_t context, Message& request, const std::string& boundText);
    // The main-port requests that dispatchRequest answers at once, waiting for nothing: the version, the name and
    // whether a device type is served. The main port handles them on its receive thread (see
    // MessageReceivePort::setQuickRequests); bytes from the id on.
    static bool isQuickRequest(const uint8_t* bytes, size_t count);
    // The handler of a device client's request pipe(s) and in-process connection.
    bool handleClientMessage(uint64_t context, Message& request, const EntryPointer& entry);
    // The handler of a subscription's or accessibility client's request pipe.
    bool handleSubscriberMessage(uint64_t context, Message& request, const EntryPointer& entry);
    // 'D-'.
    void handleDisconnect(const EntryPointer& entry);
    // The drop handler of every pipe of a client: the first report removes the client on the worker thread, later
    // ones (its other pipes) are ignored.
    void onConnectionDropped(const EntryPointer& entry);
    // Removes one entry (found by identity); a device client's controller is told and its clients updated.
    void removeClient(const EntryPointer& entry);

    // The name of the port whose requests dispatchRequest handles (kHardwareServicePortName unless set). A forward
    // port naming it, or a pipe of one of this server's clients, is refused.
    void setMainPortName(std::string name);
    bool isOwnPortName(const std::string& name) const;

    // Changes the limits on pipe clients for later attaches.
    void setClientLimits(const ClientLimits& limits);

    // A copy of the table in focus order.
    std::vector<EntryPointer> clients() const;
    // Waits until the removals and releases posted so far have run.
    void waitForBackgroundWork();
    // Ends the background work for good: the releases already posted run, removals still waiting and any that a
    // hang-up reports later remove nothing (the server is going), and later releases run on the caller. A derived
    // server calls it first in its destructor, so that no removal calls into it while its own part is torn down.
    void stopBackgroundWork();

protected:
    void connectClient(const std::shared_ptr<ControllerBase>& device, Message& request, const std::string& boundText);
    void subscribeClient(Message& request, const std::string& boundText);
    void connectAccessibilityClient(Message& request);
    // Sends the request to another service's main port and leaves that service's reply in it.
    bool forwardRequest(Message& request, const std::string& portName);

private:
    using EntryList = std::vector<EntryPointer>;

    EntryPointer newEntry(uint32_t kind, uint32_t owner, uint32_t type);
    // The peer attaching a client, its process or its user already holds its share of the clients or of the
    // pending ones, or all clients or all pending ones are taken; the attach reply then names no pipes.
    bool refuseOverPeerLimit(Message& request);
    // The entry's pipe connection, reporting its drops to onConnectionDropped; its request pipe(s) are opened and
    // the entry appended when that worked. False (the reply naming no pipes) when a pipe could not be created.
    bool openPipeClient(const EntryPointer& entry, const std::string& baseName, Message& request,
                        MessageHandler requestHandler, MessageHandler midiHandler, uint32_t bufferSize);
    void appendEntry(const EntryPointer& entry);
    MessageHandler clientHandlerFor(const EntryPointer& entry);
    MessageHandler subscriberHandlerFor(const EntryPointer& entry);
    DropCallback dropHandlerFor(const EntryPointer& entry);
    // Collects the device's device clients in table order under the lock, then calls the function for each.
    void forEachEntryOfDevice(const ControllerBase* device, const std::function<void(const EntryPointer&)>& function);
    std::shared_ptr<Connection> connectionOf(const EntryPointer& entry) const;
    ClientProperties propertiesOf(const EntryPointer& entry) const;
    // Changes the entry's properties under the lock; a device client's controller then gets the new copy.
    void changeProperties(const EntryPointer& entry, const std::function<void(ClientProperties&)>& change);
    void releaseLater(std::shared_ptr<Connection> connection);
    bool handleDeviceCommandOnMainPort(Message& request);
    void answerPing(const EntryPointer& entry, const Message& ping);
    void logPing(const EntryPointer& entry, const Message& answer);
    bool confirmConnection(Message& request, const EntryPointer& entry, bool deviceClient);
    // The requests of the pipe session that every kind of client sends: keep-alive, confirmation, detach.
    bool handleSessionRequest(Message& request, const EntryPointer& entry, bool deviceClient);
    void sendDeviceList(const EntryPointer& entry);
    // The peer whose request this thread handles may act for the entry's client; a refusal is logged.
    bool mayActFor(const EntryPointer& entry) const;
    // The same for the device's client with that client number; true when the device has none.
    bool mayActForClientNumber(const ControllerBase* device, uint32_t clientNumber) const;

    std::shared_ptr<DeviceManager> m_deviceManager;
    const std::optional<ServerModule> m_module;
    const FamilyTable m_families;
    // Watches the clients' notification pipes; stopped once the connections of the table are released.
    std::unique_ptr<Platform::PipeHangupWatcher> m_hangupWatcher;
    mutable std::recursive_mutex m_tableMutex;
    std::deque<EntryPointer> m_clients;
    mutable std::mutex m_mainPortNameMutex;
    std::string m_mainPortName = kHardwareServicePortName;
    std::mutex m_logPathMutex;
    std::string m_logFilePath;
    std::atomic<uint32_t> m_unnamedCounter{0}; // main-port requests may run side by side
    ClientLimits m_limits;                     // guarded by the table lock
    bool m_refusingOverLimit = false;          // a run of refusals is logged once; guarded by the table lock
    std::atomic<size_t> m_pendingReleases{0};  // connections posted to the worker and not yet released
    std::atomic<bool> m_stopping{false};       // stopBackgroundWork began: removals are dropped
    std::unique_ptr<Platform::TaskThread> m_worker;
};

} // namespace OV::QHL2::SERVER

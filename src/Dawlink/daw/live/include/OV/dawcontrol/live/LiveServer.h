#pragma once

// The DAW server through which one keyboard talks to Live's control script over OSC on the local host. It
// receives on one fixed port and sends to the next (7575/7576; 7579/7580 for the groove box MK3, so that both can
// be linked at once), pings the script every 22 ticks, creates the in-process Live client when a "/script/pong"
// arrives and removes it on "/script/shutdown" or after a long silence. Every other OSC message goes to the client
// while there is one. The server holds a share of the agent's service thread: its tick, and its client's OSC handlers
// and tick, run there (checked in debug builds).

#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/live/OSCEndpoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace OV::dawcontrol {
class ServiceThread;
} // namespace OV::dawcontrol

namespace OV::dawcontrol::live {

// The port the server receives on and the port it sends to, both on 127.0.0.1.
struct LivePorts {
    uint16_t receive;
    uint16_t send;
};

class LiveServer final : public DawControlServer {
public:
    using ClientForwarder = std::function<void(const osc::ReceivedMessage&)>;

    static constexpr uint32_t kPingInterval = 22;     // ticks from one ping to the next
    static constexpr uint32_t kStartCountdown = 5000; // the countdown before the first pong
    static constexpr uint32_t kPongCountdown = 10000; // non-ping ticks a pong keeps the client
    static constexpr uint16_t kReceivePort = 7575;
    static constexpr uint16_t kSendPort = 7576;
    static constexpr uint16_t kGrooveBoxReceivePort = 7579;
    static constexpr uint16_t kGrooveBoxSendPort = 7580;

    // Chooses the ports from the handle's controller type and opens the receiving end; a port that cannot be
    // bound is logged once and leaves the server deaf (it still pings).
    explicit LiveServer(IControllerHandle& handle);
    // The same on other ports (tests, and a second agent beside a running one).
    LiveServer(IControllerHandle& handle, LivePorts ports);
    ~LiveServer() override;

    // 7579/7580 for the groove box MK3 (type 4), 7575/7576 for every other controller type.
    static LivePorts portsFor(int32_t controllerType);

    // The link is made by "/script/pong" only: starting, stopping and resetting the device change nothing.
    void connect() override {}
    void disconnect() override {}
    void clearClient() override {}
    void removeClient(uint64_t clientId) override;
    bool hasClient() override;
    bool isActive() override;
    bool onMidiFromDaw(std::span<const uint8_t> bytes) override;
    // Every 40 ms on the service thread: counts towards the next ping or sends it, counts the link's liveness
    // down while a client exists, then handles every OSC message that arrived since the last tick.
    void tick() override;
    // The device's client whose owner word is 'Live'; 0 when there is none.
    uint64_t registerClient() override;

    // The receiving end's message handler.
    void onOscMessage(const osc::ReceivedMessage& message);

    // While one lives (the tick's drain of the receiver), the forwarder's lock is taken at the first message for
    // the client and kept until the next script message or the batch's end: one lock a drain instead of one a
    // message. A client destroyed on another thread meanwhile waits for the drain.
    class ForwardingBatch {
    public:
        explicit ForwardingBatch(LiveServer& server);
        ~ForwardingBatch();
        ForwardingBatch(const ForwardingBatch&) = delete;
        ForwardingBatch& operator=(const ForwardingBatch&) = delete;

    private:
        LiveServer& m_server;
    };
    // Creates (true) or removes (false) the Live client; both tell the device's clients that the list of
    // instances changed ('VNf' 'INST' 'Updt').
    void setConnected(bool connect);

    // For the Live client.
    OSCSender& sender() { return m_sender; }
    IControllerHandle& handle() { return controllerHandle(); }
    // The thread the server's tick and the client's handlers and tick run on.
    ServiceThread& serviceThread() { return *m_serviceThread; }
    // The client's dispatcher, and what ends its part of a forwarding batch.
    void setClientForwarder(ClientForwarder forwarder, std::function<void()> batchEnd = {});
    void clearClientForwarder();
    bool hasClientForwarder();
    // Inside a forwarding batch (on the thread that drains).
    bool isBatching() const { return m_batching; }

    uint16_t receivePort() const { return m_receivePort; }
    uint16_t sendPort() const { return m_sendPort; }
    uint32_t livenessCountdown() const { return m_livenessCountdown; }
    bool isReceiving() const { return m_receiver.isOpen(); }

private:
    void notifyInstanceListChanged();
    void releaseBatchHold();

    std::shared_ptr<ServiceThread> m_serviceThread;
    uint16_t m_receivePort;
    uint16_t m_sendPort;
    OSCSender m_sender;
    OSCClient m_receiver;
    // The client's dispatcher; set while a Live client exists. Its own lock, held while a message is forwarded,
    // so that a client destroyed on another thread waits for the message it is handling.
    std::mutex m_forwarderLock;
    std::unique_lock<std::mutex> m_batchHold{m_forwarderLock, std::defer_lock};
    bool m_batching = false;
    ClientForwarder m_clientForwarder;
    std::function<void()> m_clientBatchEnd;
    uint32_t m_pingCounter = 0;
    uint32_t m_livenessCountdown = kStartCountdown;
};

} // namespace OV::dawcontrol::live

/*
 * Keeps the link to Live over OSC: tick() sends a ping at intervals and processes what has
 * arrived, and onOscMessage() turns the answers into link changes or hands them to the client's
 * forwarder. A pong builds a LiveClient when no forwarder is installed; a shutdown message or a
 * countdown that runs out removes it. m_serverLock covers link changes, while m_forwarderLock
 * covers the forwarder and its batch end, so that the messages of one tick can share a single
 * hold.
 */
#include "OV/dawcontrol/live/LiveServer.h"

#include "LiveLinkCodes.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/live/LiveClient.h"

#include "OV/GP/Check.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <cstring>

namespace OV::dawcontrol::live {

namespace {

using QHL2::makeFourCC;

constexpr uint32_t kInstanceListKey = makeFourCC('I', 'N', 'S', 'T');
constexpr uint32_t kInstanceListChanged = makeFourCC('U', 'p', 'd', 't');

uint64_t liveClientId(IControllerHandle& handle) {
    return handle.findClientId(
        [](const QHL2::SERVER::ClientProperties& properties) { return properties.owner == ClientCode::LiveOwner; });
}

} // namespace

LiveServer::LiveServer(IControllerHandle& handle) : LiveServer(handle, portsFor(handle.controllerType())) {}

LiveServer::LiveServer(IControllerHandle& handle, LivePorts ports)
    : DawControlServer(handle), m_serviceThread(ServiceThread::instance()), m_receivePort(ports.receive),
      m_sendPort(ports.send), m_sender(loopbackDestination(m_sendPort)),
      m_receiver([this](const osc::ReceivedMessage& message) { onOscMessage(message); }, {}) {
    // A port that cannot be bound is logged by the receiver; the server goes on pinging and never links.
    static_cast<void>(m_receiver.open(m_receivePort));
}

LivePorts LiveServer::portsFor(int32_t controllerType) {
    if (controllerType == kControllerTypeBrakkaMK3)
        return {kGrooveBoxReceivePort, kGrooveBoxSendPort};
    return {kReceivePort, kSendPort};
}

LiveServer::~LiveServer() {
    clearClientForwarder();
}

// An id other than the current one is ignored, so a late removal cannot clear a newer client.
void LiveServer::removeClient(uint64_t clientId) {
    if (clientId == this->clientId())
        setClientId(0);
}

bool LiveServer::hasClient() {
    return clientId() != 0;
}

bool LiveServer::isActive() {
    return clientId() != 0;
}

bool LiveServer::onMidiFromDaw(std::span<const uint8_t> bytes) {
    static_cast<void>(bytes);
    return false;
}

// One tick in kPingInterval sends the ping; the others run the countdown. After a pong,
// kPongCountdown such ticks bring it to zero and the next one drops the link.
void LiveServer::tick() {
    OV_DCHECK_RUNS_ON(*m_serviceThread);
    if (m_pingCounter < kPingInterval - 1) {
        ++m_pingCounter;
        if (clientId() != 0) {
            if (m_livenessCountdown == 0)
                setConnected(false);
            else
                --m_livenessCountdown;
        }
    } else {
        m_sender.sendAddress("/script/ping");
        m_pingCounter = 0;
    }
    const ForwardingBatch batch(*this);
    m_receiver.processOscPackets();
}

LiveServer::ForwardingBatch::ForwardingBatch(LiveServer& server) : m_server(server) {
    m_server.m_batching = true;
}

// The flag falls before the hold is released, so a message that arrives outside a batch takes the
// lock for itself.
LiveServer::ForwardingBatch::~ForwardingBatch() {
    m_server.m_batching = false;
    m_server.releaseBatchHold();
}

void LiveServer::releaseBatchHold() {
    if (!m_batchHold.owns_lock())
        return;
    // Runs while the lock is still held, so the forwarder and its batch end cannot be replaced in
    // between.
    if (m_clientBatchEnd)
        m_clientBatchEnd();
    m_batchHold.unlock();
}

uint64_t LiveServer::registerClient() {
    return liveClientId(controllerHandle());
}

void LiveServer::onOscMessage(const osc::ReceivedMessage& message) {
    const char* address = message.AddressPattern();
    // Only the script's own messages begin "/s"; Live's state messages go straight to the client.
    const bool scriptMessage = address[0] == '/' && address[1] == 's';
    if (scriptMessage && std::strcmp(address, "/script/pong") == 0) {
        releaseBatchHold(); // the client's construction takes the forwarder's lock
        m_livenessCountdown = kPongCountdown;
        // An installed forwarder means the link is already up, and later pongs only refresh the
        // countdown.
        if (!hasClientForwarder())
            setConnected(true);
        return;
    }
    if (scriptMessage && std::strcmp(address, "/script/shutdown") == 0) {
        releaseBatchHold();
        setConnected(false);
        return;
    }
    if (m_batching) {
        // The first message for the client takes the lock and the following ones reuse it, until
        // the tick ends or a pong or shutdown releases it early.
        if (!m_batchHold.owns_lock())
            m_batchHold.lock();
        if (m_clientForwarder)
            m_clientForwarder(message);
        return;
    }
    const std::lock_guard lock(m_forwarderLock);
    if (m_clientForwarder)
        m_clientForwarder(message);
}

void LiveServer::setConnected(bool connect) {
    const std::lock_guard lock(m_serverLock);
    IControllerHandle& handle = controllerHandle();
    if (connect) {
        auto client = std::make_shared<LiveClient>(*this, handle.controllerType());
        handle.setDawClient(std::move(client));
        connectClient();
    } else {
        // The same thread already holds this lock, so m_serverLock has to be recursive.
        const std::lock_guard inner(m_serverLock);
        if (const uint64_t id = liveClientId(handle); id != 0) {
            // The forwarder goes first, so that no further message is passed to a client that is
            // being removed.
            clearClientForwarder();
            handle.removeClient(id);
        }
    }
    // Sent on both paths, even when there was no Live client to remove.
    notifyInstanceListChanged();
}

void LiveServer::notifyInstanceListChanged() {
    QHL2::Message notification(QHL2::Codes::ValueChangedU);
    notification.setWord(QHL2::WordFrame::kSubjectOffset, kInstanceListKey);
    notification.setWord(QHL2::WordFrame::kValueOffset, kInstanceListChanged);
    notification.setRequestSize(QHL2::WordFrame::kSubjectValueSize);
    controllerHandle().sendToClients(notification, 0, 0);
}

// Both callbacks change under one lock, so a run of messages never ends with another client's
// batch end.
void LiveServer::setClientForwarder(ClientForwarder forwarder, std::function<void()> batchEnd) {
    const std::lock_guard lock(m_forwarderLock);
    m_clientForwarder = std::move(forwarder);
    m_clientBatchEnd = std::move(batchEnd);
}

void LiveServer::clearClientForwarder() {
    const std::lock_guard lock(m_forwarderLock);
    m_clientForwarder = nullptr;
    m_clientBatchEnd = nullptr;
}

bool LiveServer::hasClientForwarder() {
    const std::lock_guard lock(m_forwarderLock);
    return static_cast<bool>(m_clientForwarder);
}

} // namespace OV::dawcontrol::live

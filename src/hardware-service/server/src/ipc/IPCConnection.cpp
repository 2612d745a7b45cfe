#include "ipc/IPCConnection.h"

#include "core/ReplyHelpers.h"
#include "core/RequestText.h"
#include "core/ServerTrace.h"
#include "ipc/PeerRights.h"
#include "platform/pipes/PipeHangupWatcher.h"
#include "platform/pipes/PipeSocket.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr size_t kNotificationNameOffset = 28;
constexpr size_t kMaxNotificationNameBytes = Message::kMaxStringCount;

// Creates the pipe and starts its receive thread with the handler; nothing when the pipe cannot be created. With a
// watcher, the thread starts only once the client connected: an attach that nobody follows up costs no thread.
std::shared_ptr<MessageReceivePort> openRequestPort(const std::string& name, uint32_t bufferSize,
                                                    MessageHandler handler, PeerGoneCallback peerGone,
                                                    int acceptTimeoutMs, Platform::PipeHangupWatcher* watcher) {
    auto port = std::make_shared<MessageReceivePort>(name, bufferSize);
    if (!port->open()) {
        serverTrace(kTraceError, "IPC", "%s: Could not create request pipe %s\n", name.c_str());
        return nullptr;
    }
    port->setPeerGoneCallback(std::move(peerGone), acceptTimeoutMs);
    const bool started =
        watcher != nullptr ? port->startWhenPeerArrives(*watcher, std::move(handler)) : port->start(std::move(handler));
    if (!started) {
        return nullptr;
    }
    return port;
}

void closeReceivePort(const std::shared_ptr<MessageReceivePort>& port) {
    if (port) {
        port->stop();
        port->close();
    }
}

} // namespace

IPCConnection::IPCConnection(std::string baseName, std::optional<PeerIdentity> owner,
                             Platform::PipeHangupWatcher* hangups)
    : m_name(std::move(baseName)), m_owner(owner), m_hangups(hangups) {}

IPCConnection::~IPCConnection() {
    std::shared_ptr<MessageSendPort> notificationPort;
    std::shared_ptr<MessageReceivePort> requestPort;
    std::shared_ptr<MessageReceivePort> midiPort;
    {
        std::lock_guard lock(m_mutex);
        m_dropFunction = nullptr;
        notificationPort = std::move(m_notificationPort);
        requestPort = std::move(m_requestPort);
        midiPort = std::move(m_midiPort);
    }
    // The ports go here, outside the lock; a receive port stops and joins its thread on the way. Closing the
    // notification port ends its hang-up watch (waiting for a call that runs now), so no call reaches this object
    // afterwards even while a send still holds the port.
    if (notificationPort) {
        notificationPort->close();
    }
}

bool IPCConnection::openReceivePorts(Message& request, MessageHandler requestHandler, MessageHandler midiHandler,
                                     uint32_t bufferSize) {
    if (isConnected()) {
        return false;
    }
    // The client has the connect time-out to connect its request pipe; the MIDI pipe is connected when it is used.
    auto requestPort = openRequestPort(
        requestPipeName(), bufferSize, std::move(requestHandler), [this] { reportDrop(); }, m_connectTimeoutMs,
        m_hangups);
    std::shared_ptr<MessageReceivePort> midiPort;
    if (requestPort && midiHandler) {
        midiPort = openRequestPort(
            requestPipeName() + "Midi", 0, std::move(midiHandler), [this] { reportDrop(); }, Platform::kWaitForever,
            m_hangups);
    }
    if (!requestPort || (midiHandler && !midiPort)) {
        // Released here: their threads (if any) are joined before this answer goes out.
        requestPort.reset();
        midiPort.reset();
        setReplyPortNames(request, "", "");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_requestPort = std::move(requestPort);
        m_midiPort = std::move(midiPort);
    }
    setReplyPortNames(request, requestPipeName(), notificationPipeName());
    setErrorReply(request, FourCC::True);
    m_protocol.store(request.version());
    return true;
}

bool IPCConnection::connect(Message& request, DropCallback dropHandler) {
    if (isConnected()) {
        return false;
    }
    setBoolReply(request, false);
    const std::optional<std::string> name = receivedText(request, kNotificationNameOffset, kMaxNotificationNameBytes);
    if (!name || *name != notificationPipeName()) {
        serverTrace(kTraceWarning, "IPC", "%s: Refused to connect %s to notification pipe %s\n", m_name.c_str(),
                    name ? name->c_str() : "<unterminated>");
        return false;
    }
    std::string folder;
    {
        std::lock_guard lock(m_mutex);
        if (m_requestPort) {
            folder = m_requestPort->pipeFolder();
        }
    }
    auto port = std::make_shared<MessageSendPort>(*name);
    if (!folder.empty()) {
        port->setPipeFolder(folder); // the client's pipe lives beside its request pipe, in the server's folder
    }
    if (!port->open(std::move(dropHandler))) {
        return false;
    }
    if (const std::optional<PeerIdentity> listener = port->peer(); !isSameUser(listener, m_owner)) {
        serverTrace(kTraceWarning, "IPC", "%s: Refused notification pipe %s created by user %u\n",
                    notificationPipeName().c_str(), listener ? unsigned(listener->uid) : unsigned(-1));
        port->close();
        return false;
    }
    if (m_hangups != nullptr) {
        port->watchPeerHangup(*m_hangups, [this] { reportDrop(); });
    }
    {
        std::lock_guard lock(m_mutex);
        m_notificationPort = std::move(port);
    }
    m_established.store(1);
    setBoolReply(request, true);
    return true;
}

void IPCConnection::close() {
    m_established.store(0);
    std::shared_ptr<MessageSendPort> notificationPort;
    std::shared_ptr<MessageReceivePort> requestPort;
    std::shared_ptr<MessageReceivePort> midiPort;
    {
        std::lock_guard lock(m_mutex);
        notificationPort = std::move(m_notificationPort);
        requestPort = std::move(m_requestPort);
        midiPort = std::move(m_midiPort);
    }
    if (notificationPort) {
        notificationPort->close();
    }
    closeReceivePort(requestPort);
    closeReceivePort(midiPort);
}

bool IPCConnection::write(Message& message) {
    if (!isConnected()) {
        return false;
    }
    std::shared_ptr<MessageSendPort> port;
    {
        std::lock_guard lock(m_mutex);
        port = m_notificationPort;
    }
    if (!port) {
        return false;
    }
    const uint32_t code = message.code();
    if (m_protocol.load() <= kOldProtocolVersion && (code == Codes::DeviceAdded || code == Codes::DeviceRemoved)) {
        const std::string text =
            boundedText(message, Message::kStringOffset, message.recordSize(), Message::kMaxStringCount)
                .value_or(std::string());
        Message converted = protocol2StringNotification(code, message.word(StringFrame::kSecondWordOffset), text);
        return port->send(converted);
    }
    return port->send(message);
}

void IPCConnection::reportDrop() {
    if (m_dropReported.exchange(true)) {
        return;
    }
    serverTrace(kTraceWarning, "IPC", "%s: Connection dropped\n");
    std::function<void()> dropFunction;
    {
        std::lock_guard lock(m_mutex);
        dropFunction = m_dropFunction;
    }
    if (dropFunction) {
        dropFunction();
    }
}

void IPCConnection::onConnectionDropped() {
    reportDrop();
    close();
}

void IPCConnection::setDropFunction(std::function<void()> function) {
    std::lock_guard lock(m_mutex);
    m_dropFunction = std::move(function);
}

} // namespace OV::QHL2::SERVER

/*
 * Links a client to the hardware service over named ports and carries its messages afterwards.
 * connect runs handshake, which asks the service for its version, starts the service if nobody
 * answers, sends the caller's request to the main port, opens the ports named in the reply and
 * confirms the link. From then on sendMessage routes each message to the request or MIDI port,
 * converting it when the service speaks an older protocol. m_portMutex guards the port pointers
 * and the drop callback, while the atomic m_connected decides whether messages are accepted. A
 * link ends through disconnect, through a drop reported by a port, or in the destructor.
 */
#include "OV/QHL2/Connection.h"

#include "IPCLog.h"

#include "OV/GP/Registry.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/servicelaunch/ServiceLauncher.h"

#include <algorithm>

namespace OV::QHL2 {

namespace {

constexpr const char* kServiceProgramSetting = "HardwareServiceProgram";
constexpr const char* kServiceProgramFile = "devicehost";

// The hardware service's program: the setting, else the service binary beside the running program.
class DefaultServiceLauncher : public Platform::ServiceLauncher {
public:
    GP::Status startService(const std::string& serviceName) override {
        std::string program;
        GP::registryGetStringOr(kServiceProgramSetting, Platform::runningProgramFolder() + "/" + kServiceProgramFile,
                                program, GP::kRegistryScopeUserThenMachine);
        return Platform::SystemServiceLauncher(program).startService(serviceName);
    }
};

// The port's listener is the service: its account, the super-user or this user (see Platform::isServicePeer).
bool isServicePort(const MessageSendPort& port) {
    // Without peer details the port counts as foreign and the answer is false.
    const std::optional<PeerIdentity> peer = port.peer();
    return peer && Platform::isServicePeer({peer->pid, peer->uid, peer->gid});
}

// An empty name selects the hardware service's own port. Resolving it in the constructor matters
// later, because startHardwareService compares the stored name with that constant.
std::string resolvedPortName(std::string name) {
    return name.empty() ? std::string(kHardwareServicePortName) : name;
}

} // namespace

const std::string& agentPortName() {
    static const std::string name = "com.orvanta.Dawlink";
    return name;
}

// The function-local static is built on first use and shared by every connection that has no
// launcher of its own.
Platform::ServiceLauncher& defaultServiceLauncher() {
    static DefaultServiceLauncher launcher;
    return launcher;
}

// Returns nothing: a failed start is logged and shows up in handshake when the connection request
// finds no listener. A null launcher selects the default one.
void startHardwareService(const std::string& portName, Platform::ServiceLauncher* launcher) {
    // A connection made for another port name never starts the service, since the service would
    // not be the listener on that port.
    if (portName != kHardwareServicePortName) {
        ipcLog(kLogDetail, "%s: Unable to start service for connection port %s\n", portName.c_str());
        return;
    }
    Platform::ServiceLauncher& starter = launcher != nullptr ? *launcher : defaultServiceLauncher();
    if (const GP::Status started = starter.startService(kHardwareServiceName); !started) {
        ipcLog(kLogDetail, "%s: Cannot start %s (GetLastError() == %dL)\n", kHardwareServiceName,
               started.error().errorNumber());
    }
}

// Accepts what handshake leaves in m_lastError, which is either an ErrorCode set here or the raw
// status from the server's reply. A status outside the list therefore ends in the default text,
// while 0 and FourCC::True mean success and give an empty string.
std::string IPCConnection::errorText(uint32_t code) {
    switch (code) {
    case 0:
    case FourCC::True:
        return {};
    case ErrorCode::Communication:
        return "An error occured in the communication between the Orvanta Hardware Controller Support and this "
               "application.\nPlease restart the application or the computer or contact the Orvanta support team.";
    case ErrorCode::UnknownController:
        return "The installed version of the Orvanta Hardware Controller Support does not recognize your hardware "
               "controller.\nPlease install the latest update.";
    case ErrorCode::UnknownRole:
        return "The installed version of the Orvanta Hardware Controller Support does not recognize this "
               "application.\nPlease install the latest application update.!";
    case ErrorCode::ObsoleteApi:
        return "The installed version of the Orvanta Hardware Controller Support does no longer support this "
               "application.\nPlease install the latest application update.";
    case ErrorCode::ServiceNotFound:
        return "The Orvanta Hardware Controller Support is not running.\nPlease install the latest update.";
    case ErrorCode::UnsupportedApi:
        return "The installed version of the Orvanta Hardware Controller Support seems to be outdated.\nPlease "
               "install the latest update.";
    case ErrorCode::VersionTooOld:
        return "This application requires a newer version of the Orvanta Hardware Controller Support.\nPlease "
               "install the latest update.";
    default:
        return "An unknown error occured when trying to connect to the Orvanta Hardware Controller Support.";
    }
}

IPCConnection::IPCConnection(std::string mainPortName) : m_mainPortName(resolvedPortName(std::move(mainPortName))) {}

IPCConnection::~IPCConnection() {
    closePorts();
}

void IPCConnection::setServiceLauncher(std::shared_ptr<Platform::ServiceLauncher> launcher) {
    m_launcher = std::move(launcher);
}

// ---------------------------------------------------------------------------------------------------------------
// Handshake

bool IPCConnection::queryServiceVersion(uint32_t& serviceVersion, uint32_t& protocolVersion) {
    Message query(Codes::ServiceVersion);
    query.setRequestSize(4);
    query.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kReplySize);
    query.setWord(VersionFrame::kProtocolOffset,
                  kOldProtocolVersion); // kept when the server answers the version word alone
    // A linked connection asks over its request port first. Before the link exists, or if that
    // send fails, the query goes to the main port by name.
    bool answered = isConnected() && sendMessage(query);
    if (!answered) {
        answered = Message::sendToNamedPort(query, m_mainPortName);
    }
    if (!answered) {
        return false;
    }
    serviceVersion = query.word(VersionFrame::kServiceVersionOffset);
    protocolVersion = query.word(VersionFrame::kProtocolOffset);
    return true;
}

// Rewrites a current-format connection request for an older server, and returns false when the
// request has no older form. Nothing is changed when the server is current or the request is
// already in another version.
bool IPCConnection::adaptRequest(Message& request) const {
    if (m_protocol.load() >= kProtocolVersion || request.version() != kProtocolVersion) {
        return true;
    }
    switch (request.code()) {
    case Codes::AttachDevice:
        // The count comes from the message itself, so it is capped at kMaxNameCount before the
        // name is read back and stored again as UTF-16.
        request.setNameUTF16(request.textAt(
            Message::kNameOffset, std::min<size_t>(request.word(Message::kNameCountOffset), Message::kMaxNameCount)));
        return true;
    case Codes::SubscribeArrivals:
        request.setVersion(kOldProtocolVersion);
        return true;
    default: // 'DC' and anything else cannot be carried to an older server
        return false;
    }
}

// Returns false at once if a link exists, leaving that link untouched. Otherwise the request is
// modified in place: it may be re-encoded, and it receives the server's reply.
bool IPCConnection::connect(Message& request, MessageHandler handler, DropCallback onDrop, bool withMidiPort) {
    if (isConnected()) {
        return false;
    }
    // Clears what an earlier attempt left behind, so that the error and protocol belong to this
    // attempt.
    m_lastError.store(0);
    m_protocol.store(kOldProtocolVersion);
    bool linked = false;
    try {
        linked = handshake(request, handler, withMidiPort);
    } catch (...) {
        m_connected.store(false);
        linked = false;
    }
    if (linked) {
        std::lock_guard lock(m_portMutex);
        m_onDrop = std::move(onDrop);
    } else {
        // handshake returns early from several places without cleaning up; this call closes
        // whatever ports it had already stored.
        close();
    }
    return linked;
}

bool IPCConnection::handshake(Message& request, const MessageHandler& handler, bool withMidiPort) {
    uint32_t serviceVersion = 0;
    uint32_t protocol = kOldProtocolVersion;
    if (!queryServiceVersion(serviceVersion, protocol)) {
        startHardwareService(m_mainPortName, m_launcher.get());
        // The result is ignored on purpose. If the service still does not answer, protocol keeps
        // the old version and sending the request below reports ServiceNotFound.
        queryServiceVersion(serviceVersion, protocol);
    }
    m_protocol.store(protocol);
    if (!adaptRequest(request)) {
        return false;
    }

    if (!Message::sendToNamedPort(request, m_mainPortName)) {
        m_lastError.store(ErrorCode::ServiceNotFound);
        ipcLog(kLogError, "%s: Unable to send message to connection port\n");
        return false;
    }
    if (request.replyStatus() != FourCC::True) {
        m_lastError.store(request.replyStatus());
        ipcLog(kLogWarning, "%s: Server rejected connection request\n");
        return false;
    }
    // The server chooses both port names for this client. The MIDI port's name is derived from the
    // first: a request port "X" gives "XMidi".
    const std::string requestName = request.replySendPortName();
    const std::string notificationName = request.replyReceivePortName();
    auto dropped = [this](uint64_t value) { onConnectionDropped(value); };

    // The result of opening is not looked at here: a request port that did not open fails the confirmation.
    auto requestPort = std::make_shared<MessageSendPort>(requestName);
    if (requestPort->open(dropped) && !isServicePort(*requestPort)) {
        ipcLog(kLogError, "%s: Refused port %s: it was created by user %u, not by the service\n", requestName.c_str(),
               unsigned(requestPort->peer().value_or(PeerIdentity{}).uid));
        // Closing the refused port makes the confirmation fail further down, so the attempt ends
        // with a Communication error rather than a link.
        requestPort->close();
    }
    std::shared_ptr<MessageSendPort> midiPort;
    if (withMidiPort) {
        midiPort = std::make_shared<MessageSendPort>(requestName + "Midi");
        midiPort->open(dropped);
    }
    auto receivePort = std::make_shared<MessageReceivePort>(notificationName, kDefaultReceiveBufferLength);
    // The notification pipe goes where the server keeps this client's request pipe, so that the server finds it.
    receivePort->setPipeFolder(requestPort->pipeFolder());
    {
        // The ports are stored before the remaining steps can fail, so that close in connect finds
        // and shuts them.
        std::lock_guard lock(m_portMutex);
        m_requestPort = requestPort;
        m_midiPort = midiPort;
        m_receivePort = receivePort;
    }
    if (!receivePort->open()) {
        m_lastError.store(ErrorCode::Communication);
        ipcLog(kLogError, "%s: Unable to create port %s\n", notificationName.c_str());
        return false;
    }
    // The notification port is open and being read before the confirmation tells the server its
    // name, so notifications sent right after it have a reader.
    receivePort->start(handler);

    Message confirm;
    confirm.initWithString(Codes::ConfirmConnection, notificationName);
    confirm.setReply(WordFrame::kStatusOffset, WordFrame::kWordSize);
    // Sent straight through the port, because sendMessage refuses everything until m_connected is
    // set, and that happens only once the server has answered true.
    if (requestPort->send(confirm) && confirm.isTrue()) {
        m_connected.store(true);
        return true;
    }
    m_lastError.store(ErrorCode::Communication);
    ipcLog(kLogError, "%s: Unable to establish connection with port %s\n", notificationName.c_str());
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Linked operation

bool IPCConnection::sendMessage(Message& message) {
    if (!isConnected()) {
        return false;
    }
    std::shared_ptr<MessageSendPort> requestPort;
    std::shared_ptr<MessageSendPort> midiPort;
    bool hasReceivePort;
    {
        // The pointers are copied under the lock and used after it is released. The copies keep
        // the ports alive if another thread closes the link meanwhile, and a drop reported during
        // the send can take the same mutex in onConnectionDropped without deadlock.
        std::lock_guard lock(m_portMutex);
        requestPort = m_requestPort;
        midiPort = m_midiPort;
        hasReceivePort = m_receivePort != nullptr;
    }
    // MIDI messages skip the receive-thread check and the conversion below. Without a MIDI port
    // they take the ordinary route through the request port.
    if (message.code() == Codes::Midi && midiPort) {
        return midiPort->send(message);
    }
    if (message.expectsReply() && isReceiveThread() && hasReceivePort) {
        return false; // the server may be waiting for this very thread
    }
    const bool reencoded = m_protocol.load() < kProtocolVersion && message.version() == kProtocolVersion;
    // The version query keeps its format, since it is what finds out which protocol the server
    // speaks.
    if (reencoded && message.code() != Codes::ServiceVersion) {
        message.setVersion(kOldProtocolVersion);
        if (message.code() == Codes::ClientName) {
            const std::string name = message.stringField();
            if (!name.empty()) {
                message.setStringUTF16(name);
            }
        }
    }
    if (!requestPort || !requestPort->send(message)) {
        return false; // after a drop this connection may be gone: nothing of it is used here
    }
    if (reencoded && message.code() == Codes::ClientNameByIndex) {
        // The older server answers with UTF-16 text. It is turned back into UTF-8 and the version
        // restored, so the caller reads the reply as if the server were current.
        const std::string text = message.stringFieldUTF16();
        if (!text.empty()) {
            message.setReplyStringUTF8(text);
        }
        message.setVersion(kProtocolVersion);
    }
    return true;
}

// The detach message must go out before close, because sendMessage refuses once m_connected is
// cleared. Its result is ignored: the link is closed either way.
void IPCConnection::disconnect() {
    if (!isConnected()) {
        return;
    }
    Message detach(Codes::Detach);
    detach.setRequestSize(4);
    detach.setReply(Message::kPayloadOffset, 0);
    sendMessage(detach);
    close();
}

void IPCConnection::onConnectionDropped(uint64_t value) {
    ipcLog(kLogWarning, "%s: Connection dropped\n");
    // The exchange lets exactly one thread see true. During the handshake the flag is still false,
    // so a port lost then is not reported through the callback. The ports themselves stay in place
    // until closed or replaced.
    const bool wasConnected = m_connected.exchange(false);
    DropCallback onDrop;
    {
        std::lock_guard lock(m_portMutex);
        // Copied so that the callback runs without m_portMutex held and can call back into this
        // connection.
        onDrop = m_onDrop;
    }
    // Only the first drop of a link is reported, even when several threads find the pipe broken at once. The
    // callback may release this connection: it is the last thing done here.
    if (wasConnected && onDrop) {
        onDrop(value);
    }
}

void IPCConnection::close() {
    m_connected.store(false);
    closePorts();
}

// Can be called repeatedly: moving the pointers out leaves the members null, so a second call
// finds nothing to close. Ports are closed after the lock is released, so a port callback that
// needs m_portMutex is not blocked by this thread.
void IPCConnection::closePorts() {
    std::shared_ptr<MessageSendPort> requestPort;
    std::shared_ptr<MessageSendPort> midiPort;
    std::shared_ptr<MessageReceivePort> receivePort;
    {
        std::lock_guard lock(m_portMutex);
        requestPort = std::move(m_requestPort);
        midiPort = std::move(m_midiPort);
        receivePort = std::move(m_receivePort);
    }
    if (requestPort) {
        requestPort->close();
    }
    if (midiPort) {
        midiPort->close();
    }
    if (receivePort) {
        receivePort->stop();
        receivePort->close();
    }
}

} // namespace OV::QHL2

/*
 * Implements the public side of the ports: one-shot calls that connect to a named pipe by
 * themselves, and send and receive ports that leave the socket and the thread to the OSImpl behind
 * m_impl. A send checks that request and reply lie inside the message's record, then passes raw
 * pointers down. On the receiving side open needs a buffer, start stores the handler and launches
 * the loop, and the loop fills the buffer and calls onMessage or the function from
 * separateHandler. A handler may destroy its own port, so what runs after it uses locals or asks a
 * DestroyedWatch first.
 */
#include "OV/QHL2/IPCPort.h"

#include "IPCLog.h"
#include "IPCPortOSImpl.h"

#include "platform/pipes/PipeFolder.h"

#include <algorithm>

namespace OV::QHL2 {

namespace {

using Platform::PipeStatus;

// Points a port's destroyed-watch at a flag for the length of one handler call; the port's destructor sets it.
class DestroyedWatch {
public:
    // The flag lives in the stack frame that calls the handler, so it can still be read after the
    // port is gone.
    explicit DestroyedWatch(bool*& watch) : m_watch(watch) { m_watch = &m_destroyed; }
    ~DestroyedWatch() {
        if (!m_destroyed) {
            m_watch = nullptr;
        }
    }
    DestroyedWatch(const DestroyedWatch&) = delete;
    DestroyedWatch& operator=(const DestroyedWatch&) = delete;
    bool destroyed() const { return m_destroyed; }

private:
    bool*& m_watch; // a member of the port: not touched once the port is gone
    bool m_destroyed = false;
};

// A reply area [offset, offset + size) that lies inside the record.
bool fitsRecord(const Message& message, size_t offset, size_t size) {
    // Subtracting from recordSize cannot wrap once the first test has passed, while offset + size
    // could. With a record of 100 bytes, offset 90 and size 20 fail because 20 > 10; offset 100
    // with size 0 passes.
    return offset <= message.recordSize() && size <= message.recordSize() - offset;
}

// The request bytes from the id on lie inside the record.
bool requestFits(const Message& message) {
    return message.requestSize() != 0 && fitsRecord(message, Message::kIdOffset, message.requestSize());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// One-shot calls

bool callNamedPort(std::string_view portName, const uint8_t* request, size_t requestSize, uint8_t* reply,
                   size_t replySize) {
    const std::string name(portName.empty() ? std::string_view(kHardwareServicePortName) : portName);
    const std::string folder = Platform::findPipeFolder(name);
    const auto path = Platform::pipeSocketPath(folder, name);
    // Failures that go through here log the path, or folder and name when no path could be built.
    // The error value reaches the log but not the caller, who gets false.
    auto fail = [&](int error) {
        const std::string shown = path ? *path : folder + "/" + name;
        ipcLog(kLogWarning, "%s: Error sending message to %s (GetLastError() == %luL)\n", shown.c_str(),
               (unsigned long)error);
        return false;
    };
    if (!path) {
        return fail(EINVAL);
    }
    if (request == nullptr || requestSize == 0) {
        return fail(EINVAL);
    }
    Platform::PipeConnection connection;
    Platform::PipeResult result = connection.connect(*path, kReplyTimeoutMs);
    if (!result.ok()) {
        return fail(result.error);
    }
    // Members of the pipe group may place sockets in the shared folder: a main port is only spoken to when the
    // services' account, the super-user or this very user listens on it.
    if (const Platform::PeerCredentials listener = connection.peerCredentials(); !Platform::isServicePeer(listener)) {
        ipcLog(kLogError,
               "%s: Refused port %s: it was created by user %u, neither the services' account, root nor this user\n",
               path->c_str(), unsigned(listener.uid));
        return false;
    }
    static_cast<void>(connection.setBlockingReads(kReplyTimeoutMs)); // else the reply's read polls first
    result = connection.writeFrame(request, requestSize, kReplyTimeoutMs);
    if (!result.ok()) {
        return fail(result.error);
    }
    // Without a reply area the call ends once the frame is written, so true says nothing about how
    // the peer took it.
    if (reply == nullptr || replySize == 0) {
        return true;
    }
    // The listening peer answers and disconnects; its answer stays readable after it went away. A peer that went
    // away without answering leaves no reply, which fails the call.
    result = connection.readFrame(reply, replySize, kReplyTimeoutMs);
    if (!result.ok()) {
        // A close without an error number would be logged as error 0, so it is reported as
        // ENOTCONN.
        return fail(result.status == PipeStatus::Closed && result.error == 0 ? ENOTCONN : result.error);
    }
    return true;
}

// The reply is written into the message's own record at replyOffset. It may overlap the request,
// because callNamedPort has written the whole request before it reads.
bool Message::sendToNamedPort(Message& message, std::string_view portName) {
    if (!requestFits(message)) {
        return false;
    }
    uint8_t* reply = nullptr;
    const size_t replySize = message.replySize();
    if (replySize != 0) {
        if (!fitsRecord(message, message.replyOffset(), replySize)) {
            return false;
        }
        reply = message.data() + message.replyOffset();
    }
    return callNamedPort(portName, message.data() + kIdOffset, message.requestSize(), reply, replySize);
}

// ---------------------------------------------------------------------------------------------------------------
// IPCPort

IPCPort::IPCPort(std::string name) : m_impl(std::make_shared<OSImpl>(this, name)), m_name(std::move(name)) {}

// A receive port's destructor has called stop by now, so the state is idle and the handle closes
// here. A receive thread whose handler released the port still holds a reference to the OSImpl;
// detaching tells it that the port is gone.
IPCPort::~IPCPort() {
    if (m_impl->state() == kPortIdle) {
        m_impl->closeHandle();
    }
    m_impl->detachOwner();
}

void IPCPort::setPipeFolder(std::string folder) {
    m_impl->setFolder(std::move(folder));
}

std::string IPCPort::pipeFolder() const {
    return m_impl->folder();
}

bool IPCPort::isOpen() const {
    return m_impl->isOpen();
}

// Leaves the pipe open while a receive loop runs: closeHandle gives up unless the state is
// kPortIdle.
void IPCPort::close() {
    m_impl->closeHandle();
}

// ---------------------------------------------------------------------------------------------------------------
// Send ports

IPCSendPort::IPCSendPort(std::string name) : IPCPort(std::move(name)) {}

IPCSendPort::~IPCSendPort() = default;

bool IPCSendPort::open(DropCallback onDrop) {
    m_onDrop = std::move(onDrop);
    return m_impl->openPipe();
}

bool IPCSendPort::send(Message& message) {
    if (!m_impl->isOpen()) {
        return false;
    }
    bool sent = false;
    if (requestFits(message)) {
        uint8_t* reply = nullptr;
        const size_t replySize = message.replySize();
        if (replySize == 0 || fitsRecord(message, message.replyOffset(), replySize)) {
            if (replySize != 0) {
                reply = message.data() + message.replyOffset();
            }
            sent = m_impl->writeAndWait(message.data() + Message::kIdOffset, message.requestSize(), reply, replySize);
        }
    }
    // The dropped flag stays set until the pipe is opened again, so a further send on the same
    // connection calls back again.
    if (m_impl->isDropped() && m_onDrop) {
        // The callback may release this port; nothing of it is used afterwards.
        const DropCallback onDrop = m_onDrop;
        onDrop(0);
    }
    return sent;
}

bool IPCSendPort::watchPeerHangup(Platform::PipeHangupWatcher& watcher, std::function<void()> onHangup) {
    return m_impl->watchPeerHangup(watcher, std::move(onHangup));
}

bool IPCSendPort::isDropped() const {
    return m_impl->isDropped();
}

std::optional<PeerIdentity> IPCSendPort::peer() const {
    return m_impl->connectedPeer();
}

MessageSendPort::MessageSendPort(std::string name) : IPCSendPort(std::move(name)) {}

MessageSendPort::~MessageSendPort() = default;

// ---------------------------------------------------------------------------------------------------------------
// Receive ports

IPCReceivePort::IPCReceivePort(std::string name, bool listening) : IPCPort(std::move(name)), m_listening(listening) {}

IPCReceivePort::~IPCReceivePort() {
    // Not null when the destructor runs inside a handler of this port, further up the same stack;
    // onMessage then returns without touching the port.
    if (m_destroyedWatch != nullptr) {
        *m_destroyedWatch = true;
    }
    stop();
}

bool IPCReceivePort::open() {
    // close clears the buffer, so a port has to be given one again before it is reopened.
    if (m_buffer == nullptr || m_bufferLength == 0) {
        return false;
    }
    return createPipe();
}

bool IPCReceivePort::createPipe() {
    return m_impl->createPipe();
}

bool IPCReceivePort::start(MessageHandler handler) {
    // Shared, so that a running call or a queued job keeps the handler alive after the port has
    // dropped it.
    m_handler = std::make_shared<const MessageHandler>(std::move(handler));
    if (!m_impl->isOpen()) {
        return false;
    }
    m_rawHandler = nullptr;
    m_impl->startReceiveThread(m_impl, m_listening);
    return true;
}

bool IPCReceivePort::startWhenPeerArrives(Platform::PipeHangupWatcher& watcher, MessageHandler handler) {
    m_handler = std::make_shared<const MessageHandler>(std::move(handler));
    if (m_listening || !m_impl->isOpen()) {
        return false;
    }
    m_rawHandler = nullptr;
    return m_impl->startOnPeerArrival(m_impl, watcher);
}

void IPCReceivePort::setPeerGoneCallback(PeerGoneCallback callback, int acceptTimeoutMs) {
    m_impl->setPeerGoneCallback(std::move(callback), acceptTimeoutMs);
}

void IPCReceivePort::setConcurrentRequests(size_t limit) {
    m_impl->setConcurrentRequests(limit);
}

void IPCReceivePort::setQuickRequests(RequestFilter quick) {
    m_impl->setQuickRequests(std::move(quick));
}

void IPCReceivePort::stop() {
    m_impl->stopReceiveThread();
}

void IPCReceivePort::close() {
    if (m_impl->state() == kPortIdle) {
        m_impl->closeHandle();
    }
    m_buffer = nullptr;
    m_bufferLength = 0;
}

int IPCReceivePort::state() const {
    return m_impl->state();
}

bool IPCReceivePort::onMessage(size_t bytesRead, const uint8_t*& reply, size_t& replyLength) {
    reply = nullptr;
    replyLength = 0;
    if (!m_rawHandler) {
        return false;
    }
    // A copy, since destroying the port from inside the handler would otherwise destroy the
    // function that is running.
    const RawHandler handler = m_rawHandler;
    DestroyedWatch watch(m_destroyedWatch);
    const bool handled = handler(bytesRead, reply, replyLength);
    if (watch.destroyed()) {
        reply = nullptr; // pointed into the port that is gone
        replyLength = 0;
    }
    return handled;
}

MessageReceivePort::MessageReceivePort(std::string name, size_t minimumBufferLength)
    : MessageReceivePort(std::move(name), false, minimumBufferLength) {}

// Frames are read straight into the record behind the header, so the record is header plus buffer.
// A minimum below kDefaultReceiveBufferLength has no effect.
MessageReceivePort::MessageReceivePort(std::string name, bool listening, size_t minimumBufferLength)
    : IPCReceivePort(std::move(name), listening),
      m_message(0, Message::kHeaderSize + std::max(minimumBufferLength, kDefaultReceiveBufferLength)) {
    m_message.setId(0);
    setBuffer(m_message.data() + Message::kHeaderSize, m_message.recordSize() - Message::kHeaderSize);
}

MessageReceivePort::~MessageReceivePort() {
    // The loop reads into this port's message: end it before the message goes.
    stop();
}

bool MessageReceivePort::open() {
    setBuffer(m_message.data() + Message::kHeaderSize, m_message.recordSize() - Message::kHeaderSize);
    return IPCReceivePort::open();
}

bool MessageReceivePort::onMessage(size_t bytesRead, const uint8_t*& reply, size_t& replyLength) {
    reply = nullptr;
    replyLength = 0;
    // Bytes behind a shorter message still hold an earlier one: clear them, so that a short message reads as zeros
    // past its end, the same as a fresh record.
    const size_t end = Message::kHeaderSize + bytesRead;
    // With H for the header size: after a message that used the record up to H + 100, one of 40
    // bytes clears H + 40 up to H + 100.
    m_message.clearBytes(end, m_usedEnd);
    m_message.setRequestSize(uint32_t(bytesRead));
    // Drops the reply of the message before; otherwise a handler that sets none would send that
    // area again.
    m_message.setReply(0, 0);

    bool handled = false;
    if (const std::shared_ptr<const MessageHandler> handler = m_handler; handler && *handler) {
        DestroyedWatch watch(m_destroyedWatch);
        handled = (*handler)(0, m_message);
        if (watch.destroyed()) {
            return handled; // the handler released this port: nothing of it is left to use
        }
    }

    const size_t offset = m_message.replyOffset();
    const size_t size = m_message.replySize();
    // The mark covers the reply too, as it is written into the same record: 40 bytes in and a
    // reply ending at H + 200 give H + 200, so the next message clears what is left of the reply.
    // The cap keeps the mark inside the record.
    m_usedEnd = std::max(end, std::min(m_message.recordSize(), offset + size));
    if (size != 0) {
        if (fitsRecord(m_message, offset, size)) {
            reply = m_message.data() + offset;
            replyLength = size;
        } else {
            ipcLog(kLogWarning, "%s: Reply of %lu bytes at offset %lu does not fit the buffer of pipe %s\n",
                   (unsigned long)size, (unsigned long)offset, name().c_str());
        }
    }
    // The handler may have grown the record.
    setBuffer(m_message.data() + Message::kHeaderSize, m_message.recordSize() - Message::kHeaderSize);
    return handled;
}

// The function returned holds copies and a shared handler but nothing of the port, so it can run
// on a worker while the port reads on or goes away. Calls do not share a record: each builds its
// own message.
IPCReceivePort::SeparateHandler MessageReceivePort::separateHandler() const {
    const std::shared_ptr<const MessageHandler> handler = m_handler;
    if (!handler || !*handler) {
        // Null makes dispatchSeparately decline, and the request goes through onMessage instead.
        return nullptr;
    }
    return [handler, recordSize = m_message.recordSize(), portName = name()](const uint8_t* bytes, size_t count,
                                                                             std::vector<uint8_t>& reply) {
        reply.clear();
        // Never smaller than the port's own record, so the handler finds the same room for its
        // reply as it does in onMessage.
        Message message(0, std::max(recordSize, Message::kHeaderSize + count));
        message.setId(0);
        std::copy(bytes, bytes + count, message.data() + Message::kHeaderSize);
        message.setRequestSize(uint32_t(count));
        message.setReply(0, 0);
        (*handler)(0, message);
        const size_t offset = message.replyOffset();
        const size_t size = message.replySize();
        if (size == 0) {
            return;
        }
        if (!fitsRecord(message, offset, size)) {
            ipcLog(kLogWarning, "%s: Reply of %lu bytes at offset %lu does not fit the buffer of pipe %s\n",
                   (unsigned long)size, (unsigned long)offset, portName.c_str());
            return;
        }
        reply.assign(message.data() + offset, message.data() + offset + size);
    };
}

} // namespace OV::QHL2

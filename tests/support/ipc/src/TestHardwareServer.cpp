/*
 * Plays the service's side of the pipe protocol inside the test process and logs what arrives. A
 * client attaches on the main port, sends '@C' on the request port made for it, and from then on
 * notify() can reach it. Both message handlers log a message before answering it, and the test's
 * own handler comes before the built-in request answers. The log, the request ports, the
 * notification port and the serial are shared between handlers and test code under m_mutex, which
 * is released before a port is stopped or sent on.
 */
#include "OV/TestSupport/TestHardwareServer.h"

#include "OV/QHL2/MessageViews.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2::IPCTesting {

Message ReceivedMessage::record() const {
    // The id passed here is a placeholder: the wire bytes start with the id, so the copy below
    // puts the real one in place. The record is at least kStringRecordSize long, even for a short
    // message.
    Message message(0, std::max<size_t>(Message::kHeaderSize + wire.size(), Message::kStringRecordSize));
    std::memcpy(message.data() + Message::kHeaderSize, wire.data(), wire.size());
    message.setRequestSize(uint32_t(wire.size()));
    message.setReply(0, 0);
    return message;
}

TestHardwareServer::TestHardwareServer(TestServerOptions options) : m_options(std::move(options)) {}

TestHardwareServer::~TestHardwareServer() {
    stop();
}

bool TestHardwareServer::start() {
    m_mainPort = std::make_shared<MessageReceivePort>(m_options.mainPortName, true, kDefaultReceiveBufferLength);
    if (!m_mainPort->open()) {
        return false;
    }
    return m_mainPort->start([this](uint64_t, Message& message) { return onMainMessage(message); });
}

void TestHardwareServer::stop() {
    // The main port goes first, so that no new attach adds request ports while the others are
    // taken down. A second call finds nothing left to stop, so the destructor may follow an
    // explicit stop().
    std::shared_ptr<MessageReceivePort> mainPort = std::move(m_mainPort);
    if (mainPort) {
        mainPort->stop();
    }
    std::vector<std::shared_ptr<MessageReceivePort>> requestPorts;
    std::shared_ptr<MessageSendPort> notificationPort;
    {
        std::lock_guard lock(m_mutex);
        requestPorts.swap(m_requestPorts);
        notificationPort = std::move(m_notificationPort);
    }
    // Stopped without m_mutex, because a request still being handled takes that mutex to log
    // itself and to fetch the handler.
    for (auto& port : requestPorts) {
        port->stop();
    }
}

void TestHardwareServer::setRequestHandler(std::function<bool(Message&)> handler) {
    std::lock_guard lock(m_mutex);
    m_requestHandler = std::move(handler);
}

void TestHardwareServer::record(const std::string& pipe, const Message& message) {
    ReceivedMessage entry;
    entry.pipe = pipe;
    entry.id = message.id();
    // The sender's request size is capped at what the record holds past its header, so the copy
    // cannot read beyond the buffer.
    const size_t size = std::min<size_t>(message.requestSize(), message.recordSize() - Message::kHeaderSize);
    entry.wire.assign(message.data() + Message::kHeaderSize, message.data() + Message::kHeaderSize + size);
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(entry));
    }
    m_arrived.notify_all();
}

std::vector<ReceivedMessage> TestHardwareServer::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

size_t TestHardwareServer::countOf(uint32_t code) const {
    std::lock_guard lock(m_mutex);
    return size_t(std::count_if(m_received.begin(), m_received.end(),
                                [code](const ReceivedMessage& m) { return m.code() == code; }));
}

std::vector<std::pair<uint32_t, uint32_t>> TestHardwareServer::subjectsAndValues(uint32_t code) const {
    std::vector<std::pair<uint32_t, uint32_t>> words;
    for (const ReceivedMessage& message : received())
        if (message.code() == code) {
            const Message record = message.record();
            words.emplace_back(record.word(WordFrame::kSubjectOffset), record.word(WordFrame::kValueOffset));
        }
    return words;
}

bool TestHardwareServer::waitFor(uint32_t code, size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // Counts the whole log, so messages that came before the call count too and the wait may end
    // at once. The count is written out because countOf() would lock m_mutex a second time.
    return m_arrived.wait_for(lock, timeout, [&] {
        return size_t(std::count_if(m_received.begin(), m_received.end(),
                                    [code](const ReceivedMessage& m) { return m.code() == code; })) >= count;
    });
}

std::string TestHardwareServer::requestPipeName() const {
    std::lock_guard lock(m_mutex);
    return m_requestPipeName;
}

bool TestHardwareServer::notify(Message& message) {
    std::shared_ptr<MessageSendPort> port;
    {
        std::lock_guard lock(m_mutex);
        port = m_notificationPort;
    }
    // False until a client has sent '@C', and again after stop().
    return port && port->send(message);
}

bool TestHardwareServer::onMainMessage(Message& message) {
    record(m_options.mainPortName, message);
    switch (message.code()) {
    case Codes::ServiceVersion:
        message.setWord(16, m_options.serviceVersion);
        // Both sides must speak version 3 for the second word: by default a version-3 request gets
        // 0x00020802 and 3 in 8 bytes, while an older request gets the first word alone in 4.
        if (m_options.protocol >= 3 && message.version() >= 3) {
            message.setWord(20, m_options.protocol);
            message.setReply(16, 8);
        } else {
            message.setReply(16, 4);
        }
        return true;
    case Codes::AttachDevice:
    case Codes::SubscribeArrivals:
    case Codes::AccessibilityAttach:
    case Codes::AttachDeviceV2:
        break;
    default:
        return false;
    }

    // Read before the clearing below, since the reply's status word takes the same offset 24.
    const bool midiClient = message.word(24) == FourCC::MidiClient;
    message.clearBytes(24, 24 + Message::kAttachReplySize);
    message.setReply(24, uint32_t(Message::kAttachReplySize));
    // A refusal is still an answered message: the error code travels as the status, and no pipes
    // are made or serial used up.
    if (m_options.attachStatus != FourCC::True) {
        message.setWord(24, m_options.attachStatus);
        return true;
    }
    int serial;
    {
        std::lock_guard lock(m_mutex);
        serial = ++m_serial;
    }
    char base[32];
    // The first client gets "OVHWtest-Client0001Request" and, with the default suffix,
    // "OVHWtest-Client0001Notification".
    std::snprintf(base, sizeof base, "OVHWtest-Client%04d", serial);
    const std::string requestName = std::string(base) + "Request";
    const std::string notificationName = std::string(base) + m_options.notificationSuffix;

    std::vector<std::shared_ptr<MessageReceivePort>> ports;
    // Room for a whole 480 x 272 colour screen upload (two bytes a pixel and its block words).
    constexpr size_t kRequestBufferLength = 480 * 272 * 2 + 1024;
    ports.push_back(std::make_shared<MessageReceivePort>(requestName, kRequestBufferLength));
    if (midiClient) {
        ports.push_back(std::make_shared<MessageReceivePort>(requestName + "Midi"));
    }
    // The ports listen before the reply names the pipe, so the client can connect as soon as it
    // reads the answer.
    for (auto& port : ports) {
        const std::string pipe = port->name();
        if (!port->open() ||
            !port->start([this, pipe](uint64_t, Message& request) { return onRequest(pipe, request); })) {
            message.setWord(24, ErrorCode::Communication);
            return true;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_requestPorts.insert(m_requestPorts.end(), ports.begin(), ports.end());
        // The latest attach wins here, while earlier clients' ports stay open until stop().
        m_requestPipeName = requestName;
    }
    message.setWord(24, FourCC::True);
    size_t offset = Message::kNameCountOffset;
    // Each name is a length word that counts the closing zero, then the bytes, without padding:
    // the 26 characters of "OVHWtest-Client0001Request" give length 27, and the next length word
    // follows 31 bytes on. The MIDI pipe's name is not sent.
    for (const std::string& name : {requestName, notificationName}) {
        message.setWord(offset, uint32_t(name.size() + 1));
        std::memcpy(message.data() + offset + 4, name.c_str(), name.size() + 1);
        offset += 4 + name.size() + 1;
    }
    return true;
}

bool TestHardwareServer::onRequest(const std::string& pipe, Message& message) {
    // Logged before it is answered, so a test woken by waitFor() may run on before the reply is
    // made.
    record(pipe, message);
    std::function<bool(Message&)> handler;
    {
        std::lock_guard lock(m_mutex);
        // The handler is copied and called unlocked, so it may itself use the server, for example
        // received(). If it answers '@C', the built-in case is skipped and no notification port is
        // set up.
        handler = m_requestHandler;
    }
    if (handler && handler(message)) {
        return true;
    }
    switch (message.code()) {
    case Codes::ConfirmConnection: {
        // The client names its notification pipe itself in the message; the port opened on it
        // replaces that of the client before.
        auto port = std::make_shared<MessageSendPort>(message.stringField());
        const bool opened = port->open({});
        {
            std::lock_guard lock(m_mutex);
            m_notificationPort = port;
        }
        message.setWord(16, opened && m_options.confirm ? FourCC::True : 0);
        message.setReply(16, 4);
        // The device state goes out even when the options refuse the confirmation; it depends only
        // on the pipe having opened.
        if (opened) {
            Message state(Codes::DeviceState);
            state.setRequestSize(8);
            state.setWord(16, FourCC::True);
            port->send(state);
        }
        return true;
    }
    case Codes::ServiceVersion:
        message.setWord(16, m_options.serviceVersion);
        message.setWord(20, m_options.protocol);
        message.setReply(16, 8);
        return true;
    case Codes::GetValueU:
        // A made-up value that a test can predict from its question: subject 7 reads as 8.
        message.setWord(20, message.word(16) + 1);
        message.setReply(20, 4);
        return true;
    case Codes::ClientNameByIndex: {
        // The two escaped bytes are one accented letter, so the name differs in length between
        // UTF-8 and UTF-16.
        const std::string name = "Client \xC3\xA9" + std::to_string(message.word(16));
        if (message.version() < 3) {
            message.setStringUTF16(name);
            // Word 24 holds the text's length in UTF-16 units: a count of 9 makes 9 * 2 + 4 = 22
            // bytes, the length word included.
            message.setReply(24, message.word(24) * 2 + 4);
        } else {
            message.setReplyStringUTF8(name);
        }
        return true;
    }
    case Codes::PingRequest: {
        Message answer(Codes::PingAnswer);
        answer.setRequestSize(12);
        // The answer carries the request's own timestamp and travels on the notification pipe, so
        // a ping before '@C' gets none.
        answer.setTimestamp(message.timestamp());
        notify(answer);
        return true;
    }
    default:
        return false;
    }
}

} // namespace OV::QHL2::IPCTesting

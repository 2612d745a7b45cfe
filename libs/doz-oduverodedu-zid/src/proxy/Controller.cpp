#include "OV/QHL2/Controller.h"

#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/Timestamp.h"

#include <cmath>
#include <utility>

namespace OV::QHL2 {

namespace {

constexpr const char* kControllerChannel = "Controller";
constexpr const char* kDebugChannel = "Debug";

bool debugDetailsLogged() {
    return logLevel() <= 1 && isLogChannelEnabled(kDebugChannel);
}

// later - earlier without overflow: stamps come from the peer and may be anything.
int64_t elapsed(int64_t later, int64_t earlier) {
    return static_cast<int64_t>(uint64_t(later) - uint64_t(earlier));
}

std::string durationText(int64_t nanoseconds) {
    std::string text;
    Timestamp::formatDuration(nanoseconds, text, Timestamp::Automatic, 2);
    return text;
}

// Bytes a message must carry from its id on before its payload may be read.
uint32_t requiredBytes(uint32_t code) {
    switch (code) {
    case Codes::PingAnswer:
    case Codes::PingRequest:
        return 12; // the stamp at 16/20
    case Codes::FocusState:
    case Codes::DeviceState:
        return 8; // the word at 16
    case Codes::RNMessage:
        return 17; // the byte at 28
    case Codes::ValueChangedU:
    case Codes::ValueChangedF:
    case Codes::SetTraceWord:
    case Codes::SetEventThreshold:
        return 12; // the word at 20
    case Codes::Midi:
        return 24; // stamp, port, selector and word count
    default:
        return EventFrame::entrySize(code) != 0 ? 16 : 4; // events: stamp and entry count
    }
}

} // namespace

Controller::Controller(const ModelDescription& model, uint32_t deviceId)
    : ControllerBase(model), m_deviceId(deviceId) {}

// The gate closes before the connection goes (it is the last member): a dispatch that runs ends first, and a message
// that the receive thread reads afterwards, until the connection's receive thread is joined or ends, touches nothing
// of this proxy or of its callback.
Controller::~Controller() {
    std::lock_guard lock(m_gate->mutex);
    m_gate->open = false;
    m_gate->callback = nullptr;
}

void Controller::setCallback(ControllerCallback* callback) {
    std::lock_guard lock(m_gate->mutex);
    m_gate->callback = callback;
}

ControllerCallback* Controller::callback() const {
    std::lock_guard lock(m_gate->mutex);
    return m_gate->callback;
}

void Controller::waitForDispatch() const {
    std::lock_guard lock(m_gate->mutex);
}

std::optional<std::string> Controller::mainPortName() const {
    std::lock_guard lock(m_portNameMutex);
    return m_mainPortName;
}

void Controller::setMainPortName(std::string portName) {
    std::lock_guard lock(m_portNameMutex);
    m_mainPortName = std::move(portName);
}

bool Controller::isConnected() const {
    return m_connection.isLinked();
}

bool Controller::send(Message& message) {
    return m_connection.send(message);
}

bool Controller::sendRequest(uint32_t code, std::optional<uint32_t> word16, std::optional<uint32_t> word20,
                             uint32_t replyOffset, uint32_t replySize, Message* replyOut) {
    Message message(code);
    uint32_t requestSize = 4;
    if (word16) {
        message.setWord(WordFrame::kSubjectOffset, *word16);
        requestSize = 8;
    }
    if (word20) {
        message.setWord(WordFrame::kValueOffset, *word20);
        requestSize = 12;
    }
    message.setRequestSize(requestSize);
    message.setReply(replyOffset, replySize);
    if (!send(message))
        return false;
    if (replyOut)
        *replyOut = std::move(message);
    return true;
}

bool Controller::getValueU(uint32_t valueId, uint32_t& value) {
    Message reply;
    if (!sendRequest(Codes::GetValueU, valueId, std::nullopt, WordFrame::kValueOffset, WordFrame::kWordSize, &reply))
        return false;
    value = reply.word(WordFrame::kValueOffset);
    return true;
}

bool Controller::setValueU(uint32_t valueId, uint32_t value) {
    return sendRequest(Codes::SetValueU, valueId, value, Message::kPayloadOffset, 0);
}

bool Controller::getValueF(uint32_t valueId, float& value) {
    Message reply;
    if (!sendRequest(Codes::GetValueF, valueId, std::nullopt, WordFrame::kValueOffset, WordFrame::kWordSize, &reply))
        return false;
    value = reply.floatAt(WordFrame::kValueOffset);
    return true;
}

bool Controller::setValueF(uint32_t valueId, float value) {
    Message message(Codes::SetValueF);
    message.setWord(WordFrame::kSubjectOffset, valueId);
    message.setFloat(WordFrame::kValueOffset, value);
    message.setRequestSize(12);
    return send(message);
}

bool Controller::setDeviceMode(uint32_t mode) {
    return sendRequest(Codes::DeviceMode, 0, mode, Message::kPayloadOffset, 0);
}

bool Controller::sendDsAt() {
    return sendRequest(Codes::StoreDeviceSettings, 0, std::nullopt, Message::kPayloadOffset, 0);
}

bool Controller::sendShortMidi(uint32_t word, uint8_t port, uint32_t selector) {
    Message message;
    message.initShortMidi(Timestamp::now(), port, selector, word);
    return send(message);
}

bool Controller::sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t selector) {
    if (words.empty())
        return false;
    Message message = Message::newMidiWords(Timestamp::now(), port, selector, words);
    return send(message);
}

bool Controller::sendMidiBytes(const SysExRecord& sysex, uint8_t port, uint32_t selector) {
    Message message = Message::newMidiBytes(Timestamp::now(), port, selector, sysex);
    return send(message);
}

bool Controller::setMidiUsage(uint32_t usage) {
    return sendRequest(Codes::MidiUsage, usage, std::nullopt, Message::kPayloadOffset, 0);
}

bool Controller::getHostTransportControl() {
    Message reply;
    return sendRequest(Codes::GetHostTransportControl, std::nullopt, std::nullopt, WordFrame::kSubjectOffset,
                       WordFrame::kWordSize, &reply) &&
           reply.isTrue();
}

bool Controller::setHostTransportControl(bool enabled) {
    if (!sendRequest(Codes::SetHostTransportControl, enabled ? FourCC::True : 0u, std::nullopt, Message::kPayloadOffset,
                     0))
        return false;
    m_hostTransport.store(enabled);
    return true;
}

bool Controller::getServiceVersion(uint32_t& version) {
    Message message(Codes::ServiceVersion);
    message.setRequestSize(4);
    message.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kReplySize);
    message.setWord(VersionFrame::kProtocolOffset,
                    kOldProtocolVersion); // a server answers the protocol word only to a version-3 request
    if (!send(message))
        return false;
    version = message.word(VersionFrame::kServiceVersionOffset);
    return true;
}

bool Controller::getHardwareRevision(uint32_t& revision) {
    Message reply;
    if (!sendRequest(Codes::HardwareRevision, std::nullopt, std::nullopt, WordFrame::kSubjectOffset,
                     WordFrame::kWordSize, &reply))
        return false;
    revision = reply.word(WordFrame::kSubjectOffset);
    return true;
}

bool Controller::getFirmwareVersion(uint32_t& version) {
    Message reply;
    if (!sendRequest(Codes::FirmwareVersion, std::nullopt, std::nullopt, WordFrame::kSubjectOffset,
                     WordFrame::kWordSize, &reply))
        return false;
    version = reply.word(WordFrame::kSubjectOffset);
    return true;
}

bool Controller::getDriverVersion(std::string& version) {
    Message message;
    message.initReplyString(Codes::DriverVersion);
    if (!send(message))
        return false;
    version = message.stringField();
    return true;
}

bool Controller::getSerialNumber(std::string& serial) {
    Message message;
    message.initReplyString(Codes::SerialNumber);
    if (!send(message))
        return false;
    serial = message.stringField();
    return true;
}

bool Controller::requestEncoderValues() {
    return sendRequest(Codes::RequestEncoderValues, 0xFFFFFFFFu, std::nullopt, Message::kPayloadOffset, 0);
}

bool Controller::setClientMode(uint32_t mode) {
    return sendRequest(Codes::ClientMode, mode, std::nullopt, Message::kPayloadOffset, 0);
}

bool Controller::setInstanceName(std::string_view name) {
    if (name.empty())
        return false;
    Message message;
    message.initWithString(Codes::ClientName, name);
    return send(message);
}

std::string Controller::getErrorText() const {
    return m_connection.errorText();
}

bool Controller::attach(std::string_view deviceName, uint32_t applicationId, uint32_t clientType,
                        ControllerCallback* callback, std::shared_ptr<IPCConnection> connection) {
    if (isConnected())
        return false; // the shared connection given is released with the argument
    setCallback(callback);

    Message request;
    request.initAttachRequest(Codes::AttachDevice, deviceId(), applicationId, clientType);
    request.setName(deviceName);

    // The receive thread runs until m_connection goes, after the destructors of a derived proxy and of this class
    // have begun and rewritten the virtual table pointer: it dispatches without reading that pointer, and only while
    // the gate is open, which the destructor closes.
    return m_connection.link(
        std::move(connection), mainPortName().value_or(std::string()), request,
        [gate = m_gate, this](uint64_t context, Message& message) {
            std::lock_guard lock(gate->mutex);
            return gate->open && Controller::handleMessage(context, message);
        },
        [this](uint64_t value) { onConnectionDropped(value); }, clientType == FourCC::MidiClient);
}

void Controller::detach() {
    // Called outside the gate: the caller's thread may wait for the server, which may be waiting for the receive
    // thread to take a message.
    if (ControllerCallback* receiver = callback())
        receiver->onDeviceStateChanged(false);
    m_deviceState.store(-1);
    m_focus.store(false);
    sendRequest(Codes::Detach, std::nullopt, std::nullopt, Message::kPayloadOffset, 0);
    m_connection.release();
    // A dispatch that held the connection (a callback sending through it) may have let go of it last, so that
    // nobody joined the receive thread: it has ended once the gate is free, and no other dispatch follows it.
    waitForDispatch();
}

void Controller::onConnectionDropped(uint64_t) {
    if (isLogEnabled(kLogWarning, kControllerChannel))
        logPrint(kLogWarning, "%s: Connection dropped\n", kControllerChannel);
    m_deviceState.store(-1);
    m_focus.store(false);
    m_connection.release();
}

bool Controller::hasPayload(const Message& message, uint32_t bytesFromId) const {
    if (message.requestSize() >= bytesFromId && message.recordSize() >= Message::kIdOffset + bytesFromId)
        return true;
    if (isLogEnabled(kLogWarning, kControllerChannel))
        logPrint(kLogWarning, "%s: Message 0x%08X of %u bytes is too short, dropped\n", kControllerChannel,
                 message.id(), message.requestSize());
    return false;
}

bool Controller::answerClientProperty(uint32_t code, Message& message) {
    switch (code) {
    case Codes::GetTraceWord:
        message.setWord(WordFrame::kValueOffset, traceWord());
        message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    case Codes::GetEventThreshold: {
        const double threshold = eventThresholdMs();
        // Truncated to whole milliseconds; values a word cannot hold are clamped rather than left undefined.
        const double clamped = std::isnan(threshold) ? 0.0 : std::fmin(std::fmax(threshold, 0.0), 4294967295.0);
        message.setWord(WordFrame::kValueOffset, static_cast<uint32_t>(clamped));
        message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    }
    case Codes::SetTraceWord:
        setTraceWord(message.word(WordFrame::kValueOffset));
        return true;
    case Codes::SetEventThreshold:
        setEventThresholdMs(static_cast<double>(message.word(WordFrame::kValueOffset)));
        return true;
    default:
        return false;
    }
}

bool Controller::handleMessage(uint64_t, Message& message) {
    std::lock_guard lock(m_gate->mutex);
    ControllerCallback* callback = m_gate->callback;
    if (message.requestSize() < 4 || message.recordSize() < Message::kPayloadOffset || !callback)
        return false;
    const bool tracing = isTracing();
    const int64_t start = tracing ? Timestamp::now() : 0;
    const uint32_t code = message.code();
    if (!hasPayload(message, requiredBytes(code)))
        return false;

    switch (code) {
    case Codes::PingAnswer:
        if (debugDetailsLogged()) {
            const std::string took = durationText(elapsed(Timestamp::now(), message.timestamp()));
            logPrint(kLogDetail, "%s: Ping took %s\n", kDebugChannel, took.c_str());
        }
        return true;
    case Codes::PingRequest: {
        Message answer = Message::newPingAnswer(message);
        m_connection.send(answer); // not the virtual send: this runs on the receive thread (see attach)
        return true;
    }
    case Codes::FocusState: {
        const bool focused = message.isTrue();
        m_focus.store(focused);
        callback->onConnectionStateChanged(focused);
        return true;
    }
    case Codes::DeviceState: {
        const bool running = message.isTrue();
        m_deviceState.store(running ? 1 : 0);
        callback->onDeviceStateChanged(running);
        return true;
    }
    case Codes::Midi: {
        const std::size_t usable = MidiFrame::usableCount(message);
        if (usable < message.word(MidiFrame::kCountOffset)) {
            if (isLogEnabled(kLogWarning, kControllerChannel))
                logPrint(kLogWarning, "%s: MIDI message announces %u words, %zu received; the rest is dropped\n",
                         kControllerChannel, message.word(MidiFrame::kCountOffset), usable);
            message.setWord(MidiFrame::kCountOffset, static_cast<uint32_t>(usable));
        }
        callback->onMidiIn(message);
        return true;
    }
    case Codes::RNMessage:
        callback->onRNMessage(message.byteAt(StringFrame::kValueByteOffset), message);
        return true;
    case Codes::ValueChangedU:
        callback->onValueChangedU(message.word(WordFrame::kSubjectOffset), message.word(WordFrame::kValueOffset));
        return true;
    case Codes::ValueChangedF:
        callback->onValueChangedF(message.word(WordFrame::kSubjectOffset), message.floatAt(WordFrame::kValueOffset));
        return true;
    default:
        break;
    }

    if (const std::size_t entrySize = EventFrame::entrySize(code)) {
        const std::size_t usable = EventFrame::usableCount(message, entrySize);
        if (usable < message.word(EventFrame::kCountOffset)) {
            if (isLogEnabled(kLogWarning, kControllerChannel))
                logPrint(kLogWarning, "%s: Event message announces %u entries, %zu received; the rest is dropped\n",
                         kControllerChannel, message.word(EventFrame::kCountOffset), usable);
            message.setWord(EventFrame::kCountOffset, static_cast<uint32_t>(usable));
        }
        switch (code) {
        case Codes::ButtonEvents:
            callback->onButtonEvents(message);
            break;
        case Codes::PedalEvents:
            callback->onPedalEvents(message);
            break;
        case Codes::EncoderEvents:
            callback->onEncoderEvents(message);
            break;
        case Codes::WheelEvents:
            callback->onWheelEvents(message);
            break;
        case Codes::JogwheelEvents:
            callback->onJogwheelEvents(message);
            break;
        case Codes::PadEvents:
            callback->onPadEvents(message);
            break;
        default:
            callback->onTouchstripEvents(message);
            break;
        }
        if (tracing)
            traceEventTiming(message.timestamp(), start);
        return true;
    }

    if ((code >> 16) == uint32_t('#'))
        return answerClientProperty(code, message);
    return false;
}

void Controller::traceEventTiming(int64_t stamp, int64_t start) {
    const int64_t now = Timestamp::now();
    const int64_t total = elapsed(now, stamp);
    if (eventThresholdMs() > static_cast<double>(total) / 1e6)
        return;
    if (logLevel() < 2 && isLogChannelEnabled(kDebugChannel)) {
        const std::string transit = durationText(elapsed(start, stamp));
        const std::string processing = durationText(elapsed(now, start));
        const std::string totalText = durationText(total);
        logPrint(kLogDetail, "%s: Event Trans.: %s, Proc.: %s, Total: %s\n", kDebugChannel, transit.c_str(),
                 processing.c_str(), totalText.c_str());
    }
}

} // namespace OV::QHL2

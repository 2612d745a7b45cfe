/*
 * Carries a DAW's control protocol between its MIDI port and two families of keyboards.
 * GenericDAWServer parses the DAW's bytes, creates a GenericDAWClient on hello, removes it on
 * goodbye and passes other events to the sink that client installed. The client applies them to
 * its DawStateConverter, whose commands return through the handle's MIDI device.
 * GenericDAWControlClient does both jobs itself: it receives parsed MIDI, tracks connection and
 * focus, and sends its commands as packed MIDI words. Both share the client properties and the
 * version rule, and both need a hello before state events have any effect.
 */
#include "OV/dawcontrol/generic_daw/GenericDAW.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"
#include "OV/QHL2/Timestamp.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace OV::dawcontrol::generic_daw {

namespace {

using QHL2::makeFourCC;
using QHL2::Message;
using QHL2::SERVER::ClientProperties;

constexpr uint32_t kGreetingAnswered = makeFourCC('L', 'O', 'B', 'K');
constexpr uint8_t kHighestVersion = 3;
// Control change on the last MIDI channel: 0xB is the message type and 0xF the channel counted
// from zero.
constexpr uint8_t kDawControlChange = 0xBF;
constexpr uint8_t kPacketKind = 2;
constexpr uint32_t kInstanceTransport = 1;

// True only for a DawState, so std::get<DawState> cannot throw after it. The command is compared
// as the raw byte the event carries.
bool isInstanceText(const DawEvent& event) {
    const auto* state = std::get_if<DawState>(&event);
    return state != nullptr && state->command == uint8_t(controller_command_id::instanceText);
}

} // namespace

// isGenericDawClient finds the client again by the owner set here, so both must use the same code.
ClientProperties genericDawClientProperties() {
    return {ClientCode::GenericDawOwner, ClientCode::DawSerial, QHL2::ClientCode::PrimaryType, 0, 2,
            kGenericDawClientName};
}

bool isGenericDawClient(const ClientProperties& properties) {
    return properties.owner == ClientCode::GenericDawOwner;
}

// A greeting of 0 names no version, and the keyboard type then decides. Thus 5 becomes 3, 2 stays
// 2, and 0 becomes 2 on a kControllerTypeDirixS_MK2 and 1 on other types.
uint8_t negotiatedVersion(uint8_t greeted, int32_t keyboardType) {
    if (greeted != 0)
        return std::min(greeted, kHighestVersion);
    return keyboardType == kControllerTypeDirixS_MK2 ? 2 : 1;
}

// Without a MIDI device the message is dropped silently. Data bytes keep only their low seven
// bits, so 200 goes out as 72; a caller must bring its values into 0 to 127 first.
void sendShortMessageToDawPort(IControllerHandle& handle, uint8_t status, uint8_t data1, uint8_t data2) {
    QHL2::SERVER::MIDIDevice* port = handle.midiDevice();
    if (port == nullptr)
        return;
    const std::array<uint8_t, 5> packet = {kPacketKind, 3, status, uint8_t(data1 & 0x7F), uint8_t(data2 & 0x7F)};
    port->send(QHL2::SERVER::MIDIDevice::kMainPort, packet);
}

void sendToDawPort(IControllerHandle& handle, controller_command_id command, uint8_t value) {
    sendShortMessageToDawPort(handle, kDawControlChange, uint8_t(command), value);
}

// Puts the status in the lowest byte and the data above it: 0xBF, 0x10, 0x7F give 0x7F10BF.
uint32_t packedMidiWord(uint8_t status, uint8_t data1, uint8_t data2) {
    return uint32_t(status) | uint32_t(data1 & 0x7F) << 8 | uint32_t(data2 & 0x7F) << 16;
}

void sendMidiWordToKeyboard(QHL2::SERVER::InternalClient& client, uint32_t word) {
    Message message;
    message.initShortMidi(QHL2::Timestamp::now(), GenericDAWControlClient::kDawPortType, 0, word);
    static_cast<void>(client.sendToServer(message)); // a keyboard that is gone takes nothing
}

IGenericDAWClient::~IGenericDAWClient() = default;

// --- the V-OZ2's server ---

GenericDAWServer::GenericDAWServer(IControllerHandle& handle) : ClientKeepingServer(handle), m_parser(kSystemMask) {
    // The callbacks return nothing, so their verdict reaches onMidiFromDaw through m_handled.
    // Input that does not decode leaves it unchanged.
    m_parser.setCallbacks(
        [this](const QHL2::MIDI::Event& event) {
            const DecodedDawEvent decoded = decodeDawStateUmp(midiToUmp(event, 0));
            if (decoded.valid)
                m_handled = dispatchServerEvent(decoded.event);
        },
        [this](const QHL2::MIDI::SysEx& record) {
            const DecodedDawEvent decoded = decodeDawStateSysex(record);
            if (decoded.valid)
                m_handled = dispatchServerEvent(decoded.event);
        });
}

// The callbacks capture this, so they are dropped while the object is still whole.
GenericDAWServer::~GenericDAWServer() {
    m_parser.setCallbacks({}, {});
}

// The result is that of the last event decoded from the buffer: a hello followed by a state the
// sink refuses returns false.
bool GenericDAWServer::onMidiFromDaw(std::span<const uint8_t> bytes) {
    m_handled = false;
    m_parser.parse(bytes.data(), bytes.size(), true);
    return m_handled;
}

// Creates nothing; it gives the id of the client an earlier hello made, or zero before that.
uint64_t GenericDAWServer::registerClient() {
    return controllerHandle().findClientId(&isGenericDawClient);
}

// connectClient gets here through GenericDAWClient::make while it holds m_serverLock, so the same
// thread must be able to take that lock twice.
void GenericDAWServer::setEventSink(EventSink sink) {
    const std::lock_guard lock(m_serverLock);
    m_eventSink = std::move(sink);
}

bool GenericDAWServer::dispatchServerEvent(const DawEvent& event) {
    if (const auto* hello = std::get_if<HelloEvent>(&event)) {
        connectClient(hello->version);
        return true;
    }
    if (std::holds_alternative<GoodbyeEvent>(event)) {
        disconnectClient();
        return true;
    }
    // The sink is copied under the lock and called outside it. Another thread can then replace or
    // clear it during the call without destroying the function that is running. With no client the
    // sink is empty and the event counts as unhandled.
    EventSink sink;
    {
        const std::lock_guard lock(m_serverLock);
        sink = m_eventSink;
    }
    return sink && sink(event);
}

void GenericDAWServer::connectClient(uint8_t greeted) {
    IControllerHandle& handle = controllerHandle();
    const uint8_t version = negotiatedVersion(greeted, handle.controllerType());
    const std::lock_guard lock(m_serverLock);
    // A repeated hello keeps the existing client and the version it was made with, but is still
    // answered below.
    if (handle.findClientId(&isGenericDawClient) == 0) {
        handle.setDawClient(GenericDAWClient::make(*this, handle.controllerType(), version));
        DawControlServer::connectClient();
    }
    // PDS2GenericDAWCallback::onValueChangedU waits for this word before it sends the hello to the
    // DAW, so the answer must follow the creation of the client.
    Message answered(QHL2::Codes::ValueChangedU);
    answered.setWord(QHL2::WordFrame::kSubjectOffset, kGreetingAnswered);
    answered.setWord(QHL2::WordFrame::kValueOffset, 0);
    answered.setRequestSize(QHL2::WordFrame::kSubjectValueSize);
    sendToClient(answered);
}

void GenericDAWServer::disconnectClient() {
    const std::lock_guard lock(m_serverLock);
    IControllerHandle& handle = controllerHandle();
    const uint64_t clientId = handle.findClientId(&isGenericDawClient);
    if (clientId == 0)
        return;
    // Events are cut off before the client is removed; from here on dispatchServerEvent finds an
    // empty sink.
    m_eventSink = nullptr;
    handle.removeClient(clientId);
    ClientKeepingServer::removeClient(clientId);
}

// --- the V-OZ2's client ---

GenericDAWClient::GenericDAWClient(GenericDAWServer& server, int32_t keyboardType, uint8_t version)
    : InternalClient(0, 0, std::string()), m_handle(server.handle()),
      m_converter(std::make_unique<DawStateConverter>(
          [&handle = m_handle](controller_command_id command, uint8_t value) { sendToDawPort(handle, command, value); },
          0)) {
    // The callback is made last because it takes references to this client, the handle and the
    // converter. For keyboards without a callback it stays null, and handleMessage then ignores
    // its messages.
    m_properties = genericDawClientProperties();
    m_converter->setProtocolVersion(version);
    m_callback = makeControllerCallback(keyboardType, *this, *m_converter, m_handle);
}

// Use this instead of the constructor: the sink needs a weak pointer, which exists only once a
// shared pointer owns the client.
std::shared_ptr<GenericDAWClient> GenericDAWClient::make(GenericDAWServer& server, int32_t keyboardType,
                                                         uint8_t version) {
    auto client = std::make_shared<GenericDAWClient>(server, keyboardType, version);
    const std::weak_ptr<GenericDAWClient> weak = client;
    // The tick holds a raw pointer, so it relies on the destructor to disconnect it before the
    // callback goes.
    if (dynamic_cast<PDS2GenericDAWCallback*>(client->m_callback.get()) != nullptr)
        client->m_tickConnection = client->m_handle.connectTick(
            [raw = client.get()] { static_cast<PDS2GenericDAWCallback&>(*raw->m_callback).updateLeds(); });
    // The weak pointer keeps the server from prolonging the client's life; once the client is
    // gone, events are reported as unhandled.
    server.setEventSink([weak](const DawEvent& event) {
        const auto alive = weak.lock();
        if (alive)
            alive->onDawEvent(event);
        return alive != nullptr;
    });
    return client;
}

// The tick uses m_callback and must stop first. The callback goes next, while the handle and
// converter it refers to still exist.
GenericDAWClient::~GenericDAWClient() {
    m_tickConnection.disconnect();
    m_callback.reset();
}

void GenericDAWClient::handleMessage(Message& message) {
    if (m_callback)
        static_cast<void>(dispatchControllerMessage(*this, *m_callback, message));
}

// An instance text moves the focus and is then applied to the converter like the other events.
void GenericDAWClient::onDawEvent(const DawEvent& event) {
    if (isInstanceText(event)) {
        const std::vector<uint8_t>& data = std::get<DawState>(event).data;
        focusInstance(std::string(data.begin(), data.end()));
    }
    m_converter->applyDawEvent(event);
}

// Matches the text against at most six leading characters of a name: "Synth1" finds "Synth1 Pad",
// but "Synth" does not. An empty text matches only an empty name.
void GenericDAWClient::focusInstance(const std::string& text) {
    const uint64_t instance = m_handle.findClientId([&text](const ClientProperties& properties) {
        const std::size_t compared = std::min<std::size_t>(6, properties.name.size());
        return properties.transport == kInstanceTransport &&
               QHL2::ClientCode::isInstanceApplication(properties.owner) &&
               std::string_view(properties.name).substr(0, compared) == text;
    });
    // Without a match this passes zero on, replacing the instance set before.
    m_handle.setPluginClient(instance);
    // A page that does not yield to the DAW keeps the keyboard; only the plugin client has changed
    // by then.
    if (hw::IHardwarePageManager* pages = m_handle.pageManager(); pages != nullptr && !pages->currentPageYieldsToDaw())
        return;
    if (!text.empty() && m_handle.focusClientMatching(text))
        return;
    m_handle.switchToMidiMode();
}

// --- the A and M keyboards' control client ---

GenericDAWControlClient::GenericDAWControlClient(int32_t keyboardType, const ControllerFactory& makeController,
                                                 const TimedEventWorkerFactory& workerFactory)
    : DAWControlClient(workerFactory),
      m_converter(std::make_unique<DawStateConverter>(
          [this](controller_command_id command, uint8_t value) { sendThroughController(command, value); }, 1)),
      m_protocolVersion(negotiatedVersion(0, keyboardType)), m_keyboardType(keyboardType) {
    m_properties = genericDawClientProperties();
    if (makeController)
        m_controller = makeController(*this, *m_converter);
    // Opened last, so that messages find the converter and controller in place.
    openInbox();
}

// Reverses the construction: no more messages first, then the controller, which was given a
// reference to the converter, then the converter.
GenericDAWControlClient::~GenericDAWControlClient() {
    closeInbox();
    m_controller.reset();
    m_converter.reset();
}

// Callers get a usable reference even when no factory was given or it returned null.
hw::InternalController& GenericDAWControlClient::controller() {
    return m_controller ? *m_controller : static_cast<hw::InternalController&>(m_idle);
}

void GenericDAWControlClient::sendThroughController(controller_command_id command, uint8_t value) {
    if (m_controller)
        sendMidiWordToKeyboard(*this, packedMidiWord(kDawControlChange, uint8_t(command), value));
}

void GenericDAWControlClient::onMidiEvent(const QHL2::MIDI::Event& event) {
    const DecodedDawEvent decoded = decodeDawStateUmp(midiToUmp(event, 0));
    if (decoded.valid)
        dispatchControlEvent(decoded.event);
}

void GenericDAWControlClient::onSysex(const QHL2::MIDI::SysEx& record) {
    const DecodedDawEvent decoded = decodeDawStateSysex(record);
    if (decoded.valid)
        dispatchControlEvent(decoded.event);
}

void GenericDAWControlClient::dispatchControlEvent(const DawEvent& event) {
    if (const auto* hello = std::get_if<HelloEvent>(&event)) {
        // The converter must know the version before it sends its hello. State events are ignored
        // until setConnected(true), so the reset is complete before the first one is applied.
        m_protocolVersion = negotiatedVersion(hello->version, m_keyboardType);
        m_converter->setProtocolVersion(m_protocolVersion);
        m_converter->sendHello();
        m_converter->reset();
        setConnected(true);
        requestUserFocus();
        sendDawActive(true);
        if (isDeviceActive())
            startWorker();
        return;
    }
    if (std::holds_alternative<GoodbyeEvent>(event)) {
        setConnected(false);
        sendDawActive(false);
        stopWorker();
        sendGiveUpFocus();
        return;
    }
    if (std::holds_alternative<ConfigureSurfaceEvent>(event)) {
        if (isConnected())
            m_converter->applyDawEvent(event);
        return;
    }
    const auto* state = std::get_if<DawState>(&event);
    if (state == nullptr || !isConnected())
        return; // the levels are never applied here
    m_converter->applyDawState(*state);
    if (state->command != uint8_t(controller_command_id::instanceText))
        return;
    // Read from the converter after applyDawState, so it is the text that just arrived.
    setFocusText(focusTextFilter(m_converter->instanceText()));
    // Without a controller each instance text asks for focus at once. With one, only an active
    // device that lacks focus asks, and an empty text asks for the user focus instead.
    if (!m_controller) {
        requestInstanceFocus();
        return;
    }
    if (!isDeviceActive() || hasFocus())
        return;
    if (focusText().empty())
        requestUserFocus();
    else
        requestInstanceFocus();
}

} // namespace OV::dawcontrol::generic_daw

#include "OV/dawcontrol/mcu/MackieControl.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/generic_daw/DawEvents.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::dawcontrol::mcu {

namespace {

constexpr uint32_t kPlayButton = 12, kCycleButton = 13, kStopButton = 16, kRecordButton = 17, kLeftButton = 44,
                   kUpButton = 45, kDownButton = 46, kRightButton = 47;
constexpr uint32_t kPlayLed = 29, kStopLed = 31, kRecordLed = 30, kCycleLed = 24, kLeftLed = 10, kRightLed = 13,
                   kUpLed = 11, kDownLed = 12;
constexpr uint8_t kWhite = 31, kArrowColour = 11;
constexpr uint32_t kCallbackLeds[] = {12, 11, 10, 13, 29, 31, 30, 24, 25, 26, 18, 0, 1, 20, 19};

// The word's three bytes on the keyboard's DAW port.
void sendWordToDawPort(IControllerHandle& handle, uint32_t word) {
    uint8_t bytes[3];
    generic_daw::umpToMidiBytes(word, bytes);
    generic_daw::sendShortMessageToDawPort(handle, bytes[0], bytes[1], bytes[2]);
}

} // namespace

QHL2::SERVER::ClientProperties mcuClientProperties(uint32_t flags) {
    return {ClientCode::MackieOwner, ClientCode::MackieSerial, QHL2::ClientCode::PrimaryType, 0, flags,
            kMackieClientName};
}

bool isMackieControlClient(const QHL2::SERVER::ClientProperties& properties) {
    return properties.owner == ClientCode::MackieOwner;
}

// --- V-OZ2 server ---

DirixS_MK2_MCU_Server::DirixS_MK2_MCU_Server(IControllerHandle& handle) : ClientKeepingServer(handle) {
    m_parser.setCallbacks(
        [this](const QHL2::MIDI::Event& event) {
            EventHandler handler;
            {
                const std::lock_guard lock(m_lock);
                handler = m_eventHandler;
            }
            if (handler)
                handler(event);
        },
        [](const QHL2::MIDI::SysEx&) {});
}

DirixS_MK2_MCU_Server::~DirixS_MK2_MCU_Server() {
    m_parser.setCallbacks({}, {});
}

void DirixS_MK2_MCU_Server::setHandlers(EventHandler eventHandler, TickHandler tickHandler) {
    const std::lock_guard lock(m_lock);
    m_eventHandler = std::move(eventHandler);
    m_tickHandler = std::move(tickHandler);
}

void DirixS_MK2_MCU_Server::connect() {
    const std::lock_guard lock(m_serverLock);
    IControllerHandle& keyboard = controllerHandle();
    if (keyboard.findClientId(&isMackieControlClient) == 0) {
        auto client = std::make_shared<DirixS_MK2_MCU_Client>(*this);
        const std::weak_ptr<DirixS_MK2_MCU_Client> weak = client;
        setHandlers(
            [weak](const QHL2::MIDI::Event& event) {
                if (const auto alive = weak.lock())
                    alive->mcu().onDawMessage(generic_daw::midiToUmp(event, 0));
            },
            [weak] {
                if (const auto alive = weak.lock())
                    alive->callback().updateLeds();
            });
        keyboard.setDawClient(std::move(client));
    }
    DawControlServer::connectClient();
}

void DirixS_MK2_MCU_Server::disconnect() {
    const std::lock_guard lock(m_serverLock);
    IControllerHandle& keyboard = controllerHandle();
    const uint64_t clientId = keyboard.findClientId(&isMackieControlClient);
    if (clientId == 0)
        return;
    setHandlers({}, {});
    keyboard.removeClient(clientId);
    ClientKeepingServer::removeClient(clientId);
}

bool DirixS_MK2_MCU_Server::onMidiFromDaw(std::span<const uint8_t> bytes) {
    m_parser.parse(bytes.data(), bytes.size(), true);
    return false;
}

void DirixS_MK2_MCU_Server::tick() {
    TickHandler handler;
    {
        const std::lock_guard lock(m_lock);
        handler = m_tickHandler;
    }
    if (handler)
        handler();
}

uint64_t DirixS_MK2_MCU_Server::registerClient() {
    return controllerHandle().findClientId(&isMackieControlClient);
}

// --- V-OZ2 client and callback ---

DirixS_MK2_MCU_Client::DirixS_MK2_MCU_Client(DirixS_MK2_MCU_Server& server)
    : InternalClient(0, 0, std::string()), m_handle(server.handle()),
      m_mcu(std::make_unique<McuProtocol>([&handle = m_handle](uint32_t word) { sendWordToDawPort(handle, word); })),
      m_callback(std::make_unique<DirixS_MK2_MCU_Callback>(m_handle, *m_mcu)) {
    m_properties = mcuClientProperties(0);
}

DirixS_MK2_MCU_Client::~DirixS_MK2_MCU_Client() = default;

void DirixS_MK2_MCU_Client::handleMessage(QHL2::Message& message) {
    static_cast<void>(dispatchControllerMessage(*this, *m_callback, message));
}

DirixS_MK2_MCU_Callback::~DirixS_MK2_MCU_Callback() {
    for (const uint32_t led : kCallbackLeds)
        m_handle.setButtonLedOff(led);
}

bool DirixS_MK2_MCU_Callback::handleButton(uint32_t button, bool pressed) {
    if (m_handle.isShiftPressed())
        return false;
    const bool released = !pressed;
    switch (button) {
    case kPlayButton:
        m_mcu.sendPlay(released);
        break;
    case kCycleButton:
        m_mcu.sendCycle(released);
        break;
    case kStopButton:
        m_mcu.sendStop(released);
        break;
    case kRecordButton:
        m_mcu.sendRecord(released);
        break;
    case kLeftButton:
        m_mcu.sendCursor(McuProtocol::kLeft, released);
        break;
    case kUpButton:
        m_mcu.sendCursor(McuProtocol::kUp, released);
        break;
    case kDownButton:
        m_mcu.sendCursor(McuProtocol::kDown, released);
        break;
    case kRightButton:
        m_mcu.sendCursor(McuProtocol::kRight, released);
        break;
    default:
        break;
    }
    return true;
}

bool DirixS_MK2_MCU_Callback::handleWheel(uint32_t index, int32_t steps) {
    if (steps == 0 || m_handle.isShiftPressed())
        return false;
    if (index == 0)
        m_mcu.sendJog(steps);
    return true;
}

void DirixS_MK2_MCU_Callback::updateLeds() {
    IControllerHandle& h = m_handle;
    const bool on = !h.isShiftPressed();
    const auto held = [&h](uint32_t button) { return h.isButtonPressed(button); };
    setButtonLedState(h, kPlayLed, held(kPlayButton) || m_mcu.isPlayOn(), on, kWhite);
    setButtonLedState(h, kStopLed, held(kStopButton) || m_mcu.isStopOn(), on, kWhite);
    setButtonLedState(h, kRecordLed, held(kRecordButton) || m_mcu.isRecordOn(), on, kWhite);
    setButtonLedState(h, kCycleLed, held(kCycleButton) || m_mcu.isCycleOn(), on, kWhite);
    setButtonLedState(h, kLeftLed, held(kLeftButton), on, kArrowColour);
    setButtonLedState(h, kRightLed, held(kRightButton), on, kArrowColour);
    setButtonLedState(h, kUpLed, held(kUpButton), on, kArrowColour);
    setButtonLedState(h, kDownLed, held(kDownButton), on, kArrowColour);
}

// --- A and M client ---

DirixAM_MCU_Client::DirixAM_MCU_Client(const ControllerFactory& makeController,
                                       const TimedEventWorkerFactory& workerFactory)
    : DAWControlClient(workerFactory), m_mcu(std::make_unique<McuProtocol>([this](uint32_t word) {
          uint8_t bytes[3];
          generic_daw::umpToMidiBytes(word, bytes);
          if (m_controller)
              generic_daw::sendMidiWordToKeyboard(*this, generic_daw::packedMidiWord(bytes[0], bytes[1], bytes[2]));
      })) {
    m_properties = mcuClientProperties(2);
    setConnected(true);
    if (makeController)
        m_controller = makeController(*this, *m_mcu);
    openInbox();
}

DirixAM_MCU_Client::~DirixAM_MCU_Client() {
    closeInbox();
    m_controller.reset();
}

void DirixAM_MCU_Client::onMidiEvent(const QHL2::MIDI::Event& event) {
    m_mcu->onDawMessage(generic_daw::midiToUmp(event, 0));
}

hw::InternalController& DirixAM_MCU_Client::controller() {
    return m_controller ? *m_controller : static_cast<hw::InternalController&>(m_idle);
}

} // namespace OV::dawcontrol::mcu

#include "controllers/ControllerEventSink.h"

#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "focus/FocusControl.h"

#include "OV/QHL2/LEDInterface.h"

namespace OV::QHL2::SERVER {

void ControllerEventSink::handleButtons(Message& message) {
    m_controller.handleButtons(message);
}

void ControllerEventSink::handleEvents(EventKind kind, Message& message) {
    switch (kind) {
    case EventKind::Buttons:
        m_controller.handleButtons(message);
        break;
    case EventKind::Pedals:
        m_controller.handlePedals(message);
        break;
    case EventKind::Values:
        m_controller.handleValues(message);
        break;
    case EventKind::Encoders:
        m_controller.handleEncoders(message);
        break;
    case EventKind::Jogwheels:
        m_controller.handleJogwheels(message);
        break;
    case EventKind::Pads:
        m_controller.handlePads(message);
        break;
    case EventKind::Touchstrips:
        m_controller.handleTouchstrips(message);
        break;
    }
}

void ControllerEventSink::sendToAllClients(Message& message) {
    if (ClientManager* const clients = m_controller.clientManager()) {
        clients->sendToClients(&m_controller, message, 0, 0);
    }
}

void ControllerEventSink::processPadData(std::span<const uint16_t, kPadFrameWords> frame, uint64_t stamp) {
    if (m_padFrames) {
        m_padFrames(frame, stamp);
    }
}

bool ControllerEventSink::hasActiveFocusClient() const {
    const FocusControl& focus = m_controller.focusControl();
    return focus.focusClient() != 0 && focus.focusClientType() != kClientSleep;
}

MIDIFocus ControllerMIDIOwner::midiFocus() const {
    const FocusControl& focus = m_controller.focusControl();
    MIDIFocus result;
    result.clientId = focus.focusClient();
    if (result.clientId != 0) {
        const ClientProperties properties = focus.focusProperties();
        result.clientType = properties.type;
        result.midiInputMask = properties.flags;
    }
    return result;
}

uint64_t ControllerMIDIOwner::transportClient() const {
    return m_controller.focusControl().transportClient();
}

uint32_t ControllerMIDIOwner::deviceMode() const {
    return m_controller.focusControl().mode();
}

void ControllerMIDIOwner::sendToClient(uint64_t clientId, Message& message) {
    if (ClientManager* const clients = m_controller.clientManager()) {
        clients->sendToClients(&m_controller, message, clientId, 0);
    }
}

void ControllerMIDIOwner::setTransportLED(uint32_t index, uint8_t value) {
    if (Interfaces::LEDs* const leds = m_controller.getLEDs(); leds != nullptr && index < leds->ledCount()) {
        leds->setLED(index, value);
    }
}

void ControllerMIDIOwner::flushTransportLEDs() {
    if (Interfaces::LEDs* const leds = m_controller.getLEDs()) {
        leds->flush(false);
    }
}

} // namespace OV::QHL2::SERVER

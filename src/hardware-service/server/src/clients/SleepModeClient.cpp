/*
 * Asks the controller to refresh its outputs once both a focus message and a device message have
 * reported true. handleMessage() keeps the two states in flags, so the messages may come in either
 * order; whichever completes the pair calls activate().
 */
#include "clients/SleepModeClient.h"

namespace OV::QHL2::SERVER {

SleepModeClient::SleepModeClient(InServiceController* controller)
    : InternalClient(kOwner, kClientCode, kName), m_controller(controller) {
    m_properties.type = kType;
}

SleepModeClient::~SleepModeClient() = default;

void SleepModeClient::handleMessage(Message& message) {
    switch (message.code()) {
    case Codes::FocusState: {
        const bool connected = message.isTrue();
        m_connected.store(connected);
        if (m_devicePresent.load()) {
            connected ? activate() : deactivate();
        }
        break;
    }
    case Codes::DeviceState: {
        const bool present = message.isTrue();
        m_devicePresent.store(present);
        // A device that goes away only clears its flag; deactivate() runs on lost focus alone.
        if (present && m_connected.load()) {
            activate();
        }
        break;
    }
    default:
        break;
    }
}

void SleepModeClient::activate() {
    if (m_controller != nullptr) {
        m_controller->refreshOutputs();
    }
}

void SleepModeClient::deactivate() {}

} // namespace OV::QHL2::SERVER

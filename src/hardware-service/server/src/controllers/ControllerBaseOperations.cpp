// The base bodies of the controller operations that the model families override: most do nothing or answer false;
// the focus and mode operations go to the controller's FocusControl; the event handlers pass their message to the
// focus client.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "focus/FocusControl.h"
#include "ipc/InternalClient.h"
#include "ipc/InternalConnection.h"

namespace OV::QHL2::SERVER {

bool ControllerBase::setDeviceMode(uint32_t mode) {
    m_focus->setDeviceMode(mode);
    return true;
}

bool ControllerBase::flushUserData() {
    return setValueU(FourCC::FUsr, 1);
}

bool ControllerBase::setMu(uint32_t value) {
    m_mu.store(value);
    return true;
}

bool ControllerBase::getTransportEnabled() {
    return m_focus->getTransportEnabled();
}

bool ControllerBase::setTransportEnabled(bool enabled) {
    m_focus->setTransportEnabled(enabled);
    return true;
}

bool ControllerBase::getServiceVersion(uint32_t& version) {
    version = 0; // the service carries no version word
    return version != 0;
}

bool ControllerBase::getHardwareRevision(uint32_t& revision) {
    revision = 0;
    return true;
}

bool ControllerBase::getFirmwareVersion(uint32_t& version) {
    version = 0;
    return false;
}

bool ControllerBase::getDeviceString(std::string&) {
    return false;
}

bool ControllerBase::requestEncoderValues() {
    return false;
}

void ControllerBase::resetControls() {}

void ControllerBase::setFocusClient() {
    m_focus->setFocusClient();
}

void ControllerBase::refreshOutputs() {}

bool ControllerBase::sendToMIDIPort(uint32_t, std::span<const uint8_t>) {
    return false;
}

void ControllerBase::refreshAfterFocusChange() {
    if (Interfaces::LEDs* const leds = getLEDs()) {
        leds->flush(true);
    }
}

void ControllerBase::onClientRemoved(uint64_t clientId) {
    m_focus->onClientRemoved(clientId);
}

void ControllerBase::onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties) {
    m_focus->onClientPropertiesChanged(clientId, properties);
}

void ControllerBase::createInternalClients(const std::shared_ptr<ControllerBase>&) {}

void ControllerBase::loadSettings() {}

void ControllerBase::saveSettings() {}

void ControllerBase::readUserData() {}

void ControllerBase::writeUserData() {}

void ControllerBase::storeUserData() {
    writeUserData();
}

bool ControllerBase::sendLEDLevels(bool) {
    return false;
}

void ControllerBase::handleButtons(Message& event) {
    sendEventToFocusClient(event);
}

void ControllerBase::handlePedals(Message& event) {
    sendEventToFocusClient(event);
}

void ControllerBase::handleValues(Message& event) {
    sendEventToFocusClient(event);
}

void ControllerBase::handleEncoders(Message& event) {
    sendEventToFocusClient(event);
}

void ControllerBase::handleJogwheels(Message& event) {
    sendEventToFocusClient(event);
}

void ControllerBase::handlePads(Message& event) {
    sendEventToFocusClient(event);
}

void ControllerBase::handleTouchstrips(Message& event) {
    sendEventToFocusClient(event);
}

bool ControllerBase::handleDisplayMessage(uint64_t, Message&) {
    return false;
}

bool ControllerBase::handlePadMessage(uint64_t, Message&) {
    return false;
}

bool ControllerBase::handlePedalMessage(uint64_t, Message&) {
    return false;
}

bool ControllerBase::handleOutputMessage(uint64_t, Message&) {
    return false;
}

bool ControllerBase::handleRS(uint64_t, Message&) {
    return false;
}

bool ControllerBase::handleLockMessage(uint64_t, Message&) {
    return false;
}

bool ControllerBase::handleJogMessage(uint64_t, Message&) {
    return false;
}

bool ControllerBase::setClientMode(uint64_t clientId, uint32_t request) {
    return m_focus->setClientMode(clientId, request);
}

bool ControllerBase::releaseClient(uint64_t clientId) {
    return m_focus->releaseClient(clientId);
}

void ControllerBase::onModeChange(uint32_t) {}

void ControllerBase::changeFocus(uint64_t clientId, bool notify) {
    m_focus->changeFocus(clientId, notify);
}

void ControllerBase::focusClientMatching(uint32_t clientNumber, bool notify) {
    m_focus->focusClientMatching(clientNumber, notify);
}

void ControllerBase::applyMode(uint32_t mode, bool lock) {
    m_focus->applyMode(mode, lock);
}

bool ControllerBase::isTransportLED(uint32_t) const {
    return false;
}

bool ControllerBase::isTransportActive() const {
    return m_focus->isTransportActive();
}

uint64_t ControllerBase::findClient(const ClientPredicate& predicate) const {
    ClientManager* const clients = clientManager();
    return clients == nullptr ? 0 : clients->findClient(this, predicate);
}

void ControllerBase::addInternalClient(const std::shared_ptr<ControllerBase>& self,
                                       std::shared_ptr<InternalClient> client, uint32_t option) {
    ClientManager* const clients = clientManager();
    if (clients == nullptr || !client) {
        return;
    }
    const ClientProperties properties = client->properties();
    // The option word is the connection's delivery mode (0 direct, 1 queued).
    auto connection =
        std::make_shared<InternalConnection>(std::move(client), static_cast<InternalConnection::DeliveryMode>(option));
    clients->addInternalClient(self, properties, connection);
}

bool ControllerBase::isModeSwitchAllowed(bool locked) const {
    return m_focus->isModeSwitchAllowed(locked);
}

void ControllerBase::sendEventToFocusClient(Message& event) {
    m_focus->sendEventToFocusClient(event);
}

} // namespace OV::QHL2::SERVER

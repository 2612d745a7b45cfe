#include "OV/dawcontrol/hw/brakka/mk3/BrakkaMK3.h"

#include "OV/Dawlink/BrakkaGrooveBoxes.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/hw/EventForwarding.h"
#include "OV/dawcontrol/live/LiveServer.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <utility>

namespace OV::dawcontrol::hw::brakka::mk3 {

namespace {

using QHL2::Message;

constexpr uint32_t kPadPressed = 1;
constexpr uint32_t kPadReleased = 3;

} // namespace

FocusDaw focusDawOf(std::string_view clientName) {
    if (clientName == kLiveClientName)
        return FocusDaw::Live;
    if (clientName == kLogicClientName)
        return FocusDaw::Logic;
    return FocusDaw::None;
}

GP::InternedString dawPageFor(FocusDaw daw) {
    switch (daw) {
    case FocusDaw::Live:
        return kPageLiveMixer;
    case FocusDaw::Logic:
        return kPageLogicMixer;
    case FocusDaw::None:
        break;
    }
    return kPageQhlClient;
}

BrakkaMK3::Parts BrakkaMK3::defaultParts() {
    Parts parts;
    parts.device = std::make_shared<QHL2::BrakkaMK3::Device>();
    parts.dawServers = [](IControllerHandle& handle) {
        DawServerList servers;
        servers.push_back(std::make_unique<live::LiveServer>(handle));
        return servers;
    };
    return parts;
}

BrakkaMK3::BrakkaMK3() : BrakkaMK3(defaultParts()) {}

BrakkaMK3::BrakkaMK3(Parts parts)
    : QHL2::SERVER::BrakkaMK3(parts.device ? parts.device : std::make_shared<QHL2::BrakkaMK3::Device>()),
      LEDsV1(kLedCount, &QHL2::LEDTables::BrakkaMK3, nullptr, 127),
      m_unitDevice(std::dynamic_pointer_cast<QHL2::BrakkaMK3::Device>(wrappedDevice())),
      m_controllerHandle(std::make_unique<ControllerHandle<BrakkaMK3>>(*this)),
      m_pageManager(std::make_unique<HardwarePageManagerBRK3<BrakkaMK3>>(*this)),
      m_serviceThread(ServiceThread::instance()),
      m_timerFactory(parts.timerFactory ? std::move(parts.timerFactory) : serviceTickFactory(m_serviceThread)),
      m_dawServers(parts.dawServers, *m_controllerHandle) {}

BrakkaMK3::~BrakkaMK3() {
    m_tickSubscription.drop();
    // The display update thread asks this controller for its displays: it ends before any part of it goes.
    m_pageManager->updateThread().setRunning(false);
    // The unit's MIDI input reaches this controller's MIDI routing: it lets go of the controller first.
    if (QHL2::SERVER::MIDIDevice* port = dawMidiDevice())
        port->setInputCallback({});
    // The rest goes in reverse order of declaration: the LED layers, the DAW servers, the pages, the page manager,
    // then the handle.
}

// --- the controller's operations ---

void BrakkaMK3::resetInputState() {
    forEachDawServer([](DawControlServer& server) { server.clearClient(); });
    QHL2::SERVER::BrakkaMK3::resetInputState();
}

void BrakkaMK3::startDevice() {
    m_tickSubscription.subscribe(m_timerFactory, [this] { onTick(); });
    QHL2::SERVER::BrakkaMK3::startDevice();
    forEachDawServer([](DawControlServer& server) { server.connect(); });
    refreshOutputs();
}

void BrakkaMK3::stopDevice() {
    m_pageManager->setRunning(false);
    QHL2::SERVER::BrakkaMK3::stopDevice();
}

void BrakkaMK3::stopMIDIDevice() {
    QHL2::SERVER::BrakkaMK3::stopMIDIDevice();
    forEachDawServer([](DawControlServer& server) { server.disconnect(); });
    m_tickSubscription.drop();
}

void BrakkaMK3::refreshOutputs() {
    showDawPage();
    QHL2::SERVER::BrakkaMK3::refreshOutputs();
}

void BrakkaMK3::refreshAfterFocusChange() {
    // Runs under the focus lock, at the end of the change: after every activation, a client's own request and a
    // removal's fall-back included. A unit not started yet gets its page when it starts.
    const bool focused = focusControl().focusClient() != 0;
    m_focusDaw.store(focused ? focusDawOf(focusControl().focusProperties().name) : FocusDaw::None);
    if (isDevicePresent())
        showDawPage();
    QHL2::SERVER::BrakkaMK3::refreshAfterFocusChange();
}

void BrakkaMK3::onClientRemoved(uint64_t clientId) {
    forEachDawServer([clientId](DawControlServer& server) { server.removeClient(clientId); });
    QHL2::SERVER::BrakkaMK3::onClientRemoved(clientId);
}

void BrakkaMK3::onClientPropertiesChanged(uint64_t clientId, const QHL2::SERVER::ClientProperties& properties) {
    QHL2::SERVER::BrakkaMK3::onClientPropertiesChanged(clientId, properties);
    if (clientId != 0 && clientId == focusControl().focusClient())
        m_focusDaw.store(focusDawOf(properties.name));
}

void BrakkaMK3::createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) {
    QHL2::SERVER::BrakkaMK3::createInternalClients(self);
    m_self = self;
}

void BrakkaMK3::handleButtons(Message& event) {
    m_heldButtons.record(event, kButtonCount);
    QHL2::SERVER::BrakkaMK3::handleButtons(event);
}

void BrakkaMK3::handlePads(Message& event) {
    constexpr std::size_t kEntrySize = QHL2::EventFrame::kPadEntrySize;
    const std::size_t count = QHL2::EventFrame::usableCount(event, kEntrySize);
    for (std::size_t entry = 0; entry < count; ++entry) {
        const std::size_t offset = QHL2::EventFrame::kEntriesOffset + entry * kEntrySize;
        if (offset + 8 > event.recordSize())
            break;
        const uint32_t pad = event.word(offset);
        const uint32_t kind = event.word(offset + 4);
        if (pad >= kPadCount)
            continue; // the unit has no such pad
        if (kind == kPadPressed)
            m_pressedPads.fetch_or(uint32_t(1) << pad);
        else if (kind == kPadReleased)
            m_pressedPads.fetch_and(~(uint32_t(1) << pad));
    }
    QHL2::SERVER::BrakkaMK3::handlePads(event);
}

void BrakkaMK3::changeFocus(uint64_t clientId, bool notify) {
    QHL2::SERVER::BrakkaMK3::changeFocus(clientId, notify);
    const uint64_t focus = focusControl().focusClient();
    if (QHL2::SERVER::ClientManager* clients = clientManager(); clients != nullptr && focus != 0)
        clients->moveClient(this, focus, false);
}

// --- the LED interface ---

bool BrakkaMK3::flush(bool force) {
    QHL2::Interfaces::LEDs* const leds = wrappedDevice()->getLEDs();
    if (leds == nullptr)
        return false;
    if (isDawConnected({})) {
        const std::lock_guard lock(m_ledLock);
        for (uint32_t led = 0; led < kLedCount; ++led) {
            const auto found = m_ledLayers[led].find(kDawLayer);
            // false only when the byte is unchanged
            static_cast<void>(leds->setLED(led, found == m_ledLayers[led].end() ? 0 : found->second));
        }
    }
    return leds->flush(force);
}

// --- what the controller handle and the page manager read ---

bool BrakkaMK3::isPadHeld(uint32_t pad) const {
    return pad < kPadBits && (m_pressedPads.load() & (uint32_t(1) << pad)) != 0;
}

void BrakkaMK3::updateDawLayerLed(uint32_t led, const std::function<uint8_t(uint8_t)>& change) {
    if (led >= kLedCount)
        return;
    const std::lock_guard lock(m_ledLock);
    std::map<int, uint8_t>& layers = m_ledLayers[led];
    const auto found = layers.find(kDawLayer);
    layers[kDawLayer] = change(found == layers.end() ? 0 : found->second);
}

bool BrakkaMK3::isDawConnected(std::string_view name) const {
    const FocusDaw daw = m_focusDaw.load();
    if (daw == FocusDaw::None)
        return false;
    return name.empty() || focusDawOf(name) == daw;
}

// --- the controller's own operations ---

GP::InternedString BrakkaMK3::dawPage() const {
    return dawPageFor(m_focusDaw.load());
}

uint8_t BrakkaMK3::layerValue(uint32_t led) const {
    if (led >= kLedCount)
        return 0;
    const std::lock_guard lock(m_ledLock);
    const auto found = m_ledLayers[led].find(kDawLayer);
    return found == m_ledLayers[led].end() ? 0 : found->second;
}

// --- private ---

void BrakkaMK3::showDawPage() {
    static_cast<void>(m_pageManager->showPage(dawPage())); // a page the DAW side has not added leaves the screens
    m_pageManager->setRunning(isDawConnected({}));
}

void BrakkaMK3::onTick() {
    forEachDawServer([](DawControlServer& server) { server.tick(); });
    m_tickSignal();
    m_pageManager->updateCurrentPage();
    // Not through the table: the tick may run while a destructor is on its way to dropping the subscription.
    if (isDevicePresent())
        static_cast<void>(BrakkaMK3::flush(false));
}

} // namespace OV::dawcontrol::hw::brakka::mk3

#include "focus/FocusControl.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "catalogue/ModelCatalogue.h"
#include "core/LockOrder.h"
#include "core/ServerTrace.h"

#include <string>

namespace OV::QHL2::SERVER {
namespace {

constexpr const char* kDeviceCategory = "Device";
constexpr const char* kTransportCategory = "Transport";
constexpr uint32_t kTransportValueId = clientTypeCode('M', 'T', 'p', 't');

ClientProperties clearedProperties() {
    ClientProperties properties;
    properties.type = kClientPrimary;
    return properties;
}

bool isInServiceType(uint32_t type) {
    return type == kClientInstance || type == kClientServiceMapping || type == kClientSleep;
}

// The mode a focus client's type puts the device in; 0 keeps the current one.
uint32_t modeOfType(uint32_t type) {
    if (type == kClientMidi || type == kClientServiceMapping) {
        return kModeMIDI;
    }
    if (type == kClientInstance) {
        return kModeInstance;
    }
    if (type == kClientSleep || type == kClientPrimary || type == kClientSecondary) {
        return kModeApp;
    }
    return 0;
}

} // namespace

bool clientTypeBelongsToMode(uint32_t type, uint32_t mode) {
    if (mode == kModeApp) {
        return type == kClientPrimary || type == kClientSecondary || type == kClientSleep;
    }
    if (mode == kModeInstance) {
        return type == kClientInstance;
    }
    if (mode == kModeMIDI) {
        return type == kClientMidi || type == kClientServiceMapping;
    }
    return false;
}

FocusControl::ClientRecord::ClientRecord() : type(kClientPrimary), properties(clearedProperties()) {}

void FocusControl::ClientRecord::clear() {
    id.store(0);
    properties = clearedProperties();
    type.store(kClientPrimary);
}

void FocusControl::ClientRecord::set(uint64_t clientId, const ClientProperties& props) {
    id.exchange(clientId);
    properties = props;
    type.store(props.type);
}

FocusControl::FocusControl(ControllerBase& owner, Hooks hooks)
    : m_owner(owner), m_hooks(std::move(hooks)), m_mode(kModeApp), m_startMode(kModeApp), m_savedMode(kModeMIDI) {}

ClientProperties FocusControl::focusProperties() const {
    LeveledLock lock(m_focus.mutex, kLockLevelFocusClient);
    return m_focus.properties;
}

void FocusControl::sendFocusState(uint64_t clientId, bool focused) {
    ClientManager* const clients = m_owner.clientManager();
    if (clients == nullptr || clientId == 0) {
        return;
    }
    Message state(Codes::FocusState);
    state.setRequestSize(WordFrame::kSubjectSize);
    state.setReply(Message::kPayloadOffset, 0);
    state.setWord(WordFrame::kSubjectOffset, focused ? FourCC::True : 0);
    clients->sendToClients(&m_owner, state, clientId, 0);
}

void FocusControl::activate(uint64_t clientId, bool notify) {
    m_hooks.changeFocus ? m_hooks.changeFocus(clientId, notify) : changeFocus(clientId, notify);
}

void FocusControl::activateMatching(uint32_t clientNumber, bool notify) {
    m_hooks.focusClientMatching ? m_hooks.focusClientMatching(clientNumber, notify)
                                : focusClientMatching(clientNumber, notify);
}

void FocusControl::reapplyMode(uint32_t mode, bool lock) {
    m_hooks.applyMode ? m_hooks.applyMode(mode, lock) : applyMode(mode, lock);
}

void FocusControl::applyMode(uint32_t mode, bool lock) {
    if (lock) {
        LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
        applyModeLocked(mode);
        return;
    }
    applyModeLocked(mode);
}

void FocusControl::applyModeLocked(uint32_t mode) {
    const uint64_t current = m_focus.id.load();
    if (current != 0 && current != m_passingOver.load() && clientTypeBelongsToMode(m_focus.type.load(), mode)) {
        activate(current, true);
        return;
    }
    ClientManager* const clients = m_owner.clientManager();
    uint64_t found = 0;
    uint32_t midiNumber = 0;
    uint32_t serviceMappingNumber = 0;
    bool sawMidi = false;
    bool sawServiceMapping = false;
    if (clients != nullptr) {
        found = clients->findClient(&m_owner, [&](const ClientProperties& properties) {
            if (clientTypeBelongsToMode(properties.type, mode)) {
                return true;
            }
            if (mode != kModeMIDI) {
                if (properties.type == kClientMidi) {
                    midiNumber = properties.serial;
                    sawMidi = true;
                } else if (properties.type == kClientServiceMapping) {
                    serviceMappingNumber = properties.serial;
                    sawServiceMapping = true;
                }
            }
            return false;
        });
    }
    if (found != 0) {
        clients->moveClient(&m_owner, found, false);
        activate(found, true);
    } else if (sawMidi) {
        activateMatching(midiNumber, true);
    } else if (sawServiceMapping) {
        activateMatching(serviceMappingNumber, true);
    } else {
        activate(0, true);
        LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
        m_focus.clear();
    }
}

void FocusControl::changeFocus(uint64_t clientId, bool notify) {
    // The client is looked up under the focus lock: a removal that takes it out of the table afterwards clears the
    // focus after this change, never before it.
    LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
    ClientProperties properties = clearedProperties();
    if (clientId != 0) {
        ClientManager* const clients = m_owner.clientManager();
        if (clients == nullptr || !clients->getClientProperties(&m_owner, clientId, properties)) {
            return;
        }
    }
    const bool wasActive = isTransportActive();
    const uint64_t previous = m_focus.id.load();
    if (previous != 0 && previous != clientId) {
        m_focus.clear();
        if (notify) {
            sendFocusState(previous, false);
        }
    }
    if (clientId == 0) {
        m_focus.clear();
    } else {
        const uint32_t derived = modeOfType(properties.type);
        const uint32_t newMode = derived != 0 ? derived : m_mode.load();
        if (newMode != m_mode.load() && m_hooks.onModeChange) {
            m_hooks.onModeChange(newMode);
        }
        m_focus.set(clientId, properties);
        m_mode.store(newMode);
        sendFocusState(clientId, true);
        if (newMode == kModeApp && !wasActive && isTransportActive()) {
            LeveledLock transportGuard(m_transport.mutex, kLockLevelTransportClient);
            const uint64_t transport = m_transport.id.load();
            ClientManager* const clients = m_owner.clientManager();
            if (transport != 0 && clients != nullptr) {
                serverTrace(kTraceInfo, kTransportCategory, "%s: activating TransportClient\n");
                Message value(Codes::ValueChangedU);
                value.setRequestSize(WordFrame::kSubjectValueSize);
                value.setReply(Message::kPayloadOffset, 0);
                value.setWord(WordFrame::kSubjectOffset, kTransportValueId);
                value.setWord(WordFrame::kValueOffset, 1);
                clients->sendToClients(&m_owner, value, transport, 0);
            }
        }
    }
    if (m_mode.load() != kModeInstance) {
        m_savedMode.store(m_mode.load());
    }
    m_changes.fetch_add(1);
    if (m_hooks.refreshAfterFocusChange) {
        m_hooks.refreshAfterFocusChange();
    }
}

void FocusControl::focusClientMatching(uint32_t clientNumber, bool notify) {
    ClientManager* const clients = m_owner.clientManager();
    if (clients == nullptr) {
        return;
    }
    const uint64_t found = clients->findClient(
        &m_owner, [clientNumber](const ClientProperties& properties) { return properties.serial == clientNumber; });
    if (found == 0) {
        return;
    }
    clients->moveClient(&m_owner, found, false);
    activate(found, notify);
}

void FocusControl::switchMode() {
    uint32_t mode = m_mode.load();
    if (mode == kModeApp) {
        mode = kModeMIDI;
    } else if (mode == kModeMIDI) {
        mode = kModeApp;
    } else if (mode == kModeInstance) {
        mode = m_savedMode.load();
    }
    const uint32_t previous = m_mode.exchange(mode);
    const uint64_t changesBefore = m_changes.load();
    reapplyMode(mode, false);
    if (m_changes.load() == changesBefore) {
        // The owner refused the activation: the mode stays with the focus client that keeps the keyboard.
        m_mode.store(previous);
    }
    const uint32_t reached = m_mode.load();
    const char* name = reached == kModeApp ? "Server" : reached == kModeMIDI ? "Mapping" : "Instance";
    if (reached == kModeApp || reached == kModeMIDI || reached == kModeInstance) {
        std::string serial;
        m_owner.getSerialString(serial);
        serverTrace(kTraceInfo, kDeviceCategory, "%s: Switched %s (%s) to %s mode\n", m_owner.name().c_str(),
                    serial.c_str(), name);
    }
}

void FocusControl::setDeviceMode(uint32_t mode) {
    if ((mode == kModeMIDI || mode == kModeApp) && mode != m_mode.load()) {
        reapplyMode(mode, true);
    }
}

void FocusControl::setModeFromClient(uint32_t mode) {
    if (mode == m_startMode.load()) {
        return;
    }
    m_startMode.store(mode);
    if (mode != m_mode.load()) {
        bool apply = false;
        {
            LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
            apply = m_focus.id.load() != 0 && isInServiceType(m_focus.type.load());
        }
        if (apply) {
            reapplyMode(mode, true);
        }
    }
    if (m_hooks.saveSettings) {
        m_hooks.saveSettings();
    }
}

bool FocusControl::setClientMode(uint64_t clientId, uint32_t request) {
    ClientManager* const clients = m_owner.clientManager();
    if (clients != nullptr) {
        clients->moveClient(&m_owner, clientId, false);
    }
    const uint32_t mode = m_mode.load();
    if (mode == kModeInstance && request != kFocusRequestUser) {
        // the instance page keeps the focus
    } else if (mode != kModeApp) {
        activate(clientId, true);
    } else {
        ClientProperties properties = clearedProperties();
        if (clients == nullptr || !clients->getClientProperties(&m_owner, clientId, properties)) {
            properties = clearedProperties();
        }
        bool take = true;
        if (request == kFocusRequestInstance && properties.type == kClientMidi) {
            LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
            take = m_focus.id.load() == 0 || m_focus.type.load() != kClientPrimary;
        }
        if (take) {
            activate(clientId, true);
        }
    }
    if (clients != nullptr) {
        clients->updateClients(&m_owner);
    }
    return true;
}

bool FocusControl::releaseClient(uint64_t clientId) {
    if (ClientManager* const clients = m_owner.clientManager()) {
        clients->moveClient(&m_owner, clientId, true);
    }
    // The releasing focus client is passed over: the focus goes to the first other client of the mode (or back to
    // it when it is the only one). It keeps the focus until another client's activation takes it, so an owner that
    // refuses the activation leaves the keyboard with it.
    LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
    const bool releasingFocus = clientId != 0 && m_focus.id.load() == clientId;
    if (releasingFocus) {
        m_passingOver.store(clientId);
    }
    reapplyMode(m_mode.load(), false);
    if (releasingFocus) {
        m_passingOver.store(0);
    }
    return true;
}

void FocusControl::setFocusClient() {
    const uint64_t current = m_focus.id.load();
    if (current == 0) {
        return;
    }
    serverTrace(kTraceInfo, kDeviceCategory, "%s: setFocusClient: 0x%016llX\n",
                static_cast<unsigned long long>(current));
    sendFocusState(current, true);
}

void FocusControl::onClientRemoved(uint64_t clientId) {
    {
        LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
        if (clientId != 0 && m_focus.id.load() == clientId) {
            m_focus.clear();
            reapplyMode(m_mode.load(), false);
        }
    }
    bool removedTransport = false;
    {
        LeveledLock guard(m_transport.mutex, kLockLevelTransportClient);
        if (clientId != 0 && m_transport.id.load() == clientId) {
            m_transport.clear();
            removedTransport = true;
        }
    }
    if (removedTransport) {
        setTransportEnabled(m_transportEnabled.load());
    }
}

void FocusControl::onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties) {
    {
        LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
        if (clientId != 0 && m_focus.id.load() == clientId) {
            m_focus.set(clientId, properties);
        }
    }
    LeveledLock guard(m_transport.mutex, kLockLevelTransportClient);
    if (clientId != 0 && m_transport.id.load() == clientId) {
        m_transport.set(clientId, properties);
    }
}

bool FocusControl::isModeSwitchAllowed(bool lockedForApp) const {
    if (!lockedForApp || m_mode.load() != kModeApp) {
        return true;
    }
    LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
    return m_focus.id.load() == 0 || m_focus.type.load() == kClientSleep;
}

bool FocusControl::isTransportActive() const {
    if (!m_transportEnabled.load() || m_mode.load() == kModeMIDI || m_focus.id.load() == 0) {
        return false;
    }
    LeveledLock guard(m_focus.mutex, kLockLevelFocusClient);
    return m_focus.properties.transport == 1;
}

void FocusControl::setTransportEnabled(bool on) {
    m_transportEnabled.store(on);
    LeveledLock guard(m_transport.mutex, kLockLevelTransportClient);
    if (on && m_transport.id.load() == 0) {
        uint64_t found = 0;
        if (ClientManager* const clients = m_owner.clientManager()) {
            found = clients->findClient(&m_owner, [](const ClientProperties& properties) {
                return properties.type == kClientMidi || properties.type == kClientServiceMapping;
            });
        }
        m_transport.id.store(found);
        serverTrace(kTraceInfo, kTransportCategory, "%s: TransportClient set to 0x%016llX\n",
                    static_cast<unsigned long long>(found));
    } else if (!on && m_transport.id.load() != 0) {
        m_transport.clear();
    }
}

void FocusControl::setTransportClient(uint64_t clientId) {
    ClientProperties properties = clearedProperties();
    ClientManager* const clients = m_owner.clientManager();
    if (clients == nullptr || !clients->getClientProperties(&m_owner, clientId, properties)) {
        return;
    }
    LeveledLock guard(m_transport.mutex, kLockLevelTransportClient);
    m_transport.set(clientId, properties);
}

void FocusControl::sendEventToFocusClient(Message& event) {
    const uint64_t current = m_focus.id.load();
    if (current == 0 || m_focus.type.load() == kClientSleep) {
        return;
    }
    if (ClientManager* const clients = m_owner.clientManager()) {
        clients->sendToClients(&m_owner, event, current, 0);
    }
}

} // namespace OV::QHL2::SERVER

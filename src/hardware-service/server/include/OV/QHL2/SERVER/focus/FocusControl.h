#pragma once

// The focus client and the device mode of one controller. Control events go to exactly one client, the focus
// client; which one follows the device mode ('APP ': an application or the sleep client; 'MIDI': a MIDI-mapping
// application or the in-service mapping client; 'Inst': the instance-selection client). Clients take and release
// the focus, the mode switches between them, and a transport client may be named for the transport section.
//
// Locks: the focus record (level 1000) before the transport record (1001) before the client table (10000); the
// client manager is called while the controller's locks are held, never the other way round.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace OV::QHL2::SERVER {

class ControllerBase;

inline constexpr uint32_t clientTypeCode(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}
// The client types the focus tells apart (QHL2::ClientCode).
inline constexpr uint32_t kClientPrimary = ClientCode::PrimaryType;
inline constexpr uint32_t kClientSecondary = ClientCode::SecondaryType;
inline constexpr uint32_t kClientMidi = ClientCode::MidiType;
inline constexpr uint32_t kClientServiceMapping = ClientCode::MappingType;
inline constexpr uint32_t kClientSleep = ClientCode::SleepType;
inline constexpr uint32_t kClientInstance = ClientCode::InstanceType;

// The payload words of a client's focus request.
inline constexpr uint32_t kFocusRequestStart = clientTypeCode('s', 't', 'r', 't');
inline constexpr uint32_t kFocusRequestInstance = clientTypeCode('i', 'n', 's', 't');
inline constexpr uint32_t kFocusRequestUser = clientTypeCode('u', 's', 'e', 'r');

// Whether a client type takes the focus in a mode.
bool clientTypeBelongsToMode(uint32_t type, uint32_t mode);

class FocusControl {
public:
    // What the owning model adds to the focus changes; every hook may be empty.
    struct Hooks {
        std::function<void(uint32_t mode)> onModeChange; // right before the mode word changes
        std::function<void()> refreshAfterFocusChange;   // at the end of every focus change
        std::function<void()> saveSettings;              // after a start-mode request
        // The owner's own focus operations (a controller's virtual ones). Every focus change that this control
        // makes by itself (a mode applied, a client's request or release, a client gone) goes through them, so that
        // what a model adds to them runs on each of these paths; their base bodies are the operations below. Empty:
        // this control's own operation.
        std::function<void(uint64_t clientId, bool notify)> changeFocus;
        std::function<void(uint32_t clientNumber, bool notify)> focusClientMatching;
        std::function<void(uint32_t mode, bool lock)> applyMode;
    };

    explicit FocusControl(ControllerBase& owner, Hooks hooks = {});
    FocusControl(const FocusControl&) = delete;
    FocusControl& operator=(const FocusControl&) = delete;

    // Puts the focus where mode wants it; with lock, the whole operation runs under the focus lock.
    void applyMode(uint32_t mode, bool lock);
    // Makes the client the focus client (0: none) and derives the mode from its type. An id that is not a client
    // of the device changes nothing.
    void changeFocus(uint64_t clientId, bool notify);
    // The first client whose client number matches goes to the front and takes the focus.
    void focusClientMatching(uint32_t clientNumber, bool notify);
    // 'APP ' <-> 'MIDI'; 'Inst' returns to the saved mode. Logs the mode reached; when the owner refused the
    // activation the mode stays.
    void switchMode();
    // A client's mode request: only 'MIDI' and 'APP '.
    void setDeviceMode(uint32_t mode);
    // A client's (or the settings') start mode; applied at once only while an in-service client has the focus.
    void setModeFromClient(uint32_t mode);
    // A client's focus request with its payload word ('strt', 'inst' or 'user').
    bool setClientMode(uint64_t clientId, uint32_t request);
    // A client gives up the focus: to the back of the focus order, the mode is applied again, passing the releasing
    // focus client over; it keeps the focus until another client's activation takes it.
    bool releaseClient(uint64_t clientId);
    // Tells the focus client again that it holds the focus.
    void setFocusClient();
    void onClientRemoved(uint64_t clientId);
    void onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties);

    // A local mode switch is refused only while the model is locked for applications, the mode is 'APP ' and a
    // focus client other than the sleep client holds the focus.
    bool isModeSwitchAllowed(bool lockedForApp) const;

    bool isTransportActive() const;
    bool getTransportEnabled() const { return m_transportEnabled.load(); }
    void setTransportEnabled(bool on);
    // Makes a client the transport client (the transport request's sender).
    void setTransportClient(uint64_t clientId);

    // Passes a control event to the focus client unless there is none or it is the sleep client.
    void sendEventToFocusClient(Message& event);

    uint32_t mode() const { return m_mode.load(); }
    uint32_t startMode() const { return m_startMode.load(); }
    uint32_t savedMode() const { return m_savedMode.load(); }
    uint64_t focusClient() const { return m_focus.id.load(); }
    uint64_t transportClient() const { return m_transport.id.load(); }
    // The focus client's type ('prmy' while there is none).
    uint32_t focusClientType() const { return m_focus.type.load(); }
    ClientProperties focusProperties() const;

private:
    struct ClientRecord {
        mutable std::recursive_mutex mutex;
        std::atomic<uint64_t> id{0};
        std::atomic<uint32_t> type;
        ClientProperties properties;
        ClientRecord();
        void clear();
        void set(uint64_t clientId, const ClientProperties& props);
    };

    void sendFocusState(uint64_t clientId, bool focused);
    void applyModeLocked(uint32_t mode);
    // The owner's operations through the hooks, or this control's own.
    void activate(uint64_t clientId, bool notify);
    void activateMatching(uint32_t clientNumber, bool notify);
    void reapplyMode(uint32_t mode, bool lock);

    ControllerBase& m_owner;
    Hooks m_hooks;
    ClientRecord m_focus;     // lock level 1000
    ClientRecord m_transport; // lock level 1001
    std::atomic<uint32_t> m_mode;
    std::atomic<uint32_t> m_startMode;
    std::atomic<uint32_t> m_savedMode;
    std::atomic<bool> m_transportEnabled{false};
    // The focus client that is giving the focus up ('C-'): the mode applied for it looks past it (0: none).
    std::atomic<uint64_t> m_passingOver{0};
    // Counts the focus changes made, so that a mode switch can tell when the owner refused its activation.
    std::atomic<uint64_t> m_changes{0};
};

} // namespace OV::QHL2::SERVER

#pragma once

// The agent's side of one Live session on one keyboard. Registered with the keyboard's hardware server as an
// in-process DAW client, it keeps a mirror of the Live set that the control script reports over OSC (transport
// and record flags, undo and redo, tracks, returns and master, clip slots, the selection), offers the actions and
// queries of `ILiveClient`, and follows the plug-in instance that Live names for the selected track by moving the
// keyboard's focus to that instance.
//
// The OSC handlers and the tick run on the service thread (checked in debug builds, as is the construction); the
// actions and queries on the thread that delivers the keyboard's events and on the page updates. One lock guards
// the mirror: the handlers hold it while they change it, readers take copies under it.

#include "OV/dawcontrol/IControllerCallback.h"
#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/live/ILiveClient.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <oscpack/osc/OscReceivedElements.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace OV::dawcontrol {
class IControllerHandle;
} // namespace OV::dawcontrol

namespace OV::dawcontrol::live {

class LiveServer;

// The transport, record and navigation flags of the mirror, all false at first.
struct LiveStateFlags {
    bool hasNextTrack = false;
    bool hasPreviousTrack = false;
    bool hasNextScene = false;
    bool hasPreviousScene = false;
    bool canRedo = false;
    bool canUndo = false;
    bool reservedStateA = false; // never set
    bool loopOn = false;
    bool metronomeOn = false;
    bool playing = false;
    bool recording = false;
    bool sessionRecording = false;
    bool reservedStateB = false; // never set
    bool reservedStateC = false; // never set
    bool sessionAutomationRecording = false;
};

class LiveClient final : public ILiveClient, public QHL2::SERVER::InternalClient {
public:
    using Handler = std::function<void(const osc::ReceivedMessage&)>;

    // What the peer may make the mirror hold: tracks, returns and scenes each, and clip slots in all.
    static constexpr std::size_t kMaxListLength = 1024;
    static constexpr std::size_t kMaxClipSlots = std::size_t(1) << 18;
    // What one tick may cost: the mirror changes its size at most twice (once while the tick drains the receiver,
    // once for the last size that arrived after that change), and at most this many track-info requests go out;
    // the rest of a new size's requests follow over the next ticks.
    static constexpr std::size_t kInfoRequestsPerTick = 64;
    static constexpr const char* kGrooveBoxInstanceName = "Brakka MK3";

    // On the service thread, inside the server's setConnected: makes the keyboard callback, installs the
    // server's forwarder, connects to the controller's tick and sends "/script/init".
    LiveClient(LiveServer& server, int32_t controllerType);
    // Waits for a tick that runs and lets go of the tick, empties the server's forwarder and lets go of the plug-in
    // client, then destroys the callback.
    ~LiveClient() override;

    // The keyboard callback for the controller type with its Live mixer page (V-OZ2 and groove box MK3); none for
    // other keyboards. Defined beside the callbacks.
    static std::unique_ptr<IControllerCallback> makeControllerCallback(int32_t controllerType, ILiveClient& client,
                                                                       IControllerHandle& handle);

    // One OSC message from the server's forwarder: the handler of its whole address, if any. Missing or
    // mistyped arguments end the handler; what it stored before them stays.
    void onOscMessage(const osc::ReceivedMessage& message);
    // One message of the device, to the keyboard callback.
    void handleMessage(QHL2::Message& message) override;
    // Sends the track-info requests that are due, applies a size that arrived after the last tick's change, and
    // updates the keyboard's lights.
    void onTick();
    // The instance that Live names for the selected track: the keyboard's focus follows it.
    void selectInstance(const std::string& instance);

    // --- ILiveClient ---
    void selectNextTrack() override;
    void selectPreviousTrack() override;
    void nextScene() override;
    void previousScene() override;
    void stopTrack(uint64_t track) override;
    void stopSelectedTrack() override;
    void playScene(int32_t scene) override;
    void playClip(int32_t track, int32_t slot) override;
    void stopClip(int32_t track, int32_t slot) override;
    void playSelectedClipSlot() override;
    void playSelectedScene() override;
    void undo() override;
    void redo() override;
    void toggleLoop() override;
    void play() override;
    void toggleRecord() override;
    void toggleSessionRecord() override;
    void stop() override;
    void toggleMetronome() override;
    void scrub(float step) override;
    void toggleSessionAutomationRecord() override;
    void toggleArm(uint64_t track) override;
    void toggleMute(uint64_t track) override;
    void toggleSolo(uint64_t track) override;
    void setMasterVolume(float value) override;
    void setMasterPan(float value) override;
    void setTrackVolume(uint64_t track, float value) override;
    void setTrackPan(uint64_t track, float value) override;
    void tapTempo() override;
    void quantizeClip() override;
    void showScene(int32_t scene) override;
    void selectTrack(uint64_t track) override;

    bool hasNextTrack() override { return flag(&LiveStateFlags::hasNextTrack); }
    bool hasPreviousTrack() override { return flag(&LiveStateFlags::hasPreviousTrack); }
    bool hasNextScene() override { return flag(&LiveStateFlags::hasNextScene); }
    bool hasPreviousScene() override { return flag(&LiveStateFlags::hasPreviousScene); }
    bool canRedo() override { return flag(&LiveStateFlags::canRedo); }
    bool canUndo() override { return flag(&LiveStateFlags::canUndo); }
    bool reservedStateA() override { return flag(&LiveStateFlags::reservedStateA); }
    bool loopOn() override { return flag(&LiveStateFlags::loopOn); }
    bool metronomeOn() override { return flag(&LiveStateFlags::metronomeOn); }
    bool playing() override { return flag(&LiveStateFlags::playing); }
    bool recording() override { return flag(&LiveStateFlags::recording); }
    bool sessionRecording() override { return flag(&LiveStateFlags::sessionRecording); }
    bool reservedStateB() override { return flag(&LiveStateFlags::reservedStateB); }
    bool reservedStateC() override { return flag(&LiveStateFlags::reservedStateC); }
    bool sessionAutomationRecording() override { return flag(&LiveStateFlags::sessionAutomationRecording); }
    bool selectedTrackArmed() override { return selectedTrackRecord().armed; }
    bool selectedTrackMuted() override { return selectedTrackRecord().muted; }
    bool selectedTrackSoloed() override { return selectedTrackRecord().soloed; }
    std::string selectedTrackName() override { return selectedTrackRecord().name; }
    uint64_t selectedTrackIndex() override;
    uint64_t selectedSceneIndex() override;
    void onDeviceStateChanged(bool active) override;
    void onConnectionStateChanged(bool focused) override;
    Track selectedTrackRecord() override;
    Tracks trackList() override;
    void readTrackList(Tracks& into) override;

    bool deviceAttached() const { return m_deviceAttached; }
    bool hasFocus() const { return m_hasFocus; }
    // The addresses the client handles.
    std::size_t addressCount() const { return m_addressTable.size(); }

private:
    class StateCallback;

    void fillAddressTable();
    bool flag(bool LiveStateFlags::*member);
    // The mirror's changes; each runs under the mirror's lock.
    void onTransportState(const osc::ReceivedMessage& message, bool LiveStateFlags::*member, int32_t onValue,
                          bool clearWithoutArgument);
    void onUndoRedo(const osc::ReceivedMessage& message);
    void onTrackName(const osc::ReceivedMessage& message);
    void onTrackFlag(const osc::ReceivedMessage& message, bool Track::*member, bool normalTracksOnly);
    void onMeter(const osc::ReceivedMessage& message);
    void onTrackLevel(const osc::ReceivedMessage& message, float Track::*member);
    void onSize(const osc::ReceivedMessage& message);
    // The counts of "/live/size".
    struct SessionSize {
        int32_t tracks = 0;
        int32_t scenes = 0;
        int32_t returns = 0;
        friend bool operator==(const SessionSize&, const SessionSize&) = default;
    };
    // The mirror takes the size (under its lock) and asks for every track and return from the first again.
    void applySize(const SessionSize& size);
    // As many of the track-info requests still to send as the tick's share allows.
    void sendDueInfoRequests();
    void onSelectedTrack(const osc::ReceivedMessage& message);
    void onSelectedScene(const osc::ReceivedMessage& message);
    void onTrackInfo(const osc::ReceivedMessage& message);
    void onClipInfo(const osc::ReceivedMessage& message);
    void onClipStatus(const osc::ReceivedMessage& message);
    void onClipRemoved(const osc::ReceivedMessage& message);
    void onInstanceName(const osc::ReceivedMessage& message);

    // A handler's hold on the mirror: inside the server's forwarding batch the mirror stays locked from the first
    // handler to the batch's end (the answer holds nothing); outside one the answer holds the lock.
    std::unique_lock<std::mutex> lockMirrorForHandler();
    // Before anything that may make the keyboard read the mirror, and at the batch's end.
    void endMirrorBatch();
    // The record of a kind at an index within its list, growing the list to it; none for the master while
    // there is none, and for an index past what the peer may make the mirror hold.
    Track* atOrCreate(int32_t kind, int32_t index);
    // The clip slot, growing the track and its slots to it; none past the limits.
    ClipSlot* clipSlotAtOrCreate(int32_t track, int32_t slot);
    void updateNavigationFlags();
    // The index that the agent sends for a joined index: within the returns for a return track.
    int64_t wireIndex(uint64_t track, const Track& record) const;
    // The track's type and wire index with the flag to set (the inverse of the mirror's) or the value.
    void sendTrackToggle(const char* address, uint64_t track, bool Track::*member);
    void sendTrackLevel(const char* address, uint64_t track, float value);
    // Logs, once per client, that the peer named a count or an index past the limits.
    void rejectOversize(const char* address, int64_t value);

    LiveStateFlags m_state;
    Tracks m_tracks;
    uint64_t m_selectedTrack = 0;
    uint64_t m_selectedScene = 0;
    std::mutex m_mirrorLock;
    std::unique_lock<std::mutex> m_mirrorBatch{m_mirrorLock, std::defer_lock};
    LiveServer& m_server;
    // Keyed by the addresses' literals: a lookup builds no string.
    std::unordered_map<std::string_view, Handler> m_addressTable;
    IControllerHandle& m_handle;
    int32_t m_controllerType;
    std::unique_ptr<IControllerCallback> m_callback;
    std::unique_ptr<StateCallback> m_stateCallback; // the device and focus state while there is no callback
    std::atomic<bool> m_deviceAttached{false};      // written on the event thread, read on the service thread
    std::atomic<bool> m_hasFocus{false};
    bool m_oversizeLogged = false;
    // On the service thread. The size last applied, while no other message has changed the lists' lengths since: a
    // "/live/size" equal to it asks nothing again.
    std::optional<SessionSize> m_sizeInForce;
    std::optional<SessionSize> m_deferredSize; // arrived after the tick's change; applied by the next tick
    bool m_sizeChangedThisTick = false;
    // The track-info requests still to send: the next normal track and return to ask for, and how many there are.
    std::size_t m_nextTrackInfo = 0;
    std::size_t m_trackInfoEnd = 0;
    std::size_t m_nextReturnInfo = 0;
    std::size_t m_returnInfoEnd = 0;
    std::size_t m_infoRequestsLeft = kInfoRequestsPerTick; // the tick's share left
    // onTick on the controller's tick; the destructor's disconnect waits for one that runs.
    GP::Connection m_tickConnection;
};

} // namespace OV::dawcontrol::live

#pragma once

// The DAW state as one keyboard sees it under the generic DAW protocol, and the keyboard's commands back to the
// DAW. The DAW's events are applied on the thread that delivers its MIDI; the LEDs, pages and displays read the
// state on their own threads. The flags are atomic; the track lists and the instance text are guarded by the
// converter's lock, and readers get copies of them (tracks, selectedTrack, selectedTrackName, instanceText), never
// views into what the MIDI thread writes.
//
// Commands go out through the sender given at construction (command number, value); an empty sender drops them.

#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/generic_daw/DawEvents.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace OV::dawcontrol::generic_daw {

// The protocol's track-kind byte as a track kind: 1 -> 0, 2 -> 2, 3 -> 1, 4 -> 3, 5 -> 4 (return), 6 -> 5
// (master), anything else 6 (no track).
int32_t trackTypeFromWire(uint8_t kind);

class IDawStateConverter {
public:
    using Sender = std::function<void(controller_command_id command, uint8_t value)>;

    virtual ~IDawStateConverter();

    virtual void setProtocolVersion(uint8_t version) = 0;
    virtual uint8_t protocolVersion() const = 0;
    // Empties the three track lists and gives the regular list 8 empty records.
    virtual void reset() = 0;
    virtual void sendHello() = 0;

    virtual void play() = 0;
    virtual void playShifted() = 0;
    virtual void record() = 0;
    virtual void recordShifted() = 0;
    virtual void stop() = 0;
    virtual void stopShifted() = 0;
    virtual void loop() = 0;
    virtual void metronome() = 0;
    virtual void tempo() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void quantize() = 0;
    virtual void automation() = 0;
    virtual void previousTrack() = 0;
    virtual void nextTrack() = 0;
    virtual void previousBank() = 0;
    virtual void nextBank() = 0;
    virtual void previousScene() = 0;
    virtual void nextScene() = 0;
    // Steps clamped to -63..63.
    virtual void moveTransport(int32_t steps) = 0;
    virtual void moveLoop(int32_t steps) = 0;
    virtual void clipAction() = 0;
    virtual void sendCommand98() = 0;
    virtual void sendCommand99() = 0;
    virtual void clipActionShifted() = 0;
    virtual void muteSelectedTrack() = 0;
    virtual void soloSelectedTrack() = 0;
    virtual void changeSelectedTrackVolume(float delta) = 0;
    virtual void changeSelectedTrackPan(float delta) = 0;

    virtual void applyDawEvent(const DawEvent& event) = 0;
    virtual void applyDawState(const DawState& state) = 0;

    virtual bool playState() const = 0;
    virtual bool recordState() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool recordShiftedState() const = 0;
    virtual bool stopState() const = 0;
    virtual bool loopState() const = 0;
    virtual bool metronomeState() const = 0;
    virtual bool undoAvailable() const = 0;
    virtual bool redoAvailable() const = 0;
    virtual bool quantizeAvailable() const = 0;
    virtual bool stopShiftedAvailable() const = 0;
    // True below protocol version 3, else what the DAW reported.
    virtual bool tempoAvailable() const = 0;
    virtual bool automationState() const = 0;
    // The selected track's flags as the track list holds them (the first track when none is selected); false
    // without that track.
    virtual bool isSelectedTrackMuted() const = 0;
    virtual bool isSelectedTrackSoloed() const = 0;
    virtual bool dawSelectedTrackMuted() const = 0;
    virtual bool dawSelectedTrackMutedBySolo() const = 0;
    virtual bool dawSelectedTrackSoloed() const = 0;
    virtual int32_t dawSelectedTrackKind() const = 0;
    virtual int32_t orientation() const = 0;
    virtual bool canNavigateTracksBackward() const = 0;
    virtual bool canNavigateTracksForward() const = 0;
    virtual bool canNavigateBanksBackward() const = 0;
    virtual bool canNavigateBanksForward() const = 0;
    virtual bool canNavigateScenesBackward() const = 0;
    virtual bool canNavigateScenesForward() const = 0;
    // A copy of the track lists.
    virtual Tracks tracks() const = 0;
    // Slots 0-7 only.
    virtual void selectTrack(uint32_t slot) = 0;
    virtual void muteTrack(uint32_t slot) = 0;
    virtual void soloTrack(uint32_t slot) = 0;
    virtual void changeTrackVolume(uint32_t slot, float delta) = 0;
    virtual void changeTrackPan(uint32_t slot, float delta) = 0;
    // The first selected track across the three lists; 0 when none is.
    virtual std::size_t selectedTrackIndex() const = 0;
    // The first selected track's name; empty when none is selected.
    virtual std::string selectedTrackName() const = 0;
    // The record at selectedTrackIndex; the empty record (kind 6) when that index is past the end.
    virtual Track selectedTrack() const = 0;
    virtual std::string instanceText() const = 0;
};

class DawStateConverter final : public IDawStateConverter {
public:
    static constexpr std::size_t kInitialTrackCount = 8;
    static constexpr uint32_t kTrackSlots = 8;

    DawStateConverter(Sender sender, int32_t orientation);

    void setProtocolVersion(uint8_t version) override { m_protocolVersion.store(version); }
    uint8_t protocolVersion() const override { return m_protocolVersion.load(); }
    void reset() override;
    void sendHello() override;

    void play() override { send(controller_command_id::play, 1); }
    void playShifted() override { send(controller_command_id::playShifted, 1); }
    void record() override { send(controller_command_id::record, 1); }
    void recordShifted() override { send(controller_command_id::recordShifted, 1); }
    void stop() override { send(controller_command_id::stop, 1); }
    void stopShifted() override { send(controller_command_id::stopShifted, 1); }
    void loop() override { send(controller_command_id::loop, 1); }
    void metronome() override { send(controller_command_id::metronome, 1); }
    void tempo() override { send(controller_command_id::tempo, 1); }
    void undo() override { send(controller_command_id::undo, 1); }
    void redo() override { send(controller_command_id::redo, 1); }
    void quantize() override { send(controller_command_id::quantize, 1); }
    void automation() override { send(controller_command_id::automation, 1); }
    void previousTrack() override { send(controller_command_id::navigateTracks, kBackward); }
    void nextTrack() override { send(controller_command_id::navigateTracks, kForward); }
    void previousBank() override { send(controller_command_id::navigateBanks, kBackward); }
    void nextBank() override { send(controller_command_id::navigateBanks, kForward); }
    void previousScene() override { send(controller_command_id::navigateScenes, kBackward); }
    void nextScene() override { send(controller_command_id::navigateScenes, kForward); }
    void moveTransport(int32_t steps) override;
    void moveLoop(int32_t steps) override;
    void clipAction() override { send(controller_command_id::clipAction, 1); }
    void sendCommand98() override { send(controller_command_id::command98, 1); }
    void sendCommand99() override { send(controller_command_id::command99, 1); }
    void clipActionShifted() override { send(controller_command_id::clipActionShifted, 1); }
    void muteSelectedTrack() override { send(controller_command_id::selectedTrackMuted, 1); }
    void soloSelectedTrack() override { send(controller_command_id::selectedTrackSoloed, 1); }
    void changeSelectedTrackVolume(float delta) override;
    void changeSelectedTrackPan(float delta) override;

    void applyDawEvent(const DawEvent& event) override;
    void applyDawState(const DawState& state) override;

    bool playState() const override { return flag(kPlay); }
    bool recordState() const override { return flag(kRecord); }
    bool isConnected() const override { return m_connected.load(); }
    bool recordShiftedState() const override { return flag(kRecordShifted); }
    bool stopState() const override { return flag(kStop); }
    bool loopState() const override { return flag(kLoop); }
    bool metronomeState() const override { return flag(kMetronome); }
    bool undoAvailable() const override { return flag(kUndo); }
    bool redoAvailable() const override { return flag(kRedo); }
    bool quantizeAvailable() const override { return flag(kQuantize); }
    bool stopShiftedAvailable() const override { return flag(kStopShifted); }
    bool tempoAvailable() const override;
    bool automationState() const override { return flag(kAutomation); }
    bool isSelectedTrackMuted() const override;
    bool isSelectedTrackSoloed() const override;
    bool dawSelectedTrackMuted() const override { return flag(kSelectedMuted); }
    bool dawSelectedTrackMutedBySolo() const override { return flag(kSelectedMutedBySolo); }
    bool dawSelectedTrackSoloed() const override { return flag(kSelectedSoloed); }
    int32_t dawSelectedTrackKind() const override { return m_selectedTrackKind.load(); }
    int32_t orientation() const override { return m_orientation.load(); }
    bool canNavigateTracksBackward() const override { return flag(kTracksBackward); }
    bool canNavigateTracksForward() const override { return flag(kTracksForward); }
    bool canNavigateBanksBackward() const override { return flag(kBanksBackward); }
    bool canNavigateBanksForward() const override { return flag(kBanksForward); }
    bool canNavigateScenesBackward() const override { return flag(kScenesBackward); }
    bool canNavigateScenesForward() const override { return flag(kScenesForward); }
    Tracks tracks() const override;
    void selectTrack(uint32_t slot) override;
    void muteTrack(uint32_t slot) override;
    void soloTrack(uint32_t slot) override;
    void changeTrackVolume(uint32_t slot, float delta) override;
    void changeTrackPan(uint32_t slot, float delta) override;
    std::size_t selectedTrackIndex() const override;
    std::string selectedTrackName() const override;
    Track selectedTrack() const override;
    std::string instanceText() const override;

    // The A/M keyboards' mute and solo of the selected track: the selected-track commands from protocol version 3
    // on, below it the slot commands with the selected track's index.
    void muteSelectedTrackByVersion();
    void soloSelectedTrackByVersion();

    // The relative value of a step by the protocol version: under version 1 the step truncated to -1..1, from
    // version 2 on the step times 63 truncated; clamped to -63..63 and sent as its low seven bits.
    uint8_t encodeRelative(float delta) const;

private:
    enum Flag : std::size_t {
        kPlay,
        kRecord,
        kRecordShifted,
        kStop,
        kStopShifted,
        kLoop,
        kMetronome,
        kTempo,
        kUndo,
        kRedo,
        kQuantize,
        kAutomation,
        kTracksBackward,
        kTracksForward,
        kBanksBackward,
        kBanksForward,
        kScenesBackward,
        kScenesForward,
        kSelectedMuted,
        kSelectedSoloed,
        kSelectedMutedBySolo,
        kFlagCount,
    };
    static constexpr uint8_t kBackward = 127;
    static constexpr uint8_t kForward = 1;

    bool flag(Flag which) const { return m_flags[which].load(std::memory_order_relaxed); }
    void setFlag(Flag which, bool on) { m_flags[which].store(on, std::memory_order_relaxed); }
    void send(controller_command_id command, uint8_t value) const;
    void send(uint8_t command, uint8_t value) const { send(controller_command_id(command), value); }
    void sendTrackLevelChange(uint8_t base, uint32_t slot, float delta);
    // Under m_lock.
    std::size_t selectedIndexLocked() const;
    void applyTrackState(const DawState& state, Track& track);

    Sender m_sender;
    mutable std::mutex m_lock; // guards m_tracks and m_instanceText
    Tracks m_tracks;
    std::atomic<bool> m_connected{false};
    std::array<std::atomic<bool>, kFlagCount> m_flags{};
    std::atomic<int32_t> m_selectedTrackKind{Track::kNoChannel};
    std::string m_instanceText;
    std::atomic<uint8_t> m_protocolVersion{1};
    std::atomic<int32_t> m_orientation;
};

} // namespace OV::dawcontrol::generic_daw

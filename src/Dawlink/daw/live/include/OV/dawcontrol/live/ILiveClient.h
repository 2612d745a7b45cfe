#pragma once

// What the Live keyboard callbacks and mixer pages ask of one Live session: actions, each of which sends one or
// two OSC messages to Live's control script (none changes the mirror: that follows what Live reports), and
// queries of the mirror. Indices of tracks are joined indices: the normal tracks, then the returns, then the
// master.

#include "OV/dawcontrol/Tracks.h"

#include <cstdint>
#include <string>

namespace OV::dawcontrol::live {

class ILiveClient {
public:
    virtual ~ILiveClient();

    virtual void selectNextTrack() = 0;
    virtual void selectPreviousTrack() = 0;
    virtual void nextScene() = 0;
    virtual void previousScene() = 0;
    virtual void stopTrack(uint64_t track) = 0;
    virtual void stopSelectedTrack() = 0;
    virtual void playScene(int32_t scene) = 0;
    virtual void playClip(int32_t track, int32_t slot) = 0;
    virtual void stopClip(int32_t track, int32_t slot) = 0;
    virtual void playSelectedClipSlot() = 0;
    virtual void playSelectedScene() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void toggleLoop() = 0;
    virtual void play() = 0;
    virtual void toggleRecord() = 0;
    virtual void toggleSessionRecord() = 0;
    virtual void stop() = 0;
    virtual void toggleMetronome() = 0;
    virtual void scrub(float step) = 0;
    virtual void toggleSessionAutomationRecord() = 0;
    virtual void toggleArm(uint64_t track) = 0;
    virtual void toggleMute(uint64_t track) = 0;
    virtual void toggleSolo(uint64_t track) = 0;
    virtual void setMasterVolume(float value) = 0;
    virtual void setMasterPan(float value) = 0;
    virtual void setTrackVolume(uint64_t track, float value) = 0;
    virtual void setTrackPan(uint64_t track, float value) = 0;
    virtual void tapTempo() = 0;
    virtual void quantizeClip() = 0;
    virtual void showScene(int32_t scene) = 0;
    virtual void selectTrack(uint64_t track) = 0;

    virtual bool hasNextTrack() = 0;
    virtual bool hasPreviousTrack() = 0;
    virtual bool hasNextScene() = 0;
    virtual bool hasPreviousScene() = 0;
    virtual bool canRedo() = 0;
    virtual bool canUndo() = 0;
    virtual bool reservedStateA() = 0;
    virtual bool loopOn() = 0;
    virtual bool metronomeOn() = 0;
    virtual bool playing() = 0;
    virtual bool recording() = 0;
    virtual bool sessionRecording() = 0;
    virtual bool reservedStateB() = 0;
    virtual bool reservedStateC() = 0;
    virtual bool sessionAutomationRecording() = 0;
    // The selected track's flags and name; false and empty when the selection lies beyond the lists.
    virtual bool selectedTrackArmed() = 0;
    virtual bool selectedTrackMuted() = 0;
    virtual bool selectedTrackSoloed() = 0;
    virtual std::string selectedTrackName() = 0;
    virtual uint64_t selectedTrackIndex() = 0;
    virtual uint64_t selectedSceneIndex() = 0;

    // The device state ('DN') and the focus ('CN') as the keyboard callback hands them on.
    virtual void onDeviceStateChanged(bool active) = 0;
    virtual void onConnectionStateChanged(bool focused) = 0;

    // Copies, taken under the mirror's lock: an empty record (kind 6) when the selection lies beyond the lists.
    virtual Track selectedTrackRecord() = 0;
    virtual Tracks trackList() = 0;
    // The same copy assigned over the caller's list, whose strings and vectors keep their storage where it suffices.
    virtual void readTrackList(Tracks& into) = 0;
};

} // namespace OV::dawcontrol::live

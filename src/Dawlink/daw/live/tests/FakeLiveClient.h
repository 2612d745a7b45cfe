/*
 * Commands and queries are two separate halves here: a command is written down by act() and
 * changes no state, so after toggleMute() the track's muted flag is what it was. A test that needs
 * a changed answer writes the public fields itself. The lock covers the list of actions and not
 * those fields, so they are to be set while no other thread is querying.
 */
#pragma once

// A Live session for the keyboard callbacks' and mixer pages' tests: the actions are kept as text in the order they
// came ("toggleMute 11", "setTrackVolume 11 0.6"), the queries answer the state the test set.

#include "OV/dawcontrol/live/ILiveClient.h"

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace OV::dawcontrol::live::testing {

class FakeLiveClient final : public ILiveClient {
public:
    // The transport and navigation state the queries answer.
    struct State {
        bool hasNextTrack = false, hasPreviousTrack = false, hasNextScene = false, hasPreviousScene = false;
        bool canRedo = false, canUndo = false, loopOn = false, metronomeOn = false, playing = false;
        bool recording = false, sessionRecording = false, sessionAutomationRecording = false;
    };

    State state;
    // Normal tracks come first, then returns, then the master; selectedTrack is an index into this
    // order.
    Tracks tracks;
    uint64_t selectedTrack = 0;
    uint64_t selectedScene = 0;

    // Returns a copy made under the lock, so the result stays as it is when further commands come
    // in.
    std::vector<std::string> actions() {
        const std::lock_guard hold(m_lock);
        return m_actions;
    }
    void clearActions() {
        const std::lock_guard hold(m_lock);
        m_actions.clear();
    }
    // Normal tracks at volume 0.5 and pan 0, then the returns, then the master.
    void makeSession(std::size_t trackCount, std::size_t returnCount = 0, bool master = false) {
        tracks.resizeTracks(trackCount);
        tracks.resizeReturns(returnCount);
        tracks.setMasterPresent(master);
        for (std::size_t index = 0; index < tracks.size(); ++index) {
            Track& record = tracks.at(index);
            record.volume = 0.5f;
            record.pan = 0.0f;
            // The master matches neither branch, so its kind is left as setMasterPresent() made
            // it.
            if (index < trackCount)
                record.kind = 0;
            else if (index < trackCount + returnCount)
                record.kind = Track::kReturn;
        }
    }

    void selectNextTrack() override { act("selectNextTrack"); }
    void selectPreviousTrack() override { act("selectPreviousTrack"); }
    void nextScene() override { act("nextScene"); }
    void previousScene() override { act("previousScene"); }
    void stopTrack(uint64_t track) override { act("stopTrack", track); }
    void stopSelectedTrack() override { act("stopSelectedTrack"); }
    void playScene(int32_t scene) override { act("playScene", scene); }
    void playClip(int32_t track, int32_t slot) override { act("playClip", track, slot); }
    void stopClip(int32_t track, int32_t slot) override { act("stopClip", track, slot); }
    void playSelectedClipSlot() override { act("playSelectedClipSlot"); }
    void playSelectedScene() override { act("playSelectedScene"); }
    void undo() override { act("undo"); }
    void redo() override { act("redo"); }
    void toggleLoop() override { act("toggleLoop"); }
    void play() override { act("play"); }
    void toggleRecord() override { act("toggleRecord"); }
    void toggleSessionRecord() override { act("toggleSessionRecord"); }
    void stop() override { act("stop"); }
    void toggleMetronome() override { act("toggleMetronome"); }
    // Floats are written in the stream's default format, so 4.0f reads "scrub 4" and -4.0f reads
    // "scrub -4".
    void scrub(float step) override { act("scrub", step); }
    void toggleSessionAutomationRecord() override { act("toggleSessionAutomationRecord"); }
    void toggleArm(uint64_t track) override { act("toggleArm", track); }
    void toggleMute(uint64_t track) override { act("toggleMute", track); }
    void toggleSolo(uint64_t track) override { act("toggleSolo", track); }
    void setMasterVolume(float value) override { act("setMasterVolume", value); }
    void setMasterPan(float value) override { act("setMasterPan", value); }
    void setTrackVolume(uint64_t track, float value) override { act("setTrackVolume", track, value); }
    void setTrackPan(uint64_t track, float value) override { act("setTrackPan", track, value); }
    void tapTempo() override { act("tapTempo"); }
    void quantizeClip() override { act("quantizeClip"); }
    void showScene(int32_t scene) override { act("showScene", scene); }
    void selectTrack(uint64_t track) override { act("selectTrack", track); }

    bool hasNextTrack() override { return state.hasNextTrack; }
    bool hasPreviousTrack() override { return state.hasPreviousTrack; }
    bool hasNextScene() override { return state.hasNextScene; }
    bool hasPreviousScene() override { return state.hasPreviousScene; }
    bool canRedo() override { return state.canRedo; }
    bool canUndo() override { return state.canUndo; }
    // The reserved states have no field in State and answer false whatever the test sets.
    bool reservedStateA() override { return false; }
    bool loopOn() override { return state.loopOn; }
    bool metronomeOn() override { return state.metronomeOn; }
    bool playing() override { return state.playing; }
    bool recording() override { return state.recording; }
    bool sessionRecording() override { return state.sessionRecording; }
    bool reservedStateB() override { return false; }
    bool reservedStateC() override { return false; }
    bool sessionAutomationRecording() override { return state.sessionAutomationRecording; }
    // The selected-track queries go through selectedTrackRecord(), so setting a flag on the record
    // at selectedTrack is enough to change their answer.
    bool selectedTrackArmed() override { return selectedTrackRecord().armed; }
    bool selectedTrackMuted() override { return selectedTrackRecord().muted; }
    bool selectedTrackSoloed() override { return selectedTrackRecord().soloed; }
    std::string selectedTrackName() override { return selectedTrackRecord().name; }
    uint64_t selectedTrackIndex() override { return selectedTrack; }
    uint64_t selectedSceneIndex() override { return selectedScene; }
    // The flag appears as a digit: true gives "deviceState 1".
    void onDeviceStateChanged(bool active) override { act("deviceState", int(active)); }
    void onConnectionStateChanged(bool focused) override { act("connectionState", int(focused)); }
    // The record is a copy; a test that wants to change a track must write to tracks itself.
    Track selectedTrackRecord() override { return tracks.at(std::size_t(selectedTrack)); }
    Tracks trackList() override { return tracks; }
    // Overwrites the caller's list, where trackList() hands out a new one.
    void readTrackList(Tracks& into) override { into = tracks; }

private:
    // The fold puts one space before each argument: setTrackVolume(11, 0.6f) gives "setTrackVolume
    // 11 0.6", and a command without arguments gives its bare name. The text is finished before
    // the lock is taken, so the lock is held just for the append.
    template <class... Arguments> void act(const char* name, Arguments... arguments) {
        std::ostringstream text;
        text << name;
        ((text << ' ' << arguments), ...);
        const std::lock_guard hold(m_lock);
        m_actions.push_back(text.str());
    }

    std::mutex m_lock;
    std::vector<std::string> m_actions;
};

} // namespace OV::dawcontrol::live::testing

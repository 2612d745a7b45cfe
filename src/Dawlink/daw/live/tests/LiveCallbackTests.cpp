// The keyboard callbacks of the Live client on a recording handle and a page manager that routes events to its
// current page: which Live action each button, pad and wheel event gives on the V-OZ2 and the groove box MK3, and
// the LED bytes each sets from the mirror.

#include "LiveKeyboardDoubles.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/live/LiveCallbacks.h"
#include "OV/dawcontrol/live/LiveClient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::dawcontrol::live::testing {
namespace {

// The positions of SHIFT in the handle's held set, one for each of the two controllers;
// holdShift() picks by controller type.
constexpr uint32_t kShiftPDS2 = 15, kShiftBRK3 = 6;

// Each test gets a new fixture, so the client starts with no actions, no tracks and all states
// false. make() must run before live(), press() or holdShift(), which use the callback or the
// handle.
class LiveCallbackTest : public ::testing::Test {
protected:
    void make(int32_t type, bool withPages = true) {
        callback.reset(); // the previous callback goes while its handle is there
        handle = std::make_unique<RecordingHandle>(type);
        // Without pages the handle keeps its own default, which is how a test runs the callback
        // with no page manager.
        if (withPages)
            handle->pages = &pages;
        callback = LiveClient::makeControllerCallback(type, client, *handle);
        ASSERT_NE(callback, nullptr);
    }
    // The factory returns the general interface; the reference cast throws std::bad_cast if the
    // callback is of another type.
    LiveCallback& live() { return dynamic_cast<LiveCallback&>(*callback); }
    // SHIFT is kept in two places, the handle's flag and its bit among the held controls, and both
    // are set so that they cannot disagree.
    void holdShift(bool held) {
        handle->shift = held;
        handle->held.set(handle->controllerType() == kControllerTypeBrakkaMK3 ? kShiftBRK3 : kShiftPDS2, held);
    }
    // A press and a release; the actions they gave.
    Actions press(uint32_t button) {
        // Clearing first leaves just the actions of this press and release in the result. Which of
        // the two edges gave an action does not show; a test that cares calls handleButton()
        // itself.
        client.clearActions();
        live().handleButton(button, true);
        live().handleButton(button, false);
        return client.actions();
    }
    uint8_t ledByteOf(uint32_t led) {
        const LedState state = handle->leds[led];
        return state.on ? ledByte(state.brightness, state.colour) : 0;
    }

    // Members are destroyed in reverse order, so the callback goes first, while the handle, the
    // pages and the client it works with still exist. Keep it declared last.
    FakeLiveClient client;
    SimplePageManager pages;
    std::unique_ptr<RecordingHandle> handle;
    std::unique_ptr<IControllerCallback> callback;
};

TEST_F(LiveCallbackTest, OnlyTheVOZ2AndTheGrooveBoxGetACallbackAndEachAddsItsMixerPage) {
    // Types 1 and 4, which the wheel test below passes to make(), are left out here because they
    // do get a callback.
    for (const int32_t type : {0, 2, 3, 5}) {
        RecordingHandle other(type);
        other.pages = &pages;
        EXPECT_EQ(LiveClient::makeControllerCallback(type, client, other), nullptr) << type;
    }
    make(kControllerTypeDirixS_MK2);
    EXPECT_NE(pages.page(std::string(kPageLiveMixer.view())), nullptr);
    // The page's life is tied to the callback: destroying the callback takes the page out of the
    // manager.
    callback.reset();
    EXPECT_EQ(pages.page(std::string(kPageLiveMixer.view())), nullptr);

    make(kControllerTypeBrakkaMK3);
    EXPECT_NE(pages.page(std::string(kPageLiveMixer.view())), nullptr);
    // All 32 bits are set in the argument, so the page is selected by none of them.
    EXPECT_FALSE(pages.page(std::string(kPageLiveMixer.view()))->isSelectedBy(0xFFFFFFFFu)); // no page button
}

// The expected list covers press and release together; an empty list means that neither gave an
// action.
struct ButtonCase {
    uint32_t button;
    bool shift;
    Actions expected;
};

TEST_F(LiveCallbackTest, VOZ2ButtonsGiveTheirLiveActions) {
    // This index shows up in the actions that name a track, such as "toggleMute 3".
    client.selectedTrack = 3;
    make(kControllerTypeDirixS_MK2);
    // Buttons 14, 17 and 43 appear twice because SHIFT changes their action: 14 gives undo alone
    // and redo with SHIFT. The last three entries pin buttons that give nothing.
    const std::vector<ButtonCase> cases = {{8, false, {"toggleSessionAutomationRecord"}},
                                           {9, false, {"quantizeClip"}},
                                           {12, false, {"play"}},
                                           {13, false, {"toggleLoop"}},
                                           {14, false, {"undo"}},
                                           {14, true, {"redo"}},
                                           {16, false, {"stop"}},
                                           {17, false, {"toggleSessionRecord"}},
                                           {17, true, {"toggleRecord"}},
                                           {18, false, {"tapTempo"}},
                                           {19, false, {"toggleMetronome"}},
                                           {24, false, {"toggleMute 3"}},
                                           {25, false, {"toggleSolo 3"}},
                                           {43, false, {"playSelectedClipSlot"}},
                                           {43, true, {"stopSelectedTrack"}},
                                           {44, false, {"selectPreviousTrack"}},
                                           {45, false, {"previousScene"}},
                                           {46, false, {"nextScene"}},
                                           {47, false, {"selectNextTrack"}},
                                           {10, false, {}},
                                           {20, false, {}},
                                           {32, false, {}}};
    for (const ButtonCase& each : cases) {
        // SHIFT is set in both directions for each case, since the handle is shared and a held
        // SHIFT would carry over to the next one.
        holdShift(each.shift);
        EXPECT_EQ(press(each.button), each.expected) << each.button << (each.shift ? " with SHIFT" : "");
    }
}

TEST_F(LiveCallbackTest, VOZ2LoopTogglesOnReleaseOnly) {
    make(kControllerTypeDirixS_MK2);
    // The press is reported as taken although no action follows yet, so a true result does not
    // mean that something was sent.
    EXPECT_TRUE(live().handleButton(13, true));
    EXPECT_TRUE(client.actions().empty());
    EXPECT_TRUE(live().handleButton(13, false));
    EXPECT_EQ(client.actions(), Actions{"toggleLoop"});
}

TEST_F(LiveCallbackTest, GrooveBoxButtonsGiveTheirLiveActions) {
    client.selectedTrack = 5;
    make(kControllerTypeBrakkaMK3);
    // Button 41 acts just with SHIFT: alone it gives an empty list, with SHIFT toggleLoop. Button
    // 43 acts both ways, tapTempo alone and toggleMetronome with SHIFT.
    const std::vector<ButtonCase> cases = {{0, false, {"playSelectedClipSlot"}},
                                           {0, true, {"stopSelectedTrack"}},
                                           {2, false, {"previousScene"}},
                                           {3, false, {"selectNextTrack"}},
                                           {4, false, {"nextScene"}},
                                           {5, false, {"selectPreviousTrack"}},
                                           {36, false, {"toggleSolo 5"}},
                                           {37, false, {"toggleMute 5"}},
                                           {41, false, {}},
                                           {41, true, {"toggleLoop"}},
                                           {43, false, {"tapTempo"}},
                                           {43, true, {"toggleMetronome"}},
                                           {45, false, {"play"}},
                                           {46, false, {"toggleSessionRecord"}},
                                           {46, true, {"toggleRecord"}},
                                           {47, false, {"stop"}},
                                           {61, false, {"toggleSessionAutomationRecord"}},
                                           {70, false, {}},
                                           {12, false, {}}};
    for (const ButtonCase& each : cases) {
        holdShift(each.shift);
        EXPECT_EQ(press(each.button), each.expected) << each.button << (each.shift ? " with SHIFT" : "");
    }
}

TEST_F(LiveCallbackTest, GrooveBoxPadsUndoRedoAndQuantizeWithShiftAndAreTakenWithout) {
    make(kControllerTypeBrakkaMK3);
    // The result of handlePad() and the actions are checked apart, because a pad event can be
    // taken without giving an action.
    struct PadCase {
        uint32_t pad;
        uint32_t kind;
        bool shift;
        bool taken;
        Actions expected;
    };
    // Pad 12 shows the rules: kind 1 with SHIFT gives undo, kind 1 without SHIFT is taken
    // silently, kind 3 with SHIFT is taken silently, and kinds 2 and 0 are not taken. Pad 5 has no
    // action and is not taken even with SHIFT.
    const std::vector<PadCase> cases = {
        {12, 1, true, true, {"undo"}}, {13, 1, true, true, {"redo"}}, {8, 1, true, true, {"quantizeClip"}},
        {12, 1, false, true, {}},      {12, 3, true, true, {}},       {12, 2, true, false, {}},
        {12, 0, true, false, {}},      {5, 1, true, false, {}},       {0, 3, false, false, {}}};
    for (const PadCase& each : cases) {
        holdShift(each.shift);
        client.clearActions();
        EXPECT_EQ(live().handlePad(each.pad, each.kind, 1.0f), each.taken) << each.pad << " kind " << each.kind;
        EXPECT_EQ(client.actions(), each.expected) << each.pad << " kind " << each.kind;
    }
}

TEST_F(LiveCallbackTest, WheelZeroScrubsByDirectionOnlyWithoutShiftAndWhileNotRecording) {
    for (const int32_t type : {1, 4}) {
        make(type);
        client.clearActions();
        // The amount turned does not reach the action: 3 gives "scrub 4" and -1 gives "scrub -4".
        // A step of 0 has no direction and is not taken.
        EXPECT_TRUE(live().handleWheel(0, 3));
        EXPECT_TRUE(live().handleWheel(0, -1));
        EXPECT_FALSE(live().handleWheel(0, 0));
        EXPECT_TRUE(live().handleWheel(1, 2)); // taken, nothing sent
        holdShift(true);
        EXPECT_TRUE(live().handleWheel(0, 1));
        holdShift(false);
        client.state.recording = true;
        EXPECT_TRUE(live().handleWheel(0, 1));
        // The client outlives the loop's pass, so recording is switched off again before the next
        // type is tried.
        client.state.recording = false;
        // The list is compared once at the end, which also proves that wheel 1, the turn with
        // SHIFT and the turn while recording added nothing.
        EXPECT_EQ(client.actions(), (Actions{"scrub 4", "scrub -4"})) << type;
    }
}

TEST_F(LiveCallbackTest, WithoutAPageManagerKnobsDoNothingAndButtonsStillAct) {
    make(kControllerTypeDirixS_MK2, false);
    // The encoder event is reported as not taken, while the button below acts without needing a
    // page.
    EXPECT_FALSE(live().handleEncoder(0, 0.5));
    EXPECT_EQ(press(12), Actions{"play"});
    callback.reset(); // no page to show or remove
    EXPECT_TRUE(pages.shownPages.empty());
}

TEST_F(LiveCallbackTest, DeviceAndFocusStatesReachTheClient) {
    make(kControllerTypeBrakkaMK3);
    callback->onDeviceStateChanged(true);
    callback->onConnectionStateChanged(false);
    EXPECT_EQ(client.actions(), (Actions{"deviceState 1", "connectionState 0"}));
}

TEST_F(LiveCallbackTest, VOZ2TransportLedsFollowTheMirrorAsBytes) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(4);
    client.state.playing = true;
    callback->updateLeds();
    // Playing gives LED 29 the byte 126 and LED 31 the byte 124. The second half stops playback,
    // and the two swap: 29 becomes lit(false, 31) and 31 becomes lit(true, 31).
    EXPECT_EQ(ledByteOf(29), 126);
    EXPECT_EQ(ledByteOf(31), 124);
    EXPECT_EQ(handle->leds[12], kOff); // no next scene
    EXPECT_EQ(handle->leds[18], kOff); // nothing to undo

    // Resetting the whole state also clears playing, so the expectations below rest on the flags
    // set here and on the two held buttons.
    client.state = {};
    client.state.hasNextScene = client.state.canUndo = client.state.loopOn = true;
    client.state.sessionRecording = true;
    handle->held.set(46);
    handle->held.set(9);
    callback->updateLeds();
    EXPECT_EQ(handle->leds[12], lit(true, 11));
    // An LED whose action is possible but whose button is not held is lit(false, ...), which
    // differs from kOff, used when the action is not possible.
    EXPECT_EQ(handle->leds[18], lit(false, 31));
    EXPECT_EQ(handle->leds[29], lit(false, 31));
    EXPECT_EQ(handle->leds[31], lit(true, 31));
    EXPECT_EQ(handle->leds[30], lit(true, 31));
    EXPECT_EQ(handle->leds[24], lit(true, 31));
    EXPECT_EQ(handle->leds[19], lit(true, 31));
    holdShift(true); // the record LED shows the arrangement record, the undo LED redo
    callback->updateLeds();
    EXPECT_EQ(handle->leds[30], lit(false, 31));
    // canUndo is still true; the LED is off because with SHIFT it follows canRedo, which is false.
    EXPECT_EQ(handle->leds[18], kOff);
}

TEST_F(LiveCallbackTest, VOZ2MuteAndSoloLedsFollowTheSelectedRecord) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(4, 2, true);
    struct Case {
        const char* name;
        uint64_t selected;
        bool selectedMuted;
        bool selectedSoloed;
        bool otherSoloed;
        LedState mute;
        LedState solo;
    };
    // The track's own mute comes first and gives {true, 2, 4}, even with a solo elsewhere. An
    // unmuted normal track shows {true, 2, 31} while a track is soloed, the soloed one included. A
    // return keeps {true, 0, 4} in spite of the solo, and the master has both LEDs off although
    // both its flags are set.
    const std::vector<Case> cases = {{"plain track", 1, false, false, false, {true, 0, 4}, {true, 0, 11}},
                                     {"muted track", 1, true, false, false, {true, 2, 4}, {true, 0, 11}},
                                     {"soloed track", 1, false, true, false, {true, 2, 31}, {true, 2, 11}},
                                     {"another soloed", 1, false, false, true, {true, 2, 31}, {true, 0, 11}},
                                     {"another soloed, muted", 1, true, false, true, {true, 2, 4}, {true, 0, 11}},
                                     {"return, another soloed", 4, false, false, true, {true, 0, 4}, {true, 0, 11}},
                                     {"master", 6, true, true, true, kOff, kOff}};
    for (const Case& each : cases) {
        client.makeSession(4, 2, true);
        client.selectedTrack = each.selected;
        client.tracks.at(std::size_t(each.selected)).muted = each.selectedMuted;
        client.tracks.at(std::size_t(each.selected)).soloed = each.selectedSoloed;
        // Track 2 is not selected in any case (those are 1, 4 and 6), so this write does not undo
        // the solo flag set just above.
        client.tracks.at(2).soloed = each.otherSoloed;
        callback->updateLeds();
        EXPECT_EQ(handle->leds[0], each.mute) << each.name;
        EXPECT_EQ(handle->leds[1], each.solo) << each.name;
    }
}

TEST_F(LiveCallbackTest, GrooveBoxLedsFollowTheMirrorAndTheHeldControls) {
    make(kControllerTypeBrakkaMK3);
    // Four tracks and one return put the master at index 5, the index selected at the end of the
    // test.
    client.makeSession(4, 1, true);
    client.state.playing = true;
    client.state.hasPreviousScene = true;
    // Button 2 gives previousScene, so with hasPreviousScene set its LED 58 is expected as
    // lit(true, 11).
    handle->held.set(2);
    callback->updateLeds();
    EXPECT_EQ(handle->leds[41], lit(true, 31));
    EXPECT_EQ(handle->leds[43], lit(false, 31));
    EXPECT_EQ(handle->leds[58], lit(true, 11));
    EXPECT_EQ(handle->leds[61], kOff);
    EXPECT_EQ(handle->leds[44], lit(false, 31));
    EXPECT_EQ(handle->leds[37], kOff); // loop off, no SHIFT
    EXPECT_EQ(handle->leds[99], kOff); // the pads' LEDs only with SHIFT
    EXPECT_EQ(handle->leds[57], lit(false, 31));
    EXPECT_EQ(handle->leds[56], lit(false, 31));

    holdShift(true);
    // The loop LED needs SHIFT as the loop button does: with both held, LED 37 goes from off to
    // lit(true, 31).
    handle->held.set(41);
    // Of the two pad LEDs checked below, the held pad 12 brightens 99, while 100 stays at
    // lit(false, 31).
    handle->padsHeld.set(12);
    // The selected track is still 0, so this solo belongs to another track.
    client.tracks.at(2).soloed = true;
    callback->updateLeds();
    EXPECT_EQ(handle->leds[44], lit(true, 31));
    EXPECT_EQ(handle->leds[37], lit(true, 31));
    EXPECT_EQ(handle->leds[99], lit(true, 31));
    EXPECT_EQ(handle->leds[100], lit(false, 31));
    EXPECT_EQ(handle->leds[57], lit(true, 31)); // another track soloed: the selected one is silent

    client.selectedTrack = 5; // the master
    callback->updateLeds();
    EXPECT_EQ(handle->leds[57], kOff);
    EXPECT_EQ(handle->leds[56], kOff);
}

TEST_F(LiveCallbackTest, VOZ2CallbackGoingShowsMidiControlTurnsItsLedsOffAndRemovesThePage) {
    make(kControllerTypeDirixS_MK2);
    client.state.playing = true;
    callback->updateLeds();
    // Drops the calls made by updateLeds(), so that what is recorded from here on comes from the
    // callback's destruction.
    handle->ledCalls.clear();
    callback.reset();
    EXPECT_EQ(pages.shownPages, std::vector<std::string>{std::string(kPageMidiControl.view())});
    std::vector<uint32_t> offs;
    // The mixer page switches off LEDs of its own during the same destruction. They are filtered
    // out here, and the loop below checks the final state of 2 to 9, 32 and 33 without regard to
    // order.
    for (const auto& [led, kind] : handle->ledCalls)
        if (kind == "off" && led != 37 && !(led >= 2 && led <= 9) && led != 32 && led != 33)
            offs.push_back(led); // the page's own LEDs (page, columns, banks) go with the page
    for (const uint32_t led : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 32u, 33u})
        EXPECT_EQ(handle->leds[led], kOff) << "the mixer's LED " << led;
    // The comparison is exact: the order counts, and an LED turned off twice or left out would
    // fail the test. A change to the order in which the callback clears its LEDs has to be made
    // here too.
    EXPECT_EQ(offs, (std::vector<uint32_t>{12, 11, 10, 13, 29, 31, 30, 24, 25, 26, 18, 0, 1, 20, 19}));
    EXPECT_EQ(pages.removedPages, std::vector<std::string>{std::string(kPageLiveMixer.view())});
}

} // namespace
} // namespace OV::dawcontrol::live::testing

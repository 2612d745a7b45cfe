// The Live mixer pages behind a page manager that routes events to its current page, with the callbacks in front
// as on the keyboards: banks, the knobs' volume and pan steps, the focus switch, the display buttons with their
// modifiers, the wheel, the bank following Live's selection, the page values the display page receives, and the
// column LEDs of both keyboards.

#include "LiveKeyboardDoubles.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"
#include "OV/dawcontrol/live/LiveCallbacks.h"
#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/pages/Mixer.h"
#include "ov/pic/Context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::dawcontrol::live::testing {
namespace {

// A callback of the keyboard type with its mixer page current.
class LiveMixerTest : public ::testing::TestWithParam<int32_t> {
protected:
    void make(int32_t type) {
        handle = std::make_unique<RecordingHandle>(type);
        handle->pages = &pages;
        callback = LiveClient::makeControllerCallback(type, client, *handle);
        ASSERT_TRUE(pages.showPage(kPageLiveMixer));
    }
    LiveCallback& live() { return dynamic_cast<LiveCallback&>(*callback); }
    template <class Page> Page& page() { return dynamic_cast<Page&>(*pages.current()); }
    bool isGrooveBox() const { return handle->controllerType() == kControllerTypeBrakkaMK3; }
    void holdShift(bool held) {
        handle->shift = held;
        handle->held.set(isGrooveBox() ? 6 : 15, held);
    }
    Actions press(uint32_t button) {
        client.clearActions();
        live().handleButton(button, true);
        live().handleButton(button, false);
        return client.actions();
    }
    Actions turn(uint32_t knob, double delta) {
        client.clearActions();
        EXPECT_TRUE(live().handleEncoder(knob, delta));
        return client.actions();
    }
    std::uint32_t bank() {
        if (auto* mixer = dynamic_cast<pages::MixerPDS2*>(pages.current()))
            return mixer->currentBank();
        return page<pages::MixerBRK3>().currentBank();
    }
    // The current page with the page framework: its display page and parameters, then its values on each update.
    void attachDisplay() {
        pages.current()->setContext(&context);
        pages.current()->attach();
    }

    ov::pic::Context context; // outlives the pages, whose last values go to it
    FakeLiveClient client;
    SimplePageManager pages;
    std::unique_ptr<RecordingHandle> handle;
    std::unique_ptr<IControllerCallback> callback;
};

TEST_F(LiveMixerTest, VOZ2PageButtonShowsTheMixerAndBanksStopAtTheLastOne) {
    client.makeSession(20);
    handle = std::make_unique<RecordingHandle>(kControllerTypeDirixS_MK2);
    handle->pages = &pages;
    callback = LiveClient::makeControllerCallback(kControllerTypeDirixS_MK2, client, *handle);
    EXPECT_TRUE(pages.currentId().empty());
    press(32);
    ASSERT_EQ(pages.currentId(), std::string(kPageLiveMixer.view()));
    auto& mixer = page<pages::MixerPDS2>();
    EXPECT_EQ(mixer.bankCount(), 3u);
    const std::vector<std::pair<uint32_t, uint32_t>> steps = {{21, 1}, {21, 2}, {21, 2}, {23, 1}, {23, 0}, {23, 0}};
    for (const auto& [button, expected] : steps) {
        EXPECT_TRUE(press(button).empty()); // taken by the page, nothing sent
        EXPECT_EQ(mixer.currentBank(), expected) << "after button " << button;
    }
}

TEST_F(LiveMixerTest, KnobsSendVolumeStepsOfTheirBankTrackAndPanAfterShiftAndPanButton) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(20, 1, true);
    client.tracks.at(11).volume = 0.25f;
    client.tracks.at(11).pan = -0.5f;
    press(21);
    EXPECT_EQ(turn(3, 0.02), Actions{"setTrackVolume 11 0.35"});
    holdShift(true);
    EXPECT_EQ(turn(3, 0.02), Actions{"setTrackVolume 11 0.27"});
    EXPECT_FALSE(live().handleEncoder(8, 0.02)); // no ninth knob on the page
    EXPECT_TRUE(press(45).empty());              // SHIFT + 45: pan, no scene move
    EXPECT_EQ(page<pages::MixerPDS2>().currentFocus(), kMixerFocusPan);
    handle->ledCalls.clear();
    pages.current()->updateLeds();
    EXPECT_EQ(handle->leds[12], lit(true, 11));
    EXPECT_EQ(handle->leds[11], lit(false, 11));
    EXPECT_EQ(turn(3, 0.1), Actions{"setTrackPan 11 -0.2"});
    holdShift(false);
    EXPECT_EQ(turn(3, 0.1), Actions{"setTrackPan 11 0.3"});
    EXPECT_EQ(press(45), Actions{"previousScene"}); // without SHIFT the callback's own table
    holdShift(true);
    press(46);
    EXPECT_EQ(page<pages::MixerPDS2>().currentFocus(), kMixerFocusVolume);

    // The master goes through its own address; an index past the list sends nothing.
    holdShift(false);
    press(21);
    EXPECT_EQ(turn(5, 0.02), Actions{"setMasterVolume 0.6"});
    EXPECT_TRUE(turn(7, 0.02).empty());
}

TEST_F(LiveMixerTest, VOZ2DisplayButtonsSelectOrToggleMuteAndSoloOfTheirColumn) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(20);
    press(21);
    EXPECT_EQ(press(5), Actions{"selectTrack 9"});
    EXPECT_EQ(press(0), Actions{"selectTrack 12"});
    handle->held.set(24);
    EXPECT_EQ(press(5), Actions{"toggleMute 9"});
    EXPECT_TRUE(press(24).empty()); // the modifier itself is the page's
    handle->held.reset(24);
    handle->held.set(25);
    EXPECT_EQ(press(7), Actions{"toggleSolo 11"});
    handle->held.reset(25);
    EXPECT_EQ(press(44), Actions{"selectPreviousTrack"});
    EXPECT_EQ(press(47), Actions{"selectNextTrack"});
}

TEST_F(LiveMixerTest, GrooveBoxColumnButtonsAndPageButtons) {
    make(kControllerTypeBrakkaMK3);
    client.makeSession(20);
    EXPECT_TRUE(press(50).empty());
    EXPECT_EQ(press(70), Actions{"selectTrack 14"});
    EXPECT_EQ(press(7), Actions{"selectTrack 15"});
    EXPECT_EQ(press(64), Actions{"selectTrack 8"});
    handle->held.set(37);
    EXPECT_EQ(press(66), Actions{"toggleMute 10"});
    handle->held.reset(37);
    handle->held.set(36);
    EXPECT_EQ(press(66), Actions{"toggleSolo 10"});
    handle->held.reset(36);
    press(59);
    EXPECT_EQ(press(70), Actions{"selectTrack 6"});
    EXPECT_EQ(press(2), Actions{"previousScene"}); // without SHIFT the callback's
    holdShift(true);
    EXPECT_TRUE(press(2).empty());
    EXPECT_EQ(page<pages::MixerBRK3>().currentFocus(), kMixerFocusPan);
    EXPECT_TRUE(press(4).empty());
    EXPECT_EQ(page<pages::MixerBRK3>().currentFocus(), kMixerFocusVolume);
}

TEST_P(LiveMixerTest, WheelZeroNudgesTheFollowedTrackInsteadOfScrubbing) {
    make(GetParam());
    client.makeSession(4);
    client.selectedTrack = 2;
    attachDisplay();
    pages.current()->update(); // follows the selection
    client.clearActions();
    EXPECT_TRUE(live().handleWheel(0, 3));
    EXPECT_TRUE(live().handleWheel(0, -1));
    EXPECT_FALSE(live().handleWheel(0, 0));
    EXPECT_TRUE(live().handleWheel(1, 1)); // not the page's: taken by the callback without a scrub
    EXPECT_EQ(client.actions(), (Actions{"setTrackVolume 2 0.55", "setTrackVolume 2 0.45"}));
}

TEST_P(LiveMixerTest, ASelectionInAnotherBankMovesTheBankOnTheNextUpdateAndThePageGetsItsValues) {
    make(GetParam());
    client.makeSession(20, 2, true);
    client.tracks.at(3).soloed = true;
    attachDisplay();
    client.selectedTrack = 17;
    pages.current()->update();
    EXPECT_EQ(bank(), 2u);
    press(isGrooveBox() ? 59 : 23); // the bank buttons move in between
    EXPECT_EQ(bank(), 1u);
    pages.current()->update();
    EXPECT_EQ(bank(), 1u); // the same selection: the bank stays
    client.selectedTrack = 2;
    pages.current()->update();
    EXPECT_EQ(bank(), 0u);

    static_cast<void>(context.getParameter(kTimerUpdate).get()); // the worker has run what came before
    auto& display = dynamic_cast<hw::gui::PageMixer&>(context.findPage(kPageLiveMixer));
    EXPECT_EQ(display.tracks, client.tracks);
    EXPECT_EQ(display.mixerPage, 0u);
    EXPECT_EQ(display.currentTrack, 2);
    EXPECT_EQ(display.dawKind, 2);

    callback.reset(); // the page goes: the display page shows no tracks
    static_cast<void>(context.getParameter(kTimerUpdate).get());
    EXPECT_EQ(display.tracks, Tracks{});
}

// The display page gives its spent lists back and each update copies the client's list over one of them. Over many
// updates of growing, shrinking, renamed and unchanged sessions, waited for one by one or queued in runs, the page
// shows the tracks of the last update and never a list being filled again.
TEST_P(LiveMixerTest, AfterManyHandOffsThePageShowsTheLastUpdatesTracks) {
    make(GetParam());
    attachDisplay();
    const std::size_t sizes[] = {12, 3, 30, 0, 17};
    const auto setSession = [this, &sizes](int round) {
        if (round % 4 == 3)
            return; // unchanged
        client.makeSession(sizes[round % 5], std::size_t(round % 3), round % 2 == 0);
        for (std::size_t index = 0; index < client.tracks.size(); ++index) {
            Track& record = client.tracks.at(index);
            record.name = "Track " + std::to_string(round) + "." + std::to_string(index);
            record.meterLeft = float(round % 10) / 10.0f;
            record.clipSlots.resize(std::size_t(round % 7));
        }
    };
    const auto shown = [this]() -> const Tracks& {
        static_cast<void>(context.getParameter(kTimerUpdate).get()); // the worker has run what came before
        return dynamic_cast<hw::gui::PageMixer&>(context.findPage(kPageLiveMixer)).tracks;
    };
    for (int round = 0; round < 60; ++round) {
        setSession(round);
        pages.current()->update();
        ASSERT_EQ(shown(), client.tracks) << "round " << round;
    }
    for (int run = 0; run < 12; ++run) {
        for (int round = 0; round < 5; ++round) {
            setSession(run * 5 + round);
            pages.current()->update();
        }
        ASSERT_EQ(shown(), client.tracks) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(BothKeyboards, LiveMixerTest,
                         ::testing::Values(int32_t(kControllerTypeDirixS_MK2), int32_t(kControllerTypeBrakkaMK3)));

// The page's update lights what every V-OZ2 page lights (shift, the server page's LED) beside its own LEDs.
TEST_F(LiveMixerTest, VOZ2UpdateLightsTheShiftAndServerLedsWithTheColumns) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(3);
    client.selectedTrack = 1;
    attachDisplay();
    holdShift(true);
    pages.current()->update();
    EXPECT_EQ(handle->leds[14], lit(true, 31));
    EXPECT_EQ(handle->leds[36], kOff); // no plug-in client
    EXPECT_EQ(handle->leds[2 + 2], lit(false, 31));

    holdShift(false);
    handle->setPluginClient(7);
    client.selectedTrack = 2;
    pages.current()->update(); // the LEDs from this update's tracks; the followed track changes after them
    pages.current()->update();
    EXPECT_EQ(handle->leds[14], lit(false, 31));
    EXPECT_EQ(handle->leds[36], lit(false, 31));
    EXPECT_EQ(handle->leds[2 + 2], lit(true, 31));
    EXPECT_EQ(handle->leds[2 + 1], lit(false, 31));
}

TEST_F(LiveMixerTest, VOZ2ColumnLedsShowTheFollowedTrackOrTheMuteAndSoloStates) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(6, 1, true); // joined 0-5 tracks, 6 the return, 7 the master
    client.tracks.at(1).muted = true;
    client.tracks.at(2).soloed = true;
    client.tracks.at(2).muted = true;
    attachDisplay();
    client.selectedTrack = 4;
    pages.current()->update(); // the LEDs first, then the page follows the selection
    pages.current()->updateLeds();
    EXPECT_EQ(handle->leds[2 + 4], lit(true, 31));
    EXPECT_EQ(handle->leds[2 + 1], lit(false, 31));
    EXPECT_EQ(handle->leds[2 + 7], lit(false, 31)); // the master, plain
    EXPECT_EQ(handle->leds[32], kOff);              // bank 0: no bank to the left
    EXPECT_EQ(handle->leds[33], kOff);              // one bank
    EXPECT_EQ(handle->leds[0], lit(false, 4));

    handle->held.set(24);
    pages.current()->updateLeds();
    EXPECT_EQ(handle->leds[2 + 1], lit(true, 4));
    EXPECT_EQ(handle->leds[2 + 2], lit(true, 11)); // soloed wins over muted
    EXPECT_EQ(handle->leds[2 + 4], lit(false, 4));
    EXPECT_EQ(handle->leds[2 + 7], kOff); // the master's column while a modifier is held
    EXPECT_EQ(handle->leds[0], lit(true, 4));
    handle->held.reset(24);
    handle->held.set(25);
    pages.current()->updateLeds();
    EXPECT_EQ(handle->leds[2 + 4], lit(false, 31));
    EXPECT_EQ(handle->leds[1], lit(true, 11));

    client.makeSession(3);
    pages.current()->updateLeds();
    EXPECT_EQ(handle->leds[2 + 3], kOff); // no record
}

// The server page sets neither the column LEDs 2-9 nor the bank LEDs 32 and 33, the set-up and instance-selection
// pages not the bank LEDs: they would go on showing the tracks and the banks after the mixer page.
TEST_F(LiveMixerTest, VOZ2ColumnAndBankLedsGoOffWhenAnotherPageIsShown) {
    make(kControllerTypeDirixS_MK2);
    client.makeSession(20);
    press(21); // bank 1 of 3: a bank either way
    pages.current()->updateLeds();
    ASSERT_EQ(handle->leds[2], lit(false, 31));
    ASSERT_EQ(handle->leds[9], lit(false, 31));
    ASSERT_EQ(handle->leds[32], lit(false, 31));
    ASSERT_EQ(handle->leds[33], lit(false, 31));
    pages.current()->setActive(false);
    for (uint32_t led : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 32u, 33u})
        EXPECT_EQ(handle->leds[led], kOff) << "LED " << led;
    EXPECT_EQ(handle->leds[37], lit(false, 31)) << "the page LED stays available";
}

TEST_F(LiveMixerTest, GrooveBoxColumnLedsFollowTheirTable) {
    make(kControllerTypeBrakkaMK3);
    client.makeSession(6, 1, true);
    client.tracks.at(1).muted = true;
    client.tracks.at(2).soloed = true;
    attachDisplay();
    client.selectedTrack = 4;
    pages.current()->update(); // the LEDs first, then the page follows the selection
    pages.current()->updateLeds();
    const auto columns = [this] {
        std::vector<LedState> states;
        for (uint32_t led = 12; led < 20; ++led)
            states.push_back(handle->leds[led]);
        return states;
    };
    const LedState on = lit(true, 31), dim = lit(false, 31);
    EXPECT_EQ(columns(), (std::vector<LedState>{dim, dim, dim, dim, on, dim, dim, dim}));
    handle->held.set(37);
    pages.current()->updateLeds();
    EXPECT_EQ(columns(), (std::vector<LedState>{dim, on, dim, dim, dim, dim, dim, kOff}));
    EXPECT_EQ(handle->leds[57], on);
    handle->held.set(36);
    pages.current()->updateLeds();
    EXPECT_EQ(columns(), (std::vector<LedState>{dim, on, on, dim, dim, dim, dim, kOff}));
    handle->held.reset(37);
    pages.current()->updateLeds();
    EXPECT_EQ(columns(), (std::vector<LedState>{dim, dim, on, dim, dim, dim, dim, kOff}));
    EXPECT_EQ(handle->leds[56], on);
    EXPECT_EQ(handle->leds[6], kOff);
    EXPECT_EQ(handle->leds[7], kOff);
}

} // namespace
} // namespace OV::dawcontrol::live::testing

// The Cubase client's keyboard callbacks and the V-OZ2's Cubase mixer page: buttons and the wheel to control
// changes, the LEDs on every tick, the page's buttons, knobs and LEDs, and what each callback undoes as it goes.

#include "CubaseTestDoubles.h"

#include "OV/dawcontrol/cubase/CubaseClient.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"
#include "OV/dawcontrol/cubase/pages/Mixer.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OV::dawcontrol::cubase {
namespace {

using testing::cc;
using testing::ControlChange;
using testing::frame;
using testing::LedState;
using testing::RecordingHandle;
using testing::SimplePageManager;
using Changes = std::vector<ControlChange>;

// Runs the real server and client against a recording handle. Events go in as keyboard messages or
// as frames from Cubase, and the tests read what came out: control changes, LED states and page
// calls. The handle is declared before the server because the server is built on it.
class CubaseCallbackTest : public ::testing::Test {
protected:
    explicit CubaseCallbackTest(int32_t type) : handle(type), server(handle) {}

    void SetUp() override { ASSERT_TRUE(server.onMidiFromDaw(frame(0, 0))); }
    // Searched anew on each call, so no test holds on to a client that a command has removed. With
    // none attached it throws, which ends the test instead of following a null pointer.
    CubaseClient& client() {
        for (const auto& each : handle.clients)
            if (auto* cubase = dynamic_cast<CubaseClient*>(each.client.get()))
                return *cubase;
        throw std::logic_error("no Cubase client");
    }
    void report(uint16_t command, uint32_t value) { ASSERT_TRUE(server.onMidiFromDaw(frame(command, value))); }

    // A button entry as the keyboard sends it, with the held state the handle answers.
    void button(uint32_t id, bool pressed) {
        // The held state changes before the message goes in, so a callback that asks the handle
        // during a press finds the button down, and during a release finds it up.
        handle.held.set(id, pressed);
        client().handleMessage(*eventMessage(QHL2::Codes::ButtonEvents, id, pressed ? 1 : 0));
    }
    void press(uint32_t id) {
        button(id, true);
        button(id, false);
    }
    void wheel(int32_t steps, uint32_t index = 0) {
        // The step count travels as an unsigned word: -3 is sent as FFFFFFFD, and the client has
        // to read the sign back from it.
        client().handleMessage(*eventMessage(QHL2::Codes::WheelEvents, index, uint32_t(steps)));
    }
    void knob(uint32_t index, float delta) {
        uint32_t word = 0;
        // Copies the float's bits, not its value: a conversion would turn 0.01 into 0 and lose the
        // direction.
        std::memcpy(&word, &delta, sizeof word);
        client().handleMessage(*eventMessage(QHL2::Codes::EncoderEvents, index, word));
    }
    Changes sent() { return handle.port.controlChanges(); }
    // Empties the port after reading, so the next expectation covers only what was sent since.
    Changes take() {
        Changes changes = sent();
        handle.port.clear();
        return changes;
    }

    // An event message of the code with one (control id, value) entry.
    static std::unique_ptr<QHL2::Message> eventMessage(uint32_t code, uint32_t id, uint32_t value) {
        // Room for one entry of two words, the control id and its value, which is why the count is
        // 1 and the size is the entries' offset plus 8.
        auto message = std::make_unique<QHL2::Message>(code, QHL2::EventFrame::kEntriesOffset + 8);
        message->setWord(QHL2::EventFrame::kCountOffset, 1);
        message->setWord(QHL2::EventFrame::kEntriesOffset, id);
        message->setWord(QHL2::EventFrame::kEntriesOffset + 4, value);
        message->setRequestSize(16 + 8);
        return message;
    }

    // The clients go before the pages and the server they reach.
    void TearDown() override { handle.clients.clear(); }

    RecordingHandle handle;
    CubaseServer server;
};

// Adds a page manager, which the mixer page needs. It is set on the handle in the constructor,
// before SetUp connects the client, because the client's callback adds the page while it connects.
class VOZ2CubaseTest : public CubaseCallbackTest {
protected:
    VOZ2CubaseTest() : CubaseCallbackTest(kControllerTypeDirixS_MK2) { handle.pages = &pages; }
    void SetUp() override {
        CubaseCallbackTest::SetUp();
        ASSERT_NE(pages.page("page-cubase-mixer"), nullptr) << "the callback added the mixer page";
        // Drops whatever the connection itself sent, so the tests start with an empty record.
        handle.port.clear();
    }
    pages::Mixer& mixer() { return dynamic_cast<pages::Mixer&>(*pages.page("page-cubase-mixer")); }

    SimplePageManager pages; // outlives the server's client, whose callback removes its page
};

TEST_F(VOZ2CubaseTest, PlayRestartsWhileCubasePlays) {
    press(12);
    EXPECT_EQ(take(), Changes{cc(17)});
    // Command 3 reports that Cubase plays. From then on the same button sends 23, the restart,
    // instead of 17.
    report(3, 1);
    press(12);
    EXPECT_EQ(take(), Changes{cc(23)});
}

TEST_F(VOZ2CubaseTest, TheWheelMovesTheLoopWhileTheLoopButtonIsHeld) {
    // The loop button acts on its release, and only when the wheel was not turned in between. Here
    // the turn sends 30 and the release nothing; the plain press further down sends the toggle,
    // 20.
    button(13, true);
    wheel(1);
    button(13, false);
    EXPECT_EQ(take(), Changes{cc(30)}) << "the release toggles nothing";
    press(13);
    EXPECT_EQ(take(), Changes{cc(20)});
    // Three steps left still make a single 27, and two steps right a single 28: the count gives
    // only the direction.
    wheel(-3);
    wheel(2);
    EXPECT_EQ(take(), (Changes{cc(27), cc(28)})) << "one control change a turn";
}

TEST_F(VOZ2CubaseTest, TheWheelDoesNothingWhileRecordingWithShiftOrOffWheelZero) {
    // Each condition is undone before the next one is tried, so every turn is blocked by one cause
    // alone: recording, shift, zero steps, then a wheel index other than 0.
    report(4, 1);
    wheel(1);
    report(4, 0);
    handle.shift = true;
    wheel(1);
    handle.shift = false;
    wheel(0);
    wheel(1, 1);
    EXPECT_TRUE(take().empty());
}

// Every row presses and releases, so it also proves that the release adds nothing. In the rows
// with three changes, control 24 goes out before and after another one: around 18 for the count-in
// and around 19 for the metronome. Buttons 0 and 60 have no use outside the mixer page.
TEST_F(VOZ2CubaseTest, TheButtonTable) {
    const struct {
        uint32_t button;
        bool shift;
        Changes changes;
    } cases[] = {
        {8, false, {cc(34)}},
        {9, false, {cc(33)}},
        {14, false, {cc(25)}},
        {14, true, {cc(26)}},
        {16, false, {cc(19)}},
        {17, false, {cc(18)}},
        {17, true, {cc(24), cc(18), cc(24)}},
        {19, false, {cc(24), cc(19), cc(24)}},
        {24, false, {cc(35)}},
        {25, false, {cc(36)}},
        {44, false, {cc(31)}},
        {45, false, {cc(16, 1)}},
        {46, false, {cc(16, 127)}},
        {47, false, {cc(32)}},
        {0, false, {}},
        {60, false, {}},
    };
    for (const auto& each : cases) {
        handle.shift = each.shift;
        press(each.button);
        EXPECT_EQ(take(), each.changes) << each.button << (each.shift ? " with shift" : "");
    }
}

TEST_F(VOZ2CubaseTest, TheTransportLedsFollowCubaseOnEveryTick) {
    report(3, 1);
    report(11, 1);
    // Only the held state is set and no event is sent, so LED 10 can be bright only because the
    // tick itself asks the handle.
    handle.held.set(44);
    handle.tick();
    EXPECT_EQ(handle.leds[29], (LedState{true, 2, 31})) << "play";
    EXPECT_EQ(handle.leds[31], (LedState{true, 0, 31})) << "stop";
    EXPECT_EQ(handle.leds[0], (LedState{true, 2, 9})) << "mute";
    EXPECT_EQ(handle.leds[1], (LedState{true, 0, 4})) << "solo";
    EXPECT_EQ(handle.leds[10], (LedState{true, 2, 11})) << "button 44 held";
    handle.shift = true;
    // Cubase has not reported recording, so a bright record LED can come only from the count-in
    // flag.
    report(10, 1);
    handle.tick();
    EXPECT_EQ(handle.leds[30].brightness, 2) << "with shift the record LED shows count-in";
}

TEST_F(VOZ2CubaseTest, TheMixerPageTakesButtonThirtyTwoAndTheDisplayButtons) {
    press(32);
    EXPECT_EQ(pages.currentId(), "page-cubase-mixer");
    EXPECT_TRUE(take().empty()) << "the page button is the page manager's";
    // Screen button n sends 39 + n. Button 0 is screen button 4 and gives 43; button 4 is screen
    // button 0 and gives 39.
    press(0);
    EXPECT_EQ(take(), Changes{cc(43)});
    press(4);
    EXPECT_EQ(take(), Changes{cc(39)});
    press(3);
    press(7);
    EXPECT_EQ(take(), (Changes{cc(46), cc(42)}));
    press(21);
    press(23);
    handle.shift = true;
    press(21);
    press(23);
    EXPECT_EQ(take(), (Changes{cc(38), cc(37), cc(50), cc(49)}));
    handle.shift = false;
    // Without the page, 44 and 47 send 31 and 32. Here the page takes them first and they step
    // through the tracks instead.
    press(44);
    press(47);
    EXPECT_EQ(take(), (Changes{cc(16, 1), cc(16, 127)})) << "the page's own navigation";
    press(12);
    EXPECT_EQ(take(), Changes{cc(17)}) << "the transport goes on under the page";
}

TEST_F(VOZ2CubaseTest, TheKnobsTurnVolumeOrPanAfterShiftAndFortyFive) {
    press(32);
    // Volume of knob n is control 64 + n and pan is 80 + n, so knob 3 sends 67 and later 83. The
    // value is 1 for up and 127 for down.
    knob(3, 0.01f);
    EXPECT_EQ(take(), Changes{cc(67, 1)});
    knob(8, 0.01f);
    EXPECT_TRUE(take().empty()) << "eight knobs";
    press(45);
    EXPECT_EQ(mixer().mode(), pages::Mixer::kVolumeMode) << "without shift nothing";
    handle.shift = true;
    press(45);
    EXPECT_EQ(mixer().mode(), pages::Mixer::kPanMode);
    press(45);
    EXPECT_EQ(mixer().mode(), pages::Mixer::kPanMode) << "pressed again, nothing";
    handle.shift = false;
    knob(3, -0.01f);
    knob(3, 0.0f);
    EXPECT_EQ(take(), (Changes{cc(83, 127), cc(83, 127)})) << "down at zero too";
    handle.shift = true;
    press(46);
    EXPECT_EQ(mixer().mode(), pages::Mixer::kVolumeMode);
}

TEST_F(VOZ2CubaseTest, MuteAndSoloAreHoldButtonsOfTheirLayersOnThePage) {
    press(32);
    button(24, true);
    EXPECT_EQ(take(), Changes{cc(47)}) << "the press enters the mute layer";
    // Cubase's answer has to come before the release: the page leaves the layer only when the
    // client's flag says it is on.
    report(14, 1);
    button(24, false);
    EXPECT_EQ(take(), Changes{cc(47)}) << "the release leaves it once Cubase shows it";
    button(25, true);
    EXPECT_TRUE(take().empty()) << "no solo layer while the mute layer is on";
    // With both layers off the release of the solo button finds nothing to leave, so the refused
    // press has no late effect.
    report(14, 0);
    button(25, false);
    EXPECT_TRUE(take().empty());
}

// Commands come in groups of eight, one for each slot: 16 and up make the strips, 24 selects, 32
// mutes and 40 solos. Thus 33 is mute for slot 1 and 26 is selection for slot 2. Each slot gets a
// different property, so a layer that showed the wrong one would light the wrong LED.
TEST_F(VOZ2CubaseTest, TheMixerLedsShowTheLayerOfEachSlot) {
    for (uint16_t slot = 0; slot < 3; ++slot)
        report(uint16_t(16 + slot), 1);
    report(33, 1); // slot 1 muted
    report(40, 1); // slot 0 soloed
    report(26, 1); // slot 2 selected
    report(14, 1);
    press(32);
    // Called directly, without a tick, so the LEDs read below are the ones this page writes.
    mixer().updateLeds();
    EXPECT_EQ(handle.leds[2], (LedState{true, 0, 9}));
    EXPECT_EQ(handle.leds[3], (LedState{true, 2, 9}));
    EXPECT_EQ(handle.leds[4], (LedState{true, 0, 9}));
    EXPECT_EQ(handle.leds[0], (LedState{true, 2, 9}));
    EXPECT_EQ(handle.leds.count(5), 0u) << "three slots";
    // Mute is switched off first: with both layers on the mute colour would win and the solo check
    // could not pass.
    report(14, 0);
    report(15, 1);
    mixer().updateLeds();
    EXPECT_EQ(handle.leds[2], (LedState{true, 2, 4}));
    EXPECT_EQ(handle.leds[1], (LedState{true, 2, 4}));
    report(15, 0);
    mixer().updateLeds();
    EXPECT_EQ(handle.leds[4], (LedState{true, 2, 31})) << "selected, white";
    EXPECT_EQ(handle.leds[11], LedState{}) << "the pan LED is off without shift";
    handle.shift = true;
    mixer().updateLeds();
    EXPECT_EQ(handle.leds[11], (LedState{true, 0, 11})) << "shift shows what 45 would switch to";
    EXPECT_EQ(handle.leds[12], LedState{});
}

// Command 1 removes the client, and its callback has to undo what it set up: the page shown, the
// LEDs and the mixer page.
TEST_F(VOZ2CubaseTest, DeactivationShowsTheMidiControlPageTurnsTheLedsOffAndRemovesThePage) {
    handle.ledCalls.clear();
    report(1, 0);
    EXPECT_EQ(pages.shownPages, std::vector<std::string>{"page-midi-control"});
    std::vector<uint32_t> offs;
    for (const auto& [led, kind] : handle.ledCalls)
        if (kind == "off")
            offs.push_back(led);
    const std::vector<uint32_t> expected = {12, 11, 29, 31, 30, 24, 25, 26, 18, 0, 1, 20, 19};
    // Only the start of the list is compared, in order, since later steps may turn off more. The
    // size is asserted first because the range below would otherwise run past the end.
    ASSERT_GE(offs.size(), expected.size());
    EXPECT_EQ(std::vector<uint32_t>(offs.begin(), offs.begin() + std::ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(pages.page("page-cubase-mixer"), nullptr);
    EXPECT_EQ(pages.removedPages, std::vector<std::string>{"page-cubase-mixer"});
    const std::size_t calls = handle.ledCalls.size();
    handle.tick();
    EXPECT_EQ(handle.ledCalls.size(), calls) << "no LED refresh after the client went";
}

// This keyboard gets no page manager, so its buttons reach the client's callback with no mixer
// page in front.
class SMK1CubaseTest : public CubaseCallbackTest {
protected:
    SMK1CubaseTest() : CubaseCallbackTest(kControllerTypeDirixS_MK1) {}
    void SetUp() override {
        CubaseCallbackTest::SetUp();
        handle.port.clear();
    }
};

TEST_F(SMK1CubaseTest, TheButtonTable) {
    const struct {
        uint32_t button;
        bool shift;
        Changes changes;
    } cases[] = {
        {8, false, {cc(19)}},     {8, true, {cc(24), cc(19), cc(24)}},
        {9, false, {cc(18)}},     {9, true, {cc(24), cc(18), cc(24)}},
        {10, false, {cc(17)}},    {11, false, {}},
        {11, true, {cc(26)}},     {12, false, {cc(16, 127)}},
        {13, false, {}},          {13, true, {cc(25)}},
        {15, false, {cc(16, 1)}}, {19, false, {cc(20)}},
        {22, false, {cc(21)}},    {23, false, {cc(22)}},
        {14, false, {}},
    };
    for (const auto& each : cases) {
        handle.shift = each.shift;
        press(each.button);
        EXPECT_EQ(take(), each.changes) << each.button << (each.shift ? " with shift" : "");
    }
    // The last row's shift state must not leak into the checks below. They repeat two rules of the
    // other keyboard with this one's numbers: restart while playing, and the wheel moving the loop
    // while the loop button, here 19, is held.
    handle.shift = false;
    report(3, 1);
    press(10);
    EXPECT_EQ(take(), Changes{cc(23)});
    button(19, true);
    wheel(-1);
    button(19, false);
    EXPECT_EQ(take(), Changes{cc(29)});
}

TEST_F(SMK1CubaseTest, TheLedsFollowCubaseAndShift) {
    report(7, 1); // rewind
    report(5, 1); // stop
    report(9, 1); // metronome
    report(6, 1); // loop
    handle.held.set(15);
    handle.tick();
    EXPECT_EQ(handle.leds[4], (LedState{true, 2, 31}));
    EXPECT_EQ(handle.leds[5], (LedState{true, 0, 31}));
    EXPECT_EQ(handle.leds[8], (LedState{true, 2, 31})) << "stop";
    EXPECT_EQ(handle.leds[3], (LedState{true, 2, 31}));
    EXPECT_EQ(handle.leds[16], (LedState{true, 2, 31}));
    EXPECT_EQ(handle.leds[18], LedState{}) << "off without shift";
    EXPECT_EQ(handle.leds[0], (LedState{true, 0, 31}));
    // Stop and metronome share LED 8. Stop is cleared first, so the bright LED under shift can
    // come only from the metronome flag.
    report(5, 0);
    handle.shift = true;
    handle.tick();
    EXPECT_EQ(handle.leds[8], (LedState{true, 2, 31})) << "metronome with shift";
    EXPECT_EQ(handle.leds[18], (LedState{true, 0, 31}));
    EXPECT_EQ(handle.leds[0], (LedState{true, 2, 31}));
}

// The whole list is compared, so an additional LED call would fail too. Some LEDs are switched off
// and others only have their brightness set, and one flush follows for all of them.
TEST_F(SMK1CubaseTest, DeactivationDarkensTheLedsAndFlushes) {
    handle.ledCalls.clear();
    report(1, 0);
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {16, "off"},       {19, "off"},       {18, "off"},       {20, "off"},
        {6, "brightness"}, {8, "brightness"}, {7, "brightness"}, {3, "brightness"},
        {5, "brightness"}, {4, "brightness"}, {0, "off"}};
    EXPECT_EQ(handle.ledCalls, expected);
    EXPECT_EQ(handle.flushes, std::vector<bool>{false});
}

} // namespace
} // namespace OV::dawcontrol::cubase

// The audio-interface controller's and the pedal board's handlers through a fake proxy: the shift page and its
// LED, the button and knob LEDs, the footswitch LEDs and the " con" greeting on the digits.

#include "OlderTestSupport.h"

#include "OV/QHL2/AudioDirixMaps.h"
#include "OV/QHL2/PedalBoardMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using OlderTesting::OlderRig;
using Testing::Hex;

// --- audio-interface controller ---

struct ShiftCase {
    const char* name;
    uint32_t shiftMode;
    // After: press shift, click Middle, release shift, click Middle.
    Hex sent;
    uint32_t pageAfterShiftClick; // page while shift is held (or after the press toggled it)
    uint32_t pageAtEnd;
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioDirixShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(AudioDirixShift, ShiftButtonSelectsThePageAndMakesNoMidi) {
    const ShiftCase& c = GetParam();
    OlderRig<AD1::MapHandler> rig;
    rig.online();
    rig.handler->setIntProperty(PropertyKey::ShiftMode, c.shiftMode, PropertyFlagLocked);
    rig.proxy.takeSent();

    rig.press(2);
    EXPECT_EQ(rig.handler->getCurrentPageIndexOfCollection(0), static_cast<int32_t>(c.pageAfterShiftClick));
    rig.click(1);
    rig.press(2, false);
    rig.click(1);
    EXPECT_EQ(rig.handler->getCurrentPageIndexOfCollection(0), static_cast<int32_t>(c.pageAtEnd));
    EXPECT_EQ(rig.proxy.takeSent(), c.sent);
}

// Middle toggles: on the shift page it sends CC 82 (the number of "Left" on the basic page).
const ShiftCase kShiftCases[] = {
    {"HeldWhileDown", 0, {"B0 52 7F", "B0 51 7F"}, 1, 0},
    {"ToggledByEachPress", 1, {"B0 52 7F", "B0 52 00"}, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Modes, AudioDirixShift, testing::ValuesIn(kShiftCases),
                         [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST(AudioDirixLeds, ShiftLedShowsThePageOrTheLeftAssignment) {
    OlderRig<AD1::MapHandler> rig;
    rig.online();
    EXPECT_EQ(rig.proxy.led(2), 0);
    EXPECT_EQ(rig.proxy.led(3), 127) << "the knob is mapped";
    rig.press(2);
    EXPECT_EQ(rig.proxy.led(2), 127);
    rig.click(1);
    EXPECT_EQ(rig.proxy.led(1), 127);
    EXPECT_EQ(rig.proxy.led(0), 0);
    rig.press(2, false);
    EXPECT_EQ(rig.proxy.led(2), 0);
    EXPECT_EQ(rig.proxy.led(1), 0) << "the basic page's Middle is off";

    // 'MpSm' 2: LED 2 shows the "Left" assignment, whatever the page.
    rig.handler->setIntProperty(PropertyKey::ShiftMode, 2, PropertyFlagLocked);
    Assignment* left = rig.handler->getCurrentTemplate()->findAssignmentById("Left");
    ASSERT_NE(left, nullptr);
    left->setValue(127, true);
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(rig.proxy.led(2), 127);
    left->enabled = false;
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(rig.proxy.led(2), 0);
    rig.handler->getCurrentTemplate()->findAssignmentById("Knob")->enabled = false;
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(rig.proxy.led(3), 0);
}

TEST(AudioDirixLeds, NothingWhileTheDeviceIsDown) {
    OlderRig<AD1::MapHandler> rig;
    rig.handler->setController(&rig.proxy);
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(rig.proxy.plainLeds.flushes, 0);
    EXPECT_EQ(rig.proxy.led(3), 0);
}

// --- pedal board ---

TEST(PedalBoard, ShowsConWhenDeviceAndConnectionComeUpAndKeepsItAfter) {
    OlderRig<Chordane::MapHandler> rig;
    EXPECT_EQ(rig.proxy.digits.segments, (std::vector<int32_t>{-1, -1, -1, -1}));
    rig.online();
    EXPECT_EQ(rig.proxy.digits.segments, (std::vector<int32_t>{0, 88, 92, 84}));
    rig.proxy.digits.segments.assign(4, -1);
    rig.handler->onConnectionStateChanged(false);
    EXPECT_EQ(rig.proxy.digits.segments, (std::vector<int32_t>{-1, -1, -1, -1})) << "a disconnection clears nothing";
}

TEST(PedalBoard, WithoutDigitsNothingIsShown) {
    OlderRig<Chordane::MapHandler> rig;
    rig.proxy.withDigits = false;
    rig.online();
    EXPECT_EQ(rig.proxy.digits.segments, (std::vector<int32_t>{-1, -1, -1, -1}));
}

TEST(PedalBoard, FootswitchLedsFollowTheirAssignments) {
    OlderRig<Chordane::MapHandler> rig;
    rig.online();
    rig.click(4); // Fsw1 toggles on
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 50 7F"}));
    EXPECT_EQ(rig.proxy.led(4), 228);
    rig.click(4);
    EXPECT_EQ(rig.proxy.led(4), 0);
    // The pedal switch lacks the LED capability bit: it is never lit, so LED 8 is switched off.
    rig.proxy.plainLeds.setLED(8, 77);
    rig.proxy.takeSent();
    rig.click(8);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 40 7F"}));
    EXPECT_EQ(rig.proxy.led(8), 0);
    // A disabled footswitch is dark even when its value is on.
    rig.click(5);
    EXPECT_EQ(rig.proxy.led(5), 228);
    rig.handler->getCurrentTemplate()->findAssignmentById("Fsw2")->enabled = false;
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(rig.proxy.led(5), 0);
    EXPECT_GT(rig.proxy.plainLeds.flushes, 0);
}

} // namespace
} // namespace OV::QHL2

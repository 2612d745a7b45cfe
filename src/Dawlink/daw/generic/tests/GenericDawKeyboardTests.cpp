// The V-OZ2 driven by a generic DAW: its buttons, wheel and knobs as the DAW's control changes on the DAW port, and
// its LEDs from the DAW's state, through the callback and the generic mixer page.

#include "DawLinkFixtures.h"

#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"

#include <gtest/gtest.h>

namespace OV::dawcontrol::generic_daw {
namespace {

using testing::Bytes;
using testing::dawControlChange;
using testing::dcFrame;
using testing::FakeKeyboard;
using testing::indexAndText;

constexpr uint32_t kMixerPageButton = 32;

struct Connected {
    FakeKeyboard keyboard;
    GenericDAWServer server{keyboard};

    explicit Connected(uint8_t version = 2) {
        fromDaw(dawControlChange(1, version));
        keyboard.port.take();
    }
    void fromDaw(const Bytes& bytes) { EXPECT_TRUE(server.onMidiFromDaw(bytes)); }
    void click(uint32_t button) {
        keyboard.press(button, true);
        keyboard.press(button, false);
    }
    Bytes sent() { return keyboard.port.take(); }
    GenericDAWClient& client() { return *keyboard.clientOf<GenericDAWClient>(&isGenericDawClient); }
};

TEST(GenericDawCallback, TransportAndEditButtons) {
    struct Case {
        uint32_t button;
        bool shift;
        Bytes sent;
    };
    const std::vector<Case> cases = {
        {12, false, {0xBF, 16, 1}},   {12, true, {0xBF, 17, 1}},  {16, false, {0xBF, 20, 1}},
        {17, true, {0xBF, 19, 1}},    {14, false, {0xBF, 32, 1}}, {14, true, {0xBF, 33, 1}},
        {29, false, {0xBF, 21, 1}},   {43, true, {0xBF, 97, 1}},  {24, false, {0xBF, 102, 1}},
        {44, false, {0xBF, 48, 127}}, {46, false, {0xBF, 50, 1}}, {3, false, {}},
    };
    Connected link;
    for (const Case& c : cases) {
        link.keyboard.shift = c.shift;
        link.click(c.button);
        EXPECT_EQ(link.sent(), c.sent) << c.button;
    }
}

TEST(GenericDawCallback, LoopButtonTogglesOrMovesTheLoop) {
    Connected link;
    link.click(13);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 22, 1}));

    link.keyboard.press(13, true);
    link.keyboard.turnWheel(0, 2);
    link.keyboard.press(13, false);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 53, 2}));
    link.click(13); // the next plain press toggles again
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 22, 1}));
}

TEST(GenericDawCallback, WheelMovesTheTransportUnlessShiftOrRecording) {
    Connected link;
    link.keyboard.turnWheel(0, -3);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 52, 125}));
    link.keyboard.shift = true;
    link.keyboard.turnWheel(0, 1);
    link.keyboard.shift = false;
    link.fromDaw(dawControlChange(18, 1));
    link.keyboard.turnWheel(0, 1);
    link.keyboard.turnWheel(1, 1);
    EXPECT_EQ(link.sent(), Bytes{});
}

TEST(GenericDawCallback, OrientationByPage) {
    Connected link;
    link.fromDaw(dcFrame(3, 1, indexAndText(0, "track_orientation")));
    link.click(45); // the server page follows the orientation: up is the previous track
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 48, 127}));
    link.click(kMixerPageButton);
    EXPECT_EQ(link.keyboard.pages.currentPageId(), kPageGenericMixer);
    link.click(45); // the mixer page does not: up is the previous scene
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 50, 127}));
}

TEST(GenericMixerPage, TrackButtonsAndKnobs) {
    Connected link(1);
    link.click(kMixerPageButton);
    link.keyboard.press(24, true);
    link.click(0);
    link.keyboard.press(24, false);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 67, 4}));
    link.keyboard.press(25, true);
    link.click(7);
    link.keyboard.press(25, false);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 68, 3}));
    link.click(4);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 66, 0}));
    link.click(21);
    link.click(23);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 49, 1, 0xBF, 49, 127}));

    link.keyboard.turnKnob(3, 0.1f); // volume focus: 80 + 3
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 83, 1}));
    link.keyboard.shift = true;
    link.click(45); // shift and up: pan focus
    link.keyboard.shift = false;
    link.keyboard.turnKnob(3, 0.1f);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 91, 1}));
    link.keyboard.turnKnob(8, 0.1f); // no ninth knob on the page
    EXPECT_EQ(link.sent(), Bytes{});

    link.client().converter().setProtocolVersion(2);
    link.keyboard.turnKnob(3, 0.1f);
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 91, 63}));
    link.keyboard.shift = true;
    link.keyboard.turnKnob(3, 0.1f); // a fifth with shift: 0.2 x 63
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 91, 12}));
    link.keyboard.turnWheel(0, 1); // the wheel with shift changes the selected track's pan on this page
    EXPECT_EQ(link.sent(), (Bytes{0xBF, 101, 12}));
}

TEST(GenericDawCallback, LedsFromTheDawState) {
    Connected link;
    link.fromDaw(dawControlChange(16, 1));
    link.fromDaw(dawControlChange(104, 1)); // a regular track is selected: mute and solo available
    link.fromDaw(dawControlChange(105, 1)); // muted by solo only
    link.keyboard.tick();
    EXPECT_EQ(link.keyboard.led(29), ledByte(2, 31));
    EXPECT_EQ(link.keyboard.led(31), ledByte(0, 31));
    EXPECT_EQ(link.keyboard.led(0), ledByte(2, 31));
    EXPECT_EQ(link.keyboard.led(1), ledByte(0, 9));
    EXPECT_EQ(link.keyboard.led(26), ledByte(0, 31));
    EXPECT_FALSE(link.keyboard.led(19).has_value()); // quantize not available

    link.fromDaw(dawControlChange(102, 1));
    link.fromDaw(dawControlChange(48, 2)); // only forward through the tracks
    link.keyboard.tick();
    EXPECT_EQ(link.keyboard.led(0), ledByte(2, 4));
    EXPECT_FALSE(link.keyboard.led(10).has_value());
    EXPECT_EQ(link.keyboard.led(13), ledByte(0, 11));

    link.fromDaw(dawControlChange(104, 6)); // the master: no mute or solo
    link.keyboard.tick();
    EXPECT_FALSE(link.keyboard.led(0).has_value());
    EXPECT_FALSE(link.keyboard.led(1).has_value());
}

TEST(GenericMixerPage, StripLeds) {
    Connected link;
    link.click(kMixerPageButton);
    link.fromDaw(dcFrame(64, 1, {0}));
    link.fromDaw(dcFrame(64, 1, {1}));
    link.fromDaw(dcFrame(67, 1, {1}));
    link.keyboard.pages.updateCurrentPage();
    EXPECT_EQ(link.keyboard.led(2), ledByte(0, 31));
    EXPECT_EQ(link.keyboard.led(3), ledByte(2, 4));
    EXPECT_FALSE(link.keyboard.led(4).has_value()); // no channel in slot 2
    link.fromDaw(dcFrame(68, 1, {0}));
    link.keyboard.pages.updateCurrentPage();
    EXPECT_EQ(link.keyboard.led(2), ledByte(2, 9));
    EXPECT_EQ(link.keyboard.led(3), ledByte(2, 4));
}

} // namespace
} // namespace OV::dawcontrol::generic_daw

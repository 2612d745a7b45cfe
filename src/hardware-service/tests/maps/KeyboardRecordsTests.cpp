// The first keyboard generation's assignment records as byte tables: the message-type codes, the button, knob,
// touch-strip and pedal records over their fields and edge cases, and the key-zone records with their colour codes.

#include "maps/KeyboardRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

namespace OV::QHL2::SERVER::KeyboardMK1 {
namespace {

// Writes the bytes as two hex digits with single spaces between them, the form of the expected
// strings, so a mismatch can be read byte by byte. The buffer of 4 holds two digits and the
// terminator.
template <size_t N> std::string hexOf(const std::array<uint8_t, N>& bytes) {
    std::string text;
    char buffer[4];
    for (const uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        text += text.empty() ? "" : " ";
        text += buffer;
    }
    return text;
}

// Builds an enabled assignment of the given kind and message type. tune runs last, so whatever a
// case sets there stands, even enabled = false; fields it leaves alone show the assignment's
// initial values in the record.
Assignment make(int32_t kind, int32_t type, const std::function<void(Assignment&)>& tune = {}) {
    Assignment a(kind, "Control");
    a.setMessageType(type);
    a.enabled = true;
    if (tune)
        tune(a);
    return a;
}

// A disabled assignment gives code 0 whatever its type. Two results are easy to misread: channel
// and master share code 13, and the wheel gives 0 even while enabled.
TEST(KeyboardRecords, MessageTypeCodes) {
    const std::pair<int32_t, uint8_t> table[] = {
        {MsgNote, 1},       {MsgPolyPressure, 2}, {MsgControlChange, 3}, {MsgProgramChange, 4}, {MsgChannelPressure, 5},
        {MsgPitchBend, 6},  {MsgSongPosition, 7}, {MsgStart, 8},         {MsgContinue, 9},      {MsgStop, 10},
        {MsgMcuButton, 11}, {MsgMcuVPot, 12},     {MsgMcuChannel, 13},   {MsgMcuMaster, 13},    {MsgMcuWheel, 0},
    };
    for (const auto& [type, code] : table) {
        Assignment a = make(KindButton, type);
        EXPECT_EQ(messageTypeCode(a), code) << type;
        a.enabled = false;
        EXPECT_EQ(messageTypeCode(a), 0) << type << " disabled";
    }
    Assignment unknown = make(KindButton, MsgControlChange);
    // Written straight to the field, not through setMessageType, so that the encoder itself meets
    // a type outside its table and has to answer 0.
    unknown.messageType = 99;
    EXPECT_EQ(messageTypeCode(unknown), 0);
}

// One row of a record table. The assignment is held as a function, so it is built inside the
// running test and not while the static tables are initialised.
struct RecordCase {
    const char* name;
    std::function<Assignment()> assignment;
    const char* bytes;
};

// GoogleTest finds this by name and prints the case name in place of a dump of the struct's bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

// The name becomes part of the test name, so it must be unique within its table and hold only
// letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<RecordCase>& info) {
    return info.param.name;
}

// Bytes 0 to 2 are type code, number and channel; byte 3 holds flags; then come minimum, maximum,
// default and increment, two bytes each, low byte first. The low digit of byte 3 is the behaviour
// (toggle 0, trigger 1, gate 2, increment 3), plus 4 for reaction 1 and plus 8 for wrap. The high
// digit is the LED source.
class ButtonRecords : public testing::TestWithParam<RecordCase> {};
TEST_P(ButtonRecords, Bytes) {
    std::array<uint8_t, ButtonRecord::kSize> record{};
    encodeButtonRecord(GetParam().assignment(), record);
    EXPECT_EQ(hexOf(record), GetParam().bytes);
}

// clang-format off
const RecordCase kButtonCases[] = {
    // toggle (LED follows the own state: 3), on press, CC 20 on channel 3
    {"ToggleOnPress", [] { return make(KindButton, MsgControlChange, [](Assignment& a) {
         // Number 20 is 14 hex. Byte 3 is 34: LED 3, then toggle 0 plus 4 for the reaction on
         // press.
         a.midiNumber = 20; a.midiChannel = 3; a.setBehavior(IButtonAssignment::BehaviorToggle, true);
         a.button.reaction = 1; }); },
     "03 14 03 34 00 00 7F 00 00 00 01 00"},
    // gate on release with wrap and the host's LED (4); min 5, max 100, default 7, increment 300
    {"GateOnReleaseWithWrap", [] { return make(KindFootswitch, MsgControlChange, [](Assignment& a) {
         a.setBehavior(IButtonAssignment::BehaviorGate, true); a.button.reaction = 0; a.button.onIfDown = 0;
         // Byte 3 is 4A: LED 4, then gate 2 plus 8 for wrap, with nothing added for reaction 0.
         // The increment 300 is 0x012C and so ends the record as 2C 01.
         a.wrap = true; a.minValue = 5; a.maxValue = 100; a.defaultValue = 7; a.increment = 300; }); },
     "03 01 00 4A 05 00 64 00 07 00 2C 01"},
    {"DisabledKeepsItsValues", [] { return make(KindButton, MsgControlChange, [](Assignment& a) {
         // Disabling clears just the type code in byte 0. Number 64 (40 hex), the flags and the
         // range are still written.
         a.enabled = false; a.midiNumber = 64; a.setBehavior(IButtonAssignment::BehaviorTrigger, true);
         a.button.reaction = 1; a.minValue = 1; a.maxValue = 2; }); },
     "00 40 00 45 01 00 02 00 00 00 01 00"},
    {"NoteSendsMinimumZero", [] { return make(KindButton, MsgNote, [](Assignment& a) {
         // The minimum of 10 does not reach the record: a note is sent with 00 00 there, while the
         // maximum stays 7F.
         a.midiNumber = 60; a.minValue = 10; a.setBehavior(IButtonAssignment::BehaviorIncrement, true);
         a.button.reaction = 1; }); },
     "01 3C 00 37 00 00 7F 00 00 00 01 00"},
    {"McuButtonSendsZeroTo127", [] { return make(KindButton, MsgMcuButton, [](Assignment& a) {
         // Both limits set here are overruled: the record carries 0 and 127, not 3 and 9.
         a.minValue = 3; a.maxValue = 9; a.setBehavior(IButtonAssignment::BehaviorGate, true);
         a.button.reaction = 1; a.button.onIfDown = 1; }); },
     "0B 00 00 36 00 00 7F 00 00 00 01 00"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Keyboard, ButtonRecords, testing::ValuesIn(kButtonCases), caseName);

// Same layout as the button record apart from byte 3: its low bits are the controller mode
// (absolute 0, relative 1, offset 2) and 4 is added for bipolar.
class KnobRecords : public testing::TestWithParam<RecordCase> {};
TEST_P(KnobRecords, Bytes) {
    std::array<uint8_t, KnobRecord::kSize> record{};
    encodeKnobRecord(GetParam().assignment(), record);
    EXPECT_EQ(hexOf(record), GetParam().bytes);
}

// clang-format off
const RecordCase kKnobCases[] = {
    {"AbsoluteCc", [] { return make(KindKnob, MsgControlChange, [](Assignment& a) { a.midiNumber = 14; }); },
     "03 0E 00 00 00 00 7F 00 00 00 01 00"},
    {"RelativeBipolar", [] { return make(KindKnob, MsgControlChange, [](Assignment& a) {
         // Relative 1 plus bipolar 4 makes byte 3 05. Number 22 is 16 hex, channel 15 is 0F.
         a.midiNumber = 22; a.midiChannel = 15; a.setControllerMode(1); a.knob.bipolar = 1; }); },
     "03 16 0F 05 00 00 7F 00 00 00 01 00"},
    {"OffsetMode", [] { return make(KindKnob, MsgControlChange, [](Assignment& a) { a.setControllerMode(2); }); },
     "03 01 00 02 00 00 7F 00 00 00 01 00"},
    // pitch bend is always bipolar; 0 .. 16383 from 8192
    {"PitchBendIsBipolar", [] { return make(KindKnob, MsgPitchBend); },
     "06 01 00 04 00 00 FF 3F 00 20 01 00"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Keyboard, KnobRecords, testing::ValuesIn(kKnobCases), caseName);

// Up to the default value the layout is that of the button record. Byte 10 then holds a mode code,
// byte 11 the LED mode, bytes 12 and 13 the settings of that mode, byte 15 the display and byte 18
// the relative flag.
class TouchstripRecords : public testing::TestWithParam<RecordCase> {};
TEST_P(TouchstripRecords, Bytes) {
    // The array starts without defined contents, so it is filled before the one marker byte is
    // set.
    std::array<uint8_t, TouchstripRecord::kSize> record;
    record.fill(0);
    record[16] = 0xEE; // bytes 12-17 are written as zero first
    encodeTouchstripRecord(GetParam().assignment(), record);
    EXPECT_EQ(hexOf(record), GetParam().bytes);
}

// The mode code in byte 10 is not always the mode: 0 and 1 map to themselves, 2 gives 2 with walls
// and 3 without, 3 gives 4, and an unknown mode such as 7 gives 0. A spring strength of 0x105
// arrives as 05, its low byte.
Assignment strip(uint16_t mode, const std::function<void(TouchstripProperties&)>& tune = {}) {
    return make(KindTouchstrip, MsgControlChange, [&](Assignment& a) {
        a.midiNumber = 1;
        a.touchstrip.mode = mode;
        // LED mode 3 shows which modes pass it on: modes 0 to 2 write 03, while mode 3 writes 02
        // and an unknown mode 01.
        a.touchstrip.ledMode = 3;
        if (tune)
            tune(a.touchstrip);
    });
}

// clang-format off
const RecordCase kStripCases[] = {
    {"Mode0ShowsValueWithDisplay", [] { return strip(0, [](TouchstripProperties& t) { t.display = 1; }); },
     "03 01 00 00 00 00 7F 00 00 00 00 03 00 00 00 02 00 00 00 00"},
    {"Mode0WithoutDisplay", [] { return strip(0, [](TouchstripProperties& t) { t.display = 0; t.relative = 1; }); },
     "03 01 00 00 00 00 7F 00 00 00 00 03 00 00 00 00 00 00 01 00"},
    {"Mode1Spring", [] { return strip(1, [](TouchstripProperties& t) { t.springStrength = 0x105; }); },
     "03 01 00 00 00 00 7F 00 00 00 01 03 05 00 00 02 00 00 00 00"},
    {"Mode2WithWalls", [] { return strip(2, [](TouchstripProperties& t) { t.walls = 1; t.gravity = 3; t.friction = 4; }); },
     "03 01 00 00 00 00 7F 00 00 00 02 03 03 04 00 00 00 00 00 00"},
    {"Mode2WithoutWalls", [] { return strip(2, [](TouchstripProperties& t) { t.walls = 0; t.gravity = 9; }); },
     "03 01 00 00 00 00 7F 00 00 00 03 03 09 06 00 00 00 00 00 00"},
    {"Mode3Steps", [] { return strip(3, [](TouchstripProperties& t) { t.stripSteps = 12; }); },
     "03 01 00 00 00 00 7F 00 00 00 04 02 0C 00 00 00 00 00 00 00"},
    {"UnknownMode", [] { return strip(7, [](TouchstripProperties& t) { t.springStrength = 5; }); },
     "03 01 00 00 00 00 7F 00 00 00 00 01 00 00 00 00 00 00 00 00"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Keyboard, TouchstripRecords, testing::ValuesIn(kStripCases), caseName);

// Pedals use the button layout with byte 3 and the last two bytes zero, so there are no flags and
// no increment. Here 10, 120 and 64 become 0A 00, 78 00 and 40 00.
TEST(KeyboardRecords, PedalRecordCarriesRangeAndDefault) {
    Assignment pedal = make(KindPedal, MsgControlChange, [](Assignment& a) {
        a.midiNumber = 11;
        a.midiChannel = 2;
        a.minValue = 10;
        a.maxValue = 120;
        a.defaultValue = 64;
    });
    std::array<uint8_t, PedalRecord::kSize> record{};
    encodePedalRecord(pedal, record);
    EXPECT_EQ(hexOf(record), "03 0B 02 00 0A 00 78 00 40 00 00 00");
}

// A key-zone record is the upper key, transpose, channel, a flag byte, two colour codes and two
// zero bytes. Indices up to 15 give the codes 2n + 1 and 2n, so 9 gives 19 and 18, written 13 12.
// Indices 16 to 18 have pairs of their own, and 19 gives the same pair as 16.
TEST(KeyboardRecords, KeyZoneRecordsAndColourCodes) {
    const std::pair<int, const char*> colours[] = {
        {0, "01 00"}, {9, "13 12"}, {15, "1F 1E"}, {16, "22 22"}, {17, "21 22"}, {18, "20 21"}, {19, "22 22"},
    };
    for (const auto& [colour, bytes] : colours) {
        Plenara::DirixMK1::KeyZone zone;
        zone.setRange(0, 59);
        zone.setColorIndex(static_cast<uint32_t>(colour));
        zone.setMidiChannel(4);
        // A negative transpose is stored in two's complement: -12 is 256 - 12 = 244, or F4.
        zone.setTranspose(-12);
        // The curve is the low digit of the flag byte, next to 30 hex, hence 35.
        zone.setVelocityCurve(5);
        std::array<uint8_t, KeyZoneRecord::kSize> record{};
        // The upper key is passed separately from the zone; the off zone below is encoded with 127
        // without having a range set.
        encodeKeyZoneRecord(zone, zone.upperKey(), record);
        EXPECT_EQ(hexOf(record), std::string("3B F4 04 35 ") + bytes + " 00 00") << colour;
    }
    Plenara::DirixMK1::KeyZone off;
    off.setOff(true);
    // With curve 0 the flag byte is B0: 80 for off on top of the 30 seen above. The colour is left
    // alone, and 13 12 is the pair of index 9.
    off.setVelocityCurve(0);
    std::array<uint8_t, KeyZoneRecord::kSize> record{};
    encodeKeyZoneRecord(off, 127, record);
    EXPECT_EQ(hexOf(record), "7F 00 00 B0 13 12 00 00");
    // Clears the previous record so none of its bytes can show up in the next comparison.
    record.fill(0);
    // This form takes no zone: it keeps upper key 127 and the off bit 80, but has neither the 30
    // nor colour codes.
    encodeOffKeyZoneRecord(record);
    EXPECT_EQ(hexOf(record), "7F 00 00 80 00 00 00 00");
}

} // namespace
} // namespace OV::QHL2::SERVER::KeyboardMK1

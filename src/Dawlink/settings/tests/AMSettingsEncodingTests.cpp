// The keyboard's bytes of the settings records.

#include "OV/Dawlink/Settings/AMSettingsEncoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace OV::hw::plenara_dirix::mk1_am::cmm;

// Checks the exact bytes that knobs, pedals and their parts are encoded to, against lists written
// out by hand. Each row of a case table names a record and its expected bytes; the parameterized
// test encodes the record, widens the result to int here, and compares whole vectors, so a wrong
// length fails as well as a wrong value. Plain tests after the tables cover the encoding nobody
// has filled in yet and the smaller encoders called on their own. The tests share no changing
// state and may run in any order.
template <size_t N> std::vector<int> bytesOf(const std::array<uint8_t, N>& bytes) {
    return std::vector<int>(bytes.begin(), bytes.end());
}

// One row of the knob table. GoogleTest finds PrintTo through the argument's type, so a failing
// row is shown by its name.
struct KnobCase {
    const char* name;
    Knob::Kind kind;
    // Byte 0 is the kind: 0 control change, 1 program change, 2 off. A control change goes on with
    // channel, number, a mode byte and two value bytes; a program change has its channel in byte 1
    // and its two values in bytes 4 and 5, with zeros between.
    std::vector<int> bytes;
    friend void PrintTo(const KnobCase& c, std::ostream* out) { *out << c.name; }
};

class KnobEncodings : public testing::TestWithParam<KnobCase> {};

TEST_P(KnobEncodings, SixBytes) {
    EXPECT_EQ(bytesOf(encodeKnob(GetParam().kind).bytes), GetParam().bytes);
}

// The defaults give the control change rows the same first three bytes, 0, 1, 74, so that they
// differ only in what the mode adds.
Knob::Kind change(Knob::Mode mode, uint8_t channel = 1, uint8_t number = 74) {
    return Knob::ControlChange{mode, channel, number};
}

// A relative step s goes out as -s and then s, both in seven bits: -5 gives 5 and 128 - 5 = 123.
// The offset form centres on 64, so -5 gives 64 + 5 = 69 and 64 - 5 = 59. Both limit the step to
// -63..63 first, which is why -100 and -128 give the same bytes. The mode byte is 1 for both
// forms, so the bytes alone don't tell them apart: relative -63 and offset 1 both end in 63, 65.
INSTANTIATE_TEST_SUITE_P(
    AMSettingsEncoding, KnobEncodings,
    testing::Values(KnobCase{"Off", Knob::Off{}, {2, 0, 0, 0, 0, 0}},
                    KnobCase{"DefaultKnob", Knob{}.kind, {2, 0, 0, 0, 0, 0}},
                    KnobCase{"ProgramChange", Knob::ProgramChange{3, 10, 99}, {1, 3, 0, 0, 10, 99}},
                    KnobCase{"Absolute", change(Knob::Absolute{5, 120}), {0, 1, 74, 0, 5, 120}},
                    KnobCase{"RelativeStepOne", change(Knob::Relative{1}), {0, 1, 74, 1, 127, 1}},
                    KnobCase{"RelativeStepMinusFive", change(Knob::Relative{-5}), {0, 1, 74, 1, 5, 123}},
                    KnobCase{"RelativeStepZero", change(Knob::Relative{0}), {0, 1, 74, 1, 0, 0}},
                    KnobCase{"RelativeStep100AsStep63", change(Knob::Relative{100}), {0, 1, 74, 1, 65, 63}},
                    KnobCase{"RelativeStepMinus100AsMinus63", change(Knob::Relative{-100}), {0, 1, 74, 1, 63, 65}},
                    KnobCase{"RelativeStepMinus128", change(Knob::Relative{-128}), {0, 1, 74, 1, 63, 65}},
                    KnobCase{"OffsetStepOne", change(Knob::RelativeOffset{1}), {0, 1, 74, 1, 63, 65}},
                    KnobCase{"OffsetStepMinusFive", change(Knob::RelativeOffset{-5}), {0, 1, 74, 1, 69, 59}},
                    KnobCase{"OffsetStepZero", change(Knob::RelativeOffset{0}), {0, 1, 74, 1, 64, 64}},
                    KnobCase{"OffsetStepMinus128", change(Knob::RelativeOffset{-128}), {0, 1, 74, 1, 127, 1}},
                    KnobCase{"OffsetStep127", change(Knob::RelativeOffset{127}), {0, 1, 74, 1, 1, 127}},
                    // Stored values above 127 go out as 127, the largest SysEx data byte.
                    KnobCase{"ValuesAbove127", change(Knob::Absolute{200, 255}, 128, 255), {0, 127, 127, 0, 127, 127}},
                    KnobCase{"ProgramChangeAbove127", Knob::ProgramChange{255, 128, 130}, {1, 127, 0, 0, 127, 127}}));

// An untouched encoding must equal that of an off knob. All zeros would mean something else, since
// kind 0 is a control change.
TEST(AMSettingsEncoding, KnobEncodingsStartAsOff) {
    const PageEncoding page;
    for (const KnobEncoding& knob : page)
        EXPECT_EQ(bytesOf(knob.bytes), (std::vector<int>{2, 0, 0, 0, 0, 0}));
}

struct PedalCase {
    const char* name;
    Globals::Pedal pedal;
    // Bytes 0 to 5 are the first contact, 6 to 11 the second, 12 to 16 the continuous control, and
    // byte 17 tells which pedal it is: 1 continuous on tip, 2 continuous on ring, 3 switch. The
    // part that the pedal doesn't use stays zero.
    std::vector<int> bytes;
    friend void PrintTo(const PedalCase& c, std::ostream* out) { *out << c.name; }
};

class PedalEncodings : public testing::TestWithParam<PedalCase> {};

TEST_P(PedalEncodings, EighteenBytes) {
    EXPECT_EQ(bytesOf(encodePedal(GetParam().pedal)), GetParam().bytes);
}

// Channel, number, min and max. The two ends of the range differ, so an inverted pedal shows as
// 127, 0 in bytes 15 and 16 where the plain one has 0, 127.
const ContinuousPedal::ControlChange kModWheel{0, 11, 0, 127};

// In a contact, byte 3 is the mode: 0 toggle, 1 trigger, 2 gate, 3 inc. A trigger has a single
// value, which goes in the last byte with a zero before it: Trigger{5} gives 1, 0, 5.
INSTANTIATE_TEST_SUITE_P(
    AMSettingsEncoding, PedalEncodings,
    testing::Values(PedalCase{"ContinuousOnRing",
                              ContinuousPedal{false, false, kModWheel},
                              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 127, 2}},
                    PedalCase{"ContinuousInvertedOnTip",
                              ContinuousPedal{true, true, kModWheel},
                              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 127, 0, 1}},
                    PedalCase{"ContinuousProgramChange",
                              ContinuousPedal{false, true, ContinuousPedal::ProgramChange{2, 3, 200}},
                              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 127, 1}},
                    PedalCase{"DefaultPedal", Globals{}.pedal, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
                    PedalCase{"SwitchTriggerAndGate",
                              SwitchPedal{SwitchPedal::ProgramChange{SwitchPedal::Trigger{5}, 3},
                                          SwitchPedal::ControlChange{SwitchPedal::Gate{0, 127}, 0, 64}},
                              {1, 3, 0, 1, 0, 5, 0, 0, 64, 2, 0, 127, 0, 0, 0, 0, 0, 3}},
                    PedalCase{"SwitchToggleAndInc",
                              SwitchPedal{SwitchPedal::ControlChange{SwitchPedal::Toggle{10, 20}, 1, 2},
                                          SwitchPedal::ProgramChange{SwitchPedal::Inc{1, 255}, 9}},
                              {0, 1, 2, 0, 10, 20, 1, 9, 0, 3, 1, 127, 0, 0, 0, 0, 0, 3}}));

TEST(AMSettingsEncoding, PartsOnTheirOwn) {
    EXPECT_EQ(bytesOf(encodeKnobMode(Knob::Absolute{1, 2})), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(bytesOf(encodeContinuousControl(ContinuousPedal::ControlChange{1, 2, 3, 4})),
              (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(bytesOf(encodeContact(SwitchPedal::ProgramChange{SwitchPedal::Toggle{1, 2}, 3})),
              (std::vector<int>{1, 3, 0, 0, 1, 2}));
    // The limit of 127 holds in the part encoder too, not just in the encoding of a whole pedal.
    EXPECT_EQ(bytesOf(encodeSwitchMode(SwitchPedal::Trigger{200})), (std::vector<int>{1, 0, 127}));
    // Ties the named index and the enum value to what the encoder writes; the table above has them
    // as plain numbers only.
    EXPECT_EQ(encodePedal(SwitchPedal{})[kPedalModeByte], uint8_t(PedalMode::Switch));
}

} // namespace

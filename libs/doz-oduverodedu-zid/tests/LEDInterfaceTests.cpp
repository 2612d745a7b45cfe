#include "OV/TestSupport/InterfacesTestSupport.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QHL2/Models/Spindra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Interfaces;
using namespace OV::QHL2::Testing;

namespace {

// An LED part on its own: the flush is not under test here.
template <class Part> class DetachedLEDs : public Part {
public:
    using Part::Part;
    bool flush(bool) override { return false; }
};

// Mono 0-1, two RGB triples 2-7, indexed 8-9; 10 and 11 have no LED.
constexpr LEDTables::Range kMixedRanges[] = {
    LEDTables::leds(0, 1, kMonoLED),
    LEDTables::leds(2, 7, kRGBLED),
    LEDTables::leds(8, 9, kIndexedLED),
};
constexpr LEDTables::Table kMixedTable{.ledCount = 12, .ranges = kMixedRanges};

class MixedLEDs : public DetachedLEDs<LEDsV1> {
public:
    explicit MixedLEDs(uint8_t maximum = 127) : DetachedLEDs(12, &kMixedTable, &Palettes::Default, maximum) {}
    std::vector<uint8_t> bytes(uint32_t first, uint32_t count) const {
        std::vector<uint8_t> out;
        for (uint32_t i = first; i < first + count; ++i)
            out.push_back(ledByte(i));
        return out;
    }
};

using Bytes3 = std::vector<uint8_t>;

} // namespace

TEST(LEDs, StartWhiteAndDirtyAndWriteTheIndexedForm) {
    DetachedLEDs<LEDs> leds(4, nullptr);
    EXPECT_TRUE(leds.isDirty());
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(leds.ledByte(i), 124);

    struct Case {
        const char* what;
        uint8_t before;
        std::function<bool(LEDs&)> op;
        uint8_t after;
        bool changed;
    };
    const Case cases[] = {
        {"brightness on an LED without colour makes it white", 0, [](LEDs& l) { return l.setBrightness(0, 2); }, 126,
         true},
        {"brightness keeps the colour", 0x11, [](LEDs& l) { return l.setBrightness(0, 2); }, 0x12, true},
        {"colour keeps the step", 0x13, [](LEDs& l) { return l.setColor(0, 5); }, 0x17, true},
        {"colour is kept to eight bits", 0x01, [](LEDs& l) { return l.setColor(0, 0x41); }, 0x05, true},
        {"colour and brightness", 0, [](LEDs& l) { return l.setColorAndBrightness(0, 63, 3); }, 0xFF, true},
        {"colour and brightness wrap to a byte", 0, [](LEDs& l) { return l.setColorAndBrightness(0, 64, 1); }, 1, true},
        {"clearing", 0x55, [](LEDs& l) { return l.clearLED(0); }, 0, true},
        {"an equal value is no change", 0x22, [](LEDs& l) { return l.setLED(0, 0x22); }, 0x22, false},
    };
    for (const Case& c : cases) {
        leds.setLED(0, c.before);
        EXPECT_EQ(c.op(leds), c.changed) << c.what;
        EXPECT_EQ(leds.ledByte(0), c.after) << c.what;
    }

    EXPECT_FALSE(leds.setLED(4, 1)) << "an index past the LEDs is refused";
    EXPECT_FALSE(leds.setBrightness(9, 2));
    EXPECT_TRUE(leds.clearAll());
    EXPECT_FALSE(leds.clearAll()) << "nothing was lit any more";
}

TEST(LEDs, WithoutATableEveryIndexIsASingleMonoLED) {
    DetachedLEDs<LEDs> leds(4, nullptr);
    LEDInfo info{3, kRGBLED, 2, kLEDChain, 5, 1, 2, 1};
    ASSERT_TRUE(leds.getLEDRange(info));
    EXPECT_EQ(info, LEDInfo{3});
    info.index = 4;
    EXPECT_FALSE(leds.getLEDRange(info));
    EXPECT_FALSE(leds.getLEDIndex(kButtonElement, 0, info));
}

TEST(LEDs, StepThroughRowsAndGroups) {
    DetachedLEDs<LEDs> leds(100, nullptr);
    // A two-row chain of RGB LEDs, four per row: the next LED is three bytes on, the next row 12 bytes on.
    LEDInfo info{10, kRGBLED, 0, kLEDChain, 4, 0, 2, 0};
    LEDInfo row = info;
    ASSERT_TRUE(leds.nextRow(row));
    EXPECT_EQ(row.index, 22u);
    EXPECT_EQ(row.row, 1);
    EXPECT_FALSE(leds.nextRow(row)) << "no third row";
    for (uint32_t expected : {13u, 16u, 19u})
        ASSERT_TRUE(leds.nextInRange(info) && info.index == expected);
    EXPECT_FALSE(leds.nextInRange(info)) << "the row ends after four LEDs";

    LEDInfo single{5};
    EXPECT_FALSE(leds.nextInRange(single)) << "a single LED has no next";
    LEDInfo beyond{100, kMonoLED, 0, kLEDChain, 4, 0, 2, 0};
    EXPECT_FALSE(leds.nextInRange(beyond));
    EXPECT_FALSE(leds.nextRow(beyond));
}

TEST(LEDsV1, StartDarkAndActByKind) {
    MixedLEDs leds;
    EXPECT_TRUE(leds.isDirty());
    EXPECT_EQ(leds.bytes(0, 12), std::vector<uint8_t>(12, 0));

    // Colour only on indexed LEDs.
    EXPECT_FALSE(leds.setColor(0, 5));
    EXPECT_FALSE(leds.setColor(2, 5));
    EXPECT_TRUE(leds.setColor(8, 5));
    EXPECT_EQ(leds.ledByte(8), 0x14);

    // Mono: a percentage by step; colour 0 or another step clears and answers true even without a change.
    const uint8_t steps[] = {128, 158, 228, 255};
    for (uint32_t step = 0; step < 4; ++step) {
        leds.setColorAndBrightness(0, 1, step);
        EXPECT_EQ(leds.ledByte(0), steps[step]) << "step " << step;
    }
    EXPECT_TRUE(leds.setColorAndBrightness(0, 1, 4));
    EXPECT_EQ(leds.ledByte(0), 0);
    EXPECT_TRUE(leds.setColorAndBrightness(0, 0, 2));

    // Indexed: colour and step.
    EXPECT_TRUE(leds.setColorAndBrightness(9, 0x41, 2));
    EXPECT_EQ(leds.ledByte(9), 0x06);

    // Brightness: indexed keeps its colour, mono takes a step, RGB refuses.
    leds.setLED(8, 0x15);
    EXPECT_TRUE(leds.setBrightness(8, 3));
    EXPECT_EQ(leds.ledByte(8), 0x17);
    EXPECT_TRUE(leds.setBrightness(1, 2));
    EXPECT_EQ(leds.ledByte(1), 228);
    EXPECT_FALSE(leds.setBrightness(1, 5));
    EXPECT_EQ(leds.ledByte(1), 228);
    EXPECT_FALSE(leds.setBrightness(2, 2));

    // Indexes the table does not list.
    for (uint32_t index : {10u, 11u, 12u}) {
        EXPECT_FALSE(leds.setColor(index, 1));
        EXPECT_FALSE(leds.setColorAndBrightness(index, 1, 2));
        EXPECT_FALSE(leds.setBrightness(index, 2));
        EXPECT_FALSE(leds.clearLED(index));
        EXPECT_FALSE(leds.setLimited(index, 1));
        EXPECT_FALSE(leds.setRGB(index, 1, 2, 3));
    }
}

TEST(LEDsV1, RGBColoursComeFromThePaletteWithinTheMaximum) {
    struct Case {
        uint32_t colour;
        uint32_t brightness;
        uint8_t maximum;
        Bytes3 triple;
    };
    const Case cases[] = {
        {30, 1, 127, {0x0D, 0x0D, 0x0D}}, // grey, dim
        {25, 1, 127, {0x19, 0x19, 0x19}}, // any other colour: white, dim
        {19, 3, 127, {0x7F, 0x7F, 0x7F}}, // colour 19 is row 18
        {1, 2, 127, {0x7F, 0x00, 0x00}},  // red, lit
        {1, 2, 31, {31, 0, 0}},           // limited to the LED maximum
        {2, 0, 127, {0x19, 0x06, 0x01}},  // orange, dim
        {0, 3, 127, {0, 0, 0}},           // colour 0 is off
    };
    for (const Case& c : cases) {
        MixedLEDs leds(c.maximum);
        leds.setRGB(5, 9, 9, 9);
        leds.setColorAndBrightness(6, c.colour, c.brightness); // a middle byte of the second triple
        EXPECT_EQ(leds.bytes(5, 3), c.triple) << "colour " << c.colour << " brightness " << c.brightness;
        EXPECT_EQ(leds.bytes(2, 3), Bytes3(3, 0)) << "the first triple stays dark";
    }
}

TEST(LEDsV1, LimitsClearsAndMixesColours) {
    MixedLEDs leds(31);
    struct Case {
        uint8_t value;
        uint8_t stored;
    };
    for (const Case& c : {Case{40, 31}, Case{200, 200}, Case{20, 20}, Case{31, 31}, Case{128, 128}}) {
        leds.setLimited(0, c.value);
        EXPECT_EQ(leds.ledByte(0), c.stored) << int(c.value);
    }

    leds.setRGB(3, 10, 20, 30);
    EXPECT_EQ(leds.bytes(2, 3), (Bytes3{10, 20, 30}));
    EXPECT_FALSE(leds.clearLED(3)) << "only the first byte of a triple clears it";
    EXPECT_TRUE(leds.clearLED(2));
    EXPECT_EQ(leds.bytes(2, 3), Bytes3(3, 0));

    MixedLEDs full;
    EXPECT_TRUE(full.setHSB(2, 0, 127, 127));
    EXPECT_EQ(full.bytes(2, 3), (Bytes3{127, 0, 0})) << "hue 0 at full saturation and brightness is red";
    EXPECT_TRUE(full.setHSB(2, 40, 127, 0));
    EXPECT_EQ(full.bytes(2, 3), Bytes3(3, 0)) << "brightness 0 is dark whatever the hue";
    EXPECT_FALSE(full.setHSB(0, 40, 127, 127)) << "a mono LED takes no colour";
}

struct BrightnessCase {
    const char* name;
    uint32_t on;  // p
    uint32_t dim; // q
    float base;
    float slope;
    std::vector<std::pair<uint8_t, uint8_t>> values; // stored value -> device byte
};

class BrightnessModel : public ::testing::TestWithParam<BrightnessCase> {};

TEST_P(BrightnessModel, TurnsStoredValuesIntoDeviceBytes) {
    MixedLEDs leds;
    leds.setOnLevel(GetParam().on);
    leds.setDimLevel(GetParam().dim);
    const auto levels = leds.computeLevels();
    EXPECT_NEAR(levels.base, GetParam().base, 1e-4);
    EXPECT_NEAR(levels.slope, GetParam().slope, 1e-5);
    for (const auto& [value, expected] : GetParam().values) {
        EXPECT_EQ(leds.toDeviceBrightness(value, levels.base, levels.slope), expected) << "value " << int(value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BrightnessModel,
    ::testing::Values(
        BrightnessCase{"FullOnNoDim",
                       100,
                       0,
                       0.0f,
                       1.27f,
                       {{0x80, 0}, {0xC8, 91}, {0xE4, 127}, {0xFF, 127}, {100, 100}, {127, 127}, {200 & 0x7F, 72}}},
        BrightnessCase{"LowestOnFullDim", 0, 100, 5.08f, 0.0762f, {{0x80, 5}, {0xC8, 11}, {0xE4, 13}}},
        BrightnessCase{"FullOnFullDim", 100, 100, 50.8f, 0.762f, {{0x80, 51}, {0xE4, 127}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LEDsV1, PlainValuesAreLimitedToTheMaximum) {
    MixedLEDs leds(31);
    const auto levels = leds.computeLevels();
    EXPECT_EQ(leds.toDeviceBrightness(100, levels.base, levels.slope), 31);
    EXPECT_EQ(leds.toDeviceBrightness(0xE4, levels.base, levels.slope), 31) << "100 % of a maximum of 31";
}

TEST(LEDsV1, BrightnessBytesSetTheLevelsBack) {
    MixedLEDs leds;
    leds.setLevelsFromBrightness(127, 0);
    EXPECT_EQ(leds.onLevel(), 100u);
    EXPECT_EQ(leds.dimLevel(), 0u);
    leds.setLevelsFromBrightness(127, 51); // the device bytes of p = 100, q = 100
    EXPECT_EQ(leds.onLevel(), 100u);
    EXPECT_EQ(leds.dimLevel(), 100u);
    leds.setLevelsFromBrightness(5, 2); // below the 10 % floor: p does not go negative
    EXPECT_EQ(leds.onLevel(), 0u);
    EXPECT_EQ(leds.dimLevel(), 100u);
    leds.setLevelsFromBrightness(0, 20);
    EXPECT_EQ(leds.onLevel(), 0u) << "an on byte of 0 keeps the levels";
    EXPECT_EQ(leds.dimLevel(), 100u);
}

// The inverse from the device's on and dim bytes, away from zero (Devicehost) and halves to even (the agent's
// first keyboard generation); the levels stay within what "LED1" (0-100) and "LED0" (0-250) store.
TEST(LEDsV1, BrightnessBytesSetTheLevelsBackWithEitherRounding) {
    struct Case {
        uint8_t on;
        uint8_t dim;
        LEDsV1::Rounding rounding;
        uint32_t p;
        uint32_t q;
    };
    using R = LEDsV1::Rounding;
    const Case cases[] = {
        {127, 127, R::HalvesToEven, 100, 250},    {64, 32, R::HalvesToEven, 45, 125},
        {64, 32, R::HalvesAwayFromZero, 45, 125}, {100, 1, R::HalvesToEven, 76, 2}, // q = 2.5: the even neighbour
        {100, 1, R::HalvesAwayFromZero, 76, 3},                                     // q = 2.5: away from zero
        {40, 120, R::HalvesToEven, 24, 250},                                        // a dim byte above the on byte
        {200, 0, R::HalvesToEven, 100, 0}};                                         // an on byte above the maximum
    for (const Case& c : cases) {
        MixedLEDs leds;
        leds.setRounding(c.rounding);
        leds.setLevelsFromBrightness(c.on, c.dim);
        EXPECT_EQ(leds.onLevel(), c.p) << int(c.on) << "/" << int(c.dim);
        EXPECT_EQ(leds.dimLevel(), c.q) << int(c.on) << "/" << int(c.dim);
    }
}

TEST(LEDsV1, DeviceBrightnessRoundsHalvesAsTheOwnerChose) {
    MixedLEDs leds;
    EXPECT_EQ(leds.toDeviceBrightness(0x80 | 50, 0.5f, 0.0f), 1) << "0.5 away from zero";
    EXPECT_EQ(leds.toDeviceBrightness(0x80 | 50, 2.5f, 0.0f), 3);
    leds.setRounding(LEDsV1::Rounding::HalvesToEven);
    EXPECT_EQ(leds.toDeviceBrightness(0x80 | 50, 0.5f, 0.0f), 0);
    EXPECT_EQ(leds.toDeviceBrightness(0x80 | 50, 2.5f, 0.0f), 2);
    EXPECT_EQ(leds.toDeviceBrightness(0x80 | 50, 3.5f, 0.0f), 4);
    EXPECT_EQ(leds.toDeviceBrightness(0x80 | 50, 3.6f, 0.0f), 4);
}

TEST(LEDsV1, ScaledLevelsAreLimitedAndSetBack) {
    MixedLEDs leds;
    leds.setOnLevel(20);  // limited to 50 %
    leds.setDimLevel(80); // limited to 50 %, then scaled
    const auto levels = leds.computeLevelsScaled(0.5f);
    EXPECT_NEAR(levels.base, 127 * 0.5 * 0.25, 1e-4);
    EXPECT_NEAR(levels.slope, 127 * 0.5 * (0.75 * 0.01), 1e-5);
    leds.setLevels(127, 32, 0.5f); // 32 / 127 / 0.5 = 0.504: limited to 0.5
    EXPECT_EQ(leds.onLevel(), 100u);
    EXPECT_EQ(leds.dimLevel(), 50u);
    leds.setLevels(0, 32, 0.5f);
    leds.setLevels(100, 32, 0.0f);
    EXPECT_EQ(leds.onLevel(), 100u) << "on byte 0 and factor 0 keep the levels";
    EXPECT_EQ(leds.dimLevel(), 50u);
}

TEST(LEDsV1, SetLevelScaledTruncatesAndLimits) {
    MixedLEDs leds;
    const std::pair<float, uint8_t> cases[] = {{0.5f, 63}, {1.0f, 127}, {2.0f, 127}, {-1.0f, 0}, {NAN, 0}};
    for (const auto& [level, expected] : cases) {
        leds.setLevelScaled(0, level);
        EXPECT_EQ(leds.ledByte(0), expected) << "level " << level;
    }
}

TEST(LEDBytes, DecodeLevelsHuesAndCurves) {
    struct Level {
        uint8_t byte;
        float value;
    };
    for (const Level& c :
         {Level{0, 0.0f}, Level{64, 0.5f}, Level{96, 0.75f}, Level{97, 0.758064516f}, Level{126, 0.991935484f},
          Level{127, 1.0f}, Level{128, 0.0f}, Level{178, 0.5f}, Level{228, 1.0f}, Level{229, 1.0f}, Level{255, 1.0f}})
        EXPECT_NEAR(decodeLevelByte(c.byte), c.value, 1e-6f) << int(c.byte);

    for (const Level& c : {Level{0, 0.0f}, Level{21, 0.166666668f}, Level{43, 0.333333334f}, Level{50, 0.390625f},
                           Level{85, 0.666666730f}, Level{107, 0.833333302f}, Level{127, 0.9921875f},
                           Level{128 + 17, 0.166666674f}, Level{128 + 33, 0.333333363f}, Level{128 + 40, 0.4f},
                           Level{128 + 67, 0.666666650f}, Level{128 + 100, 1.004016f}, Level{255, 1.004016f}})
        EXPECT_NEAR(decodeHueByte(c.byte), c.value, 1e-6f) << int(c.byte);

    struct Curve {
        float value;
        int32_t curve;
        float shaped;
    };
    for (const Curve& c :
         {Curve{0.5f, 0, 0.8375f}, Curve{0.5f, 1, 0.725f}, Curve{0.5f, 2, 0.6125f}, Curve{0.5f, 3, 0.5f},
          Curve{0.5f, 4, 0.3875f}, Curve{0.5f, 5, 0.275f}, Curve{0.5f, 6, 0.1625f}, Curve{0.5f, 7, 1.0f},
          Curve{0.5f, 42, 0.5f}, Curve{2.0f, 3, 1.0f}, Curve{-1.0f, 0, 0.0f}, Curve{std::nanf(""), 3, 0.0f}})
        EXPECT_NEAR(levelMeterCurve(c.value, c.curve), c.shaped, 1e-6f) << c.value << " curve " << c.curve;
}

TEST(LEDBytes, ColourNames) {
    EXPECT_EQ(colorName(0), "Red");
    EXPECT_EQ(colorName(2), "Light Orange");
    EXPECT_EQ(colorName(16), "Black");
    EXPECT_EQ(colorName(18), "White");
    EXPECT_EQ(colorName(19), "<Undefined>");
    EXPECT_EQ(colorName(0xFFFFFFFF), "<Undefined>");
}

TEST(Palettes, DerivedTablesChangeOnlyTheirWords) {
    EXPECT_EQ(Palettes::Default[17], (PaletteRow{0xFF404040, 0xFF0D0D0D, 0xFF5A5A5A}));
    for (std::size_t row = 0; row < kPaletteRows; ++row) {
        EXPECT_EQ(Palettes::Studio[row].lit, Palettes::B[row].lit);
        EXPECT_EQ(Palettes::Studio[row].dim, Palettes::B[row].dim);
        EXPECT_EQ(Palettes::S5[row].fullScale, Palettes::C[row].fullScale);
        EXPECT_EQ(Palettes::X1MK2[row].dim, Palettes::D[row].dim);
    }
    EXPECT_EQ(Palettes::Studio[0].fullScale, 0xFF'FF130Fu);
    EXPECT_EQ(Palettes::Studio[4].fullScale, 0xFF'FFFF00u);
    EXPECT_EQ(Palettes::Studio[15].fullScale, 0xFF'F7073Eu);
    EXPECT_EQ(Palettes::Studio[16], Palettes::B[16]);
    EXPECT_EQ(Palettes::S5[18].lit, 0xFF7C7F22u);
    EXPECT_EQ(Palettes::S5[17], Palettes::C[17]);
    EXPECT_EQ(Palettes::X1MK2[1].lit, 0xFF7F0500u);
    EXPECT_EQ(Palettes::X1MK2[11].lit, 0xFF080A7Fu);
    EXPECT_EQ(Palettes::X1MK2[4], Palettes::D[4]);
}

// --- the 'lu' update through an attached proxy ---

namespace {

std::vector<uint8_t> luWire(const std::vector<uint8_t>& ledBytes) {
    std::vector<uint8_t> wire;
    appendLE32(wire, 0x036C7500);
    appendLE32(wire, uint32_t(ledBytes.size()));
    wire.insert(wire.end(), ledBytes.begin(), ledBytes.end());
    return wire;
}

} // namespace

TEST(LEDUpdate, FirstFlushSendsTheStartBytesOfEitherLEDPart) {
    {
        AttachedModel<BrakkaMK3::Controller> plain(true);
        OV_ASSERT_SET_UP(plain.attach());
        EXPECT_TRUE(plain.proxy.getLEDs()->flush(false));
        ASSERT_TRUE(plain.waitFor(Codes::LEDUpdate));
        EXPECT_EQ(hex(plain.sent(Codes::LEDUpdate).at(0)), hex(luWire(std::vector<uint8_t>(103, 124))));
        EXPECT_EQ(plain.sentRecords(Codes::LEDUpdate).at(0).requestSize(), 103u + 8u);
    }
    AttachedModel<Spindra::DirixZ1::Controller> v1;
    OV_ASSERT_SET_UP(v1.attach());
    EXPECT_TRUE(v1.proxy.getLEDs()->flush(false));
    ASSERT_TRUE(v1.waitFor(Codes::LEDUpdate));
    EXPECT_EQ(hex(v1.sent(Codes::LEDUpdate).at(0)), hex(luWire(std::vector<uint8_t>(21, 0))));
}

TEST(LEDUpdate, SendsAllBytesOnlyWhenChangedOrForced) {
    AttachedModel<Spindra::DirixZ1::Controller> model;
    OV_ASSERT_SET_UP(model.attach());
    LEDs& leds = *model.proxy.getLEDs();
    ASSERT_TRUE(leds.flush(false));
    EXPECT_FALSE(leds.isDirty());
    EXPECT_FALSE(leds.flush(false)) << "nothing changed";

    leds.setBrightness(14, 2); // mono: 228
    leds.setLED(20, 7);
    leds.setLED(20, 7);
    ASSERT_TRUE(leds.flush(false));
    ASSERT_TRUE(leds.flush(true)) << "forced: sent although unchanged";

    ASSERT_TRUE(model.waitFor(Codes::LEDUpdate, 3));
    const auto sent = model.sent(Codes::LEDUpdate);
    ASSERT_EQ(sent.size(), 3u);
    std::vector<uint8_t> expected(21, 0);
    expected[14] = 228;
    expected[20] = 7;
    EXPECT_EQ(hex(sent[1]), hex(luWire(expected)));
    EXPECT_EQ(hex(sent[2]), hex(luWire(expected)));
}

TEST(LEDUpdate, NeedsConnectionAndFocusOrHostTransport) {
    Spindra::DirixZ1::Controller detached;
    EXPECT_FALSE(detached.getLEDs()->flush(true)) << "not connected";
    EXPECT_TRUE(detached.getLEDs()->isDirty());

    AttachedModel<Spindra::DirixZ1::Controller> model;
    OV_ASSERT_SET_UP(model.attach(false));
    EXPECT_TRUE(model.proxy.getLEDs()->flush(true)) << "connected, but without focus or host transport: nothing sent";
    EXPECT_TRUE(model.proxy.getLEDs()->isDirty());

    ASSERT_TRUE(model.proxy.setHostTransportControl(true));
    EXPECT_TRUE(model.proxy.getLEDs()->flush(false));
    ASSERT_TRUE(model.waitFor(Codes::LEDUpdate));
    EXPECT_EQ(model.countOf(Codes::LEDUpdate), 1u);
}

TEST(LEDUpdate, AFailedSendKeepsTheChangePending) {
    AttachedModel<Spindra::DirixZ1::Controller> model;
    OV_ASSERT_SET_UP(model.attach());
    LEDs& leds = *model.proxy.getLEDs();
    ASSERT_TRUE(leds.flush(false));
    leds.setLED(3, 99);
    model.server().stop(); // the service goes away: the next send fails
    EXPECT_FALSE(leds.flush(false));
    EXPECT_TRUE(leds.isDirty()) << "the bytes did not arrive, so the next flush sends them without force";
}

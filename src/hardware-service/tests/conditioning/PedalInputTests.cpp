#include "conditioning/PedalInput.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OV::QHL2;

namespace {

struct Reading {
    uint32_t raw;
    std::optional<float> value; // none: nothing reported
};

struct PedalCase {
    const char* name;
    bool switchMode;
    std::vector<Reading> readings;
};

class PedalSequenceTest : public ::testing::TestWithParam<PedalCase> {};

TEST_P(PedalSequenceTest, ReportsWhatTheSequenceSays) {
    const PedalCase& c = GetParam();
    PedalInput pedal(1);
    pedal.setSwitchMode(c.switchMode);
    for (size_t i = 0; i < c.readings.size(); ++i) {
        const Reading& reading = c.readings[i];
        float value = -5.0f;
        const bool reported = pedal.update(reading.raw, value);
        EXPECT_EQ(reported, reading.value.has_value()) << "reading " << i << " (" << reading.raw << ")";
        if (reported && reading.value) {
            EXPECT_NEAR(value, *reading.value, 1e-4) << "reading " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pedals, PedalSequenceTest,
    ::testing::Values(
        // Travel below 5 % of the full scale is not yet a pedal.
        PedalCase{"NarrowTravelReportsNothing", false, {{0, {}}, {100, {}}, {200, {}}, {50, {}}}},
        // Each end is reported once; inside, only moves beyond the hysteresis.
        PedalCase{"EndsReportedOnce",
                  false,
                  {{0, {}}, {4095, 1.0f}, {4094, {}}, {2048, 0.5001f}, {2060, {}}, {0, 0.0f}, {1, {}}, {4095, 1.0f}}},
        // Readings above the full scale count as the full scale.
        PedalCase{"ReadingsCappedAtFullScale", false, {{0, {}}, {4095, 1.0f}, {60000, {}}}},
        PedalCase{"SwitchUpright", true, {{0, {}}, {4095, 1.0f}, {4000, {}}, {10, 0.0f}, {4095, 1.0f}}},
        // A switch pedal that is down at its first reading is taken as inverted.
        PedalCase{"SwitchInverted", true, {{4095, {}}, {0, 1.0f}, {10, {}}, {4095, 0.0f}, {0, 1.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PedalInputTest, CalibrationPassWidensTheBoundsWithoutReporting) {
    PedalInput pedal(0);
    pedal.setAutoCalibrate(false);
    float value = 0.0f;
    pedal.update(1000, value);
    pedal.startCalibration();
    EXPECT_TRUE(pedal.isCalibrating());
    EXPECT_FALSE(pedal.update(500, value));
    EXPECT_FALSE(pedal.update(3500, value));
    EXPECT_FALSE(pedal.update(600, value));
    pedal.endCalibration();
    double minimum = 0.0;
    double maximum = 0.0;
    pedal.getCalibration(minimum, maximum);
    // The pass starts from the position (the first reading itself while the bounds were equal); its first reading
    // only initialises, the later ones widen the bounds.
    EXPECT_NEAR(minimum, 600.0 / 4095, 1e-9);
    EXPECT_NEAR(maximum, 3500.0 / 4095, 1e-9);
    // Without automatic calibration a reading past the bounds does not widen them.
    ASSERT_TRUE(pedal.update(4095, value));
    EXPECT_FLOAT_EQ(value, 1.0f);
    pedal.getCalibration(minimum, maximum);
    EXPECT_NEAR(maximum, 3500.0 / 4095, 1e-9);
}

TEST(PedalInputTest, StoredCalibrationIsUsedFromTheFirstReading) {
    PedalInput pedal(0);
    pedal.setCalibration(0.0, 1.0);
    float value = 0.0f;
    EXPECT_FALSE(pedal.update(2048, value)) << "the first reading only sets the position";
    EXPECT_NEAR(pedal.position(), 0.5, 1e-3);
    ASSERT_TRUE(pedal.update(4095, value));
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(PedalInputTest, StoredBoundsThatAreNotNumbersCountAsUnknown) {
    PedalInput pedal(0);
    pedal.setCalibration(std::nan(""), std::numeric_limits<double>::infinity());
    double minimum = 0.0;
    double maximum = 0.0;
    pedal.getCalibration(minimum, maximum);
    EXPECT_EQ(minimum, PedalInput::kNoBound);
    EXPECT_EQ(maximum, PedalInput::kNoBound);
    float value = 0.0f;
    pedal.update(0, value);
    ASSERT_TRUE(pedal.update(4095, value));
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(PedalInputTest, ClearKeepsTheBoundsAndInitialisesAgain) {
    PedalInput pedal(0);
    float value = 0.0f;
    pedal.update(0, value);
    pedal.update(4095, value);
    pedal.clear();
    EXPECT_EQ(pedal.position(), 0.0);
    EXPECT_FALSE(pedal.update(2048, value)) << "the first reading after clear only sets the position";
    EXPECT_NEAR(pedal.position(), 0.5, 1e-3);
}

TEST(PedalInputTest, ZeroFullScaleIsRefused) {
    PedalInput pedal(0);
    pedal.setFullScale(0);
    EXPECT_EQ(pedal.fullScale(), PedalInput::kDefaultFullScale);
    pedal.setFullScale(1023);
    float value = 0.0f;
    pedal.update(0, value);
    ASSERT_TRUE(pedal.update(1023, value));
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(PedalInputTest, WritesItsDataLine) {
    OV::QHL2::Testing::TraceCapture trace({"Pedal.Data"});
    PedalInput pedal(2);
    float value = 0.0f;
    pedal.update(0x1234, value);
    EXPECT_EQ(trace.text(), "Pedal.Data: 2 0FFF\n");
}

} // namespace

namespace {

TEST(PedalInputTest, FlagMasksCarryTipAndSwitchPerPedal) {
    std::vector<PedalInput> pedals{PedalInput(0), PedalInput(1), PedalInput(2)};
    uint8_t tipClear = 0xFF;
    uint8_t switchOn = 0xFF;
    EXPECT_FALSE(pedalFlagMasks({}, tipClear, switchOn));
    ASSERT_TRUE(pedalFlagMasks(pedals, tipClear, switchOn));
    EXPECT_EQ(tipClear, 0);
    EXPECT_EQ(switchOn, 0);
    pedals[1].setTipFlag(false);
    pedals[2].setSwitchMode(true);
    pedals[0].setSwitchMode(true);
    ASSERT_TRUE(pedalFlagMasks(pedals, tipClear, switchOn));
    EXPECT_EQ(tipClear, 0x02);
    EXPECT_EQ(switchOn, 0x05);
}

} // namespace

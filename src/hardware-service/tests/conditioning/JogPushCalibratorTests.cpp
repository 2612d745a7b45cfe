#include "conditioning/JogPushCalibrator.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

using namespace OV::QHL2;

namespace {

constexpr int64_t kMs = 1'000'000;

// Runs the four passes, each seeing its low and its high reading, then finishes.
void calibrate(JogPushCalibrator& top, const std::array<std::pair<uint32_t, uint32_t>, 4>& passes) {
    uint8_t pushed = 0;
    int64_t time = 0;
    for (uint32_t stage = 1; stage <= 4; ++stage) {
        top.setStage(stage);
        EXPECT_FALSE(top.process(passes[stage - 1].first, time += kMs, pushed));
        EXPECT_FALSE(top.process(passes[stage - 1].second, time += kMs, pushed));
    }
    top.setStage(JogPushCalibrator::kFinishStage);
}

struct CalibrationCase {
    const char* name;
    std::array<std::pair<uint32_t, uint32_t>, 4> passes;
    uint32_t state;
    bool calibrated;
};

class JogPushCalibrationTest : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(JogPushCalibrationTest, FourPassesCalibrateOrFail) {
    const CalibrationCase& c = GetParam();
    JogPushCalibrator top;
    calibrate(top, c.passes);
    EXPECT_EQ(top.getState(), c.state);
    EXPECT_EQ(top.isCalibrated(), c.calibrated);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, JogPushCalibrationTest,
    ::testing::Values(
        CalibrationCase{"HundredApart", {{{1000, 1100}, {1000, 1100}, {1000, 1100}, {1000, 1100}}}, 10, true},
        CalibrationCase{"AveragedLimits", {{{990, 1300}, {1010, 1250}, {1000, 1400}, {1000, 1350}}}, 10, true},
        CalibrationCase{"Exactly375Apart", {{{1000, 1375}, {1000, 1375}, {1000, 1375}, {1000, 1375}}}, 10, true},
        CalibrationCase{"376ApartIsTooMuch", {{{1000, 1376}, {1000, 1376}, {1000, 1376}, {1000, 1376}}}, 255, false},
        // A pass starts from the reading before it, so only the first pass can be narrow here.
        CalibrationCase{"APassBelow90", {{{1000, 1089}, {1000, 1200}, {1000, 1200}, {1000, 1200}}}, 255, false},
        CalibrationCase{"AveragedTooClose", {{{1000, 1095}, {1000, 1095}, {1000, 1095}, {1000, 1095}}}, 255, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JogPushCalibratorTest, ReportsNothingUntilCalibrated) {
    JogPushCalibrator top;
    uint8_t pushed = 9;
    EXPECT_FALSE(top.process(4000, 0, pushed));
    EXPECT_EQ(pushed, 9);
}

TEST(JogPushCalibratorTest, SwitchesAtThirtyFivePercentOfTheRange) {
    JogPushCalibrator top;
    ASSERT_TRUE(top.setCalibration(1000, 1300, 7));
    EXPECT_EQ(top.onThreshold(), 1105u);
    EXPECT_EQ(top.offThreshold(), 1105u);
    uint8_t pushed = 9;
    EXPECT_FALSE(top.process(1000, 0, pushed));
    EXPECT_EQ(pushed, 0);
    EXPECT_EQ(top.offStateLevel(), 1000u) << "the first reading sets the resting level";
    EXPECT_FALSE(top.process(1105, kMs, pushed));
    ASSERT_TRUE(top.process(1106, 2 * kMs, pushed));
    EXPECT_EQ(pushed, 1);
    EXPECT_FALSE(top.process(1200, 3 * kMs, pushed));
    EXPECT_EQ(pushed, 1);
    ASSERT_TRUE(top.process(1104, 4 * kMs, pushed));
    EXPECT_EQ(pushed, 0);
}

struct DriftCase {
    const char* name;
    uint32_t drifted;
    int64_t stableMs; // how long the drifted reading stands
    bool takenOver;
};

class JogPushDriftTest : public ::testing::TestWithParam<DriftCase> {};

TEST_P(JogPushDriftTest, RestingLevelFollowsAStableReading) {
    const DriftCase& c = GetParam();
    JogPushCalibrator top;
    ASSERT_TRUE(top.setCalibration(1000, 1400, 7));
    uint8_t pushed = 0;
    top.process(1000, 0, pushed);
    top.process(c.drifted, 100 * kMs, pushed);
    top.process(c.drifted + 2, (100 + c.stableMs) * kMs, pushed);
    EXPECT_EQ(top.offStateLevel(), c.takenOver ? c.drifted : 1000u);
}

INSTANTIATE_TEST_SUITE_P(Drifts, JogPushDriftTest,
                         ::testing::Values(DriftCase{"SmallAfterHalfASecond", 1050, 501, true},
                                           DriftCase{"SmallBeforeHalfASecond", 1050, 499, false},
                                           DriftCase{"LargeAfterHalfASecond", 1130, 700, false},
                                           DriftCase{"LargeAfterOneSecond", 1130, 1001, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JogPushCalibratorTest, ThresholdMovesWithTheRestingLevel) {
    JogPushCalibrator top;
    ASSERT_TRUE(top.setCalibration(1000, 1400, 7)); // threshold 1140
    uint8_t pushed = 0;
    top.process(1000, 0, pushed);
    top.process(1130, 100 * kMs, pushed);
    top.process(1130, 1200 * kMs, pushed);
    ASSERT_EQ(top.offStateLevel(), 1130u);
    EXPECT_FALSE(top.process(1200, 1300 * kMs, pushed)) << "above the old threshold, below the moved one";
    EXPECT_TRUE(top.process(1271, 1400 * kMs, pushed));
    EXPECT_EQ(pushed, 1);
}

TEST(JogPushCalibratorTest, InvalidStoredDataKeepsTheCalibration) {
    JogPushCalibrator top;
    ASSERT_TRUE(top.setCalibration(1000, 1300, 7));
    EXPECT_FALSE(top.setCalibration(1000, 5000, 3));
    EXPECT_FALSE(top.setCalibration(4097, 4000, 3));
    EXPECT_TRUE(top.isCalibrated());
    EXPECT_EQ(top.baseline(), 1000u);
    EXPECT_EQ(top.top(), 1300u);
    EXPECT_EQ(top.marker(), 7);
    uint8_t pushed = 0;
    top.process(1000, 0, pushed);
    EXPECT_TRUE(top.process(1106, kMs, pushed)) << "the old thresholds still switch";
}

TEST(JogPushCalibratorTest, NarrowCalibrationDoesNotSwitch) {
    JogPushCalibrator top;
    EXPECT_FALSE(top.setCalibration(1000, 1050, 0));
    EXPECT_FALSE(top.isCalibrated());
    EXPECT_FALSE(top.setCalibration(1300, 1000, 0)) << "a top below its baseline";
    uint8_t pushed = 0;
    EXPECT_FALSE(top.process(4000, 0, pushed));
}

TEST(JogPushCalibratorTest, RelevelMovesTheCalibrationToTheCurrentReading) {
    JogPushCalibrator top;
    ASSERT_TRUE(top.setCalibration(1000, 1300, 7));
    uint8_t pushed = 0;
    top.process(1020, 0, pushed);
    top.setStage(JogPushCalibrator::kRelevelStage);
    EXPECT_EQ(top.getState(), 0u);
    EXPECT_EQ(top.baseline(), 1020u);
    EXPECT_EQ(top.top(), 1320u);
    EXPECT_EQ(top.marker(), JogPushCalibrator::kRelevelMarker);
    EXPECT_TRUE(top.relevel()) << "nothing to do at the baseline";
}

TEST(JogPushCalibratorTest, RelevelNeedsACalibrationAndAReading) {
    JogPushCalibrator top;
    EXPECT_FALSE(top.relevel());
    ASSERT_TRUE(top.setCalibration(1000, 1300, 7));
    EXPECT_FALSE(top.relevel()) << "no reading yet";
}

TEST(JogPushCalibratorTest, ErrorClearsWithStageZeroAndResetKeepsTheCalibration) {
    JogPushCalibrator top;
    calibrate(top, {{{1000, 1010}, {1000, 1200}, {1000, 1200}, {1000, 1200}}});
    EXPECT_EQ(top.getState(), JogPushCalibrator::kErrorState);
    top.setStage(0);
    EXPECT_EQ(top.getState(), 0u);
    calibrate(top, {{{1000, 1200}, {1000, 1200}, {1000, 1200}, {1000, 1200}}});
    ASSERT_EQ(top.getState(), 10u);
    uint8_t pushed = 0;
    EXPECT_FALSE(top.process(1000, 0, pushed));
    EXPECT_FALSE(top.process(1500, kMs, pushed)) << "a finished calibration reports nothing until stage 0";
    top.reset();
    EXPECT_EQ(top.getState(), 0u);
    EXPECT_TRUE(top.isCalibrated());
    top.process(1000, 0, pushed);
    EXPECT_TRUE(top.process(1100, kMs, pushed));
}

TEST(JogPushCalibratorTest, WritesThresholdsAndWarnings) {
    OV::QHL2::Testing::TraceCapture trace({"JWPush.Calibration"});
    JogPushCalibrator top;
    top.setIndex(1);
    top.setCalibration(1000, 1300, 0);
    top.setCalibration(5000, 1300, 0);
    EXPECT_EQ(trace.text(), "JWPush.Calibration: OnThreshold [1]: 0x0451 (1105)\n"
                            "JWPush.Calibration: OffThreshold[1]: 0x0451 (1105)\n"
                            "JWPush.Calibration: [1] error: invalid calibration data (0x1388, 0x0514)!\n");
}

} // namespace

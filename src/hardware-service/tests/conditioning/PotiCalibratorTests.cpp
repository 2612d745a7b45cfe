#include "conditioning/PotiCalibrator.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace OV::QHL2;

namespace {

// Takes a first reading far from `raw` (it is stored, not reported), then `raw`.
std::optional<float> valueAfterMove(PotiCalibrator& poti, int32_t raw, int32_t from) {
    float value = -1.0f;
    poti.processRawValue(from, value);
    value = -1.0f;
    if (!poti.processRawValue(raw, value)) {
        return std::nullopt;
    }
    return value;
}

struct ValueCase {
    const char* name;
    bool centred;
    int32_t from;
    int32_t raw;
    float value;
};

class PotiValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PotiValueTest, DefaultCalibrationGivesTheValue) {
    const ValueCase& c = GetParam();
    PotiCalibrator poti(0);
    poti.setWithoutCentre(!c.centred);
    const auto value = valueAfterMove(poti, c.raw, c.from);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.value, 1e-6);
    EXPECT_EQ(poti.output(), *value);
}

INSTANTIATE_TEST_SUITE_P(Readings, PotiValueTest,
                         ::testing::Values(ValueCase{"CentreIsHalf", true, 1000, 2048, 0.5f},
                                           ValueCase{"EdgeOfCentreBand", true, 1000, 2080, 0.5f},
                                           ValueCase{"BottomDeadBand", true, 1000, 32, 0.0f},
                                           ValueCase{"Zero", true, 1000, 0, 0.0f},
                                           ValueCase{"TopDeadBand", true, 1000, 4064, 1.0f},
                                           ValueCase{"FullScale", true, 1000, 4095, 1.0f},
                                           ValueCase{"LowerHalf", true, 3000, 1024, 992.0f / 3968.0f},
                                           ValueCase{"UpperHalf", true, 1000, 3072, 992.0f / 3968.0f + 0.5f},
                                           ValueCase{"JustBelowCentreBand", true, 1000, 2015, 1983.0f / 3968.0f},
                                           ValueCase{"UncentredBottom", false, 1000, 32, 0.0f},
                                           ValueCase{"UncentredMiddle", false, 1000, 2048, 2016.0f / 4032.0f},
                                           ValueCase{"UncentredTop", false, 1000, 4095, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PotiCalibratorTest, FirstReadingIsStoredNotReported) {
    PotiCalibrator poti(0);
    float value = -1.0f;
    EXPECT_FALSE(poti.processRawValue(1024, value));
    EXPECT_NEAR(poti.output(), 992.0f / 3968.0f, 1e-6);
    EXPECT_FALSE(poti.processRawValue(-5, value)) << "negative readings are ignored";
}

// A client asked for the value before any reading: the first reading is then reported, once; an input reset
// forgets the request.
TEST(PotiCalibratorTest, AReportPendingMarkReportsTheFirstReading) {
    PotiCalibrator poti(0);
    EXPECT_FALSE(poti.hasValue());
    poti.setReportPending();
    float value = -1.0f;
    EXPECT_TRUE(poti.processRawValue(2048, value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_TRUE(poti.hasValue());
    EXPECT_FALSE(poti.processRawValue(2048, value));

    poti.setReportPending();
    poti.reset();
    EXPECT_FALSE(poti.hasValue());
    EXPECT_FALSE(poti.processRawValue(1000, value));
}

TEST(PotiCalibratorTest, ChangesWithinTheToleranceAreIgnored) {
    PotiCalibrator poti(0);
    float value = 0.0f;
    poti.processRawValue(1000, value);
    EXPECT_FALSE(poti.processRawValue(1003, value));
    EXPECT_FALSE(poti.processRawValue(997, value));
    EXPECT_TRUE(poti.processRawValue(1004, value));
}

TEST(PotiCalibratorTest, CentreBandIsReportedOnceOnEntering) {
    PotiCalibrator poti(0);
    float value = 0.0f;
    poti.processRawValue(1000, value);
    ASSERT_TRUE(poti.processRawValue(2040, value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(poti.processRawValue(2060, value)) << "still inside the centre band";
    ASSERT_TRUE(poti.processRawValue(2200, value));
    EXPECT_GT(value, 0.5f);
    ASSERT_TRUE(poti.processRawValue(2050, value));
    EXPECT_EQ(value, 0.5f);
}

TEST(PotiCalibratorTest, CalibrationPassesFindTheRange) {
    PotiCalibrator poti(4);
    float value = 0.0f;
    poti.processRawValue(700, value);
    poti.setState(PotiCalibrator::kSeekMinimum);
    uint32_t minimum = 0;
    uint32_t centre = 0;
    uint32_t maximum = 0;
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(minimum, 700u) << "the seek starts from the last reading";
    for (int32_t raw : {600, 100, 300}) {
        EXPECT_FALSE(poti.processRawValue(raw, value)) << "nothing is reported while seeking";
    }
    poti.setState(PotiCalibrator::kSeekMaximum);
    for (int32_t raw : {3000, 3900, 3800}) {
        poti.processRawValue(raw, value);
    }
    poti.processRawValue(1900, value);
    poti.setState(PotiCalibrator::kSeekCentre);
    poti.processRawValue(1950, value);
    poti.setState(PotiCalibrator::kNormal);
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(minimum, 100u);
    EXPECT_EQ(centre, 1950u);
    EXPECT_EQ(maximum, 3900u);
    ASSERT_TRUE(poti.processRawValue(3884, value));
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(PotiCalibratorTest, SeeksWithoutAReadingStartFromTheirDefaults) {
    PotiCalibrator poti(0);
    uint32_t minimum = 0;
    uint32_t centre = 0;
    uint32_t maximum = 0;
    poti.setState(PotiCalibrator::kSeekMinimum);
    poti.setState(PotiCalibrator::kSeekMaximum);
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(minimum, 4095u);
    EXPECT_EQ(maximum, 0u);
    poti.setState(PotiCalibrator::kNormal);
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(minimum, 16u) << "a failed calibration falls back to the defaults";
    EXPECT_EQ(maximum, 4080u);
}

struct StoredCase {
    const char* name;
    bool centred;
    uint32_t minimum;
    uint32_t centre;
    uint32_t maximum;
    bool accepted;
};

class PotiStoredCalibrationTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(PotiStoredCalibrationTest, IsAcceptedOrReplacedByTheDefaults) {
    const StoredCase& c = GetParam();
    PotiCalibrator poti(0);
    poti.setWithoutCentre(!c.centred);
    if (c.centred) {
        poti.setCalibration(c.minimum, c.centre, c.maximum);
    } else {
        poti.setRange(c.minimum, c.maximum);
    }
    uint32_t minimum = 0;
    uint32_t centre = 0;
    uint32_t maximum = 0;
    poti.getCalibration(minimum, centre, maximum);
    if (c.accepted) {
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    } else {
        EXPECT_EQ(minimum, 16u);
        EXPECT_EQ(centre, 2048u);
        EXPECT_EQ(maximum, 4080u);
    }
    // Whatever was stored, every reading gives a finite value in 0-1.
    for (int32_t raw = 0; raw < 4200; raw += 37) {
        float value = 0.0f;
        if (poti.processRawValue(raw, value)) {
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
}

// The centre band with the defaults reaches 2 x 16 + 4096 / 10 = 441 either side of the centre.
INSTANTIATE_TEST_SUITE_P(Calibrations, PotiStoredCalibrationTest,
                         ::testing::Values(StoredCase{"CentredWide", true, 1606, 2048, 2490, true},
                                           StoredCase{"CentredMinimumTooClose", true, 1607, 2048, 4080, false},
                                           StoredCase{"CentredMaximumTooClose", true, 16, 2048, 2489, false},
                                           StoredCase{"CentredReversed", true, 4000, 2048, 100, false},
                                           StoredCase{"UncentredWide", false, 100, 0, 3000, true},
                                           StoredCase{"UncentredJustWiderThanTwoDeadBands", false, 100, 0, 133, true},
                                           StoredCase{"UncentredTwoDeadBandsWide", false, 100, 0, 132, false},
                                           StoredCase{"UncentredReversed", false, 3000, 0, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PotiCalibratorTest, StoredValuesAreCappedBelowTheFullScale) {
    PotiCalibrator poti(0);
    poti.setCalibration(16, 2048, 9000);
    uint32_t minimum = 0;
    uint32_t centre = 0;
    uint32_t maximum = 0;
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(maximum, 4095u);
}

TEST(PotiCalibratorTest, BackupRestoreAndDefaults) {
    PotiCalibrator poti(0);
    poti.setCalibration(200, 2000, 3800);
    poti.setState(PotiCalibrator::kBackUp);
    poti.setCalibration(300, 2100, 3700);
    poti.setState(PotiCalibrator::kRestore);
    uint32_t minimum = 0;
    uint32_t centre = 0;
    uint32_t maximum = 0;
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(minimum, 200u);
    EXPECT_EQ(centre, 2000u);
    EXPECT_EQ(maximum, 3800u);
    poti.setState(PotiCalibrator::kDefaults);
    poti.getCalibration(minimum, centre, maximum);
    EXPECT_EQ(minimum, 16u);
    EXPECT_EQ(centre, 2048u);
    EXPECT_EQ(maximum, 4080u);
    EXPECT_EQ(poti.state(), 0u);
}

TEST(PotiCalibratorTest, OtherStatesLeaveItIdle) {
    PotiCalibrator poti(0);
    poti.setState(7);
    float value = 0.0f;
    poti.processRawValue(100, value);
    EXPECT_FALSE(poti.processRawValue(3000, value));
    EXPECT_EQ(poti.output(), 0.5f);
}

TEST(PotiCalibratorTest, ConfigurationWithoutDeadBandOrCentre) {
    PotiCalibrator poti(0);
    poti.configure({4096, 0, 0, 0});
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    poti.getCalibration(minimum, maximum);
    EXPECT_EQ(minimum, 1u);
    EXPECT_EQ(maximum, 4095u);
    const auto value = valueAfterMove(poti, 2048, 10);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, 2047.0f / 4094.0f, 1e-6);
    float step = 0.0f;
    ASSERT_TRUE(poti.processRawValue(2049, step)) << "without tolerance every change counts";
    EXPECT_NEAR(step, 2048.0f / 4094.0f, 1e-6);
}

TEST(PotiCalibratorTest, AConfigurationWithoutRoomGivesNoValues) {
    // A full scale smaller than the dead bands: no reading may give a value divided by zero or less.
    PotiCalibrator poti(0);
    poti.configure({10, 0, 16, 1});
    for (int32_t raw = 0; raw < 40; ++raw) {
        float value = 0.0f;
        EXPECT_FALSE(poti.processRawValue(raw, value)) << raw;
    }
    poti.setState(PotiCalibrator::kNormal);
    for (int32_t raw = 0; raw < 40; ++raw) {
        float value = 0.0f;
        EXPECT_FALSE(poti.processRawValue(raw, value)) << raw;
    }
}

TEST(PotiCalibratorTest, WritesItsCalibrationLines) {
    OV::QHL2::Testing::TraceCapture trace({"Poti.Calibration"});
    PotiCalibrator poti(5);
    poti.setCalibration(1607, 2048, 4080);
    EXPECT_EQ(trace.text(), "Poti.Calibration: 05: discarded values [0x0647 - 0x0800 - 0x0FF0]\n"
                            "Poti.Calibration: 05: calibration failed!\n");
}

} // namespace

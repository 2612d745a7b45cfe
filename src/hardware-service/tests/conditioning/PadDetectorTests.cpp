#include "PadTestSupport.h"

#include "conditioning/PadDetector.h"
#include "conditioning/PadResponseCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::QHL2;

namespace {

std::vector<PadEventKind> kindsOf(const std::vector<FramedPadEvent>& events, bool withPressure = false) {
    std::vector<PadEventKind> kinds;
    for (const auto& event : events) {
        if (withPressure || event.kind != PadEventKind::Pressure) {
            kinds.push_back(event.kind);
        }
    }
    return kinds;
}

std::vector<FramedPadEvent> onOffEvents(const std::vector<FramedPadEvent>& events) {
    std::vector<FramedPadEvent> result;
    std::copy_if(events.begin(), events.end(), std::back_inserter(result),
                 [](const auto& event) { return event.kind != PadEventKind::Pressure; });
    return result;
}

// --- construction: derived counts and thresholds ---

struct CountCase {
    float frameRate;
    int32_t pressurePeriod, holdOff, lookBack, decisionDelay, window;
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.frameRate << " frames per second";
}

class PadDetectorCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(PadDetectorCountTest, FrameCountsComeFromTheFrameRate) {
    const CountCase& c = GetParam();
    const PadDetector detector(c.frameRate);
    EXPECT_EQ(detector.frameRate(), c.frameRate);
    EXPECT_EQ(detector.pressurePeriodFrames(), c.pressurePeriod);
    EXPECT_EQ(detector.holdOffFrames(), c.holdOff);
    EXPECT_EQ(detector.lookBackFrames(), c.lookBack);
    EXPECT_EQ(detector.decisionDelayFrames(), c.decisionDelay);
    EXPECT_EQ(detector.windowFrames(), c.window);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PadDetectorCountTest,
                         ::testing::Values(CountCase{1500.0f, 38, 22, 8, 2, 10}, CountCase{1465.0f, 37, 22, 7, 1, 8}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.frameRate)); });

TEST(PadDetectorTest, RefusesAFrameRateThatIsNotAPositiveNumber) {
    for (float rate :
         {0.0f, -1500.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_THROW(PadDetector{rate}, std::invalid_argument) << rate;
    }
}

struct ThresholdCase {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> parameters; // index, value
    float sensitivity;
    float pressure, onset, release, hit;
};

void PrintTo(const ThresholdCase& c, std::ostream* out) {
    *out << c.name;
}

class PadDetectorThresholdTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(PadDetectorThresholdTest, EachThresholdLiesBetweenItsTwoParameters) {
    const ThresholdCase& c = GetParam();
    PadDetector detector(1500.0f);
    if (c.sensitivity != PadDetector::kDefaultSensitivity) {
        detector.setSensitivity(c.sensitivity);
    }
    for (const auto& [index, value] : c.parameters) {
        detector.setParameter(index, value);
    }
    EXPECT_EQ(detector.getSensitivity(), c.sensitivity);
    EXPECT_FLOAT_EQ(detector.pressureThreshold(), c.pressure);
    EXPECT_FLOAT_EQ(detector.onsetThreshold(), c.onset);
    EXPECT_FLOAT_EQ(detector.releaseThreshold(), c.release);
    EXPECT_FLOAT_EQ(detector.hitThreshold(), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PadDetectorThresholdTest,
    ::testing::Values(
        ThresholdCase{"AfterConstruction", {}, 0.75f, 0.05f, 0.11875f, 0.054296875f, 0.2125f},
        ThresholdCase{"DefaultOnsetOfTheNewerModels", {{5, 300}}, 0.75f, 0.05f, 0.098681640625f, 0.054296875f, 0.2125f},
        ThresholdCase{"SensitivityZero", {}, 0.0f, 0.08f, 0.175f, 0.1f, 0.325f},
        ThresholdCase{"SensitivityOne", {}, 1.0f, 0.04f, 0.1f, 0.0390625f, 0.175f},
        ThresholdCase{
            "ParametersOfAnotherSensitivity", {{0, 2048}, {1, 1024}}, 0.5f, 0.375f, 0.1375f, 0.06953125f, 0.25f},
        // Index 8 stores nothing; the thresholds are computed again from the same values.
        ThresholdCase{"IndexEightStoresNothing", {{8, 4000}}, 0.75f, 0.05f, 0.11875f, 0.054296875f, 0.2125f}),
    [](const auto& info) { return info.param.name; });

TEST(PadDetectorTest, ParametersAreTwelveBitFixedPointNumbers) {
    PadDetector detector(1500.0f);
    const uint32_t defaults[] = {327, 163, 409, 160, 716, 409, 1331, 716};
    for (uint32_t index = 0; index < 8; ++index) {
        EXPECT_EQ(detector.getParameter(index), defaults[index]) << index;
    }
    const struct {
        uint32_t index, value, read;
    } cases[] = {{5, 300, 300}, {0, 4096, 4096}, {0, 4097, 4096}, {7, 0xFFFFFFFFu, 4096},
                 {3, 0, 0},     {8, 100, 0},     {200, 5, 0}};
    for (const auto& c : cases) {
        detector.setParameter(c.index, c.value);
        EXPECT_EQ(detector.getParameter(c.index), c.read) << "index " << c.index << " value " << c.value;
    }
    EXPECT_FLOAT_EQ(detector.hitThreshold(), 0.325f - (0.325f - 1.0f) * 0.75f) << "4097 counted as 4096";
}

// --- response curves ---

struct CurveCase {
    std::string name;
    bool pressure;
    float x, threshold, expected;
};

void PrintTo(const CurveCase& c, std::ostream* out) {
    *out << c.name;
}

class PadResponseCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(PadResponseCurveTest, ValueAboveTheThreshold) {
    const CurveCase& c = GetParam();
    const PadResponseCurve curve = c.pressure ? PadResponseCurve::pressure() : PadResponseCurve::velocity();
    EXPECT_NEAR(curve.valueAbove(c.x, c.threshold), c.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadResponseCurveTest,
    ::testing::Values(CurveCase{"PressureAtOneIsOne", true, 1.0f, 0.05f, 1.0f},
                      CurveCase{"VelocityAtABreakpoint", false, 0.6299f, 0.11875f, 0.4077f},
                      CurveCase{"ThresholdInsideASegmentGivesZeroAtIt", false, 0.11875f, 0.11875f, 0.0f},
                      CurveCase{"ThresholdInsideASegmentReanchorsIt", false, 0.1465201f, 0.11875f, 0.009127f},
                      CurveCase{"PressureReanchored", true, 0.14f, 0.05f, 0.0822f / (0.2362f - 0.05f) * 0.09f},
                      CurveCase{"ThresholdInAnEarlierSegmentKeepsTheCurve", false, 0.5f, 0.11875f,
                                0.139f + (0.5f - 0.4488f) * (0.4077f - 0.139f) / (0.6299f - 0.4488f)},
                      CurveCase{"BelowTheThresholdIsZero", true, 0.0499f, 0.05f, 0.0f},
                      CurveCase{"AboveOneExtrapolatesTheLastSegment", true, 1.1f, 0.05f,
                                1.0f + 0.1f * (1.0f - 0.98f) / (1.0f - 0.9055f)},
                      // Beyond the last key there is no segment to re-anchor: the last one extrapolates.
                      CurveCase{"ThresholdBeyondTheLastKey", false, 1.3f, 1.2f,
                                1.0f + 0.3f * (1.0f - 0.9895f) / (1.0f - 0.9055f)}),
    [](const auto& info) { return info.param.name; });

TEST(PadResponseCurveTest, RefusesATableItCannotUse) {
    const float keys[] = {0.0f, 0.5f, 1.0f};
    const float values[] = {0.0f, 0.5f};
    const float unordered[] = {0.0f, 0.5f, 0.5f};
    EXPECT_THROW(PadResponseCurve(keys, values), std::invalid_argument);
    EXPECT_THROW(PadResponseCurve(unordered, keys), std::invalid_argument);
    EXPECT_THROW(PadResponseCurve(std::span<const float>(keys, 1), std::span<const float>(values, 1)),
                 std::invalid_argument);
    const PadResponseCurve curve(keys, keys);
    ASSERT_EQ(curve.breakpoints().size(), 3u);
    EXPECT_FLOAT_EQ(curve.breakpoints()[2].slope, 1.0f) << "the last breakpoint carries the slope before it";
}

// --- compensation ---

// Pad p's calibration readings: lower 1000 + 20p, upper 2400 - 10p (counts of 4095), the first array holding the
// upper one on even pads; the high four bits of every word are noise the detector ignores.
struct Calibration {
    std::array<uint16_t, PadDetector::kPadCount> first{}, second{};
    std::array<float, PadDetector::kPadCount> lower{}, upper{};
    float meanLower = 0.0f, meanUpper = 0.0f;
};

Calibration calibration() {
    Calibration c;
    for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
        const uint16_t lower = uint16_t(1000 + 20 * pad);
        const uint16_t upper = uint16_t(2400 - 10 * pad);
        c.first[pad] = uint16_t((pad % 2 == 0 ? upper : lower) | 0xA000);
        c.second[pad] = pad % 2 == 0 ? lower : upper;
        c.lower[pad] = float(lower) / 4095.0f;
        c.upper[pad] = float(upper) / 4095.0f;
        c.meanLower += c.lower[pad] / 16.0f;
        c.meanUpper += c.upper[pad] / 16.0f;
    }
    return c;
}

TEST(PadDetectorCompensationTest, MapsEachPadsCalibrationReadingsOntoTheMeans) {
    PadDetector detector(1500.0f);
    const Calibration c = calibration();
    detector.setCompensationData(c.first, c.second);
    EXPECT_FALSE(detector.isCompensationEnabled()) << "data alone does not enable it";
    detector.setCompensation(true);
    ASSERT_TRUE(detector.isCompensationEnabled());
    for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
        EXPECT_NEAR(detector.compensate(pad, c.lower[pad]), c.meanLower, 2e-6) << pad;
        EXPECT_NEAR(detector.compensate(pad, c.upper[pad]), c.meanUpper, 2e-6) << pad;
        EXPECT_EQ(detector.compensate(pad, 0.0f), 0.0f) << pad;
        EXPECT_EQ(detector.compensate(pad, 1.0f), 1.0f) << pad;
    }
    detector.setCompensation(false);
    EXPECT_EQ(detector.compensate(3, c.lower[3]), c.lower[3]);
}

TEST(PadDetectorCompensationTest, StaysOffWithoutDataAndFollowsNewDataWhileOn) {
    PadDetector detector(1500.0f);
    detector.setCompensation(true);
    EXPECT_FALSE(detector.isCompensationEnabled());
    EXPECT_EQ(detector.compensate(4, 0.3f), 0.3f);

    Calibration c = calibration();
    detector.setCompensationData(c.first, c.second);
    detector.setCompensation(true);
    ASSERT_TRUE(detector.isCompensationEnabled());
    // New data while enabled takes effect at once: pad 4's lower reading moves from 1080 to 900.
    c.first[4] = 2360;
    c.second[4] = 900;
    detector.setCompensationData(c.first, c.second);
    EXPECT_TRUE(detector.isCompensationEnabled());
    const float meanLower = c.meanLower + (900.0f - 1080.0f) / 4095.0f / 16.0f;
    EXPECT_NEAR(detector.compensate(4, 900.0f / 4095.0f), meanLower, 2e-6);

    detector.clearCompensation();
    EXPECT_FALSE(detector.isCompensationEnabled());
    EXPECT_EQ(detector.compensate(4, 0.3f), 0.3f);
    detector.setCompensation(true);
    EXPECT_FALSE(detector.isCompensationEnabled()) << "clearing dropped the data";
}

TEST(PadDetectorCompensationTest, ZeroReadingsCountAsTheMeanAndGainsStayInRange) {
    PadDetector detector(1500.0f);
    Calibration c = calibration();
    c.first[0] = 2400;
    c.second[0] = 1; // far below the others: gain 1.7 at most
    c.first[1] = 2390;
    c.second[1] = 4000; // lower reading 2390, far above the mean: gain 1/1.7 at least
    c.first[2] = 0;
    c.second[2] = 2380; // lower reading 0: replaced by the mean
    detector.setCompensationData(c.first, c.second);
    detector.setCompensation(true);
    float meanLower = 0.0f;
    for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
        const uint16_t lower = std::min<uint16_t>(c.first[pad] & 0xFFF, c.second[pad] & 0xFFF);
        meanLower += float(lower) / 4095.0f;
    }
    meanLower *= 0.0625f;
    EXPECT_NEAR(detector.compensate(0, 1.0f / 4095.0f), 1.7f / 4095.0f, 1e-7);
    EXPECT_NEAR(detector.compensate(1, 2390.0f / 4095.0f), 2390.0f / 4095.0f * 0.58823526f, 2e-6);
    EXPECT_NEAR(detector.compensate(2, meanLower), meanLower, 2e-6) << "gain 1.0 at the mean";
    // Compensated values stay within 0.0-1.0 even where the gain exceeds 1.0.
    EXPECT_LE(detector.compensate(0, 0.999f), 1.0f);
}

TEST(PadDetectorCompensationTest, TheInputStageCompensatesEachWordByItsPad) {
    // Pad 5 gets gain 1.7 at its low calibration reading; a strike there reads that much higher.
    Calibration c = calibration();
    c.first[5] = 2350;
    c.second[5] = 500;
    const float reading = 1200.0f * 0.00024420026f;

    PadDetector plain(1500.0f);
    PadDetector compensated(1500.0f);
    compensated.setCompensationData(c.first, c.second);
    compensated.setCompensation(true);
    const float strike = compensated.compensate(5, reading);
    ASSERT_GT(strike, reading * 1.05f);

    const auto script = singlePad(5, 1200, 0, 60);
    const auto plainEvents = onOffEvents(framedEvents(plain, script, 30));
    const auto compensatedEvents = onOffEvents(framedEvents(compensated, script, 30));
    ASSERT_FALSE(plainEvents.empty());
    ASSERT_FALSE(compensatedEvents.empty());
    const PadResponseCurve velocity = PadResponseCurve::velocity();
    EXPECT_NEAR(plainEvents[0].value, velocity.valueAbove(reading, plain.onsetThreshold()), 1e-6);
    EXPECT_NEAR(compensatedEvents[0].value, velocity.valueAbove(strike, compensated.onsetThreshold()), 1e-6);
}

// --- the rules at their thresholds ---

class PadDetectorRuleTest : public ::testing::Test {
protected:
    std::vector<FramedPadEvent> run(const PadScript& script, int calls) {
        return framedEvents(detector, script, calls);
    }

    PadDetector detector{1500.0f};
};

// Pad 3 reads 4094, exactly 4095/4096 after scaling, and its crosstalk-suppressed value, the peak, is the same.
TEST_F(PadDetectorRuleTest, APeakEqualToTheHitThresholdIsASwitch) {
    detector.setParameter(6, 4095);
    detector.setParameter(7, 4095);
    const auto events = onOffEvents(run(singlePad(3, 4094, 0, 200), 100));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, PadEventKind::SwitchOn);
    EXPECT_EQ(events[0].pad, 3u);

    PadDetector lower(1500.0f);
    lower.setParameter(6, 4094);
    lower.setParameter(7, 4094);
    const auto hit = onOffEvents(framedEvents(lower, singlePad(3, 4094, 0, 200), 100));
    ASSERT_FALSE(hit.empty());
    EXPECT_EQ(hit[0].kind, PadEventKind::HitOn);
    EXPECT_EQ(hit[0].frame, events[0].frame);
}

// A pad held at 4095 settles at a level of exactly 1.0.
TEST_F(PadDetectorRuleTest, ALevelEqualToTheOnsetThresholdStartsNothing) {
    detector.setParameter(4, 4096);
    detector.setParameter(5, 4096);
    EXPECT_TRUE(onOffEvents(run(singlePad(0, 4095, 0, 3000), 1500)).empty());

    PadDetector lower(1500.0f);
    lower.setParameter(4, 4095);
    lower.setParameter(5, 4095);
    EXPECT_EQ(kindsOf(framedEvents(lower, singlePad(0, 4095, 0, 3000), 1500)),
              std::vector<PadEventKind>{PadEventKind::HitOn});
}

TEST_F(PadDetectorRuleTest, ALevelEqualToTheReleaseThresholdReleasesNothing) {
    const auto script = singlePad(15, 4095, 0, 4000);
    PadDetectorFrameProbe probe(detector);
    std::vector<PadEvent> events;
    int call = 0;
    auto runCalls = [&](int calls) {
        for (int end = call + calls; call < end; ++call) {
            for (const auto& frameEvents : probe.process(callWords(script, call))) {
                for (const PadEvent& event : frameEvents) {
                    if (event.kind != PadEventKind::Pressure) {
                        events.push_back(event);
                    }
                }
            }
        }
    };
    runCalls(1500); // the level has settled at 1.0
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, PadEventKind::HitOn);

    detector.setParameter(2, 4096);
    detector.setParameter(3, 4096);
    runCalls(100);
    EXPECT_EQ(events.size(), 1u) << "level 1.0 is not below a release threshold of 1.0";

    detector.setParameter(3, 0);
    detector.setSensitivity(-0.001f); // release threshold just above 1.0
    runCalls(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, PadEventKind::HitOff);
}

// A first strike on frames 0-5, a second one six frames long from the given frame.
struct RetriggerCase {
    std::string name;
    int secondStrike;
    std::vector<PadEventKind> kinds;
};

void PrintTo(const RetriggerCase& c, std::ostream* out) {
    *out << c.name;
}

class PadDetectorRetriggerTest : public ::testing::TestWithParam<RetriggerCase> {};

TEST_P(PadDetectorRetriggerTest, ASecondStrikeCountsOnlyAfterTheFirstReleased) {
    const RetriggerCase& c = GetParam();
    PadDetector detector(1500.0f);
    const PadScript script = [&](int frame) {
        std::array<uint16_t, PadDetector::kPadCount> readings{};
        const bool struck = frame < 6 || (frame >= c.secondStrike && frame < c.secondStrike + 6);
        readings[10] = struck ? 4095 : 0;
        return readings;
    };
    const auto events = onOffEvents(framedEvents(detector, script, 100));
    EXPECT_EQ(kindsOf(events), c.kinds);
    ASSERT_GE(events.size(), 2u);
    EXPECT_GE(events[1].frame - events[0].frame, detector.holdOffFrames()) << "minimum on time";
    if (events.size() == 4) {
        EXPECT_GE(events[2].frame - events[0].frame, detector.holdOffFrames()) << "hold-off";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timing, PadDetectorRetriggerTest,
    ::testing::Values(
        RetriggerCase{"WhileStillOn", 12, {PadEventKind::HitOn, PadEventKind::HitOff}},
        RetriggerCase{"RightAfterTheRelease",
                      40,
                      {PadEventKind::HitOn, PadEventKind::HitOff, PadEventKind::HitOn, PadEventKind::HitOff}},
        RetriggerCase{
            "LongAfter", 120, {PadEventKind::HitOn, PadEventKind::HitOff, PadEventKind::HitOn, PadEventKind::HitOff}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PadDetectorRuleTest, PressureIsReportedOnPressureFramesWhenItsStepChanges) {
    const auto events = run(singlePad(6, 3000, 0, 400), 300);
    std::vector<FramedPadEvent> pressure;
    std::copy_if(events.begin(), events.end(), std::back_inserter(pressure),
                 [](const auto& event) { return event.kind == PadEventKind::Pressure; });
    ASSERT_GE(pressure.size(), 2u);
    EXPECT_EQ(pressure.front().frame, detector.pressurePeriodFrames());
    for (const auto& event : pressure) {
        EXPECT_EQ(event.frame % detector.pressurePeriodFrames(), 0) << event;
        EXPECT_EQ(event.pad, 6u);
    }
    for (std::size_t i = 1; i < pressure.size(); ++i) {
        EXPECT_NE(pressure[i].value, pressure[i - 1].value) << "only changes are reported";
    }
    // Settled while held: nothing between frame 200 and the lift.
    EXPECT_TRUE(std::none_of(pressure.begin(), pressure.end(),
                             [](const auto& event) { return event.frame > 200 && event.frame < 400; }));
    // Lifted: one last report of 0.0, then nothing.
    EXPECT_GT(pressure.back().frame, 400);
    EXPECT_EQ(pressure.back().value, 0.0f);
    EXPECT_GT(pressure[pressure.size() - 2].value, 0.0f);
}

TEST_F(PadDetectorRuleTest, SoftTouchSwitchesOnAndOff) {
    const auto events = onOffEvents(run(singlePad(12, 700, 0, 100), 100));
    ASSERT_EQ(kindsOf(events), (std::vector<PadEventKind>{PadEventKind::SwitchOn, PadEventKind::SwitchOff}));
    const PadResponseCurve velocity = PadResponseCurve::velocity();
    EXPECT_NEAR(events[0].value, velocity.valueAbove(700.0f * 0.00024420026f, detector.onsetThreshold()), 1e-6);
    EXPECT_EQ(events[1].value, 0.0f);
    EXPECT_GT(events[1].frame, 100);
}

// --- reset ---

struct ResetCase {
    std::string name;
    int resetAtCall; // -1: never
    bool releaseBeforeMinimumOnTime;
};

void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << c.name;
}

class PadDetectorResetTest : public ::testing::TestWithParam<ResetCase> {};

// Pad 9 strikes on frames 0-5 (HitOn on frame 4) and stays lifted.
TEST_P(PadDetectorResetTest, ResetKeepsTheOnFlagsButForgetsTheCounters) {
    const ResetCase& c = GetParam();
    PadDetector detector(1500.0f);
    detector.setParameter(5, 300);
    detector.setSensitivity(0.5f);
    const auto script = singlePad(9, 4095, 0, 6);
    PadDetectorFrameProbe probe(detector);
    std::vector<FramedPadEvent> events;
    for (int call = 0; call < 60; ++call) {
        if (call == c.resetAtCall) {
            detector.reset();
        }
        const auto perFrame = probe.process(callWords(script, call));
        for (int half = 0; half < 2; ++half) {
            for (const PadEvent& event : perFrame[half]) {
                if (event.kind != PadEventKind::Pressure) {
                    events.push_back({call * 2 + half, event.pad, event.kind, event.value});
                }
            }
        }
    }
    ASSERT_EQ(kindsOf(events), (std::vector<PadEventKind>{PadEventKind::HitOn, PadEventKind::HitOff}));
    EXPECT_EQ(events[0].frame, 4);
    EXPECT_EQ(events[1].frame < 4 + detector.holdOffFrames(), c.releaseBeforeMinimumOnTime) << events[1];
    // Settings survive.
    EXPECT_EQ(detector.getParameter(5), 300u);
    EXPECT_EQ(detector.getSensitivity(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PadDetectorResetTest,
                         ::testing::Values(ResetCase{"WithoutReset", -1, false}, ResetCase{"ResetWhileOn", 4, true}),
                         [](const auto& info) { return info.param.name; });

} // namespace

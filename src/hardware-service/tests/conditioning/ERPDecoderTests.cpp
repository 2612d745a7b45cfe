#include "conditioning/ERPDecoder.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace OV::QHL2;

namespace {

// --- one position word ---

struct WordCase {
    const char* name;
    uint16_t first;
    uint16_t second;
    std::optional<float> step; // none: nothing reported
};

class ERPDecoderWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ERPDecoderWordTest, ReportsTheShortestWayBetweenTwoPositions) {
    const WordCase& c = GetParam();
    ERPDecoder decoder(0);
    float step = 42.0f;
    EXPECT_FALSE(decoder.update(c.first, step)) << "the first reading only initialises";
    step = 42.0f;
    EXPECT_EQ(decoder.update(c.second, step), c.step.has_value());
    if (c.step) {
        EXPECT_NEAR(step, *c.step, 1e-6);
    } else {
        EXPECT_EQ(step, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, ERPDecoderWordTest,
                         ::testing::Values(WordCase{"ForwardOverTheTop", 990, 10, 0.02f},
                                           WordCase{"BackwardOverTheTop", 10, 990, -0.02f},
                                           WordCase{"HalfATurnIsNotWrapped", 200, 700, 0.5f},
                                           WordCase{"MoreThanHalfATurnIsTheOtherWay", 200, 701, -0.499f},
                                           WordCase{"HalfATurnBackIsNotWrapped", 700, 200, -0.5f},
                                           WordCase{"OneStep", 0, 1, 0.001f},
                                           WordCase{"SamePosition", 321, 321, std::nullopt},
                                           WordCase{"FromTheLastPositionToZero", 999, 0, 0.001f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ERPDecoderTest, RefusesReadingsOfATurnOrMoreWithoutTouchingAnything) {
    ERPDecoder decoder(3);
    float step = 7.0f;
    EXPECT_FALSE(decoder.update(1000, step));
    EXPECT_EQ(step, 7.0f) << "a refused reading leaves the step alone";
    EXPECT_FALSE(decoder.update(500, step)) << "still uninitialised after a refused reading";
    EXPECT_FALSE(decoder.update(65535, step));
    ASSERT_TRUE(decoder.update(505, step));
    EXPECT_NEAR(step, 0.005f, 1e-6);
    EXPECT_DOUBLE_EQ(decoder.position(), 0.505);
}

TEST(ERPDecoderTest, ResetMakesTheNextReadingInitialiseAgain) {
    ERPDecoder decoder(0);
    float step = 0.0f;
    decoder.update(100, step);
    decoder.reset();
    EXPECT_FALSE(decoder.update(900, step));
    ASSERT_TRUE(decoder.update(910, step));
    EXPECT_NEAR(step, 0.01f, 1e-6);
}

TEST(ERPDecoderTest, WritesItsDataLines) {
    OV::QHL2::Testing::TraceCapture trace({"ERP.Data"});
    ERPDecoder decoder(3);
    float step = 0.0f;
    decoder.update(1000, step);
    decoder.update(5, step);
    decoder.update(6, step);
    EXPECT_EQ(trace.text(), "ERP.Data: 03: invalid value 01000\n"
                            "ERP.Data: 03: initializing to 005\n"
                            "ERP.Data: 03:      changed to 006\n");
}

// --- two wipers a quarter turn apart ---

class FixedTolerance : public ERPNoiseToleranceSource {
public:
    explicit FixedTolerance(uint8_t tolerance) : m_tolerance(tolerance) {}
    uint8_t getNoiseTolerance() const override { return m_tolerance; }

private:
    uint8_t m_tolerance;
};

// The wiper bytes of a shaft at an angle (in turns): each wiper runs linearly from the low to the high end of its
// range over half a turn and back over the other half, the second a quarter turn ahead, and both saturate at 0
// and 255.
struct WiperPair {
    uint8_t a;
    uint8_t b;
};

WiperPair wipersAt(double turns, int high = DualByteERPDecoder::kDefaultWiperHigh,
                   int low = DualByteERPDecoder::kDefaultWiperLow) {
    const auto wiper = [&](double angle) {
        angle -= std::floor(angle);
        const double span = high - low;
        const double value = angle < 0.5 ? low + 2.0 * span * angle : high - 2.0 * span * (angle - 0.5);
        return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    return {wiper(turns), wiper(turns + 0.25)};
}

struct Rotation {
    double reported = 0.0; // sum of the reported steps, in turns
    int reports = 0;
    bool wholeSteps = true;
};

// Turns the shaft from `from` by `by` turns in `samples` equal moves (one sample per 10 ms).
Rotation rotate(DualByteERPDecoder& decoder, double from, double by, int samples) {
    Rotation result;
    for (int i = 1; i <= samples; ++i) {
        const WiperPair pair = wipersAt(from + by * i / samples);
        float step = 0.0f;
        if (decoder.update(pair.a, pair.b, step)) {
            result.reported += step;
            ++result.reports;
            const double steps = step / decoder.stepSize();
            result.wholeSteps = result.wholeSteps && std::abs(steps - std::round(steps)) < 1e-3 && steps != 0.0;
        }
    }
    return result;
}

struct RotationCase {
    const char* name;
    uint8_t tolerance;
    double from;
    double by;
};

class DualByteRotationTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(DualByteRotationTest, ReportsTheTurnReversedInWholeSteps) {
    const RotationCase& c = GetParam();
    const FixedTolerance owner(c.tolerance);
    DualByteERPDecoder decoder(owner, 2);
    const WiperPair start = wipersAt(c.from);
    float step = 5.0f;
    EXPECT_FALSE(decoder.update(start.a, start.b, step)) << "the first pair only initialises";
    EXPECT_EQ(step, 0.0f);
    const Rotation rotation = rotate(decoder, c.from, c.by, 200);
    EXPECT_GT(rotation.reports, 10);
    EXPECT_TRUE(rotation.wholeSteps);
    // The reported direction is the reverse of the angle's; the decoder loses at most a few steps of jitter
    // filtering at the ends.
    EXPECT_NEAR(rotation.reported, -c.by, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Shafts, DualByteRotationTest,
                         ::testing::Values(RotationCase{"ForwardQuietModel", 0, 0.1, 0.6},
                                           RotationCase{"BackwardQuietModel", 0, 0.9, -0.6},
                                           RotationCase{"ForwardNoisyModel", 9, 0.3, 0.7},
                                           RotationCase{"BackwardNoisyModel", 9, 0.3, -0.7},
                                           RotationCase{"OverTheTurnPoint", 5, 0.8, 0.5},
                                           RotationCase{"BackOverTheTurnPoint", 5, 0.2, -0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DualByteERPDecoderTest, SamePairAndSmallJitterMoveNothing) {
    const FixedTolerance owner(9);
    DualByteERPDecoder decoder(owner, 0);
    float step = 0.0f;
    decoder.update(100, 200, step);
    EXPECT_FALSE(decoder.update(100, 200, step));
    EXPECT_FALSE(decoder.acceptSample(100, 200)) << "no difference";
    // Both wipers up by one: two counts against a threshold of 9 - 2 (fresh) - 1 (opposite halves moving alike) -
    // 1 (each wiper's first move) = 6.
    EXPECT_FALSE(decoder.acceptSample(101, 201));
    // Up by four more in the same direction: the threshold falls further (each wiper keeps its direction) and 8
    // counts are movement.
    EXPECT_TRUE(decoder.acceptSample(104, 204));
}

TEST(DualByteERPDecoderTest, FirstPairOfZerosIsNotTakenAsSeen) {
    const FixedTolerance owner(0);
    DualByteERPDecoder decoder(owner, 0);
    EXPECT_FALSE(decoder.acceptSample(0, 0));
    EXPECT_FALSE(decoder.acceptSample(0, 0)) << "(0, 0) means nothing seen yet";
    EXPECT_FALSE(decoder.acceptSample(30, 40)) << "the first real pair initialises";
    EXPECT_TRUE(decoder.acceptSample(36, 46));
}

TEST(DualByteERPDecoderTest, ReportsNothingOnceTheLastAcceptedPairIsOld) {
    // A shaft moved to just short of a step and left there: the remaining movement is never reported, however long
    // the accepted pair stands.
    const FixedTolerance owner(0);
    DualByteERPDecoder decoder(owner, 0);
    float step = 0.0f;
    const WiperPair start = wipersAt(0.1);
    decoder.update(start.a, start.b, step);
    int reports = 0;
    for (int i = 0; i < 50; ++i) {
        reports += decoder.update(start.a, start.b, step) ? 1 : 0;
    }
    EXPECT_EQ(reports, 0);
}

TEST(DualByteERPDecoderTest, ResetForgetsThePositionOnly) {
    const FixedTolerance owner(0);
    DualByteERPDecoder decoder(owner, 0);
    const WiperPair start = wipersAt(0.1);
    float step = 0.0f;
    decoder.update(start.a, start.b, step);
    rotate(decoder, 0.1, 0.2, 50);
    decoder.reset();
    const WiperPair later = wipersAt(0.6);
    EXPECT_FALSE(decoder.update(later.a, later.b, step)) << "after a reset a pair only initialises";
}

TEST(DualByteERPDecoderTest, ResolutionAndTouchSettings) {
    const FixedTolerance owner(0);
    DualByteERPDecoder decoder(owner, 0);
    EXPECT_DOUBLE_EQ(decoder.stepSize(), 0.0025);
    EXPECT_DOUBLE_EQ(decoder.setResolution(0), 1.0);
    EXPECT_DOUBLE_EQ(decoder.setResolution(5000), 0.001);
    EXPECT_DOUBLE_EQ(decoder.setResolution(400), 0.0025);

    EXPECT_EQ(decoder.touchByte(), 110);
    EXPECT_FALSE(decoder.setTouchByte(110));
    EXPECT_TRUE(decoder.setTouchLevel(0.0f));
    EXPECT_EQ(decoder.touchByte(), 255);
    EXPECT_TRUE(decoder.setTouchLevel(2.0f));
    EXPECT_EQ(decoder.touchByte(), 0);
    EXPECT_TRUE(decoder.setTouchLevel(0.5f));
    EXPECT_EQ(decoder.touchByte(), 127);
    EXPECT_FALSE(decoder.setTouchLevel(std::nanf("")));
    EXPECT_EQ(decoder.touchByte(), 127);
}

TEST(DualByteERPDecoderTest, AnEmptyWiperRangeMeasuresNothing) {
    const FixedTolerance owner(0);
    DualByteERPDecoder decoder(owner, 0);
    decoder.setWiperRange(10, 10);
    float step = 0.0f;
    for (int value = 1; value < 250; value += 7) {
        EXPECT_FALSE(decoder.update(static_cast<uint8_t>(value), static_cast<uint8_t>(255 - value), step));
        EXPECT_EQ(step, 0.0f);
    }
}

TEST(DualByteERPDecoderTest, ModelWiperRangeFollowsTheShaft) {
    const FixedTolerance owner(5);
    DualByteERPDecoder decoder(owner, 0);
    decoder.setWiperRange(262, -14);
    float step = 0.0f;
    const WiperPair start = wipersAt(0.4, 262, -14);
    decoder.update(start.a, start.b, step);
    double reported = 0.0;
    for (int i = 1; i <= 100; ++i) {
        const WiperPair pair = wipersAt(0.4 + 0.3 * i / 100, 262, -14);
        if (decoder.update(pair.a, pair.b, step)) {
            reported += step;
        }
    }
    EXPECT_NEAR(reported, -0.3, 0.02);
}

} // namespace

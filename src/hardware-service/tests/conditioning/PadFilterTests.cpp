/*
 * Pins the numbers of the smoothing filter, the crosstalk filter and the power tables, using fixed
 * expected values worked out for two sets of settings. Both filters are run one frame at a time
 * through compute, which reads a channel array and writes another. They remember earlier frames,
 * so a test that follows a signal keeps one filter through its whole loop, and each new case
 * builds its own. The parameterised suites draw their cases from small structs, and each struct
 * has a PrintTo for failure messages.
 */
#include "conditioning/PadCrosstalkFilter.h"
#include "conditioning/PadFilterMath.h"
#include "conditioning/PadSmoothingFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace OV::QHL2;

namespace {

using Channels = std::array<float, PadCrosstalkFilter::kChannels>;

// The expected values below depend on these numbers: 0.025 is the cutoff, 0.0025 the most an
// envelope falls in a frame, 4.0 the power an envelope is raised to and 0.3 the share of that
// power taken from the other pads. Changing one means working out the expectations again.
const PadCrosstalkFilter::Settings kDetectorCrosstalk{1.0f, 0.025f, 0.0025f, 4.0f, 0.3f};
// Order 2 and cutoff 0.08. The cutoff is a fraction of half the frame rate, so the corner lies at
// 0.04 of the rate.
const PadSmoothingFilter::Settings kDetectorSmoothing{2.0f, 0.08f};

// --- coefficients ---

struct CoefficientCase {
    float sampleRate;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// its type. Without it a failing case is printed as raw bytes.
void PrintTo(const CoefficientCase& c, std::ostream* out) {
    *out << c.sampleRate << " frames per second";
}

class PadFilterCoefficientTest : public ::testing::TestWithParam<CoefficientCase> {};

// Both rates must give the same coefficients, because the cutoff is already relative to the rate.
// A cutoff taken in hertz would fail at one of them.
TEST_P(PadFilterCoefficientTest, DependOnlyOnTheCutoffRelativeToTheRate) {
    const float rate = GetParam().sampleRate;
    const PadSmoothingFilter smoothing(rate, kDetectorSmoothing);
    // With t = tan(pi * 0.04) = 0.12633 the pole is (1 - t) / (1 + t) = 0.77568. The gain is (1 -
    // pole) / 2 = 0.11216, which lets a constant input settle at its own value.
    EXPECT_NEAR(smoothing.pole(), 0.775679648f, 3e-7);
    EXPECT_NEAR(smoothing.gain(), 0.112160139f, 3e-7);
    const PadCrosstalkFilter crosstalk(rate, kDetectorCrosstalk);
    // The same pole formula with t = tan(pi * 0.0125) = 0.03929. The high-pass gain is (1 + pole)
    // / 2, here 0.9622.
    EXPECT_NEAR(crosstalk.pole(), 0.924390554f, 3e-7);
    EXPECT_NEAR(crosstalk.gain(), 0.962195277f, 3e-7);
}

// The generated names may hold only letters, digits and underscores, so the rate is cast to int to
// keep a decimal point out: 1500.0 becomes At1500.
INSTANTIATE_TEST_SUITE_P(FrameRates, PadFilterCoefficientTest,
                         ::testing::Values(CoefficientCase{1500.0f}, CoefficientCase{1465.0f}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.sampleRate)); });

// --- smoothing ---

class PadSmoothingStepTest : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(PadSmoothingStepTest, UnitStepGivesTheSecondOrderResponseOnItsChannelOnly) {
    PadSmoothingFilter filter(GetParam().sampleRate, kDetectorSmoothing);
    // Each section computes gain * (input + previous input) + pole * previous output. The first
    // section gives 0.11216 and then 0.31132. The second gives 0.11216 * 0.11216 = 0.01258 and
    // then 0.11216 * (0.31132 + 0.11216) + 0.77568 * 0.01258 = 0.05726.
    const float expected[] = {0.012580f, 0.057256f, 0.131575f, 0.219990f, 0.312437f};
    Channels input{};
    input[6] = 1.0f;
    for (float value : expected) {
        Channels output{};
        filter.compute(input, output);
        for (std::size_t channel = 0; channel < PadCrosstalkFilter::kChannels; ++channel) {
            EXPECT_NEAR(output[channel], channel == 6 ? value : 0.0f, 2e-6) << "channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PadSmoothingStepTest,
                         ::testing::Values(CoefficientCase{1500.0f}, CoefficientCase{1465.0f}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.sampleRate)); });

TEST(PadSmoothingFilterTest, TheOrderChoosesTheSectionInTheCascade) {
    // A unit step through n first-order sections: the first output is gain^n.
    const float gain = PadSmoothingFilter(1500.0f, kDetectorSmoothing).gain();
    // The order is rounded to a whole number of sections, with halves going down (2.5 gives 2, 3.6
    // gives 4), and is held between 1 and 4.
    const struct {
        float order;
        int sections;
    } cases[] = {{0.0f, 1}, {1.5f, 1}, {1.6f, 2}, {2.5f, 2}, {3.0f, 3}, {3.5f, 3}, {3.6f, 4}, {9.0f, 4}};
    for (const auto& c : cases) {
        PadSmoothingFilter filter(1500.0f, {c.order, 0.08f});
        Channels input{};
        input.fill(1.0f);
        Channels output{};
        filter.compute(input, output);
        // Neighbouring section counts differ far more than the tolerance: gain^3 is about 0.00141
        // and gain^4 about 0.00016.
        EXPECT_NEAR(output[0], std::pow(gain, float(c.sections)), 1e-7) << "order " << c.order;
    }
}

// --- crosstalk ---

struct CrosstalkExpectation {
    int frame; // from 0
    std::size_t pad;
    float value;
};

struct CrosstalkCase {
    std::string name;
    // Called once for each frame in ascending order, starting at 0.
    std::function<Channels(int frame)> input;
    int frames;
    // May cover only some frames and pads, but each frame listed must be below the frames count.
    std::vector<CrosstalkExpectation> expected;
};

void PrintTo(const CrosstalkCase& c, std::ostream* out) {
    *out << c.name;
}

// Expects 1.0 on the given pad and 0.0 on the others, in every frame.
std::vector<CrosstalkExpectation> allFramesOnePad(std::size_t pad, int frames) {
    std::vector<CrosstalkExpectation> expected;
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t channel = 0; channel < PadCrosstalkFilter::kChannels; ++channel) {
            expected.push_back({frame, channel, channel == pad ? 1.0f : 0.0f});
        }
    }
    return expected;
}

class PadCrosstalkCaseTest : public ::testing::TestWithParam<CrosstalkCase> {};

TEST_P(PadCrosstalkCaseTest, OutputsFollowTheOtherPadsActivity) {
    const CrosstalkCase& c = GetParam();
    PadCrosstalkFilter filter(1500.0f, kDetectorCrosstalk);
    std::vector<Channels> outputs;
    for (int frame = 0; frame < c.frames; ++frame) {
        Channels output{};
        filter.compute(c.input(frame), output);
        outputs.push_back(output);
    }
    // The lookup has no bounds check, so an expectation beyond the frames that were run would read
    // past the vector.
    for (const CrosstalkExpectation& e : c.expected) {
        EXPECT_NEAR(outputs[e.frame][e.pad], e.value, 2e-6) << "frame " << e.frame << " pad " << e.pad;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadCrosstalkCaseTest,
    ::testing::Values(CrosstalkCase{"OnePadAtOneLeavesEveryPadAlone",
                                    [](int) {
                                        // Pad 9's envelope takes about 0.257 from the other pads,
                                        // which read 0.0 and are held there. Pad 9 stays at 1.0
                                        // because a pad's own envelope is not subtracted from it.
                                        Channels input{};
                                        input[9] = 1.0f;
                                        return input;
                                    },
                                    40, allFramesOnePad(9, 40)},
                      // Pad 2 steps to 0.5 and pad 12 to 0.2; pad 2 drops to 0.0 after six frames. Pad 12 keeps rising
                      // slowly as pad 2's envelope falls by 0.0025 a frame, dropped or not.
                      CrosstalkCase{"StrongPadSuppressesWeakPad",
                                    [](int frame) {
                                        // In frame 0 pad 2's envelope is 0.962195 * 0.5 =
                                        // 0.481098, and 0.3 * 0.481098^4 = 0.016071 leaves pad 12
                                        // at 0.183929. In frame 1 the envelope is 0.478598, which
                                        // takes 0.015740 and leaves 0.184260.
                                        Channels input{};
                                        input[2] = frame < 6 ? 0.5f : 0.0f;
                                        input[12] = 0.2f;
                                        return input;
                                    },
                                    12,
                                    {{0, 2, 0.499589f},
                                     {0, 12, 0.183929f},
                                     {1, 12, 0.184260f},
                                     {2, 12, 0.184586f},
                                     {5, 12, 0.185535f},
                                     {6, 2, 0.0f},
                                     {6, 12, 0.185841f},
                                     {7, 12, 0.186142f}}}),
    [](const auto& info) { return info.param.name; });

// Pad 2's envelope only goes from 0.4811 to 0.4536 in these frames, so pad 12 gains a little each
// time yet stays short of its reading of 0.2. The drop of pad 2 after six frames must not show as
// a jump.
TEST(PadCrosstalkFilterTest, TheWeakPadRisesSteadilyOverTwelveFrames) {
    PadCrosstalkFilter filter(1500.0f, kDetectorCrosstalk);
    float previous = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        Channels input{};
        input[2] = frame < 6 ? 0.5f : 0.0f;
        input[12] = 0.2f;
        Channels output{};
        filter.compute(input, output);
        EXPECT_GT(output[12], previous) << "frame " << frame;
        EXPECT_LT(output[12], 0.2f) << "frame " << frame;
        previous = output[12];
    }
}

TEST(PadCrosstalkFilterTest, OutputsNeverGoBelowZeroNorAboveTheInput) {
    PadCrosstalkFilter filter(1500.0f, kDetectorCrosstalk);
    uint32_t noise = 12345;
    for (int frame = 0; frame < 400; ++frame) {
        Channels input{};
        for (std::size_t pad = 0; pad < PadCrosstalkFilter::kChannels; ++pad) {
            // Unsigned arithmetic wraps, so the sequence is the same in every run. The top 24 bits
            // fit a float exactly and give readings from 0.0 to just below 1.0.
            noise = noise * 1664525u + 1013904223u;
            // Strong bursts on most pads, a faint reading on pad 0.
            input[pad] = pad == 0 ? 0.05f : float(noise >> 8) / float(1u << 24);
        }
        Channels output{};
        filter.compute(input, output);
        for (std::size_t pad = 0; pad < PadCrosstalkFilter::kChannels; ++pad) {
            EXPECT_GE(output[pad], 0.0f) << "frame " << frame << " pad " << pad;
            EXPECT_LE(output[pad], input[pad]) << "frame " << frame << " pad " << pad;
        }
    }
    // Fifteen pads striking at full scale bury the faint one at exactly 0.0.
    Channels strikes{};
    strikes.fill(1.0f);
    strikes[0] = 0.05f;
    // A new filter, since the one above still holds envelopes from the noise. One full-scale pad
    // already takes 0.3 * 0.962195^4 = 0.257, more than the faint 0.05, so the result is cut off
    // at zero and can be compared exactly.
    PadCrosstalkFilter fresh(1500.0f, kDetectorCrosstalk);
    Channels output{};
    fresh.compute(strikes, output);
    EXPECT_EQ(output[0], 0.0f);
}

// Pad 4's reading x decides its first-frame envelope (0.962195 x, so 1e-5 at x = 1.03929e-5); pad 5 reads 1e-21, far
// below any envelope that counts, so it keeps its reading exactly unless pad 4's activity is subtracted.
TEST(PadCrosstalkFilterTest, AnEnvelopeAtTheFloorContributesNothing) {
    // An envelope just above 1e-5 takes 0.3 * (1e-5)^4 = 3e-21, enough to wipe out pad 5's 1e-21.
    // The readings 1.0390e-5 and 1.0396e-5 give envelopes just under and just over the floor.
    const struct {
        float reading;
        bool contributes;
    } cases[] = {{0.0f, false}, {1.0e-5f, false}, {1.0390e-5f, false}, {1.0396e-5f, true}, {1.0e-3f, true}};
    for (const auto& c : cases) {
        PadCrosstalkFilter filter(1500.0f, kDetectorCrosstalk);
        Channels input{};
        input[4] = c.reading;
        input[5] = 1e-21f;
        Channels output{};
        filter.compute(input, output);
        if (c.contributes) {
            EXPECT_EQ(output[5], 0.0f) << "reading " << c.reading;
        } else {
            EXPECT_EQ(output[5], 1e-21f) << "reading " << c.reading;
        }
    }
}

// --- both filters ---

struct ClampCase {
    std::string name;
    float outside;
    float limit; // cutoff whose corner is the clamp limit
};

void PrintTo(const ClampCase& c, std::ostream* out) {
    *out << c.name;
}

class PadFilterClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(PadFilterClampTest, ACutoffBeyondTheRangeActsAsTheLimit) {
    const ClampCase& c = GetParam();
    for (float rate : {1500.0f, 1465.0f}) {
        const PadSmoothingFilter outsideLowPass(rate, {2.0f, c.outside});
        const PadSmoothingFilter limitLowPass(rate, {2.0f, c.limit});
        // Near rather than equal, because the limit in the case table is a rounded decimal.
        EXPECT_NEAR(outsideLowPass.pole(), limitLowPass.pole(), 1e-6);
        EXPECT_NEAR(outsideLowPass.gain(), limitLowPass.gain(), 1e-6);
        // Every cutoff beyond the limit gives exactly the same filter.
        const PadSmoothingFilter fartherLowPass(rate, {2.0f, c.outside * 10.0f});
        // Ten times the outside value must still lie beyond the same limit: 1e-5 is below
        // 8.138e-5, and 15 is above 0.9412. Both are then clamped to one value, so the poles match
        // exactly.
        EXPECT_EQ(outsideLowPass.pole(), fartherLowPass.pole());

        PadCrosstalkFilter::Settings outside = kDetectorCrosstalk;
        outside.cutoff = c.outside;
        PadCrosstalkFilter::Settings limit = kDetectorCrosstalk;
        limit.cutoff = c.limit;
        PadCrosstalkFilter::Settings farther = kDetectorCrosstalk;
        farther.cutoff = c.outside * 10.0f;
        const PadCrosstalkFilter outsideHighPass(rate, outside);
        EXPECT_NEAR(outsideHighPass.pole(), PadCrosstalkFilter(rate, limit).pole(), 1e-6);
        EXPECT_NEAR(outsideHighPass.gain(), PadCrosstalkFilter(rate, limit).gain(), 1e-6);
        EXPECT_EQ(outsideHighPass.pole(), PadCrosstalkFilter(rate, farther).pole());
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, PadFilterClampTest,
                         ::testing::Values(ClampCase{"BelowTheLowest", 1e-6f, 2.0f * 4.0690105e-5f},
                                           ClampCase{"AboveTheHighest", 1.5f, 2.0f * 0.47058824f}),
                         [](const auto& info) { return info.param.name; });

// --- power tables ---

TEST(PadFilterMathTest, TablesHoldTheFormulasAndRepeatTheirLastEntry) {
    const auto log2Table = PadFilterMath::log2Table();
    const auto exp2Table = PadFilterMath::exp2Table();
    ASSERT_EQ(log2Table.size(), 1023u);
    ASSERT_EQ(exp2Table.size(), 1023u);
    // Entries 0 to 1021 span the whole range, with position 1.0 at entry 1021. Entry 1022 repeats
    // it, so reading one past the top of the range gives the same value.
    for (std::size_t i = 0; i <= 1021; ++i) {
        const double position = double(i) / 1021.0;
        EXPECT_NEAR(log2Table[i], std::log2(1.0 + position), 5.2e-7) << i;
        EXPECT_NEAR(exp2Table[i], std::exp2(position - 0.5), 5.1e-6) << i;
    }
    EXPECT_EQ(log2Table[0], 0.0f);
    EXPECT_EQ(log2Table[1021], 1.0f);
    EXPECT_EQ(log2Table[1022], 1.0f);
    EXPECT_NEAR(exp2Table[0], 0.707107f, 1e-6);
    EXPECT_NEAR(exp2Table[1021], 1.41421f, 1e-5);
    EXPECT_EQ(exp2Table[1022], exp2Table[1021]);
}

TEST(PadFilterMathTest, TablePowerIsWithinOneHundredThousandthOfTheExactPower) {
    const float* log2Table = PadFilterMath::log2Table().data();
    const float* exp2Table = PadFilterMath::exp2Table().data();
    // Starts just above the envelope floor of 1e-5 and grows by a constant ratio, which spreads
    // about 950 samples evenly over the exponents.
    for (double envelope = 1.01e-5; envelope < 4.0; envelope *= 1.0137) {
        for (float power : {4.0f, 2.0f, 0.5f}) {
            const float value =
                PadFilterMath::tableExp2(power * PadFilterMath::tableLog2(float(envelope), log2Table), exp2Table);
            // Uses the envelope as rounded to float, the value the tables were given; otherwise
            // that rounding would count as table error. The check is on the ratio because the
            // powers run from about 1e-20 to 256.
            const double exact = std::pow(double(float(envelope)), double(power));
            EXPECT_NEAR(value / exact, 1.0, 1e-5) << "envelope " << envelope << " power " << power;
        }
    }
    // A power of two is its exponent plus the first log entry; its power comes from the exp table's middle.
    EXPECT_FLOAT_EQ(PadFilterMath::tableExp2(PadFilterMath::tableLog2(0.25f, log2Table) * 4.0f, exp2Table), 1.0f / 256);
}

} // namespace

#pragma once

// Sixteen-channel crosstalk suppression of the pad detector, one channel per pad, run once per pad frame. Each
// pad's recent activity is estimated from its high-passed reading (four cascaded first-order sections, the order
// choosing the one used) followed by a falling envelope; the envelope raised to a power, so that only strong
// activity counts, is the pad's activity. A fraction of the other pads' activity is subtracted from each pad's
// unfiltered reading, floored at 0.0.

#include "PadFilterMath.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

namespace OV::QHL2 {

class PadCrosstalkFilter {
public:
    struct Settings {
        float order = 1.0f;           // high-pass section in use, see PadFilterMath::selectedSection
        float cutoff = 0.025f;        // high-pass corner as a fraction of half the sample rate
        float decay = 0.0025f;        // envelope fall per frame
        float power = 4.0f;           // exponent applied to the envelope
        float crosstalkFactor = 0.3f; // fraction of the other pads' activity subtracted
    };

    static constexpr std::size_t kChannels = PadFilterMath::kChannelCount;

    // Envelopes at or below this contribute no activity.
    static constexpr float kActivityFloor = 1e-5f;

    // Computes the coefficients and runs one frame on zero inputs, which leaves every state at the denormal guard.
    PadCrosstalkFilter(float sampleRate, const Settings& settings);

    // Advances every channel by one frame. Input and output may be the same array.
    [[gnu::always_inline]] inline void compute(std::span<const float, kChannels> input,
                                               std::span<float, kChannels> output);

    float pole() const { return m_pole; }
    float gain() const { return m_gain; }

private:
    static constexpr std::size_t kSections = PadFilterMath::kSectionCount;

    // The sixteen channels as one vector (GCC vector extensions, element-wise operators).
    using ChannelVector = float __attribute__((vector_size(kChannels * sizeof(float))));

    // [j]: 0.0 in lane j, else 1.0.
    static constexpr auto kOtherPadWeights = [] {
        std::array<std::array<float, kChannels>, kChannels> weights{};
        for (std::size_t j = 0; j < kChannels; ++j) {
            for (std::size_t k = 0; k < kChannels; ++k) {
                weights[j][k] = k == j ? 0.0f : 1.0f;
            }
        }
        return weights;
    }();

    float m_pole = 0.0f;
    float m_gain = 0.0f;
    std::size_t m_selected = 0;
    float m_decay = 0.0f;
    float m_power = 0.0f;
    float m_crosstalkFactor = 0.0f;
    const float* m_log2Table = nullptr;
    const float* m_exp2Table = nullptr;
    // [0]: the previous input; [n]: the previous output of section n (the previous input of section n + 1).
    alignas(32) float m_state[kSections + 1][kChannels] = {};
    alignas(32) float m_envelope[kChannels] = {};
};

inline void PadCrosstalkFilter::compute(std::span<const float, kChannels> input, std::span<float, kChannels> output) {
    using PadFilterMath::kDenormalGuard;
    const float a = m_pole;
    const float g = m_gain;
    alignas(32) float x[kChannels];
    for (std::size_t c = 0; c < kChannels; ++c) {
        x[c] = input[c];
    }
    alignas(32) float sections[kSections][kChannels];
    for (std::size_t c = 0; c < kChannels; ++c) {
        const float s1 = a * m_state[1][c] + g * x[c] - g * m_state[0][c];
        const float s2 = a * m_state[2][c] + g * s1 - g * m_state[1][c];
        const float s3 = a * m_state[3][c] + g * s2 - g * m_state[2][c];
        const float s4 = a * m_state[4][c] + g * s3 - g * m_state[3][c];
        m_state[0][c] = x[c] + kDenormalGuard;
        m_state[1][c] = s1 + kDenormalGuard;
        m_state[2][c] = s2 + kDenormalGuard;
        m_state[3][c] = s3 + kDenormalGuard;
        m_state[4][c] = s4 + kDenormalGuard;
        sections[0][c] = s1;
        sections[1][c] = s2;
        sections[2][c] = s3;
        sections[3][c] = s4;
    }
    const float* highPassed = sections[m_selected];
    for (std::size_t c = 0; c < kChannels; ++c) {
        float envelope = m_envelope[c] - m_decay;
        envelope = envelope > 0.0f ? envelope : 0.0f;
        envelope = envelope > highPassed[c] ? envelope : highPassed[c];
        m_envelope[c] = envelope + kDenormalGuard;
    }
    // The power as 2^(power x log2 envelope), both from the tables.
    alignas(32) float activity[kChannels];
    for (std::size_t c = 0; c < kChannels; ++c) {
        const float envelope = m_envelope[c];
        activity[c] =
            envelope > kActivityFloor
                ? PadFilterMath::tableExp2(m_power * PadFilterMath::tableLog2(envelope, m_log2Table), m_exp2Table)
                : 0.0f;
    }
    // Each pad's sum runs over the other pads in index order; the pad's own activity enters multiplied by 0.0,
    // which adds exactly nothing. All sixteen sums advance together, one vector of sixteen lanes.
    ChannelVector others{};
    for (std::size_t j = 0; j < kChannels; ++j) {
        ChannelVector weights;
        std::memcpy(&weights, kOtherPadWeights[j].data(), sizeof weights);
        others += activity[j] * weights;
    }
    const float factor = m_crosstalkFactor;
    for (std::size_t k = 0; k < kChannels; ++k) {
        const float suppressed = x[k] - factor * others[k];
        output[k] = suppressed > 0.0f ? suppressed : 0.0f;
    }
}

} // namespace OV::QHL2

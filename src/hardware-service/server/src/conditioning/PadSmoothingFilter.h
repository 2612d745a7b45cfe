#pragma once

// Sixteen-channel low-pass filter of the pad detector, one channel per pad, run once per pad frame: four cascaded
// first-order sections per channel, all computed, the one chosen by the order giving the output.

#include "PadFilterMath.h"

#include <cstddef>
#include <span>

namespace OV::QHL2 {

class PadSmoothingFilter {
public:
    static constexpr std::size_t kChannels = PadFilterMath::kChannelCount;

    struct Settings {
        float order = 2.0f;   // section in use, see PadFilterMath::selectedSection
        float cutoff = 0.08f; // corner as a fraction of half the sample rate
    };

    // Computes the coefficients and runs one frame on zero inputs, which leaves every state at the denormal guard.
    PadSmoothingFilter(float sampleRate, const Settings& settings);

    // Advances every channel by one frame. Input and output may be the same array.
    [[gnu::always_inline]] inline void compute(std::span<const float, kChannels> input,
                                               std::span<float, kChannels> output);

    float pole() const { return m_pole; }
    float gain() const { return m_gain; }

private:
    static constexpr std::size_t kSections = PadFilterMath::kSectionCount;

    float m_pole = 0.0f;
    float m_gain = 0.0f;
    std::size_t m_selected = 0;
    // [0]: the previous input; [n]: the previous output of section n (the previous input of section n + 1).
    alignas(32) float m_state[kSections + 1][kChannels] = {};
};

inline void PadSmoothingFilter::compute(std::span<const float, kChannels> input, std::span<float, kChannels> output) {
    using PadFilterMath::kDenormalGuard;
    const float a = m_pole;
    const float b = m_gain;
    alignas(32) float x[kChannels];
    for (std::size_t c = 0; c < kChannels; ++c) {
        x[c] = input[c];
    }
    alignas(32) float sections[kSections][kChannels];
    for (std::size_t c = 0; c < kChannels; ++c) {
        const float s1 = a * m_state[1][c] + b * x[c] + b * m_state[0][c];
        const float s2 = a * m_state[2][c] + b * s1 + b * m_state[1][c];
        const float s3 = a * m_state[3][c] + b * s2 + b * m_state[2][c];
        const float s4 = a * m_state[4][c] + b * s3 + b * m_state[3][c];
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
    const float* selected = sections[m_selected];
    for (std::size_t c = 0; c < kChannels; ++c) {
        output[c] = selected[c];
    }
}

} // namespace OV::QHL2

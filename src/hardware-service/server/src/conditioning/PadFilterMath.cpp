/*
 * Computes the pole and gain of first-order low-pass and high-pass sections, and serves the log2
 * and exp2 lookup tables. Both section builders start from the same clamped corner, so for equal
 * input their poles match and just the gains differ. The two tables are built together on first
 * request and then shared read-only.
 */
#include "PadFilterMath.h"

#include <array>
#include <cmath>

namespace OV::QHL2::PadFilterMath {

namespace {

struct PowerTables {
    PowerTables() {
        for (std::size_t i = 0; i <= kTableSteps; ++i) {
            const double position = double(i) / double(kTableSteps);
            log2Values[i] = float(std::log2(1.0 + position));
            exp2Values[i] = float(std::exp2(position - 0.5));
        }
        // Interpolation reads index + 1: an exponent of 0.5 rounds to 0 and lands on position
        // 1021, so entry 1022 is read.
        log2Values[kTableSteps + 1] = log2Values[kTableSteps];
        exp2Values[kTableSteps + 1] = exp2Values[kTableSteps];
    }
    std::array<float, kTableSize> log2Values{};
    std::array<float, kTableSize> exp2Values{};
};

const PowerTables& powerTables() {
    static const PowerTables tables;
    return tables;
}

} // namespace

float prewarpedCorner(float sampleRate, float cutoff) {
    const float lowest = sampleRate * 4.0690105e-5f;
    const float highest = sampleRate * 0.47058824f;
    float corner = 0.5f * sampleRate * cutoff;
    // The lower bound keeps k above 0 and so the pole below 1; with a pole of 1 the state would
    // not decay.
    corner = corner < lowest ? lowest : (corner > highest ? highest : corner);
    const float w = corner * (3.14159f / sampleRate);
    const float w3 = w * w * w;
    const float w5 = w3 * w * w;
    return w + 0.333333f * w3 + 0.133333f * w5;
}

SectionCoefficients lowPassSection(float sampleRate, float cutoff) {
    const float k = prewarpedCorner(sampleRate, cutoff);
    // Unit gain at 0 Hz: 2 x gain equals 1 - pole.
    return {(1.0f - k) / (1.0f + k), k / (1.0f + k)};
}

SectionCoefficients highPassSection(float sampleRate, float cutoff) {
    const float k = prewarpedCorner(sampleRate, cutoff);
    return {(1.0f - k) / (1.0f + k), 1.0f / (1.0f + k)};
}

std::size_t selectedSection(float order) {
    if (order <= 1.5f) {
        return 0;
    }
    if (order <= 2.5f) {
        return 1;
    }
    if (order <= 3.5f) {
        return 2;
    }
    return 3;
}

std::span<const float, kTableSize> log2Table() {
    return powerTables().log2Values;
}

std::span<const float, kTableSize> exp2Table() {
    return powerTables().exp2Values;
}

} // namespace OV::QHL2::PadFilterMath

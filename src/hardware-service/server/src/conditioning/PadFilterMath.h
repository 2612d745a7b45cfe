#pragma once

// Arithmetic shared by the two pad filters: the coefficients of their first-order sections and the table-driven
// power of the crosstalk filter. Everything is single precision in the order written here; the unit is built
// without value-changing float options, so the results are the same in every build.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::QHL2::PadFilterMath {

#if defined(__FAST_MATH__)
#error "the pad filters must be built without -ffast-math: their results depend on the order of operations"
#endif

// Added to every stored filter state so that decaying states never become denormal numbers.
inline constexpr float kDenormalGuard = 1e-18f;

// The filters' channels, one per pad.
inline constexpr std::size_t kChannelCount = 16;

// The four cascaded sections each filter computes for every channel.
inline constexpr std::size_t kSectionCount = 4;

// Interpolation steps of the power tables; each table holds one entry more than steps + 1, repeating the last, so
// that interpolating at the top position stays inside.
inline constexpr std::size_t kTableSteps = 1021;
inline constexpr std::size_t kTableSize = kTableSteps + 2;

struct SectionCoefficients {
    float pole = 0.0f;
    float gain = 0.0f;
};

// k = tan(w) to its first three series terms, w the corner frequency 0.5 x fs x cutoff (clamped to fs/24576 ..
// 8 fs/17) in radians per frame.
float prewarpedCorner(float sampleRate, float cutoff);

// y = pole x y' + gain x x + gain x x'
SectionCoefficients lowPassSection(float sampleRate, float cutoff);
// y = pole x y' + gain x x - gain x x'
SectionCoefficients highPassSection(float sampleRate, float cutoff);

// The section whose output a filter of the given order uses: up to 1.5 the first, up to 2.5 the second, up to 3.5
// the third, otherwise the fourth.
std::size_t selectedSection(float order);

// log2(1 + i/1021) and 2^(i/1021 - 0.5) for i = 0..1021, then the last entry repeated.
std::span<const float, kTableSize> log2Table();
std::span<const float, kTableSize> exp2Table();

// log2 of a positive normal number: its exponent plus the log table interpolated at its mantissa fraction.
[[gnu::always_inline]] inline float tableLog2(float value, const float* table) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int exponent = int((bits >> 23) & 0xFFu) - 127;
    const float fraction = float(bits & 0x7FFFFFu) * (1.0f / 8388608.0f);
    const float position = fraction * float(kTableSteps);
    const int index = int(position);
    const float weight = position - float(index);
    return float(exponent) + (table[index] + (table[index + 1] - table[index]) * weight);
}

// 2^y: the nearest integer n (ties to even) scales the exp table interpolated at (y - n + 0.5) x 1021. Results
// below 2^-126 or above 2^127 are held at those powers.
[[gnu::always_inline]] inline float tableExp2(float y, const float* table) {
    y = y < -200.0f ? -200.0f : (y > 200.0f ? 200.0f : y);
    constexpr float kRoundingShift = 12582912.0f; // 1.5 x 2^23: adding and subtracting it rounds to even
    const float nearest = (y + kRoundingShift) - kRoundingShift;
    const float position = (y - nearest + 0.5f) * float(kTableSteps);
    const int index = int(position);
    const float weight = position - float(index);
    int exponent = int(nearest);
    exponent = exponent < -126 ? -126 : (exponent > 127 ? 127 : exponent);
    const float scale = std::bit_cast<float>(uint32_t(exponent + 127) << 23);
    return (table[index] + (table[index + 1] - table[index]) * weight) * scale;
}

} // namespace OV::QHL2::PadFilterMath

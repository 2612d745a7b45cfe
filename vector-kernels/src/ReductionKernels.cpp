// The kernels that reduce a buffer to one or two floats.

#include "Avx.h"
#include "Kernels.h"

namespace OV::BrakkaLibAVX {

namespace {

// The aligned fast paths: every buffer on a 32-byte boundary and a whole number of vectors.
inline bool fitsVectors(const void* p, std::uint64_t n) {
    return isVectorAligned(p) && n % kLanes == 0;
}

// Running maximum of |x| over a buffer that fitsVectors, eight lanes at a time from acc.
inline __m256 peakAbsVectors(__m256 acc, const float* p, std::uint64_t n) {
    std::uint64_t i = 0;
    for (; n - i >= 2 * kLanes; i += 2 * kLanes) {
        // max is exact, so pairing the two loads first gives the same lanes with half the dependent steps.
        acc = _mm256_max_ps(acc,
                            _mm256_max_ps(absolute(_mm256_load_ps(p + i)), absolute(_mm256_load_ps(p + i + kLanes))));
    }
    if (i < n) {
        acc = _mm256_max_ps(acc, absolute(_mm256_load_ps(p + i)));
    }
    return acc;
}

inline float peakAbsScalar(float peak, const float* p, std::uint64_t i) {
    return std::max(peak, absolute(loadFloat(p + i)));
}

// The middle part of sumAbsFloats is summed in 32-element steps.
constexpr std::uint64_t kSumStep = 4 * kLanes;

// Eight lanes over a middle part that starts on a 32-byte boundary: lane j takes elements j, j + 8, j + 16, ... in
// order. The lanes are then added as (l0 + l4, l1 + l5, l2 + l6, l3 + l7) and those four reduced as (s0 + s2) + (s1 +
// s3).
inline float sumAbsEightLanes(const float* p, std::uint64_t steps) {
    __m256 acc = _mm256_setzero_ps();
    for (std::uint64_t step = 0; step < steps; ++step, p += kSumStep) {
        acc = _mm256_add_ps(acc, absolute(_mm256_load_ps(p)));
        acc = _mm256_add_ps(acc, absolute(_mm256_load_ps(p + kLanes)));
        acc = _mm256_add_ps(acc, absolute(_mm256_load_ps(p + 2 * kLanes)));
        acc = _mm256_add_ps(acc, absolute(_mm256_load_ps(p + 3 * kLanes)));
    }
    return sumOfLanes(_mm_add_ps(lowHalf(acc), highHalf(acc)));
}

// Two groups of four lanes over a middle part that is not 4-byte aligned: 128-bit loads, of which none lies on a
// vector boundary, in place of 256-bit ones that would. The low group takes the first four of every eight elements,
// the high group the second four, so the order of additions is that of sumAbsEightLanes.
inline float sumAbsTwoGroups(const float* p, std::uint64_t steps) {
    __m128 low = _mm_setzero_ps();
    __m128 high = _mm_setzero_ps();
    for (std::uint64_t step = 0; step < steps; ++step, p += kSumStep) {
        for (std::uint64_t k = 0; k < kSumStep; k += kLanes) {
            low = _mm_add_ps(low, absolute(_mm_loadu_ps(p + k)));
            high = _mm_add_ps(high, absolute(_mm_loadu_ps(p + k + 4)));
        }
    }
    return sumOfLanes(_mm_add_ps(low, high));
}

} // namespace

FloatPair minMaxFloats(const float* src, std::uint64_t n) {
    if (n == 0) {
        return {0.0f, 0.0f};
    }
    if (fitsVectors(src, n)) {
        __m256 low = _mm256_load_ps(src);
        __m256 high = low;
        for (std::uint64_t i = kLanes; i < n; i += kLanes) {
            const __m256 v = _mm256_load_ps(src + i);
            low = _mm256_min_ps(low, v);
            high = _mm256_max_ps(high, v);
        }
        return {minimumOfLanes(low), maximumOfLanes(high)};
    }
    // One pass, two elements at a time: the smaller of a pair against the minimum and the larger against the
    // maximum. Equal values keep the first smallest and take the last largest.
    float low = loadFloat(src);
    float high = low;
    std::uint64_t i = 1;
    for (; n - i >= 2; i += 2) {
        const float x = loadFloat(src + i);
        const float y = loadFloat(src + i + 1);
        const bool ascending = x <= y;
        const float smaller = ascending ? x : y;
        const float larger = ascending ? y : x;
        if (smaller < low) {
            low = smaller;
        }
        if (larger >= high) {
            high = larger;
        }
    }
    if (i < n) {
        const float x = loadFloat(src + i);
        if (x < low) {
            low = x;
        }
        if (x >= high) {
            high = x;
        }
    }
    return {low, high};
}

float peakAbsFloats(const float* p, std::uint64_t n) {
    if (fitsVectors(p, n)) {
        return maximumOfLanes(peakAbsVectors(_mm256_setzero_ps(), p, n));
    }
    float peak = 0.0f;
    for (std::uint64_t i = 0; i < n; ++i) {
        peak = peakAbsScalar(peak, p, i);
    }
    return peak;
}

float peakAbsFloats2(const float* a, const float* b, std::uint64_t n) {
    if (fitsVectors(a, n) && isVectorAligned(b)) {
        return maximumOfLanes(peakAbsVectors(peakAbsVectors(_mm256_setzero_ps(), a, n), b, n));
    }
    float peak = 0.0f;
    for (std::uint64_t i = 0; i < n; ++i) {
        peak = peakAbsScalar(peak, a, i);
        peak = peakAbsScalar(peak, b, i);
    }
    return peak;
}

float sumAbsFloats(const float* p, std::uint64_t n) {
    float sum = 0.0f;
    std::uint64_t i = 0;
    if (n >= kLanes) {
        // A buffer that is not 4-byte aligned has no element on a 32-byte boundary: its middle part starts at once.
        const bool floatAligned = isFloatAligned(p);
        const std::uint64_t head = floatAligned ? elementsBeforeBoundary(p, n) : 0;
        for (; i < head; ++i) {
            sum += absolute(loadFloat(p + i));
        }
        const std::uint64_t steps = (n - i) / kSumStep;
        if (steps > 0) {
            sum += floatAligned ? sumAbsEightLanes(p + i, steps) : sumAbsTwoGroups(p + i, steps);
            i += steps * kSumStep;
        }
    }
    for (; i < n; ++i) {
        sum += absolute(loadFloat(p + i));
    }
    return sum;
}

} // namespace OV::BrakkaLibAVX

#pragma once

// Helpers the kernels share: element access that tolerates any address, the split of a buffer at its first 32-byte
// boundary, and the reductions of a vector to one float.

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace OV::BrakkaLibAVX {

inline constexpr std::uint64_t kLanes = 8;
inline constexpr std::uintptr_t kVectorBytes = 32;

// Callers may pass buffers that are not even 4-byte aligned; these compile to single scalar moves.
inline float loadFloat(const float* p) {
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline void storeFloat(float* p, float value) {
    std::memcpy(p, &value, sizeof value);
}

inline bool isVectorAligned(const void* p) {
    return (reinterpret_cast<std::uintptr_t>(p) & (kVectorBytes - 1)) == 0;
}

inline bool isFloatAligned(const void* p) {
    return (reinterpret_cast<std::uintptr_t>(p) & (sizeof(float) - 1)) == 0;
}

// The whole elements that lie before p's first 32-byte boundary, at most n.
inline std::uint64_t elementsBeforeBoundary(const void* p, std::uint64_t n) {
    const std::uintptr_t bytes =
        (kVectorBytes - (reinterpret_cast<std::uintptr_t>(p) & (kVectorBytes - 1))) & (kVectorBytes - 1);
    return std::min<std::uint64_t>(n, bytes / sizeof(float));
}

// Runs scalar(i) for the elements before anchor's first 32-byte boundary and for the remainder, and vector(i) for
// the eight elements from i on in between, sixteen per loop step. The loop visits the elements in rising order, so
// a destination that is the very buffer of an input gives the result of a plain loop.
template <typename Vector, typename Scalar>
inline void forEachStripe(const void* anchor, std::uint64_t n, Vector vector, Scalar scalar) {
    const std::uint64_t head = elementsBeforeBoundary(anchor, n);
    std::uint64_t i = 0;
    for (; i < head; ++i) {
        scalar(i);
    }
    const std::uint64_t pairsEnd = head + ((n - head) & ~(2 * kLanes - 1));
    for (; i < pairsEnd; i += 2 * kLanes) {
        vector(i);
        vector(i + kLanes);
    }
    if (n - i >= kLanes) {
        vector(i);
        i += kLanes;
    }
    for (; i < n; ++i) {
        scalar(i);
    }
}

// |x| by clearing the sign bit.
inline __m256 absolute(__m256 v) {
    return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
}
inline __m128 absolute(__m128 v) {
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}
inline float absolute(float x) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu);
}

inline __m128 lowHalf(__m256 v) {
    return _mm256_castps256_ps128(v);
}
inline __m128 highHalf(__m256 v) {
    return _mm256_extractf128_ps(v, 1);
}

// Lanes (l0, l1, l2, l3) reduced as (l0 + l2) + (l1 + l3).
inline float sumOfLanes(__m128 v) {
    const __m128 pairs = _mm_add_ps(v, _mm_movehl_ps(v, v));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehdup_ps(pairs)));
}

inline float minimumOfLanes(__m256 v) {
    __m128 m = _mm_min_ps(lowHalf(v), highHalf(v));
    m = _mm_min_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_min_ss(m, _mm_movehdup_ps(m)));
}

inline float maximumOfLanes(__m256 v) {
    __m128 m = _mm_max_ps(lowHalf(v), highHalf(v));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_max_ss(m, _mm_movehdup_ps(m)));
}

} // namespace OV::BrakkaLibAVX

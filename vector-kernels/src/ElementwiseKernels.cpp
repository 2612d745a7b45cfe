// The element-wise kernels: every element computed from the inputs at its own index, each single-precision
// operation rounded on its own in the order written (the library is built without contraction into fused
// multiply-adds).

#include "Avx.h"
#include "Kernels.h"

namespace OV::BrakkaLibAVX {

namespace {

inline __m256 load(const float* p) {
    return _mm256_loadu_ps(p);
}
inline void store(float* p, __m256 v) {
    _mm256_storeu_ps(p, v);
}

// dst[i] = op(src[i]) with op given for a vector and for one float.
template <typename VectorOp, typename ScalarOp>
inline void transform(const void* anchor, float* dst, const float* src, std::uint64_t n, VectorOp vectorOp,
                      ScalarOp scalarOp) {
    forEachStripe(
        anchor, n, [&](std::uint64_t i) { store(dst + i, vectorOp(load(src + i))); },
        [&](std::uint64_t i) { storeFloat(dst + i, scalarOp(loadFloat(src + i))); });
}

// a[i] = op(a[i], b[i]).
template <typename VectorOp, typename ScalarOp>
inline void combine(float* a, const float* b, std::uint64_t n, VectorOp vectorOp, ScalarOp scalarOp) {
    forEachStripe(
        a, n, [&](std::uint64_t i) { store(a + i, vectorOp(load(a + i), load(b + i))); },
        [&](std::uint64_t i) { storeFloat(a + i, scalarOp(loadFloat(a + i), loadFloat(b + i))); });
}

// The rounding to the nearest integer, ties to even, that fastExp2Floats needs whatever rounding mode the caller's
// MXCSR holds.
constexpr int kNearestEven = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// The quadratic for d within [-0.5, 0.5]: ((d * 0.248 + 0.708) * d) + 1, which is 1 at 0, 1.416 at 0.5 and 0.708
// at -0.5, so that t(d) * 2^r runs on continuously where r steps up.
constexpr float kExpSquare = std::bit_cast<float>(0x3E7DF3B6u); // 0.248
constexpr float kExpLinear = std::bit_cast<float>(0x3F353F7Du); // 0.708
constexpr int kExponentBias = 127;
constexpr int kMantissaBits = 23;

inline float exp2Element(float x) {
    const __m128 vx = _mm_set_ss(x);
    const __m128 vr = _mm_round_ss(vx, vx, kNearestEven);
    const float d = x - _mm_cvtss_f32(vr);
    float t = d * kExpSquare;
    t = t + kExpLinear;
    t = t * d;
    t = t + 1.0f;
    // The truncating conversion of an integral float is exact; out of range it gives the processor's 0x80000000
    // rather than the undefined behaviour of a C++ cast.
    const std::uint32_t r = static_cast<std::uint32_t>(_mm_cvttss_si32(vr));
    return t * std::bit_cast<float>((r + kExponentBias) << kMantissaBits);
}

inline __m256 exp2Vector(__m256 x) {
    const __m256 r = _mm256_round_ps(x, kNearestEven);
    const __m256 d = _mm256_sub_ps(x, r);
    __m256 t = _mm256_mul_ps(d, _mm256_set1_ps(kExpSquare));
    t = _mm256_add_ps(t, _mm256_set1_ps(kExpLinear));
    t = _mm256_mul_ps(t, d);
    t = _mm256_add_ps(t, _mm256_set1_ps(1.0f));
    // 256-bit integer arithmetic needs AVX2: the exponent is built on the two 128-bit halves.
    const __m256i ri = _mm256_cvttps_epi32(r);
    const __m128i bias = _mm_set1_epi32(kExponentBias);
    const __m128i low = _mm_slli_epi32(_mm_add_epi32(_mm256_castsi256_si128(ri), bias), kMantissaBits);
    const __m128i high = _mm_slli_epi32(_mm_add_epi32(_mm256_extractf128_si256(ri, 1), bias), kMantissaBits);
    const __m256 power = _mm256_castsi256_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(low), high, 1));
    return _mm256_mul_ps(t, power);
}

} // namespace

void scaleFloats(float* p, float s, std::uint64_t n) {
    const __m256 vs = _mm256_set1_ps(s);
    transform(
        p, p, p, n, [vs](__m256 x) { return _mm256_mul_ps(x, vs); }, [s](float x) { return x * s; });
}

void scaleFloatsTo(float* dst, const float* src, float s, std::uint64_t n) {
    const __m256 vs = _mm256_set1_ps(s);
    transform(
        src, dst, src, n, [vs](__m256 x) { return _mm256_mul_ps(x, vs); }, [s](float x) { return x * s; });
}

void offsetFloats(float* p, float s, std::uint64_t n) {
    const __m256 vs = _mm256_set1_ps(s);
    transform(
        p, p, p, n, [vs](__m256 x) { return _mm256_add_ps(x, vs); }, [s](float x) { return x + s; });
}

void addFloats(float* a, const float* b, std::uint64_t n) {
    combine(
        a, b, n, [](__m256 x, __m256 y) { return _mm256_add_ps(x, y); }, [](float x, float y) { return x + y; });
}

void multiplyAddFloats(float* a, const float* b, float s, std::uint64_t n) {
    const __m256 vs = _mm256_set1_ps(s);
    combine(
        a, b, n, [vs](__m256 x, __m256 y) { return _mm256_add_ps(x, _mm256_mul_ps(y, vs)); },
        [s](float x, float y) { return x + y * s; });
}

void multiplyFloats(float* a, const float* b, std::uint64_t n) {
    combine(
        a, b, n, [](__m256 x, __m256 y) { return _mm256_mul_ps(x, y); }, [](float x, float y) { return x * y; });
}

void clipFloats(float* p, std::uint64_t n) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 minusOne = _mm256_set1_ps(-1.0f);
    transform(
        p, p, p, n, [&](__m256 x) { return _mm256_max_ps(minusOne, _mm256_min_ps(x, one)); },
        [](float x) { return std::max(-1.0f, std::min(x, 1.0f)); });
}

void fastExp2Floats(float* p, std::uint64_t n) {
    transform(
        p, p, p, n, [](__m256 x) { return exp2Vector(x); }, [](float x) { return exp2Element(x); });
}

void blendFloats(float* p, const float* c, std::uint64_t n, bool flag) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    if (flag) {
        combine(
            p, c, n, [&](__m256 x, __m256 y) { return _mm256_mul_ps(_mm256_sub_ps(one, _mm256_max_ps(y, zero)), x); },
            [](float x, float y) { return (1.0f - std::max(y, 0.0f)) * x; });
    } else {
        combine(
            p, c, n, [&](__m256 x, __m256 y) { return _mm256_mul_ps(_mm256_add_ps(_mm256_min_ps(y, zero), one), x); },
            [](float x, float y) { return (std::min(y, 0.0f) + 1.0f) * x; });
    }
}

} // namespace OV::BrakkaLibAVX

#pragma once

// The interface of the vector kernel library: an audio engine loads libBrakkaLibAVX.so, calls its one export `init`
// with a table it owns, and from then on calls the kernels through the table.
//
// Every kernel works on 32-bit floats with 256-bit AVX arithmetic; n is an element count. No kernel requires any
// alignment: a 32-byte aligned buffer only makes a kernel faster. The library keeps no state and checks nothing;
// the caller loads it only where the processor has AVX.

#include <cstddef>
#include <cstdint>

namespace OV::BrakkaLibAVX {

// The result of minMaxFloats: returned by value (in xmm0 under the x86-64 calling convention).
struct FloatPair {
    float minimum;
    float maximum;
};

// Owned by the caller, filled by init. The entries after the version are pointer-sized and pointer-aligned, so the
// four bytes after the version are padding that init leaves as the caller put it.
struct VectorKernelTable {
    std::uint32_t version;
    // dst[i] = src[i]; the ranges may overlap in any way.
    void (*copyFloats)(float* dst, const float* src, std::uint64_t n);
    // p[i] = value.
    void (*fillFloats)(float* p, float value, std::uint64_t n);
    // p[i] = p[i] * s.
    void (*scaleFloats)(float* p, float s, std::uint64_t n);
    // dst[i] = src[i] * s.
    void (*scaleFloatsTo)(float* dst, const float* src, float s, std::uint64_t n);
    // p[i] = p[i] + s.
    void (*offsetFloats)(float* p, float s, std::uint64_t n);
    // a[i] = a[i] + b[i].
    void (*addFloats)(float* a, const float* b, std::uint64_t n);
    // a[i] = a[i] + b[i] * s, the product rounded before the addition (never fused).
    void (*multiplyAddFloats)(float* a, const float* b, float s, std::uint64_t n);
    // a[i] = a[i] * b[i].
    void (*multiplyFloats)(float* a, const float* b, std::uint64_t n);
    // p[i] = max(-1, min(p[i], 1)).
    void (*clipFloats)(float* p, std::uint64_t n);
    // p[i] = about 2 to the power p[i], for p[i] within [-126, 127].
    void (*fastExp2Floats)(float* p, std::uint64_t n);
    // flag true: p[i] = (1 - max(c[i], 0)) * p[i]; flag false: p[i] = (min(c[i], 0) + 1) * p[i].
    void (*blendFloats)(float* p, const float* c, std::uint64_t n, bool flag);
    // (smallest, largest) of src[0..n); (0, 0) for n = 0.
    FloatPair (*minMaxFloats)(const float* src, std::uint64_t n);
    // Largest |p[i]|, 0 for n = 0.
    float (*peakAbsFloats)(const float* p, std::uint64_t n);
    // Largest of all |a[i]| and |b[i]|, 0 for n = 0.
    float (*peakAbsFloats2)(const float* a, const float* b, std::uint64_t n);
    // Sum of |p[i]| in single precision, 0 for n = 0.
    float (*sumAbsFloats)(const float* p, std::uint64_t n);
};

inline constexpr std::uint32_t kVectorKernelTableVersion = 1;

static_assert(offsetof(VectorKernelTable, copyFloats) == 8 && offsetof(VectorKernelTable, sumAbsFloats) == 120 &&
              sizeof(VectorKernelTable) == 128);

} // namespace OV::BrakkaLibAVX

// Fills the table: the version (1) and the fifteen kernels, nothing else. Returns true; may be called any number
// of times.
extern "C" bool init(OV::BrakkaLibAVX::VectorKernelTable* table);

/*
 * Declares the kernels that init puts in the table; n counts floats, not bytes, and results go to
 * a buffer or are returned.
 */
#pragma once

// The fifteen kernels of the table, in its order. Hidden: the library exports init alone.

#include "BrakkaLibAVX/VectorKernelTable.h"

#include <cstdint>

namespace OV::BrakkaLibAVX {

void copyFloats(float* dst, const float* src, std::uint64_t n);
void fillFloats(float* p, float value, std::uint64_t n);
void scaleFloats(float* p, float s, std::uint64_t n);
void scaleFloatsTo(float* dst, const float* src, float s, std::uint64_t n);
void offsetFloats(float* p, float s, std::uint64_t n);
void addFloats(float* a, const float* b, std::uint64_t n);
void multiplyAddFloats(float* a, const float* b, float s, std::uint64_t n);
void multiplyFloats(float* a, const float* b, std::uint64_t n);
void clipFloats(float* p, std::uint64_t n);
// No clamping: x must round to -126..127. For 2.5, r = 2 and d = 0.5 give 1.416 * 4 = 5.664.
void fastExp2Floats(float* p, std::uint64_t n);
// With flag, c = 0.25 scales p by 0.75 and negatives leave it; without, c = -0.25 does and
// positives leave it.
void blendFloats(float* p, const float* c, std::uint64_t n, bool flag);
FloatPair minMaxFloats(const float* src, std::uint64_t n);
float peakAbsFloats(const float* p, std::uint64_t n);
float peakAbsFloats2(const float* a, const float* b, std::uint64_t n);
float sumAbsFloats(const float* p, std::uint64_t n);

} // namespace OV::BrakkaLibAVX

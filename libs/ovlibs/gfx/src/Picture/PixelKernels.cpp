/*
 * Runs the pixel rules of the header over arrays, and holds the one rule that works on a single
 * pixel with a straight result. The loops keep no state and treat pixels independently, which lets
 * them be vectorised. Callers supply valid lengths, index tables and weights, as nothing is
 * checked here.
 */
#include "PixelKernels.h"

#include <initializer_list>

// The same loop for the x86-64 levels with 512-bit and 256-bit vectors, for SSE4.2 (which multiplies 32-bit lanes)
// and for the baseline; the loader picks the best the processor has. Other architectures, and the sanitizer
// builds, build the plain loop.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&               \
    !defined(__SANITIZE_THREAD__)
#define OV_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "arch=x86-64-v2", "default")))
#define OV_AVX2_VECTORS __attribute__((target_clones("avx2", "arch=x86-64-v2", "default")))
#else
#define OV_WIDE_VECTORS
#define OV_AVX2_VECTORS
#endif

namespace OV::UIA::Kernels {

// Unlike compositeOver(), this divides the colour by the resulting alpha. 0x80FF0000 over
// 0xFF0000FF gives 0xFF80007F.
std::uint32_t blendPixelStraight(std::uint32_t colour, std::uint32_t destination) {
    const std::uint32_t as = alphaOf(colour);
    if (as == 255) {
        return colour;
    }
    const std::uint32_t ad = alphaOf(destination);
    const std::uint32_t ao = as + ((255 - as) * ad + 127) / 255;
    // Happens only when both alphas are 0, and keeps the divisions below from dividing by zero.
    if (ao == 0) {
        return 0;
    }
    const std::uint32_t destinationWeight = ad * (255 - as);
    std::uint32_t result = (ao > 255 ? 255u : ao) << 24;
    for (const int shift : {16, 8, 0}) {
        std::uint32_t value =
            (channel(colour, shift) * as + ao / 2 + (channel(destination, shift) * destinationWeight + 127) / 255) / ao;
        // Rounding can overshoot: white at alpha 100 over white at alpha 2 gives ao 101 and a
        // value of 256, which would spill into the next channel.
        if (value > 255) {
            value = 255;
        }
        result |= value << shift;
    }
    return result;
}

OV_WIDE_VECTORS void compositeColourRun(std::uint32_t* destination, std::size_t n, std::uint32_t colour) {
    for (std::size_t i = 0; i < n; ++i) {
        destination[i] = compositeOver(colour, destination[i]);
    }
}

OV_WIDE_VECTORS void compositeRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        destination[i] = compositeOver(source[i], destination[i]);
    }
}

OV_AVX2_VECTORS void blendRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        destination[i] = blendUsingAlpha(source[i], destination[i]);
    }
}

OV_AVX2_VECTORS void dyeRun(std::uint32_t* destination, const std::uint32_t* mask, std::size_t n, std::uint32_t dye) {
    for (std::size_t i = 0; i < n; ++i) {
        destination[i] = dyeUsingAlphaMask(mask[i], destination[i], dye);
    }
}

// Flips the colour bits and leaves alpha alone, so a second call restores the run: 0x80102030
// becomes 0x80EFDFCF.
void invertRun(std::uint32_t* destination, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        destination[i] ^= 0x00FFFFFFu;
    }
}

// __restrict promises that out overlaps no input; breaking that is undefined behaviour. Each index
// must lie inside in.
OV_AVX2_VECTORS void gatherRun(std::uint32_t* __restrict out, const std::uint32_t* __restrict in,
                               const std::int32_t* __restrict index, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = in[index[i]];
    }
}

// a and b are only read, so they may be the same row. w runs from 0, which gives a exactly, to
// 256, which gives b.
OV_AVX2_VECTORS void lerpRun(std::uint32_t* __restrict out, const std::uint32_t* __restrict a,
                             const std::uint32_t* __restrict b, std::uint32_t w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = lerpPixel(a[i], b[i], w);
    }
}

// Both index tables and the weights need n entries, with weights from 0 to 256.
OV_AVX2_VECTORS void lerpGatherRun(std::uint32_t* __restrict out, const std::uint32_t* __restrict in,
                                   const std::int32_t* __restrict first, const std::int32_t* __restrict second,
                                   const std::uint32_t* __restrict weight, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = lerpPixel(in[first[i]], in[second[i]], weight[i]);
    }
}

} // namespace OV::UIA::Kernels

#pragma once

// The per-pixel rules of the pictures and their run loops. Pixels are 0xAARRGGBB with straight colour. The run
// loops treat each pixel as one 32-bit lane so that the compiler vectorises them; PixelKernels.cpp is built with
// full optimisation for that reason.

#include <cstddef>
#include <cstdint>

namespace OV::UIA::Kernels {

constexpr std::uint32_t alphaOf(std::uint32_t pixel) {
    return pixel >> 24;
}
constexpr std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

// x / 255 to the nearest integer, for 0 <= x <= 65025.
constexpr std::uint32_t div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// n / 65025 to the nearest integer, for n below 2^24. The quotient estimate (x + x / 128) / 65536 is never above
// the true quotient and at most one below, and q * 65025 is formed from shifts, so every lane stays in 32 bits.
constexpr std::uint32_t nearestDiv65025(std::uint32_t n) {
    const std::uint32_t x = n + 32512;
    const std::uint32_t q = (x + (x >> 7)) >> 16;
    const std::uint32_t rest = x - ((q << 16) - (q << 9) + q);
    return q + (rest >= 65025 ? 1u : 0u);
}

// Porter-Duff over of a straight source onto a straight destination, with the colour stored premultiplied:
// colour = nearest((As * S + D * Ad * (255 - As) / 255) / 255), alpha = As + (255 - As) * Ad / 255 rounded.
constexpr std::uint32_t compositeOver(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t as = alphaOf(source);
    const std::uint32_t ad = alphaOf(destination);
    const std::uint32_t t = ad * (255 - as);
    const std::uint32_t rounded = t + 128;
    const std::uint32_t ao = as + ((rounded + (rounded >> 8)) >> 8);
    const std::uint32_t sourceWeight = as * 255;
    const std::uint32_t r = nearestDiv65025(channel(source, 16) * sourceWeight + channel(destination, 16) * t);
    const std::uint32_t g = nearestDiv65025(channel(source, 8) * sourceWeight + channel(destination, 8) * t);
    const std::uint32_t b = nearestDiv65025(channel(source, 0) * sourceWeight + channel(destination, 0) * t);
    return (ao << 24) | (r << 16) | (g << 8) | b;
}

// The colour weighed by k / 255 against the destination's colour; the destination's alpha stays.
constexpr std::uint32_t mixColour(std::uint32_t colour, std::uint32_t destination, std::uint32_t k) {
    const std::uint32_t inverse = 255 - k;
    const std::uint32_t r = div255(channel(colour, 16) * k + channel(destination, 16) * inverse);
    const std::uint32_t g = div255(channel(colour, 8) * k + channel(destination, 8) * inverse);
    const std::uint32_t b = div255(channel(colour, 0) * k + channel(destination, 0) * inverse);
    return (destination & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The blend rule: the source weighed by its own and the destination's alpha.
constexpr std::uint32_t blendUsingAlpha(std::uint32_t source, std::uint32_t destination) {
    return mixColour(source, destination, div255(alphaOf(source) * alphaOf(destination)));
}

// The dye rule: the dye colour weighed by the mask's alpha and its own.
constexpr std::uint32_t dyeUsingAlphaMask(std::uint32_t mask, std::uint32_t destination, std::uint32_t dye) {
    return mixColour(dye, destination, div255(alphaOf(mask) * alphaOf(dye)));
}

// Two pixels weighed by (256 - w) / 256 and w / 256, all four channels, rounded to the nearest. Blue and red are
// weighed in one 32-bit value and green and alpha in another, so that no channel's sum reaches the next one.
constexpr std::uint32_t lerpPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t inverse = 256 - w;
    const std::uint32_t blueRed =
        (((a & 0x00FF00FFu) * inverse + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t greenAlpha =
        (((a >> 8) & 0x00FF00FFu) * inverse + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
    return blueRed | greenAlpha;
}

// Over with a straight (un-premultiplied) result, the rule of single pixels and lines.
std::uint32_t blendPixelStraight(std::uint32_t colour, std::uint32_t destination);

// Run loops over n pixels. Source and destination may be the same run but must not overlap otherwise. Each loop
// is built for several instruction sets and the processor's best one is chosen when the program loads.
void compositeColourRun(std::uint32_t* destination, std::size_t n, std::uint32_t colour);
void compositeRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t n);
void blendRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t n);
void dyeRun(std::uint32_t* destination, const std::uint32_t* mask, std::size_t n, std::uint32_t dye);
void invertRun(std::uint32_t* destination, std::size_t n);

// Resizing loops; the output never overlaps the inputs.
// out[i] = in[index[i]]
void gatherRun(std::uint32_t* out, const std::uint32_t* in, const std::int32_t* index, std::size_t n);
// out[i] = lerpPixel(a[i], b[i], w)
void lerpRun(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w, std::size_t n);
// out[i] = lerpPixel(in[first[i]], in[second[i]], weight[i])
void lerpGatherRun(std::uint32_t* out, const std::uint32_t* in, const std::int32_t* first, const std::int32_t* second,
                   const std::uint32_t* weight, std::size_t n);

} // namespace OV::UIA::Kernels

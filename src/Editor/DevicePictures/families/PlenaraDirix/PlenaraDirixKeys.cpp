#include "PlenaraDirix/PlenaraDirixKeys.h"

#include "OV/UIA/Picture.h"

#include <algorithm>

namespace OV::PlenaraDirixKeys {

namespace {

constexpr int kHighestNote = 127;
constexpr int kNotesPerOctave = 12;
// The light guide's rows and the rows the veil and tint leave alone at the top and bottom.
constexpr std::int32_t kGuideFirstRow = 1;
constexpr std::int32_t kGuideLastRow = 7;
constexpr std::int32_t kBodyFirstRow = 9;
constexpr std::int32_t kBodyBottomRows = 6;
constexpr std::int32_t kMarkerRows = 4;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr std::uint32_t kVeilOpacity = 217;
constexpr std::uint32_t kTintOpacity = 52;
constexpr std::uint32_t kWhite = 255;

constexpr std::uint32_t alphaOf(std::uint32_t pixel) {
    return pixel >> 24;
}
constexpr std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Over an opaque pixel: each channel mixes in 256ths, the source weighing its opacity.
std::uint32_t mixOpaque(std::uint32_t pixel, std::uint32_t colour, std::uint32_t opacity) {
    std::uint32_t out = 0xFF000000;
    for (const int shift : {16, 8, 0})
        out |= (((256 - opacity) * channel(pixel, shift) + opacity * channel(colour, shift)) / 256) << shift;
    return out;
}

// Over a pixel with alpha: source-over with straight colours; the alpha rounded to the nearest whole number and
// each channel the mean of source and pixel weighted by their shares of it.
std::uint32_t mixStraight(std::uint32_t pixel, std::uint32_t colour, std::uint32_t opacity) {
    const std::uint32_t a = alphaOf(pixel);
    const std::uint32_t alpha = opacity + (a * (kWhite - opacity) + kWhite / 2) / kWhite;
    const std::uint32_t source = opacity * kWhite;
    const std::uint32_t below = a * (kWhite - opacity);
    const std::uint32_t total = source + below;
    std::uint32_t out = std::min(alpha, kWhite) << 24;
    for (const int shift : {16, 8, 0}) {
        const std::uint32_t mean =
            (channel(colour, shift) * source + channel(pixel, shift) * below + total / 2) / total;
        out |= std::min(mean, kWhite) << shift;
    }
    return out;
}

std::uint32_t mix(std::uint32_t pixel, std::uint32_t colour, std::uint32_t opacity) {
    return alphaOf(pixel) == kWhite ? mixOpaque(pixel, colour, opacity) : mixStraight(pixel, colour, opacity);
}

} // namespace

KeyType keyTypeOfNote(int note, int keyCount) {
    if (note == 0)
        return KeyType::WhiteLeftMost;
    if (note == kHighestNote)
        return KeyType::WhiteRightMost;
    switch (note % kNotesPerOctave) {
    case 0:
    case 5:
        return KeyType::WhiteR;
    case 4:
    case 11:
        return KeyType::WhiteL;
    case 2:
    case 7:
    case 9:
        return note == keyCount - 1 ? KeyType::WhiteL : KeyType::WhiteB;
    default:
        return KeyType::Black;
    }
}

void growScratch(UIA::Picture& scratch, const UIA::Picture& key) {
    const std::int32_t width = std::max(scratch.width(), key.width());
    const std::int32_t height = std::max(scratch.height(), key.height());
    if (width != scratch.width() || height != scratch.height()) {
        scratch.setSize(width, height, true);
        scratch.setKind(UIA::kPictureTransparent);
    }
}

void renderKey(UIA::Picture& scratch, const UIA::Picture& key, KeyType type, const KeyLook& look, std::int32_t scale) {
    growScratch(scratch, key);
    scratch.fill(0);
    // A plain copy of the key's pixels, alpha and all: the rules below read them as the picture holds them.
    const std::size_t keyStride = static_cast<std::size_t>(key.width());
    for (std::int32_t row = 0; row < key.height(); ++row)
        std::copy_n(key.pixels() + static_cast<std::size_t>(row) * keyStride, keyStride,
                    scratch.pixels() + static_cast<std::size_t>(row) * static_cast<std::size_t>(scratch.width()));

    const std::uint32_t guide = look.grey ? kGreyGuide : (look.colour | 0xFF000000);
    const std::uint32_t tint = look.grey ? (kGreyGuide & 0xFFFFFF) : (look.colour & 0xFFFFFF);
    const bool body = look.tint || look.grey;
    // The drawn part of the scratch is the key's own: the marker lies on the key's last rows.
    const std::int32_t width = std::min(key.width(), scratch.width());
    const std::int32_t height = std::min(key.height(), scratch.height());
    // The rows and columns the rules name are the scale-1 picture's; a picture drawn for a larger scale has each
    // of them that many times.
    const std::int32_t markerRow = height - kMarkerRows * scale;
    const std::int32_t bodyLastRow = key.height() - kBodyBottomRows * scale;
    const std::int32_t guideFirstRow = kGuideFirstRow * scale;
    const std::int32_t guideLastRow = (kGuideLastRow + 1) * scale - 1;
    const std::int32_t bodyFirstRow = kBodyFirstRow * scale;
    const std::int32_t firstColumn = type == KeyType::WhiteLeftMost ? scale : 0;
    const std::int32_t endColumn = type == KeyType::WhiteRightMost ? width - scale : width;
    std::uint32_t* const pixels = scratch.pixels();
    const std::size_t stride = static_cast<std::size_t>(scratch.width());
    for (std::int32_t row = 0; row < height; ++row) {
        std::uint32_t* const line = pixels + static_cast<std::size_t>(row) * stride;
        if (row >= guideFirstRow && row <= guideLastRow) {
            for (std::int32_t column = 0; column < width; ++column)
                if (line[column] == kOpaqueWhite)
                    line[column] = guide;
            continue;
        }
        if (look.marker && row >= markerRow) {
            std::fill(line, line + width, kMarkerColour);
            continue;
        }
        if (!body || row < bodyFirstRow || row > bodyLastRow)
            continue;
        for (std::int32_t column = firstColumn; column < endColumn; ++column) {
            std::uint32_t pixel = line[column];
            if (alphaOf(pixel) == 0)
                continue;
            if (look.grey)
                pixel = mix(pixel, kOpaqueWhite, kVeilOpacity);
            if (look.tint)
                pixel = mix(pixel, tint, kTintOpacity);
            line[column] = pixel;
        }
    }
}

} // namespace OV::PlenaraDirixKeys

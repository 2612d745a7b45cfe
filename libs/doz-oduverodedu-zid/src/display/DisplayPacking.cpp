/*
 * Rounds drawing rectangles to the byte layout of a pixel format, packs picture pixels into 1-bit
 * or grey bytes, and finds the box in which two pictures differ. The packers check the size of the
 * output before writing and answer the number of bytes written, with 0 for an empty rectangle or
 * one that does not fit. Pixels are read through pixelAt, so a rectangle may reach past the
 * picture. The mono packers add the picture's origin to the rectangle's coordinates; the grey
 * packer and the difference functions work in picture coordinates directly.
 */
#include "OV/QHL2/DisplayPacking.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace OV::QHL2 {

namespace {

// Rounding is done in 64 bits and clamped here, so an edge near the int32_t limits stops at the
// limit instead of wrapping to the other sign.
int32_t saturate(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Towards minus infinity, also for negative values.
int64_t floorTo(int64_t value, int64_t step) {
    // The remainder takes the sign of value, so a negative one needs a further step down: for -3
    // and 8 it is -3, and -3 + 3 - 8 gives -8.
    const int64_t remainder = value % step;
    return remainder < 0 ? value - remainder - step : value - remainder;
}

int64_t ceilTo(int64_t value, int64_t step) {
    const int64_t down = floorTo(value, step);
    return down == value ? value : down + step;
}

// Flooring first makes the division exact: -3 by 8 gives -1, where plain division would give 0.
int64_t floorDiv(int64_t value, int64_t step) {
    return floorTo(value, step) / step;
}

// Only the low two bits of channel count, so the shift is 0, 8, 16 or 24 and stays below the
// pixel's width.
uint32_t channelShift(uint32_t channel) {
    return 8 * (channel & 3);
}

// A pixel by picture coordinates (px, py); 0 outside the picture.
uint32_t pixelAt(const UIA::Picture& picture, int64_t px, int64_t py) {
    if (px < 0 || py < 0 || px >= picture.width() || py >= picture.height() || !picture.pixels())
        return 0;
    return picture.pixels()[py * picture.width() + px];
}

uint8_t channelAt(const UIA::Picture& picture, int64_t px, int64_t py, uint32_t shift) {
    return static_cast<uint8_t>(pixelAt(picture, px, py) >> shift);
}

// The 1-bit formats: a dark pixel is a set bit.
bool isDark(const UIA::Picture& picture, int64_t px, int64_t py, uint32_t shift) {
    // Only the channel's top bit decides: values 0 to 127 are dark. A pixel outside the picture
    // reads as 0 and therefore is dark too.
    return (channelAt(picture, px, py, shift) & 0x80) == 0;
}

} // namespace

void Rect::alignForFormat(uint32_t pixelFormat) {
    if (pixelFormat == 0) {
        // Format 0 stacks eight rows in a byte, so the vertical edges move outwards to multiples
        // of 8; format 1 below does the same with columns.
        y0 = saturate(floorTo(y0, 8));
        y1 = saturate(ceilTo(y1, 8));
    } else if (pixelFormat == 1) {
        x0 = saturate(floorTo(x0, 8));
        x1 = saturate(ceilTo(x1, 8));
    } else if ((pixelFormat >= 24 && pixelFormat <= 33) || pixelFormat == 96 || pixelFormat == 97) {
        // Pixel pairs need an even left edge and an even width. The left edge moves first because
        // the width is measured from it: 3..7 becomes 2..7, then 2..8.
        if (x0 & 1)
            x0 = saturate(int64_t(x0) - 1);
        if ((int64_t(x1) - x0) & 1)
            x1 = saturate(int64_t(x1) + 1);
    }
}

uint32_t Rect::alignToPages() {
    // The rectangle 0, 0, 128, 64 already lies on multiples of 8. Others grow vertically only:
    // rows 3..12 become 0..16, which at width 128 makes 16 * 128 / 8 = 256 bytes.
    if (!(x0 == 0 && y0 == 0 && x1 == 128 && y1 == 64)) {
        y0 = saturate(floorTo(y0, 8));
        y1 = saturate(ceilTo(y1, 8));
    }
    const int64_t bytes = (int64_t(y1) - y0) * (int64_t(x1) - x0) / 8;
    return static_cast<uint32_t>(std::clamp<int64_t>(bytes, 0, std::numeric_limits<uint32_t>::max()));
}

std::size_t packGrey3In16(int mode, const UIA::Picture& picture, uint32_t channel, const Rect& rect,
                          std::span<uint8_t> out) {
    if (rect.isEmpty())
        return 0;
    const int64_t width = int64_t(rect.x1) - rect.x0;
    const int64_t height = int64_t(rect.y1) - rect.y0;
    const uint32_t shift = channelShift(channel);
    // Mode 2 writes one whole channel byte per pixel.
    if (mode == 2) {
        if (uint64_t(width * height) > out.size())
            return 0;
        std::size_t n = 0;
        for (int64_t py = rect.y0; py < rect.y1; ++py)
            for (int64_t px = rect.x0; px < rect.x1; ++px)
                out[n++] = channelAt(picture, px, py, shift);
        return n;
    }
    // Mode 1 reads columns in threes, so both edges must be multiples of 3; this also makes the
    // size, two bytes per three pixels, exact.
    if (mode != 1 || floorTo(rect.x0, 3) != rect.x0 || floorTo(rect.x1, 3) != rect.x1 ||
        uint64_t(width * height * 2 / 3) > out.size())
        return 0;
    std::size_t n = 0;
    for (int64_t py = rect.y0; py < rect.y1; ++py) {
        for (int64_t px = rect.x0; px < rect.x1; px += 3) {
            const uint8_t a = channelAt(picture, px, py, shift);
            const uint8_t b = channelAt(picture, px + 1, py, shift);
            const uint8_t c = channelAt(picture, px + 2, py, shift);
            // Three 5-bit values share two bytes as aaaaabbb bb0ccccc, with b split across them.
            // For a = 0xFF, b = 0x98, c = 0x08 the bytes are 0xFC and 0xC1.
            out[n++] = static_cast<uint8_t>((a & 0xF8) | (b >> 5));
            out[n++] = static_cast<uint8_t>((((b >> 3) & 3) << 6) | (c >> 3));
        }
    }
    return n;
}

std::size_t packMonoRows(const UIA::Picture& picture, uint32_t channel, const Rect& rect, std::span<uint8_t> out) {
    if (rect.isEmpty())
        return 0;
    // Whole bytes only: a width of 20 gives 2 bytes and leaves out the last four columns, unless
    // alignForFormat has widened the rectangle.
    const int64_t bytesPerRow = (int64_t(rect.x1) - rect.x0) / 8;
    const int64_t height = int64_t(rect.y1) - rect.y0;
    if (uint64_t(bytesPerRow * height) > out.size())
        return 0;
    const uint32_t shift = channelShift(channel);
    const UIA::PicturePoint origin = picture.origin();
    std::size_t n = 0;
    for (int64_t y = rect.y0; y < rect.y1; ++y) {
        const int64_t py = y + origin.y;
        for (int64_t column = 0; column < bytesPerRow; ++column) {
            const int64_t px = rect.x0 + 8 * column + origin.x;
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // The leftmost pixel goes to the highest bit.
                if (isDark(picture, px + bit, py, shift))
                    byte |= static_cast<uint8_t>(0x80 >> bit);
            }
            out[n++] = byte;
        }
    }
    return n;
}

std::size_t packMonoPages(const UIA::Picture& picture, uint32_t channel, const Rect& rect, std::span<uint8_t> out) {
    if (rect.isEmpty())
        return 0;
    // Both edges round down to a page of eight rows. Rows 3..12 therefore pack page 0 alone, rows
    // 0 to 7; aligning the rectangle first keeps the lower rows.
    const int64_t firstPage = floorDiv(rect.y0, 8);
    const int64_t endPage = floorDiv(rect.y1, 8);
    const int64_t width = int64_t(rect.x1) - rect.x0;
    if (endPage <= firstPage || uint64_t((endPage - firstPage) * width) > out.size())
        return 0;
    const uint32_t shift = channelShift(channel);
    const UIA::PicturePoint origin = picture.origin();
    std::size_t n = 0;
    for (int64_t page = firstPage; page < endPage; ++page) {
        for (int64_t x = rect.x0; x < rect.x1; ++x) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // The top row of a page goes to the lowest bit, and the bytes run along the
                // columns before the next page starts.
                if (isDark(picture, x + origin.x, 8 * page + bit + origin.y, shift))
                    byte |= static_cast<uint8_t>(1u << bit);
            }
            out[n++] = byte;
        }
    }
    return n;
}

// False has two cases: for different sizes out is left untouched, for equal pictures it receives
// the inverted starting box.
bool differenceBounds(const UIA::Picture& previous, const UIA::Picture& picture, Rect& out) {
    if (previous.width() != picture.width() || previous.height() != picture.height())
        return false;
    const int32_t width = picture.width();
    const int32_t height = picture.height();
    // Starts inverted so that the first differing row sets every edge through min and max.
    Rect box{width, height, 0, 0};
    bool differs = false;
    if (width > 0 && height > 0 && picture.pixels() && previous.pixels()) {
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* a = previous.pixels() + std::size_t(y) * width;
            const uint32_t* b = picture.pixels() + std::size_t(y) * width;
            if (std::memcmp(a, b, std::size_t(width) * sizeof(uint32_t)) == 0)
                continue;
            int32_t first = 0;
            // Neither this scan nor the one from the right needs a bound, since memcmp has shown
            // that the row holds a differing pixel.
            while (a[first] == b[first])
                ++first;
            int32_t last = width - 1;
            while (a[last] == b[last])
                --last;
            box.x0 = std::min(box.x0, first);
            box.x1 = std::max(box.x1, last + 1);
            box.y0 = std::min(box.y0, y);
            // Rows come in rising order, so the latest differing row is the lowest and no max is
            // needed.
            box.y1 = y + 1;
            differs = true;
        }
    }
    out = box;
    return differs;
}

bool changedRegion(UIA::Picture& stored, const UIA::Picture& picture, Rect& out, bool update) {
    if (!differenceBounds(stored, picture, out))
        return false;
    // Copying just the box makes stored equal to picture, as everything outside it already
    // matches. Without update, stored remains the base for the next comparison.
    if (update) {
        const std::size_t width = std::size_t(picture.width());
        for (int32_t y = out.y0; y < out.y1; ++y) {
            const std::size_t row = std::size_t(y) * width;
            std::memcpy(stored.pixels() + row + out.x0, picture.pixels() + row + out.x0,
                        std::size_t(out.x1 - out.x0) * sizeof(uint32_t));
        }
    }
    return true;
}

} // namespace OV::QHL2

#pragma once

// Device-screen pixel packing: how a rectangle of a 32-bit picture becomes the bytes of a device screen.
//
// Pixel-format codes: 0 one bit per pixel in pages of eight rows (a byte is a column of eight pixels, bit 0 the top
// row); 1 one bit per pixel in rows (a byte is eight pixels of a row, the leftmost in bit 7); 16-23 32-bit colour
// and 24-33 16-bit colour in various byte orders; 80, 96 and 97 the run-encoded forms of 16, 32 and 33 (bit 0x40 is
// the run flag). The grey screens take three pixels in 16 bits and have no code of their own here.
//
// In the 1-bit formats a pixel is dark (bit 1) when the top bit of its selected channel byte is 0. The channel
// selects a byte of the 0xAARRGGBB pixel: 0 blue, 1 green, 2 red, 3 alpha.
//
// Every packer and encoder writes into a buffer the caller gives, never past its end, and never reads outside the
// picture: pixels outside it read as 0.

#include "OV/UIA/Picture.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::QHL2 {

// A rectangle of picture pixels; x1 and y1 are exclusive.
struct Rect : UIA::PictureRect {
    constexpr Rect() = default;
    constexpr Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : UIA::PictureRect{left, top, right, bottom} {}
    constexpr Rect(const UIA::PictureRect& rect) : UIA::PictureRect(rect) {}

    // Widens the rectangle for a pixel format: code 0 to whole pages of eight rows, code 1 to whole bytes of eight
    // columns, the 16-bit formats (24-33, 96, 97) to an even x and an even width; other codes leave it unchanged.
    void alignForFormat(uint32_t pixelFormat);
    // For the page format: widens the rows to whole pages of eight unless the rectangle is exactly the 128 x 64
    // screen, and answers the byte count of the packed pages, (y1 - y0) * (x1 - x0) / 8.
    uint32_t alignToPages();
};

// Three grey pixels in 16 bits (mode 1): for the channel values a, b, c of three neighbours starting at a column
// divisible by three, byte 0 = (a & 0xF8) | (b >> 5), byte 1 = ((b >> 3) & 3) << 6 | (c >> 3). Mode 2 writes one
// byte per pixel. Reads picture pixels directly (the origin is not applied). Answers the bytes written: mode 1
// width * height * 2 / 3, and 0 for another mode, for x0 or x1 not divisible by 3 in mode 1, or when out is
// too small.
std::size_t packGrey3In16(int mode, const UIA::Picture& picture, uint32_t channel, const Rect& rect,
                          std::span<uint8_t> out);

// One bit per pixel, eight pixels of a row per byte, rows one after the other: (x1 - x0) / 8 bytes per row.
// Reads at drawing coordinates (the origin applied). 0 when out is too small.
std::size_t packMonoRows(const UIA::Picture& picture, uint32_t channel, const Rect& rect, std::span<uint8_t> out);

// One bit per pixel in pages of eight rows: for each page from y0 / 8 to y1 / 8 - 1 one byte per column, bit k
// from row 8 * page + k. Reads at drawing coordinates (the origin applied). 0 when out is too small.
std::size_t packMonoPages(const UIA::Picture& picture, uint32_t channel, const Rect& rect, std::span<uint8_t> out);

// Compares two pictures pixel by pixel. False when their sizes differ (both stay as they are). Otherwise out
// becomes the bounding box of the differing pixels ((width, height, 0, 0) when none differs), with update set the
// differing pixels of picture are copied into stored, and the answer is whether any pixel differed.
bool changedRegion(UIA::Picture& stored, const UIA::Picture& picture, Rect& out, bool update);
// The same comparison without the copy.
bool differenceBounds(const UIA::Picture& previous, const UIA::Picture& picture, Rect& out);

// The colour encoders. A region is read at drawing coordinates (the origin applied) and must lie inside the picture.
// The cursor points at where the bytes go; capacity counts the bytes available from it. On true the cursor stands
// after the bytes written; on false it is where it was.
namespace PixelEncoder {

// Writes one pixel in the format code & 0xBF (16-23: four bytes, 24-33: two bytes, high byte first) and advances
// the cursor; other codes write nothing. The caller makes room for four bytes.
void writePixel(uint32_t pixel, uint32_t pixelFormat, uint8_t*& cursor);
// count pixels as writePixel writes them one by one, converted many at a time.
void writePixels(const uint32_t* pixels, std::size_t count, uint32_t pixelFormat, uint8_t*& cursor);
// Converts count pixels to out as writePixels does (count times the format's pixel bytes).
using RowConverter = void (*)(uint8_t* out, const uint32_t* pixels, std::size_t count);
// The converter writePixels uses for a code (& 0xBF) of 16, 32 or 33, chosen once for this machine, for a caller
// that converts many short rows; null for the other codes (writePixels goes pixel by pixel there).
RowConverter rowConverter(uint32_t pixelFormat);
// Converts one row cut into strips as writePixels does: strip s, stripWidth pixels from pixels + s * stripWidth (the
// last strip what is left of count), goes to outs[s]; outs holds one place per strip.
using StripConverter = void (*)(std::span<uint8_t* const> outs, const uint32_t* pixels, std::size_t stripWidth,
                                std::size_t count);
// The strip converter for the codes rowConverter has one for, chosen once for this machine; null for the others.
StripConverter stripConverter(uint32_t pixelFormat);

// The region in the device format: codes 96 and 97 run-encoded in pixel pairs (against the previous picture when
// one is given), code 80 run-encoded pixel by pixel, 16-33 every pixel padded with zeros to a multiple of four
// bytes. False for the 1-bit formats, unknown codes, a region that does not fit the capacity, and for the run
// formats when nothing differs from the previous picture.
bool encodeRegion(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity, const UIA::Picture* previous = nullptr);

// The run encoders: a stream of 32-bit units, each a command byte and a 24-bit big-endian count: 0x00 n literal
// units follow, 0x01 n the one unit that follows repeats n times, 0x02 n units are unchanged and skipped, 0x03 0
// the end. A unit is a pixel pair (the pair encoders, x and width even) or one pixel (the "2" encoders). Three or
// more equal units become a repeat; two or more unchanged units in a row become a skip, also across a row's end.
bool encodeRuns(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixelFormat,
                uint8_t*& cursor, std::size_t capacity);
bool encodeRunsDiff(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity, const UIA::Picture& previous);
bool encodeRuns2(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixelFormat,
                 uint8_t*& cursor, std::size_t capacity);
bool encodeRunsDiff2(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity, const UIA::Picture& previous);

} // namespace PixelEncoder

// The colour frame of the 480 x 272 colour screens: a 16-byte header, the encoded region, and a closing word
// 0x40 0x00 screen 0x00. Header fields are big-endian.
struct ColourFrame {
    static constexpr std::size_t kMarkerOffset = 0; // 0x84 0x00
    static constexpr std::size_t kScreenOffset = 2;
    static constexpr std::size_t kFormatOffset = 3;
    static constexpr std::size_t kReservedOffset = 4; // 32 bits, always 0
    static constexpr std::size_t kXOffset = 8;
    static constexpr std::size_t kYOffset = 10;
    static constexpr std::size_t kWidthOffset = 12;
    static constexpr std::size_t kHeightOffset = 14;
    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kClosingSize = 4;
    static constexpr uint8_t kMarker = 0x84;
    static constexpr uint8_t kClosing = 0x40;
    // A frame buffer holds this much beyond the pixel bytes it is sized for; the encoder may use all of the
    // buffer but kReserve bytes, which leaves the header and the closing word their room.
    static constexpr std::size_t kSlack = 80;
    static constexpr std::size_t kReserve = 24;

    // The buffer the client's upload sizes for a rectangle: two bytes per pixel plus the slack.
    static constexpr std::size_t uploadBufferSize(int32_t width, int32_t height) {
        return std::size_t(width) * std::size_t(height) * 2 + kSlack;
    }
};

// Builds the colour frame of rect (already aligned for the format) into frame: header, PixelEncoder::encodeRegion
// from offset 16 with the capacity frame.size() - 24, closing word. With a previous picture the region is
// run-encoded against it; when that stream does not fit although the region changed, the region goes out as the
// run stream of the whole region instead, so that a change is never dropped. Answers the frame's byte count, or 0
// when nothing is to be sent (no change, an unknown or 1-bit format, a region that does not fit).
std::size_t buildColourFrame(std::span<uint8_t> frame, uint32_t screen, uint32_t pixelFormat,
                             const UIA::Picture& picture, const Rect& rect, const UIA::Picture* previous);

} // namespace OV::QHL2

#include "PictureTestSupport.h"

#include "OV/QHL2/DisplayPacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace OV::QHL2;
using OV::QHL2::Testing::kBlack;
using OV::QHL2::Testing::kWhite;
using OV::QHL2::Testing::picture;
using OV::QHL2::Testing::set;
using OV::UIA::Picture;

namespace {

// A picture of one row of the given pixels.
std::unique_ptr<Picture> row(std::initializer_list<uint32_t> pixels) {
    auto p = picture(int32_t(pixels.size()), 1);
    int32_t x = 0;
    for (uint32_t pixel : pixels)
        set(*p, x++, 0, pixel);
    return p;
}

std::string hexText(const uint8_t* from, const uint8_t* to) {
    std::string text;
    char buffer[4];
    for (const uint8_t* b = from; b < to; ++b) {
        std::snprintf(buffer, sizeof buffer, "%02X", *b);
        text += buffer;
    }
    return text;
}

// Runs an encoder into a buffer with guard bytes behind the capacity; answers the bytes written, or "false".
template <class Encode> std::string encoded(std::size_t capacity, Encode encode) {
    std::vector<uint8_t> buffer(capacity + 16, 0xEE);
    uint8_t* cursor = buffer.data();
    const bool ok = encode(cursor, capacity);
    for (std::size_t i = capacity; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "a byte past the capacity at " << i;
    if (!ok) {
        EXPECT_EQ(cursor, buffer.data()) << "a failed encoder leaves the cursor";
        return "false";
    }
    return hexText(buffer.data(), cursor);
}

// Pixel pairs of code 96: A = 0xFF0000 (F800), B = 0x00FF00 (07E0), C = 0x0000FF (001F), D = white (FFFF).
constexpr uint32_t A = 0xFFFF0000, B = 0xFF00FF00, C = 0xFF0000FF, D = 0xFFFFFFFF;

TEST(DisplayRect, AlignsToEachFormat) {
    struct Case {
        uint32_t format;
        Rect in;
        Rect out;
    };
    const Case cases[] = {
        {0, {0, 3, 128, 9}, {0, 0, 128, 16}},  {0, {5, 8, 7, 16}, {5, 8, 7, 16}},
        {0, {0, -3, 8, 5}, {0, -8, 8, 8}},     {1, {300, 8, 310, 16}, {296, 8, 312, 16}},
        {1, {-1, 0, 1, 1}, {-8, 0, 8, 1}},     {96, {3, 0, 8, 1}, {2, 0, 8, 1}},
        {96, {2, 0, 7, 1}, {2, 0, 8, 1}},      {97, {3, 0, 6, 1}, {2, 0, 6, 1}},
        {24, {1, 1, 2, 2}, {0, 1, 2, 2}},      {80, {3, 3, 4, 9}, {3, 3, 4, 9}},
        {255, {10, 0, 12, 8}, {10, 0, 12, 8}},
    };
    for (const Case& c : cases) {
        Rect rect = c.in;
        rect.alignForFormat(c.format);
        EXPECT_EQ(rect, c.out) << "format " << c.format << " from (" << c.in.x0 << ", " << c.in.y0 << ", " << c.in.x1
                               << ", " << c.in.y1 << ")";
    }
}

TEST(DisplayRect, AlignToPagesWidensToPagesAndCountsTheirBytes) {
    struct Case {
        Rect in;
        Rect out;
        uint32_t bytes;
    };
    for (const Case& c : {Case{{0, 3, 128, 9}, {0, 0, 128, 16}, 256}, Case{{0, 3, 128, 13}, {0, 0, 128, 16}, 256},
                          Case{{0, 0, 128, 64}, {0, 0, 128, 64}, 1024}, Case{{8, 8, 16, 16}, {8, 8, 16, 16}, 8},
                          Case{{0, -3, 8, 5}, {0, -8, 8, 8}, 16}, Case{{4, 10, 4, 12}, {4, 8, 4, 16}, 0}}) {
        Rect rect = c.in;
        EXPECT_EQ(rect.alignToPages(), c.bytes);
        EXPECT_EQ(rect, c.out);
    }
}

TEST(DisplayPacking, GreyThreeInSixteen) {
    // Blue bytes a, b, c of three neighbours: byte 0 = a & 0xF8 | b >> 5; byte 1 = ((b >> 3) & 3) << 6 | c >> 3.
    auto p = row({0xFF0000F8, 0xFF0000FF, 0xFF000008, 0xFF000000, 0xFF000018, 0xFF0000F0});
    uint8_t out[8] = {};
    EXPECT_EQ(packGrey3In16(1, *p, 0, Rect{0, 0, 6, 1}, out), 4u);
    EXPECT_EQ(hexText(out, out + 4), "FFC1"
                                     "00DE");

    // The channel selects the byte; a second row follows the first.
    auto two = picture(3, 2, 0xFF804000);
    EXPECT_EQ(packGrey3In16(1, *two, 2, Rect{0, 0, 3, 2}, out), 4u);
    EXPECT_EQ(hexText(out, out + 4), "8410"
                                     "8410");
    EXPECT_EQ(packGrey3In16(2, *two, 1, Rect{1, 0, 3, 2}, out), 4u);
    EXPECT_EQ(hexText(out, out + 4), "40404040");

    // Refusals write nothing: another mode, columns not divisible by 3, a buffer that is too small.
    EXPECT_EQ(packGrey3In16(3, *p, 0, Rect{0, 0, 6, 1}, out), 0u);
    EXPECT_EQ(packGrey3In16(1, *p, 0, Rect{1, 0, 4, 1}, out), 0u);
    EXPECT_EQ(packGrey3In16(1, *p, 0, Rect{0, 0, 6, 1}, std::span<uint8_t>(out, 3)), 0u);
}

TEST(DisplayPacking, MonoRowsAndPages) {
    // Dark pixels are set bits; the channel's top bit decides.
    auto p = picture(16, 8);
    set(*p, 0, 0, kBlack);
    set(*p, 9, 0, 0xFF7F7F7F);
    set(*p, 15, 1, 0xFF00FF00); // dark in blue, bright in green
    uint8_t out[32] = {};
    EXPECT_EQ(packMonoRows(*p, 0, Rect{0, 0, 16, 2}, out), 4u);
    EXPECT_EQ(hexText(out, out + 4), "8040"
                                     "0001");
    EXPECT_EQ(packMonoRows(*p, 1, Rect{8, 1, 16, 2}, out), 1u);
    EXPECT_EQ(hexText(out, out + 1), "00");

    // Pages: a byte per column, bit 0 the page's top row.
    set(*p, 2, 3, kBlack);
    EXPECT_EQ(packMonoPages(*p, 0, Rect{0, 0, 4, 8}, out), 4u);
    EXPECT_EQ(hexText(out, out + 4), "01000800");
    auto white = picture(8, 8);
    auto black = picture(8, 8, kBlack);
    EXPECT_EQ(packMonoPages(*white, 0, Rect{0, 0, 8, 8}, out), 8u);
    EXPECT_EQ(hexText(out, out + 8), "0000000000000000");
    EXPECT_EQ(packMonoPages(*black, 0, Rect{0, 0, 8, 8}, out), 8u);
    EXPECT_EQ(hexText(out, out + 8), "FFFFFFFFFFFFFFFF");

    // Both read at drawing coordinates: the origin moves what they see.
    black->setOrigin({4, 0});
    set(*black, 4, 0, kWhite);
    EXPECT_EQ(packMonoPages(*black, 0, Rect{0, 0, 1, 8}, out), 1u);
    EXPECT_EQ(hexText(out, out + 1), "FE");
    EXPECT_EQ(packMonoRows(*black, 0, Rect{-4, 0, 4, 1}, out), 1u);
    EXPECT_EQ(hexText(out, out + 1), "F7");

    // Pixels outside the picture read as black; a short buffer gets nothing.
    EXPECT_EQ(packMonoPages(*white, 0, Rect{6, 0, 10, 8}, out), 4u);
    EXPECT_EQ(hexText(out, out + 4), "0000FFFF");
    EXPECT_EQ(packMonoPages(*white, 0, Rect{0, 0, 8, 16}, std::span<uint8_t>(out, 15)), 0u);
}

TEST(DisplayPacking, ChangedRegion) {
    auto stored = picture(20, 10);
    auto next = picture(20, 10);
    Rect box{1, 2, 3, 4};
    EXPECT_FALSE(changedRegion(*stored, *next, box, true));
    EXPECT_EQ(box, (Rect{20, 10, 0, 0})) << "no difference";

    set(*next, 3, 7, kBlack);
    set(*next, 12, 2, kBlack);
    EXPECT_TRUE(changedRegion(*stored, *next, box, false));
    EXPECT_EQ(box, (Rect{3, 2, 13, 8}));
    EXPECT_EQ(stored->pixels()[7 * 20 + 3], kWhite) << "without update the stored picture stays";
    EXPECT_TRUE(changedRegion(*stored, *next, box, true));
    EXPECT_FALSE(changedRegion(*stored, *next, box, false)) << "with update the stored picture caught up";

    auto other = picture(21, 10, kBlack);
    Rect untouched{1, 2, 3, 4};
    EXPECT_FALSE(changedRegion(*stored, *other, untouched, true));
    EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(stored->pixels()[0], kWhite) << "pictures of different sizes are left alone";
}

TEST(PixelEncoder, WritesEachPixelFormat) {
    struct Case {
        uint32_t format;
        const char* bytes;
    };
    const Case cases[] = {
        {16, "FF112233"}, {17, "112233FF"}, {18, "80112233"}, {19, "11223380"}, {20, "FF332211"}, {21, "332211FF"},
        {22, "80332211"}, {23, "33221180"}, {24, "0886"},     {25, "110C"},     {26, "8886"},     {27, "110D"},
        {28, "1882"},     {29, "3104"},     {30, "9882"},     {31, "3105"},     {32, "1106"},     {33, "3102"},
        {80, "FF112233"}, {96, "1106"},     {15, ""},         {34, ""},
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {};
        uint8_t* cursor = out;
        PixelEncoder::writePixel(0x80112233, c.format, cursor);
        EXPECT_EQ(hexText(out, cursor), c.bytes) << "format " << c.format;
    }
}

// The row converter writes what writePixel writes, pixel by pixel, for every code (also past the vector width).
TEST(PixelEncoder, RowsConvertAsSinglePixels) {
    std::vector<uint32_t> pixels(37);
    uint32_t state = 3;
    for (uint32_t& pixel : pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = state;
    }
    for (uint32_t format = 0; format < 100; ++format) {
        std::vector<uint8_t> one(pixels.size() * 4 + 8, 0xEE), many(pixels.size() * 4 + 8, 0xEE);
        uint8_t* a = one.data();
        for (uint32_t pixel : pixels)
            PixelEncoder::writePixel(pixel, format, a);
        uint8_t* b = many.data();
        PixelEncoder::writePixels(pixels.data(), pixels.size(), format, b);
        EXPECT_EQ(b - many.data(), a - one.data()) << "format " << format;
        EXPECT_EQ(many, one) << "format " << format;
    }
}

// The vector path converts rows in blocks of sixteen and eight pixels, the last few as a block of eight that overlaps
// the one before it: every length, from any start in the picture and to any output address, gives exactly the single
// pixels' bytes and writes nothing past them. The converter a caller takes once is the one writePixels uses.
TEST(PixelEncoder, EveryRowLengthConvertsAsSinglePixels) {
    std::vector<uint32_t> pixels(80);
    uint32_t state = 7;
    for (uint32_t& pixel : pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = state ^ (state >> 11);
    }
    for (const uint32_t format : {16u, 32u, 33u, 80u, 96u, 97u}) {
        const std::size_t pixelBytes = (format & 0xBF) == 16 ? 4 : 2;
        const PixelEncoder::RowConverter convert = PixelEncoder::rowConverter(format);
        ASSERT_NE(convert, nullptr) << "format " << format;
        for (std::size_t start = 0; start < 3; ++start) {
            for (std::size_t count = 0; count + start <= pixels.size(); ++count) {
                std::vector<uint8_t> one(count * pixelBytes + 40, 0xEE);
                uint8_t* a = one.data() + start;
                for (std::size_t i = 0; i < count; ++i)
                    PixelEncoder::writePixel(pixels[start + i], format, a);
                std::vector<uint8_t> many(one.size(), 0xEE), converted(one.size(), 0xEE);
                uint8_t* b = many.data() + start;
                PixelEncoder::writePixels(pixels.data() + start, count, format, b);
                convert(converted.data() + start, pixels.data() + start, count);
                EXPECT_EQ(b - many.data(), a - one.data()) << "format " << format << ", " << count << " pixels";
                EXPECT_EQ(many, one) << "format " << format << ", " << count << " pixels from " << start;
                EXPECT_EQ(converted, one) << "format " << format << ", " << count << " pixels from " << start;
            }
        }
    }
    for (const uint32_t format : {0u, 1u, 17u, 24u, 31u, 34u})
        EXPECT_EQ(PixelEncoder::rowConverter(format), nullptr) << "format " << format;
}

// A row cut into strips converts each strip as single pixels do, into that strip's place: strips wider and
// narrower than the vector blocks, a last strip narrower than the others, and no byte written around a strip.
TEST(PixelEncoder, StripsOfARowConvertAsSinglePixels) {
    std::vector<uint32_t> pixels(3 + 481);
    uint32_t state = 11;
    for (uint32_t& pixel : pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = state ^ (state >> 13);
    }
    struct Case {
        std::size_t stripWidth;
        std::size_t count;
    };
    const Case cases[] = {{120, 480}, {121, 481}, {64, 200}, {17, 50}, {100, 150},
                          {8, 24},    {7, 20},    {3, 3},    {5, 1},   {30, 0}};
    for (const uint32_t format : {16u, 32u, 33u, 96u}) {
        const std::size_t pixelBytes = (format & 0xBF) == 16 ? 4 : 2;
        const PixelEncoder::StripConverter convert = PixelEncoder::stripConverter(format);
        ASSERT_NE(convert, nullptr) << "format " << format;
        for (const Case& c : cases) {
            for (std::size_t start = 0; start < 3; ++start) {
                const std::size_t strips = (c.count + c.stripWidth - 1) / c.stripWidth;
                // Each strip in a buffer of its own, with guard bytes before and after.
                const std::size_t room = c.stripWidth * pixelBytes + 16;
                std::vector<uint8_t> expected(strips * room, 0xEE), converted(strips * room, 0xEE);
                std::vector<uint8_t*> outs;
                for (std::size_t s = 0; s < strips; ++s) {
                    uint8_t* cursor = expected.data() + s * room + 8;
                    for (std::size_t i = s * c.stripWidth; i < std::min(c.count, (s + 1) * c.stripWidth); ++i)
                        PixelEncoder::writePixel(pixels[start + i], format, cursor);
                    outs.push_back(converted.data() + s * room + 8);
                }
                convert(outs, pixels.data() + start, c.stripWidth, c.count);
                EXPECT_EQ(converted, expected) << "format " << format << ", strips of " << c.stripWidth << " over "
                                               << c.count << " pixels from " << start;
            }
        }
    }
    for (const uint32_t format : {0u, 1u, 17u, 24u, 31u, 34u})
        EXPECT_EQ(PixelEncoder::stripConverter(format), nullptr) << "format " << format;
}

// The 16-bit colour codes convert every value of every channel as single pixels do, whatever the alpha byte and
// the other channels hold (the vector path shifts all channels of a pixel in one multiply-add).
TEST(PixelEncoder, SixteenBitRowsKeepEveryChannelValue) {
    std::vector<uint32_t> pixels;
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t grey = v * 0x010101u;
        pixels.insert(pixels.end(), {0xFF000000u | grey, v << 24 | v << 16, (255 - v) << 8 | v, 0x00FFFFFFu ^ grey,
                                     v << 16 | 0xFFFF, 0xFF00FFu | v << 8});
    }
    for (const uint32_t format : {24u, 28u, 32u, 33u}) {
        std::vector<uint8_t> one(pixels.size() * 2), many(pixels.size() * 2);
        uint8_t* a = one.data();
        for (const uint32_t pixel : pixels)
            PixelEncoder::writePixel(pixel, format, a);
        uint8_t* b = many.data();
        PixelEncoder::writePixels(pixels.data(), pixels.size(), format, b);
        EXPECT_EQ(many, one) << "format " << format;
    }
}

TEST(PixelEncoder, RunEncodesPixelPairs) {
    struct Case {
        const char* what;
        std::vector<uint32_t> pixels;
        const char* stream;
    };
    const Case cases[] = {
        {"three equal pairs repeat, the rest is literal",
         {A, A, A, A, A, A, B, C},
         "01000003F800F800"
         "00000001"
         "07E0001F"
         "03000000"},
        {"two equal pairs stay literal",
         {A, B, A, B},
         "00000002"
         "F80007E0"
         "F80007E0"
         "03000000"},
        {"a literal before a repeat is closed",
         {B, C, A, A, A, A, A, A, A, A},
         "00000001"
         "07E0001F"
         "01000004F800F800"
         "03000000"},
        {"a repeat then a second repeat",
         {A, A, A, A, A, A, D, D, D, D, D, D},
         "01000003F800F800"
         "01000003FFFFFFFF"
         "03000000"},
        {"a single pair",
         {C, B},
         "00000001001F07E0"
         "03000000"},
    };
    for (const Case& c : cases) {
        auto p = picture(int32_t(c.pixels.size()), 1);
        for (std::size_t i = 0; i < c.pixels.size(); ++i)
            set(*p, int32_t(i), 0, c.pixels[i]);
        EXPECT_EQ(encoded(256,
                          [&](uint8_t*& cursor, std::size_t capacity) {
                              return PixelEncoder::encodeRegion(*p, 0, 0, p->width(), 1, 96, cursor, capacity);
                          }),
                  c.stream)
            << c.what;
    }
}

TEST(PixelEncoder, SkipsWhatThePreviousPictureHolds) {
    // Pairs of a 6 x 2 region (three pairs per row), as changed (X) or unchanged (.) against the previous picture.
    struct Case {
        const char* what;
        const char* pattern; // six pairs in scan order
        const char* stream;
    };
    // Changed pairs get colours B C, D C, ... so that no two neighbours are equal.
    const Case cases[] = {
        {"nothing changed", "......", "false"},
        {"only the last pair changed", ".....X",
         "02000005"
         "00000001"
         "07E0001F"
         "03000000"},
        {"one unchanged pair between changed ones stays literal", "X.X...",
         "00000003"
         "07E0001F"
         "F800F800"
         "FFFF001F"
         "02000003"
         "03000000"},
        {"two unchanged pairs start a skip", "X..X..",
         "00000001"
         "07E0001F"
         "02000002"
         "00000001"
         "FFFF001F"
         "02000002"
         "03000000"},
        {"a skip runs across the row's end", "XX..XX",
         "00000002"
         "07E0001F"
         "FFFF001F"
         "02000002"
         "00000002"
         "07E0001F"
         "FFFF001F"
         "03000000"},
        {"no skip starts at the last pair", "XXXXX.",
         "00000006"
         "07E0001F"
         "FFFF001F"
         "07E0001F"
         "FFFF001F"
         "07E0001F"
         "F800F800"
         "03000000"},
    };
    for (const Case& c : cases) {
        auto previous = picture(6, 2, A);
        auto current = picture(6, 2, A);
        int changed = 0;
        for (int unit = 0; unit < 6; ++unit) {
            if (c.pattern[unit] != 'X')
                continue;
            const int32_t x = (unit % 3) * 2, y = unit / 3;
            set(*current, x, y, changed % 2 ? D : B);
            set(*current, x + 1, y, C);
            ++changed;
        }
        EXPECT_EQ(encoded(256,
                          [&](uint8_t*& cursor, std::size_t capacity) {
                              return PixelEncoder::encodeRegion(*current, 0, 0, 6, 2, 96, cursor, capacity,
                                                                previous.get());
                          }),
                  c.stream)
            << c.what << " " << c.pattern;
    }

    // A single unchanged pair is sent as it is.
    auto one = row({A, A});
    EXPECT_EQ(encoded(64,
                      [&](uint8_t*& cursor, std::size_t capacity) {
                          return PixelEncoder::encodeRunsDiff(*one, 0, 0, 2, 1, 96, cursor, capacity, *one);
                      }),
              "00000001F800F800"
              "03000000");
}

TEST(PixelEncoder, RefusesWhatItCannotEncode) {
    auto p = picture(8, 2, A);
    auto smaller = picture(8, 1, A);
    auto call = [&](uint32_t format, int32_t x, int32_t width, std::size_t capacity, const Picture* previous) {
        return encoded(capacity, [&](uint8_t*& cursor, std::size_t room) {
            return PixelEncoder::encodeRegion(*p, x, 0, width, 2, format, cursor, room, previous);
        });
    };
    EXPECT_EQ(call(96, 1, 2, 64, nullptr), "false") << "odd x";
    EXPECT_EQ(call(96, 0, 3, 64, nullptr), "false") << "odd width";
    EXPECT_EQ(call(0, 0, 8, 64, nullptr), "false") << "1-bit formats have their own packers";
    EXPECT_EQ(call(1, 0, 8, 64, nullptr), "false");
    EXPECT_EQ(call(0x48, 0, 8, 64, nullptr), "false") << "an unknown run code";
    EXPECT_EQ(call(96, 0, 8, 64, smaller.get()), "false") << "a previous picture of another size";
    EXPECT_EQ(call(96, 4, 6, 64, nullptr), "false") << "a region past the picture";
    EXPECT_EQ(call(96, 0, 0, 64, nullptr), "false") << "an empty region";
    EXPECT_EQ(call(96, 0, 8, 11, nullptr), "false") << "no room for the end word";
    EXPECT_EQ(call(96, 0, 8, 12, nullptr), "01000008F800F800"
                                           "03000000");

    // Literal runs need a word per pair: they fail rather than run past the capacity.
    auto noisy = picture(8, 1);
    for (int32_t x = 0; x < 8; ++x)
        set(*noisy, x, 0, 0xFF000000u + uint32_t(x) * 0x081020);
    for (std::size_t capacity = 0; capacity < 24; ++capacity) {
        EXPECT_EQ(encoded(capacity,
                          [&](uint8_t*& cursor, std::size_t room) {
                              return PixelEncoder::encodeRegion(*noisy, 0, 0, 8, 1, 96, cursor, room);
                          }),
                  "false")
            << capacity;
    }
    EXPECT_NE(
        encoded(24, [&](uint8_t*& cursor,
                        std::size_t room) { return PixelEncoder::encodeRegion(*noisy, 0, 0, 8, 1, 96, cursor, room); }),
        "false");
}

TEST(PixelEncoder, PlainAndSinglePixelFormats) {
    auto p = row({0xFF112233, 0xFF445566, 0xFF778899});
    auto plain = [&](uint32_t format, std::size_t capacity) {
        return encoded(capacity, [&](uint8_t*& cursor, std::size_t room) {
            return PixelEncoder::encodeRegion(*p, 0, 0, 3, 1, format, cursor, room);
        });
    };
    EXPECT_EQ(plain(32, 64), "1106"
                             "42AC"
                             "7453"
                             "0000")
        << "padded to four bytes";
    EXPECT_EQ(plain(16, 64), "FF112233"
                             "FF445566"
                             "FF778899");
    EXPECT_EQ(plain(16, 12), "false") << "a row must end below the capacity";
    EXPECT_EQ(plain(16, 13), "FF112233"
                             "FF445566"
                             "FF778899");
    EXPECT_EQ(plain(5, 64), "false") << "no such format";

    // Code 80 runs pixel by pixel.
    auto runs = row({A, A, A, B});
    EXPECT_EQ(
        encoded(64, [&](uint8_t*& cursor,
                        std::size_t room) { return PixelEncoder::encodeRegion(*runs, 0, 0, 4, 1, 80, cursor, room); }),
        "01000003FFFF0000"
        "00000001FF00FF00"
        "03000000");
    auto before = row({A, A, A, A});
    EXPECT_EQ(encoded(64,
                      [&](uint8_t*& cursor, std::size_t room) {
                          return PixelEncoder::encodeRunsDiff2(*runs, 0, 0, 4, 1, 80, cursor, room, *before);
                      }),
              "02000003"
              "00000001FF00FF00"
              "03000000");

    // The whole colour screen in a 32-bit plain format does not fit the run format's capacity.
    auto screen = picture(480, 272, B);
    const std::size_t capacity = 480 * 272 * 2 + 80 - 24;
    EXPECT_EQ(encoded(capacity,
                      [&](uint8_t*& cursor, std::size_t room) {
                          return PixelEncoder::encodeRegion(*screen, 0, 0, 480, 272, 16, cursor, room);
                      }),
              "false");
}

// The colour screens size their message for two bytes per pixel plus 56 bytes of stream: the worst patterns of
// changes must still fit, so that no change is ever dropped.
TEST(PixelEncoder, WorstCaseStreamsFitTheColourCapacity) {
    const int32_t width = 480, height = 272;
    const std::size_t capacity = std::size_t(width) * height * 2 + 80 - 24;
    auto previous = picture(width, height, A);
    struct Pattern {
        const char* what;
        std::function<bool(int unit)> changed; // by unit in scan order
        std::function<uint32_t(int unit)> colour;
    };
    const Pattern patterns[] = {
        {"every unit changed and different", [](int) { return true; },
         [](int unit) { return 0xFF000000u | uint32_t(unit * 2654435761u >> 8); }},
        {"one changed, two unchanged", [](int unit) { return unit % 3 == 0; }, [](int) { return B; }},
        {"one different, three equal", [](int) { return true; },
         [](int unit) { return unit % 4 == 0 ? 0xFF000000u | uint32_t(unit) : C; }},
    };
    for (const Pattern& pattern : patterns) {
        auto current = picture(width, height, A);
        int unit = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; x += 2, ++unit) {
                if (!pattern.changed(unit))
                    continue;
                set(*current, x, y, pattern.colour(unit));
                set(*current, x + 1, y, pattern.colour(unit) ^ 0x00010101);
            }
        }
        EXPECT_NE(encoded(capacity,
                          [&](uint8_t*& cursor, std::size_t room) {
                              return PixelEncoder::encodeRegion(*current, 0, 0, width, height, 96, cursor, room,
                                                                previous.get());
                          }),
                  "false")
            << pattern.what;
    }
}

// Reads a pair stream back into the units it stands for (the previous picture's units where it skips), checking
// that it is in its shortest form: no literal holds three equal units in a row or two unchanged ones in a row,
// repeats cover at least three units and skips at least two.
std::vector<uint64_t> decodePairs(const std::vector<uint8_t>& stream, const std::vector<uint64_t>& previous,
                                  const std::vector<uint64_t>& current) {
    std::vector<uint64_t> units;
    std::size_t at = 0;
    auto word = [&](std::size_t offset) {
        return uint32_t(stream[offset]) << 24 | uint32_t(stream[offset + 1]) << 16 | uint32_t(stream[offset + 2]) << 8 |
               stream[offset + 3];
    };
    // A written unit stands for the source unit at the same place; check it is that unit's conversion.
    auto unitBytes = [&](std::size_t index) {
        const uint64_t source = current.at(index);
        auto convert = [](uint32_t p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F); };
        return convert(uint32_t(source)) << 16 | convert(uint32_t(source >> 32));
    };
    for (;;) {
        EXPECT_LE(at + 4, stream.size());
        if (at + 4 > stream.size())
            return units;
        const uint8_t operation = stream[at];
        const uint32_t count = word(at) & 0xFFFFFF;
        at += 4;
        if (operation == 3) {
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(at, stream.size());
            return units;
        }
        EXPECT_GT(count, 0u);
        if (operation == 0) {
            for (uint32_t i = 0; i < count; ++i, at += 4) {
                const std::size_t index = units.size();
                EXPECT_EQ(word(at), unitBytes(index)) << "literal unit " << index;
                if (i >= 2) {
                    EXPECT_FALSE(current[index] == current[index - 1] && current[index] == current[index - 2])
                        << "three equal units left literal at " << index;
                }
                if (i >= 1 && !previous.empty()) {
                    EXPECT_FALSE(current[index] == previous[index] && current[index - 1] == previous[index - 1])
                        << "two unchanged units left literal at " << index;
                }
                units.push_back(current[index]);
            }
        } else if (operation == 1) {
            EXPECT_GE(count, 3u);
            const std::size_t index = units.size();
            EXPECT_EQ(word(at), unitBytes(index));
            at += 4;
            for (uint32_t i = 0; i < count; ++i)
                units.push_back(current.at(index));
        } else {
            EXPECT_EQ(operation, 2);
            EXPECT_GE(count, 2u);
            for (uint32_t i = 0; i < count; ++i)
                units.push_back(previous.at(units.size()));
        }
    }
}

std::vector<uint64_t> unitsOf(const Picture& p) {
    std::vector<uint64_t> units;
    for (int32_t y = 0; y < p.height(); ++y)
        for (int32_t x = 0; x < p.width(); x += 2)
            units.push_back(uint64_t(p.pixels()[y * p.width() + x]) | uint64_t(p.pixels()[y * p.width() + x + 1])
                                                                          << 32);
    return units;
}

// Mixed pictures (noise, flat stretches, unchanged stretches of every length) decode back to themselves and are
// encoded in their shortest form, whichever path the encoder takes through them.

// The commands of a run stream, as "S5 L1 E": operation letter and count; a literal's units and a repeat's unit are
// stepped over.
std::string commandsOf(const std::string& hexStream) {
    std::string commands;
    for (std::size_t at = 0; at + 8 <= hexStream.size();) {
        const unsigned long word = std::stoul(hexStream.substr(at, 8), nullptr, 16);
        const uint32_t operation = uint32_t(word >> 24), count = uint32_t(word & 0xFFFFFF);
        commands += std::string(commands.empty() ? "" : " ") + "LRSE"[std::min<uint32_t>(operation, 3)];
        if (operation != 3)
            commands += std::to_string(count);
        at += 8 + (operation == 0 ? 8 * std::size_t(count) : operation == 1 ? 8 : 0);
        if (operation == 3)
            break;
    }
    return commands;
}

// One changed pixel at every place of a 128-pixel row: the unchanged units before and after it are skipped up to
// exactly the changed unit, wherever it lies against the blocks the row is compared in. Units of the pair codes
// are two pixels, of code 80 one.
TEST(PixelEncoder, SkipsEndAtTheChangedUnitWhereverItLies) {
    constexpr int32_t kWidth = 128;
    auto previous = picture(kWidth, 1);
    uint32_t state = 5;
    for (int32_t x = 0; x < kWidth; ++x) {
        state = state * 1664525u + 1013904223u;
        previous->pixels()[x] = 0xFF000000u | (state >> 8);
    }
    for (const uint32_t format : {96u, 97u, 80u}) {
        const int32_t unitPixels = format == 80 ? 1 : 2;
        const int32_t units = kWidth / unitPixels;
        for (int32_t x = 0; x < kWidth; ++x) {
            auto current = picture(kWidth, 1);
            std::memcpy(current->pixels(), previous->pixels(), kWidth * 4);
            current->pixels()[x] ^= 0x00808080u;
            // Unchanged units before the changed one: two or more are skipped, one goes out with it; after it, two
            // or more are skipped and a last single one goes out with it too.
            const int32_t unit = x / unitPixels, after = units - unit - 1;
            std::string expected = unit >= 2 ? "S" + std::to_string(unit) + " " : "";
            expected += "L" + std::to_string(1 + (unit == 1 ? 1 : 0) + (after == 1 ? 1 : 0));
            expected += after >= 2 ? " S" + std::to_string(after) : "";
            const std::string stream = encoded(kWidth * 4 + 64, [&](uint8_t*& cursor, std::size_t capacity) {
                return PixelEncoder::encodeRegion(*current, 0, 0, kWidth, 1, format, cursor, capacity, previous.get());
            });
            EXPECT_EQ(commandsOf(stream), expected + " E") << "format " << format << ", pixel " << x;
        }
    }
}

TEST(PixelEncoder, StreamsDecodeBackToThePicture) {
    uint32_t state = 7;
    auto random = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 40; ++round) {
        const int32_t width = 96 + 2 * (round % 9), height = 5; // widths that end rows inside a block too
        auto previous = picture(width, height, A);
        for (int32_t i = 0; i < width * height; ++i)
            previous->pixels()[i] = 0xFF000000u | (random() % 4 == 0 ? 0x10 : random());
        auto current = picture(width, height, A);
        std::memcpy(current->pixels(), previous->pixels(), std::size_t(width) * height * 4);
        // Stretches of new noise, of one flat colour, or left alone, of random lengths.
        for (int32_t i = 0; i < width * height;) {
            const int32_t length = 1 + int32_t(random() % (round % 2 ? 40 : 6));
            const uint32_t kind = random() % 3;
            const uint32_t flat = 0xFF000000u | random();
            for (int32_t j = i; j < std::min(i + length, width * height); ++j) {
                if (kind == 0)
                    current->pixels()[j] = 0xFF000000u | random();
                else if (kind == 1)
                    current->pixels()[j] = flat;
            }
            i += length;
        }
        const std::size_t capacity = std::size_t(width) * height * 2 + 56;
        for (const Picture* before :
             {static_cast<const Picture*>(previous.get()), static_cast<const Picture*>(nullptr)}) {
            std::vector<uint8_t> stream(capacity);
            uint8_t* cursor = stream.data();
            if (!PixelEncoder::encodeRegion(*current, 0, 0, width, height, 96, cursor, capacity, before)) {
                EXPECT_TRUE(before && unitsOf(*current) == unitsOf(*before)) << "round " << round;
                continue;
            }
            stream.resize(std::size_t(cursor - stream.data()));
            const std::vector<uint64_t> old = before ? unitsOf(*before) : std::vector<uint64_t>{};
            EXPECT_EQ(decodePairs(stream, old, unitsOf(*current)), unitsOf(*current))
                << "round " << round << (before ? " against the previous picture" : " alone");
        }
    }
}

// A colour frame of the region into a buffer of the given size with guard bytes behind it; "none" when nothing is
// to be sent.
std::string frame(std::size_t size, uint32_t screen, uint32_t format, const Picture& p, const Rect& rect,
                  const Picture* previous) {
    std::vector<uint8_t> buffer(size + 16, 0xEE);
    const std::size_t length =
        buildColourFrame(std::span<uint8_t>(buffer.data(), size), screen, format, p, rect, previous);
    for (std::size_t i = size; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "a byte past the frame buffer at " << i;
    return length == 0 ? "none" : hexText(buffer.data(), buffer.data() + length);
}

TEST(ColourFrame, HeaderEncodedRegionAndClosingWord) {
    auto p = row({0xFF112233, 0xFF445566, 0xFF778899, A, A, A});
    p->setOrigin({0, 0});
    struct Case {
        const char* what;
        uint32_t screen, format;
        Rect rect;
        const char* bytes;
    };
    const Case cases[] = {
        {"plain 16-bit, padded to four bytes",
         1,
         32,
         {0, 0, 3, 1},
         "84000120"
         "00000000"
         "0000000000030001"
         "110642AC74530000"
         "40000100"},
        {"plain 32-bit",
         0,
         16,
         {1, 0, 2, 1},
         "84000010"
         "00000000"
         "0001000000010001"
         "FF445566"
         "40000000"},
        {"run-encoded pairs",
         2,
         96,
         {2, 0, 6, 1},
         "84000260"
         "00000000"
         "0002000000040001"
         "000000027453F800F800F800"
         "03000000"
         "40000200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame(ColourFrame::uploadBufferSize(c.rect.width(), c.rect.height()), c.screen, c.format, *p, c.rect,
                        nullptr),
                  c.bytes)
            << c.what;

    EXPECT_EQ(frame(64, 0, 1, *p, Rect{0, 0, 6, 1}, nullptr), "none") << "1-bit formats have their own packers";
    EXPECT_EQ(frame(64, 0, 96, *p, Rect{0, 0, 6, 1}, p.get()), "none") << "nothing changed";
    EXPECT_EQ(frame(64, 0, 96, *p, Rect{0, 0, 8, 1}, nullptr), "none") << "a region past the picture";
    // The colour upload's buffer holds two bytes per pixel: a whole screen of 32-bit pixels does not fit.
    auto screen = picture(480, 272, B);
    EXPECT_EQ(frame(ColourFrame::uploadBufferSize(480, 272), 0, 16, *screen, Rect{0, 0, 480, 272}, nullptr), "none");
}

// A diff stream that outgrows the buffer goes out as the run stream of the whole region: a change is never dropped.
TEST(ColourFrame, ADiffStreamThatDoesNotFitGoesOutWhole) {
    // A flat new picture over one whose pairs alternate two unchanged, two changed: the diff stream needs four
    // words per four pairs, the whole region one repeat.
    auto previous = picture(64, 1, B);
    for (int32_t x = 4; x < 64; x += 8)
        for (int32_t i = 0; i < 4; ++i)
            set(*previous, x + i, 0, A);
    auto current = picture(64, 1, B);
    const Rect rect{0, 0, 64, 1};
    const std::size_t tight = ColourFrame::kReserve + 40; // room for the repeat, not for the diff stream
    EXPECT_EQ(frame(tight, 0, 96, *current, rect, previous.get()), "84000060"
                                                                   "00000000"
                                                                   "0000000000400001"
                                                                   "0100002007E007E0"
                                                                   "03000000"
                                                                   "40000000");
    const std::string roomy = frame(4096, 0, 96, *current, rect, previous.get());
    EXPECT_EQ(roomy.substr(32, 8 * 5), "02000002"
                                       "00000002"
                                       "07E007E0"
                                       "07E007E0"
                                       "02000002")
        << "with room the diff stream goes out";
}

} // namespace

// Picture files: PNG, JPEG (with embedded ICC profiles) and TGA, the loader that tries all three, TGA writing,
// resource streams and high-density picture names.

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/ResourceStream.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <lcms2.h>

namespace OV::UIA {
namespace {

using Testing::BytesStream;
using Testing::fixture;
using Testing::makePicture;
using Testing::pixelAt;
using Testing::pixelsOf;

// The sources of make-fixtures.sh as 0xAARRGGBB, rows top to bottom.
const std::vector<std::uint32_t> kRgba{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF0A141E, 0x80C86432,
                                       0x00000000, 0xFFFF8000, 0xFF010203, 0xFFFAF0E6, 0x404D5863, 0xFF808080};

// Expected pixels for files that store no alpha: the colours stay and alpha becomes 0xFF, so
// 0x80C86432 turns into 0xFFC86432. The vector is taken by value, which leaves kRgba unchanged.
std::vector<std::uint32_t> opaque(std::vector<std::uint32_t> pixels) {
    for (std::uint32_t& pixel : pixels) {
        pixel |= 0xFF000000u;
    }
    return pixels;
}

// Repeats one grey value in the three colour channels, so 64 becomes 0xFF404040.
std::vector<std::uint32_t> greys(std::initializer_list<std::uint32_t> values, std::uint32_t alpha = 0xFF) {
    std::vector<std::uint32_t> pixels;
    for (const std::uint32_t g : values) {
        pixels.push_back((alpha << 24) | (g << 16) | (g << 8) | g);
    }
    return pixels;
}

// One fixture with the picture it must give. The last field holds for loading with detection;
// expectLoads has its own expectations for the kind without it.
struct FileCase {
    const char* file;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> pixels;
    std::uint8_t kindWithDetection;
};

// Runs one file through a loader given as a member pointer, once with detection of the kind and
// once without. PNG and TGA share it; they differ in what happens to the kind when detection is
// off.
void expectLoads(const FileCase& c, bool (Picture::*loader)(GP::Stream&, bool)) {
    SCOPED_TRACE(c.file);
    for (const bool detect : {true, false}) {
        // A new stream for each pass, because the first load has already read through the previous
        // one.
        BytesStream in(fixture(c.file));
        Picture picture;
        picture.setKind(7); // shows whether the loader set the kind
        // The old size, origin and clip are set so that the checks below can show that a load
        // replaces the size and clears the other two.
        picture.setSize(2, 2);
        picture.setOrigin({1, 1});
        picture.setClip({0, 0, 1, 1});
        ASSERT_TRUE((picture.*loader)(in.stream(), detect)) << "detect " << detect;
        // The sizes are asserted first because the loop below indexes c.pixels by the number of
        // pixels loaded. A wrong size would otherwise read past the expected list.
        ASSERT_EQ(picture.width(), c.width);
        ASSERT_EQ(picture.height(), c.height);
        EXPECT_EQ(picture.origin(), (PicturePoint{0, 0}));
        EXPECT_FALSE(picture.clipActive());
        const std::vector<std::uint32_t> got = pixelsOf(picture);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.pixels[i])
                << std::hex << "pixel " << i << ": " << got[i] << " expected " << c.pixels[i];
        }
        if (detect) {
            EXPECT_EQ(picture.kind(), c.kindWithDetection);
        } else if (loader == &Picture::loadPNG) {
            // Tells the loaders apart by their member pointer: without detection the PNG loader
            // resets the 7 to 0, while the other loader leaves it as it was.
            EXPECT_EQ(picture.kind(), 0); // without detection the PNG loader still sets the kind
        } else {
            EXPECT_EQ(picture.kind(), 7);
        }
    }
}

TEST(PicturePng, ReadsEveryColourTypeAsStraightBgra) {
    // Straight means that colours are not multiplied by alpha: grey 64 with alpha 0xBF stays
    // 0xBF404040. Files with 16 bits per channel must give the same pixels as their 8-bit forms,
    // and 2-bit greys are spread over the full range in steps of 255 / 3 = 85.
    const std::vector<FileCase> cases{
        {"png-rgba.png", 4, 3, kRgba, 1},
        {"png-rgba16.png", 4, 3, kRgba, 1},
        {"png-rgb.png", 4, 3, opaque(kRgba), 0},
        {"png-palette-trns.png",
         4,
         2,
         {0xFFFF0000, 0xFF0000FF, 0x00000000, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0x00000000},
         1},
        {"png-palette-opaque.png",
         4,
         2,
         {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000},
         0},
        {"png-grey.png", 4, 2, greys({0, 64, 128, 255, 10, 20, 30, 40}), 0},
        {"png-grey16.png", 4, 2, greys({0, 64, 128, 255, 10, 20, 30, 40}), 0},
        {"png-grey-2bit.png", 4, 1, greys({0, 85, 170, 255}), 0},
        {"png-grey-alpha.png",
         4,
         2,
         {0xFF000000, 0xBF404040, 0x7F808080, 0x00FFFFFF, 0xF50A0A0A, 0xEB141414, 0xE11E1E1E, 0xD7282828},
         1},
        // The transparency chunk of a grey or RGB image gives alpha, but such an image stays of kind 0.
        {"png-grey-trns.png",
         4,
         2,
         {0xFF000000, 0x00404040, 0xFF808080, 0xFFFFFFFF, 0xFF0A0A0A, 0xFF141414, 0xFF1E1E1E, 0xFF282828},
         0},
        {"png-rgb-trns.png", 4, 3,
         [] {
             // All pixels start opaque, and then the one that matches the file's transparent
             // colour is cleared. It is index 6, which opaque() had turned from 0 into 0xFF000000.
             std::vector<std::uint32_t> p = opaque(kRgba);
             p[6] = 0x00000000;
             return p;
         }(),
         0},
    };
    for (const FileCase& c : cases) {
        expectLoads(c, &Picture::loadPNG);
    }
}

TEST(PicturePng, DamagedDataFailsWithoutAMessage) {
    const std::vector<std::uint8_t> good = fixture("png-rgba.png");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> badCrc = good;
    // The signature takes 8 bytes, the chunk's length and type 4 each and its data 13, so the
    // checksum fills bytes 29 to 32. Flipping byte 30 damages the checksum and leaves the header's
    // values as they were.
    badCrc[30] ^= 0xFF; // inside the header chunk
    std::vector<std::uint8_t> huge = good;
    // width 0x7FFFFFFF in the header, with its CRC left wrong as well: refused either way, never allocated
    huge[16] = 0x7F, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0xFF;
    const std::vector<Case> cases{
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"header CRC", badCrc},
        {"huge width", huge},
    };
    // Failure is reported by the return value alone. The PNG library prints to stderr by default,
    // so an empty capture shows that its messages are kept back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream in(c.bytes);
        Picture picture;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(picture.loadPNG(in.stream(), true));
        // Ends the capture as well as reading it. Google Test allows one stderr capture at a time,
        // so it must be closed before the next case starts another.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(PicturePng, RefusesASizeAboveTheCapBeforeReadingPixels) {
    // A valid header for 20000 x 20000 RGBA (1.6 GB of pixels) and nothing else.
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Two sides of 0x4E20 = 20000, then 8 bits per channel, colour type 6 for RGBA, and zeros for
    // compression, filter and interlacing.
    const std::uint8_t ihdr[] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 6, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(ihdr), std::end(ihdr));
    // CRC over type and data
    std::uint32_t crc = 0xFFFFFFFFu;
    // Starts at 12 to leave out the 8 signature bytes and the 4 length bytes, which a chunk's
    // checksum does not cover. The checksum must be right here, or the load could fail for that
    // reason and the size limit would go untested.
    for (std::size_t i = 12; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The negated low bit is a mask of all ones or all zeros, so the polynomial is applied
            // just when the bit shifted out is 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    crc ^= 0xFFFFFFFFu;
    // PNG stores its numbers with the high byte first.
    for (const int shift : {24, 16, 8, 0}) {
        bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
    }
    BytesStream in(bytes);
    // A picture with content, to show that a refused load leaves the old size and pixels in place.
    auto picture = makePicture(2, 2, 0xFF010203);
    EXPECT_FALSE(picture->loadPNG(in.stream(), true));
    EXPECT_EQ(picture->width(), 2);
    EXPECT_EQ(pixelAt(*picture, 1, 1), 0xFF010203u);
}

// --- JPEG ---

void expectNear(const Picture& picture, std::int32_t x, std::int32_t y, std::uint32_t expected, int tolerance) {
    const std::uint32_t got = pixelAt(picture, x, y);
    // Alpha must be exact, as JPEG has none and the loader fills it in. The colours get a
    // tolerance because the compression changes them slightly.
    EXPECT_EQ(got >> 24, 0xFFu) << x << "," << y;
    for (const int shift : {16, 8, 0}) {
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), tolerance)
            << std::hex << "pixel " << std::dec << x << "," << y << std::hex << ": " << got << " expected " << expected;
    }
}

// The four 8 x 8 blocks of the JPEG fixtures: red, green, blue and white.
void expectBlocks(const Picture& picture, int tolerance) {
    // A failed assertion here ends this helper and not the test that called it, but it does keep
    // the reads below from going outside a smaller picture.
    ASSERT_EQ(picture.width(), 16);
    ASSERT_EQ(picture.height(), 16);
    // The points lie near the middle of their 8 x 8 blocks, away from the borders where
    // neighbouring colours could run into each other.
    for (const auto& [x, y, colour] : {std::tuple{3, 3, 0xFFFF0000u}, std::tuple{12, 3, 0xFF00FF00u},
                                       std::tuple{3, 12, 0xFF0000FFu}, std::tuple{12, 12, 0xFFFFFFFFu}}) {
        expectNear(picture, x, y, colour, tolerance);
    }
}

TEST(PictureJpeg, ReadsColourAndGreyAsOpaquePixels) {
    BytesStream colour(fixture("jpeg-rgb.jpg"));
    Picture picture;
    // Starts from kind 1 so that the 0 expected below must come from the loader.
    picture.setKind(1);
    ASSERT_TRUE(loadJPEG(picture, colour.stream(), true));
    EXPECT_EQ(picture.kind(), 0);
    expectBlocks(picture, 3);

    BytesStream grey(fixture("jpeg-grey.jpg"));
    // Loads into the same picture again, which must replace the colour pixels of the first load.
    ASSERT_TRUE(loadJPEG(picture, grey.stream(), false));
    expectNear(picture, 3, 3, 0xFF000000, 2);
    expectNear(picture, 12, 3, 0xFF555555, 2);
    expectNear(picture, 3, 12, 0xFFAAAAAA, 2);
    expectNear(picture, 12, 12, 0xFFFFFFFF, 2);
}

TEST(PictureJpeg, TruncatedOrForeignDataFails) {
    const std::vector<std::uint8_t> good = fixture("jpeg-rgb.jpg");
    // The third entry lacks its last 60 bytes but starts as a valid JPEG, so success must not be
    // reported on the strength of the header alone.
    const std::vector<std::vector<std::uint8_t>> cases{
        {},
        {0xFF, 0xD8},
        std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() - 60),
        fixture("png-rgb.png"),
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        BytesStream in(bytes);
        Picture picture;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadJPEG(picture, in.stream(), true));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// A JPEG cut into its segments up to the scan, so that tests can rewrite the APP2 segments.
struct JpegSegments {
    std::vector<std::vector<std::uint8_t>> before; // whole segments before the first APP2, marker included
    // The contents of the APP2 segments without marker and length. Bytes 0 to 11 hold the ICC
    // signature, byte 12 the part's number counted from 1, byte 13 the number of parts, and the
    // profile's bytes start at 14. The tests damage bytes 12 and 13 directly.
    std::vector<std::vector<std::uint8_t>> iccPayloads;
    std::vector<std::uint8_t> rest; // from the first segment after the APP2 segments to the end

    // Walks from marker to marker and expects the APP2 segments to stand next to each other. The
    // first other segment after them ends the walk, and from there everything, the compressed scan
    // included, is kept as it is.
    static JpegSegments split(const std::vector<std::uint8_t>& jpeg) {
        JpegSegments result;
        // Skips the two bytes of the start marker, which has no length field; join writes them
        // again.
        std::size_t at = 2;
        bool afterIcc = false;
        while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
            const std::uint8_t marker = jpeg[at + 1];
            // The length has its high byte first and counts its own two bytes but not the marker.
            // A segment thus takes 2 + length bytes, and its payload runs from at + 4 to at + 2 +
            // length.
            const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
            if (marker == 0xE2) {
                result.iccPayloads.emplace_back(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length);
                afterIcc = true;
            } else if (!afterIcc) {
                result.before.emplace_back(jpeg.begin() + at, jpeg.begin() + at + 2 + length);
            } else {
                break;
            }
            at += 2 + length;
        }
        result.rest.assign(jpeg.begin() + at, jpeg.end());
        return result;
    }

    // Puts the pieces back in their original order and writes the payloads in the order of the
    // vector. Swapping two entries therefore changes the order in the file, while the numbers
    // inside them stay.
    std::vector<std::uint8_t> join() const {
        std::vector<std::uint8_t> jpeg{0xFF, 0xD8};
        for (const auto& segment : before) {
            jpeg.insert(jpeg.end(), segment.begin(), segment.end());
        }
        for (const auto& payload : iccPayloads) {
            // Two bytes more than the payload, because the length counts itself. It must fit 16
            // bits, so a payload can have at most 65533 bytes.
            const std::size_t length = payload.size() + 2;
            jpeg.insert(jpeg.end(), {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)});
            jpeg.insert(jpeg.end(), payload.begin(), payload.end());
        }
        jpeg.insert(jpeg.end(), rest.begin(), rest.end());
        return jpeg;
    }

    // The profile carried again in parts of at most partBytes, numbered 1..n.
    void setProfile(const std::vector<std::uint8_t>& profile, std::size_t partBytes) {
        iccPayloads.clear();
        // Rounds up, so a remainder gets a part of its own: 600 bytes in parts of 1000 give one
        // part. Number and count are stored in one byte each, which limits a profile to 255 parts.
        const std::size_t parts = (profile.size() + partBytes - 1) / partBytes;
        for (std::size_t part = 0; part < parts; ++part) {
            std::vector<std::uint8_t> payload{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
            payload.push_back(static_cast<std::uint8_t>(part + 1));
            payload.push_back(static_cast<std::uint8_t>(parts));
            const std::size_t start = part * partBytes;
            // The last part may be shorter than the others.
            const std::size_t end = std::min(profile.size(), start + partBytes);
            payload.insert(payload.end(), profile.begin() + static_cast<std::ptrdiff_t>(start),
                           profile.begin() + static_cast<std::ptrdiff_t>(end));
            iccPayloads.push_back(payload);
        }
    }

    // Joins the data behind the 14 header bytes in the order of the vector, without looking at the
    // numbers. It gives the true profile as long as the parts still stand in order.
    std::vector<std::uint8_t> profile() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& payload : iccPayloads) {
            bytes.insert(bytes.end(), payload.begin() + 14, payload.end());
        }
        return bytes;
    }
};

std::vector<std::uint32_t> loadJpegPixels(const std::vector<std::uint8_t>& bytes, bool* loaded = nullptr) {
    BytesStream in(bytes);
    Picture picture;
    const bool ok = loadJPEG(picture, in.stream(), true);
    // A caller that passes a pointer expects that the load may fail and judges it itself. Without
    // one, a failure counts against the test, and the empty result keeps the later comparison from
    // using unset pixels.
    if (loaded != nullptr) {
        *loaded = ok;
    } else {
        EXPECT_TRUE(ok);
    }
    return ok ? pixelsOf(picture) : std::vector<std::uint32_t>{};
}

TEST(PictureJpeg, CmykThroughAProfileSplitOverSegments) {
    const std::vector<std::uint8_t> file = fixture("jpeg-cmyk-icc.jpg");
    const JpegSegments segments = JpegSegments::split(file);
    ASSERT_EQ(segments.iccPayloads.size(), 2u); // the fixture's profile is larger than one segment

    BytesStream in(file);
    Picture picture;
    ASSERT_TRUE(loadJPEG(picture, in.stream(), true));
    // The tolerance is twice that of the RGB file, since the colours also go through a conversion
    // from CMYK.
    expectBlocks(picture, 6);

    // The parts in the order 2, 1 are put together in the order 1, 2.
    JpegSegments reordered = segments;
    // The number travels with its data, so the file now holds part 2 before part 1. Equal pixels
    // show that the loader sorts by number and does not rely on the order of arrival.
    std::swap(reordered.iccPayloads[0], reordered.iccPayloads[1]);
    EXPECT_EQ(loadJpegPixels(reordered.join()), pixelsOf(picture));

    // The same profile cut into five parts, arriving in a shuffled order.
    JpegSegments fiveParts = segments;
    fiveParts.setProfile(segments.profile(), 20000);
    ASSERT_EQ(fiveParts.iccPayloads.size(), 5u);
    // Together the two swaps turn 1, 2, 3, 4, 5 into 4, 5, 3, 1, 2.
    std::swap(fiveParts.iccPayloads[0], fiveParts.iccPayloads[3]);
    std::swap(fiveParts.iccPayloads[1], fiveParts.iccPayloads[4]);
    EXPECT_EQ(loadJpegPixels(fiveParts.join()), pixelsOf(picture));
}

TEST(PictureJpeg, InconsistentNumberingCountsAsNoProfile) {
    const JpegSegments segments = JpegSegments::split(fixture("jpeg-cmyk-icc.jpg"));
    JpegSegments none = segments;
    none.iccPayloads.clear();
    // The picture as it loads with no profile at all. It is the yardstick for the damaged files,
    // which must still load and give exactly these pixels.
    const std::vector<std::uint32_t> unmanaged = loadJpegPixels(none.join());
    ASSERT_FALSE(unmanaged.empty());
    const std::vector<std::uint32_t> managed = loadJpegPixels(segments.join());
    // If both ways gave the same pixels, the comparisons below could not tell whether the profile
    // had been used.
    ASSERT_NE(unmanaged, managed);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::vector<std::uint8_t>>&)> damage;
    };
    // The undamaged parts carry the pairs 1 of 2 and 2 of 2 in bytes 12 and 13. Each change breaks
    // the rule that all parts name the same count and that each number from 1 to that count occurs
    // once.
    const std::vector<Case> cases{
        {"a part missing", [](auto& parts) { parts.pop_back(); }},
        {"a number twice", [](auto& parts) { parts[1][12] = 1; }},
        {"number 0", [](auto& parts) { parts[0][12] = 0; }},
        {"number above the count", [](auto& parts) { parts[1][12] = 3; }},
        {"counts differ", [](auto& parts) { parts[1][13] = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damages a fresh copy, so the cases do not add up.
        JpegSegments damaged = segments;
        c.damage(damaged.iccPayloads);
        // One bad number discards the whole profile; the parts that are still readable are not
        // used.
        EXPECT_EQ(loadJpegPixels(damaged.join()), unmanaged);
    }
}

TEST(PictureJpeg, UnusableProfileFailsTheLoad) {
    const JpegSegments segments = JpegSegments::split(fixture("jpeg-cmyk-icc.jpg"));

    JpegSegments garbage = segments;
    // One part, numbered 1 of 1, whose bytes are no profile. Unlike the cases with bad numbering,
    // which load without a profile, a complete profile that cannot be used makes the load fail.
    garbage.setProfile(std::vector<std::uint8_t>(600, 0x5A), 1000);

    // An RGB profile for CMYK data.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // The first call has no buffer and just reports the size needed; the second writes the bytes.
    // The profile can be closed after that because the vector holds its own copy.
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
    std::vector<std::uint8_t> srgbBytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, srgbBytes.data(), &size));
    cmsCloseProfile(srgb);
    JpegSegments wrongSpace = segments;
    // The largest part that fits a segment: 65535 less 2 bytes of length and 14 bytes of part
    // header.
    wrongSpace.setProfile(srgbBytes, 65519);

    for (const JpegSegments* damaged : {&garbage, &wrongSpace}) {
        // Starts as true, so the false expected below must have been written by the call.
        bool loaded = true;
        loadJpegPixels(damaged->join(), &loaded);
        EXPECT_FALSE(loaded);
    }
}

// --- TGA ---

TEST(PictureTga, ReadsTrueColourAndRunLengthInBothRowOrders) {
    // A full 5-bit channel is 31 << 3 = 0xF8, as the low three bits stay 0 and white comes out as
    // 0xF8F8F8.
    const std::vector<std::uint32_t> fiveBit{0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFFF8F8F8, 0x00000000, 0xFFF800F8};
    // Files with the bottom row first and with the top row first share one expected list, so the
    // loader has to bring both into top-down order, for raw and run-length data alike.
    const std::vector<FileCase> cases{
        {"tga-24-bottom.tga", 4, 3, opaque(kRgba), 0},
        {"tga-24-top.tga", 4, 3, opaque(kRgba), 0},
        {"tga-24-rle-bottom.tga", 4, 3, opaque(kRgba), 0},
        {"tga-32-bottom.tga", 4, 3, kRgba, 1},
        {"tga-32-rle-top.tga", 4, 3, kRgba, 1},
        // 16 bits: each 5-bit channel in the top bits of its byte; the value 0 is a transparent pixel
        {"tga-16-bottom.tga", 3, 2, fiveBit, 1},
        {"tga-16-rle-top.tga", 3, 2, fiveBit, 1},
    };
    for (const FileCase& c : cases) {
        expectLoads(c, &Picture::loadTGA);
    }
}

// Builds the 18 header bytes: 12 fixed ones, width and height with two bytes each, depth and
// descriptor. Type 2 is raw true colour and type 10 its run-length form; 0x20 in the descriptor
// marks the top row as first. The byte order affects just width and height, since the other
// two-byte fields are 0.
std::vector<std::uint8_t> tgaHeader(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
                                    std::uint8_t descriptor, bool bigEndian = false) {
    auto u16 = [bigEndian](std::uint16_t v) {
        return bigEndian ? std::vector<std::uint8_t>{std::uint8_t(v >> 8), std::uint8_t(v)}
                         : std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8)};
    };
    std::vector<std::uint8_t> header{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const std::uint16_t v : {width, height}) {
        const auto bytes = u16(v);
        header.insert(header.end(), bytes.begin(), bytes.end());
    }
    header.push_back(depth);
    header.push_back(descriptor);
    return header;
}

// Takes the first vector by value and returns it, so calls can be nested without changing the
// callers' data.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PictureTga, PacketsNeverFillPastTheLastPixel) {
    const std::vector<std::uint8_t> a{1, 2, 3, 0xFF};
    const std::vector<std::uint8_t> b{4, 5, 6, 0xFF};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
    };
    // The low seven bits of a packet's first byte hold its pixel count less one, and the top bit
    // marks a run. 0x00 is one literal pixel, 0x84 a run of five and 0x03 four literals, of which
    // two are present. The loader must stop when the row of three is full, without asking for the
    // missing bytes.
    const std::vector<Case> cases{
        {"run claims 5 of 2 left", concat(concat({0x00}, a), concat({0x84}, b))},
        {"literal claims 4 of 2 left", concat(concat({0x00}, a), concat(concat({0x03}, b), b))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream in(concat(tgaHeader(10, 3, 1, 32, 0x20), c.data));
        Picture picture;
        ASSERT_TRUE(picture.loadTGA(in.stream(), false));
        // The bytes 4, 5, 6, 0xFF are blue, green, red and alpha, hence 0xFF060504. The excess of
        // the packet is dropped and the load still succeeds.
        EXPECT_EQ(pixelsOf(picture), (std::vector<std::uint32_t>{0xFF030201, 0xFF060504, 0xFF060504}));
    }
}

TEST(PictureTga, SkipsTheIdFieldAndTheColourMap) {
    std::vector<std::uint8_t> header = tgaHeader(2, 1, 1, 24, 0);
    header[0] = 3;  // ID length
    header[1] = 1;  // colour map present
    header[5] = 2;  // two entries
    header[7] = 15; // of 15 bits: two bytes each
    // Three bytes of ID and 2 * 2 bytes of colour map, seven in all. If the loader skipped too
    // few, letters or nines would turn up in the pixel.
    const std::vector<std::uint8_t> skipped{'a', 'b', 'c', 9, 9, 9, 9};
    BytesStream in(concat(concat(header, skipped), {0x10, 0x20, 0x30}));
    Picture picture;
    ASSERT_TRUE(picture.loadTGA(in.stream(), true));
    EXPECT_EQ(pixelsOf(picture), (std::vector<std::uint32_t>{0xFF302010}));
}

TEST(PictureTga, SwappedByteOrderReadsBigEndianValues) {
    // The two pixel values are 0x7FFF and 0x001F, white and blue in five bits per channel. Their
    // top bit is 0, yet both pixels are expected opaque, so alpha is not taken from that bit.
    const std::vector<std::uint8_t> little = concat(tgaHeader(2, 2, 1, 16, 0x20), {0xFF, 0x7F, 0x1F, 0x00});
    const std::vector<std::uint8_t> big = concat(tgaHeader(2, 2, 1, 16, 0x20, true), {0x7F, 0xFF, 0x00, 0x1F});
    BytesStream native(little);
    // The same values with their bytes exchanged, in the header's sizes as well as in the pixels.
    // The stream's byte order alone tells the loader how to read them.
    BytesStream swapped(big, GP::kSwappedByteOrder);
    Picture a;
    Picture b;
    ASSERT_TRUE(a.loadTGA(native.stream(), false));
    ASSERT_TRUE(b.loadTGA(swapped.stream(), false));
    EXPECT_EQ(pixelsOf(a), (std::vector<std::uint32_t>{0xFFF8F8F8, 0xFF0000F8}));
    EXPECT_EQ(pixelsOf(b), pixelsOf(a));

    // A 32-bit pixel is one value to the byte order, so all four bytes are reversed: 80 11 22 33
    // reads as 0x80112233.
    const std::vector<std::uint8_t> big32 = concat(tgaHeader(2, 1, 1, 32, 0x20, true), {0x80, 0x11, 0x22, 0x33});
    BytesStream swapped32(big32, GP::kSwappedByteOrder);
    ASSERT_TRUE(b.loadTGA(swapped32.stream(), true));
    EXPECT_EQ(pixelsOf(b), (std::vector<std::uint32_t>{0x80112233}));
    EXPECT_EQ(b.kind(), 1);
}

TEST(PictureTga, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Unsupported types and depths come first, then files that end early: the 2 x 2 picture needs
    // 12 bytes and has 6. The last two claim 65535 x 65535 pixels, about 17 GB and more than 32
    // bits can count in bytes, with hardly any data behind them.
    const std::vector<Case> cases{
        {"colour-mapped", fixture("tga-colour-mapped.tga")},
        {"grey (type 3)", concat(tgaHeader(3, 1, 1, 8, 0), {1})},
        {"depth 8", concat(tgaHeader(2, 1, 1, 8, 0), {1})},
        {"header cut short", std::vector<std::uint8_t>{0, 0, 2, 0, 0}},
        {"pixels cut short", concat(tgaHeader(2, 2, 2, 24, 0), {1, 2, 3, 4, 5, 6})},
        {"run-length cut short", concat(tgaHeader(10, 4, 1, 24, 0), {0x81, 1, 2, 3})},
        {"huge size, no data", concat(tgaHeader(2, 65535, 65535, 32, 0), {1, 2, 3, 4})},
        {"huge run-length size", concat(tgaHeader(10, 65535, 65535, 32, 0), {0xFF, 1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream in(c.bytes);
        auto picture = makePicture(1, 1, 0xFF010203);
        EXPECT_FALSE(picture->loadTGA(in.stream(), true));
    }
}

TEST(PictureTga, WritesThirtyTwoBitsBottomRowFirst) {
    auto picture = makePicture(
        3, 2, std::vector<std::uint32_t>{0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0x11121314, 0x15161718});
    Testing::WriteStream out;
    // The return value is the number of bytes written: 18 for the header and 3 * 2 * 4 = 24 for
    // the pixels.
    EXPECT_EQ(picture->writeTGA(out.stream()), 42u);
    const std::vector<std::uint8_t> bytes = out.bytes();
    ASSERT_EQ(bytes.size(), 42u);
    // Type 2 with width 3, height 2 and depth 32. The descriptor of 0 means that the bottom row
    // comes first, which the order of the pixels must match.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 18),
              (std::vector<std::uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0}));
    // bottom row first, each pixel as it lies in memory: blue, green, red, alpha
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 18, bytes.begin() + 22),
              (std::vector<std::uint8_t>{0x10, 0x0F, 0x0E, 0x0D}));
    // The second row in the file starts at 18 + 3 * 4 = 30 and is the picture's top row, so its
    // first pixel is 0x01020304.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 30, bytes.begin() + 34),
              (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01}));

    // Reads the bytes back through the loader. The pixels have alpha values other than 255, so
    // detection gives kind 1.
    BytesStream in(bytes);
    Picture read;
    ASSERT_TRUE(read.loadTGA(in.stream(), true));
    EXPECT_EQ(pixelsOf(read), pixelsOf(*picture));
    EXPECT_EQ(read.kind(), 1);
}

TEST(PictureTga, PictureWiderThanTheHeaderCanSayIsNotWritten) {
    Picture wide;
    // One column more than a 16-bit width can hold; 65536 would be stored as 0. The writer has to
    // notice before the header goes out, as the empty stream below shows.
    ASSERT_TRUE(wide.setSize(65536, 1));
    Testing::WriteStream out;
    EXPECT_EQ(wide.writeTGA(out.stream()), 0u);
    EXPECT_TRUE(out.bytes().empty());
}

#ifdef OV_CONVERT_PROGRAM
TEST(PictureTga, ImageMagickReadsOurFileBackIdentically) {
    auto picture = Testing::makeRandomPicture(7, 5, 11);
    Testing::WriteStream out;
    ASSERT_EQ(picture->writeTGA(out.stream()), 7u * 5u * 4u + 18u);
    Testing::ScratchFolder folder;
    const auto tga = folder.path() / "ours.tga";
    const auto raw = folder.path() / "back.rgba";
    // The file must be complete on disk before the command is started, since a separate program
    // reads it.
    Testing::writeFile(tga, out.bytes());
    // convert keeps rows in file order and notes the orientation; -auto-orient puts the top row first.
    const std::string command = std::string(OV_CONVERT_PROGRAM) + " '" + tga.string() +
                                "' -auto-orient -depth 8 'RGBA:" + raw.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::uint8_t> back = Testing::readFile(raw);
    // Checks the length before the loop indexes four bytes for each of the 35 pixels.
    ASSERT_EQ(back.size(), 7u * 5u * 4u);
    for (std::size_t i = 0; i < 35; ++i) {
        const std::uint32_t pixel = picture->pixels()[i];
        // The raw file holds red, green, blue and alpha in this order, and they are put together
        // as 0xAARRGGBB to match the picture.
        const std::uint32_t read = std::uint32_t(back[4 * i + 3]) << 24 | std::uint32_t(back[4 * i]) << 16 |
                                   std::uint32_t(back[4 * i + 1]) << 8 | back[4 * i + 2];
        ASSERT_EQ(read, pixel) << std::hex << "pixel " << std::dec << i;
    }
}
#endif

// --- the loader of all three formats ---

TEST(PictureLoad, TriesEachFormatFromTheSameStartPosition) {
    // Five bytes in front of the file, so that its start is not position 0. Each failed attempt
    // has moved the stream, and the loader must go back to where it was called; returning to 0
    // would hand the next format the junk.
    const std::vector<std::uint8_t> prefix{'j', 'u', 'n', 'k', '!'};
    struct Case {
        const char* file;
        std::int32_t width;
    };
    const Case cases[] = {
        {"png-rgba.png", 4}, {"jpeg-rgb.jpg", 16}, {"tga-32-bottom.tga", 4}, {"tga-16-rle-top.tga", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BytesStream in(concat(prefix, fixture(c.file)));
        in.storage().seek(static_cast<std::int64_t>(prefix.size()), GP::kSeekFromStart);
        Picture picture;
        ASSERT_TRUE(picture.load(in.stream(), true));
        EXPECT_EQ(picture.width(), c.width);
    }
    BytesStream jpeg(fixture("jpeg-rgb.jpg"));
    Picture picture;
    ASSERT_TRUE(picture.load(jpeg.stream(), true));
    expectBlocks(picture, 3);

    // Bytes that suit none of the three formats. The picture still holds the JPEG from before, so
    // the result must come from the load and not from the picture being filled.
    BytesStream nothing(std::vector<std::uint8_t>(100, 0x33));
    EXPECT_FALSE(picture.load(nothing.stream(), true));
}

// --- resources and names ---

TEST(PictureResource, OpensACompiledInPictureByNumber) {
    // The registry is given a pointer and a length. Being static, the vector keeps those bytes at
    // their address until the program ends, beyond the end of this test.
    static const std::vector<std::uint8_t> png = fixture("png-rgba.png");
    GP::ResourceRegistry::add(GP::InternedString::fromString("PNG"),
                              GP::InternedString::fromString("picture-file-test.png"), 31337,
                              GP::ByteRange{png.data(), png.size()});
    // Finds the entry by number and type; the file name given above is not needed. The byte order
    // asked for is handed to the stream, and the PNG must load correctly even with the swapped
    // one.
    std::unique_ptr<GP::ResourceStream> stream = openResourceStream(31337, "PNG", GP::kSwappedByteOrder);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->byteOrder(), GP::kSwappedByteOrder);
    Picture picture;
    ASSERT_TRUE(picture.loadPNG(*stream, false));
    EXPECT_EQ(pixelsOf(picture), kRgba);

    // Keeps output of the failing lookup out of the test log. The text is thrown away and not
    // checked; what counts is the null result for a number that was not registered.
    testing::internal::CaptureStderr();
    EXPECT_EQ(openResourceStream(31338, "PNG", 1), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(PictureResource, HighDensityNameGetsTheSuffixAfterTheStem) {
    struct Case {
        const char* name;
        float scale;
        const char* expected;
    };
    const Case cases[] = {
        {"button.png", 1.0f, "button.png"},
        {"button.png", 2.0f, "button@2x.png"},
        {"skins/dark/knob.frame.png", 1.5f, "skins/dark/knob.frame@2x.png"},
        {"/abs/path/icon", 2.0f, "/abs/path/icon@2x"},
        {"ümlaut/bild.png", 2.0f, "ümlaut/bild@2x.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledPictureName(c.name, c.scale), c.expected) << c.name;
    }
}

} // namespace
} // namespace OV::UIA

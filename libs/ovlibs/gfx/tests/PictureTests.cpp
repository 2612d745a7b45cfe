// The picture: its description record, life cycle, origin and clip, and the drawing primitives.

#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureClipScope.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <utility>

namespace OV::UIA {
namespace {

using Testing::makePicture;
using Testing::pixelAt;
using Testing::pixelsOf;

// Straightforward over of a straight colour onto a straight pixel, stored as the fill rule stores it: the colour
// channels to the nearest integer of (As S + D Ad (255 - As) / 255) / 255, the alpha As + Ad (255 - As) / 255.
std::uint32_t referenceComposite(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t as = source >> 24;
    const std::uint32_t ad = destination >> 24;
    const std::uint32_t t = ad * (255 - as);
    // Adding 255 before dividing by 510 rounds t / 255 to the nearest integer without floating
    // point. For source alpha 128 over 128, t is 128 * 127 = 16256, (32512 + 255) / 510 is 64, and
    // the alpha becomes 192.
    std::uint32_t result = (as + (2 * t + 255) / 510) << 24;
    for (const int shift : {16, 8, 0}) {
        const double s = (source >> shift) & 0xFF;
        const double d = (destination >> shift) & 0xFF;
        // The sum is not divided by the resulting alpha, so over a pixel that is not opaque the
        // channels come out multiplied by alpha. Blue 255 at alpha 128 under a blue-free colour of
        // alpha 128 gives 63.75, stored as 64.
        const double exact = (as * s + d * ad * (255 - as) / 255.0) / 255.0;
        result |= static_cast<std::uint32_t>(std::floor(exact + 0.5)) << shift;
    }
    return result;
}

// Counts the calls of the change hook, so that tests can tell one notification from none or
// several.
class CountingProperties : public PictureProperties {
public:
    void propertiesChanged() override { ++changes; }
    int changes = 0;
};

TEST(PictureProperties, SettersStoreTheirValueAndReportEachChange) {
    struct Case {
        const char* name;
        std::function<void(PictureProperties&)> set;
        std::function<bool(const PictureProperties&)> check;
    };
    // The values go in unchecked: layout 7 and a left border of -5 must come back as given, with
    // no clamping in the setters.
    const std::vector<Case> cases{
        {"kind", [](PictureProperties& p) { p.setKind(1); }, [](const PictureProperties& p) { return p.kind() == 1; }},
        {"horizontal frames", [](PictureProperties& p) { p.setHorizontalFrames(true); },
         [](const PictureProperties& p) { return p.frameLayout() == 2; }},
        {"stacked frames", [](PictureProperties& p) { p.setHorizontalFrames(false); },
         [](const PictureProperties& p) { return p.frameLayout() == 1; }},
        {"layout", [](PictureProperties& p) { p.setFrameLayout(7); },
         [](const PictureProperties& p) { return p.frameLayout() == 7; }},
        {"count", [](PictureProperties& p) { p.setFrameCount(4); },
         [](const PictureProperties& p) { return p.frameCount() == 4u; }},
        {"top", [](PictureProperties& p) { p.setFixedTop(3); },
         [](const PictureProperties& p) { return p.fixedTop() == 3; }},
        {"bottom", [](PictureProperties& p) { p.setFixedBottom(4); },
         [](const PictureProperties& p) { return p.fixedBottom() == 4; }},
        {"left", [](PictureProperties& p) { p.setFixedLeft(-5); },
         [](const PictureProperties& p) { return p.fixedLeft() == -5; }},
        {"right", [](PictureProperties& p) { p.setFixedRight(6); },
         [](const PictureProperties& p) { return p.fixedRight() == 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so the single change counted below belongs to the setter
        // under test.
        CountingProperties properties;
        c.set(properties);
        EXPECT_TRUE(c.check(properties));
        EXPECT_EQ(properties.changes, 1);
    }
}

TEST(PictureProperties, FixedFlagSettersKeepOnlyTheOtherAxisWhenCleared) {
    struct Case {
        std::uint32_t before;
        bool vertical; // which setter
        bool value;
        std::uint32_t after;
    };
    // Bit 0 is the vertical flag and bit 1 the horizontal one. Setting a flag keeps the higher
    // bits, as 0xF1 becomes 0xF3. Clearing one keeps nothing but the other flag: 0xF3 with
    // vertical cleared becomes 2, and 0xFC with horizontal cleared becomes 0.
    const Case cases[] = {
        {0, true, true, 1},        {2, true, true, 3},      {0xF0, true, false, 0},  {0xF3, true, false, 2},
        {0xF1, false, true, 0xF3}, {0xF3, false, false, 1}, {0xFC, false, false, 0}, {0xFF, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " vertical " << c.vertical << " " << c.value);
        PictureProperties properties;
        // Build the starting flags through a record, the only way to reach bits above 1.
        Testing::WriteStream out;
        // The record is a 32-bit version, a kind byte and seven 32-bit values, the third of which
        // holds the flags.
        out.stream().writeI32(1);
        out.stream().writeU8(0);
        for (const std::int32_t value : {1, 0, static_cast<std::int32_t>(c.before), 0, 0, 0, 0}) {
            out.stream().writeI32(value);
        }
        Testing::BytesStream in(out.bytes());
        properties.readFrom(in.stream());
        // Stops the test here if the starting flags did not arrive, as the result of the setter
        // would then prove nothing.
        ASSERT_EQ(properties.fixedFlags(), c.before);
        if (c.vertical) {
            properties.setVerticalFixed(c.value);
        } else {
            properties.setHorizontalFixed(c.value);
        }
        EXPECT_EQ(properties.fixedFlags(), c.after);
    }
}

// The size is 4 bytes of version, 1 of kind and 7 * 4 of values, which makes 33. Nothing is padded
// after the kind byte, so the values that follow it are unaligned.
TEST(PictureProperties, RecordIs33BytesAndRoundTripsInBothByteOrders) {
    for (const std::int32_t order : {GP::kNativeByteOrder, GP::kSwappedByteOrder}) {
        SCOPED_TRACE(order);
        PictureProperties written;
        written.setKind(1);
        written.setFrameLayout(2);
        written.setFrameCount(5);
        written.setVerticalFixed(true);
        written.setHorizontalFixed(true);
        // The values are chosen to expose reading mistakes: -1 checks the sign, and 300000 fills
        // three bytes, so a wrong byte order or a narrower field would change it.
        written.setFixedTop(-1);
        written.setFixedBottom(2);
        written.setFixedLeft(300000);
        written.setFixedRight(4);
        Testing::WriteStream out(order);
        EXPECT_TRUE(written.writeTo(out.stream()));
        const std::vector<std::uint8_t> bytes = out.bytes();
        ASSERT_EQ(bytes.size(), PictureProperties::kRecordBytes);
        // version 1, then the kind byte
        const std::vector<std::uint8_t> version = order == GP::kNativeByteOrder ? std::vector<std::uint8_t>{1, 0, 0, 0}
                                                                                : std::vector<std::uint8_t>{0, 0, 0, 1};
        // The version shows the order on its own: native order is expected to put the low byte
        // first, and swapped order puts it last.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), version);
        EXPECT_EQ(bytes[4], 1);

        CountingProperties read;
        Testing::BytesStream in(bytes, order);
        EXPECT_TRUE(read.readFrom(in.stream()));
        // Reading a whole record reports one change, not one for each field.
        EXPECT_EQ(read.changes, 1);
        EXPECT_EQ(read.kind(), 1);
        EXPECT_EQ(read.frameLayout(), 2);
        EXPECT_EQ(read.frameCount(), 5u);
        EXPECT_EQ(read.fixedFlags(), 3u);
        EXPECT_EQ(read.fixedTop(), -1);
        EXPECT_EQ(read.fixedBottom(), 2);
        EXPECT_EQ(read.fixedLeft(), 300000);
        EXPECT_EQ(read.fixedRight(), 4);
    }
}

TEST(PictureProperties, ReadAcceptsAnyVersion) {
    Testing::WriteStream out;
    PictureProperties written;
    written.setFrameCount(9);
    written.writeTo(out.stream());
    std::vector<std::uint8_t> bytes = out.bytes();
    // Byte 0 is the low byte of the version in native order, so the record now claims version 77
    // while its layout stays the same.
    bytes[0] = 77;
    Testing::BytesStream in(bytes);
    PictureProperties read;
    EXPECT_TRUE(read.readFrom(in.stream()));
    EXPECT_EQ(read.frameCount(), 9u);
}

TEST(Picture, StartsEmptyWithTheDocumentedDefaults) {
    Picture picture;
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
    // No memory is held until the first setSize, yet the header size is already reported as 40.
    EXPECT_EQ(picture.pixels(), nullptr);
    EXPECT_EQ(picture.headerBytes(), 40u);
    EXPECT_EQ(picture.fastBlend(), 0);
    EXPECT_FALSE(picture.clipActive());
    EXPECT_EQ(picture.clip(), (PictureRect{0, 0, 0, 0}));
    EXPECT_EQ(picture.origin(), (PicturePoint{0, 0}));
    EXPECT_EQ(picture.kind(), 0);
    EXPECT_EQ(picture.frameLayout(), 1);
    // Drawing into an empty picture does nothing.
    picture.fillRect(0, 0, 10, 10, 0xFFFFFFFF);
    // There are no expectations after these calls: they pass by returning, although the picture
    // has no pixel memory to write to.
    picture.drawLine(0, 0, 5, 5, 0xFFFFFFFF);
    picture.drawLineAntialiased(0, 0, 5, 5, 0xFFFFFFFF);
    picture.invertRect(0, 0, 5, 5);
    picture.blendPixel(0, 0, 0xFFFFFFFF);
}

// One block holds a 40-byte header followed by 4 bytes for each pixel, so 10 x 10 takes 440 bytes.
// A smaller size reuses the block unless the third argument of setSize asks for an exact fit.
TEST(Picture, BlockGrowsButShrinksOnlyWhenForced) {
    Picture picture;
    ASSERT_TRUE(picture.setSize(10, 10));
    EXPECT_EQ(picture.allocatedBytes(), 10u * 10u * 4u + 40u);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(picture.pixels()), picture.block() + 40);
    const std::uint8_t* block = picture.block();

    ASSERT_TRUE(picture.setSize(4, 5));
    // The same address and the same byte count show that nothing was reallocated, though width and
    // height have changed.
    EXPECT_EQ(picture.block(), block);
    EXPECT_EQ(picture.allocatedBytes(), 440u);
    EXPECT_EQ(picture.width(), 4);
    EXPECT_EQ(picture.height(), 5);

    ASSERT_TRUE(picture.setSize(4, 5, true));
    EXPECT_EQ(picture.allocatedBytes(), 4u * 5u * 4u + 40u);

    // A forced size of zero still keeps the 40 header bytes, so pixels() is not null here, unlike
    // in a picture that was never sized.
    ASSERT_TRUE(picture.setSize(0, 0, true));
    EXPECT_EQ(picture.allocatedBytes(), 40u);
    EXPECT_NE(picture.pixels(), nullptr);
}

TEST(Picture, SizesThatDoNotFitAreRefusedAndChangeNothing) {
    // Byte counts have to be worked out in more than 32 bits before they are compared: 65536 *
    // 65536 * 4 is 2^34, which leaves 0 in 32 bits plus the header. The last pair needs 2^30 +
    // 65536 bytes of pixels.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {
        {-1, 10},
        {10, -1},
        {std::numeric_limits<std::int32_t>::min(), 1},
        {65536, 65536}, // wraps to 40 bytes in 32 bits
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
        {16385, 16384}, // just above the byte cap
    };
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        auto picture = makePicture(3, 2, 0xFF123456);
        // A setSize that succeeds puts the origin back to (0, 0), so finding (1, 1) afterwards
        // shows that the refusal comes before any state is touched.
        picture->setOrigin({1, 1});
        // Forcing the size takes the path that would replace the block even for a smaller picture,
        // which is where old pixels could get lost.
        EXPECT_FALSE(picture->setSize(width, height, true));
        EXPECT_EQ(picture->width(), 3);
        EXPECT_EQ(picture->height(), 2);
        EXPECT_EQ(picture->allocatedBytes(), 3u * 2u * 4u + 40u);
        EXPECT_EQ(picture->origin(), (PicturePoint{1, 1}));
        EXPECT_EQ(pixelAt(*picture, 2, 1), 0xFF123456u);
    }
}

TEST(Picture, SetSizeResetsOriginAndClip) {
    auto picture = makePicture(20, 20);
    picture->setOrigin({3, 4});
    picture->setClip({0, 0, 5, 5});
    ASSERT_TRUE(picture->setSize(8, 6));
    EXPECT_EQ(picture->origin(), (PicturePoint{0, 0}));
    EXPECT_FALSE(picture->clipActive());
    // With no clip active, clip() reports the whole picture in its new size.
    EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 8, 6}));
}

TEST(Picture, FrameSizeFollowsLayoutAndCount) {
    struct Case {
        std::int32_t layout;
        std::int32_t count;
        std::int32_t width;
        std::int32_t height;
        std::int32_t frameWidth;
        std::int32_t frameHeight;
    };
    // Layout 1 divides the height by the count, while 2, 0 and -1 divide the width. The division
    // truncates: 90 / 4 gives 22 and 91 / 2 gives 45. A count of 0 means one frame as large as the
    // picture, so it must not reach the division.
    const Case cases[] = {
        {1, 0, 30, 90, 30, 90}, {1, 1, 30, 90, 30, 90}, {1, 3, 30, 90, 30, 30}, {1, 4, 30, 90, 30, 22},
        {2, 0, 90, 30, 90, 30}, {2, 3, 90, 30, 30, 30}, {0, 3, 90, 30, 30, 30}, {-1, 2, 91, 30, 45, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " count " << c.count);
        auto picture = makePicture(c.width, c.height);
        picture->setFrameLayout(c.layout);
        picture->setFrameCount(c.count);
        EXPECT_EQ(picture->frameWidth(), c.frameWidth);
        EXPECT_EQ(picture->frameHeight(), c.frameHeight);
    }
}

TEST(Picture, ClipIsLimitedToThePictureAndNeverToNegativeCoordinates) {
    auto picture = makePicture(100, 100);
    // Clip coordinates are relative to the origin. With the origin at (10, 10) the picture spans
    // -10 to 90, and the clip keeps the part from 0 to 90.
    picture->setOrigin({10, 10});
    picture->setClip({-50, -50, 500, 500});
    EXPECT_TRUE(picture->clipActive());
    EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 90, 90}));

    // This square lands on buffer pixels 5 to 7, inside the picture, and is still not drawn
    // because the active clip starts at 0.
    picture->fillRect(-5, -5, 3, 3, 0xFFFF0000);
    EXPECT_EQ(pixelsOf(*picture), pixelsOf(*makePicture(100, 100)));

    // A clip that misses the picture, and a picture area wholly at negative coordinates, suppress all drawing.
    picture->setClip({200, 200, 300, 300});
    EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 0, 0}));
    // The picture now spans -100 to 0 on both axes, so no pixel is left at a coordinate the clip
    // can hold.
    picture->setOrigin({100, 100});
    picture->setClip({-100, -100, 0, 0});
    EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 0, 0}));
    // Without a clip this would cover the whole picture. An empty clip must therefore stay active
    // and block drawing, not count as no clip.
    picture->fillRect(-100, -100, 200, 200, 0xFFFF0000);
    EXPECT_EQ(pixelsOf(*picture), pixelsOf(*makePicture(100, 100)));

    picture->resetClip();
    EXPECT_FALSE(picture->clipActive());
    // The rectangle reported without a clip is the plain picture size; the origin, still at (100,
    // 100), does not shift it.
    EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 100, 100}));
}

TEST(Picture, OriginChangeKeepsTheClipOnTheSamePixels) {
    auto picture = makePicture(50, 50);
    picture->setClip({10, 10, 20, 20});
    picture->setOrigin({5, 7});
    // The clip moves against the origin: 10 - 5 = 5 and 10 - 7 = 3 for the near corner, 15 and 13
    // for the far one. In the buffer it still covers 10 to 19 on both axes.
    EXPECT_EQ(picture->clip(), (PictureRect{5, 3, 15, 13}));
    picture->fillRect(-100, -100, 300, 300, 0xFF00FF00);
    for (std::int32_t y = 0; y < 50; ++y) {
        for (std::int32_t x = 0; x < 50; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(pixelAt(*picture, x, y), inside ? 0xFF00FF00u : 0u) << x << "," << y;
        }
    }
}

TEST(Picture, ClipScopeNarrowsAndRestores) {
    auto picture = makePicture(40, 40);
    {
        PictureClipScope scope(*picture, {5, 5, 15, 15});
        EXPECT_EQ(picture->clip(), (PictureRect{5, 5, 15, 15}));
        picture->setOrigin({2, 2}); // a drawing step may move the origin; the scope brings it back
    }
    // The scope restores the absence of a clip too, instead of leaving one as large as the
    // picture.
    EXPECT_FALSE(picture->clipActive());
    EXPECT_EQ(picture->origin(), (PicturePoint{0, 0}));

    picture->setClip({0, 0, 10, 10});
    {
        // A scope intersects with the clip already in force and cannot widen it: 5 to 30 within 0
        // to 10 leaves 5 to 10.
        PictureClipScope outer(*picture, {5, 5, 30, 30});
        EXPECT_EQ(picture->clip(), (PictureRect{5, 5, 10, 10}));
        {
            PictureClipScope disjoint(*picture, {20, 20, 30, 30});
            // Areas that do not meet give the all-zero rectangle, and leaving the inner scope
            // brings back the outer one's clip. Scopes must end in the reverse order of their
            // creation for this to work, which nested blocks ensure.
            EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 0, 0}));
        }
        EXPECT_EQ(picture->clip(), (PictureRect{5, 5, 10, 10}));
    }
    EXPECT_TRUE(picture->clipActive());
    EXPECT_EQ(picture->clip(), (PictureRect{0, 0, 10, 10}));
}

TEST(PictureFill, FollowsTheAlphaOfTheColour) {
    auto picture = makePicture(4, 4, 0xFF204060);
    // Alpha 0 leaves the pixels alone, even with all colour channels at 255.
    picture->fillRect(0, 0, 4, 4, 0x00FFFFFF);
    EXPECT_EQ(pixelsOf(*picture), pixelsOf(*makePicture(4, 4, 0xFF204060)));

    // The far edges are exclusive: position 1 with size 2 covers 1 and 2, so (3, 3) keeps its
    // colour.
    picture->fillRect(1, 1, 2, 2, 0xFF0A0B0C);
    EXPECT_EQ(pixelAt(*picture, 1, 1), 0xFF0A0B0Cu);
    EXPECT_EQ(pixelAt(*picture, 2, 2), 0xFF0A0B0Cu);
    EXPECT_EQ(pixelAt(*picture, 3, 3), 0xFF204060u);

    // Negative sizes are normalised: (3, 3) with size (-2, -1) covers x 1..2 of row 2.
    picture->fillRect(3, 3, -2, -1, 0xFF000001);
    EXPECT_EQ(pixelAt(*picture, 1, 2), 0xFF000001u);
    EXPECT_EQ(pixelAt(*picture, 2, 2), 0xFF000001u);
    EXPECT_EQ(pixelAt(*picture, 3, 2), 0xFF204060u);
    EXPECT_EQ(pixelAt(*picture, 1, 3), 0xFF204060u);
}

TEST(PictureFill, TranslucentColourIsCompositedOver) {
    struct Case {
        std::uint32_t colour;
        std::uint32_t pixel;
        std::uint32_t expected;
    };
    // In the last case both alphas are 128. Red is 255 * 128 / 255 = 128, or 0x80; blue is 255 *
    // 128 * 127 / 255 / 255 = 63.75, or 0x40; the alpha is 128 + 64 = 192, or 0xC0.
    const Case cases[] = {
        {0x80FF0000, 0xFF000000, 0xFF800000}, // over opaque black: the ordinary blend, alpha stays 255
        {0x80FF0000, 0x00000000, 0x80800000}, // over transparent: colour times its alpha, alpha 128
        {0x80FF0000, 0x00FFFFFF, 0x80800000}, // a transparent pixel's colour does not count
        {0x01FFFFFF, 0xFF000000, 0xFF010101}, {0xFE000000, 0xFFFFFFFF, 0xFF010101},
        {0x80FF0000, 0x800000FF, 0xC0800040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " over " << c.pixel);
        auto picture = makePicture(1, 1, c.pixel);
        picture->fillRect(0, 0, 1, 1, c.colour);
        EXPECT_EQ(pixelAt(*picture, 0, 0), c.expected) << std::hex << pixelAt(*picture, 0, 0);
        // Holds the reference function to the same hand-written results, since later tests rely on
        // it for their expected values.
        EXPECT_EQ(referenceComposite(c.colour, c.pixel), c.expected);
    }
}

TEST(PictureFill, CompositeMatchesTheExactFormulaForEveryDestination) {
    // Every destination alpha against every channel value, in one picture, for colours of every alpha.
    auto base = makePicture(256, 256);
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            // The row gives the alpha and the column the colour. Each row holds all 256 values in
            // each channel: red rises, green falls, and blue steps by 7, which is odd and so
            // repeats none of them modulo 256.
            base->pixels()[y * 256 + x] = (y << 24) | (x << 16) | ((255 - x) << 8) | ((x * 7) & 0xFF);
        }
    }
    // The steps run from 1 to 253, which makes 85 source alphas. Alpha 0 and 255 are left out
    // here; FollowsTheAlphaOfTheColour covers both.
    for (std::uint32_t as = 1; as < 255; as += 3) {
        const std::uint32_t colour = (as << 24) | (((as * 3) & 0xFF) << 16) | ((255 - as) << 8) | 17;
        // Filling changes the picture, so each colour starts from a copy while base keeps the
        // destination values the reference needs.
        auto picture = makePicture(256, 256, pixelsOf(*base));
        picture->fillRect(0, 0, 256, 256, colour);
        for (std::size_t i = 0; i < 256 * 256; ++i) {
            ASSERT_EQ(picture->pixels()[i], referenceComposite(colour, base->pixels()[i]))
                << std::hex << "colour " << colour << " over " << base->pixels()[i];
        }
    }
}

TEST(PictureFill, NoBlendIgnoresClipAndAlphaButStaysInThePicture) {
    auto picture = makePicture(6, 6, 0xFF000000);
    picture->setClip({0, 0, 1, 1});
    // The rectangle is given by its corners, with the far one exclusive, and is cut to pixels 4
    // and 5. The colour is stored with its alpha of 0x10 unchanged, outside a clip that covers one
    // pixel.
    picture->fillRectNoBlend({4, 4, 100, 100}, 0x10ABCDEF);
    EXPECT_EQ(pixelAt(*picture, 5, 5), 0x10ABCDEFu);
    EXPECT_EQ(pixelAt(*picture, 4, 4), 0x10ABCDEFu);
    EXPECT_EQ(pixelAt(*picture, 3, 3), 0xFF000000u);

    // fill ignores the clip as well: all 36 pixels change although the one-pixel clip is still
    // set.
    picture->fill(0x00000001);
    EXPECT_EQ(pixelsOf(*picture), pixelsOf(*makePicture(6, 6, 0x00000001)));

    // Whole rows in the middle of the picture: exactly those rows change.
    picture->fillRectNoBlend({-2, 2, 10, 4}, 0x20FEDCBA);
    for (std::int32_t y = 0; y < 6; ++y) {
        for (std::int32_t x = 0; x < 6; ++x) {
            EXPECT_EQ(pixelAt(*picture, x, y), (y == 2 || y == 3) ? 0x20FEDCBAu : 0x00000001u) << x << "," << y;
        }
    }
}

TEST(PictureFill, UnclippedVariantsIgnoreTheClipButNotThePictureEdges) {
    auto picture = makePicture(5, 5);
    picture->setClip({0, 0, 1, 1});
    // The fill and both lines reach past the picture, and the lines also start 3 pixels before it.
    // The checks read the far ends, which lie outside the clip.
    picture->fillRectUnclipped(3, 3, 10, 10, 0xFF0000FF);
    picture->drawHorizontalLineUnclipped(-3, 0, 100, 0xFF00FF00);
    picture->drawVerticalLineUnclipped(0, -3, 100, 0xFFFF0000);
    EXPECT_EQ(pixelAt(*picture, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(*picture, 4, 0), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*picture, 0, 4), 0xFFFF0000u);
}

TEST(PictureRectOutline, DrawsEachPixelOnce) {
    struct Case {
        std::int32_t w;
        std::int32_t h;
        std::set<std::pair<int, int>> pixels;
    };
    // The edges coincide when a side is 1 and touch when it is 2, so those sizes could draw pixels
    // twice. A size of zero or less draws nothing; unlike fillRect, a negative size is not
    // normalised.
    const std::vector<Case> cases{
        {4, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {3, 2, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {3, 3, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {1, 4, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 4, {}},
        {4, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto picture = makePicture(8, 8, 0xFF000000);
        // The colour is translucent so that a second pass would show: white at alpha 128 over
        // black gives 0x80 in each channel once, but 0xC0 when drawn twice.
        picture->drawRect(1, 1, c.w, c.h, 0x80FFFFFF);
        const std::uint32_t once = referenceComposite(0x80FFFFFF, 0xFF000000);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(pixelAt(*picture, x, y), c.pixels.count({x, y}) != 0 ? once : 0xFF000000u) << x << "," << y;
            }
        }
    }
}

TEST(PictureRectOutline, ClipShortensTheEdges) {
    auto picture = makePicture(10, 10);
    picture->setClip({0, 0, 5, 10});
    picture->drawRect(2, 2, 6, 4, 0xFFFFFFFF);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Position 2 with size 6 x 4 puts the edges at x 2 and 7 and y 2 and 5. The clip ends
            // at x 5, so the right edge disappears, and no new edge may appear along the clip: (4,
            // 3) stays 0.
            const bool onOutline = x >= 2 && x <= 7 && y >= 2 && y <= 5 && (x == 2 || x == 7 || y == 2 || y == 5);
            ASSERT_EQ(pixelAt(*picture, x, y), onOutline && x < 5 ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
    }
}

TEST(PictureInvert, FlipsColourChannelsInsideTheClip) {
    auto picture = makePicture(4, 1, 0x80123456);
    picture->setClip({1, 0, 3, 1});
    // Each colour channel becomes 255 minus itself, so 0x12 turns into 0xED, while the alpha of
    // 0x80 stays.
    picture->invertRect(0, 0, 4, 1);
    EXPECT_EQ(pixelAt(*picture, 0, 0), 0x80123456u);
    EXPECT_EQ(pixelAt(*picture, 1, 0), 0x80EDCBA9u);
    EXPECT_EQ(pixelAt(*picture, 2, 0), 0x80EDCBA9u);
    EXPECT_EQ(pixelAt(*picture, 3, 0), 0x80123456u);
}

TEST(PictureFlip, SwapsRowsTopToBottom) {
    // Both odd and even heights are tried, since an odd one has a middle row that must stay in
    // place and height 1 has nothing to swap.
    for (const std::int32_t height : {1, 2, 3, 4}) {
        SCOPED_TRACE(height);
        auto picture = Testing::makeCoordinatePicture(3, height);
        picture->flipVertically();
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < 3; ++x) {
                ASSERT_EQ(pixelAt(*picture, x, y),
                          0xFF000000u | (std::uint32_t(x) << 12) | std::uint32_t(height - 1 - y));
            }
        }
    }
}

TEST(PictureBlendPixel, StoresTheStraightResultOfOver) {
    struct Case {
        std::uint32_t colour;
        std::uint32_t pixel;
        std::uint32_t expected;
    };
    // Unlike fillRect, blendPixel divides the colour by the resulting alpha. For 0x80FF0000 over
    // 0x800000FF the alpha is 192, red is 128 * 255 / 192 = 170, or 0xAA, and blue is 64 * 255 /
    // 192 = 85, or 0x55, where the fill stores 0x80 and 0x40.
    const Case cases[] = {
        {0xFF123456, 0x80FFFFFF, 0xFF123456}, // opaque colours are stored as they are
        {0x80FF0000, 0xFF000000, 0xFF800000},
        {0x80FF0000, 0x00000000, 0x80FF0000}, // over transparent the colour stays un-premultiplied
        {0x80FF0000, 0x800000FF, 0xC0AA0055},
        {0x00FF0000, 0x80102030, 0x80102030}, // alpha 0 leaves a pixel as it was
        {0x00FF0000, 0x00102030, 0x00000000}, // ... unless nothing remains: the pixel becomes 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " over " << c.pixel);
        auto picture = makePicture(2, 2, c.pixel);
        picture->blendPixel(1, 1, c.colour);
        EXPECT_EQ(pixelAt(*picture, 1, 1), c.expected) << std::hex << pixelAt(*picture, 1, 1);
        // The neighbour must keep its value, even in the case where the target pixel becomes 0.
        EXPECT_EQ(pixelAt(*picture, 0, 0), c.pixel);
    }
}

TEST(PictureBlendPixel, PointOutsideThePictureWritesNothing) {
    auto picture = makePicture(2, 2);
    // Valid coordinates now run from -1 to 0. The calls below miss by one on either side, and the
    // last adds the origin to the largest 32-bit value, a sum that does not fit in 32 bits.
    picture->setOrigin({1, 1});
    picture->blendPixel(-2, 0, 0xFFFFFFFF);
    picture->blendPixel(1, 1, 0xFFFFFFFF);
    picture->blendPixel(std::numeric_limits<std::int32_t>::max(), 0, 0xFFFFFFFF);
    EXPECT_EQ(pixelsOf(*picture), pixelsOf(*makePicture(2, 2)));
    picture->blendPixel(-1, -1, 0xFFFFFFFF);
    EXPECT_EQ(pixelAt(*picture, 0, 0), 0xFFFFFFFFu);
}

// Takes a pixel as drawn when it is not 0, so it suits pictures that start at 0 and colours that
// leave a non-zero result.
std::set<std::pair<int, int>> drawnPixels(const Picture& picture) {
    std::set<std::pair<int, int>> drawn;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (pixelAt(picture, x, y) != 0) {
                drawn.insert({x, y});
            }
        }
    }
    return drawn;
}

TEST(PictureLine, BresenhamLeavesOutTheEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        std::set<std::pair<int, int>> pixels;
    };
    // A step that falls halfway between two pixels goes towards the end point. From (0, 0) to (4,
    // 2), y is 0.5 at x 1 and becomes 1; on the way back, y is 1.5 at x 3 and also becomes 1. The
    // two directions therefore cover different pixels. A line without length draws nothing.
    const std::vector<Case> cases{
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {3, 0, 0, 0, {{3, 0}, {2, 0}, {1, 0}}},
        {2, 2, 2, 2, {}},
        {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}},
        {0, 3, 0, 0, {{0, 3}, {0, 2}, {0, 1}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        auto picture = makePicture(6, 6);
        picture->drawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        EXPECT_EQ(drawnPixels(*picture), c.pixels);
    }
}

// Clipping must not restart the line at the clip's edge, as the rounding along the line would then
// shift. Comparing with the same line drawn whole shows such a shift.
TEST(PictureLine, ClippedLineIsTheUnclippedLineInsideTheClip) {
    const PictureRect clip{5, 4, 14, 12};
    // The lines cross the clip, run along one axis, lie wholly inside, or miss it: {30, 30, 40,
    // 40} lies beyond it and {0, 0, 19, 3} ends just above its first row at 4.
    const int lines[][4] = {{-20, -3, 30, 25}, {18, 0, 2, 17}, {0, 8, 19, 8},    {9, -50, 9, 50},
                            {-3, 30, 40, -5},  {6, 5, 12, 11}, {30, 30, 40, 40}, {0, 0, 19, 3}};
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3]);
        // The unclipped line on a picture large enough to hold it, shifted by an origin.
        auto large = makePicture(120, 120);
        // The large picture spans -50 to 69, enough for each of the lines. It gets no clip,
        // because an active clip would cut off the negative coordinates.
        large->setOrigin({50, 50});
        large->drawLine(l[0], l[1], l[2], l[3], 0xFFFFFFFF);
        auto clipped = makePicture(20, 20);
        clipped->setClip(clip);
        clipped->drawLine(l[0], l[1], l[2], l[3], 0xFFFFFFFF);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inClip = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
                ASSERT_EQ(pixelAt(*clipped, x, y), inClip ? pixelAt(*large, x + 50, y + 50) : 0u) << x << "," << y;
            }
        }
    }
}

TEST(PictureLine, AntialiasedHorizontalLineHasFullMiddleAndHalfEnds) {
    auto picture = makePicture(10, 5);
    // The line lies exactly on row 2, so the rows next to it must get no coverage at all.
    picture->drawLineAntialiased(1.0f, 2.0f, 6.0f, 2.0f, 0xFFFF0000);
    for (int x = 2; x <= 5; ++x) {
        EXPECT_EQ(pixelAt(*picture, x, 2), 0xFFFF0000u) << x;
    }
    // End points cover half a pixel along the line.
    for (const int x : {1, 6}) {
        const std::uint32_t end = pixelAt(*picture, x, 2);
        EXPECT_EQ(end & 0x00FFFFFFu, 0x00FF0000u) << x;
        // Half of 255 is 127.5, so the tolerance of 1 leaves room for the rounding. The channels
        // stay at full red because coverage lowers the alpha alone.
        EXPECT_NEAR(static_cast<int>(end >> 24), 127, 1) << x;
    }
    EXPECT_EQ(pixelAt(*picture, 0, 2), 0u);
    EXPECT_EQ(pixelAt(*picture, 7, 2), 0u);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(pixelAt(*picture, x, 1), 0u);
        EXPECT_EQ(pixelAt(*picture, x, 3), 0u);
    }
}

TEST(PictureLine, AntialiasedLineBetweenRowsSplitsItsAlpha) {
    auto picture = makePicture(10, 6);
    picture->drawLineAntialiased(0.0f, 2.5f, 9.0f, 2.5f, 0xFF00FF00);
    // At y 2.5 the line lies midway between rows 2 and 3, and each gets about half the alpha.
    // Columns 0 and 9 are left out because the ends are covered in part along the line as well.
    for (int x = 1; x <= 8; ++x) {
        EXPECT_NEAR(static_cast<int>(pixelAt(*picture, x, 2) >> 24), 127, 1) << x;
        EXPECT_NEAR(static_cast<int>(pixelAt(*picture, x, 3) >> 24), 127, 1) << x;
        EXPECT_EQ(pixelAt(*picture, x, 1), 0u);
        EXPECT_EQ(pixelAt(*picture, x, 4), 0u);
    }
}

TEST(PictureLine, AntialiasedSteepLineIsTheTransposedShallowLine) {
    auto shallow = makePicture(12, 12);
    shallow->drawLineAntialiased(1.2f, 2.7f, 9.6f, 6.1f, 0xC0FFFFFF);
    auto steep = makePicture(12, 12);
    // Swapping x and y in both end points must mirror the result across the diagonal, so steep
    // lines have to follow the same rounding as shallow ones.
    steep->drawLineAntialiased(2.7f, 1.2f, 6.1f, 9.6f, 0xC0FFFFFF);
    auto reversed = makePicture(12, 12);
    // The order of the end points makes no difference here, in contrast to drawLine.
    reversed->drawLineAntialiased(9.6f, 6.1f, 1.2f, 2.7f, 0xC0FFFFFF);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(pixelAt(*shallow, x, y), pixelAt(*steep, y, x)) << x << "," << y;
            ASSERT_EQ(pixelAt(*shallow, x, y), pixelAt(*reversed, x, y)) << x << "," << y;
        }
    }
    // Three blank pictures would pass the comparisons above, so the line must have drawn
    // something.
    EXPECT_FALSE(drawnPixels(*shallow).empty());
}

TEST(PictureLine, AntialiasedLineDrawsNothingWhenInvisibleOrUnusable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Case {
        float x0, y0, x1, y1;
        std::uint32_t colour;
    };
    // In order: alpha 0, no length, a NaN coordinate, an end too large for a 32-bit integer on
    // either axis, and a line wholly outside the picture. The huge cases start at (0, 0), inside
    // the picture, yet the line is dropped as a whole and not clipped.
    const Case cases[] = {
        {0, 0, 9, 9, 0x00FFFFFF},    {3, 3, 3, 3, 0xFFFFFFFF},     {nan, 0, 5, 5, 0xFFFFFFFF},
        {0, 0, huge, 5, 0xFFFFFFFF}, {0, 0, 5, -huge, 0xFFFFFFFF}, {20, 20, 30, 25, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        auto picture = makePicture(10, 10);
        picture->setClip({0, 0, 10, 10});
        picture->drawLineAntialiased(c.x0, c.y0, c.x1, c.y1, c.colour);
        EXPECT_TRUE(drawnPixels(*picture).empty()) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(PictureLine, AntialiasedLineStaysInsideTheClip) {
    auto picture = makePicture(20, 20);
    picture->setClip({5, 5, 10, 10});
    // The line enters and leaves the clip between pixel centres. At x 4 it is near y 4.55 and
    // touches rows 4 and 5, so a check of rows alone would let a pixel through left of the clip.
    picture->drawLineAntialiased(-10.3f, -7.1f, 30.2f, 25.9f, 0xFFFFFFFF);
    const auto drawn = drawnPixels(*picture);
    // Without this, a line that was dropped entirely would pass the loop below.
    EXPECT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn) {
        EXPECT_TRUE(x >= 5 && x < 10 && y >= 5 && y < 10) << x << "," << y;
    }
}

// Three stacked 6 x 6 frames with borders of 2: corners only; everything but the centre; all opaque.
std::unique_ptr<Picture> makeMaskedFrames() {
    auto picture = makePicture(6, 18);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int frame = y / 6;
            const int fy = y % 6;
            const bool cornerColumn = x < 2 || x >= 4;
            const bool cornerRow = fy < 2 || fy >= 4;
            const bool visible =
                frame == 2 || (frame == 0 && cornerColumn && cornerRow) || (frame == 1 && (cornerColumn || cornerRow));
            // A visible pixel has the lowest alpha above 0 and black channels, a hidden one alpha
            // 0 and white channels. A scan that looked at the colour, or treated faint pixels as
            // transparent, would give wrong masks.
            picture->pixels()[y * 6 + x] = visible ? 0x01000000u : 0x00FFFFFFu;
        }
    }
    picture->setFrameCount(3);
    picture->setKind(1);
    // Borders of 2 on all sides leave a middle of 6 - 2 - 2 = 2 pixels in each direction.
    for (auto set :
         {&Picture::setFixedTop, &Picture::setFixedBottom, &Picture::setFixedLeft, &Picture::setFixedRight}) {
        (picture.get()->*set)(2);
    }
    picture->setVerticalFixed(true);
    picture->setHorizontalFixed(true);
    return picture;
}

TEST(PicturePartMasks, NameTheFullyTransparentPartsOfEachFrame) {
    auto picture = makeMaskedFrames();
    picture->computePartMasks();
    const std::int32_t edgesAndCentre = kPartTop | kPartLeft | kPartCentre | kPartRight | kPartBottom;
    // A set bit means that the part has no visible pixel. Frame 0 shows just its corners, so the
    // four edges and the centre are set; frame 1 lacks the centre alone; frame 2 is opaque and
    // gives 0.
    EXPECT_EQ(picture->partMasks(), (std::vector<std::int32_t>{edgesAndCentre, kPartCentre, 0}));
}

TEST(PicturePartMasks, OnlyForTransparentPicturesWithBordersAndAMiddle) {
    struct Case {
        const char* name;
        std::function<void(Picture&)> change;
        std::size_t masks;
    };
    // Each case alters the working fixture in one respect. A left border of 4 plus the right one
    // of 2 uses up the width of 6, and a bottom of 5 plus the top of 2 exceeds the height, so
    // neither leaves a middle. Fixing a single axis is enough to get masks.
    const std::vector<Case> cases{
        {"as made", [](Picture&) {}, 3},
        {"opaque kind", [](Picture& p) { p.setKind(0); }, 0},
        {"no fixed borders", [](Picture& p) { p.setVerticalFixed(false), p.setHorizontalFixed(false); }, 0},
        {"no middle column", [](Picture& p) { p.setFixedLeft(4); }, 0},
        {"no middle row", [](Picture& p) { p.setFixedBottom(5); }, 0},
        {"negative borders stay inside the frame", [](Picture& p) { p.setFixedLeft(-9), p.setFixedTop(-9); }, 3},
        {"rows only", [](Picture& p) { p.setHorizontalFixed(false), p.setFixedTop(1); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = makeMaskedFrames();
        c.change(*picture);
        picture->computePartMasks();
        // The list has one mask for each frame, or none at all when the picture does not qualify.
        EXPECT_EQ(picture->partMasks().size(), c.masks);
    }
}

TEST(PicturePartMasks, SideBySideFramesAreScannedInTheirColumns) {
    // The stacked fixture turned into three frames side by side.
    auto stacked = makeMaskedFrames();
    auto picture = makePicture(18, 6);
    for (int frame = 0; frame < 3; ++frame) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                // The frame offset moves from the row to the column: pixel (1, 2) of frame 2 is
                // read at (1, 14) and written at (13, 2).
                picture->pixels()[y * 18 + frame * 6 + x] = pixelAt(*stacked, x, frame * 6 + y);
            }
        }
    }
    // Assigning through a reference to the base class copies the description alone and leaves the
    // pixels and size of the new picture as they are.
    PictureProperties& description = *picture;
    description = static_cast<const PictureProperties&>(*stacked);
    // Has to follow the assignment, which brought along the stacked layout of the source.
    picture->setHorizontalFrames(true);
    picture->computePartMasks();
    stacked->computePartMasks();
    // The same frames in another arrangement must give the same masks, so the scan has to step
    // over the neighbouring frames in each row.
    EXPECT_EQ(picture->partMasks(), stacked->partMasks());
}

} // namespace
} // namespace OV::UIA

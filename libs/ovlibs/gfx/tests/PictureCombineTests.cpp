// Combining pictures (blend, copy and dye rules; frames, tiling and nine-part fits) and the colour conversions.

#include "OV/UIA/PictureColour.h"
#include "OV/UIA/PictureCombiner.h"
#include "OV/UIA/PictureScale.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OV::UIA {
namespace {

using Testing::makeCoordinatePicture;
using Testing::makePicture;
using Testing::makeRandomPicture;
using Testing::pixelAt;
using Testing::pixelsOf;

// Takes the quotient x / 255 rounded down, without a division: 254 gives 65534 >> 16 = 0 and 255
// gives 65791 >> 16 = 1. The callers pass at most 255 * 255 = 65025, which gives 16711681 >> 16 =
// 255, so the product stays well inside 32 bits.
std::uint32_t div255(std::uint32_t x) {
    return (x * 257 + 256) >> 16;
}

// Scalar model of the blend rule. The weight k is the product of both alphas over 255, so a
// destination alpha of 0 gives k = 0 and keeps its colour. For 0x80FFFFFF onto 0xFF000000, k is
// 128 and a channel becomes 255 * 128 / 255 = 128, giving 0xFF808080.
std::uint32_t referenceBlend(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t k = div255((source >> 24) * (destination >> 24));
    // The destination's alpha goes through unchanged; the weight k acts on the three colour
    // channels alone.
    std::uint32_t result = destination & 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        // The two weights add up to 255, so the sum is at most 255 * 255 = 65025. That is the top
        // of the range for which div255 is checked below, and the result fits its 8 bits without a
        // clamp.
        result |= div255(((source >> shift) & 0xFF) * k + ((destination >> shift) & 0xFF) * (255 - k)) << shift;
    }
    return result;
}

// Same mix as referenceBlend with other inputs: the weight is the mask's alpha times the dye's
// alpha, the colour comes from the dye, and the mask's own colour plays no part. The destination's
// alpha is kept but does not weigh, unlike in the blend rule.
std::uint32_t referenceDye(std::uint32_t mask, std::uint32_t destination, std::uint32_t dye) {
    const std::uint32_t k = div255((mask >> 24) * (dye >> 24));
    std::uint32_t result = destination & 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        result |= div255(((dye >> shift) & 0xFF) * k + ((destination >> shift) & 0xFF) * (255 - k)) << shift;
    }
    return result;
}

// Scalar model of source-over compositing, in which the result's alpha grows. The colour is not
// divided by the new alpha, so even a fully transparent source changes a translucent destination:
// 0 onto 0x80808080 keeps alpha 128 but turns 128 into 128 * 128 / 255 = 64, giving 0x80404040.
std::uint32_t referenceComposite(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t as = source >> 24;
    const std::uint32_t ad = destination >> 24;
    // Adding 255 before dividing by 510 rounds ad * (255 - as) / 255 to the nearest integer. With
    // as = 128 and ad = 255 the second term is 65025 / 510 = 127, and the sum is exactly 255.
    std::uint32_t result = (as + (2 * ad * (255 - as) + 255) / 510) << 24;
    for (const int shift : {16, 8, 0}) {
        const double exact =
            (as * double((source >> shift) & 0xFF) + double((destination >> shift) & 0xFF) * ad * (255 - as) / 255.0) /
            255.0;
        // Rounds to nearest, where the blend and dye models round down through div255. The three
        // rules therefore need their own reference functions even for inputs on which they nearly
        // agree.
        result |= static_cast<std::uint32_t>(std::floor(exact + 0.5)) << shift;
    }
    return result;
}

TEST(PictureCombineRules, BlendWeighsByBothAlphas) {
    struct Case {
        std::uint32_t source;
        std::uint32_t destination;
        std::uint32_t expected;
    };
    // The expected values are written out by hand and not taken from referenceBlend, so they also
    // anchor the rule that the model is meant to follow. In the last row k = 255 * 128 / 255 =
    // 128, which turns black into 0x80 per channel while the alpha stays 0x80.
    const Case cases[] = {
        {0xFF00FF00, 0x00123456, 0x00123456}, // a transparent destination is left as it is
        {0xFF00FF00, 0xFF123456, 0xFF00FF00}, // an opaque source replaces an opaque destination's colour
        {0x00FFFFFF, 0xFF123456, 0xFF123456}, {0x80FFFFFF, 0xFF000000, 0xFF808080},
        {0xFFFFFFFF, 0x80000000, 0x80808080}, // the destination's alpha weighs too, and stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " onto " << c.destination);
        auto destination = makePicture(1, 1, c.destination);
        blendPicture(*destination, 0, 0, *makePicture(1, 1, c.source), 0);
        EXPECT_EQ(pixelAt(*destination, 0, 0), c.expected) << std::hex << pixelAt(*destination, 0, 0);
    }
}

// The same call follows two rules, chosen by the kind of the source picture. Kind 0 overwrites all
// four channels, so 0x10ABCDEF lands with its alpha of 0x10 even on an opaque destination.
TEST(PictureCombineRules, CopyOfAnOpaqueKindIsExactAndOfATransparentKindComposites) {
    auto source = makePicture(2, 1, std::vector<std::uint32_t>{0x10ABCDEF, 0x80FF0000});
    auto copied = makePicture(2, 1, 0xFF000000);
    copyPicture(*copied, 0, 0, *source, 0);
    EXPECT_EQ(pixelsOf(*copied), pixelsOf(*source)); // kind 0: alpha included

    // Changing the kind of the source is the sole difference from the copy above; the pixels and
    // the destination colour are the same.
    source->setKind(kPictureTransparent);
    auto composited = makePicture(2, 1, 0xFF000000);
    copyPicture(*composited, 0, 0, *source, 0);
    EXPECT_EQ(pixelAt(*composited, 0, 0), referenceComposite(0x10ABCDEF, 0xFF000000));
    // Half-transparent red over opaque black: alpha 128 + 127 = 255 and red 255 * 128 / 255 = 128,
    // or 0x80.
    EXPECT_EQ(pixelAt(*composited, 1, 0), 0xFF800000u);
}

TEST(PictureCombineRules, LongRunsMatchThePerPixelRules) {
    // Odd widths exercise the loops' vector bodies and their tails.
    for (const std::int32_t width : {1, 3, 7, 8, 17, 1001}) {
        SCOPED_TRACE(width);
        auto source = makeRandomPicture(width, 3, 1);
        auto destination = makeRandomPicture(width, 3, 2);
        // The dye's alpha of 0xB0 is below 255 on purpose for the check: under a mask alpha of 255
        // the weight is 176, so a dye routine that left out the dye's alpha would give other
        // colours.
        const std::uint32_t dye = 0xB0406080;

        // Each operation writes into its own copy of the destination, because it combines in
        // place. The picture named destination stays untouched and supplies the old pixel d for
        // all three references.
        auto blended = makePicture(width, 3, pixelsOf(*destination));
        blendPicture(*blended, 0, 0, *source, 0);
        // Has to come before the copy. With kind 0 copyPicture would carry the source over
        // unchanged, and the comparison with referenceComposite would fail.
        source->setKind(kPictureTransparent);
        auto copied = makePicture(width, 3, pixelsOf(*destination));
        copyPicture(*copied, 0, 0, *source, 0);
        auto dyed = makePicture(width, 3, pixelsOf(*destination));
        dyePictureStretched(*dyed, dye, {0, 0, width, 3}, *source, 0);

        // One index runs through all three rows, which relies on rows following each other without
        // padding. A failure prints i, so the pixel is column i % width in row i / width.
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 3; ++i) {
            const std::uint32_t s = source->pixels()[i];
            const std::uint32_t d = destination->pixels()[i];
            ASSERT_EQ(blended->pixels()[i], referenceBlend(s, d)) << i;
            ASSERT_EQ(copied->pixels()[i], referenceComposite(s, d)) << i;
            ASSERT_EQ(dyed->pixels()[i], referenceDye(s, d, dye)) << i;
        }
    }
}

// Covers every sum that the 8-bit mixes can produce, so the two forms may replace each other
// there. At the top end 65025 + 1 + 254 = 65280, and 65280 >> 8 = 255; at 254 and 255 both forms
// step from 0 to 1.
TEST(PictureCombineRules, DivisionBy255MatchesItsShiftForm) {
    for (std::uint32_t x = 0; x <= 65025; ++x) {
        ASSERT_EQ((x + 1 + (x >> 8)) >> 8, div255(x)) << x;
    }
}

TEST(PictureFrames, IndexBeyondTheLastOrNegativeSelectsTheLastFrame) {
    struct Case {
        std::int32_t layout;
        std::int32_t index;
        std::int32_t frame;
    };
    // Layout 1 stacks the three frames from top to bottom and layout 2 sets them side by side. An
    // index outside 0 to 2 is not wrapped around: 7 gives frame 2, not 7 % 3 = 1, and the smallest
    // 32-bit value must not upset the arithmetic.
    const Case cases[] = {
        {1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {1, 7, 2},  {1, -1, 2}, {1, std::numeric_limits<std::int32_t>::min(), 2},
        {2, 0, 0}, {2, 1, 1}, {2, 9, 2}, {2, -3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " index " << c.index);
        const bool stacked = c.layout == 1;
        // The strip is three frames long in the direction of the layout, 4 x 12 or 12 x 4, so both
        // layouts yield frames of the same size.
        auto source = makeCoordinatePicture(stacked ? 4 : 12, stacked ? 12 : 4);
        source->setFrameLayout(c.layout);
        source->setFrameCount(3);
        // Two pixels wider and higher than a frame. Drawing at (1, 1) leaves a black rim, which
        // shows any pixel drawn outside the frame's area.
        auto destination = makePicture(6, 6, 0xFF000000);
        blendPicture(*destination, 1, 1, *source, c.index);
        // Frames are 4 x 4; the opaque destination shows exactly the selected one.
        for (std::int32_t y = 0; y < 6; ++y) {
            for (std::int32_t x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
                // Moves back by the drawing position, then forward to the frame. For layout 2 and
                // frame 2, destination column 1 comes from source column 1 - 1 + 4 * 2 = 8.
                const std::int32_t sx = x - 1 + (stacked ? 0 : 4 * c.frame);
                const std::int32_t sy = y - 1 + (stacked ? 4 * c.frame : 0);
                ASSERT_EQ(pixelAt(*destination, x, y), inside ? pixelAt(*source, sx, sy) : 0xFF000000u)
                    << x << "," << y;
            }
        }
    }
}

TEST(PictureFrames, SourceRectangleMovesWithTheFrame) {
    auto source = makeCoordinatePicture(4, 12);
    // No layout is set here, and the expected rows show that the default is the stacked one:
    // twelve rows in three frames make a frame four rows high.
    source->setFrameCount(3);
    auto destination = makePicture(3, 3);
    // The rectangle is given relative to a frame and excludes its right and bottom ends, so it
    // covers 2 x 2 pixels. Frame 1 shifts it down by four rows, which puts its first pixel at (1,
    // 5) in the picture, and destination pixel (2, 2) stays 0.
    copyPicture(*destination, 0, 0, *source, 1, PictureRect{1, 1, 3, 3});
    EXPECT_EQ(pixelAt(*destination, 0, 0), pixelAt(*source, 1, 5));
    EXPECT_EQ(pixelAt(*destination, 1, 1), pixelAt(*source, 2, 6));
    EXPECT_EQ(pixelAt(*destination, 2, 2), 0u);

    // A rectangle whose start moves past the picture draws nothing.
    auto untouched = makePicture(3, 3);
    // Frame 2 adds 8 to the start row: 9 + 8 = 17 lies beyond the twelve rows of the picture.
    copyPicture(*untouched, 0, 0, *source, 2, PictureRect{0, 9, 2, 11});
    EXPECT_EQ(pixelsOf(*untouched), pixelsOf(*makePicture(3, 3)));
}

// Cutting off the left and top of a copy must move the source start by the same amount, or the
// visible part would show the wrong pixels.
TEST(PictureCombineAt, ClipMovesTheSourceStart) {
    auto source = makeCoordinatePicture(10, 10);
    auto destination = makePicture(10, 10);
    destination->setClip({3, 2, 8, 9});
    copyPictureRect(*destination, 1, 1, 6, 6, *source, 2, 2);
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 10; ++x) {
            // The copy covers 1 to 6 in both directions, and the clip keeps columns 3 to 6 and
            // rows 2 to 6. The source offset is 2 - 1 = 1, so the first visible pixel (3, 2) shows
            // source pixel (4, 3).
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 7;
            ASSERT_EQ(pixelAt(*destination, x, y), inside ? pixelAt(*source, x + 1, y + 1) : 0u) << x << "," << y;
        }
    }
}

TEST(PictureCombineAt, NeitherReadsNorWritesOutsideThePictures) {
    struct Case {
        std::int32_t x, y, w, h, sx, sy;
    };
    const Case cases[] = {
        {-5, -5, 100, 100, 0, 0}, // larger than the destination, no clip set
        {0, 0, 5, 5, -2, -3},     // source start before the source
        {2, 2, 8, 8, 6, 6},       // source rectangle past the source's end
        {9, 9, -20, -20, 0, 0},   // negative sizes
        {0, 0, 4, 4, 100, 100},   // source wholly outside
    };
    // Both pictures are smaller than some of the requested areas, so the copy has to be cut
    // against the destination and the source together. In the third case just 2 x 2 pixels remain,
    // since source columns 6 and 7 are the last ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << ","
                                        << c.sy);
        auto source = makeCoordinatePicture(8, 8);
        auto destination = makePicture(10, 10);
        copyPictureRect(*destination, c.x, c.y, c.w, c.h, *source, c.sx, c.sy);
        // Each drawn pixel holds the source pixel that belongs there.
        std::int64_t x0 = c.x, y0 = c.y, x1 = std::int64_t(c.x) + c.w, y1 = std::int64_t(c.y) + c.h;
        // A negative size names the same area from its other end. Here 9 with a width of -20
        // becomes the span from -11 to 9, and the source start then belongs to its left end.
        if (x1 < x0) {
            std::swap(x0, x1);
        }
        if (y1 < y0) {
            std::swap(y0, y1);
        }
        for (std::int32_t y = 0; y < 10; ++y) {
            for (std::int32_t x = 0; x < 10; ++x) {
                // Source coordinates count from the unclipped start of the span. In the first case
                // x0 = -5, so column 0 shows source column 5 and drawing ends after column 2. In
                // the negative case column 0 would need source column 11, outside the eight that
                // exist, so nothing is drawn.
                const std::int64_t sx = c.sx + (x - x0);
                const std::int64_t sy = c.sy + (y - y0);
                const bool drawn = x >= x0 && x < x1 && y >= y0 && y < y1 && sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
                ASSERT_EQ(pixelAt(*destination, x, y),
                          drawn ? pixelAt(*source, static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)) : 0u)
                    << x << "," << y;
            }
        }
    }
}

// The 4 x 4 source and target areas overlap for all four shifts. With shift 1 a plain top-down
// copy would write (4, 4) before reading it for (5, 5); with a negative shift the opposite order
// has that problem. Both directions are therefore tried.
TEST(PictureCombineAt, PictureCopiedOntoItselfUsesTheOriginalPixels) {
    for (const std::int32_t shift : {-3, -1, 1, 3}) {
        SCOPED_TRACE(shift);
        auto picture = makeCoordinatePicture(10, 10);
        // A second, identical picture is needed for the comparison because the call overwrites
        // part of its own source.
        auto original = makeCoordinatePicture(10, 10);
        copyPictureRect(*picture, 3 + shift, 3 + shift, 4, 4, *picture, 3, 3);
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                ASSERT_EQ(pixelAt(*picture, 3 + shift + x, 3 + shift + y), pixelAt(*original, 3 + x, 3 + y));
            }
        }
    }
}

// The pattern is anchored at the rectangle's corner (2, 2), not at the edge of the clip. Otherwise
// a partial repaint under a clip would show a pattern that is shifted against its surroundings.
TEST(PictureTiling, RepeatsTheRegionAndKeepsItsPhaseUnderAClip) {
    // The clips leave the whole rectangle visible, cut into the first tile, start in the second
    // tile both ways, stay inside the first tile, and miss the rectangle altogether, since it ends
    // before column and row 27.
    const PictureRect clips[] = {{0, 0, 40, 40}, {5, 2, 40, 40}, {13, 17, 20, 30}, {2, 2, 5, 5}, {30, 30, 40, 40}};
    auto source = makeCoordinatePicture(30, 30);
    for (const PictureRect& clip : clips) {
        SCOPED_TRACE(testing::Message() << clip.x0 << "," << clip.y0 << "," << clip.x1 << "," << clip.y1);
        auto destination = makePicture(40, 40);
        destination->setClip(clip);
        // A 10 x 10 region taken at (3, 4) fills 25 x 25 pixels, so the third tile in each
        // direction is cut to five pixels.
        CopyCombiner(*destination).combineTiled(2, 2, 25, 25, *source, 3, 4, 10, 10);
        for (std::int32_t y = 0; y < 40; ++y) {
            for (std::int32_t x = 0; x < 40; ++x) {
                const bool inRect = x >= 2 && x < 27 && y >= 2 && y < 27;
                const bool inClip = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
                // The remainder gives the place inside the tile. For the clip that starts at (13,
                // 17), that first pixel shows source (3 + 11 % 10, 4 + 15 % 10) = (4, 9).
                const std::uint32_t expected =
                    inRect && inClip ? pixelAt(*source, 3 + (x - 2) % 10, 4 + (y - 2) % 10) : 0u;
                ASSERT_EQ(pixelAt(*destination, x, y), expected) << x << "," << y;
            }
        }
    }
}

// A tile without width or with a negative height cannot advance across the rectangle. Both calls
// have to return and leave all pixels at 0.
TEST(PictureTiling, EmptyRegionDrawsNothing) {
    auto source = makeCoordinatePicture(4, 4);
    auto destination = makePicture(8, 8);
    CopyCombiner(*destination).combineTiled(0, 0, 8, 8, *source, 0, 0, 0, 4);
    CopyCombiner(*destination).combineTiled(0, 0, 8, 8, *source, 0, 0, 4, -1);
    EXPECT_EQ(pixelsOf(*destination), pixelsOf(*makePicture(8, 8)));
}

// Widths in pixels of the parts that keep their size. The braces in the tests list them as left,
// right, top, bottom, not in clockwise order.
struct Borders {
    std::int32_t left, right, top, bottom;
};

// Three stacked frames of 7 x 6 in a coordinate picture, with fixed borders.
std::unique_ptr<Picture> makeBorderedFrames(const Borders& borders, std::uint32_t alpha = 0xFF) {
    auto picture = makeCoordinatePicture(7, 18, alpha);
    // Splits the 18 rows into three frames of six, so the top and bottom borders apply within six
    // rows and not within the whole picture.
    picture->setFrameCount(3);
    picture->setFixedLeft(borders.left);
    picture->setFixedRight(borders.right);
    picture->setFixedTop(borders.top);
    picture->setFixedBottom(borders.bottom);
    picture->setHorizontalFixed(true);
    picture->setVerticalFixed(true);
    return picture;
}

// The source column (or row) that a nine-part fit shows at offset i of a destination span of n: the fixed end
// part wins where the two ends meet, the middle repeats.
std::int32_t ninePartSource(std::int32_t i, std::int32_t n, std::int32_t frame, std::int32_t first, std::int32_t last) {
    // Tested before the first part, which settles the overlap. With a span of 3, a frame of 7 and
    // borders 2 and 3, offsets 0 to 2 give columns 4, 5 and 6: the right border takes the whole
    // span.
    if (i >= n - last) {
        return frame - (n - i);
    }
    if (i < first) {
        return i;
    }
    // Needs at least one pixel between the borders, or the remainder would divide by zero. With a
    // frame of 7 and borders 2 and 1 the middle is four columns wide, so offset 10 shows column 2
    // + 8 % 4 = 2 again.
    return first + (i - first) % (frame - first - last);
}

TEST(PictureNinePart, CornersStayAndEdgesAndCentreRepeat) {
    struct Case {
        Borders borders;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {{2, 1, 1, 2}, 7, 6},   // exactly one frame: reproduces it
        {{2, 1, 1, 2}, 20, 15}, // larger: middle repeated
        {{2, 1, 1, 2}, 4, 5},   // smaller than the frame
        {{2, 3, 2, 2}, 3, 3},   // narrower and lower than both borders: the ends overlap
        {{0, 0, 2, 2}, 11, 9},  // rows fixed only (no corners, no side edges)
        {{3, 0, 0, 0}, 11, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "borders " << c.borders.left << "," << c.borders.right << ","
                                        << c.borders.top << "," << c.borders.bottom << " into " << c.width << " x "
                                        << c.height);
        auto source = makeBorderedFrames(c.borders);
        // Larger than any target rectangle and filled with 0, so the loop below also notices
        // pixels drawn outside the rectangle.
        auto destination = makePicture(30, 30);
        // The fit takes frame 1, so a routine that ignored the index would show other rows of the
        // coordinate picture.
        copyPictureStretched(*destination, {2, 3, 2 + c.width, 3 + c.height}, *source, 1);
        for (std::int32_t y = 0; y < 30; ++y) {
            for (std::int32_t x = 0; x < 30; ++x) {
                const bool inside = x >= 2 && x < 2 + c.width && y >= 3 && y < 3 + c.height;
                std::uint32_t expected = 0;
                if (inside) {
                    const std::int32_t sx = ninePartSource(x - 2, c.width, 7, c.borders.left, c.borders.right);
                    const std::int32_t sy = ninePartSource(y - 3, c.height, 6, c.borders.top, c.borders.bottom);
                    // Frame 1 begins at row 6. For the 20 x 15 target, pixel (10, 8) has offsets 8
                    // and 5, which give column 2 + 6 % 4 = 4 and row 1 + 4 % 3 = 2, hence source
                    // pixel (4, 8).
                    expected = pixelAt(*source, sx, 6 + sy);
                }
                ASSERT_EQ(pixelAt(*destination, x, y), expected) << x << "," << y;
            }
        }
        // The picture had no clip before the call, so a clip used while fitting the parts must not
        // stay behind.
        EXPECT_FALSE(destination->clipActive());
    }
}

// Alpha 0x80 makes double drawing visible. A source channel of 255 over black gives 128 after one
// blend, but (255 * 128 + 128 * 127) / 255 = 191 after two, as would happen where overlapping
// parts are both drawn.
TEST(PictureNinePart, BlendsEveryPixelOnce) {
    // A translucent picture fitted into exactly its own size, and into a rectangle narrower than its borders.
    for (const PictureRect rect : {PictureRect{0, 0, 7, 6}, PictureRect{0, 0, 2, 2}}) {
        SCOPED_TRACE(rect.x1);
        auto source = makeBorderedFrames({2, 2, 2, 2}, 0x80);
        // One frame makes the whole 18-row picture the frame, which is why ninePartSource gets 18
        // as its height below. In a target six rows high, rows 4 and 5 then come from source rows
        // 16 and 17.
        source->setFrameCount(1);
        source->setFixedTop(2);
        auto destination = makePicture(7, 6, 0xFF000000);
        blendPictureStretched(*destination, rect, *source, 0);
        for (std::int32_t y = 0; y < rect.y1; ++y) {
            for (std::int32_t x = 0; x < rect.x1; ++x) {
                const std::int32_t sx = ninePartSource(x, rect.x1, 7, 2, 2);
                const std::int32_t sy = ninePartSource(y, rect.y1, 18, 2, 2);
                ASSERT_EQ(pixelAt(*destination, x, y), referenceBlend(pixelAt(*source, sx, sy), 0xFF000000))
                    << x << "," << y;
            }
        }
    }
}

TEST(PictureNinePart, WithoutBordersDrawsTheFrameOnceAtTheCorner) {
    auto source = makeCoordinatePicture(3, 6);
    source->setFrameCount(2);
    auto destination = makePicture(10, 10, 0xFF000000);
    // Without borders there is nothing to repeat, so the 3 x 3 frame is drawn at its own size
    // although the target is 6 x 6. The last argument is a clip for this one call and ends at
    // column 6, which removes the frame's third column.
    blendPictureStretched(*destination, {4, 4, 10, 10}, *source, 1, PictureRect{0, 0, 6, 10});
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 10; ++x) {
            const bool drawn = x >= 4 && x < 6 && y >= 4 && y < 7; // the clip cuts the frame's last column
            // The extra 3 is the first row of frame 1 in a picture of two frames with three rows
            // each.
            ASSERT_EQ(pixelAt(*destination, x, y), drawn ? pixelAt(*source, x - 4, y - 4 + 3) : 0xFF000000u)
                << x << "," << y;
        }
    }
    EXPECT_FALSE(destination->clipActive());
}

TEST(PictureNinePart, ClipLimitsTheFitAndIsRestored) {
    auto source = makeBorderedFrames({2, 1, 1, 2});
    auto destination = makePicture(30, 30);
    destination->setClip({0, 0, 25, 25});
    destination->setOrigin({1, 1});
    // Read after the origin is set, so both readings of the clip are made under the same origin
    // and can be compared directly.
    const PictureRect saved = destination->clip();
    // The extra clip narrows the fit to columns 5 to 7. Its lower end of 30 lies beyond the
    // target, so there the target's own end at row 20 decides.
    copyPictureStretched(*destination, {0, 0, 20, 20}, *source, 0, PictureRect{5, 5, 8, 30});
    EXPECT_EQ(destination->clip(), saved);
    EXPECT_EQ(destination->origin(), (PicturePoint{1, 1}));
    for (std::int32_t y = 0; y < 30; ++y) {
        for (std::int32_t x = 0; x < 30; ++x) {
            // drawing (5..7, 5..19) is pixel (6..8, 6..20)
            const bool drawn = x >= 6 && x < 9 && y >= 6 && y < 21;
            // Tests coverage and not colour: drawn pixels have alpha 0xFF and so cannot be 0,
            // while pixels left alone still hold the initial 0.
            ASSERT_EQ(pixelAt(*destination, x, y) != 0, drawn) << x << "," << y;
        }
    }
}

TEST(PictureNinePart, SkipsPartsTheMasksNameAsTransparent) {
    // Frame 0 is transparent but for its corners. Composited onto a translucent destination, a transparent
    // pixel still changes the stored colour, so an untouched pixel shows that its part was skipped.
    auto source = makeBorderedFrames({2, 2, 2, 2});
    // Turns the strip into a single frame of 7 x 18, so the corner test below looks at rows 0, 1,
    // 16 and 17.
    source->setFrameCount(1);
    source->setFixedBottom(2);
    source->setKind(kPictureTransparent);
    for (std::int32_t y = 0; y < 18; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            const bool corner = (x < 2 || x >= 5) && (y < 2 || y >= 16);
            source->pixels()[y * 7 + x] = corner ? 0xFF0000FFu : 0x00000000u;
        }
    }
    // The masks are derived from the pixels, so this must follow the loop that writes them. One
    // frame yields one mask.
    source->computePartMasks();
    ASSERT_EQ(source->partMasks().size(), 1u);
    auto destination = makePicture(12, 12, 0x80808080);
    copyPictureStretched(*destination, {0, 0, 12, 12}, *source, 0);
    // Pixel (6, 6) falls into the centre part. Skipping it leaves 0x80808080, whereas compositing
    // a transparent pixel there would give 0x80404040.
    EXPECT_EQ(pixelAt(*destination, 6, 6), 0x80808080u);
    // An opaque source pixel replaces the destination when composited, so the two corners show
    // that the parts holding pixels are still drawn.
    EXPECT_EQ(pixelAt(*destination, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(*destination, 11, 11), 0xFF0000FFu);

    // Without masks the same fit composites the transparent parts too.
    Picture unmasked;
    // Gives the picture storage for 7 x 18 pixels before the copy below writes into it.
    unmasked.setSize(7, 18);
    std::copy(source->pixels(), source->pixels() + 7 * 18, unmasked.pixels());
    // Assigns the base class part alone, which carries over the kind, frame count and borders but
    // not the masks. The two fits then differ in nothing but the masks.
    static_cast<PictureProperties&>(unmasked) = static_cast<const PictureProperties&>(*source);
    auto compared = makePicture(12, 12, 0x80808080);
    copyPictureStretched(*compared, {0, 0, 12, 12}, unmasked, 0);
    EXPECT_EQ(pixelAt(*compared, 6, 6), referenceComposite(0, 0x80808080));
}

// The mask is the same everywhere, so the result must be too, over both ends and the repeated
// middle column. The weight is 128 and red becomes 0x80; a column dyed twice would show 191
// instead.
TEST(PictureNinePart, DyeColoursThroughTheMaskAlpha) {
    auto mask = makePicture(3, 3, 0x80000000);
    mask->setFixedLeft(1);
    mask->setFixedRight(1);
    mask->setHorizontalFixed(true);
    auto destination = makePicture(8, 3, 0xFF000000);
    dyePictureStretched(*destination, 0xFFFF0000, {0, 0, 8, 3}, *mask, 0);
    for (std::int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(pixelAt(*destination, x, 1), referenceDye(0x80000000, 0xFF000000, 0xFFFF0000)) << x;
    }
}

// The borders 4 and 3 use up all seven columns, leaving a middle of width 0. The fit then gives up
// altogether and does not draw even the corners. ninePartSource cannot serve as the reference
// here, as its remainder would divide by zero.
TEST(PictureNinePart, NoMiddleDrawsNothing) {
    auto source = makeBorderedFrames({4, 3, 1, 1});
    auto destination = makePicture(20, 20);
    copyPictureStretched(*destination, {0, 0, 20, 20}, *source, 0);
    EXPECT_EQ(pixelsOf(*destination), pixelsOf(*makePicture(20, 20)));
}

// --- scaling ---

std::uint32_t referenceNearest(const Picture& source, std::int32_t width, std::int32_t height, std::int32_t x,
                               std::int32_t y) {
    // Takes the source pixel under the centre of the target pixel. Going from 7 columns to 3, the
    // centres fall at 1.17, 3.5 and 5.83 and pick columns 1, 3 and 5. The minimum keeps a rounding
    // error at the far end inside the picture.
    const auto pick = [](std::int32_t i, std::int32_t from, std::int32_t to) {
        return std::min(static_cast<std::int32_t>(std::floor((i + 0.5) * from / to)), from - 1);
    };
    return pixelAt(source, pick(x, source.width(), width), pick(y, source.height(), height));
}

// Linear interpolation between pixel centres, edges repeated, in double precision.
double referenceLinear(const Picture& source, std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y,
                       int shift) {
    // Gives the target centre in units where source centres are whole numbers, hence the final -
    // 0.5. From 2 pixels to 8, offset 0 lies at -0.375 and offset 2 at 0.125.
    const auto position = [](std::int32_t i, std::int32_t from, std::int32_t to) {
        return (i + 0.5) * from / to - 0.5;
    };
    const double px = position(x, source.width(), width);
    const double py = position(y, source.height(), height);
    // Rounds down with floor and not by a plain cast, because positions before the first centre
    // are negative: -0.375 must give -1 with a fraction of 0.625, not 0 with a negative fraction.
    const auto x0 = static_cast<std::int32_t>(std::floor(px));
    const auto y0 = static_cast<std::int32_t>(std::floor(py));
    const double fx = px - x0;
    const double fy = py - y0;
    // Clamping repeats the edge pixel. For a position of -0.375 both neighbours, -1 and 0, become
    // pixel 0, so its value comes out unmixed.
    const auto at = [&](std::int32_t sx, std::int32_t sy) {
        sx = std::clamp(sx, 0, source.width() - 1);
        sy = std::clamp(sy, 0, source.height() - 1);
        return double((pixelAt(source, sx, sy) >> shift) & 0xFF);
    };
    // Mixes along x in two rows first and then along y. The shift selects one channel, and alpha
    // is treated like a colour channel, without weighing the colours by it.
    const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// All lengths here are 3 and the factor is 0.5, so each scaled length is 1.5 and must become 2;
// cutting off the fraction would give 1. The single colour makes the expected pixels the same for
// both ways of scaling.
TEST(PictureScale, SizeAndBordersAreRoundedHalfAwayFromZero) {
    auto source = makePicture(3, 3, 0xFF102030);
    source->setKind(1);
    source->setFrameLayout(2);
    source->setFrameCount(3);
    source->setVerticalFixed(true);
    for (auto set :
         {&Picture::setFixedTop, &Picture::setFixedBottom, &Picture::setFixedLeft, &Picture::setFixedRight}) {
        (source.get()->*set)(3);
    }
    for (const bool nearest : {true, false}) {
        std::unique_ptr<Picture> half = source->scaled(0.5f, nearest);
        EXPECT_EQ(half->width(), 2);
        EXPECT_EQ(half->height(), 2);
        EXPECT_EQ(half->fixedTop(), 2);
        EXPECT_EQ(half->fixedBottom(), 2);
        EXPECT_EQ(half->fixedLeft(), 2);
        EXPECT_EQ(half->fixedRight(), 2);
        // The kind, the layout, the frame count and the flags are not lengths, so they must come
        // through without being scaled.
        EXPECT_EQ(half->kind(), 1);
        EXPECT_EQ(half->frameLayout(), 2);
        EXPECT_EQ(half->frameCount(), 3u);
        EXPECT_EQ(half->fixedFlags(), 1u);
        EXPECT_EQ(pixelsOf(*half), pixelsOf(*makePicture(2, 2, 0xFF102030)));
    }
}

// These factors give a negative size, no number, infinity, sides far too long or a size of 0. The
// size has to be checked before it becomes an integer, since a NaN or a value like 1e31 has no
// integer form. The result is an empty picture and not a null pointer.
TEST(PictureScale, FactorsWithoutAValidSizeGiveAnEmptyPicture) {
    auto source = makePicture(10, 10, 0xFFFFFFFF);
    for (const float factor :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e6f, 1e30f, 0.0f}) {
        SCOPED_TRACE(factor);
        std::unique_ptr<Picture> result = source->scaled(factor, false);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->width(), 0);
        EXPECT_EQ(result->height(), 0);
    }
}

TEST(PictureScale, NearestPicksThePixelUnderEachCentre) {
    // Covers shrinking, the same size, doubling, an uneven enlargement, a single pixel and a size
    // that grows one way while it shrinks the other. For 1 x 1 the centre falls at (3.5, 2.5), so
    // pixel (3, 2) is picked.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{3, 2}, {7, 5}, {14, 10}, {20, 13}, {1, 1}, {50, 3}};
    auto source = makeRandomPicture(7, 5, 3);
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        auto destination = makePicture(width, height);
        // Works on bare pixel arrays, so the sizes given here must match both pictures; the arrays
        // carry no size of their own.
        ResizeWork(7, 5, width, height, ResizeInterpolation::Nearest).resize(source->pixels(), destination->pixels());
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                ASSERT_EQ(pixelAt(*destination, x, y), referenceNearest(*source, width, height, x, y)) << x << "," << y;
            }
        }
    }
}

TEST(PictureScale, LinearFollowsTheReferenceInterpolation) {
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{3, 2}, {9, 9}, {17, 11}, {40, 29}, {1, 1}, {64, 2}};
    auto source = makeRandomPicture(9, 9, 4);
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        auto destination = makePicture(width, height);
        ResizeWork(9, 9, width, height, ResizeInterpolation::Linear).resize(source->pixels(), destination->pixels());
        double totalError = 0;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                for (const int shift : {0, 8, 16, 24}) {
                    const double expected = referenceLinear(*source, width, height, x, y, shift);
                    const double got = (pixelAt(*destination, x, y) >> shift) & 0xFF;
                    // The reference uses double precision and is not rounded, so a rounded result
                    // is already off by up to 0.5. The limit of 2 leaves room for coarser weights
                    // in the scaler.
                    ASSERT_LE(std::fabs(got - expected), 2.0) << x << "," << y << " shift " << shift;
                    totalError += std::fabs(got - expected);
                }
            }
        }
        // The average over all four channels is held tighter than the single values. An error of
        // one step in the same direction everywhere would pass the limit of 2 but fail here.
        EXPECT_LT(totalError / (width * height * 4), 0.6);
    }
}

TEST(PictureScale, LinearRepeatsTheEdgesAndKeepsFlatAreasExact) {
    auto stripe = makePicture(2, 1, std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF});
    // Eight columns from two source pixels. Columns 0 and 1 lie before the first source centre, at
    // -0.375 and -0.125, and columns 6 and 7 beyond the second, so these four must show an edge
    // colour exactly and the mixing is confined to columns 2 to 5.
    std::unique_ptr<Picture> wide = stripe->scaled(4.0f, false);
    ASSERT_EQ(wide->width(), 8);
    ASSERT_EQ(wide->height(), 4);
    for (std::int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(pixelAt(*wide, 0, y), 0xFF000000u);
        EXPECT_EQ(pixelAt(*wide, 1, y), 0xFF000000u);
        EXPECT_EQ(pixelAt(*wide, 6, y), 0xFFFFFFFFu);
        EXPECT_EQ(pixelAt(*wide, 7, y), 0xFFFFFFFFu);
    }
    // On a flat picture the weights have to add up to exactly one. A small loss would already turn
    // the channel 0xFF into 0xFE.
    auto flat = makePicture(13, 7, 0x80FF4020);
    for (const float factor : {0.3f, 1.7f, 3.0f}) {
        std::unique_ptr<Picture> result = flat->scaled(factor, false);
        EXPECT_EQ(pixelsOf(*result), pixelsOf(*makePicture(result->width(), result->height(), 0x80FF4020)));
    }
}

TEST(PictureScale, FramesKeepTheirPlaceInTheStrip) {
    // Two side-by-side frames of one colour each stay apart when the strip doubles.
    auto strip = makePicture(4, 2,
                             std::vector<std::uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000,
                                                        0xFFFF0000, 0xFF0000FF, 0xFF0000FF});
    strip->setHorizontalFrames(true);
    strip->setFrameCount(2);
    // Picks nearest pixels, so the frames do not mix: columns 3 and 4 fall at 1.75 and 2.25 and
    // take source columns 1 and 2, on either side of the border between frames.
    std::unique_ptr<Picture> doubled = strip->scaled(2.0f, true);
    ASSERT_EQ(doubled->frameWidth(), 4);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(pixelAt(*doubled, x, y), x < 4 ? 0xFFFF0000u : 0xFF0000FFu);
        }
    }
}

// --- colour conversions ---

TEST(PictureColour, RgbToHsvGivesHueSaturationAndLightness) {
    struct Case {
        std::uint8_t r, g, b;
        float hue, saturation, lightness;
    };
    // Hue is a fraction of the full circle, and lightness is the mean of the largest and smallest
    // channel. For 64, 32, 0 that is 64 / 510 = 0.12549, with hue 0.5 / 6 = 1/12. Greys, black and
    // white have no spread between channels and must give hue and saturation 0 without a division
    // by zero.
    const Case cases[] = {
        {255, 0, 0, 0.0f, 1.0f, 0.5f},          {128, 128, 128, 0.0f, 0.0f, 0.50196f},
        {0, 255, 0, 1.0f / 3, 1.0f, 0.5f},      {0, 0, 255, 2.0f / 3, 1.0f, 0.5f},
        {255, 0, 255, 5.0f / 6, 1.0f, 0.5f},    {255, 0, 128, 0.91634f, 1.0f, 0.5f},
        {255, 255, 255, 0.0f, 0.0f, 1.0f},      {0, 0, 0, 0.0f, 0.0f, 0.0f},
        {64, 32, 0, 1.0f / 12, 1.0f, 0.12549f}, {255, 191, 191, 0.0f, 1.0f, 0.87451f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const HueSaturationLightness hsl = rgbToHsv(c.r, c.g, c.b);
        EXPECT_NEAR(hsl.hue, c.hue, 1e-4);
        EXPECT_NEAR(hsl.saturation, c.saturation, 1e-4);
        EXPECT_NEAR(hsl.lightness, c.lightness, 1e-4);
    }
}

TEST(PictureColour, HsvToRgbCoversTheSixSectors) {
    struct Case {
        float h, s, v;
        RgbFloat rgb;
        RgbBytes bytes;
    };
    // The hues times six are 0, 0.5, 1.5, 2.5, 3.5, 4.5 and 5.5, so each sector is met at its
    // middle. The third input is the largest channel, not the lightness that rgbToHsv returns, so
    // passing that result here does not give the colour back. Bytes are cut, not rounded: 0.5 *
    // 255 = 127.5 becomes 127.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, {1, 0, 0}, {255, 0, 0}},
        {1.0f / 12, 1.0f, 1.0f, {1, 0.5f, 0}, {255, 127, 0}},
        {0.25f, 1.0f, 1.0f, {0.5f, 1, 0}, {127, 255, 0}},
        {5.0f / 12, 1.0f, 1.0f, {0, 1, 0.5f}, {0, 255, 127}},
        {7.0f / 12, 1.0f, 1.0f, {0, 0.5f, 1}, {0, 127, 255}},
        {0.75f, 1.0f, 1.0f, {0.5f, 0, 1}, {127, 0, 255}},
        {11.0f / 12, 1.0f, 0.5f, {0.5f, 0, 0.25f}, {127, 0, 63}},
        {0.3f, 0.0f, 0.6f, {0.6f, 0.6f, 0.6f}, {153, 153, 153}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
        const RgbFloat rgb = hsvToRgb(c.h, c.s, c.v);
        EXPECT_NEAR(rgb.red, c.rgb.red, 1e-5);
        EXPECT_NEAR(rgb.green, c.rgb.green, 1e-5);
        EXPECT_NEAR(rgb.blue, c.rgb.blue, 1e-5);
        const RgbBytes bytes = hsvToRgbBytes(c.h, c.s, c.v);
        EXPECT_EQ(bytes.red, c.bytes.red);
        EXPECT_EQ(bytes.green, c.bytes.green);
        EXPECT_EQ(bytes.blue, c.bytes.blue);
    }
}

} // namespace
} // namespace OV::UIA

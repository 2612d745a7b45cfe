/*
 * Draws into small canvases at several scales and reads the resulting pixels back. Drawing calls
 * take logical coordinates, which the canvas shifts by its origin and scales, while the helpers
 * read the picture directly in device pixels, whatever the origin or clip. Expected positions are
 * therefore worked out with the same rounding, lroundf, or compared as a map of characters. A
 * change of scale or size clears a canvas, so its ground is painted after both. The text tests
 * share a fixture that registers the embedded resources and builds a font on first use.
 */
#include "OV/GP/ResourceLists.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/LazyPicture.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/FontFaceCache.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

// Alpha is in the top byte, opaque here. kGround differs from 0, the value of a cleared picture,
// so painted ground can be told from cleared pixels.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kGround = 0xFF202020;

// x and y are device pixels, so a test at 2.0 doubles its logical coordinates first. Nothing
// checks the range: both must lie inside the picture.
std::uint32_t pixel(BackgroundDrawingCanvas& canvas, std::int32_t x, std::int32_t y) {
    const UIA::Picture& picture = canvas.getPicture();
    return picture.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width()) +
                            static_cast<std::size_t>(x)];
}

std::vector<std::uint32_t> pixelsOf(const UIA::Picture& picture) {
    return {picture.pixels(),
            picture.pixels() + static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height())};
}

// The picture as rows of characters: '.' for the ground (or nothing), '#' for the colour, '?' for anything else.
std::string map(BackgroundDrawingCanvas& canvas, std::uint32_t colour, std::uint32_t ground = 0) {
    // Each row ends in a newline, so row y starts at y * (width + 1) in the string; tests that cut
    // rows out with substr rely on that.
    std::string rows;
    const UIA::Picture& picture = canvas.getPicture();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const std::uint32_t p = pixel(canvas, x, y);
            // A blended pixel matches neither value and shows as '?', which is how a test
            // recognises anti-aliasing; a second colour shows the same way.
            rows += p == colour ? '#' : p == ground ? '.' : '?';
        }
        rows += '\n';
    }
    return rows;
}

std::unique_ptr<BackgroundDrawingCanvas> makeCanvas(Size logical, float scale, std::uint32_t ground = 0) {
    auto canvas = std::make_unique<BackgroundDrawingCanvas>();
    // The fill comes last because a new scale or size clears the picture.
    canvas->setScale(scale);
    canvas->resize({logical.width, logical.height});
    canvas->fill(ground);
    return canvas;
}

std::shared_ptr<UIA::Picture> makePicture(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    auto picture = std::make_shared<UIA::Picture>();
    EXPECT_TRUE(picture->setSize(width, height));
    picture->fill(colour);
    return picture;
}

TEST(CanvasScaling, EdgesScaleOnTheirOwnSoNeighboursStillMeet) {
    auto canvas = makeCanvas({3, 1}, 1.5f);
    ASSERT_EQ(canvas->getPicture().width(), 5); // lroundf(4.5)
    // Edges are rounded one by one: 0, 1.5 and 3 become 0, 2 and 3, so red covers pixels 0 and 1
    // and green pixel 2. Rounding a width of 1.5 up to 2 instead would paint pixel 3 as well.
    canvas->fillRect({0, 0, 1, 1}, kRed);
    canvas->fillRect({1, 0, 2, 1}, kGreen);
    EXPECT_EQ(pixel(*canvas, 0, 0), kRed);
    EXPECT_EQ(pixel(*canvas, 1, 0), kRed);
    EXPECT_EQ(pixel(*canvas, 2, 0), kGreen);
    EXPECT_EQ(pixel(*canvas, 3, 0), 0u);
}

TEST(CanvasScaling, OriginsRoundHalfAwayFromZero) {
    struct Case {
        float scale;
        Point logical, stored, back;
    };
    // The origin is stored in device pixels, so reading it back may not return what was set: at
    // 0.5, -1 gives -0.5, stored as -1, and -1 / 0.5 reads back as -2. At 1.25, 2 is stored as 3,
    // and 3 / 1.25 = 2.4 reads back as 2.
    const Case cases[] = {
        {1.5f, {1, 1}, {2, 2}, {1, 1}},
        {0.5f, {-1, 1}, {-1, 1}, {-2, 2}}, // -0.5 -> -1, 0.5 -> 1
        {2.0f, {-3, 7}, {-6, 14}, {-3, 7}},
        {1.25f, {2, -2}, {3, -3}, {2, -2}}, // 2.5 -> 3, -2.5 -> -3
    };
    for (const Case& c : cases) {
        BackgroundDrawingCanvas canvas;
        canvas.setScale(c.scale);
        canvas.setOrigin(c.logical);
        const UIA::PicturePoint translation = canvas.getPicture().origin();
        EXPECT_EQ((Point{translation.x, translation.y}), c.stored) << c.scale;
        EXPECT_EQ(canvas.getOrigin(), c.back) << c.scale;
    }
    EXPECT_EQ(scaleToLogical({3, -3}, 2.0f), (Point{2, -2})); // 1.5 -> 2, -1.5 -> -2
}

TEST(CanvasScaling, OnlyARealChangeReallocatesAndClears) {
    auto canvas = makeCanvas({10, 10}, 2.0f, kRed);
    // The same size and scale again keep the pixels; 19,19 is the last pixel of the 20 x 20
    // picture.
    canvas->resize({10, 10});
    canvas->setScale(2.0f);
    EXPECT_EQ(pixel(*canvas, 19, 19), kRed);
    canvas->setScale(1.0f);
    EXPECT_EQ(canvas->getPicture().width(), 10);
    EXPECT_EQ(pixel(*canvas, 9, 9), 0u);
    // Painted again, as the scale change has cleared it; otherwise the resize would have nothing
    // to clear.
    canvas->fill(kRed);
    canvas->resize({12, 10});
    EXPECT_EQ(canvas->getPicture().width(), 12);
    EXPECT_EQ(pixel(*canvas, 0, 0), 0u);
}

TEST(CanvasLines, RectOutlinesStayOnePixelWide) {
    for (const float scale : {1.0f, 1.5f, 2.0f, 3.0f}) {
        auto canvas = makeCanvas({6, 6}, scale);
        canvas->drawRect({1, 1, 5, 5}, kRed);
        // The rectangle's right edge is exclusive, hence the - 1. At 1.5 the left is lroundf(1.5)
        // = 2 and the right lroundf(7.5) - 1 = 7, in a picture 9 pixels wide.
        const std::int32_t left = std::lroundf(scale), right = std::lroundf(5 * scale) - 1;
        for (std::int32_t x = 0; x < canvas->getPicture().width(); ++x) {
            for (std::int32_t y = 0; y < canvas->getPicture().height(); ++y) {
                const bool inside = x >= left && x <= right && y >= left && y <= right;
                const bool edge = inside && (x == left || x == right || y == left || y == right);
                EXPECT_EQ(pixel(*canvas, x, y), edge ? kRed : 0u) << scale << " " << x << "," << y;
            }
        }
    }
}

TEST(CanvasLines, PlainLinesAtOneAndButtStrokesAtTwo) {
    auto plain = makeCanvas({6, 4}, 1.0f);
    plain->drawLine({0, 0}, {5, 3}, kRed);
    plain->drawHorizontalLine({1, 3}, 3, kGreen);
    // The end point is not painted: the line to 5,3 stops at 4,2. The horizontal line covers three
    // pixels from x = 1 and shows as '?' because it is green.
    EXPECT_EQ(map(*plain, kRed), "#.....\n"
                                 ".##...\n"
                                 "...##.\n"
                                 ".???..\n");

    // At 2.0 the same calls are strokes as wide as the scale, centred on the scaled pixel corners, butt-capped.
    auto stroked = makeCanvas({6, 4}, 2.0f, kGround);
    // The line runs from x = 2 to 8 around y = 4 and is 2 wide, so it fills columns 2 to 7 of rows
    // 3 and 4. The vertical one, around x = 10, fills columns 9 and 10.
    stroked->drawHorizontalLine({1, 2}, 3, kRed);
    stroked->drawVerticalLine({5, 0}, 1, kGreen);
    EXPECT_EQ(map(*stroked, kRed, kGround), ".........??.\n"
                                            ".........??.\n"
                                            "............\n"
                                            "..######....\n"
                                            "..######....\n"
                                            "............\n"
                                            "............\n"
                                            "............\n");
    EXPECT_EQ(pixel(*stroked, 9, 0), kGreen);
    EXPECT_EQ(pixel(*stroked, 10, 1), kGreen);
    EXPECT_EQ(pixel(*stroked, 11, 0), kGround);

    // A diagonal at 2.0 is anti-aliased: partly covered pixels are mixed.
    auto diagonal = makeCanvas({6, 4}, 2.0f, kGround);
    diagonal->drawLine({0, 0}, {6, 4}, kRed);
    const std::string drawn = map(*diagonal, kRed, kGround);
    EXPECT_NE(drawn.find('?'), std::string::npos);
    EXPECT_NE(drawn.find('#'), std::string::npos);

    // Only exactly 1.0 is plain: 1.0001 strokes.
    auto almost = makeCanvas({6, 4}, 1.0001f, kGround);
    almost->drawHorizontalLine({1, 2}, 3, kRed);
    // A stroke about 1 wide around y = 2 covers half of row 1 and half of row 2, so both pixels
    // come out alike; a plain line would paint row 2 alone.
    EXPECT_EQ(pixel(*almost, 2, 1), pixel(*almost, 2, 2));
}

TEST(CanvasLines, StrokesStayInsideTheClip) {
    auto canvas = makeCanvas({8, 8}, 2.0f, kGround);
    canvas->setOrigin({2, 2});
    // The clip counts from the origin, so it spans logical 2 to 4, which is device pixels 4 to 7.
    canvas->setClipRect({0, 0, 2, 2});
    canvas->drawLine({-20, 1}, {20, 1}, kRed);
    canvas->drawLineF(-100.f, -100.f, 100.f, 100.f, kRed);
    canvas->resetClipRect();
    canvas->resetOrigin();
    for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            if (x < 4 || x >= 8 || y < 4 || y >= 8) {
                EXPECT_EQ(pixel(*canvas, x, y), kGround) << x << "," << y;
            }
    // Shows that the lines were drawn at all; an untouched canvas would pass the loop above.
    EXPECT_EQ(pixel(*canvas, 5, 5), kRed);
}

TEST(CanvasPictures, PicturesFramesAndDyeAtOneAndTwo) {
    auto strip = std::make_shared<UIA::Picture>();
    ASSERT_TRUE(strip->setSize(4, 2));
    // Frame 0 is red and frame 1 green, so the colour tells which frame was drawn.
    strip->fillRect(0, 0, 2, 2, kRed);
    strip->fillRect(2, 0, 2, 2, kGreen);
    strip->setFrameLayout(2); // side by side
    strip->setFrameCount(2);
    for (const float scale : {1.0f, 2.0f}) {
        auto canvas = makeCanvas({8, 4}, scale, kGround);
        canvas->drawPicture({1, 1}, *strip, 1, std::nullopt, false);
        canvas->drawPicture({4, 1}, *strip, 7, std::nullopt, true); // clamped to the last frame
        const std::int32_t at = std::lroundf(scale);
        EXPECT_EQ(pixel(*canvas, at, at), kGreen) << scale;
        EXPECT_EQ(pixel(*canvas, at + 1, at + 1), kGreen) << scale;
        EXPECT_EQ(pixel(*canvas, at + 2, at), kGround) << scale; // the picture is not scaled
        EXPECT_EQ(pixel(*canvas, std::lroundf(4 * scale), at), kGreen) << scale;

        auto mask = makePicture(2, 2, 0xFF000000);
        // The mask is black and opaque; the result is red, as dyeing takes the colour from the
        // argument.
        canvas->dyePicture({0, 3, 2, 4}, kRed, *mask, 0, std::nullopt);
        EXPECT_EQ(pixel(*canvas, 0, std::lroundf(3 * scale)), kRed) << scale;
    }
}

TEST(CanvasPictures, LazyPicturesFallBackToScaleOne) {
    int loads = 0;
    LazyPicture onlyAtOne([&](float scale) -> std::shared_ptr<UIA::Picture> {
        ++loads;
        return scale == 1.0f ? makePicture(3, 2, kRed) : nullptr;
    });
    const auto atTwo = onlyAtOne.resolve(2.0f);
    ASSERT_NE(atTwo, nullptr);
    // The loader is asked at 2.0, gives nothing, and is asked at 1.0; the 3 x 2 picture is then
    // enlarged to 6 x 4. That makes two loads. The picture for 1.0 is kept as well, so asking for
    // it later loads nothing.
    EXPECT_EQ(atTwo->width(), 6);
    EXPECT_EQ(atTwo->height(), 4);
    EXPECT_EQ(onlyAtOne.resolve(2.0f), atTwo); // kept per scale
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(onlyAtOne.resolve(1.0f)->width(), 3);
    EXPECT_EQ(loads, 2);

    LazyPicture perScale([](float scale) { return makePicture(scale == 2.0f ? 5 : 1, 1, kGreen); });
    // A picture the loader gives for 2.0 is used as it is: 5 wide, not 1 doubled to 2.
    EXPECT_EQ(perScale.resolve(2.0f)->width(), 5);

    const LazyPicture nothing;
    EXPECT_EQ(nothing.resolve(1.0f), nullptr);
    LazyPicture empty([](float) { return std::shared_ptr<UIA::Picture>(); });
    auto canvas = makeCanvas({4, 4}, 2.0f, kGround);
    // A lazy picture without a loader and one whose loader gives nothing both leave the canvas
    // untouched.
    canvas->drawLazyPicture({0, 0}, empty, 0, std::nullopt, true);
    canvas->drawLazyPictureStretched({0, 0, 4, 4}, nothing, 0, std::nullopt, true);
    canvas->dyeLazyPicture({0, 0, 4, 4}, kRed, empty, 0, std::nullopt);
    EXPECT_EQ(map(*canvas, kRed, kGround).find_first_not_of(".\n"), std::string::npos);

    // Starts at device pixel 2,0 and is 6 x 4, so 2,0 and 7,3 are its opposite corners.
    canvas->drawLazyPicture({1, 0}, onlyAtOne, 0, std::nullopt, false);
    EXPECT_EQ(pixel(*canvas, 2, 0), kRed);
    EXPECT_EQ(pixel(*canvas, 7, 3), kRed);
}

// The picture painting reads without a count is the one resolve gives, held by the lazy picture's cache; a copy
// shares it, a moved-from lazy picture no longer answers it.
TEST(CanvasPictures, LazyPicturesAnswerTheirCachedPictureWithoutACount) {
    int loads = 0;
    LazyPicture lazy([&](float scale) -> std::shared_ptr<UIA::Picture> {
        ++loads;
        return scale == 1.0f ? makePicture(3, 2, kRed) : nullptr;
    });
    const UIA::Picture* one = lazy.resolvedAt(1.0f);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one, lazy.resolve(1.0f).get());
    const UIA::Picture* two = lazy.resolvedAt(2.0f);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->width(), 6);
    // Pointers handed out earlier still match after another scale has been resolved. The two loads
    // are one for 1.0 and one that gives nothing at 2.0; the fallback takes the 1.0 picture from
    // the cache.
    EXPECT_EQ(lazy.resolvedAt(1.0f), one);
    EXPECT_EQ(lazy.resolvedAt(2.0f), two);
    EXPECT_EQ(loads, 2);

    const LazyPicture copy = lazy;
    EXPECT_EQ(copy.resolvedAt(2.0f), two);
    LazyPicture moved = std::move(lazy);
    EXPECT_EQ(moved.resolvedAt(2.0f), two);
    // copy and moved still hold the picture, so its address cannot belong to another one and the
    // comparison means something.
    EXPECT_NE(lazy.resolvedAt(2.0f), two); // the moved-from state is the point
    EXPECT_EQ(LazyPicture().resolvedAt(1.0f), nullptr);
    LazyPicture empty([](float) { return std::shared_ptr<UIA::Picture>(); });
    EXPECT_EQ(empty.resolvedAt(1.0f), nullptr);
}

// Rectangles far outside, empty or inverted draw nothing outside the clip, whatever the scale.
TEST(CanvasLimits, ExtremeRectanglesStayInsideTheClip) {
    // Twice this is 2^31, one more than a std::int32_t holds: the width of the first rectangle
    // reaches it at 1.0 already, and a single edge does at 2.0.
    constexpr std::int32_t big = 1 << 30;
    const Rect rects[] = {
        {-big, -big, big, big},
        {big, big, -big, -big},
        {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 3},
        {3, 3, 3, 3},
        {5, 1, 2, 4},
    };
    auto mask = makePicture(2, 2, 0xFF000000);
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        for (const Rect& r : rects) {
            auto canvas = makeCanvas({8, 8}, scale, kGround);
            canvas->setOrigin({2, 2});
            canvas->setClipRect({0, 0, 3, 3});
            canvas->fillRect(r, kRed);
            canvas->drawRect(r, kRed);
            canvas->invertRect(r);
            canvas->drawPictureStretched(r, *mask, 0, std::nullopt, true);
            canvas->dyePicture(r, kRed, *mask, 0, std::nullopt);
            if (scale != 1.0f) // the plain line walks every pixel from its start: seconds from 2^30 away
                canvas->drawLine({r.left, r.top}, {r.right, r.bottom}, kRed);
            canvas->plotPixel({r.left, r.top}, kRed);
            canvas->resetClipRect();
            canvas->resetOrigin();
            // Origin 2 plus the clip 0 to 3 is logical 2 to 5; at 1.5 that is device pixels 3 up
            // to, but not including, lroundf(7.5) = 8.
            const std::int32_t low = std::lroundf(2 * scale), high = std::lroundf(5 * scale);
            const UIA::Picture& picture = canvas->getPicture();
            for (std::int32_t y = 0; y < picture.height(); ++y)
                for (std::int32_t x = 0; x < picture.width(); ++x)
                    if (x < low || x >= high || y < low || y >= high) {
                        ASSERT_EQ(pixel(*canvas, x, y), kGround) << scale << " " << x << "," << y;
                    }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Text

class CanvasText : public ::testing::Test {
protected:
    // The font is loaded by resource number, so the embedded resources are registered once, before
    // the first test of the suite.
    static void SetUpTestSuite() { GP::registerEmbeddedResources(); }

    // Built on first use and kept for the rest of the test. Drawing sets its scale to the
    // canvas's, so the same font serves canvases of different scales.
    UIA::Font& font() {
        if (!m_font) {
            UIA::FontDescription description;
            description.resourceNumber = 1; // DejaVu Sans
            description.size = 12;
            description.faceCache = m_cache.get();
            m_font = std::make_unique<UIA::Font>(description);
        }
        return *m_font;
    }

    // Declared before m_font so that it is destroyed after it: the font's description is given a
    // plain pointer to this cache.
    std::unique_ptr<UIA::FontFaceCache> m_cache = UIA::createFreeTypeHolder();
    std::unique_ptr<UIA::Font> m_font;
};

TEST_F(CanvasText, TextEndsAtTheFirstNul) {
    auto cut = makeCanvas({40, 16}, 1.0f, kGround);
    // The length of 5 is needed: built from the literal alone, the string would already end at the
    // NUL, and the canvas would not get the rest to cut off.
    cut->drawText(std::string("AB\0CD", 5), {0, 0, 40, 16}, font(), kRed, UIA::kAlignLeft, false);
    auto whole = makeCanvas({40, 16}, 1.0f, kGround);
    whole->drawText("AB", {0, 0, 40, 16}, font(), kRed, UIA::kAlignLeft, false);
    EXPECT_EQ(pixelsOf(cut->getPicture()), pixelsOf(whole->getPicture()));
    // An untouched canvas shows that the two equal pictures are not both empty.
    auto none = makeCanvas({40, 16}, 1.0f, kGround);
    EXPECT_NE(pixelsOf(cut->getPicture()), pixelsOf(none->getPicture()));
}

TEST_F(CanvasText, ScaledTextIsDrawnAtTheScaledSize) {
    auto two = makeCanvas({40, 16}, 2.0f, kGround);
    two->drawText("H", {0, 0, 40, 16}, font(), kRed, UIA::kAlignLeft | UIA::kAlignTop, false);
    EXPECT_FLOAT_EQ(font().scale(), 2.0f);
    // The ink of an H at 24 pixels reaches further down than the 16 pixels of the 12-pixel glyph box.
    const std::string drawn = map(*two, kRed, kGround);
    // The picture is 80 pixels wide, so a row of the map takes 81 characters; row 17, counted from
    // 0, must hold ink.
    EXPECT_NE(drawn.substr(17 * 81, 81).find_first_not_of(".\n"), std::string::npos);
}

// Column x of the rotated text is row (bottom - 1 - x) of the upright text drawn into the turned rectangle.
TEST_F(CanvasText, RotatedTextReadsUpwardsFromTheBottomLeft) {
    auto rotated = makeCanvas({16, 40}, 1.0f, kGround);
    rotated->drawText("Ab", {0, 0, 16, 40}, font(), kRed, UIA::kAlignLeft | UIA::kAlignBottom, true);
    auto upright = makeCanvas({40, 16}, 1.0f, kGround);
    upright->drawText("Ab", {0, 0, 40, 16}, font(), kRed, UIA::kAlignLeft | UIA::kAlignTop, false);
    // u runs along the text and i across it: the upright text's first column, u = 0, is the
    // rotated picture's bottom row, 39.
    for (std::int32_t u = 0; u < 40; ++u)
        for (std::int32_t i = 0; i < 16; ++i)
            ASSERT_EQ(pixel(*rotated, i, 39 - u), pixel(*upright, u, i)) << u << "," << i;
    // The text starts at the bottom: the top rows hold nothing.
    EXPECT_EQ(map(*rotated, kRed, kGround).substr(0, 17 * 10).find_first_not_of(".\n"), std::string::npos);
}

TEST_F(CanvasText, RotatedTextLeavesTransparentGroundAndEarlierTextAlone) {
    // Semi-transparent ground: pixels outside the glyphs keep their value (not composed onto themselves).
    const std::uint32_t veil = 0x80FF0000;
    auto canvas = makeCanvas({16, 80}, 1.0f, veil);
    canvas->drawText("W", {0, 0, 16, 40}, font(), 0xFF0000FF, UIA::kAlignLeft | UIA::kAlignBottom, true);
    EXPECT_EQ(pixel(*canvas, 0, 0), veil);
    EXPECT_EQ(pixel(*canvas, 15, 5), veil);

    // A second rotated text elsewhere shows none of the first: the same as drawing it alone.
    canvas->drawText("i", {0, 40, 16, 80}, font(), 0xFF0000FF, UIA::kAlignLeft | UIA::kAlignBottom, true);
    auto alone = makeCanvas({16, 80}, 1.0f, veil);
    alone->drawText("i", {0, 40, 16, 80}, font(), 0xFF0000FF, UIA::kAlignLeft | UIA::kAlignBottom, true);
    // Compares the lower half alone, because the upper half of canvas also holds the W.
    for (std::int32_t y = 40; y < 80; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(*canvas, x, y), pixel(*alone, x, y)) << x << "," << y;
}

TEST_F(CanvasText, ExtremeRectanglesStayInsideTheClip) {
    constexpr std::int32_t big = 1 << 30;
    const Rect rects[] = {{-big, -big, big, big}, {big, big, -big, -big}, {2, 2, 2, 9}, {0, 0, 3, 3}};
    for (const float scale : {1.0f, 2.0f}) {
        for (const Rect& r : rects) {
            for (const bool rotated : {false, true}) {
                auto canvas = makeCanvas({8, 8}, scale, kGround);
                canvas->setOrigin({2, 2});
                canvas->setClipRect({0, 0, 3, 3});
                canvas->drawText("MW", r, font(), kRed, 0, rotated);
                canvas->resetClipRect();
                canvas->resetOrigin();
                // The same area as for the shapes: logical 2 to 5, so 4 up to but not including 10
                // at 2.0.
                const std::int32_t low = std::lroundf(2 * scale), high = std::lroundf(5 * scale);
                for (std::int32_t y = 0; y < canvas->getPicture().height(); ++y)
                    for (std::int32_t x = 0; x < canvas->getPicture().width(); ++x)
                        if (x < low || x >= high || y < low || y >= high) {
                            ASSERT_EQ(pixel(*canvas, x, y), kGround) << scale << " " << x << "," << y;
                        }
            }
        }
    }
}

TEST_F(CanvasText, RotatedTextKeepsToTheClip) {
    auto canvas = makeCanvas({16, 40}, 1.0f, kGround);
    canvas->setClipRect({0, 20, 16, 40});
    canvas->drawText("MMMM", {0, 0, 16, 40}, font(), kRed, UIA::kAlignLeft | UIA::kAlignBottom, true);
    canvas->resetClipRect();
    // A row of the map is 16 characters and a newline, so 17 * 20 is where the clip's first row
    // begins. Above it nothing may be painted; from there on something must be.
    EXPECT_EQ(map(*canvas, kRed, kGround).substr(0, 17 * 20).find_first_not_of(".\n"), std::string::npos);
    EXPECT_NE(map(*canvas, kRed, kGround).substr(17 * 20).find_first_not_of(".\n"), std::string::npos);
}

} // namespace
} // namespace OV::QWL

#include "OV/UIA/Font.h"
#include "OV/UIA/PictureClipScope.h"
#include "OV/UIA/TextCursor.h"
#include "OV/UIA/TextTransform.h"

#include "OV/GP/MemoryStream.h"
#include "OV/GP/ResourceLists.h"
#include "OV/GP/ResourceStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace OV::UIA;

namespace {

// Compiled-in TrueType resources: 1 is DejaVu Sans, 3 DejaVu Sans Mono.
constexpr std::int32_t kSans = 1;
constexpr std::int32_t kMono = 3;

void registerResources() {
    OV::GP::registerEmbeddedResources();
}

std::vector<std::uint8_t> sansBytes() {
    for (const OV::GP::EmbeddedResource& entry : OV::GP::embeddedResourceTable()) {
        if (std::strcmp(entry.type, "TTFd") == 0 && entry.number == kSans)
            return {entry.data, entry.data + entry.size};
    }
    ADD_FAILURE() << "no TrueType resource " << kSans;
    return {};
}

FontDescription description(FontFaceCache& cache, std::int32_t resource, std::int32_t size, std::int32_t style = 0) {
    FontDescription d;
    d.resourceNumber = resource;
    d.size = size;
    d.styleFlags = style;
    d.faceCache = &cache;
    return d;
}

// A stream over a copy of the bytes.
struct BytesStream {
    explicit BytesStream(std::vector<std::uint8_t> data) : bytes(std::move(data)) {
        stream.memoryStorage()->open(bytes.data(), bytes.size());
    }
    std::vector<std::uint8_t> bytes;
    OV::GP::MemoryStream stream;
};

struct Canvas {
    Canvas(std::int32_t width, std::int32_t height, std::uint32_t background = 0) {
        EXPECT_TRUE(picture.setSize(width, height, true));
        picture.fill(background);
    }
    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return picture.pixels()[static_cast<std::size_t>(y) * picture.width() + x];
    }
    bool operator==(const Canvas& other) const {
        const std::size_t count = static_cast<std::size_t>(picture.width()) * picture.height();
        return picture.width() == other.picture.width() && picture.height() == other.picture.height() &&
               std::equal(picture.pixels(), picture.pixels() + count, other.picture.pixels());
    }
    // The smallest rectangle holding every pixel that differs from the background; empty when none does.
    PictureRect inked(std::uint32_t background = 0) const {
        PictureRect box{picture.width(), picture.height(), 0, 0};
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                if (at(x, y) != background)
                    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
            }
        }
        return box.isEmpty() ? PictureRect{} : box;
    }
    Picture picture;
};

constexpr std::uint32_t kInk = 0xFF000000;

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }

    // Draws the glyphs of text one by one with drawGlyph from the pen (x, baseline): the reference for the text
    // drawing operations.
    void drawReference(const Font& font, Picture& picture, std::int32_t x, std::int32_t baseline,
                       const std::string& text) {
        TextCursor cursor(text.c_str());
        for (std::int32_t codePoint = cursor.next(); codePoint > 0; codePoint = cursor.next()) {
            const DETAIL::Glyph* glyph = font.glyphSet()->glyph(static_cast<char32_t>(codePoint));
            font.drawGlyph(picture, x, baseline, *glyph, kInk);
            x += glyph->pixelAdvance();
        }
    }

    std::unique_ptr<FontFaceCache> cache = createFreeTypeHolder();
};

TEST(TextCursor, ComposesBaseAndCombiningMarks) {
    struct Case {
        std::string text;
        std::int32_t codePoint;
        std::size_t length;
    };
    const Case cases[] = {
        {"e\u0301x", 0xE9, 3},                  // e + acute: the precomposed letter
        {"\u00e9x", 0xE9, 2},                   // already composed
        {"a\u0308\u0301", 0xE4, 5},             // the second mark does not compose and is dropped
        {"x\u0301", 'x', 3},                    // no composed form: the base
        {"e\u0301\u0301\u0301\u0301", 0xE9, 7}, // at most three marks belong to the character
        {"\u0301e", 0x301, 2},                  // a mark without base is a character of its own
        {"\xf0\x9f\x8e\xb9", 0x1F3B9, 4},       // outside the Basic Multilingual Plane
    };
    for (const Case& c : cases) {
        TextCursor cursor(c.text.c_str());
        EXPECT_EQ(cursor.next(), c.codePoint) << c.text;
        EXPECT_EQ(cursor.characterLength(), c.length) << c.text;
        EXPECT_EQ(cursor.position(), c.length) << c.text;
    }

    TextCursor plain("e\u0301");
    EXPECT_EQ(plain.utf8Decode(), 'e');
    EXPECT_EQ(plain.utf8Decode(), 0x301);
    EXPECT_LE(plain.utf8Decode(), 0);
}

TEST(TextCursor, InvalidUtf8AndTheEndStopAtTheBadByte) {
    TextCursor invalid("a\xff"
                       "b");
    EXPECT_EQ(invalid.next(), 'a');
    EXPECT_LE(invalid.next(), 0);
    EXPECT_EQ(invalid.position(), 1u);
    EXPECT_LE(invalid.next(), 0);

    TextCursor truncated("ab\xc3", 3);
    EXPECT_EQ(truncated.next(), 'a');
    EXPECT_EQ(truncated.next(), 'b');
    EXPECT_LE(truncated.next(), 0);

    // A length that cuts a character in two ends the text before it.
    TextCursor cut("a\u00e9", 2);
    EXPECT_EQ(cut.next(), 'a');
    EXPECT_LE(cut.next(), 0);

    TextCursor nul("a\0b", 3);
    EXPECT_EQ(nul.next(), 'a');
    EXPECT_EQ(nul.next(), 0);

    TextCursor none(nullptr);
    EXPECT_LE(none.next(), 0);
}

TEST(FontGlyph, PixelAdvanceRoundsHalvesToEven) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},   {31, 0},  {32, 0},  {33, 1},   {96, 2},
                                                           {160, 2}, {471, 7}, {-32, 0}, {-96, -2}, {-97, -2}};
    for (const auto& [advance, pixels] : cases) {
        DETAIL::Glyph glyph;
        glyph.advance = advance;
        EXPECT_EQ(glyph.pixelAdvance(), pixels) << advance;
    }
}

TEST_F(FontTest, WithoutAFaceMeasuresZeroAndDrawsNothing) {
    Canvas canvas(40, 20);
    std::vector<std::uint8_t> junk(1000, 0x5A);
    BytesStream junkStream(junk);
    BytesStream emptyStream({});
    OV::GP::Stream noStorage;

    FontDescription named = description(*cache, 0, 12);
    named.name = "Junk";
    std::vector<Font> fonts;
    fonts.emplace_back(description(*cache, 0, 12));    // no resource number and no stream
    fonts.emplace_back(description(*cache, 9999, 12)); // no such resource
    fonts.emplace_back(description(*cache, kSans, 0)); // a size the face cannot take
    fonts.emplace_back(junkStream.stream, named);      // bytes that are no font
    named.name = "Empty";
    fonts.emplace_back(emptyStream.stream, named);
    named.name = "None";
    fonts.emplace_back(noStorage, named);
    FontDescription withoutCache;
    withoutCache.resourceNumber = kSans;
    withoutCache.size = 12;
    fonts.emplace_back(withoutCache);

    for (Font& font : fonts) {
        EXPECT_FALSE(font.glyphSet());
        EXPECT_EQ(font.lineHeight(), 10);
        EXPECT_EQ(font.textWidth("Some text"), 0);
        EXPECT_EQ(font.glyphAdvance('W'), 0);
        font.drawText(canvas.picture, {0, 0, 40, 20}, "Some text", kInk, kAlignLeft | kAlignTop);
        font.drawTextWrapped(canvas.picture, {0, 0, 40, 20}, "Some\ntext", kInk, kAlignLeft | kAlignTop, 0);
        font.setScale(2.0f);
        EXPECT_FALSE(font.glyphSet());
    }
    EXPECT_TRUE(canvas.inked().isEmpty());
}

TEST_F(FontTest, MetricsFollowTheFaceDesignUnits) {
    // DejaVu Sans: 2048 units per em, bbox yMin -948 yMax 2524, underline position -85 thickness 90.
    // DejaVu Sans Mono: bbox yMin -767 yMax 2106.
    struct Case {
        std::int32_t resource;
        std::int32_t size;
        std::int32_t lineHeight;
        std::int32_t ascent;
        std::int32_t underlinePosition;
        std::int32_t underlineThickness;
    };
    const Case cases[] = {
        {kSans, 12, 20, 15, 0, 1},
        {kSans, 24, 41, 30, -1, 2},
        {kMono, 12, 17, 12, 0, 1},
    };
    for (const Case& c : cases) {
        const Font font(description(*cache, c.resource, c.size));
        ASSERT_TRUE(font.glyphSet()) << c.resource;
        EXPECT_EQ(font.lineHeight(), c.lineHeight) << c.resource << " " << c.size;
        EXPECT_EQ(font.ascent(), c.ascent) << c.resource << " " << c.size;
        EXPECT_EQ(font.glyphSet()->underlinePosition(), c.underlinePosition) << c.resource << " " << c.size;
        EXPECT_EQ(font.glyphSet()->underlineThickness(), c.underlineThickness) << c.resource << " " << c.size;
    }
    // Without hinting the advance is the design advance scaled: 'a' is 471/64 pixels at 12.
    EXPECT_EQ(Font(description(*cache, kSans, 12)).glyphAdvance('a'), 7);
}

TEST_F(FontTest, LoadFaceAndStreamConstruction) {
    Font font(description(*cache, kSans, 12));
    ASSERT_TRUE(font.glyphSet());
    EXPECT_FALSE(font.loadFace(description(*cache, kMono, 12))); // a font keeps its first face
    EXPECT_EQ(font.resourceNumber(), kSans);

    // From a stream, keyed by the name when there is no resource number.
    BytesStream stream(sansBytes());
    FontDescription named = description(*cache, 0, 12, kFontStyleUnderline | kFontStyleHinting);
    named.name = "Stream Sans";
    const Font fromStream(stream.stream, named);
    ASSERT_TRUE(fromStream.glyphSet());
    EXPECT_TRUE(cache->hasFace(std::string("Stream Sans")));
    EXPECT_TRUE(fromStream.underline());
    EXPECT_TRUE(fromStream.hinting());
    EXPECT_TRUE(fromStream.glyphSet()->hinting());
    EXPECT_EQ(fromStream.lineHeight(), font.lineHeight());

    // A later font of the same name uses the face already held, whatever its stream says.
    BytesStream other({'x'});
    const Font again(other.stream, named);
    EXPECT_EQ(again.glyphSet(), fromStream.glyphSet());
}

// A display page makes one font per size from a named font resource: each must neither copy the whole file nor
// read it again. A stream over a compiled-in resource is used in place, and a face the cache knows is not read.
TEST_F(FontTest, StreamsOfACompiledInResourceOrAKnownFaceAreNotRead) {
    OV::GP::ResourceStream resource;
    ASSERT_TRUE(resource.openRegisteredById("TTFd", kSans));
    FontDescription named = description(*cache, 0, 12);
    named.name = "Resource Sans";
    const Font fromResource(resource, named);
    ASSERT_TRUE(fromResource.glyphSet());
    EXPECT_EQ(resource.storage()->position(), 0) << "the resource was copied";
    EXPECT_EQ(fromResource.lineHeight(), Font(description(*cache, kSans, 12)).lineHeight());

    BytesStream file(sansBytes());
    named.size = 20;
    const Font otherSize(file.stream, named);
    ASSERT_TRUE(otherSize.glyphSet());
    EXPECT_EQ(file.stream.storage()->position(), 0) << "the known face was read again";
    EXPECT_EQ(otherSize.glyphSet()->pixelSize(), 20);

    // A face not known yet is still read from a stream of another kind.
    BytesStream unknown(sansBytes());
    named.name = "Copied Sans";
    const Font copied(unknown.stream, named);
    ASSERT_TRUE(copied.glyphSet());
    EXPECT_TRUE(cache->hasFace(std::string("Copied Sans")));
}

TEST_F(FontTest, ScaleSelectsGlyphSetsOfTheScaledSize) {
    Font font(description(*cache, kSans, 12));
    const auto first = font.glyphSet();
    ASSERT_TRUE(first);

    font.setScale(2.0f);
    ASSERT_TRUE(font.glyphSet());
    EXPECT_EQ(font.glyphSet()->pixelSize(), 24);
    EXPECT_EQ(font.lineHeight(), 41);
    const auto doubled = font.glyphSet();

    font.setScale(1.0f);
    EXPECT_EQ(font.glyphSet(), first);
    font.setScale(2.0f);
    EXPECT_EQ(font.glyphSet(), doubled);

    font.setScale(1.26f); // lroundf(15.12)
    EXPECT_EQ(font.glyphSet()->pixelSize(), 15);

    // A scale that gives no usable size leaves the font without a face until a good scale comes back.
    for (const float bad :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        font.setScale(bad);
        EXPECT_FALSE(font.glyphSet()) << bad;
        EXPECT_EQ(font.textWidth("abc"), 0);
        font.setScale(1.0f);
        EXPECT_EQ(font.glyphSet(), first);
    }
}

// At scale 2 a line is laid out as at scale 1, magnified: boxes are laid out at scale 1 and scaled, so a text that
// fits its box at scale 1 fits it at scale 2. Each glyph's own advance, rounded at the scaled size, may add up to
// more ("AUTO WRITE" in bold 8 is 55 pixels; its glyphs at 16 advance 114, not 110).
TEST_F(FontTest, AtScaleTwoALineKeepsItsScaleOneLayout) {
    constexpr std::int32_t kBold = 2;
    struct Case {
        std::int32_t resource;
        std::int32_t size;
        const char* text;
    };
    const Case cases[] = {
        {kBold, 8, "AUTO WRITE"}, {kBold, 10, "CC111"},    {kBold, 12, "Show all labels"},
        {kSans, 12, "Low Key"},   {kMono, 12, "C#-1 127"}, {kSans, 11, "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Font font(description(*cache, c.resource, c.size, kFontStyleUnderline));
        const std::int32_t single = font.textWidth(c.text);
        ASSERT_GT(single, 0);
        font.setScale(2.0f);
        EXPECT_EQ(font.textWidth(c.text), 2 * single);
        EXPECT_EQ(font.glyphAdvance('W'), 2 * Font(description(*cache, c.resource, c.size)).glyphAdvance('W'));
        EXPECT_EQ(font.fitText(c.text, 2 * single, kFitExclusive), std::strlen(c.text));

        // Drawn into a box exactly twice the scale-1 width, nothing is cut: the ink is that of a wide box.
        Canvas exact(400, 60);
        Canvas wide(400, 60);
        font.drawText(exact.picture, {4, 4, 4 + 2 * single, 56}, c.text, kInk, kAlignLeft);
        font.drawText(wide.picture, {4, 4, 396, 56}, c.text, kInk, kAlignLeft);
        EXPECT_TRUE(exact == wide);
        EXPECT_EQ(wide.inked().x1, 4 + 2 * single) << "the underline pieces meet and end at the pen";
    }

    // The case that shows the point: the scaled glyphs' own advances add up to more than twice the scale-1 width.
    Font bold(description(*cache, kBold, 8));
    bold.setScale(2.0f);
    std::int32_t own = 0;
    for (const char* at = "AUTO WRITE"; *at != '\0'; ++at)
        own += bold.glyphSet()->glyph(static_cast<char32_t>(*at))->pixelAdvance();
    EXPECT_GT(own, bold.textWidth("AUTO WRITE"));
}

TEST_F(FontTest, GlyphSetsAreSharedWhileAFontHoldsThem) {
    auto a = std::make_unique<Font>(description(*cache, kSans, 12));
    a->textWidth("abc");
    EXPECT_EQ(a->glyphSet()->cachedGlyphCount(), 3u);

    auto b = std::make_unique<Font>(description(*cache, kSans, 12));
    EXPECT_EQ(b->glyphSet(), a->glyphSet());
    const Font hinted(description(*cache, kSans, 12, kFontStyleHinting));
    EXPECT_NE(hinted.glyphSet(), a->glyphSet());
    const Font other(description(*cache, kSans, 13));
    EXPECT_NE(other.glyphSet(), a->glyphSet());

    // Once no font holds it, the glyph set goes and a new font starts an empty one.
    a.reset();
    b.reset();
    const Font c(description(*cache, kSans, 12));
    EXPECT_EQ(c.glyphSet()->cachedGlyphCount(), 0u);

    // One process-wide cache; every holder made on request is a cache of its own.
    EXPECT_EQ(&freeTypeLibrary(), &freeTypeLibrary());
    const Font otherCache(description(*createFreeTypeHolder(), kSans, 12));
    EXPECT_NE(otherCache.glyphSet(), c.glyphSet());
}

TEST_F(FontTest, GlyphSetsOutliveTheirCache) {
    auto ownCache = createFreeTypeHolder();
    Font font(description(*ownCache, kSans, 12));
    const std::int32_t width = font.textWidth("Hello");
    ASSERT_GT(width, 0);
    ownCache.reset();
    // The face, its bytes and the rasteriser stay while the font holds the glyph set.
    EXPECT_EQ(font.textWidth("Hello, world"), font.textWidth("Hello") + font.textWidth(", world"));
    Canvas canvas(80, 30);
    font.drawText(canvas.picture, {0, 0, 80, 30}, "Hello", kInk, 0);
    EXPECT_FALSE(canvas.inked().isEmpty());
}

TEST_F(FontTest, TheRasteriserStartsWithTheFirstGlyphSet) {
    // A cache that no font used yet (a screen's drawer that never showed text) has not started the rasteriser.
    const auto ownCache = createFreeTypeHolder();
    EXPECT_FALSE(ownCache->hasStartedRasteriser());
    EXPECT_FALSE(ownCache->glyphSet(FontFaceKey{kSans}, 12, false)); // a face not added: nothing to open
    EXPECT_FALSE(ownCache->hasStartedRasteriser());

    const Font font(description(*ownCache, kSans, 12));
    ASSERT_TRUE(font.glyphSet());
    EXPECT_TRUE(ownCache->hasStartedRasteriser());
    EXPECT_GT(font.textWidth("Hello"), 0);
}

TEST_F(FontTest, CombiningMarksMeasureAndDrawAsTheComposedCharacter) {
    const Font font(description(*cache, kSans, 16));
    EXPECT_EQ(font.textWidth("e\u0301"), font.glyphAdvance(0xE9));
    EXPECT_EQ(font.textWidth("caf\u0065\u0301!"), font.textWidth("caf\u00e9!"));

    Canvas composed(60, 30);
    Canvas decomposed(60, 30);
    font.drawText(composed.picture, {0, 0, 60, 30}, "caf\u00e9", kInk, kAlignLeft | kAlignTop);
    font.drawText(decomposed.picture, {0, 0, 60, 30}, "cafe\u0301", kInk, kAlignLeft | kAlignTop);
    EXPECT_TRUE(composed == decomposed);

    // Drawn as two glyphs, the mark over the plain letter, the picture would differ.
    Canvas separate(60, 30);
    const std::int32_t caf = font.textWidth("caf");
    drawReference(font, separate.picture, 0, font.ascent(), "caf");
    drawReference(font, separate.picture, caf, font.ascent(), "e");
    drawReference(font, separate.picture, caf + font.glyphAdvance('e'), font.ascent(), "\u0301");
    EXPECT_FALSE(separate == composed);
}

TEST_F(FontTest, MissingCharactersShowAsQuestionMark) {
    const Font font(description(*cache, kSans, 14));
    constexpr char32_t kPrivateUse = 0x10FFFD;
    EXPECT_EQ(font.glyphAdvance(kPrivateUse), font.glyphAdvance('?'));
    EXPECT_EQ(font.textWidth("a\U0010FFFDb"), font.textWidth("a?b"));
    // The missing character is not remembered; '?' is.
    EXPECT_EQ(font.glyphSet()->cachedGlyphCount(), 3u);

    Canvas missing(60, 30);
    Canvas question(60, 30);
    font.drawText(missing.picture, {0, 0, 60, 30}, "a\U0010FFFDb", kInk, 0);
    font.drawText(question.picture, {0, 0, 60, 30}, "a?b", kInk, 0);
    EXPECT_TRUE(missing == question);
}

TEST_F(FontTest, TextWidthAndMeasureLines) {
    const Font font(description(*cache, kSans, 12));
    const std::int32_t a = font.glyphAdvance('a');
    const std::int32_t b = font.glyphAdvance('b');
    const std::int32_t w = font.glyphAdvance('W');
    ASSERT_GT(a, 0);
    ASSERT_NE(a, w);

    EXPECT_EQ(font.textWidth("ab"), a + b);
    EXPECT_EQ(font.textWidth("abW", 2), a + b);
    EXPECT_EQ(font.textWidth("abW", 0), 0);
    EXPECT_EQ(font.textWidth("ab\nWWW"), a + b); // the first line only
    EXPECT_EQ(font.textWidth("ab\xff"
                             "WW"),
              a + b); // invalid UTF-8 ends the text
    EXPECT_EQ(font.textWidth(std::string("abW"), 2), a + b);
    EXPECT_EQ(font.textWidth(std::string("abW"), 99), a + b + w);
    EXPECT_EQ(font.textWidth(std::string("ab\0W", 4)), a + b);
    EXPECT_EQ(font.textWidth(nullptr), 0);

    EXPECT_EQ(font.measureLines("a\nWWW\nbb"), 3 * w);
    EXPECT_EQ(font.measureLines("a\n\nb\n"), std::max(a, b));
    EXPECT_EQ(font.measureLines(""), 0);
}

TEST_F(FontTest, FitTextModesTreatTheCrossingCharacter) {
    const Font font(description(*cache, kSans, 12));
    const std::string text = "\u00e9Wx"; // two bytes, then one, then one
    const std::int32_t first = font.glyphAdvance(0xE9);
    const std::int32_t second = font.glyphAdvance('W');
    ASSERT_GE(second, 4);

    struct Case {
        std::int32_t width;
        std::int32_t mode;
        std::size_t bytes;
    };
    const Case cases[] = {
        // The second character crosses one pixel past the first: far from the limit.
        {first + 1, kFitExclusive, 2},
        {first + 1, kFitInclusive, 3},
        {first + 1, kFitNearer, 2},
        // Crossing by one pixel: it ends nearer the limit than it starts.
        {first + second - 1, kFitExclusive, 2},
        {first + second - 1, kFitInclusive, 3},
        {first + second - 1, kFitNearer, 3},
        // Exactly full: counted in every mode.
        {first + second, kFitExclusive, 3},
        {1000, kFitExclusive, 4},
        {0, kFitInclusive, 0},
        {-5, kFitInclusive, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.fitText(text.c_str(), c.width, c.mode), c.bytes) << c.width << " mode " << c.mode;

    EXPECT_EQ(font.charsFitting(text.c_str(), first + 1, true), 2u);
    EXPECT_EQ(font.charsFitting(text.c_str(), first + 1, false), 3u);
    EXPECT_EQ(font.fitText("ab\ncd", 1000, kFitExclusive), 2u); // the first line only
}

TEST_F(FontTest, AlignmentOffset) {
    const Font font(description(*cache, kSans, 12));
    const std::int32_t w = font.textWidth("ab");
    struct Case {
        std::int32_t flags;
        std::int32_t width;
        std::int32_t offset;
    };
    const Case cases[] = {
        {kAlignLeft, 100, 0},
        {kAlignRight, 100, 100 - w},
        {0, 100, (100 - w + 1) / 2},
        {0, 101, (101 - w + 1) / 2},
        {kAlignLeft | kAlignRight, 100, 0}, // left wins
        {kAlignRight, w, 0},                // as wide as the box: left-aligned
        {0, w - 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.alignmentOffset("ab", c.flags, c.width), c.offset) << c.flags << " " << c.width;
    EXPECT_EQ(font.alignmentOffset("ab\nWWWWWWWWWWWW", kAlignRight, 100), 100 - w);
}

TEST_F(FontTest, DrawTextPlacesTheFirstLineInTheRectangle) {
    const Font font(description(*cache, kSans, 12));
    const PictureRect rect{10, 5, 150, 45};
    const std::string text = "Hq";
    const std::int32_t width = font.textWidth(text);
    const std::int32_t ascent = font.ascent();
    const std::int32_t height = font.lineHeight();

    struct Case {
        std::int32_t flags;
        std::int32_t penX;
        std::int32_t baseline;
    };
    const Case cases[] = {
        {kAlignLeft | kAlignTop, 10, 5 + ascent},
        {kAlignRight | kAlignBottom, 150 - width, 45 + ascent - height},
        {0, 10 + (140 - width + 1) / 2, 5 + ascent + (40 - height) / 2},
        {kAlignLeft, 10, 5 + ascent + (40 - height) / 2},
    };
    for (const Case& c : cases) {
        Canvas drawn(160, 50);
        Canvas expected(160, 50);
        font.drawText(drawn.picture, rect, text.c_str(), kInk, c.flags);
        drawReference(font, expected.picture, c.penX, c.baseline, text);
        EXPECT_FALSE(drawn.inked().isEmpty());
        EXPECT_TRUE(drawn == expected) << "flags " << c.flags;
    }

    // A rectangle lower than a line: the baseline is not moved up.
    Canvas low(160, 50);
    Canvas lowExpected(160, 50);
    font.drawText(low.picture, {0, 20, 160, 28}, text.c_str(), kInk, 0);
    {
        const PictureClipScope clip(lowExpected.picture, {0, 20, 160, 28});
        drawReference(font, lowExpected.picture, (160 - width + 1) / 2, 20 + ascent, text);
    }
    EXPECT_TRUE(low == lowExpected);

    // Only the first line is drawn.
    Canvas twoLines(160, 50);
    Canvas oneLine(160, 50);
    font.drawText(twoLines.picture, rect, "Hq\nWW", kInk, kAlignLeft | kAlignTop);
    font.drawText(oneLine.picture, rect, "Hq", kInk, kAlignLeft | kAlignTop);
    EXPECT_TRUE(twoLines == oneLine);
}

TEST_F(FontTest, DrawTextWiderThanTheRectangleStartsAtItsLeftAndStaysInside) {
    const Font font(description(*cache, kSans, 12));
    const PictureRect rect{20, 10, 60, 30};
    const std::string text = "WWWWWWWWWWWWWWWWWWWW";
    ASSERT_GT(font.textWidth(text), rect.width());

    Canvas left(100, 40);
    font.drawText(left.picture, rect, text.c_str(), kInk, kAlignLeft | kAlignTop);
    for (const std::int32_t flags : {kAlignRight | kAlignTop, std::int32_t{kAlignTop}}) {
        Canvas other(100, 40);
        font.drawText(other.picture, rect, text.c_str(), kInk, flags);
        EXPECT_TRUE(other == left) << flags;
    }
    const PictureRect inked = left.inked();
    EXPECT_GE(inked.x0, rect.x0);
    EXPECT_EQ(inked.x1, rect.x1); // the last glyph is cut at the edge
    EXPECT_GE(inked.y0, rect.y0);
    EXPECT_LE(inked.y1, rect.y1);
}

TEST_F(FontTest, DrawTextKeepsThePicturesClip) {
    const Font font(description(*cache, kSans, 12));
    Canvas canvas(100, 30);
    canvas.picture.setClip({0, 0, 30, 30});
    font.drawText(canvas.picture, {0, 0, 100, 30}, "WWWWWWWW", kInk, kAlignLeft);
    EXPECT_TRUE(canvas.picture.clipActive());
    EXPECT_EQ(canvas.picture.clip(), (PictureRect{0, 0, 30, 30}));
    EXPECT_LE(canvas.inked().x1, 30);

    // Nothing for a null or empty text or an empty rectangle.
    Canvas untouched(100, 30);
    font.drawText(untouched.picture, {0, 0, 100, 30}, nullptr, kInk, 0);
    font.drawText(untouched.picture, {0, 0, 100, 30}, "", kInk, 0);
    font.drawText(untouched.picture, {50, 0, 50, 30}, "W", kInk, 0);
    font.drawText(untouched.picture, {0, 30, 100, 0}, "W", kInk, 0);
    drawTextInRect(font, untouched.picture, {0, 0, 100, 30}, "", kInk, 0);
    EXPECT_TRUE(untouched.inked().isEmpty());
    drawTextInRect(font, untouched.picture, {0, 0, 100, 30}, "W", kInk, 0);
    EXPECT_FALSE(untouched.inked().isEmpty());
}

TEST_F(FontTest, DrawTextWrappedBaselines) {
    const Font font(description(*cache, kSans, 12));
    const std::int32_t ascent = font.ascent();
    const std::int32_t height = font.lineHeight();
    const std::int32_t b = font.textWidth("b");
    const std::int32_t www = font.textWidth("WWW");

    struct Line {
        std::string text;
        std::int32_t penX;
        std::int32_t baseline;
    };
    struct Case {
        std::string text;
        PictureRect rect;
        std::int32_t flags;
        std::int32_t spacing;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        // Two line feeds: b two line advances below a.
        {"a\n\nb", {0, 0, 120, 100}, kAlignLeft | kAlignTop, 0, {{"a", 0, ascent}, {"b", 0, ascent + 2 * height}}},
        {"a\n\nb",
         {0, 0, 120, 100},
         kAlignLeft | kAlignTop,
         3,
         {{"a", 0, ascent}, {"b", 0, ascent + 2 * (height + 3)}}},
        // The block at the bottom, each line right-aligned on its own.
        {"b\nWWW",
         {0, 0, 120, 100},
         kAlignRight | kAlignBottom,
         2,
         {{"b", 120 - b, 100 + ascent - (2 * height + 2)}, {"WWW", 120 - www, 100 + ascent - height}}},
        // Centred vertically, even when the block is higher than the box: lines above it are skipped, lines below
        // it end the drawing.
        {"b\nb\nb\nb\nb",
         {0, 40, 120, 60},
         kAlignLeft,
         0,
         {{"b", 0, 40 + ascent + (20 - 5 * height) / 2 + height},
          {"b", 0, 40 + ascent + (20 - 5 * height) / 2 + 2 * height},
          {"b", 0, 40 + ascent + (20 - 5 * height) / 2 + 3 * height}}},
    };
    for (const Case& c : cases) {
        Canvas drawn(120, 100);
        Canvas expected(120, 100);
        font.drawTextWrapped(drawn.picture, c.rect, c.text, kInk, c.flags, c.spacing);
        {
            const PictureClipScope clip(expected.picture, c.rect);
            for (const Line& line : c.lines)
                drawReference(font, expected.picture, line.penX, line.baseline, line.text);
        }
        EXPECT_FALSE(drawn.inked().isEmpty());
        EXPECT_TRUE(drawn == expected) << c.text << " flags " << c.flags;
    }
}

TEST_F(FontTest, DrawGlyphBlendsCoverageWithTheColoursAlpha) {
    const Font font(description(*cache, kSans, 12));
    DETAIL::Glyph glyph;
    glyph.width = 3;
    glyph.rows = 1;
    glyph.pitch = 4;
    glyph.top = 1;
    glyph.left = 0;
    glyph.bitmap = {255, 128, 0, 99};

    struct Case {
        std::uint32_t background;
        std::uint32_t colour;
        std::uint32_t first;
        std::uint32_t second;
    };
    const Case cases[] = {
        // g = v * A / 255; channel (g * C + (256 - g) * D) >> 8; alpha min(g + Ad, 255).
        {0xFF0000FF, 0xFFFF0000, 0xFFFE0000, 0xFF7F007F}, {0xFF0000FF, 0x80FF0000, 0xFF7F007F, 0xFF3F00BF},
        {0x00000000, 0x80FF0000, 0x807F0000, 0x403F0000}, {0x00000000, 0x00FF0000, 0x00000000, 0x00000000},
        {0x80204060, 0xFF103050, 0xFF103050, 0xFF183858},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 2, c.background);
        font.drawGlyph(canvas.picture, 0, 1, glyph, c.colour);
        EXPECT_EQ(canvas.at(0, 0), c.first) << std::hex << c.background << " " << c.colour;
        EXPECT_EQ(canvas.at(1, 0), c.second) << std::hex << c.background << " " << c.colour;
        EXPECT_EQ(canvas.at(2, 0), c.background); // no coverage
        EXPECT_EQ(canvas.at(3, 0), c.background); // beyond the width, inside the pitch
        EXPECT_EQ(canvas.at(0, 1), c.background);
    }
}

TEST_F(FontTest, DrawGlyphTouchesOnlyTheClip) {
    const Font font(description(*cache, kSans, 20));
    const DETAIL::Glyph& glyph = *font.glyphSet()->glyph('M');
    ASSERT_GT(glyph.width, 4);

    // Half outside the picture on every side, and inside a clip.
    for (const PicturePoint pen : {PicturePoint{-5, 8}, PicturePoint{14, 8}, PicturePoint{3, 30}, PicturePoint{3, 2}}) {
        Canvas canvas(20, 20);
        font.drawGlyph(canvas.picture, pen.x, pen.y, glyph, kInk);
        EXPECT_FALSE(canvas.inked().isEmpty()) << pen.x << "," << pen.y;
    }
    Canvas clipped(20, 20);
    clipped.picture.setClip({5, 5, 10, 10});
    font.drawGlyph(clipped.picture, 3, 15, glyph, kInk);
    const PictureRect inked = clipped.inked();
    EXPECT_GE(inked.x0, 5);
    EXPECT_LE(inked.x1, 10);
    EXPECT_GE(inked.y0, 5);
    EXPECT_LE(inked.y1, 10);

    // A glyph whose bitmap is shorter than its rows claim draws nothing.
    DETAIL::Glyph broken = glyph;
    broken.bitmap.resize(broken.bitmap.size() / 2);
    Canvas untouched(20, 20);
    font.drawGlyph(untouched.picture, 3, 15, broken, kInk);
    EXPECT_TRUE(untouched.inked().isEmpty());
}

TEST_F(FontTest, UnderlineBarUnderEachGlyph) {
    const Font font(description(*cache, kSans, 24, kFontStyleUnderline));
    ASSERT_TRUE(font.underline());
    const std::int32_t position = font.glyphSet()->underlinePosition();
    const std::int32_t thickness = font.glyphSet()->underlineThickness();
    const DETAIL::Glyph& space = *font.glyphSet()->glyph(' ');
    ASSERT_GT(thickness, 0);

    Canvas canvas(40, 40);
    font.drawGlyph(canvas.picture, 5, 20, space, kInk);
    EXPECT_EQ(canvas.inked(), (PictureRect{5, 20 - position, 5 + space.pixelAdvance(), 20 - position + thickness}));
}

TEST_F(FontTest, TextTransformApplyMeasuresWithTheFont) {
    const Font font(description(*cache, kSans, 12));
    const std::string label = "Assignable knob 12 (filter cutoff)";
    const OV::GP::TextTransform cutEnd(OV::GP::kTextTransformCutEnd, "...");
    const std::int32_t width = font.textWidth(label) / 2;

    const std::string shortened = cutEnd.apply(label, font, width);
    ASSERT_GT(shortened.size(), 3u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    const std::string head = shortened.substr(0, shortened.size() - 3);
    EXPECT_EQ(label.compare(0, head.size(), head), 0);
    EXPECT_LE(font.textWidth(shortened), width);
    EXPECT_GT(font.textWidth(label.substr(0, head.size() + 1) + "..."), width);

    EXPECT_EQ(cutEnd.apply(label, font, font.textWidth(label)), label);
    const OV::GP::TextTransform balanced(OV::GP::kTextTransformBalancedMiddle, "..");
    EXPECT_LE(font.textWidth(balanced.apply(label, font, 60)), 60);
}

} // namespace

// The key-zone editor's keys: the shape of each note, and the pixel rules of a key's rendering on small fixture
// pictures (light guide, marker, white veil and colour tint over opaque pixels and over pixels with alpha, the columns
// the veil leaves alone) and a scratch picture that grows with the keys it renders.

#include "PlenaraDirix/PlenaraDirixKeys.h"

#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::PlenaraDirixKeys {
namespace {

// makeKey picks its pixels by column from three-element lists, so a wider fixture would read past
// their end. Sixteen rows give each zone the cases probe its own place: guide rows 1 to 7, body
// rows 9 and 10 (height - 6), marker rows 12 to 15.
constexpr std::int32_t kWidth = 3;
constexpr std::int32_t kHeight = 16;
constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kHalfGrey = 0x80808080;

// The row stride is the picture's own width, not the key's: in a scratch 20 wide, (2, 29) is pixel
// 29 * 20 + 2 = 582. Nothing checks the bounds, so x and y must lie inside the picture.
std::uint32_t at(const UIA::Picture& picture, std::int32_t x, std::int32_t y) {
    return picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
}

// Three columns by sixteen rows: the light-guide rows hold exact white, nearly white and white with alpha; the body
// rows (9 and 10) opaque grey, grey at alpha 128 and, in row 9, transparent grey; every other row opaque grey but
// row 0, white.
void makeKey(UIA::Picture& key) {
    // A fatal gtest assertion needs a function that returns void; a failure here leaves makeKey
    // but does not stop the test that called it.
    ASSERT_TRUE(key.setSize(kWidth, kHeight));
    key.setKind(UIA::kPictureTransparent);
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x) {
            std::uint32_t pixel = kGrey;
            if (y == 0)
                pixel = 0xFFFFFFFF;
            else if (y <= 7)
                pixel = std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFE, 0x80FFFFFF}[std::size_t(x)];
            else if (y == 9)
                pixel = std::vector<std::uint32_t>{kGrey, kHalfGrey, 0x00808080}[std::size_t(x)];
            else if (y == 10)
                pixel = std::vector<std::uint32_t>{kGrey, kHalfGrey, kGrey}[std::size_t(x)];
            key.pixels()[std::size_t(y) * kWidth + std::size_t(x)] = pixel;
        }
}

TEST(KeyTypes, EachNoteTakesTheShapeOfTheBlackKeysBesideIt) {
    const std::vector<KeyType> octave = {KeyType::WhiteR, KeyType::Black,  KeyType::WhiteB, KeyType::Black,
                                         KeyType::WhiteL, KeyType::WhiteR, KeyType::Black,  KeyType::WhiteB,
                                         KeyType::Black,  KeyType::WhiteB, KeyType::Black,  KeyType::WhiteL};
    // The two end notes are left out because they have shapes of their own: by the list, 0 % 12 =
    // 0 would give WhiteR and 127 % 12 = 7 would give WhiteB.
    for (int note = 1; note < 127; ++note)
        EXPECT_EQ(keyTypeOfNote(note, 128), octave[std::size_t(note % 12)]) << "note " << note;
    EXPECT_EQ(keyTypeOfNote(0, 128), KeyType::WhiteLeftMost);
    EXPECT_EQ(keyTypeOfNote(127, 128), KeyType::WhiteRightMost);
    // On a longer keyboard note 62 would be WhiteB (62 % 12 = 2); as the last of 63 keys it has no
    // black key to its right.
    EXPECT_EQ(keyTypeOfNote(62, 63), KeyType::WhiteL) << "the last key of a shorter keyboard";
}

// A key rendered with a look; the pixels of one row and one column expected afterwards.
struct RenderCase {
    const char* what;
    KeyType type;
    KeyLook look;
    std::int32_t x;
    std::int32_t y;
    std::uint32_t expected;
};

TEST(RenderKey, ThePixelRulesGiveTheGuideTheMarkerTheVeilAndTheTint) {
    const std::uint32_t colour = 0xFF123456;
    const KeyLook plain{colour};
    // The flags after the colour go by position: tint, then grey, then marker. A field put between
    // them would shift the meaning of these looks.
    const KeyLook marked{colour, false, false, true};
    const KeyLook hovered{colour, true};
    const KeyLook grey{colour, false, true};
    const KeyLook greyHovered{colour, true, true};
    // The blends work on straight alpha. The tint moves opaque grey about a fifth of the way to
    // the colour: red goes from 128 towards 18 and lands on 105 (0x69). Over alpha 128 the pixel's
    // own colour weighs less, so red goes further, to 91 (0x5B), and alpha rises to 154 (0x9A).
    // The veil lifts opaque grey from 128 to 235 (0xEB); the tint after it takes that down to 223
    // (0xDF), alike in the three channels because the look's colour has no part in it.
    const RenderCase cases[] = {
        {"guide: exact white", KeyType::WhiteB, plain, 0, 1, colour},
        {"guide: last guide row", KeyType::WhiteB, plain, 0, 7, colour},
        {"guide: nearly white stays", KeyType::WhiteB, plain, 1, 4, 0xFFFFFFFE},
        {"guide: white with alpha stays", KeyType::WhiteB, plain, 2, 4, 0x80FFFFFF},
        {"row 0 is no guide", KeyType::WhiteB, plain, 0, 0, 0xFFFFFFFF},
        {"guide without alpha in the colour", KeyType::WhiteB, KeyLook{0x00123456}, 0, 1, colour},
        {"grey guide", KeyType::WhiteB, grey, 0, 1, kGreyGuide},
        {"no marker: the last rows stay", KeyType::WhiteB, plain, 1, 15, kGrey},
        {"marker, first of the last four rows", KeyType::WhiteB, marked, 0, 12, kMarkerColour},
        {"marker, last row", KeyType::WhiteB, marked, 2, 15, kMarkerColour},
        {"marker leaves row 11", KeyType::WhiteB, marked, 0, 11, kGrey},
        {"tint, opaque", KeyType::WhiteB, hovered, 0, 9, 0xFF697077},
        {"tint, alpha 128", KeyType::WhiteB, hovered, 1, 10, 0x9A5B6672},
        {"tint, transparent stays", KeyType::WhiteB, hovered, 2, 9, 0x00808080},
        {"tint leaves row 8", KeyType::WhiteB, hovered, 0, 8, kGrey},
        {"tint leaves the rows past height - 6", KeyType::WhiteB, hovered, 0, 11, kGrey},
        {"veil, opaque", KeyType::WhiteB, grey, 0, 9, 0xFFEBEBEB},
        {"veil, alpha 128", KeyType::WhiteB, grey, 1, 9, 0xECF5F5F5},
        {"veil then grey tint, opaque", KeyType::WhiteB, greyHovered, 0, 10, 0xFFDFDFDF},
        {"veil then grey tint, alpha 128", KeyType::WhiteB, greyHovered, 1, 10, 0xF0E7E7E7},
        {"leftmost key: column 0 stays", KeyType::WhiteLeftMost, hovered, 0, 9, kGrey},
        {"leftmost key: column 1 tinted", KeyType::WhiteLeftMost, hovered, 1, 9, 0x9A5B6672},
        {"rightmost key: the last column stays", KeyType::WhiteRightMost, grey, 2, 10, kGrey},
        {"rightmost key: column 0 veiled", KeyType::WhiteRightMost, grey, 0, 10, 0xFFEBEBEB},
        {"not the rightmost key: the last column veiled", KeyType::WhiteL, grey, 2, 10, 0xFFEBEBEB},
    };
    UIA::Picture key;
    makeKey(key);
    UIA::Picture scratch;
    // One key and one scratch serve the whole table, so renderKey must leave the key as it was and
    // wipe the last case's marker, veil or tint from the scratch.
    for (const RenderCase& c : cases) {
        renderKey(scratch, key, c.type, c.look);
        EXPECT_EQ(at(scratch, c.x, c.y), c.expected) << c.what << std::hex << " got 0x" << at(scratch, c.x, c.y);
    }
}

TEST(RenderKey, TheScratchGrowsToTheWidestAndTheTallestKeyAndIsClearedBeforeEachKey) {
    UIA::Picture wide;
    ASSERT_TRUE(wide.setSize(20, 4));
    wide.fill(0xFF0000FF);
    UIA::Picture tall;
    ASSERT_TRUE(tall.setSize(3, 30));
    tall.fill(0xFF00FF00);
    UIA::Picture scratch;
    // This key has fewer rows than the guide alone spans, so the row ranges have to stop at the
    // key's height.
    renderKey(scratch, wide, KeyType::WhiteB, KeyLook{});
    EXPECT_EQ(scratch.width(), 20);
    EXPECT_EQ(scratch.height(), 4);
    // The scratch grows on each axis by itself: 20 x 4 and then 3 x 30 give 20 x 30. The marker
    // takes rows 26 to 29 of this key.
    renderKey(scratch, tall, KeyType::WhiteB, KeyLook{0xFF112233, false, false, true});
    EXPECT_EQ(scratch.width(), 20);
    EXPECT_EQ(scratch.height(), 30);
    EXPECT_EQ(at(scratch, 2, 20), 0xFF00FF00u);
    EXPECT_EQ(at(scratch, 2, 29), kMarkerColour) << "the marker lies on the key's own last rows";
    EXPECT_EQ(at(scratch, 3, 0), 0u) << "the wide key is gone";
    EXPECT_EQ(at(scratch, 19, 29), 0u);
    renderKey(scratch, wide, KeyType::WhiteB, KeyLook{});
    EXPECT_EQ(at(scratch, 19, 3), 0xFF0000FFu);
    // The scratch does not shrink for the smaller key: row 10 still exists, cleared where the tall
    // key had left green.
    EXPECT_EQ(at(scratch, 0, 10), 0u) << "the tall key is gone";
}

} // namespace
} // namespace OV::PlenaraDirixKeys

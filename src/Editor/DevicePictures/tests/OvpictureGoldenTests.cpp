// ovpicture's first painted picture of the families with pictures of their own (the groove boxes, the keyboard's
// frame, and the three sections of each DJ picture shown in sections), at scales 1 and 2 ("@2x" beside the name),
// against golden PNGs. The program draws without a display. Set OV_UPDATE_GOLDEN=1 to write the pictures anew (then
// look at each before committing it).

#include "OV/GP/FileStream.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace OV {
namespace {

// Starts the ovpicture program once per case, has it write a PNG into a scratch folder and
// compares that picture with a stored golden PNG, pixel for pixel and without tolerance. The table
// of families drives two suites, one per scale, and also the contact sheet. That last test starts
// no program: it lays out the scale 1 goldens it finds on disk, so the sheet has to be written
// after any golden it shows has changed. With OV_UPDATE_GOLDEN set, the comparing tests write
// their PNG and report themselves skipped.
constexpr int kDrawTimeoutMs = 60'000;
const std::string kPictureProgram = std::string(OV_TEST_BIN_DIR) + "/ovpicture";

// One row of the table. The pointers are not owned, so they must refer to string literals or other
// storage that outlives the tests. golden is the scale 1 name; goldenName derives the others from
// it.
struct FamilyCase {
    const char* family;
    const char* golden;
    // The section shown (--section), or none.
    const char* section = nullptr;
    // The scale drawn (--scale).
    int scale = 1;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FamilyCase's namespace.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const FamilyCase& c, std::ostream* out) {
    *out << c.family;
    // Streaming a null const char* is undefined, hence the test.
    if (c.section != nullptr)
        *out << " section " << c.section;
    *out << " at scale " << c.scale;
}

// The golden picture's file name: "@2x" before the extension at scale 2.
std::string goldenName(const FamilyCase& c) {
    std::string name = c.golden;
    if (c.scale != 1)
        name.insert(name.size() - 4, "@" + std::to_string(c.scale) + "x");
    return name;
}

// False means either that the file did not open or that it did not decode; the decoder is not
// tried on a file that failed to open.
bool loadPng(const std::filesystem::path& file, UIA::Picture& picture) {
    GP::FileStream stream;
    return stream.fileStorage()->open(file, GP::kStorageRead) && picture.loadPNG(stream, false);
}

// ovpicture's picture of the family's section (or its first picture), drawn into the folder.
void draw(const TestSupport::ScratchFolder& folder, const FamilyCase& c, UIA::Picture& picture) {
    // The golden test builds this same path again to copy the file, so the name must stay equal in
    // both places.
    const std::filesystem::path drawn = folder / "picture.png";
    std::vector<std::string> arguments{"--family", c.family, "--png", drawn.string()};
    if (c.section != nullptr)
        arguments.insert(arguments.end(), {"--section", c.section});
    // At scale 1 the option is left off, so those cases also check the program's default.
    if (c.scale != 1)
        arguments.insert(arguments.end(), {"--scale", std::to_string(c.scale)});
    TestSupport::ProgramPeer program("", kPictureProgram, arguments);
    EXPECT_EQ(program.line(kDrawTimeoutMs), "selection (none)");
    // The PNG is read only after the program has exited, when it is finished writing. A failed
    // ASSERT here returns from draw alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(program.waitExit(kDrawTimeoutMs), 0);
    ASSERT_TRUE(loadPng(drawn, picture)) << drawn;
}

// Rows lie one after the other without padding: in a picture 656 wide, (3, 2) is element 2 * 656 +
// 3 = 1315. The coordinates are not checked, so they must lie inside the picture.
std::uint32_t pixelAt(const UIA::Picture& picture, std::int32_t x, std::int32_t y) {
    return picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
}

class OvpictureGolden : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(OvpictureGolden, TheFamilysControlsShowTheirFaces) {
    const FamilyCase& c = GetParam();
    TestSupport::ScratchFolder folder;
    const std::filesystem::path drawn = folder / "picture.png";
    UIA::Picture picture;
    // Ends the test when the program failed to run or its PNG did not load, before the update
    // branch could copy anything over the golden.
    ASSERT_NO_FATAL_FAILURE(draw(folder, c, picture));
    const std::filesystem::path golden = std::filesystem::path(OV_TEST_DATA_DIR) / "golden" / goldenName(c);
    // Only the variable's presence counts, so setting it to 0 rewrites the goldens too. The
    // program's own file is copied, not encoded again from the loaded picture.
    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::copy_file(drawn, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << golden;
    }
    UIA::Picture expected;
    ASSERT_TRUE(loadPng(golden, expected)) << golden;
    // Both sizes must match before the pixels are compared, since std::equal below reads as many
    // pixels from the second picture as from the first.
    ASSERT_EQ(picture.width(), expected.width());
    ASSERT_EQ(picture.height(), expected.height());
    const std::size_t count = std::size_t(picture.width()) * std::size_t(picture.height());
    EXPECT_TRUE(std::equal(expected.pixels(), expected.pixels() + count, picture.pixels()))
        << "differs from " << golden;
}

// The S5's left deck and mixer as drawn: a point of the main panel clear of every control shows the deck's plate in
// one and the mixer's in the other, and the strip lights its left third, then its middle one.
TEST(OvpictureSections, TheS5sDeckAndMixerShowTheirPlatesAndTheStripTheirThird) {
    TestSupport::ScratchFolder folder;
    UIA::Picture deck;
    UIA::Picture mixer;
    // The golden name is empty because draw never looks at it.
    ASSERT_NO_FATAL_FAILURE(draw(folder, {"Spindra Dirix S5", "", "0"}, deck));
    ASSERT_NO_FATAL_FAILURE(draw(folder, {"Spindra Dirix S5", "", "1"}, mixer));
    // The main panel lies at (367, 10), the strip (150 by 40, a third lit in the accent) at (202, 21).
    EXPECT_NE(pixelAt(deck, 367 + 20, 10 + 520), pixelAt(mixer, 367 + 20, 10 + 520));
    // Each third is 50 wide, so 25 and 75 are the centres of the first two: x 227 and x 277, read
    // at y 29.
    const std::int32_t leftThird = 202 + 25;
    const std::int32_t middleThird = 202 + 75;
    // Above the thirds' names, which stand in their middle rows.
    const std::int32_t stripUpper = 21 + 8;
    // Equality alone would also hold for a strip with nothing lit, so the next two checks require
    // the lit third to differ from the unlit one in each picture.
    EXPECT_EQ(pixelAt(deck, leftThird, stripUpper), pixelAt(mixer, middleThird, stripUpper)) << "the lit third";
    EXPECT_NE(pixelAt(deck, leftThird, stripUpper), pixelAt(deck, middleThird, stripUpper)) << "frame 0";
    EXPECT_NE(pixelAt(mixer, leftThird, stripUpper), pixelAt(mixer, middleThird, stripUpper)) << "frame 1";
}

// Order matters for the contact sheet: it follows the rows and takes the first row of each family
// name, which is why section "0" leads. A family and section pair may appear once only, because
// the test's name is made from them.
const FamilyCase kFamilies[] = {FamilyCase{"Brakka Controller", "ovpicture-brakka-mk1.png"},
                                FamilyCase{"Brakka Controller MK2", "ovpicture-brakka-mk2.png"},
                                FamilyCase{"Brakka Controller MK3", "ovpicture-brakka-mk3.png"},
                                FamilyCase{"Brakka Plus", "ovpicture-brakka-plus.png"},
                                FamilyCase{"Brakka Studio", "ovpicture-brakka-studio.png"},
                                FamilyCase{"Brakka Rove", "ovpicture-brakka-rove.png"},
                                FamilyCase{"Brakka Quill", "ovpicture-brakka-quill.png"},
                                FamilyCase{"Brakka Quill MK2", "ovpicture-brakka-quill-mk2.png"},
                                FamilyCase{"Brakka Quill MK3", "ovpicture-brakka-quill-mk3.png"},
                                FamilyCase{"Plenara Dirix S", "ovpicture-plenara-dirix-s.png"},
                                FamilyCase{"Spindra Dirix S2 MK2", "ovpicture-spindra-s2-mk2-left.png", "0"},
                                FamilyCase{"Spindra Dirix S2 MK2", "ovpicture-spindra-s2-mk2-mixer.png", "1"},
                                FamilyCase{"Spindra Dirix S2 MK2", "ovpicture-spindra-s2-mk2-right.png", "2"},
                                FamilyCase{"Spindra Dirix S4 MK2", "ovpicture-spindra-s4-mk2-left.png", "0"},
                                FamilyCase{"Spindra Dirix S4 MK2", "ovpicture-spindra-s4-mk2-mixer.png", "1"},
                                FamilyCase{"Spindra Dirix S4 MK2", "ovpicture-spindra-s4-mk2-right.png", "2"},
                                FamilyCase{"Spindra Dirix S5", "ovpicture-spindra-s5-left.png", "0"},
                                FamilyCase{"Spindra Dirix S5", "ovpicture-spindra-s5-mixer.png", "1"},
                                FamilyCase{"Spindra Dirix S5", "ovpicture-spindra-s5-right.png", "2"},
                                FamilyCase{"Spindra Dirix S8", "ovpicture-spindra-s8-left.png", "0"},
                                FamilyCase{"Spindra Dirix S8", "ovpicture-spindra-s8-mixer.png", "1"},
                                FamilyCase{"Spindra Dirix S8", "ovpicture-spindra-s8-right.png", "2"},
                                FamilyCase{"Spindra Dirix S2", "ovpicture-spindra-s2-left.png", "0"},
                                FamilyCase{"Spindra Dirix S2", "ovpicture-spindra-s2-mixer.png", "1"},
                                FamilyCase{"Spindra Dirix S2", "ovpicture-spindra-s2-right.png", "2"},
                                FamilyCase{"Spindra Dirix S4", "ovpicture-spindra-s4-left.png", "0"},
                                FamilyCase{"Spindra Dirix S4", "ovpicture-spindra-s4-mixer.png", "1"},
                                FamilyCase{"Spindra Dirix S4", "ovpicture-spindra-s4-right.png", "2"},
                                FamilyCase{"Spindra Dirix D2", "ovpicture-spindra-d2.png"},
                                FamilyCase{"Spindra Dirix F1", "ovpicture-spindra-f1.png"},
                                FamilyCase{"Spindra Dirix X1", "ovpicture-spindra-x1.png"},
                                FamilyCase{"Spindra Dirix X1 MK2", "ovpicture-spindra-x1-mk2.png"},
                                FamilyCase{"Spindra Dirix Z1", "ovpicture-spindra-z1.png"},
                                FamilyCase{"Spindra Dirix Z2", "ovpicture-spindra-z2.png"}};

// The same pictures at scale 2.
std::vector<FamilyCase> atScale2() {
    // A copy, since the table is const and has to keep scale 1 for the other suite.
    std::vector<FamilyCase> cases(std::begin(kFamilies), std::end(kFamilies));
    for (FamilyCase& c : cases)
        c.scale = 2;
    return cases;
}

// GoogleTest accepts only letters, digits and underscores here and wants unique names in a suite.
// "Spindra Dirix S5" with section "1" becomes "Spindra_Dirix_S5_section_1". The scale is left out
// because each suite has its own prefix.
std::string caseName(const ::testing::TestParamInfo<FamilyCase>& info) {
    std::string name;
    // isalnum is undefined for negative values, which a plain char may have, so the character is
    // cast first.
    for (const char ch : std::string(info.param.family))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    if (info.param.section != nullptr)
        name += std::string("_section_") + info.param.section;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Families, OvpictureGolden, ::testing::ValuesIn(kFamilies), caseName);
INSTANTIATE_TEST_SUITE_P(FamiliesAtScale2, OvpictureGolden, ::testing::ValuesIn(atScale2()), caseName);

// The picture reduced by half, each pixel the mean of its 2 by 2 block.
std::unique_ptr<UIA::Picture> halved(const UIA::Picture& picture) {
    auto half = std::make_unique<UIA::Picture>();
    // An odd last row or column is dropped: 575 rows give 287, and the lowest row read is 2 * 286
    // + 1 = 573, so the block never reaches past the source.
    half->setSize(picture.width() / 2, picture.height() / 2, true);
    for (std::int32_t y = 0; y < half->height(); ++y)
        for (std::int32_t x = 0; x < half->width(); ++x) {
            // The result is made opaque whatever the source's top byte holds; only the three lower
            // bytes are averaged.
            std::uint32_t mean = 0xFF000000;
            for (const int shift : {0, 8, 16}) {
                std::uint32_t sum = 0;
                for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                    sum += (pixelAt(picture, 2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
                // Adding 2 rounds to the nearest value: 10, 10, 11, 11 sum to 42 and give 11, not
                // 10. The largest sum, 1020, gives 255, so no channel spills into the next.
                mean |= ((sum + 2) / 4) << shift;
            }
            half->pixels()[std::size_t(y) * std::size_t(half->width()) + std::size_t(x)] = mean;
        }
    return half;
}

// docs/screenshots/families-1x.png: every family's picture (the first section of the sectioned ones) at half its
// size, its name above it, in rows as wide as a wide screen, drawn from the golden pictures the tests above check.
TEST(OvpictureContactSheet, ShowsEveryFamilysPictureUnderItsName) {
    constexpr std::int32_t kSheetWidth = 2200;
    constexpr std::int32_t kGap = 16;
    constexpr std::int32_t kNameHeight = 22;
    constexpr std::uint32_t kWindow = 0xFF1B1D21;
    constexpr std::uint32_t kText = 0xFFE8EAED;
    // Declared ahead of the canvas and the font pointer so that it outlives both; the font comes
    // from its container.
    QWL::Testing::LibraryScope library;
    struct Placed {
        std::string name;
        std::unique_ptr<UIA::Picture> picture;
        QWL::Point at;
    };
    // Everything is placed before anything is drawn, because the canvas needs the sheet's final
    // height.
    std::vector<Placed> placed;
    std::set<std::string> seen;
    QWL::Point pen{kGap, kGap};
    std::int32_t rowHeight = 0;
    std::int32_t sheetHeight = 0;
    for (const FamilyCase& c : kFamilies) {
        if (!seen.insert(c.family).second)
            continue;
        UIA::Picture picture;
        ASSERT_TRUE(loadPng(std::filesystem::path(OV_TEST_DATA_DIR) / "golden" / c.golden, picture)) << c.golden;
        std::unique_ptr<UIA::Picture> half = halved(picture);
        // Halves 328 wide advance the pen by 344, from x 16 to 1736 for the sixth; a seventh at
        // 2080 would need 2424 of the 2200 pixels and starts a new row.
        if (pen.x + half->width() + kGap > kSheetWidth) {
            // The finished row's height is used here and must be cleared only afterwards.
            pen = {kGap, pen.y + rowHeight + kGap};
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, kNameHeight + half->height());
        // Updated for each picture, since the last row never reaches the wrap above.
        sheetHeight = std::max(sheetHeight, pen.y + rowHeight + kGap);
        const QWL::Point at = pen;
        // The width has to be read before the next line moves the picture away.
        pen.x += half->width() + kGap;
        placed.push_back({c.family, std::move(half), at});
    }
    QWL::BackgroundDrawingCanvas canvas;
    canvas.resize({kSheetWidth, sheetHeight});
    canvas.fill(kWindow);
    UIA::Font* font = library.container().getFont({std::string(), 2, 14, 0, nullptr});
    ASSERT_NE(font, nullptr);
    for (const Placed& p : placed) {
        canvas.drawText(p.name, {p.at.x, p.at.y, p.at.x + p.picture->width(), p.at.y + kNameHeight - 4}, *font, kText,
                        UIA::kAlignLeft, false);
        canvas.drawPicture({p.at.x, p.at.y + kNameHeight}, *p.picture, 0, std::nullopt, false);
    }
    // This golden lies in the source tree's docs, not with the test data, so updating it also
    // changes the documentation's picture.
    const std::filesystem::path golden =
        std::filesystem::path(OV_TEST_SOURCE_DIR) / "docs" / "screenshots" / "families-1x.png";
    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(UIA::writePNGFile(canvas.getPicture(), golden));
        GTEST_SKIP() << "wrote " << golden;
    }
    UIA::Picture expected;
    ASSERT_TRUE(loadPng(golden, expected)) << golden;
    const UIA::Picture& sheet = canvas.getPicture();
    ASSERT_EQ(sheet.width(), expected.width());
    ASSERT_EQ(sheet.height(), expected.height());
    const std::size_t count = std::size_t(sheet.width()) * std::size_t(sheet.height());
    EXPECT_TRUE(std::equal(expected.pixels(), expected.pixels() + count, sheet.pixels())) << "differs from " << golden;
}

} // namespace
} // namespace OV

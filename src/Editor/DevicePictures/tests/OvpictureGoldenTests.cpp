// ovpicture's first painted picture of the families with pictures of their own (the groove boxes, the keyboard's
// frame, and the three sections of each DJ picture shown in sections), against golden PNGs. The program draws
// without a display. Set OV_UPDATE_GOLDEN=1 to write the pictures anew (then look at each before committing it).

#include "OV/GP/FileStream.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace OV {
namespace {

constexpr int kDrawTimeoutMs = 60'000;
const std::string kPictureProgram = std::string(OV_TEST_BIN_DIR) + "/ovpicture";

struct FamilyCase {
    const char* family;
    const char* golden;
    // The section shown (--section), or none.
    const char* section = nullptr;
};

void PrintTo(const FamilyCase& c, std::ostream* out) {
    *out << c.family;
    if (c.section != nullptr)
        *out << " section " << c.section;
}

bool loadPng(const std::filesystem::path& file, UIA::Picture& picture) {
    GP::FileStream stream;
    return stream.fileStorage()->open(file, GP::kStorageRead) && picture.loadPNG(stream, false);
}

// ovpicture's picture of the family's section (or its first picture), drawn into the folder.
void draw(const TestSupport::ScratchFolder& folder, const FamilyCase& c, UIA::Picture& picture) {
    const std::filesystem::path drawn = folder / "picture.png";
    std::vector<std::string> arguments{"--family", c.family, "--png", drawn.string()};
    if (c.section != nullptr)
        arguments.insert(arguments.end(), {"--section", c.section});
    TestSupport::ProgramPeer program("", kPictureProgram, arguments);
    EXPECT_EQ(program.line(kDrawTimeoutMs), "selection (none)");
    ASSERT_EQ(program.waitExit(kDrawTimeoutMs), 0);
    ASSERT_TRUE(loadPng(drawn, picture)) << drawn;
}

std::uint32_t pixelAt(const UIA::Picture& picture, std::int32_t x, std::int32_t y) {
    return picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
}

class OvpictureGolden : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(OvpictureGolden, TheFamilysControlsShowTheirFaces) {
    const FamilyCase& c = GetParam();
    TestSupport::ScratchFolder folder;
    const std::filesystem::path drawn = folder / "picture.png";
    UIA::Picture picture;
    ASSERT_NO_FATAL_FAILURE(draw(folder, c, picture));
    const std::filesystem::path golden = std::filesystem::path(OV_TEST_DATA_DIR) / "golden" / c.golden;
    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::copy_file(drawn, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << golden;
    }
    UIA::Picture expected;
    ASSERT_TRUE(loadPng(golden, expected)) << golden;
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
    ASSERT_NO_FATAL_FAILURE(draw(folder, {"Spindra Dirix S5", "", "0"}, deck));
    ASSERT_NO_FATAL_FAILURE(draw(folder, {"Spindra Dirix S5", "", "1"}, mixer));
    // The main panel lies at (367, 10), the strip (150 by 40, a third lit in the accent) at (202, 21).
    EXPECT_NE(pixelAt(deck, 367 + 20, 10 + 520), pixelAt(mixer, 367 + 20, 10 + 520));
    const std::int32_t leftThird = 202 + 25;
    const std::int32_t middleThird = 202 + 75;
    // Above the thirds' names, which stand in their middle rows.
    const std::int32_t stripUpper = 21 + 8;
    EXPECT_EQ(pixelAt(deck, leftThird, stripUpper), pixelAt(mixer, middleThird, stripUpper)) << "the lit third";
    EXPECT_NE(pixelAt(deck, leftThird, stripUpper), pixelAt(deck, middleThird, stripUpper)) << "frame 0";
    EXPECT_NE(pixelAt(mixer, leftThird, stripUpper), pixelAt(mixer, middleThird, stripUpper)) << "frame 1";
}

INSTANTIATE_TEST_SUITE_P(Families, OvpictureGolden,
                         ::testing::Values(FamilyCase{"Brakka Controller", "ovpicture-brakka-mk1.png"},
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
                                           FamilyCase{"Spindra Dirix Z2", "ovpicture-spindra-z2.png"}),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.family))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             if (info.param.section != nullptr)
                                 name += std::string("_section_") + info.param.section;
                             return name;
                         });

} // namespace
} // namespace OV

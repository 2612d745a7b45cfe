// The control-name vocabulary, the widget property names and the page clipboard's first key.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/PageClipboard.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace OV;

namespace {

// A family's list with what fixes it: its length, its first and last name, and the FNV-1a hash of its names joined
// by line feeds in list order, which changes with any text or any order.
struct FamilyList {
    // Read as a key as well as a label: namesOf finds a list by comparing this text, and the order
    // test gives "SpindraDirixS4" its one allowed repeat by it.
    const char* family;
    // A view into the family's kAll array, not a copy, so the table relies on those arrays staying
    // alive as long as it does.
    std::span<const std::string_view> names;
    size_t count;
    std::string_view first;
    std::string_view last;
    uint64_t hash;
};

// The table is built on the first call and kept until the program ends, so the references and name
// views that the tests take from it stay valid. Adding, renaming or moving a control name means
// adjusting the count, the end names and the hash of its row together.
const std::vector<FamilyList>& familyLists() {
    namespace N = ControlNames;
    static const std::vector<FamilyList> lists = {
        {"Brakka", N::Brakka::kAll, 81, "Control", "Pressure16", 0x100272dfd6f74b97ull},
        {"BrakkaMK2", N::BrakkaMK2::kAll, 91, "Control", "Pressure16", 0xcf378bab115eafbbull},
        {"BrakkaMK3", N::BrakkaMK3::kAll, 121, "Channel", "Pedal", 0x721c8b0e27538549ull},
        {"BrakkaQuill", N::BrakkaQuill::kAll, 62, "F1", "Pressure16", 0xda33423966089a38ull},
        {"BrakkaQuillMK2", N::BrakkaQuillMK2::kAll, 62, "F1", "Pressure16", 0x160f772355355dabull},
        {"BrakkaStudio", N::BrakkaStudio::kAll, 105, "ButtonAll", "FSw2Ring", 0x82a075d310326b4bull},
        {"BrakkaRove", N::BrakkaRove::kAll, 137, "BtnA1", "MetLevel2", 0xfc1ae071cd8f1572ull},
        {"PlenaraDirix", N::PlenaraDirix::kAll, 34, "ButtonArp", "KeyZone 16", 0xa6ebab0a7ea053deull},
        {"SpindraDirixD2", N::SpindraDirixD2::kAll, 66, "ButtonA", "TouchLoop", 0x1e71efde96da2c31ull},
        {"SpindraDirixF1", N::SpindraDirixF1::kAll, 39, "Sync", "7Segment", 0x2d81f239f269ddc7ull},
        {"SpindraDirixS2", N::SpindraDirixS2::kAll, 54, "FX1On", "FX2K3", 0x9e6e585007be99efull},
        {"SpindraDirixS2MK2", N::SpindraDirixS2MK2::kAll, 79, "ButtonAssignC", "PotiXfader", 0x1a9eb598d8946de2ull},
        {"SpindraDirixS4", N::SpindraDirixS4::kAll, 70, "FX1On", "FX2K3", 0xbff058e77a907886ull},
        {"SpindraDirixS4MK2", N::SpindraDirixS4MK2::kAll, 143, "ButtonCue1Ac", "Footswitch", 0x1bd6f9d9790a76bfull},
        {"SpindraDirixS5", N::SpindraDirixS5::kAll, 121, "BtnArrowLeftA", "CapLoopRight", 0x8b39f4d8f92f2801ull},
        {"SpindraDirixS8", N::SpindraDirixS8::kAll, 158, "BtnBackButtonLeft", "XfdCrossfaderMixer",
         0x636bf5a2dcf5e5bbull},
        {"SpindraDirixX1", N::SpindraDirixX1::kAll, 44, "Left On", "Right P3", 0xdfdfd3d2a6bc88c1ull},
        {"SpindraDirixX1MK2", N::SpindraDirixX1MK2::kAll, 56, "ButtonBrowsep", "Touchstrip", 0x5bcd0502f12c5879ull},
        {"SpindraDirixZ1", N::SpindraDirixZ1::kAll, 20, "ButtonCue1", "PotiXfader", 0x6ad851d827b20eebull},
        {"SpindraDirixZ2", N::SpindraDirixZ2::kAll, 53, "LoopPushAC", "DeckD", 0x2d18ba57b74cdc7aull},
    };
    return lists;
}

// Xors in one byte, then multiplies, wrapping modulo 2^64. The names "F1" and "F2" are fed as the
// five bytes F, 1, line feed, F, 2. An empty list gives the starting value unchanged.
uint64_t joinedHash(std::span<const std::string_view> names) {
    uint64_t hash = 0xcbf29ce484222325ull;
    bool firstName = true;
    for (std::string_view name : names) {
        // The separator goes before each name but the first, so there is none at the end. Without
        // it "AB","C" and "A","BC" would feed the same bytes and hash alike.
        if (!firstName)
            hash = (hash ^ '\n') * 0x100000001b3ull;
        firstName = false;
        // Where char is signed, a byte above 0x7F would widen to a negative number and flip the
        // upper bits of the hash; the cast keeps it within 0 to 255.
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    return hash;
}

// An unknown family records a failure and yields an empty set instead of ending the test. The
// failure matters to callers that expect a name to be absent, since an empty set alone would
// satisfy them.
std::set<std::string_view> namesOf(const std::string& family) {
    for (const FamilyList& list : familyLists())
        if (family == list.family)
            return {list.names.begin(), list.names.end()};
    ADD_FAILURE() << "no list of " << family;
    return {};
}

} // namespace

TEST(ControlNames, EveryFamilyListsAllItsNamesInItsFixedOrder) {
    for (const FamilyList& list : familyLists()) {
        // Stops the test on a wrong length, because front() and back() below are undefined on an
        // empty span.
        ASSERT_EQ(list.names.size(), list.count) << list.family;
        EXPECT_EQ(list.names.front(), list.first) << list.family;
        EXPECT_EQ(list.names.back(), list.last) << list.family;
        EXPECT_EQ(joinedHash(list.names), list.hash) << list.family;
        // Each text once, but the S4's two cue buttons.
        const std::set<std::string_view> distinct(list.names.begin(), list.names.end());
        // The set folds equal texts into one, so the S4 list of 70 names gives 69 distinct ones
        // plus 1 repeat; for the other families the two sizes must match exactly.
        const size_t repeated = std::string_view(list.family) == "SpindraDirixS4" ? 1 : 0;
        EXPECT_EQ(distinct.size() + repeated, list.names.size()) << list.family;
    }
    EXPECT_EQ(ControlNames::SpindraDirixS4::Cue, ControlNames::SpindraDirixS4::DeckCue);
    // An identifier cannot hold a blank, a slash, a point or a leading digit, so these constants
    // are spelled differently from their texts. The checks pin the text, which is what lookups
    // compare.
    EXPECT_EQ(ControlNames::PlenaraDirix::KeyZone1, "KeyZone 1");
    EXPECT_EQ(ControlNames::SpindraDirixS4::FX1DW, "FX1D/W");
    EXPECT_EQ(ControlNames::Brakka::Prev, "Prev.");
    EXPECT_EQ(ControlNames::SpindraDirixX1::LeftBeatBack, "Left < Beat");
    EXPECT_EQ(ControlNames::SpindraDirixF1::SevenSegment, "7Segment");
    EXPECT_EQ(ControlNames::BrakkaQuill::PadMode, "Pad Mode");
}

TEST(ControlNames, NamesThatDifferInCaseAreDifferentControlsOfTheirFamilies) {
    struct Pair {
        const char* family;
        std::string_view name;
        const char* otherFamily;
        std::string_view other;
    };
    const Pair pairs[] = {
        {"BrakkaRove", "FswRing", "BrakkaMK3", "FSwRing"},
        {"BrakkaRove", "FswRing", "PlenaraDirix", "FSwRing"},
        {"SpindraDirixS4MK2", "ButtonFx1b1", "SpindraDirixS2MK2", "ButtonFx1B1"},
        {"SpindraDirixS4MK2", "ButtonFx1on", "SpindraDirixS2MK2", "ButtonFx1On"},
        {"SpindraDirixS4MK2", "PotiFx1k1", "SpindraDirixS2MK2", "PotiFx1K1"},
    };
    for (const Pair& p : pairs) {
        // Checked in both directions: each family must have its own spelling and lack the other's.
        // A list that took in both "FswRing" and "FSwRing" would pass the first check and fail the
        // second.
        EXPECT_TRUE(namesOf(p.family).contains(p.name)) << p.name;
        EXPECT_FALSE(namesOf(p.family).contains(p.other)) << p.other;
        EXPECT_TRUE(namesOf(p.otherFamily).contains(p.other)) << p.other;
        EXPECT_FALSE(namesOf(p.otherFamily).contains(p.name)) << p.name;
    }
    for (const char* family : {"SpindraDirixF1", "SpindraDirixS2", "SpindraDirixS4"})
        EXPECT_TRUE(namesOf(family).contains("Sync")) << family;
}

// The device pictures find a map's assignments by these names: every control the DJ maps create under a name of its
// own is in its family's vocabulary.
TEST(ControlNames, TheNamesTheDJMapsCreateAreInTheirFamiliesVocabulary) {
    namespace Maps = QHL2::Spindra;
    // A row carries one or two lists, since the Z1, Z2 and X1 MK2 rows have page controls and no
    // map controls.
    struct MapNames {
        const char* family;
        std::vector<std::span<const std::string_view>> lists;
    };
    const MapNames maps[] = {
        {"SpindraDirixS2MK2", {Maps::DirixS2MK2::MapControls, Maps::DirixS2MK2::PageControls}},
        {"SpindraDirixS4MK2", {Maps::DirixS4MK2::MapControls, Maps::DirixS4MK2::PageControls}},
        {"SpindraDirixS5", {Maps::DirixS5::MapControls, Maps::DirixS5::PageControls}},
        {"SpindraDirixS8", {Maps::DirixS8::MapControls, Maps::DirixS8::PageControls}},
        {"SpindraDirixZ1", {Maps::DirixZ1::PageControls}},
        {"SpindraDirixZ2", {Maps::DirixZ2::PageControls}},
        {"SpindraDirixD2", {Maps::DirixD2::MapControls, Maps::DirixD2::PageControls}},
        {"SpindraDirixX1MK2", {Maps::DirixX1MK2::PageControls}},
    };
    for (const MapNames& map : maps) {
        const std::set<std::string_view> known = namesOf(map.family);
        for (const auto& list : map.lists)
            for (std::string_view name : list)
                EXPECT_TRUE(known.contains(name)) << map.family << " " << name;
    }
}

// Names with a point, blanks, angle brackets, a slash or a leading digit are written as assignment ids that every XML
// reader takes back unchanged: this writer's reader, xmllint and Python's ElementTree.
TEST(ControlNames, OddNamesComeBackFromATemplateDocumentUnchanged) {
    // The order counts, because both read-backs below are compared with this vector element by
    // element.
    const std::vector<std::string> odd = {
        std::string(ControlNames::Brakka::Prev),           std::string(ControlNames::SpindraDirixX1::LeftBeatBack),
        std::string(ControlNames::SpindraDirixX1::LeftDW), std::string(ControlNames::SpindraDirixF1::SevenSegment),
        std::string(ControlNames::BrakkaQuill::PadMode),   std::string(ControlNames::SpindraDirixX1::RightBeatForward),
    };
    pugi::xml_document written;
    pugi::xml_node root = written.append_child(QHL2::kTemplateRootElement);
    for (const std::string& name : odd)
        QHL2::writeAssignmentXml(QHL2::Assignment(QHL2::KindButton, name), root, false);
    TestSupport::ScratchFolder folder;
    const std::filesystem::path file = folder / "odd-names.xml";
    // Saved to a real file rather than to a string, as the two outside programs further down read
    // the same file.
    ASSERT_TRUE(written.save_file(file.c_str()));

    pugi::xml_document read;
    ASSERT_TRUE(read.load_file(file.c_str()));
    std::vector<std::string> readBack;
    for (pugi::xml_node element : read.first_child().children()) {
        QHL2::Assignment assignment;
        // A new assignment for each element, so that an id the reader failed to set shows up as a
        // wrong value and not as the one left from the element before.
        ASSERT_TRUE(QHL2::readAssignmentXml(assignment, element, false, true));
        readBack.push_back(assignment.id);
    }
    EXPECT_EQ(readBack, odd);

    // The shell returns 0 when it finds both programs. The skip leaves the test here, after the
    // in-process round trip has been checked, so that part runs on machines without the tools too.
    if (std::system("command -v xmllint >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint or python3 is not installed";
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
    const std::filesystem::path ids = folder / "ids.txt";
    // The line feed inside the script is needed: Python does not accept a for statement after
    // "import ...;" on one line. The script uses double quotes because the shell argument around
    // it is in single quotes.
    const std::string python = "python3 -c 'import sys, xml.etree.ElementTree as E\n"
                               "for e in E.parse(sys.argv[1]).getroot(): print(e.get(\"id\"))' '" +
                               file.string() + "' > '" + ids.string() + "'";
    ASSERT_EQ(std::system(python.c_str()), 0);
    std::ifstream lines(ids);
    std::vector<std::string> parsed;
    // getline keeps the blanks inside a name such as "Left < Beat", where reading with >> would
    // split it into three. The line feed after the last id adds no empty entry.
    for (std::string line; std::getline(lines, line);)
        parsed.push_back(line);
    EXPECT_EQ(parsed, odd);
}

TEST(WidgetPropertyNames, HandlesEqualThoseMadeElsewhereFromTheSameTexts) {
    ASSERT_EQ(WidgetPropertyNames::kAll.size(), 28u);
    std::set<const GP::InternNode*> distinct;
    for (GP::InternedString name : WidgetPropertyNames::kAll) {
        // The text is copied first, so the second handle is made from other memory than the first.
        // They can be equal by the text alone, not by the address it came from.
        const std::string text(name.view());
        EXPECT_EQ(name, GP::InternedString::fromString(text)) << text;
        distinct.insert(name.node());
    }
    // As many nodes as names means that no text is listed twice.
    EXPECT_EQ(distinct.size(), 28u);
    EXPECT_EQ(WidgetPropertyNames::kAll.front().view(), "ShowActive");
    EXPECT_EQ(WidgetPropertyNames::selected.view(), "selected");
    EXPECT_FALSE(WidgetPropertyNames::selected == GP::InternedString::fromString("Selected"));
}

TEST(PageClipboard, StartsWithAKeyNoPageSetHasAndAnEmptyDocument) {
    EXPECT_EQ(pageClipboardKey, "<undefined>");
    // first_child() of a document without children gives a null node, and empty() on that node is
    // true.
    EXPECT_TRUE(pageClipboardDocument.first_child().empty());
}

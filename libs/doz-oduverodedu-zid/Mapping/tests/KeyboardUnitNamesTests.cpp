// The control names of the first keyboard generation, the audio-interface controller and the pedal boards are part
// of the template file format: written into a file and read back, every name finds its assignment unchanged.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/ControlNames.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;

// The views own no text, so each name must refer to storage that outlives the test run, as the
// constants in the name tables do. The family's own name also becomes the suffix of the test's
// name, where GoogleTest accepts letters, digits and underscores.
struct NameFamily {
    const char* name;
    std::vector<std::string_view> names;
};

// GoogleTest finds this through the type's namespace and uses it for the parameter in its output.
// Without it the struct would be shown as raw bytes.
void PrintTo(const NameFamily& family, std::ostream* os) {
    *os << family.name;
}

// Takes the first list by value and appends to that copy, so single names and a whole table can be
// combined inside one initializer. An empty first list gives just the table.
std::vector<std::string_view> join(std::vector<std::string_view> names, std::span<const std::string_view> more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// Each name gets its own control id, counted from one: the first is Button | 1, the second Button
// | 2. All are buttons whatever the name stands for, so the outcome depends on the id text alone.
std::unique_ptr<AssignmentMap> mapWith(const std::vector<std::string_view>& names) {
    auto map = std::make_unique<AssignmentMap>("controls", 0);
    for (size_t i = 0; i < names.size(); ++i)
        map->addAssignment(makeAssignment(KindButton, std::string(names[i])),
                           ControlClass::Button | static_cast<uint32_t>(i + 1), 0, true);
    return map;
}

class NamesInAFile : public ::testing::TestWithParam<NameFamily> {};

// Goes through a real file: name the assignments, write and save, load into a second document,
// then read into a second map built from the same ids.
TEST_P(NamesInAFile, ComeBackUnchanged) {
    const NameFamily& family = GetParam();
    // A repeated name would make lookup by id ambiguous, and one "user" name would overwrite
    // another. The test stops here rather than fail confusingly later.
    ASSERT_EQ(std::set<std::string_view>(family.names.begin(), family.names.end()).size(), family.names.size())
        << "names are unique";

    const auto written = mapWith(family.names);
    // The index in the text ties each stored name to one id, so two assignments swapped on the way
    // would be noticed.
    for (size_t i = 0; i < family.names.size(); ++i)
        written->findAssignmentById(std::string(family.names[i]))->name = "user " + std::to_string(i);
    pugi::xml_document document;
    writeAssignmentMapXml(*written, document.append_child("template"), true);
    TestSupport::ScratchFolder folder;
    const auto file = folder / "names.xml";
    ASSERT_TRUE(document.save_file(file.c_str()));

    pugi::xml_document stored;
    ASSERT_TRUE(stored.load_file(file.c_str()));
    std::vector<std::string> ids;
    // Matches elements at any depth, so the comparison below also fails if something besides the
    // assignments carries an id.
    for (const pugi::xpath_node& node : stored.select_nodes("//*[@id]"))
        ids.emplace_back(node.node().attribute("id").value());
    // The file lists its elements by id.
    std::vector<std::string> expected(family.names.begin(), family.names.end());
    // Plain byte order, in which upper case comes before lower case: "FSw" sorts ahead of "Fsw".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    // This map has the ids but none of the "user" names, so those can come only from the file.
    const auto read = mapWith(family.names);
    // The document element is "template", and its first child is the element written for the map.
    ASSERT_TRUE(readAssignmentMapXml(*read, stored.document_element().first_child(), true));
    for (size_t i = 0; i < family.names.size(); ++i) {
        const Assignment* a = read->findAssignmentById(std::string(family.names[i]));
        ASSERT_NE(a, nullptr) << family.names[i];
        EXPECT_EQ(a->id, family.names[i]);
        EXPECT_EQ(a->name, "user " + std::to_string(i)) << family.names[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, NamesInAFile,
    ::testing::Values(NameFamily{"KeyboardMap",
                                 {Plenara::DirixMK1::TouchstripTstLeft, Plenara::DirixMK1::TouchstripTstRight,
                                  Plenara::DirixMK1::ButtonTstLeft, Plenara::DirixMK1::ButtonTstRight,
                                  Plenara::DirixMK1::ButtonKeys, Plenara::DirixMK1::ButtonArp,
                                  Plenara::DirixMK1::FSwTip, Plenara::DirixMK1::FSwRing, Plenara::DirixMK1::FSwPedal,
                                  Plenara::DirixMK1::Pedal}},
                      NameFamily{"KeyboardKnobPage", join({}, Plenara::DirixMK1::EndlessKnobs)},
                      NameFamily{"AudioInterface", {AD1::Left, AD1::Middle, AD1::Right, AD1::Knob}},
                      NameFamily{"PedalBoard", join({Chordane::Pedal, Chordane::PedalPlug1, Chordane::PedalPlug2,
                                                     Chordane::PedalSwitch},
                                                    Chordane::Footswitches)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardUnitNames, PatternsAndTheNamesSharedWithOrNearOtherFamilies) {
    // The tables count from zero and the texts from one: entry 0 is "EndlessKnob1" and "Fsw1",
    // entry 7 ends in 8.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Plenara::DirixMK1::EndlessKnobs[i], "EndlessKnob" + std::to_string(i + 1));
        EXPECT_EQ(Chordane::Footswitches[i], "Fsw" + std::to_string(i + 1));
    }
    EXPECT_EQ(Plenara::DirixMK1::FSwTip, BrakkaMK3::FSwTip) << "the same text in both tables";
    EXPECT_NE(Chordane::Footswitches[0], BrakkaStudio::FSw1) << "\"Fsw1\" and \"FSw1\" differ in case";
    EXPECT_EQ(Plenara::DirixMK1::KeyZonesElement, "KeyZones");

    // A pedal board's footswitch is not found under the Studio's spelling, nor the other way round.
    const auto board = mapWith({Chordane::Footswitches[0]});
    Fragment fragment("<controls><button id=\"FSw1\"><name>read</name></button></controls>");
    // The file fragment says "FSw1" while the map holds "Fsw1". The reader must neither match them
    // by ignoring case nor add an assignment for the unknown id; the two checks below cover one
    // case each.
    readAssignmentMapXml(*board, fragment.root(), false);
    EXPECT_EQ(board->findAssignmentById("Fsw1")->name, "");
    EXPECT_EQ(board->findAssignmentById("FSw1"), nullptr);
}

} // namespace
} // namespace OV::QHL2

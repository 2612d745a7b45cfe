// The Brakka Controller's and the Brakka Controller MK2's pictures as ovpicture lays them out in the groove-box sheet:
// their widget trees against the golden trees (ids, kinds, style names, properties, captions and rectangles), and
// the sizes the sheet must give them. Set OV_UPDATE_GOLDEN=1 to write the golden trees anew (then read them before
// committing them).

#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaTreeTesting {

// Applies to each wait on its own, to every line read and to the program's exit, not to the whole
// run.
constexpr int kDrawTimeoutMs = 60'000;
const std::string kPictureProgram = std::string(OV_TEST_BIN_DIR) + "/ovpicture";

// The lines ovpicture prints for the family's tree, up to its selection line.
std::vector<std::string> printedTree(const std::string& family) {
    TestSupport::ProgramPeer program("", kPictureProgram, {"--family", family, "--tree"});
    std::vector<std::string> lines;
    // An empty line ends the reading as well as the selection line, and neither is kept, so the
    // returned lines are never empty.
    for (std::string line = program.line(kDrawTimeoutMs); !line.empty() && line.rfind("selection", 0) != 0;
         line = program.line(kDrawTimeoutMs))
        lines.push_back(line);
    // An EXPECT, so the lines read so far are still returned after a bad exit; the test is marked
    // as failed and goes on with them.
    EXPECT_EQ(program.waitExit(kDrawTimeoutMs), 0);
    return lines;
}

// The line of the widget with the id, found below the lines whose ids lead to it (the path's ids in order, each
// deeper than the one before), or empty.
std::string lineAt(const std::vector<std::string>& lines, std::initializer_list<const char*> path) {
    // Carried over from one id to the next, so each search starts on the line after the previous
    // match. Indentation is skipped, not compared: a path must name enough ids for the wanted
    // widget to be the first match in line order.
    size_t from = 0;
    std::string found;
    for (const char* id : path) {
        // Cleared for each id, so the result belongs to the last id alone. An id that is not found
        // leaves the position at the end, and the ids after it find nothing either.
        found.clear();
        for (; from < lines.size(); ++from) {
            const std::string& line = lines[from];
            // The line must have a character other than a space: otherwise this is npos and
            // compare() throws std::out_of_range.
            const size_t start = line.find_first_not_of(' ');
            // The space after the id is compared too, so "Button1" does not match a line for
            // "Button10".
            if (line.compare(start, std::string(id).size() + 1, std::string(id) + " ") == 0) {
                found = line;
                ++from;
                break;
            }
        }
    }
    return found;
}

// "(x, y, w x h)" of a line.
std::string rectangleOf(const std::string& line) {
    // Static, so the pattern is compiled once. The group leaves out the parentheses, giving for
    // example "0, 0, 641 x 575"; x and y may be negative. A line without a rectangle gives an
    // empty string.
    static const std::regex rectangle(R"(\((-?\d+, -?\d+, \d+ x \d+)\))");
    std::smatch match;
    return std::regex_search(line, match, rectangle) ? match[1].str() : std::string();
}

// Cuts off the position: in "0, 0, 641 x 575" the second ", " is at 4, so the size starts at 6 and
// is "641 x 575". For an empty rectangle the inner find gives npos, npos + 2 wraps to 1, the outer
// find gives npos too, and the result is empty.
std::string sizeOf(const std::string& line) {
    const std::string rectangle = rectangleOf(line);
    const size_t second = rectangle.find(", ", rectangle.find(", ") + 2);
    return second == std::string::npos ? std::string() : rectangle.substr(second + 2);
}

// Runs the drawing program once for the whole suite; the tests share the lines and only read them,
// so their order does not matter.
class BrakkaTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree = new std::vector<std::string>(printedTree("Brakka Controller")); }
    // The suite owns the vector through a plain pointer, freed here after the last test.
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    static std::vector<std::string>* tree;
};
std::vector<std::string>* BrakkaTree::tree = nullptr;

// The printed tree equals the golden file of the name, or is written as it with OV_UPDATE_GOLDEN set.
void expectGoldenTree(const std::vector<std::string>& tree, const char* name) {
    const std::filesystem::path golden = std::filesystem::path(OV_TEST_DATA_DIR) / "golden" / name;
    std::ostringstream printed;
    for (const std::string& line : tree)
        printed << line << '\n';
    // The skip returns from this function alone. A caller with further checks, such as the
    // parameterized test below, still runs them on the tree just printed.
    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the skip is reported.
        std::ofstream(golden) << printed.str();
        GTEST_SKIP() << "wrote " << golden;
    }
    std::ifstream expected(golden);
    // A missing golden file stops the comparison with its path, rather than comparing the tree
    // with an empty text.
    ASSERT_TRUE(expected.good()) << golden;
    std::ostringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(printed.str(), text.str());
}

TEST_F(BrakkaTree, EqualsTheGoldenTree) {
    expectGoldenTree(*tree, "brakka-mk1-tree.txt");
}

TEST_F(BrakkaTree, TheSheetGivesThePanelItsTellingSizes) {
    const std::vector<std::string>& lines = *tree;
    // Asserted, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // rfind() with position 0 can match at the very start alone, so a result of 0 means that the
    // line begins with this text.
    EXPECT_EQ(lines.front().rfind("BrakkaControllerPanel Bar style=\"Group\" ", 0), 0u) << lines.front();
    EXPECT_EQ(rectangleOf(lines.front()), "0, 0, 641 x 575");
    EXPECT_EQ(sizeOf(lineAt(lines, {"UpperPanel", "BrakkaPage", "PageControlPanel"})), "501 x 166");
    for (const char* screen : {"LeftDisplay", "RightDisplay"})
        EXPECT_EQ(sizeOf(lineAt(lines, {"PageControlPanel", "DisplayRow", screen})), "239 x 63") << screen;
    EXPECT_EQ(sizeOf(lineAt(lines, {"LowerRightGroupPanel", "GroupSelectionMenuStack", "GroupSelectionMenu"})),
              "193 x 25");
    // substr(3) drops a width of three digits and leaves it open: "193 x 25" becomes " x 25". A
    // width of another length fails the comparison, and a widget that is not found gives an empty
    // size, on which substr(3) throws.
    EXPECT_EQ(sizeOf(lineAt(lines, {"UpperPanel", "BrakkaPage", "PageSelectionMenu"})).substr(3), " x 25");
    EXPECT_EQ(sizeOf(lineAt(lines, {"LowerLeftPanel", "GroupButtonStack"})).substr(3), " x 123");
    EXPECT_EQ(sizeOf(lineAt(lines, {"LowerMiddlePanel", "PadsHeading"})), "80 x 14");
    for (const char* heading : {"MasterHeading", "GroupHeading", "TransportHeading"})
        EXPECT_EQ(sizeOf(lineAt(lines, {"LowerLeftPanel", heading})).substr(3), " x 14") << heading;
}

TEST_F(BrakkaTree, ShowsEveryAssignableWithItsUpperCasedCaption) {
    const std::vector<std::string>& lines = *tree;
    // The raw string needs its own delimiter "re", because the pattern contains a parenthesis
    // followed by a quote, which would end a plain one. The leading spaces keep the unindented
    // panel line out of the count, and the asTransport property is optional.
    static const std::regex assignable(R"re(^ +\S+ Bar style="" (asTransport="(true|false)" )?mouseInput="true" \()re");
    size_t assignables = 0;
    for (const std::string& line : lines)
        if (std::regex_search(line, assignable))
            ++assignables;
    EXPECT_EQ(assignables, 65u);
    // The lists' backing arrays live as long as the captions array, because they are initialized
    // in place with it. Copying a Caption into a longer-lived container would leave its path
    // dangling.
    struct Caption {
        std::initializer_list<const char*> path;
        const char* text;
    };
    // The ids must match the printed ones letter for letter, "Buton1" included. A line break in a
    // caption is printed as a backslash and an n, hence the doubled backslash. The group captions
    // count up from the bottom row: the first bar starts at 13 and the fourth ends at 4.
    const Caption captions[] = {
        {{"MasterControls", "Button1", "Button"}, "NOTE\\nREPEAT"},
        {{"3rdRow", "Button2", "Button"}, "SAMPLING"},
        {{"4thRow", "Button2", "Button"}, "AUTO WRITE"},
        {{"PadsButtonBar", "16LvlButton", "Button"}, "PAD MODE"},
        {{"TransportButtons1stRow", "Button1", "Button"}, "RESTART"},
        {{"Group1stBar", "Buton1", "Button"}, "13"},
        {{"Group4thBar", "Buton4", "Button"}, "4"},
    };
    for (const Caption& c : captions) {
        const std::string line = lineAt(lines, c.path);
        // Both quotes are part of the search, so the caption "4" is not satisfied by "14".
        EXPECT_NE(line.find(std::string("text=\"") + c.text + "\""), std::string::npos) << line;
    }
    // Searched as one text, so the two properties must also be printed next to each other and in
    // this order.
    EXPECT_NE(lineAt(lines, {"LowerLeftPanel", "TransportPanel"}).find("forController=\"BCMK1\" isTransport=\"false\""),
              std::string::npos);
}

// Has a static tree of its own, so both suites can run in one process without replacing each
// other's lines.
class BrakkaMK2Tree : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree = new std::vector<std::string>(printedTree("Brakka Controller MK2")); }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    static std::vector<std::string>* tree;
};
std::vector<std::string>* BrakkaMK2Tree::tree = nullptr;

TEST_F(BrakkaMK2Tree, EqualsTheGoldenTree) {
    expectGoldenTree(*tree, "brakka-mk2-tree.txt");
}

TEST_F(BrakkaMK2Tree, TheSheetGivesThePanelItsTellingSizes) {
    const std::vector<std::string>& lines = *tree;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("BrakkaControllerMK2Panel Bar style=\"Group\" ", 0), 0u) << lines.front();
    EXPECT_EQ(sizeOf(lines.front()).substr(3), " x 575");
    struct Telling {
        std::initializer_list<const char*> path;
        const char* size;
    };
    // The group selection menu is 2 pixels wider than the stack that holds it, 272 against 270.
    const Telling sizes[] = {
        {{"PanelNorth", "PanelMain", "PanelCenter"}, "501 x 146"},
        {{"PanelCenter", "ScreenDisplays", "LeftDisplay"}, "239 x 52"},
        {{"PanelCenter", "ScreenDisplays", "RightDisplay"}, "239 x 52"},
        {{"LowerRightGroupPanel", "GroupSelectionMenuStack"}, "270 x 25"},
        {{"LowerRightGroupPanel", "GroupSelectionMenuStack", "GroupSelectionMenu"}, "272 x 25"},
    };
    // The message names the last id of the path, the widget measured; a path must therefore not be
    // empty.
    for (const Telling& t : sizes)
        EXPECT_EQ(sizeOf(lineAt(lines, t.path)), t.size) << *(t.path.end() - 1);
    // Keeps the first six characters, "497 x ", and so checks the width while leaving the height
    // open.
    EXPECT_EQ(sizeOf(lineAt(lines, {"PanelCenter", "ScreenDisplays"})).substr(0, 6), "497 x ");
    EXPECT_EQ(sizeOf(lineAt(lines, {"PanelSouthWest", "GroupButtonStack"})).substr(3), " x 106");
    EXPECT_EQ(sizeOf(lineAt(lines, {"PanelSouthWest", "TransportPanel"})).substr(3), " x 81");
    // The right screen keeps 5 pixels from the left one.
    EXPECT_EQ(rectangleOf(lineAt(lines, {"ScreenDisplays", "RightDisplay"})).substr(0, 5), "244, ");
    // "MasterControlsRow1" keeps 32 pixels between its columns of 62.
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MasterControlsRow1", "MasterControlsColumn2"})).substr(0, 4), "94, ");
}

TEST_F(BrakkaMK2Tree, ShowsSixtyNineClassedControlsAndTheTransportPanel) {
    const std::vector<std::string>& lines = *tree;
    static const std::regex assignable(R"re(^ +\S+ Bar style="" (asTransport="(true|false)" )?mouseInput="true" \()re");
    // Matches the inner button of a control, and just when its style name starts with "BRK2_"
    // followed by lower-case letters or underscores.
    static const std::regex face(R"re(^ +Button Button style="BRK2_[a-z_]+" text=)re");
    size_t assignables = 0;
    size_t faces = 0;
    for (const std::string& line : lines) {
        assignables += std::regex_search(line, assignable) ? 1 : 0;
        faces += std::regex_search(line, face) ? 1 : 0;
    }
    // The two counts are taken independently; both being 69 is what shows that no control's face
    // lacks its class.
    EXPECT_EQ(assignables, 69u);
    EXPECT_EQ(faces, 69u) << "every control's face is classed";
    EXPECT_NE(lineAt(lines, {"PanelSouthWest", "TransportPanel"}).find("forController=\"BCMK2\" isTransport=\"false\""),
              std::string::npos);
    // An empty line means not found: no widget with the id "2ndRow" is printed anywhere after
    // "PanelNorthWest".
    EXPECT_EQ(lineAt(lines, {"PanelNorthWest", "2ndRow"}), "");
}

// The Brakka Controller MK3's and Brakka Plus's one picture, placed by each variant's sheet.
struct MK3Variant {
    const char* family;
    const char* panel;
    // This and tipSwitch are the beginnings of printed rectangles, compared over exactly 9 and 8
    // characters. "85, 2, 5" therefore reaches into the width's first digit, while "86, 11, " ends
    // before it.
    const char* encoder;
    const char* tipSwitch;
    const char* golden;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// failures then show the family's name instead of the struct's bytes.
void PrintTo(const MK3Variant& variant, std::ostream* out) {
    *out << variant.family;
}

// The line of the leaf of the control.
std::string leafLine(const std::vector<std::string>& lines, const std::string& control) {
    // The closing quote belongs to the search, so "Encoder" does not match a leaf classed with a
    // longer name such as "EncoderKnob8".
    const std::string wanted = "AssignableButton Bar style=\"" + control + "\" ";
    for (const std::string& line : lines)
        if (line.find(wanted) != std::string::npos)
            return line;
    return {};
}

// No tree is shared here: each parameter is another family, so each test runs the drawing program
// itself.
class BrakkaMK3Tree : public ::testing::TestWithParam<MK3Variant> {};

TEST_P(BrakkaMK3Tree, TheVariantsSheetPlacesTheLeavesInTheMainPanel) {
    const MK3Variant& variant = GetParam();
    const std::vector<std::string> lines = printedTree(variant.family);
    ASSERT_FALSE(lines.empty());
    expectGoldenTree(lines, variant.golden);
    EXPECT_EQ(lines.front().rfind(std::string(variant.panel) + " Bar style=\"Group\" ", 0), 0u) << lines.front();
    // The panel holds the whole plate, its leaves fitted into the panel's 653 by 598.
    EXPECT_EQ(sizeOf(lines.front()), "653 x 598");
    EXPECT_EQ(sizeOf(lineAt(lines, {variant.panel, "MainPanel"})), "850 x 780");
    // A leaf that is not found gives an empty text, on which substr(0, n) is still valid, so the
    // comparison fails without throwing.
    EXPECT_EQ(rectangleOf(leafLine(lines, "Encoder")).substr(0, 9), variant.encoder);
    EXPECT_EQ(rectangleOf(leafLine(lines, "FSwTip")).substr(0, 8), variant.tipSwitch);
    EXPECT_EQ(sizeOf(lineAt(lines, {"MainPanel", "TransportPanel"})), "300 x 300");
    // Rectangles are relative to the parent: the rows start at x 0 in the transport panel, and the
    // second begins 34 - 5 = 29 pixels below the first, 3 more than its height of 26.
    EXPECT_EQ(rectangleOf(lineAt(lines, {"TransportPanel", "TransportRow1"})), "0, 5, 300 x 26");
    EXPECT_EQ(rectangleOf(lineAt(lines, {"TransportPanel", "TransportRow2"})), "0, 34, 300 x 26");
    for (const char* group : {"GroupAGroupSelector", "GroupHGroupSelector"})
        EXPECT_EQ(sizeOf(lineAt(lines, {"MainPanel", group})), "55 x 33") << group;
    EXPECT_EQ(sizeOf(lineAt(lines, {"MainPanel", "KnobSelectionMenu"})), "193 x 28");
    EXPECT_EQ(sizeOf(lineAt(lines, {"MainPanel", "GroupSelectionMenu"})), "193 x 28");
    size_t leaves = 0;
    for (const std::string& line : lines)
        leaves += line.find("AssignableButton Bar style=") != std::string::npos ? 1 : 0;
    EXPECT_EQ(leaves, 88u);
}

// The tests are named after the panel because gtest allows letters, digits and underscores in such
// names, and the family names contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Variants, BrakkaMK3Tree,
    ::testing::Values(MK3Variant{"Brakka Controller MK3", "BrakkaControllerMK3Panel", "48, 282, ", "86, 11, ",
                                 "brakka-mk3-tree.txt"},
                      MK3Variant{"Brakka Plus", "BrakkaPlusPanel", "48, 282, ", "85, 2, 5", "brakka-plus-tree.txt"}),
    [](const ::testing::TestParamInfo<MK3Variant>& info) { return std::string(info.param.panel); });

// The Brakka Studio's flat picture as its sheet places it: the panel and the main panel the plate's size, the leaves
// at their corners (the pads' leaves classed by the pads), the transport panel and its rows, the four page menus.
TEST(BrakkaStudioTree, TheSheetPlacesTheLeavesOnThePlate) {
    const std::vector<std::string> lines = printedTree("Brakka Studio");
    ASSERT_FALSE(lines.empty());
    expectGoldenTree(lines, "brakka-studio-tree.txt");
    EXPECT_EQ(lines.front().rfind("BrakkaStudioPanel Bar style=\"Group\" ", 0), 0u) << lines.front();
    EXPECT_EQ(sizeOf(lines.front()), "895 x 721");
    EXPECT_EQ(sizeOf(lineAt(lines, {"BrakkaStudioPanel", "MainPanel"})), "895 x 721");
    struct Place {
        const char* control;
        const char* rectangle;
    };
    // Pads are looked up by their class, "Pad1", not by the control name "Pad1_TRIGGER". Pad 16
    // lies 216 pixels to the right of pad 1 and 216 above it. The transport button's small
    // coordinates are relative to its row, not to the plate.
    for (const Place& place :
         {Place{"ButtonChannel", "67, 73, 58 x 20"}, Place{"ButtonBrowse", "67, 165, 58 x 20"},
          Place{"EncoderKnob8", "613, 262, 58 x 20"}, Place{"Pad1", "345, 606, 58 x 20"},
          Place{"Pad16", "561, 390, 58 x 20"}, Place{"FSw1", "305, 10, 58 x 25"},
          Place{"ButtonGroupH", "204, 504, 43 x 20"}, Place{"ButtonEnter", "799, 625, 43 x 20"},
          Place{"LedchainJogwheelRing", "717, 575, 58 x 25"}, Place{"ButtonTrnsperase", "104, 3, 43 x 20"}})
        EXPECT_EQ(rectangleOf(leafLine(lines, place.control)), place.rectangle) << place.control;
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MainPanel", "TransportPanel"})), "51, 581, 252 x 145");
    EXPECT_EQ(rectangleOf(lineAt(lines, {"TransportPanel", "TransportRow2"})), "0, 38, 200 x 26");
    // Nine characters, "154, 462,", fix the corner of the label and leave its size open.
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MainPanel", "ButtonGroupCNavi"})).substr(0, 9), "154, 462,");
    const std::string knobMenu = rectangleOf(lineAt(lines, {"MainPanel", "KnobSelectionMenu"}));
    // Cut before " x ", which keeps the position and the width and leaves the menu's height open.
    EXPECT_EQ(knobMenu.substr(0, knobMenu.find(" x ")), "216, 36, 193");
    EXPECT_EQ(sizeOf(lineAt(lines, {"MainPanel", "MasterSelectionMenu"})).substr(0, 3), "169");
    size_t leaves = 0;
    for (const std::string& line : lines)
        leaves += line.find("AssignableButton Bar style=") != std::string::npos ? 1 : 0;
    EXPECT_EQ(leaves, 92u);
    // The level meter has no leaf, so the lookup must come back empty.
    EXPECT_EQ(leafLine(lines, "LedchainLevelmeterLeft"), "");
}

// A Brakka Rove unit's picture as its sheet places it: the main panel, the leaves at their corners, the transport
// panel and the page menus.
TEST(BrakkaRoveTree, TheSheetPlacesTheLeavesOnThePlate) {
    const std::vector<std::string> lines = printedTree("Brakka Rove");
    ASSERT_FALSE(lines.empty());
    expectGoldenTree(lines, "brakka-rove-tree.txt");
    EXPECT_EQ(lines.front().rfind("BrakkaRovePanel Bar style=\"Group\" ", 0), 0u) << lines.front();
    EXPECT_EQ(sizeOf(lineAt(lines, {"BrakkaRovePanel", "MainPanel"})), "920 x 770");
    struct Place {
        const char* control;
        const char* rectangle;
    };
    // Writing Place out in each element lets the braced list deduce its type; the temporaries live
    // until the loop ends.
    for (const Place& place : {Place{"BtnH8", "712, 321, 44 x 20"}, Place{"BtnScene1", "290, 64, 44 x 20"},
                               Place{"BtnDpad4", "187, 303, 40 x 20"}, Place{"FswTip", "704, 25, 58 x 25"},
                               Place{"BtnMst", "778, 196, 39 x 20"}, Place{"TstC", "411, 466, 44 x 20"},
                               Place{"EncBrowse", "797, 303, 44 x 20"}, Place{"BtnSelect", "797, 578, 44 x 20"},
                               Place{"BtnGrid", "314, 11, 44 x 20"}})
        EXPECT_EQ(rectangleOf(leafLine(lines, place.control)), place.rectangle) << place.control;
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MainPanel", "TransportPanel"})), "277, 567, 365 x 40");
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MainPanel", "TouchstripSelectionMenu"})), "275, 382, 193 x 30");
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MainPanel", "MatrixSelectionMenu"})), "275, 72, 193 x 20");
    EXPECT_EQ(rectangleOf(lineAt(lines, {"MainPanel", "IOLevelSelectionMenu"})), "779, 50, 79 x 20");
    // Counts lines by the leaves' id and kind whatever their class, so a leaf added or dropped
    // shows even if it is not among the places checked above.
    size_t leaves = 0;
    for (const std::string& line : lines)
        leaves += line.find("AssignableButton Bar style=") != std::string::npos ? 1 : 0;
    EXPECT_EQ(leaves, 126u);
}

} // namespace BrakkaTreeTesting
} // namespace OV

// The Spindra Dirix S4 picture on the headless pane with the family's style sheet: every control's place, name,
// styles and part against the device's tables, the sizes the sheet fixes, the mirrored right deck, the decks'
// page-selection menus over page set 0 and the page calls of the main window, the marks of the controls that show
// their own selection, and the selection band.

#include "DeckPictureTestSupport.h"
#include "PictureTestSupport.h"

#include "SpindraDirixS4/SpindraDirixS4Widget.h"

#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace S4PictureTesting {
namespace {

using namespace PictureTesting;

// The stage is built at this size, and the band test takes its all-covering rectangle from it. A
// pane too small for a deck would leave controls outside that rectangle.
constexpr QWL::Size kPaneSize{1200, 900};

// The first entry is the bar style, the one the sheet test looks up: s4_bar_knob_big leads to an
// expected size of 58 by 59.
const Styles kFilterKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big", "", ""};
// The footpedal's styles. None of them is a key of the sheet test's bar style table, so FootSw has
// its size checked by name there.
const Styles kLabelUpMid{"", "s4_label_up_mid", "", "s4_textbutton_up", "s4_textedit_up"};

// The 113 controls of the picture, from the tables of the side decks, the channel strips, the master strip and the
// mixer's lower row.
std::vector<DeckControl> expectedControls() {
    // The fields of an entry are the control's name, its section, the path of its containers, its
    // widget id, a number, a text and its styles. Two optional flags follow. The first is set on
    // exactly the controls of kSelectable, the second on the Assign and Shift buttons, so a change
    // to either group has to be made here and in the tests that spell the names out.
    std::vector<DeckControl> all;
    all.push_back({"FootSw", 0, "PageLeft/PageFootpedal", "Control", 256, "FOOTPEDAL", kLabelUpMid});
    all.push_back({"HPMix", 2, "PageRight/PageCueMic", "Control", 16, "HP MIX", kLabelDownMid});
    all.push_back({"MicVol", 2, "PageRight/PageCueMic", "Control", 16, "MIC VOL", kLabelDownMid});
    for (std::uint32_t side = 0; side < 2; ++side) {
        // Side 0 becomes section 0 and side 1 becomes section 2. Section 1 between them is the
        // mixer.
        const std::uint32_t section = 2 * side;
        const std::string unit = side == 0 ? "FX1" : "FX2";
        const std::string pair = side == 0 ? "_AC" : "_BD";
        const std::string page = side == 0 ? "PageLeft" : "PageRight";
        const char* const knobs[] = {"D/W", "K1", "K2", "K3"};
        const char* const buttons[] = {"On", "B1", "B2", "B3"};
        // Control names change with the side but widget ids do not. For side 1 and i = 2 this adds
        // "FX2K2" with the id "KnobFX1K2" and "FX2B2" with the id "ButtonFX1B2", so an id alone
        // does not tell the two effect units apart.
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            all.push_back({unit + knobs[i], section, page + "/PageFXKnobs", "KnobFX1K" + n, 256, "", kKnob});
            all.push_back({unit + buttons[i], section, page + "/PageFXButtons", "ButtonFX1B" + n, 16, "", kDownRight});
        }
        // The mode button continues the ids of the button row but stands in the knob row, hence
        // the PageFXKnobs path.
        all.push_back({unit + "Mode", section, page + "/PageFXKnobs", "ButtonFX1B4", 256, "", kUpMid});
        const std::string row = page + "/PageUpper/PageRow";
        all.push_back({"Assign" + pair, section, row, "ButtonB03", 256, "", kUpMid, false, true});
        all.push_back({"JogTurn" + pair, section, row, "JogWheel", 16, "", kPlain, true});
        all.push_back({"JogMode" + pair, section, row, "ButtonB04", 256, "", kUpMid});
        const std::string pitch = page + "/PageLower/PageLowerFader";
        all.push_back({"PitchDn" + pair, section, pitch, "PitchRangeDown", 16, "", kDownLeft, true});
        all.push_back({"PitchUp" + pair, section, pitch, "PitchRangeUp", 256, "", kUpRight, true});
        all.push_back({"PitchF" + pair, section, pitch, "PitchFader", 16, "", kPlain});
        const std::string buttonsBar = page + "/PageLower/PageLowerButtons";
        all.push_back({"LoopMT" + pair, section, buttonsBar + "/PageRow", "Control", 256, "", kBigKnob});
        all.push_back({"LoopIn" + pair, section, buttonsBar + "/PageRow", "ButtonLoopIn", 256, "", kSmallButton});
        all.push_back({"LoopOut" + pair, section, buttonsBar + "/PageRow", "ButtonLoopOut", 256, "", kSmallButton});
        all.push_back({"LoopST" + pair, section, buttonsBar + "/PageRow", "Control", 256, "", kBigKnob});
        // With n = 3 on the left side this adds "Play3_AC" with the id "ButtonPlay3" and "Cue3_AC"
        // with the id "ButtonCue3". The pair suffix is part of the control's name only, never of
        // the id.
        for (int n = 1; n <= 4; ++n) {
            const std::string i = std::to_string(n);
            all.push_back(
                {"Play" + i + pair, section, buttonsBar + "/BarPlayButtons", "ButtonPlay" + i, 256, "", kSmallButton});
            all.push_back(
                {"Cue" + i + pair, section, buttonsBar + "/BarCueButtons", "ButtonCue" + i, 256, "", kBigButton});
        }
        const std::string ctrl = buttonsBar + "/BarCtrlButtons";
        all.push_back({"Shift" + pair, section, ctrl, "ButtonShift", 256, "", kBigButton, false, true});
        // These names carry no number: "Cue_AC" is the transport button, "Cue1_AC" one of the four
        // numbered buttons, and "Cue_A" belongs to a mixer strip.
        for (const char* transport : {"Sync", "Cue", "Play"})
            all.push_back({transport + pair, section, ctrl, std::string("Button") + transport, 256, "", kBigButton});
    }
    for (const std::string letter : {"_A", "_B", "_C", "_D"}) {
        // All four strips have the same path, so this table cannot show a control that landed in
        // the wrong strip. The tree test covers the order of the strips by looking at the first
        // control of each.
        const std::string strip = "PageMaster/PageRowUpper/ChannelStrip";
        all.push_back({"GainT" + letter, 1, strip, "Control", 256, "", kGainKnob});
        all.push_back({"FX1" + letter, 1, strip + "/PageAssign", "FX1", 16, "", kDownLeft, true});
        all.push_back({"FX2" + letter, 1, strip + "/PageAssign", "FX2", 256, "", kUpRight, true});
        all.push_back({"EqHi" + letter, 1, strip, "HI", 256, "", kKnob});
        all.push_back({"EqMid" + letter, 1, strip, "MID", 256, "", kKnob});
        all.push_back({"EqLow" + letter, 1, strip, "LOW", 256, "", kKnob});
        all.push_back({"EqFilt" + letter, 1, strip, "Filter", 256, "", kFilterKnob});
        all.push_back({"Cue" + letter, 1, strip, "CUE", 256, "", kChannelCue});
        const std::string lower = "PageMaster/PageRowLower";
        // The control keeps the underscore and the id drops it: "_C" gives "LED_C" with the id
        // "LevelC", and "Fader_C" with the id "FaderC" below.
        all.push_back({"LED" + letter, 1, lower, "Level" + letter.substr(1), 256, "", kLevel, true});
        all.push_back({"Fader" + letter, 1, lower, "Fader" + letter.substr(1), 16, "", kFader});
    }
    const std::string master = "PageMaster/PageRowUpper/MasterStrip";
    all.push_back({"TempoT", 1, master, "Tempo", 256, "", kBigKnob});
    all.push_back({"D/W", 1, master, "DW", 256, "", kKnob});
    // Both master rows are called PageAssign, so these four entries share one path. Which pair
    // stands in which row is checked in the tree test.
    all.push_back({"MSize", 1, master + "/PageAssign", "Size", 256, "", kUpRight});
    all.push_back({"MDelete", 1, master + "/PageAssign", "Delete", 256, "", kUpLeft});
    all.push_back({"MRecord", 1, master + "/PageAssign", "Record", 256, "", kUpRight});
    all.push_back({"MPlay", 1, master + "/PageAssign", "Play", 256, "", kUpLeft});
    all.push_back({"MCopy", 1, master, "Copy", 256, "", kUpMid});
    all.push_back({"XFader", 1, "PageMaster/PageRowLower", "Fader", 16, "", kPlain});
    return all;
}

// The order counts, because one test compares this list element by element with the picture's own.
// It runs left deck, mixer, right deck, and within the mixer the strips go C, A, B, D, first their
// FX buttons and then the level meters. Other tests use the list only as a set of names.
const Ids kSelectable{"JogTurn_AC", "PitchDn_AC", "PitchUp_AC", "FX1_C",      "FX2_C",      "FX1_A",
                      "FX2_A",      "FX1_B",      "FX2_B",      "FX1_D",      "FX2_D",      "LED_C",
                      "LED_A",      "LED_B",      "LED_D",      "JogTurn_BD", "PitchDn_BD", "PitchUp_BD"};

// The cast is unchecked, so the widget passed in must be an assignable control. A container or a
// BoxDragger here would be undefined behaviour.
std::string controlNameOf(const QWL::Widget& widget) {
    return static_cast<const AssignableWidgetBase&>(widget).controlName;
}

// The picture as the editor shows it: under its panel id, the family's sheet as the main sheet.
class S4Picture : public ::testing::Test {
protected:
    // The sheet is loaded before the picture is created, and the stage comes last because it takes
    // the finished picture. The closing settle means a test starts from a picture that has already
    // been laid out once.
    S4Picture() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixS4.txt\");\n"));
        picture = std::make_shared<SpindraDirixS4Widget>(model);
        stage.emplace(picture, kPaneSize, "SpindraDirixS4Panel");
        stage->settle();
    }
    // The stage was given the picture, so it goes first. The model and the library are members
    // declared earlier and therefore outlive both.
    ~S4Picture() override {
        stage.reset();
        picture.reset();
    }

    // Looks through the sections in order and returns the first match, which relies on a control
    // name being used in one section only. An unknown name throws, so a typing error in a test
    // ends that test instead of passing unnoticed.
    AssignableWidgetBase& control(const std::string& name) {
        for (std::uint32_t section = 0; section < 3; ++section) {
            const auto& map = picture->getControlMap(section);
            if (const auto found = map.find(name); found != map.end())
                return static_cast<AssignableWidgetBase&>(*found->second->getWidget());
        }
        throw std::out_of_range(name);
    }
    const QWL::Widget& page(std::uint32_t section) { return *picture->getDeck(section)->getPageBar(); }
    // Only for sections 0 and 2. The mixer has no page-selection menu, and section 1 would
    // dereference a null pointer.
    QWL::ButtonMenu& menu(std::uint32_t section) { return *picture->getDeck(section)->getPageSelectionMenu(); }
    static Ids menuItems(QWL::ButtonMenu& menu) {
        Ids labels;
        for (const auto& item : menu.getMenu()->items)
            labels.push_back(item.label);
        return labels;
    }
    // Switches the deck and lets the stage settle. The tests call this before they read sizes or
    // positions, which belong to the deck on show.
    void show(std::uint32_t section) {
        picture->selectSection(section, true, true);
        stage->settle();
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse, so the library and the model exist for the whole life of the picture and the stage.
    // The stage is optional because it can only be built once the constructor body has made the
    // picture.
    QWL::Testing::LibraryScope library;
    SpindraDirixS4ModelBase model;
    std::shared_ptr<SpindraDirixS4Widget> picture;
    std::optional<Stage> stage;
};

TEST_F(S4Picture, EveryControlSitsInItsSectionAndPlaceWithTheStylesAndPartOfItsKind) {
    // The key joins name and section, as in "Cue_AC@0", so a control found on the wrong deck
    // counts as unknown. Taking the name and moving the entry in one call is fine, since std::move
    // is only a cast and the entry is moved inside emplace, after the key has been formed.
    std::map<std::string, DeckControl> expected;
    for (DeckControl& c : expectedControls())
        expected.emplace(c.name + "@" + std::to_string(c.section), std::move(c));
    // emplace drops a repeated key without a word, so this count is what reveals a name entered
    // twice in the table.
    ASSERT_EQ(expected.size(), 113u) << "the side decks' Cue and Play are not the mixer's Cue_A or Play1_AC";

    std::size_t seen = 0;
    // An unknown control stops the test at once, while wrong details are reported and the loop
    // goes on. A control missing from the picture shows up only in the counts after the loop.
    for (const DeckControl& actual : readDeckControls(*picture)) {
        ++seen;
        const auto wanted = expected.find(actual.name + "@" + std::to_string(actual.section));
        ASSERT_NE(wanted, expected.end()) << describe(actual) << ": a control the device does not have there";
        EXPECT_EQ(describe(actual), describe(wanted->second));
    }
    EXPECT_EQ(seen, 113u);
    // Each side deck has 31 controls in common. The left adds the footpedal to make 32, the right
    // adds two front knobs to make 33, and the mixer has 4 strips of 10 plus 8 others, which makes
    // 48. Together that is 113.
    EXPECT_EQ(picture->getControlMap(0).size(), 32u);
    EXPECT_EQ(picture->getControlMap(1).size(), 48u);
    EXPECT_EQ(picture->getControlMap(2).size(), 33u);

    Ids order;
    for (const auto& widget : picture->getSelectableList())
        order.push_back(controlNameOf(*widget));
    EXPECT_EQ(order, kSelectable);
}

TEST_F(S4Picture, TheTreesKeepTheDevicesOrder) {
    EXPECT_EQ(std::string(picture->getTypeName().view()), "SpindraDirixS4Widget");
    EXPECT_EQ(childIds(*picture), (Ids{"WidgetNavi", "BarController"}));
    EXPECT_EQ(childIds(*picture->getStack()), (Ids{"LeftDeck", "MasterDeck", "RightDeck"}));
    for (std::uint32_t section = 0; section < 3; ++section)
        EXPECT_TRUE(picture->getDeck(section)->arePagesBuilt()) << section;

    // The menus stand between the effect unit's bars and the upper row.
    EXPECT_EQ(childIds(page(0)), (Ids{"PageFootpedal", "PageFXKnobs", "PageFXButtons", "PageSelectionMenu", "PageUpper",
                                      "PageLower", "BoxDragger"}));
    EXPECT_EQ(childIds(page(2)), (Ids{"PageFXKnobs", "PageFXButtons", "PageSelectionMenu", "PageUpper", "PageLower",
                                      "PageCueMic", "BoxDragger"}));
    EXPECT_EQ(childIds(*find(page(0), "PageLowerButtons")),
              (Ids{"PageRow", "BarPlayButtons", "BarCueButtons", "BarCtrlButtons"}));

    const QWL::Widget& mixer = page(1);
    EXPECT_EQ(childIds(mixer), (Ids{"PageRowUpper", "PageRowLower", "BoxDragger"}));
    const QWL::Widget& upper = *childById(mixer, "PageRowUpper");
    EXPECT_EQ(childIds(upper), (Ids{"ChannelStrip", "ChannelStrip", "MasterStrip", "ChannelStrip", "ChannelStrip"}));
    // The four channel strips share one id, so each strip is recognised by its first child. This
    // needs a control, not a container, at the start of every strip.
    Ids firstControls;
    for (const auto& strip : upper.getChildren())
        firstControls.push_back(controlNameOf(*strip->getChildren().at(0)));
    EXPECT_EQ(firstControls, (Ids{"GainT_C", "GainT_A", "TempoT", "GainT_B", "GainT_D"}));
    Ids lower;
    for (const auto& child : childById(mixer, "PageRowLower")->getChildren())
        lower.push_back(controlNameOf(*child));
    EXPECT_EQ(lower, (Ids{"LED_C", "Fader_C", "LED_A", "Fader_A", "XFader", "LED_B", "Fader_B", "LED_D", "Fader_D"}));
    const QWL::Widget& master = *childById(upper, "MasterStrip");
    EXPECT_EQ(childIds(master), (Ids{"Tempo", "DW", "PageAssign", "PageAssign", "Copy"}));
    // The two rows have the same id, so they are taken by position: children 2 and 3 of the list
    // checked just above.
    EXPECT_EQ(childIds(*master.getChildren().at(2)), (Ids{"Size", "Delete"})) << "the first of the two rows";
    EXPECT_EQ(childIds(*master.getChildren().at(3)), (Ids{"Record", "Play"}));

    // "Control" names the footpedal and both loop knobs on the left, the loop knobs and the front knobs on the right.
    for (const auto& [section, count] : {std::pair{0u, 3}, std::pair{2u, 4}}) {
        // The map is keyed by control name, so several widgets with the same id can stand in it
        // side by side and have to be counted.
        const auto& map = picture->getControlMap(section);
        EXPECT_EQ(
            std::count_if(map.begin(), map.end(),
                          [](const auto& entry) { return entry.second->getWidget()->getId().view() == "Control"; }),
            count)
            << section;
    }
}

TEST_F(S4Picture, TheSheetGivesEachKindOfControlAndEachContainerItsSize) {
    const std::map<std::string, QWL::Size> byBarStyle{
        {"s4_bar_knob", {58, 51}},      {"s4_bar_knob_big", {58, 59}}, {"s4_bar_btn_big", {58, 53}},
        {"s4_bar_btn_small", {58, 43}}, {"s4_bar_btn_cue", {58, 45}},  {"s4_bar_button_round", {58, 44}},
        {"s4_bar_fader", {58, 26}},
    };
    const std::map<std::string, QWL::Size> byName{{"FootSw", {58, 31}}, {"HPMix", {58, 45}}, {"MicVol", {58, 45}}};
    // Controls that match neither table are skipped, so a renamed bar style would make its checks
    // vanish quietly. Counting the measured controls catches that: 113 less 2 jog wheels, 2 pitch
    // faders, 4 level meters and 1 crossfader leaves 104.
    std::size_t sized = 0;
    for (std::uint32_t section = 0; section < 3; ++section) {
        show(section);
        for (const auto& [name, assignable] : picture->getControlMap(section)) {
            const QWL::Widget& widget = *assignable->getWidget();
            const auto byStyle = byBarStyle.find(styleOf(widget));
            const auto named = byName.find(name);
            if (byStyle == byBarStyle.end() && named == byName.end())
                continue;
            ++sized;
            // A size listed by name wins over the one for the bar style.
            EXPECT_EQ(widget.getSize(), named != byName.end() ? named->second : byStyle->second) << name;
        }
    }
    EXPECT_EQ(sized, 104u) << "all but the jog wheels, pitch faders, level meters and the crossfader";
    // The margin lies outside the control's own size. That is where the strip width at the end of
    // this test comes from: 58 + 2 + 2 = 62.
    EXPECT_EQ(control("Cue1_AC").getOuterMargin().left, 2) << "bar styles keep 2 round the control";

    for (std::uint32_t section : {0u, 2u}) {
        SCOPED_TRACE(section);
        show(section);
        const QWL::Widget& upper = *childById(page(section), "PageUpper");
        EXPECT_EQ(upper.getSize().height, 175);
        EXPECT_EQ(childById(upper, "PageRow")->getSize(), (QWL::Size{326, 170}));
        EXPECT_EQ(childById(page(section), "PageLower")->getSize().height, section == 0 ? 300 : 273);
    }
    show(0);
    const QWL::Widget& footpedal = *childById(page(0), "PageFootpedal");
    EXPECT_EQ(footpedal.getSize().height, 31);
    EXPECT_EQ(footpedal.getMargin().left, 280);
    show(1);
    EXPECT_EQ(childById(page(1), "PageRowUpper")->getSize().height, 420);
    EXPECT_EQ(childById(page(1), "PageRowLower")->getSize(), (QWL::Size{410, 160}));
    const QWL::Widget& master = *find(page(1), "MasterStrip");
    EXPECT_EQ(master.getSize().width, 117);
    for (const auto& row : master.getChildren())
        if (row->getId().view() == "PageAssign") {
            EXPECT_EQ(row->getSize(), (QWL::Size{117, 46}));
        }
    // The channel strips follow their children: as wide as a control with its margins.
    EXPECT_EQ(find(page(1), "ChannelStrip")->getSize().width, 62);
}

TEST_F(S4Picture, TheRightDeckRunsMirrored) {
    // Touching edges count as apart, overlapping ones do not. Absolute rectangles allow widgets
    // with different parents to be compared.
    const auto leftOf = [](const QWL::Widget& a, const QWL::Widget& b) {
        return a.getAbsoluteRect().right <= b.getAbsoluteRect().left;
    };
    for (std::uint32_t section : {0u, 2u}) {
        const bool right = section == 2;
        SCOPED_TRACE(right ? "right" : "left");
        show(section);
        const std::string pair = right ? "_BD" : "_AC";
        const QWL::Widget& assign = control("Assign" + pair);
        const QWL::Widget& jog = control("JogTurn" + pair);
        const QWL::Widget& mode = control("JogMode" + pair);
        const QWL::Widget& fader = *find(page(section), "PageLowerFader");
        const QWL::Widget& buttons = *find(page(section), "PageLowerButtons");
        // Both decks use the same ids for these containers, so only the positions can show that
        // the order is reversed, in the jog row as well as between the fader and the buttons.
        if (right) {
            EXPECT_TRUE(leftOf(mode, jog));
            EXPECT_TRUE(leftOf(jog, assign));
            EXPECT_TRUE(leftOf(buttons, fader));
        } else {
            EXPECT_TRUE(leftOf(assign, jog));
            EXPECT_TRUE(leftOf(jog, mode));
            EXPECT_TRUE(leftOf(fader, buttons));
        }
    }
}

TEST_F(S4Picture, TheSelectableControlsMarkTheirOwnSelectionAndTheLayerButtonsTakeNoPart) {
    for (std::uint32_t section = 0; section < 3; ++section)
        for (const auto& [name, widget] : picture->getControlMap(section)) {
            // The two ways of showing a selection exclude each other: JogTurn_AC marks itself, so
            // the picture must not frame it, while Cue1_AC gets the frame.
            const bool marks = std::find(kSelectable.begin(), kSelectable.end(), name) != kSelectable.end();
            EXPECT_EQ(picture->framesSelection(name), !marks) << name;
        }
    show(2);
    picture->markSelected("JogTurn_BD");
    // The second call must leave the first mark in place, as the loop below still expects
    // JogTurn_BD to be selected. Marks add up until clearSelectedMarks removes them.
    picture->markSelected("Cue1_BD");
    stage->settle();
    for (const std::string& name : kSelectable)
        EXPECT_EQ(control(name).isSelected(), name == "JogTurn_BD") << name;
    EXPECT_FALSE(control("Cue1_BD").isSelected()) << "a framed control gets no mark";
    picture->clearSelectedMarks();
    for (const std::string& name : kSelectable)
        EXPECT_FALSE(control(name).isSelected()) << name;

    for (const char* name : {"Assign_AC", "Assign_BD", "Shift_AC", "Shift_BD"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(control(name).isEffectivelyEnabled());
        EXPECT_FALSE(control(name).getLabelEditor()->isVisible());
    }
    // JogMode_AC stands in the same row as Assign_AC, so it shows that the button itself is
    // switched off and not its row. The right deck is still on show here, so these results do not
    // depend on the left one being visible.
    EXPECT_TRUE(control("JogMode_AC").isEffectivelyEnabled());
    EXPECT_TRUE(control("JogMode_AC").getLabelEditor()->isVisible());
}

TEST_F(S4Picture, ADecksMenuListsThePagesOfPageSetZeroEachTimeItOpensAndPicksOne) {
    for (std::uint32_t section : {0u, 2u}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(menu(section).getText(), section == 0 ? "Deck A - Basic" : "Deck B - Basic");
        EXPECT_EQ(std::string(menu(section).getStyleName().view()), "AD1PageSelectionStyle");
    }
    EXPECT_EQ(picture->getDeck(1)->getPageSelectionMenu(), nullptr);

    for (std::uint32_t section : {0u, 2u}) {
        SCOPED_TRACE(section);
        // The deck's own section's pages, one of them without a name.
        show(section);
        // The model's page calls take a page set but no section, so the deck has to be shown
        // before a page is added. The new page also ensures a second menu item for the picks
        // below.
        model.addPage(0, "");
        Ids names;
        model.getPageNames(0, names);
        ASSERT_GE(names.size(), 2u);
        Ids expected;
        // The expected labels are built from the model's own names, so the test does not depend on
        // how many pages there are or what they are called. An empty name has to appear as
        // "<unnamed>".
        for (const std::string& name : names)
            expected.push_back(name.empty() ? "<unnamed>" : name);
        menu(section).aboutToOpen();
        menu(section).aboutToOpen();
        EXPECT_EQ(menuItems(menu(section)), expected) << "opened twice, still one item a page";
        // Picking item 1 and then item 0 means that at least one of the two picks has to change
        // the selection, whichever page was selected before.
        menu(section).getMenu()->items.at(1).action();
        EXPECT_EQ(model.getSelectedPageIndex(0), 1u);
        menu(section).getMenu()->items.at(0).action();
        EXPECT_EQ(model.getSelectedPageIndex(0), 0u);
    }
}

TEST_F(S4Picture, ThePageCallsReachTheShownDeckAndNotTheMixer) {
    show(0);
    EXPECT_EQ(picture->getPageWidget(0), picture->getDeck(0)->getPageSelectionMenu());
    EXPECT_EQ(picture->getPageWidget(3), picture->getDeck(0)->getPageSelectionMenu()) << "whatever the page set";
    show(1);
    EXPECT_EQ(picture->getPageWidget(0), nullptr);
    // With the mixer shown there is no menu to rename, so the call must do nothing. On a side deck
    // the same call changes the text to "<unnamed>", as the next block shows.
    picture->setPageName(0, "");
    EXPECT_EQ(menu(0).getText(), "Deck A - Basic");
    EXPECT_EQ(menu(2).getText(), "Deck B - Basic") << "ignored while the mixer is shown";

    show(2);
    EXPECT_EQ(picture->getPageWidget(0), picture->getDeck(2)->getPageSelectionMenu());
    picture->setPageName(0, "");
    EXPECT_EQ(menu(2).getText(), "<unnamed>");
    EXPECT_EQ(menu(0).getText(), "Deck A - Basic");
    picture->setPageName(0, "Loops");
    EXPECT_EQ(menu(2).getText(), "Loops");
    picture->setPageWidgetVisible(0, false);
    EXPECT_TRUE(menu(2).isVisible()) << "the deck's menu is always shown";
}

TEST_F(S4Picture, UpdateLabelsRelabelsTheShownDeckFromTheCurrentPageAndBringsTheStripAndModelToIt) {
    const auto labelOf = [&](const std::string& name) { return control(name).getLabelEditor()->getButton().getText(); };
    show(2);
    // The new name is given on the second page, so the first page keeps a different label for
    // Cue1_BD. The end of the test relies on that difference.
    model.addPage(0, "Second");
    model.selectPage(0, 1);
    ASSERT_TRUE(model.selectControls({"Cue1_BD"}));
    model.renameAssignment("Cue1_BD", "Scratch");
    // The strip and the model show the mixer while the picture still shows the right deck.
    model.setCurrentSection(1);
    picture->getNavigationWidget()->selectSection(1, true);
    // Checks the starting point: if the picture had followed the strip or the model to the mixer,
    // the update below would have nothing to bring back.
    ASSERT_EQ(picture->currentSection, 2u);

    // The call passes 5 while page 1 is selected, and the labels still have to come from page 1.
    picture->updateLabels(5);
    EXPECT_EQ(model.getCurrentSection(), 2u);
    EXPECT_EQ(*picture->getNavigationWidget()->findProperty(WidgetPropertyNames::isRight), "true");
    EXPECT_EQ(labelOf("Cue1_BD"), "Scratch");
    for (const auto& [name, widget] : picture->getControlMap(2))
        EXPECT_EQ(labelOf(name), picture->getAssignmentLabel(name)) << name;

    // This reaches the right deck's pages because the update above has made section 2 the model's
    // current one again.
    model.selectPage(0, 0);
    picture->updateLabels(0);
    EXPECT_NE(labelOf("Cue1_BD"), "Scratch") << "the first page's assignment";
    // Being different from "Scratch" would also hold for a wrong label, so the exact text is
    // compared as well.
    EXPECT_EQ(labelOf("Cue1_BD"), picture->getAssignmentLabel("Cue1_BD"));
}

TEST_F(S4Picture, ABandStaysWithinTheShownDeckAndNeverSelectsTheAssignButton) {
    const QWL::Rect everything{0, 0, kPaneSize.width, kPaneSize.height};
    for (std::uint32_t section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        show(section);
        // The rectangle covers the whole pane in every round. Names left over from the deck shown
        // before would fail the check against the current section's map, so each band has to
        // replace the earlier selection.
        picture->selectControlsInRect(everything, true);
        const Ids selected = selectedIds(model);
        EXPECT_FALSE(selected.empty());
        for (const std::string& name : selected)
            EXPECT_EQ(picture->getControlMap(section).count(name), 1u) << name << " is not on the shown deck";
        for (const char* inert : {"Assign_AC", "Shift_AC", "Assign_BD", "Shift_BD"})
            EXPECT_EQ(std::count(selected.begin(), selected.end(), inert), 0) << inert;
    }

    // A band dragged over the left deck's whole upper row covers the jog wheel and the jog mode button only.
    show(0);
    const QWL::Rect row = find(page(0), "PageUpper")->getAbsoluteRect();
    std::vector<Ids> previews;
    // The connection is declared after the vector it writes to, so it is cut before the vector is
    // destroyed.
    const GP::ScopedConnection preview =
        picture->boxSelectionChanged.connect([&](const Ids& names) { previews.push_back(names); });
    // The drag starts and ends one unit inside the row's corners, so the band covers nearly all of
    // the row without reaching the containers above or below it.
    stage->press({row.left + 1, row.top + 1});
    stage->dragTo({row.right - 1, row.bottom - 1});
    ASSERT_FALSE(previews.empty());
    // Read before the button is released, so this is the last preview of the drag and not the
    // final selection. Assign_AC lies under the band too but is left out.
    EXPECT_EQ(previews.back(), (Ids{"JogMode_AC", "JogTurn_AC"})) << "the enabled controls of the row, in name order";
    stage->release({row.right - 1, row.bottom - 1});
    // The model keeps what it can select together of the band's controls.
    const Ids selected = selectedIds(model);
    // The selection may be smaller than the preview, so only two things are required: something is
    // selected, and the Assign button is not.
    EXPECT_FALSE(selected.empty());
    EXPECT_EQ(std::count(selected.begin(), selected.end(), "Assign_AC"), 0);
}

} // namespace
} // namespace S4PictureTesting
} // namespace OV

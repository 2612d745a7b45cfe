// The Spindra Dirix S2 picture on the headless pane with the family's style sheet: every control's place, name and
// styles against the device's tables, the sizes the sheet fixes, the section switch through the strip, the marks of
// the controls that show their own selection, and the selection band.

#include "DeckPictureTestSupport.h"
#include "PictureTestSupport.h"

#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "OV/DevicePictures/CustomBoxDragger.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/TextEdit.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace OV {
namespace {

using namespace PictureTesting;

constexpr QWL::Size kPaneSize{1000, 800};

// Used by the two tempo reset buttons alone, so it is spelled out here rather than taken from the
// shared kinds.
const Styles kTempoReset{"s4_bar_button_round", "s4_label_down_mid", "", "s4_textbutton_down", "s4_textedit_down"};

// The 70 controls of the picture, from the tables of the left and right decks, the channel strips, the master strip
// and the mixer's lower row.
std::vector<DeckControl> expectedControls() {
    // The table is written out from the device's side instead of being read from the picture, so a
    // mistake in the picture cannot confirm itself. The last field is true for the eight controls
    // that show their own selection.
    std::vector<DeckControl> all;
    for (std::uint32_t side = 0; side < 2; ++side) {
        // Side 0 gives section 0 and side 1 gives section 2; section 1 between them is the mixer,
        // filled in after this loop.
        const std::uint32_t section = 2 * side;
        const std::string unit = side == 0 ? "FX1" : "FX2";
        const std::string letter = side == 0 ? "_A" : "_B";
        const std::string page = side == 0 ? "PageLeft" : "PageRight";
        // Index 0 is the mix knob and its switch. For i = 0 on the right side the names are
        // "FX2D/W" and "FX2On", with the ids "KnobFX1K0" and "ButtonFX1B0": the ids keep "FX1" on
        // both sides and just the control name changes.
        const char* const knobs[] = {"D/W", "K1", "K2", "K3"};
        const char* const buttons[] = {"On", "B1", "B2", "B3"};
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            all.push_back({unit + knobs[i], section, page + "/PageFXKnobs", "KnobFX1K" + n, 256, "", kKnob, false});
            all.push_back(
                {unit + buttons[i], section, page + "/PageFXButtons", "ButtonFX1B" + n, 16, "", kDownRight, false});
        }
        all.push_back({"JogTurn" + letter, section, page + "/PageUpper/PageRow", "JogWheel", 16, "", kPlain, true});
        const std::string faders = page + "/PageLower/PageLowerFader";
        all.push_back({"TempoRst" + letter, section, faders, "TempoReset", 16, "", kTempoReset, false});
        all.push_back({"TempoF" + letter, section, faders, "TempoFader", 16, "", kPlain, false});
        const std::string buttonsBar = page + "/PageLower/PageLowerButtons";
        const std::string loops = buttonsBar + "/PageRow";
        // This control and "LoopST" share the id "Control" in the same row, so the control name is
        // the part that tells them apart.
        all.push_back({"LoopMT" + letter, section, loops, "Control", 256, "", kBigKnob, false});
        all.push_back({"LoopIn" + letter, section, loops, "ButtonLoopIn", 256, "", kSmallButton, false});
        all.push_back({"LoopOut" + letter, section, loops, "ButtonLoopOut", 256, "", kSmallButton, false});
        all.push_back({"LoopST" + letter, section, loops, "Control", 256, "", kBigKnob, false});
        // Counts from 1, unlike the effect loop above, because the number is part of both the name
        // and the id: "Cue1_A" has the id "ButtonCue1".
        for (int cue = 1; cue <= 4; ++cue) {
            const std::string n = std::to_string(cue);
            all.push_back({"Cue" + n + letter, section, buttonsBar + "/BarCueButtons", "ButtonCue" + n, 256, "",
                           kBigButton, false});
        }
        for (const char* transport : {"Sync", "Cue", "Play"})
            all.push_back({transport + letter, section, buttonsBar + "/BarCtrlButtons",
                           std::string("Button") + transport, 256, "", kBigButton, false});
    }
    // Belongs to the right deck only and brings it to 23 controls against the left deck's 22. It
    // is also the one entry here with a fixed label text.
    all.push_back({"CueMix", 2, "PageRight/PageCueMic", "HP", 16, "HP MIX", kLabelDownMid, false});
    // Both channel strips have the same id, so the paths are identical and the letter in the name
    // decides which strip is meant. Seven controls for each of the two strips make 14.
    for (const char* letter : {"_A", "_B"}) {
        const std::string strip = "PageMaster/PageRowUpper/ChannelStrip";
        const std::string l = letter;
        all.push_back({"GainT" + l, 1, strip, "Control", 256, "", kGainKnob, false});
        all.push_back({"FX1" + l, 1, strip + "/PageAssign", "FX1", 16, "", kDownLeft, true});
        all.push_back({"FX2" + l, 1, strip + "/PageAssign", "FX2", 256, "", kUpRight, true});
        all.push_back({"EqHi" + l, 1, strip, "HI", 256, "", kKnob, false});
        all.push_back({"EqMid" + l, 1, strip, "MID", 256, "", kKnob, false});
        all.push_back({"EqLow" + l, 1, strip, "LOW", 256, "", kKnob, false});
        all.push_back({"MCue" + l, 1, strip, "CUE", 256, "", kChannelCue, false});
    }
    // Eleven controls follow, six in the strip and five in the lower row, which together with the
    // channel strips give the mixer 25.
    const std::string master = "PageMaster/PageRowUpper/MasterStrip";
    all.push_back({"Volume", 1, master, "Volume", 256, "", kKnob, false});
    all.push_back({"AssignC", 1, master + "/PageAssign", "AssignC", 256, "", kDownRight, false});
    all.push_back({"AssignD", 1, master + "/PageAssign", "AssignD", 256, "", kDownLeft, false});
    all.push_back({"BrowseT", 1, master, "Browse", 256, "", kBigKnob, false});
    // The master strip holds two bars with the id "PageAssign": one with the assign buttons above
    // the browse knob, this one with the load buttons below it. The path is the same for both.
    all.push_back({"LoadA", 1, master + "/PageAssign", "LoadA", 256, "", kUpRight, false});
    all.push_back({"LoadB", 1, master + "/PageAssign", "LoadB", 256, "", kUpLeft, false});
    all.push_back({"LED_A", 1, "PageMaster/PageRowLower", "LevelA", 256, "", kLevel, true});
    all.push_back({"Fader_A", 1, "PageMaster/PageRowLower", "FaderA", 16, "", kFader, false});
    all.push_back({"XFader", 1, "PageMaster/PageRowLower", "Fader", 16, "", kPlain, false});
    all.push_back({"LED_B", 1, "PageMaster/PageRowLower", "LevelB", 256, "", kLevel, true});
    all.push_back({"Fader_B", 1, "PageMaster/PageRowLower", "FaderB", 16, "", kFader, false});
    return all;
}

// The picture as the editor shows it: under its panel id, the family's sheet as the main sheet.
class S2Picture : public ::testing::Test {
protected:
    S2Picture() {
        // The sheet must be loaded before the stage settles the layout; later tests rely on the
        // exact sizes and click at computed places.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixS2.txt\");\n"));
        picture = std::make_shared<SpindraDirixS2Widget>(model);
        stage.emplace(picture, kPaneSize, "SpindraDirixS2Panel");
        stage->settle();
    }
    // The stage is released before the picture, and both before the model and the library, which
    // are declared earlier.
    ~S2Picture() override {
        stage.reset();
        picture.reset();
    }

    // Looks through the three sections, as a test names a control without saying where it sits. An
    // unknown name throws and so ends the test, rather than handing out a null reference.
    AssignableWidgetBase& control(const std::string& name) {
        for (std::uint32_t section = 0; section < 3; ++section) {
            const auto& map = picture->getControlMap(section);
            if (const auto found = map.find(name); found != map.end())
                return static_cast<AssignableWidgetBase&>(*found->second->getWidget());
        }
        throw std::out_of_range(name);
    }
    QWL::Point centreOfLabel(const std::string& name) {
        const QWL::Rect r = control(name).getLabelRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Gives a point at half height, measured in sixths of the strip's width, so that 1, 3 and 5
    // are the centres of the left, middle and right third. On a strip from x 0 to 600, 5 gives 600
    // * 5 / 6 = 500. The product is formed before the division, which keeps the rounding below one
    // pixel.
    QWL::Point stripAt(std::int32_t fraction) {
        const QWL::Rect r = picture->getNavigationWidget()->getAbsoluteRect();
        return {r.left + (r.right - r.left) * fraction / 6, (r.top + r.bottom) / 2};
    }

    QWL::Testing::LibraryScope library;
    SpindraDirixS2ModelBase model;
    std::shared_ptr<SpindraDirixS2Widget> picture;
    std::optional<Stage> stage;
};

TEST_F(S2Picture, EveryControlSitsInItsSectionAndPlaceWithTheStylesOfItsKind) {
    std::map<std::string, DeckControl> expected;
    // The loop takes non-const references because it moves each entry into the map. The key is
    // copied from the name before the entry is moved, as a pair builds its first member before its
    // second.
    for (DeckControl& c : expectedControls())
        expected.emplace(c.name, std::move(c));
    // A repeated name would be dropped by emplace and leave fewer than 70, so this also checks
    // that the table's names are unique.
    ASSERT_EQ(expected.size(), 70u);

    std::size_t seen = 0;
    for (const DeckControl& actual : readDeckControls(*picture)) {
        SCOPED_TRACE(actual.name);
        ++seen;
        const auto wanted = expected.find(actual.name);
        // Must stop the test here, because the end iterator is dereferenced in the next check.
        ASSERT_NE(wanted, expected.end()) << "a control the device does not have";
        // Compares the two as text, so a failure shows the differing place or style in readable
        // form.
        EXPECT_EQ(describe(actual), describe(wanted->second));
        // The key in the section's map and the name stored in the widget are two separate records
        // of the same thing; both are used for lookups and have to agree.
        EXPECT_EQ(static_cast<const AssignableWidgetBase&>(
                      *picture->getControlMap(actual.section).at(actual.name)->getWidget())
                      .controlName,
                  actual.name);
        // No control may be named for a deck C or D. "AssignC" and "AssignD" do not count, as they
        // have no underscore.
        EXPECT_EQ(actual.name.find("_C"), std::string::npos);
        EXPECT_EQ(actual.name.find("_D"), std::string::npos);
    }
    // The loop alone would not notice a control missing from the picture, since it visits just
    // those that are there. The total closes that gap.
    EXPECT_EQ(seen, 70u);
    // 22 + 25 + 23 = 70. The count per section catches a control filed under the wrong one even
    // where the total is right.
    EXPECT_EQ(picture->getControlMap(0).size(), 22u);
    EXPECT_EQ(picture->getControlMap(1).size(), 25u);
    EXPECT_EQ(picture->getControlMap(2).size(), 23u);

    // The order runs from the left deck through the channel strips and level displays to the right
    // deck, and is compared as a sequence, not as a set.
    Ids order;
    for (const auto& widget : picture->getSelectableList())
        order.push_back(static_cast<const AssignableWidgetBase&>(*widget).controlName);
    EXPECT_EQ(order, (Ids{"JogTurn_A", "FX1_A", "FX2_A", "FX1_B", "FX2_B", "LED_A", "LED_B", "JogTurn_B"}));
}

TEST_F(S2Picture, TheTreesKeepTheDevicesOrderAndRunTheRightDeckMirrored) {
    EXPECT_EQ(std::string(picture->getTypeName().view()), "SpindraDirixS2Widget");
    EXPECT_EQ(childIds(*picture), (Ids{"WidgetNavi", "BarController"}));
    EXPECT_EQ(childIds(*picture->getStack()), (Ids{"LeftDeck", "MasterDeck", "RightDeck"}));
    const QWL::Widget& left = *picture->getDeck(0)->getPageBar();
    const QWL::Widget& right = *picture->getDeck(2)->getPageBar();
    const QWL::Widget& mixer = *picture->getDeck(1)->getPageBar();
    EXPECT_EQ(childIds(left), (Ids{"PageFXKnobs", "PageFXButtons", "PageUpper", "PageLower", "BoxDragger"}));
    EXPECT_EQ(childIds(right),
              (Ids{"PageFXKnobs", "PageFXButtons", "PageUpper", "PageLower", "PageCueMic", "BoxDragger"}));
    EXPECT_EQ(childIds(mixer), (Ids{"PageRowUpper", "PageRowLower", "BoxDragger"}));
    // The second channel strip comes after the master strip, so the mixer reads deck A, master,
    // deck B from left to right.
    EXPECT_EQ(childIds(*childById(mixer, "PageRowUpper")), (Ids{"ChannelStrip", "MasterStrip", "ChannelStrip"}));
    // A search by id stops at the first match, so this looks at one of the two channel strips; the
    // full control list in the test above covers the other.
    EXPECT_EQ(childIds(*find(mixer, "ChannelStrip")), (Ids{"Control", "PageAssign", "HI", "MID", "LOW", "CUE"}));
    EXPECT_EQ(childIds(*find(mixer, "MasterStrip")), (Ids{"Volume", "PageAssign", "Browse", "PageAssign"}));
    EXPECT_EQ(childIds(*childById(mixer, "PageRowLower")), (Ids{"LevelA", "FaderA", "Fader", "LevelB", "FaderB"}));
    // This panel has a "PageRow" of its own for the loop controls, next to the one for the jog
    // wheel in "PageUpper". To reach the later one, search from its parent.
    EXPECT_EQ(childIds(*find(left, "PageLowerButtons")), (Ids{"PageRow", "BarCueButtons", "BarCtrlButtons"}));
    EXPECT_EQ(childIds(*find(left, "PageRow")), (Ids{"JogWheel"})) << "the jog row comes first";

    // The cast is unchecked, so it may be used only on widgets known to be bars.
    const auto direction = [](const QWL::Widget* bar) { return static_cast<const QWL::Bar&>(*bar).getDirection(); };
    for (const QWL::Widget* page : {&left, &right}) {
        const bool mirrored = page == &right;
        SCOPED_TRACE(mirrored ? "right" : "left");
        // The value differs between the decks for this bar and for the jog row, and those are the
        // two places where the right deck is turned round. The order of children in the tree is
        // the same on both sides, so code must not take the tree's order for the order on screen.
        EXPECT_EQ(direction(childById(*page, "PageLower")), mirrored ? 4096 : 1);
        EXPECT_EQ(direction(find(*childById(*page, "PageUpper"), "PageRow")), mirrored ? 4096 : 1);
        // The same value on both decks: mirroring leaves these two bars as they are.
        EXPECT_EQ(direction(childById(*page, "PageUpper")), 16);
        EXPECT_EQ(direction(find(*page, "PageLowerFader")), 16);
    }
    for (std::uint32_t section = 0; section < 3; ++section)
        EXPECT_TRUE(picture->getDeck(section)->arePagesBuilt());
}

TEST_F(S2Picture, TheSheetGivesEachKindOfControlAndEachContainerItsSize) {
    // Sizes that go with a style of the bar around the control and so hold for every control with
    // that style.
    const std::map<std::string, QWL::Size> byBarStyle{
        {"s4_bar_knob", {58, 51}},      {"s4_bar_knob_big", {58, 59}}, {"s4_bar_btn_big", {58, 53}},
        {"s4_bar_btn_small", {58, 43}}, {"s4_bar_btn_cue", {58, 45}},  {"s4_bar_button_round", {58, 44}},
        {"s4_bar_fader", {58, 26}},
    };
    // Sizes tied to a single id. The match is exact, so "Fader" means the crossfader and not
    // "FaderA" or "FaderB", which get theirs through the bar style.
    const std::map<std::string, QWL::Size> byChildId{
        {"Fader", {58, 44}}, {"LevelA", {58, 98}}, {"LevelB", {58, 98}}, {"TempoFader", {58, 33}}, {"HP", {58, 45}},
    };
    std::size_t sized = 0;
    for (std::uint32_t section = 0; section < 3; ++section) {
        // Each section is brought to the front and laid out before it is measured; a deck that is
        // not shown need not have its final sizes.
        picture->selectSection(section, true, true);
        stage->settle();
        for (const auto& [name, assignable] : picture->getControlMap(section)) {
            const QWL::Widget& widget = *assignable->getWidget();
            const std::string id(widget.getId().view());
            const auto byStyle = byBarStyle.find(styleOf(widget));
            const auto byId = byChildId.find(id);
            // Skips a control that neither table covers. The count after the loops makes sure that
            // no more than the two jog wheels slip through here.
            if (byStyle == byBarStyle.end() && byId == byChildId.end())
                continue;
            ++sized;
            // The id wins over the style where both are listed, in the way a rule for one widget
            // overrides a rule for its kind.
            const QWL::Size wanted = byId != byChildId.end() ? byId->second : byStyle->second;
            EXPECT_EQ(widget.getSize(), wanted) << name;
        }
        const QWL::Widget& page = *picture->getDeck(section)->getPageBar();
        if (section != 1) {
            EXPECT_EQ(childById(page, "PageUpper")->getSize().height, 239);
            EXPECT_EQ(childById(*childById(page, "PageUpper"), "PageRow")->getSize(), (QWL::Size{326, 235}));
            // The lower part is the one measure here that differs between the decks; the right one
            // also has to hold the "PageCueMic" bar.
            EXPECT_EQ(childById(page, "PageLower")->getSize().height, section == 0 ? 300 : 216);
            EXPECT_EQ(find(page, "PageLowerFader")->getSize().width, 62);
            // Searched within "PageLowerButtons", because a search from the page would find the
            // jog row, which has the same id.
            EXPECT_EQ(find(*find(page, "PageLowerButtons"), "PageRow")->getSize().height, 63);
        } else {
            EXPECT_EQ(childById(page, "PageRowUpper")->getSize().height, 347);
            EXPECT_EQ(childById(page, "PageRowLower")->getSize(), (QWL::Size{278, 185}));
            const QWL::Widget& master = *find(page, "MasterStrip");
            EXPECT_EQ(master.getSize(), (QWL::Size{117, 233}));
            // The first of the strip's two assign bars. It is 119 wide in a strip of 117, so a
            // child's width is not bounded by its parent's here.
            EXPECT_EQ(childById(master, "PageAssign")->getSize(), (QWL::Size{119, 46}));
            EXPECT_EQ(childById(*find(page, "ChannelStrip"), "PageAssign")->getSize().height, 68);
        }
    }
    // 70 controls less the two jog wheels. Without this count a renamed style would make the loop
    // skip controls and still pass.
    EXPECT_EQ(sized, 68u) << "every control but the two jog wheels, which the jog row sizes";
    // The loop ended on section 2, so the right deck is the one laid out at this point.
    EXPECT_EQ(find(*picture->getDeck(2)->getPageBar(), "PageCueMic")->getSize().height, 50);
    EXPECT_EQ(control("Cue1_A").getOuterMargin().left, 2) << "bar styles keep 2 round the control";
}

TEST_F(S2Picture, TheStripsRightThirdShowsTheRightDeckInThePictureTheModelAndTheMapHandler) {
    std::vector<bool> sectionSignals;
    // The connection ends with the test's scope. The list it writes to is declared before it and
    // so is still there for a signal arriving until then.
    const GP::ScopedConnection changes = model.sectionChanged.connect([&](bool b) { sectionSignals.push_back(b); });
    EXPECT_EQ(picture->getStack()->getCurrentIndex(), 0);
    // 5 sixths is the centre of the right third.
    stage->click(stripAt(5));
    EXPECT_EQ(picture->getStack()->getCurrentIndex(), 2);
    EXPECT_EQ(picture->getStack()->getChildren().at(2)->getId().view(), "RightDeck");
    // The section is held in several places, namely the stack, the picture, the model and the map
    // handler, and one click has to bring all of them to 2. A change to the switch must keep them
    // in step.
    EXPECT_EQ(picture->currentSection, 2u);
    EXPECT_EQ(model.getCurrentSection(), 2u);
    EXPECT_EQ(model.getMapHandler().getCurrentSection(), 2u);
    EXPECT_EQ(*picture->getNavigationWidget()->findProperty(WidgetPropertyNames::isRight), "true");
    // Asks for a control found on the right deck alone, so the container can be no other page bar.
    EXPECT_EQ(picture->getContainerFor("CueMix"), picture->getDeck(2)->getPageBar());
    EXPECT_EQ(sectionSignals.size(), 1u);

    // The section already shown is chosen twice more, once by a click and once in code, and
    // neither may signal again. Listeners can therefore rely on a signal meaning a real change.
    stage->click(stripAt(5));
    picture->selectSection(2, true, false);
    EXPECT_EQ(picture->getStack()->getCurrentIndex(), 2);
    EXPECT_EQ(sectionSignals.size(), 1u) << "the shown section again changes nothing";

    // In code, with the strip following: the strip shows the mixer and the model follows.
    picture->selectSection(1, false, true);
    EXPECT_EQ(picture->getStack()->getCurrentIndex(), 1);
    EXPECT_EQ(*picture->getNavigationWidget()->findProperty(WidgetPropertyNames::isMiddle), "true");
    EXPECT_EQ(model.getCurrentSection(), 1u);
    // Valid sections are 0 to 2. A number beyond them is ignored as a whole, so the mixer chosen
    // before stays current.
    picture->selectSection(7, true, true);
    EXPECT_EQ(picture->currentSection, 1u) << "no such section";
}

TEST_F(S2Picture, TheEightSelectableControlsMarkTheirOwnSelectionAndAllOthersAreFramed) {
    // The same eight names as in the order check above. These draw their selection themselves; the
    // others depend on a frame drawn around them.
    const Ids selectable{"JogTurn_A", "FX1_A", "FX2_A", "FX1_B", "FX2_B", "LED_A", "LED_B", "JogTurn_B"};
    for (std::uint32_t section = 0; section < 3; ++section)
        for (const auto& [name, widget] : picture->getControlMap(section)) {
            const bool marks = std::find(selectable.begin(), selectable.end(), name) != selectable.end();
            // Checked for all 70 controls in both directions, so a control is either framed or
            // marks itself, and not both or neither.
            EXPECT_EQ(picture->framesSelection(name), !marks) << name;
        }
    // Marks one control and then looks at all eight, so a mark that spills over to a neighbour
    // such as "FX2_B" is found.
    picture->markSelected("FX2_A");
    for (const std::string& name : selectable)
        EXPECT_EQ(control(name).isSelected(), name == "FX2_A") << name;
    // The call is accepted for a framed control but has no effect on it, so callers need not ask
    // framesSelection first.
    picture->markSelected("Cue1_A");
    EXPECT_FALSE(control("Cue1_A").isSelected()) << "a framed control gets no mark";
    // Sets all eight marks before clearing, so the check afterwards covers each of them and not
    // just the last one marked.
    for (const std::string& name : selectable)
        picture->markSelected(name);
    picture->clearSelectedMarks();
    for (const std::string& name : selectable)
        EXPECT_FALSE(control(name).isSelected()) << name;

    // Frames go into the shown deck's page bar, at the label's place inside it.
    EXPECT_EQ(picture->getContainerFor("Cue1_A"), picture->getDeck(0)->getPageBar());
    // Given relative to the inside of the page bar, whereas getLabelRect works in absolute
    // coordinates. With a label at 100, a page bar at 40 and a margin of 2, the frame's left edge
    // is 100 - 40 - 2 = 58.
    const QWL::Rect frame = picture->getControlLabelRect("Cue1_A");
    const QWL::Rect label = control("Cue1_A").getLabelRect();
    const QWL::Point page = picture->getDeck(0)->getPageBar()->getAbsolutePosition();
    const QWL::Margins& margin = picture->getDeck(0)->getPageBar()->getMargin();
    EXPECT_EQ(frame.left, label.left - page.x - margin.left);
    // Position is translated but size is not, so the height must come out unchanged.
    EXPECT_EQ(frame.bottom - frame.top, label.bottom - label.top);
    EXPECT_GT(frame.right - frame.left, 0);
}

TEST_F(S2Picture, ABandOverTheCueButtonsSelectsThemWhileItMovesAndWhenItEnds) {
    // Each preview is kept in full, since the last one is compared with the selection in the
    // model.
    std::vector<Ids> previews;
    int empties = 0;
    const GP::ScopedConnection preview =
        picture->boxSelectionChanged.connect([&](const Ids& names) { previews.push_back(names); });
    const GP::ScopedConnection empty = picture->boxSelectionEmpty.connect([&] { ++empties; });
    // The control order of the cue buttons: Cue4 has the lowest control id.
    const Ids cues{"Cue4_A", "Cue3_A", "Cue2_A", "Cue1_A"};

    const QWL::Rect first = control("Cue1_A").getLabelRect();
    const QWL::Rect last = control("Cue4_A").getLabelRect();
    // Starts one pixel left of the first label and ends two pixels inside the last, at half the
    // labels' height. The band thus covers no label completely, which shows that touching a label
    // is enough to select it.
    const QWL::Point from{first.left - 1, (first.top + first.bottom) / 2};
    const QWL::Point to{last.right - 2, (last.top + last.bottom) / 2};
    stage->press(from);
    stage->dragTo(to);
    // An assertion, as back() on an empty list is undefined.
    ASSERT_FALSE(previews.empty()) << "a moving band reports what it covers";
    EXPECT_EQ(previews.back(), cues);
    EXPECT_EQ(selectedIds(model), cues) << "a moving band already selects";
    // Ending the drag sends the final band, which replaces the preview selection with the definite
    // one.
    stage->release(to);
    EXPECT_EQ(selectedIds(model), (Ids{"Cue1_A", "Cue2_A", "Cue3_A", "Cue4_A"})) << "the final band, in name order";
    // The band covered controls from start to end, so the signal for an empty band must not have
    // been sent along the way.
    EXPECT_EQ(empties, 0);

    // A band over the empty plate selects nothing and says so.
    const QWL::Rect box = picture->boxDraggers.front().lock()->getAbsoluteRect();
    // Two pixels wide and high in the corner of the left deck's box, away from the labels: a real
    // drag, but one that covers nothing. It is counted once, although the drag has a moving and a
    // final part.
    stage->drag({box.left + 1, box.top + 1}, {box.left + 3, box.top + 3});
    EXPECT_EQ(empties, 1);
}

TEST_F(S2Picture, ABandReachesNeitherAnotherDeckNorADisabledControl) {
    // The size of the whole pane, so geometry excludes nothing and what is left out is left out by
    // the rules under test.
    const QWL::Rect everything{0, 0, kPaneSize.width, kPaneSize.height};
    picture->selectControlsInRect(everything, true);
    Ids selected = selectedIds(model);
    // Without this the loop below would pass on an empty selection.
    EXPECT_FALSE(selected.empty());
    for (const std::string& name : selected)
        EXPECT_TRUE(picture->getControlMap(0).count(name) == 1) << name << " is not on the left deck";

    // Two ways to be disabled: this button directly, the next one through its parent row alone.
    // Both must drop out, so the test for a control has to take its ancestors into account.
    control("Play_A").setEnabled(false);
    control("Cue_A").getParent()->setEnabled(false);
    // Lets the changed state take effect before the band is applied again.
    stage->settle();
    picture->selectControlsInRect(everything, true);
    selected = selectedIds(model);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), "Play_A"), 0);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), "Cue_A"), 0) << "disabled through its row";
    // This cue button sits in another row and must stay selected, which shows that disabling one
    // row does not empty the deck.
    EXPECT_EQ(std::count(selected.begin(), selected.end(), "Cue1_A"), 1);

    // A band over one control selects it like a list of one.
    picture->selectControlsInRect(control("Cue2_A").getLabelRect(), false);
    EXPECT_EQ(selectedIds(model), (Ids{"Cue2_A"}));
}

TEST_F(S2Picture, AFinalBandOfAnotherBoxFirstEndsTheRememberedBoxWithAnEmptyBand) {
    int empties = 0;
    const GP::ScopedConnection empty = picture->boxSelectionEmpty.connect([&] { ++empties; });
    // Copied as weak pointers, so the test can pass boxes to the handler without keeping them
    // alive. There is one box for each of the three sections.
    std::vector<std::weak_ptr<QWL::BoxDragger>> boxes(picture->boxDraggers.begin(), picture->boxDraggers.end());
    ASSERT_EQ(boxes.size(), 3u);
    const QWL::Rect cue = control("Cue1_A").getLabelRect();
    const QWL::Point at = boxes[0].lock()->getAbsolutePosition();
    // A band is reported in the coordinates of its box, while the label is absolute, so the box's
    // position is taken off all four edges.
    const QWL::Rect inBox{cue.left - at.x, cue.top - at.y, cue.right - at.x, cue.bottom - at.y};
    // The final band of box 0; the handler remembers this box from now on.
    picture->onBoxDragged(boxes[0], inBox, false);
    EXPECT_EQ(selectedIds(model), (Ids{"Cue1_A"}));
    // Sent again to show that the remembered box is not ended by a further band of its own; that
    // happens only when a different box reports.
    picture->onBoxDragged(boxes[0], inBox, false);
    EXPECT_EQ(empties, 0) << "the same box again reports nothing more";
    // The band of box 1 is itself empty, so two reports are due: one from ending box 0, one from
    // this band. A single report would mean that the remembered box was not closed.
    picture->onBoxDragged(boxes[1], {0, 0, 0, 0}, false);
    EXPECT_EQ(empties, 2) << "the remembered box's empty band, then the new box's own";
}

} // namespace
} // namespace OV

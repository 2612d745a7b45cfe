// The Brakka Quill MK3's picture over a real family model: its 54 areas in creation order, each classed by its
// control name with its page, the transport panel, the selection shown through "selected" and never as a frame,
// which areas are painted with and without all labels, the pad pages switching the group button and the group menu,
// the first layout pass that leaves the overlay alone, and the areas where the family's sheet places them.

#include "PictureTestSupport.h"

#include "BrakkaQuill/BrakkaQuillMK3Widget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaQuillMK3PictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

// The picture with the editor's show-all-labels setting the test gives it.
class MK3Picture : public BrakkaQuillMK3Widget {
public:
    using BrakkaQuillMK3Widget::BrakkaQuillMK3Widget;
    // Read through showAllLabelsSetting, so a test can change it on a picture that is already
    // built. The pad-page test does so and then calls setPageWidgetVisible again to have it take
    // effect.
    bool allLabels = false;
    // The layout passes in a pane, and the connection checks.
    int passes = 0;
    // Also rises when a test calls onDeviceChange itself, so checks and passes can be compared
    // only before such a direct call.
    int checks = 0;

    // Counts before handing on to the base, and only in a pane. A pass run by hand on a picture
    // that stands in no pane changes neither counter, which the connection test relies on.
    void afterLayout() override {
        if (getPane() != nullptr)
            ++passes;
        BrakkaQuillMK3Widget::afterLayout();
    }
    // The picture's own connection check arrives through this virtual method, so counting here
    // shows which layout passes looked at the unit. The base still runs, since it is what takes
    // the overlay away.
    void onDeviceChange(bool connected) override {
        ++checks;
        BrakkaQuillMK3Widget::onDeviceChange(connected);
    }

protected:
    bool showAllLabelsSetting() const override { return allLabels; }
};

// Builds one picture over one model for each test. GoogleTest makes a new fixture object for every
// TEST_F, so selections, pages and disabled areas never carry over from one test to the next.
class BrakkaQuillMK3Picture : public ::testing::Test {
protected:
    // The linked controls are set up before the picture is built from the model. EXPECT is used
    // because GoogleTest's ASSERT macros return from the function and so cannot stand in a
    // constructor; a failure is reported, but the test body still runs.
    BrakkaQuillMK3Picture() {
        EXPECT_TRUE(model.initLinkedControls());
        picture = makePicture();
    }
    // The picture takes note of the model's connection state while it is built, so a test that
    // needs a particular state calls setConnected first and then makes a picture of its own here.
    std::shared_ptr<MK3Picture> makePicture() {
        auto made = std::make_shared<MK3Picture>(model);
        made->build();
        return made;
    }
    // The areas keyed by control name, for page set 0. Looking one up with at() throws for an
    // unknown name, so a misspelt control fails the test instead of adding an empty entry.
    const IControllerWidget::WidgetGroup& created() {
        return picture->getWidgetGroup(0, IControllerWidget::kCreatedGroup);
    }
    // The control names of the areas under the widget, in creation order, the transport rows' in place.
    static void areasIn(const QWL::Widget& widget, Ids& names) {
        // Walks depth first and does not go into an area once it is found. Rows and panels are
        // passed through, so the transport buttons appear between their neighbours just where
        // their panel was created.
        for (const auto& child : widget.getChildren()) {
            if (const auto* area = dynamic_cast<const AssignableWidgetBase*>(child.get()))
                names.push_back(area->getControlName());
            else
                areasIn(*child, names);
        }
    }
    // The names come in the control map's own order, not in creation order. The tests therefore
    // compare either a single name or the number of names.
    Ids painted() {
        Ids names;
        for (const auto& [name, area] : picture->controlMap)
            if (area->isVisible())
                names.push_back(name);
        return names;
    }
    // What the main window does after a selection change.
    void showSelection(const Ids& selected, bool all) {
        // Old marks are cleared first, otherwise a control from the previous call would still
        // count as selected. The label setting comes last, so that it settles what is visible with
        // the new marks in place.
        picture->clearSelectedMarks();
        for (const std::string& name : selected)
            picture->markSelected(name);
        picture->showAllLabels(all);
    }

    // Declared before the picture, which is built from it. Members are destroyed in reverse order,
    // so the fixture lets go of its picture before the model goes.
    BrakkaQuillMK3ModelBase model;
    std::shared_ptr<MK3Picture> picture;
};

TEST_F(BrakkaQuillMK3Picture, HoldsItsFiftyFourAreasInCreationOrderClassedByTheirControlNames) {
    Ids expected = {"Brakka", "Star",      "Browser",   "Navigation", "Volume", "Plugin",     "Swing", "Sampling",
                    "Tempo",  "Pitch",     "Mod",       "Perform",    "Notes",  "Touchstrip", "Group", "Auto",
                    "Lock",   "NoteRep",   "Restart",   "Erase",      "Tap",    "Follow",     "Play",  "Rec",
                    "Stop",   "FixedVel",  "PadMode",   "Keyboard",   "Chords", "Step",       "Scene", "Pattern",
                    "Events", "Variation", "Duplicate", "Select",     "Solo",   "Mute"};
    // The 38 names above and these 16 pads make the 54 areas.
    for (int pad = 1; pad <= 16; ++pad)
        expected.push_back("Pad" + std::to_string(pad));
    Ids names;
    areasIn(*picture, names);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(created().size(), 54u);
    EXPECT_EQ(picture->controlMap.size(), 54u);
    EXPECT_EQ(picture->pageSet1Widgets.size(), 16u);
    // The style name equals the control name, which is how the sheet can place each area
    // separately, while the id is the same for all 54.
    for (const auto& [name, area] : created()) {
        EXPECT_EQ(area->getStyleName().view(), name);
        EXPECT_EQ(area->getId().view(), "AssignableButton") << name;
        EXPECT_EQ(area->getDirection(), QWL::kDirectionRightToLeft) << name;
        // "PadMode" starts with "Pad" too, so the fourth character has to be a digit: '1' in
        // "Pad1" passes, 'M' does not. The size test keeps name[3] in range, and the cast is
        // needed because isdigit is undefined for negative char values.
        const bool pad =
            name.size() > 3 && name.rfind("Pad", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[3]));
        EXPECT_EQ(property(*area, WidgetPropertyNames::page), pad ? "Group" : "<Page>") << name;
        EXPECT_EQ(property(*area, WidgetPropertyNames::selected), "false") << name;
    }
    for (const char* linked : {"Navigation Push", "Navigation Touch", "TouchstripCap", "Pressure1"})
        EXPECT_EQ(created().count(linked), 0u) << linked << " is reached through its key control";
    // Both lead to the same object, so a change made through groupButton can be seen through
    // created() and the other way round.
    EXPECT_EQ(picture->groupButton.get(), created().at("Group").get());

    // The group menu stands between the pad-mode buttons and the pads.
    const auto& children = find(*picture, {"MainPanel"})->getChildren();
    // 18 areas, the transport panel, 13 areas, the menu and 16 pads make 49 children. The panel
    // counts as one child and holds the remaining seven areas, Restart to Stop: 18 + 7 + 13 + 16 =
    // 54. ASSERT stops the test here, so index 32 below is in range.
    ASSERT_EQ(children.size(), 18u + 1u + 13u + 1u + 16u);
    EXPECT_EQ(children[19 + 13]->getId().view(), "GroupSelectionMenu");
    EXPECT_EQ(picture->groupMenu->getText(), "Group");
    EXPECT_EQ(picture->groupMenu->getStyleName().view(), "GroupSelectionStyle");
}

TEST_F(BrakkaQuillMK3Picture, ItsTransportPanelFollowsTheHostButNotItsButtons) {
    const QWL::Widget& panel = *find(*picture, {"MainPanel", "TransportPanel"});
    EXPECT_EQ(&panel, picture->transportPanel.get());
    EXPECT_EQ(panel.getStyleName().view(), "TransportPanel");
    EXPECT_EQ(property(panel, WidgetPropertyNames::forController), "BQMK3");
    EXPECT_EQ(property(panel, WidgetPropertyNames::isTransport), "false");
    EXPECT_EQ(find(*picture, {"MainPanel", "TransportPanel", "TransportRow2"})->getStyleName().view(), "TransportRow2");
    // No button is registered as a transport control, so only the panel carries the transport
    // properties. The MK1 and MK2 pictures, in contrast, list their buttons here.
    EXPECT_TRUE(picture->transportWidgets.empty());
    EXPECT_EQ(property(*created().at("Play"), WidgetPropertyNames::asTransport), "(none)");
}

TEST_F(BrakkaQuillMK3Picture, ShowsTheSelectionThroughSelectedAndNeverAsAFrame) {
    for (const std::string name : {"Pad5", "Group", "Step"}) {
        EXPECT_FALSE(picture->framesSelection(name)) << name;
        EXPECT_FALSE(picture->framesMarkedSelection(name)) << name;
    }
    EXPECT_TRUE(picture->supportsShowAllLabels());
    // Only the first of these names has an area. The linked "Pressure5" and the unknown name must
    // pass without effect, because a selection can hold controls the picture does not draw.
    picture->markSelected("Pad5");
    picture->markSelected("Pressure5");
    picture->markSelected("no such control");
    EXPECT_EQ(property(*created().at("Pad5"), WidgetPropertyNames::selected), "true");
    EXPECT_EQ(property(*created().at("Pad6"), WidgetPropertyNames::selected), "false");
    picture->clearSelectedMarks();
    for (const auto& [name, area] : created())
        EXPECT_EQ(property(*area, WidgetPropertyNames::selected), "false") << name;
}

TEST_F(BrakkaQuillMK3Picture, PaintsTheSelectedAreasOrEveryEnabledOneButNeverADisabledOne) {
    showSelection({"Pad5"}, false);
    EXPECT_EQ(painted(), Ids{"Pad5"});
    showSelection({"Pad5"}, true);
    EXPECT_EQ(painted().size(), 54u);
    // Disabling wins over both ways of being painted: marked, "Lock" still stays hidden, and with
    // all labels on the count falls from 54 to 53.
    created().at("Lock")->setEnabled(false);
    showSelection({"Pad5", "Lock"}, false);
    EXPECT_EQ(painted(), Ids{"Pad5"});
    showSelection({"Pad5"}, true);
    EXPECT_EQ(painted().size(), 53u);
    EXPECT_FALSE(created().at("Lock")->isVisible());
}

TEST_F(BrakkaQuillMK3Picture, PadPagesHideTheGroupButtonAndShowTheGroupMenu) {
    AssignableWidgetBase& group = *picture->groupButton;
    // With all labels on, the group button would be painted whatever the selection, so its
    // disappearance below can only come from the pad pages. "Group" is selected first so that
    // there is something to take out of the selection.
    picture->allLabels = true;
    model.selectControl("Group");
    picture->setPageWidgetVisible(1, true);
    EXPECT_FALSE(group.isVisible()) << "painted only while the pad pages are off";
    EXPECT_FALSE(group.isEffectivelyEnabled());
    EXPECT_FALSE(group.getLabelEditor()->isVisible());
    EXPECT_EQ(property(group, WidgetPropertyNames::mouseInput), "true");
    EXPECT_EQ(property(*picture->mainPanel, WidgetPropertyNames::hasMenu), "true");
    EXPECT_TRUE(picture->groupMenu->isVisible());
    EXPECT_EQ(selectedIds(model), Ids{"Pad1"}) << "the group button leaves the selection";

    picture->setPageWidgetVisible(1, false);
    EXPECT_TRUE(group.isVisible());
    EXPECT_TRUE(group.isEffectivelyEnabled());
    EXPECT_TRUE(group.getLabelEditor()->isVisible());
    EXPECT_EQ(property(group, WidgetPropertyNames::mouseInput), "false");
    EXPECT_EQ(property(*picture->mainPanel, WidgetPropertyNames::hasMenu), "false");
    EXPECT_FALSE(picture->groupMenu->isVisible());

    // The same call as before, now with the setting off. The selection is still "Pad1" from the
    // first switch, so nothing gives the group button a reason to be painted.
    picture->allLabels = false;
    picture->setPageWidgetVisible(1, false);
    EXPECT_FALSE(group.isVisible()) << "without all labels the group button waits for its selection";
    // Page set 0 has no menu in this picture, and the next call must cope with that: it changes
    // nothing, and the group menu stays hidden.
    EXPECT_EQ(picture->getPageWidget(0), nullptr);
    picture->setPageWidgetVisible(0, true);
    EXPECT_FALSE(picture->groupMenu->isVisible()) << "the knob pages have no menu here";
}

TEST_F(BrakkaQuillMK3Picture, RefreshingThePadPagesRelabelsThePadsAlone) {
    // One label inside page set 1 and one outside it get a text that no assignment gives them. The
    // pad must get its assignment's label back, while "Mute" keeps "stale" because it is not among
    // the 16 widgets of that set.
    created().at("Pad3")->setLabelText("stale");
    created().at("Mute")->setLabelText("stale");
    picture->updateLabels(1);
    EXPECT_EQ(created().at("Pad3")->getLabelEditor()->getButton().getText(), picture->getAssignmentLabel("Pad3"));
    EXPECT_EQ(created().at("Mute")->getLabelEditor()->getButton().getText(), "stale");
}

// A picture built for a connected unit leaves its first layout pass in a pane unchecked; every later pass, and
// every pass of one built while the unit is away, looks at the unit, which takes an overlay away while it is gone.
TEST_F(BrakkaQuillMK3Picture, TheFirstLayoutPassAfterBuildingForAConnectedUnitSkipsTheConnectionCheck) {
    for (const bool connected : {true, false}) {
        model.setConnected(connected);
        const auto built = makePicture();
        // The flag holds the state at build time: a unit that was there a moment ago need not be
        // asked again in the first pass.
        EXPECT_EQ(built->skipConnectionCheck, connected);
        // Run by hand outside a pane, this pass must not use up the skip either. If it did, the
        // connected case below would count as many checks as passes instead of one fewer.
        built->afterLayout();
        EXPECT_EQ(built->checks, 0) << "not in a pane: nothing is checked";
        Stage stage(built, {653, 440}, "BrakkaQuillMK3Panel");
        stage.settle();
        // The number of passes is left to the layout, so the test compares differences: with three
        // passes, a picture built for a connected unit has two checks and one built without it has
        // three.
        ASSERT_GT(built->passes, 0);
        EXPECT_EQ(built->checks, built->passes - (connected ? 1 : 0)) << connected;
        EXPECT_FALSE(built->skipConnectionCheck);
        // Both rounds go on without the unit, so that the next pass in the pane finds it gone and
        // has an overlay to remove.
        model.setConnected(false);
        built->showOverlay(std::make_shared<QWL::Label>());
        ASSERT_TRUE(built->isOverlayShown());
        built->requestLayout();
        stage.settle();
        // The difference is still one or zero after more passes, which shows that the skip happens
        // once and not in each pass.
        EXPECT_EQ(built->checks, built->passes - (connected ? 1 : 0)) << "every later pass: " << connected;
        EXPECT_FALSE(built->isOverlayShown()) << "the unit is gone";
        model.setConnected(true);
        built->showOverlay(std::make_shared<QWL::Label>());
        // Called directly, without a layout pass, so checks no longer matches passes from here on.
        // Only the overlay is looked at.
        built->onDeviceChange(true);
        EXPECT_TRUE(built->isOverlayShown()) << "a connected unit keeps it";
        // Takes the picture out of the pane while both still exist. The stage is destroyed first
        // at the end of the round, since it was declared after the picture.
        stage.pane.setRootWidget(nullptr, "BrakkaQuillMK3Panel");
    }
}

TEST_F(BrakkaQuillMK3Picture, TheSheetPlacesEachAreaAndAClickSelectsIt) {
    QWL::Testing::LibraryScope library;
    // Importing the family's sheet alone means the places measured below come from that sheet and
    // not from the editor's general styles. The library scope is declared before the stage, so it
    // lasts longer.
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"BrakkaQuillMK3.txt\");\n"));
    picture->allLabels = true;
    Stage stage(picture, {653, 440}, "BrakkaQuillMK3Panel");
    stage.settle();
    EXPECT_EQ(picture->getSize().width, 653);
    EXPECT_EQ(picture->getSize().height, 440);
    EXPECT_EQ(picture->getOuterMargin().top, 100);
    EXPECT_EQ(picture->getOuterMargin().left, 120);
    struct Placed {
        const char* control;
        QWL::Point at;
    };
    // The areas are measured from the main panel's corner, so the outer margin of 120 and 100
    // checked above does not enter the expected places.
    const QWL::Rect panel = find(*picture, {"MainPanel"})->getAbsoluteRect();
    const QWL::Point main{panel.left, panel.top};
    // Placed across to fit the picture's 653 pixels.
    for (const Placed& p : {Placed{"Brakka", {10, 31}}, Placed{"Navigation", {67, 75}}, Placed{"Step", {573, 31}},
                            Placed{"Mute", {283, 376}}, Placed{"Touchstrip", {109, 214}}}) {
        // For "Brakka" the left edge must lie 10 and the right edge 53 pixels from the panel's
        // left, because each of these areas is 43 wide.
        const QWL::Rect r = created().at(p.control)->getAbsoluteRect();
        EXPECT_EQ(r.left - main.x, p.at.x) << p.control;
        EXPECT_EQ(r.top - main.y, p.at.y) << p.control;
        EXPECT_EQ(r.right - r.left, 43) << p.control;
    }
    const QWL::Rect menu = picture->groupMenu->getAbsoluteRect();
    EXPECT_EQ(menu.left - main.x, 343);
    EXPECT_EQ(menu.top - main.y, 57);
    EXPECT_EQ(menu.right - menu.left, 193);
    // The click goes to a point on the stage, so it selects "Pad7" only if the laid-out area is
    // really found there.
    stage.click(centreOf(*created().at("Pad7")));
    EXPECT_EQ(selectedIds(model), Ids{"Pad7"});
    stage.pane.setRootWidget(nullptr, "BrakkaQuillMK3Panel");
}

// In the editor's whole sheet, whose buttons keep margins of their own: each area's label fills the area, its face
// takes no room.
TEST_F(BrakkaQuillMK3Picture, InTheEditorsLookEachLabelFillsItsArea) {
    QWL::Testing::LibraryScope library;
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"DefaultStyles.txt\");\n"));
    picture->allLabels = true;
    Stage stage(picture, {653, 440}, "BrakkaQuillMK3Panel");
    stage.settle();
    // The label must start at the area's left edge and be 43 wide like the area itself, and the
    // face must shrink to nothing. A margin kept from the general button style would shift or
    // narrow one of them.
    for (const auto& [name, area] : created()) {
        const QWL::Rect whole = area->getAbsoluteRect();
        const QWL::Rect label = area->getLabelRect();
        EXPECT_EQ(label.left, whole.left) << name;
        EXPECT_EQ(label.right - label.left, 43) << name;
        EXPECT_EQ(dynamic_cast<QWL::Button&>(*find(*area, {"Button"})).getSize().width, 0) << name;
    }
    stage.pane.setRootWidget(nullptr, "BrakkaQuillMK3Panel");
}

} // namespace BrakkaQuillMK3PictureTesting
} // namespace OV

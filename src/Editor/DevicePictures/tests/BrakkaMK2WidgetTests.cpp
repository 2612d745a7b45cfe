// The Brakka Controller MK2's picture over a real family model: every control under its name with its caption and
// face class, the transport controls, the pad pages shown and hidden with the group stacks, the plain group buttons
// and the page menus; then laid out by the groove-box sheet as the editor shows it (the panel's outer margins) and
// painted against golden pictures with the transport plate off and lit.

#include "PictureTestSupport.h"

#include "BrakkaMK2/BrakkaMK2Widget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Stack.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaMK2PictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

// The click test and the golden paintings lay the picture out in a pane of exactly this size. 575
// is also the height the margin test expects in a larger pane, so a change of the picture's height
// touches this value, that test and both golden pictures.
constexpr QWL::Size kPanelSize{656, 575};
// Goes to the pane together with the root widget in the sheet tests, both when the picture is set
// and when it is taken out again.
constexpr const char* kPanelId = "BrakkaControllerMK2Panel";

using VersionedMK2Widget = VersionedPicture<BrakkaMK2Widget>;

class BrakkaMK2Picture : public ::testing::Test {
protected:
    // The model's controls are linked before the picture is built from it. EXPECT is used since a
    // constructor cannot hold a fatal ASSERT, so a failed link is reported while the test still
    // runs on.
    BrakkaMK2Picture() {
        EXPECT_TRUE(model.initLinkedControls());
        picture = makePicture();
    }
    // build() runs only after make_shared has returned, when a shared_ptr already owns the
    // picture. The picture takes its pad page state from the model while building, so a test that
    // changes the model first calls this again for a fresh one.
    std::shared_ptr<VersionedMK2Widget> makePicture() {
        auto made = std::make_shared<VersionedMK2Widget>(model);
        made->build();
        return made;
    }
    // The controls by name. Lookups go through at(), so a misspelt name throws and fails the test
    // instead of adding an empty entry.
    const IControllerWidget::WidgetGroup& created() {
        return picture->getWidgetGroup(0, IControllerWidget::kCreatedGroup);
    }
    AssignableWidgetBase& assignable(const std::string& name) { return *created().at(name); }
    // Caption and style class belong to the button inside the control, not to the control, whose
    // own style name stays empty.
    static const QWL::Button& faceOf(AssignableWidgetBase& control) {
        return dynamic_cast<const QWL::Button&>(*find(control, {"Button"}));
    }
    // The cast to a reference throws std::bad_cast if the path leads to a widget that is no stack.
    QWL::Stack& stack(std::initializer_list<const char*> path) {
        return dynamic_cast<QWL::Stack&>(*find(*picture, path));
    }
    // The shown page's id of the two stacks and the pad frame's "selected".
    std::vector<std::string> padPageState() {
        // Turns the stack's current index into the id of the page at that index, so that the
        // expectations name pages and do not depend on their order. A negative index becomes a
        // huge size_t, on which at() throws.
        const auto shown = [&](std::initializer_list<const char*> path) {
            const QWL::Stack& s = stack(path);
            return std::string(s.getChildren().at(std::size_t(s.getCurrentIndex()))->getId().view());
        };
        // The order is fixed: button stack, menu stack, pad frame. Comparing the three at once
        // shows that they switched together. The words "selected" and "plain" are made here and
        // are no style names.
        return {shown({"PanelSouth", "PanelSouthWest", "GroupButtonStack"}),
                shown({"PanelSouth", "LowerRightGroupPanel", "GroupSelectionMenuStack"}),
                picture->groupPanel->isSelected() ? "selected" : "plain"};
    }

    // Declared before the picture and so destroyed after it, as the picture is built over this
    // model.
    BrakkaMK2ModelBase model;
    std::shared_ptr<VersionedMK2Widget> picture;
};

TEST_F(BrakkaMK2Picture, HoldsEveryControlUnderItsNameWithItsCaptionAndFaceClass) {
    // The names checked near the end of this test, such as "Push", are not among the 69.
    EXPECT_EQ(created().size(), 69u);
    // An initializer_list only refers to its array of strings. Brace-initialising the table below
    // keeps those arrays alive as long as the table; rows copied into a container that outlives it
    // would dangle.
    struct Placed {
        std::initializer_list<const char*> path;
        const char* control;
        const char* caption;
        const char* face;
    };
    // A sample from each region of the panel. Path ids are matched as spelled, "Buton1" included,
    // and need not resemble the control: "16LvlButton" holds PadMode. The pads count up from the
    // lowest bar: the first button of the first bar is Pad13, the fourth of the fourth bar is
    // Pad4.
    const Placed placed[] = {
        {{"PanelNorth", "PanelNorthWest", "1stRow", "Button1"}, "Control", "CONTROL", "BRK2_button_slim"},
        {{"PanelNorth", "PanelNorthWest", "4thRow", "Button2"}, "AutoWrite", "AUTO WRITE", "BRK2_button"},
        {{"PanelNorth", "PanelMain", "PanelCenter", "ScreenButtons", "Button"}, "Button1", "1", "BRK2_button_screen"},
        {{"PanelNorth", "PanelMain", "PanelCenter", "ScreenEncoders", "Button"}, "Knob1", "1", "BRK2_encoder_screen"},
        {{"PanelSouth", "PanelSouthWest", "MasterControls", "MasterControlsRow1", "MasterControlsColumn2", "Dial"},
         "Dial",
         "DIAL",
         "BRK2_dial"},
        {{"PanelSouth", "PanelSouthWest", "MasterControls", "MasterControlsRow1", "MasterControlsColumn3",
          "ButtonNoteRepeat"},
         "NoteRep",
         "NOTE\nREPEAT",
         "BRK2_button"},
        {{"PanelSouth", "PanelSouthWest", "GroupButtonStack", "AssignableGroupButtons", "GroupButtonsAD", "Button"},
         "GroupA",
         "A",
         "BRK2_button_group"},
        {{"PanelSouth", "PanelSouthWest", "TransportPanel", "TransportButtons1stRow", "Button2"},
         "StepL",
         "",
         "BRK2_button_left"},
        {{"PanelSouth", "PanelSouthWest", "TransportPanel", "TransportButtons1stRow", "Button4"},
         "Grid",
         "GRID",
         "BRK2_button_mid"},
        {{"PanelSouth", "PanelSouthCenter", "PadsSpacerBar", "PadsButtonBar", "16LvlButton"},
         "PadMode",
         "PAD MODE",
         "BRK2_button_slim"},
        {{"PanelSouth", "LowerRightGroupPanel", "LowerRightPanel", "Group1stBar", "Buton1"},
         "Pad13",
         "13",
         "BRK2_button_pad"},
        {{"PanelSouth", "LowerRightGroupPanel", "LowerRightPanel", "Group4thBar", "Buton4"},
         "Pad4",
         "4",
         "BRK2_button_pad"},
    };
    for (const Placed& p : placed) {
        // A path that leads nowhere and a widget of another type both end as nullptr here, so the
        // one assertion below covers both.
        auto* widget = dynamic_cast<AssignableWidgetBase*>(find(*picture, p.path));
        ASSERT_NE(widget, nullptr) << p.control;
        EXPECT_EQ(widget->getControlName(), p.control);
        // Compares addresses: the widget met in the tree must be the very object listed under the
        // control's name, not a second one with the same name.
        EXPECT_EQ(created().at(p.control).get(), widget) << p.control;
        EXPECT_EQ(faceOf(*widget).getText(), p.caption) << p.control;
        EXPECT_EQ(faceOf(*widget).getStyleName().view(), p.face) << p.control;
        EXPECT_EQ(widget->getStyleName().view(), "") << "the control's own bar keeps its style: " << p.control;
    }
    // Every face is classed; the group buttons alone run bottom to top.
    for (const auto& [name, widget] : created()) {
        // rfind() with position 0 can match only at the start, so a result of 0 means that the
        // name begins with the prefix.
        EXPECT_EQ(faceOf(*widget).getStyleName().view().rfind("BRK2_", 0), 0u) << name;
        EXPECT_EQ(widget->getDirection(),
                  name.rfind("Group", 0) == 0 ? QWL::kDirectionBottomToTop : QWL::kDirectionTopToBottom)
            << name;
    }
    // "Push", for one, is selected along with the Dial, as the click test below shows.
    for (const char* unplaced : {"Push", "Pressure1", "Pressure16"})
        EXPECT_EQ(created().count(unplaced), 0u) << unplaced << " is reached through its key control";
    // Page set 0 belongs to the knob pages, page set 1 to the pad pages.
    EXPECT_EQ(picture->pageSet0Widgets.size(), 16u);
    EXPECT_EQ(picture->pageSet1Widgets.size(), 16u);
    // The row ids are not consecutive: "1stRow" and "4thRow" were found above, but there is no
    // "2ndRow".
    EXPECT_EQ(find(*picture, {"PanelNorth", "PanelNorthWest", "2ndRow"}), nullptr);
}

TEST_F(BrakkaMK2Picture, KnowsItsSixTransportControlsByTheirExactNames) {
    Ids transport;
    // The list holds weak pointers. The shared_ptr from lock() lives to the end of the statement,
    // long enough for the name to be copied out.
    for (const auto& entry : picture->transportWidgets)
        transport.push_back(dynamic_cast<AssignableWidgetBase&>(*entry.lock()).getControlName());
    // The vectors are compared in order, so the order of the list counts as well as its names.
    EXPECT_EQ(transport, (Ids{"Restart", "StepL", "StepR", "Play", "Rec", "Erase"}));
    // Both of these sit inside the transport panel by their paths, so being placed there does not
    // make a control a transport control.
    EXPECT_FALSE(picture->isTransportControl("Grid"));
    EXPECT_FALSE(picture->isTransportControl("ButtonShift"));
    // "(none)" and "false" are different answers: Grid does not carry the property, while Rec
    // carries it switched off.
    EXPECT_EQ(property(assignable("Grid"), WidgetPropertyNames::asTransport), "(none)");
    EXPECT_EQ(property(assignable("Rec"), WidgetPropertyNames::asTransport), "false");
    // A transport control is answered with the transport plate, and Grid, although it sits on that
    // plate, with the whole picture.
    EXPECT_EQ(picture->getContainerFor("Rec").get(), picture->transportPanel.get());
    EXPECT_EQ(picture->getContainerFor("Grid").get(), picture.get());
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BCMK2");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::isTransport), "false");
    const auto* shift =
        find(*picture, {"PanelSouth", "PanelSouthWest", "TransportPanel", "TransportButtons2ndRow", "ButtonShift"});
    // Must come before the cast: a missing widget would also cast to nullptr and let the next
    // expectation pass.
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(dynamic_cast<const AssignableWidgetBase*>(shift), nullptr) << "not assignable";
}

TEST_F(BrakkaMK2Picture, ThePadPagesFlipTheGroupStacksSelectThePadFrameAndDropTheGroupButtons) {
    // The default template has the pad pages on.
    EXPECT_EQ(padPageState(), (Ids{"NotAssignableGroupButtons", "GroupSelectionMenu", "selected"}));
    // The flag is set in the model first, as the new picture reads it while building. The old
    // picture is released only once the new one is complete, so for a moment two pictures share
    // the model.
    model.setPageSetEnabled(1, false, 0);
    picture = makePicture();
    EXPECT_EQ(padPageState(), (Ids{"AssignableGroupButtons", "EmptyGroupSelectionMenuHeader", "plain"}))
        << "built with the pad pages off";

    // The first call selects GroupD and the toggles add GroupA and Control, so the selection mixes
    // two group buttons with a control that must survive the flip.
    model.selectControl("GroupD");
    model.selectControlMode("GroupA", AssignmentSelectionMode::Toggle);
    model.selectControlMode("Control", AssignmentSelectionMode::Toggle);
    // Only the picture is told here. The test does not switch the model's page set 1 on again, so
    // the stacks follow this call.
    picture->setPageWidgetVisible(1, true);
    EXPECT_EQ(padPageState(), (Ids{"NotAssignableGroupButtons", "GroupSelectionMenu", "selected"}));
    EXPECT_EQ(selectedIds(model), Ids{"Control"}) << "the group buttons leave the selection";
    EXPECT_TRUE(picture->groupMenu->isVisible());
    picture->setPageWidgetVisible(1, false);
    EXPECT_EQ(padPageState(), (Ids{"AssignableGroupButtons", "EmptyGroupSelectionMenuHeader", "plain"}));
    EXPECT_FALSE(picture->groupMenu->isVisible());
    // Page set 0 has a menu of its own, apart from the group menu of page set 1.
    picture->setPageWidgetVisible(0, false);
    EXPECT_FALSE(picture->pageMenu->isVisible());
}

TEST_F(BrakkaMK2Picture, APlainGroupButtonSelectsItsPadPageAndThePageMenuListsTheKnobPages) {
    ASSERT_TRUE(model.isPageSetEnabled(1));
    // The button tried below selects the page at index 2, which takes at least three pages.
    ASSERT_GT(model.getPageCount(1), 2u);
    // The buttons count from zero as the pages do: index 2 is the button "C" and selects the page
    // at index 2.
    auto& c = dynamic_cast<QWL::Button&>(*picture->groupSelectionButtons[2]);
    EXPECT_EQ(c.getText(), "C");
    EXPECT_EQ(c.getStyleName().view(), "BRK2_button_group");
    EXPECT_EQ(property(c, WidgetPropertyNames::mouseInput), "true");
    // Calls the button's handler directly, so the test needs no pane, layout or pointer.
    c.clicked(nullptr);
    EXPECT_EQ(model.getSelectedPageIndex(1), 2u);

    // The empty name is wanted: it gives the page whose menu label is checked below.
    model.addPage(0, "");
    // Called by hand since no menu is really opened. It comes after addPage(), so that the new
    // page is among the items read next.
    picture->pageMenu->aboutToOpen();
    std::vector<std::string> names;
    model.getPageNames(0, names);
    const auto& items = picture->pageMenu->getMenu()->items;
    // Fatal because back() is used next: the names include the page just added, so equal sizes
    // mean that the items are not empty.
    ASSERT_EQ(items.size(), names.size()) << "one item per knob page";
    EXPECT_EQ(items.back().label, "<unnamed>");
    // The last item stands for the last page. With three knob pages, for example, the selected
    // index must become 2.
    items.back().action();
    EXPECT_EQ(model.getSelectedPageIndex(0), names.size() - 1);
}

TEST_F(BrakkaMK2Picture, AClickOnTheDialSelectsItWithItsPush) {
    Stage stage(picture, kPanelSize);
    // The layout has to be done before centreOf() is asked, or the control would have no place to
    // click.
    stage.settle();
    stage.click(centreOf(assignable("Dial")));
    EXPECT_EQ(selectedIds(model), Ids{"Dial"});
    // The selection itself lists only the Dial; Push shows up through this call, whose result is
    // checked for null before its id is read.
    ASSERT_NE(model.getSelectedAssignment(0, 1), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "Push");
}

// The picture as the editor shows it: under its panel id, the groove-box sheet as the main sheet.
class BrakkaMK2SheetPicture : public ::testing::Test {
protected:
    BrakkaMK2SheetPicture() {
        // The sheet is loaded before the picture is built, so that no widget is made without its
        // styles at hand.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"Brakka.txt\");\n"));
        EXPECT_TRUE(model.initLinkedControls());
        picture = std::make_shared<VersionedMK2Widget>(model);
        picture->build();
    }
    // Releases the picture while the canvas, the model and the style library all still exist. By
    // member order alone the canvas would go first.
    ~BrakkaMK2SheetPicture() override { picture.reset(); }

    // The picture alone in a pane of its size, painted over black.
    const UIA::Picture& paint() {
        QWL::Pane pane;
        pane.setSize(kPanelSize.width, kPanelSize.height);
        pane.setRootWidget(picture, kPanelId);
        canvas.resize({kPanelSize.width, kPanelSize.height});
        // Opaque black. The canvas is a member and is used again by the next paint(), so the fill
        // also wipes the painting before.
        canvas.fill(0xFF000000);
        QWL::Testing::updateAndPaint(pane, canvas);
        // Takes the picture out before the local pane is destroyed, leaving it free to be set in
        // another pane.
        pane.setRootWidget(nullptr, kPanelId);
        // Refers to the canvas member, so it outlives the pane, but the next paint() changes the
        // picture behind it.
        return canvas.getPicture();
    }

    // Declared first and so destroyed last, after the picture and the model that are used under
    // its sheet.
    QWL::Testing::LibraryScope library;
    BrakkaMK2ModelBase model;
    std::shared_ptr<VersionedMK2Widget> picture;
    QWL::BackgroundDrawingCanvas canvas;
};

TEST_F(BrakkaMK2SheetPicture, ThePanelSitsAtItsOuterMarginsInTheControllerPanel) {
    // The pane is larger than the picture both ways, so the height of 575 checked below is the
    // picture's own and not that of the pane.
    Stage stage(picture, {900, 720}, kPanelId);
    stage.settle();
    const QWL::Margins& outer = picture->getOuterMargin();
    EXPECT_EQ(outer.left, 68);
    EXPECT_EQ(outer.top, 18);
    EXPECT_EQ(picture->getSize().height, 575);
}

// The picture's layout comes to rest in one update, with the pad pages on (the group menu, wider than the pads, over
// them) and off: nothing is left for the next tick, which an idle editor would otherwise spend laying it out again.
TEST_F(BrakkaMK2SheetPicture, ItsLayoutSettlesWithThePadPagesOnAndOff) {
    // Both rounds use the same picture, so the second also covers the change from pad pages on to
    // off.
    for (const bool padPages : {true, false}) {
        SCOPED_TRACE(padPages ? "pad pages on" : "pad pages off");
        // Model and picture are told separately and must agree before the layout starts.
        model.setPageSetEnabled(1, padPages, 0);
        picture->setPageWidgetVisible(1, padPages);
        Stage stage(picture, {900, 720}, kPanelId);
        stage.settle();
        // Read after settle(): a picture that asks for a layout during its own layout would still
        // leave the pane wanting a tick.
        EXPECT_FALSE(stage.pane.needsTick()) << "a layout pass asked for again";
        const auto* pads = find(*picture, {"PanelSouth", "LowerRightGroupPanel", "LowerRightPanel"});
        ASSERT_NE(pads, nullptr);
        // The same width is expected in both rounds, so the wider group menu must not stretch the
        // pads.
        EXPECT_EQ(pads->getSize().width, 266) << "the pads' own breadth";
        // Frees the picture from this pane before the next round hands it to a new one.
        stage.pane.setRootWidget(nullptr, kPanelId);
    }
}

// With pad pages off, so that the assignable group buttons show; the transport plate off, then lit as a template
// that lets the transport drive the host lights it on a service of 1.5.0.
TEST_F(BrakkaMK2SheetPicture, PaintsTheTransportPlateOffAndLit) {
    model.setPageSetEnabled(1, false, 0);
    picture->setPageWidgetVisible(1, false);
    QWL::Testing::expectGoldenPng(paint(), "brakka-mk2-transport-off.png");

    // The property alone is not what the test relies on: the version is raised too, and refresh()
    // then makes the plate take up both.
    model.getMapHandler().setProperty(
        QHL2::TemplateProperty::ofUnsigned(QHL2::PropertyKey::HandleTransport, 1, QHL2::PropertyFlagLocked));
    // Read in hex pairs this is 1, 05, 00, which is the 1.5.0 named above.
    picture->version = 0x10500;
    picture->refresh();
    // Fatal, so that a plate that stayed off is reported as such and not as a difference between
    // pictures.
    ASSERT_EQ(property(*picture->transportPanel, WidgetPropertyNames::isTransport), "true");
    QWL::Testing::expectGoldenPng(paint(), "brakka-mk2-transport-on.png");
}

} // namespace BrakkaMK2PictureTesting
} // namespace OV

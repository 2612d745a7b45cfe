// The Spindra Dirix F1's picture on the headless pane with its family's sheet: the tree of panels and controls with
// their repeated ids and classed faces, the SHIFT switch flipping the first two pages and marked off the first page,
// and the page menu's text.

#include "DeckPictureTestSupport.h"
#include "PictureTestSupport.h"

#include "SpindraDirixF1/SpindraDirixF1Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::childIds;
using PictureTesting::Ids;
using PictureTesting::Stage;

// "id control face bar" of each assignable child, or the child's id alone.
Ids controlsOf(const QWL::Widget& panel) {
    Ids rows;
    for (const auto& child : panel.getChildren()) {
        // A null result marks a child that takes no assignment, such as "ShiftButton"; it is still
        // listed, so its place among the others is checked as well.
        const auto* control = dynamic_cast<const AssignableWidgetBase*>(child.get());
        if (control == nullptr) {
            rows.emplace_back(child->getId().view());
            continue;
        }
        // Taken from the child with the id "Button". It stays empty if there is none, which would
        // show in the row as two spaces in a row.
        std::string face;
        for (const auto& part : control->getChildren())
            if (part->getId().view() == "Button")
                face = std::string(part->getStyleName().view());
        // Example: "Knob1 Filter1 F1_knob F1_bar_knob" is the id, the control name, the face's
        // style and the style of the surrounding bar. The id alone would not do, since ids repeat
        // from panel to panel.
        rows.push_back(std::string(control->getId().view()) + " " + control->getControlName() + " " + face + " " +
                       std::string(control->getStyleName().view()));
    }
    return rows;
}

class F1Picture : public ::testing::Test {
protected:
    F1Picture() {
        // Loaded before the picture is staged, so that settling works with the family's styles.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixF1.txt\");\n"));
        picture = std::make_shared<SpindraDirixF1Widget>(model());
        stage = std::make_unique<Stage>(picture, QWL::Size{900, 600}, "SpindraDirixF1Panel");
        stage->settle();
    }
    ~F1Picture() override {
        // Stage first, then picture, while the controller's model and the library are still there.
        stage.reset();
        picture.reset();
    }
    Model& model() { return *controller.getModel(); }
    // Dereferences the result at once, so the id must belong to a panel that exists below the main
    // panel.
    QWL::Widget& panel(const char* id) { return *PictureTesting::find(*picture->mainPanel, {id}); }

    QWL::Testing::LibraryScope library;
    SpindraDirixF1Controller controller{0};
    std::shared_ptr<SpindraDirixF1Widget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(F1Picture, ThePanelsHoldTheControlsInTheDevicesOrderWithTheirFacesAndRepeatedIds) {
    EXPECT_EQ(picture->getStyleName().view(), "Group");
    EXPECT_EQ(childIds(*picture), (Ids{"MainPanel", "BoxDragger"}));
    // Fixes the order of the panels as well as their number; the tests below then go through each
    // one by its id.
    EXPECT_EQ(childIds(*picture->mainPanel), (Ids{"MenuPanel", "KnobPanel", "FaderPanel", "Button1Panel",
                                                  "Button2Panel", "PadPanel", "Button3Panel"}));
    EXPECT_EQ(childIds(panel("MenuPanel")), Ids{"PageSelectionMenu"});
    EXPECT_EQ(controlsOf(panel("KnobPanel")),
              (Ids{"Knob1 Filter1 F1_knob F1_bar_knob", "Knob2 Filter2 F1_knob F1_bar_knob",
                   "Knob3 Filter3 F1_knob F1_bar_knob", "Knob4 Filter4 F1_knob F1_bar_knob"}));
    EXPECT_EQ(controlsOf(panel("FaderPanel"))[3], "Fader4 Volume4 F1_fader F1_bar_fader");
    QWL::Widget& first = panel("Button1Panel");
    EXPECT_EQ(childIds(first), (Ids{"Button1LeftPanel", "Button1RightPanel"}));
    // "Button2" is the Quant button here and the Reverse button in "Button2Panel", so a control
    // has to be looked up within its own panel.
    EXPECT_EQ(controlsOf(*PictureTesting::find(first, {"Button1LeftPanel"})),
              (Ids{"Button1 Sync F1_btn_small F1_bar_btn_small", "Button2 Quant F1_btn_small F1_bar_btn_small",
                   "Button3 Capture F1_btn_small F1_bar_btn_small"}));
    EXPECT_EQ(controlsOf(*PictureTesting::find(first, {"Button1RightPanel"})),
              (Ids{"Display 7Segment F1_display F1_bar_display", "Dial DialTurn F1_dial F1_bar_dial"}));
    // The switch comes first and is listed by its id alone, as it is not an assignable control.
    // The assignable ids therefore begin at "Button2".
    EXPECT_EQ(controlsOf(panel("Button2Panel")),
              (Ids{"ShiftButton", "Button2 Reverse F1_btn_small F1_bar_btn_small",
                   "Button3 Type F1_btn_small F1_bar_btn_small", "Button4 Size F1_btn_small F1_bar_btn_small",
                   "Button5 Browse F1_btn_small F1_bar_btn_small"}));
    QWL::Widget& pads = panel("PadPanel");
    EXPECT_EQ(childIds(pads), (Ids{"PadRow1Panel", "PadRow2Panel", "PadRow3Panel", "PadRow4Panel"}));
    const char* const rows[] = {"A", "B", "C", "D"};
    for (std::size_t row = 0; row < 4; ++row) {
        const QWL::Widget& bar = *pads.getChildren()[row];
        EXPECT_EQ(childIds(bar), (Ids{"Pad1", "Pad2", "Pad3", "Pad4"})) << "each row has its own Pad1 to Pad4";
        // The row's letter goes into the control name while the id stays "Pad1". For row 2 the
        // expected text is "Pad1 PadC1 F1_pad F1_bar_pad".
        EXPECT_EQ(controlsOf(bar)[0], std::string("Pad1 Pad") + rows[row] + "1 F1_pad F1_bar_pad");
    }
    EXPECT_EQ(controlsOf(panel("Button3Panel"))[0], "Button1 Mute1 F1_btn F1_bar_btn");
    // 37 controls: all but "Shift" and the dial's push.
    EXPECT_EQ(picture->pageSupportMap.size(), 37u);
    // The switch is in the picture but not in this map, which holds the controls that take part in
    // pages. Looking it up with count() adds no entry.
    EXPECT_EQ(picture->pageSupportMap.count("Shift"), 0u);
    EXPECT_EQ(picture->pageSupportMap.count("DialPush"), 0u);
}

TEST_F(F1Picture, ShiftFlipsTheFirstTwoPagesAndShowsSelectedOffTheFirstPage) {
    // The flip needs a second page to go to, and the test relies on starting at the first; without
    // either, the checks below would mean nothing.
    ASSERT_GE(model().getPageCount(0), 2u);
    ASSERT_EQ(model().getSelectedPageIndex(0), 0u);
    QWL::Switcher& shift = *picture->shiftButton;
    EXPECT_FALSE(shift.isSelected());
    // The second argument makes the switch act as if it had been operated, so the model moves to
    // page 1 in the same call.
    shift.setIndex(1, true);
    EXPECT_EQ(model().getSelectedPageIndex(0), 1u);
    // The mark is checked after a label refresh, not straight after the switch: the refresh is the
    // step that compares the page in the model with the first one.
    picture->updateLabels(0);
    EXPECT_TRUE(shift.isSelected());
    // Going back matters too, since a mark that is set but not taken away again would pass the
    // first half.
    shift.setIndex(0, true);
    EXPECT_EQ(model().getSelectedPageIndex(0), 0u);
    picture->updateLabels(0);
    EXPECT_FALSE(shift.isSelected());
}

TEST_F(F1Picture, AnEmptyPageNameShowsAsUnnamed) {
    picture->setPageName(0, "Deck C");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "Deck C");
    // Comes after a real name, so the placeholder has to replace "Deck C".
    picture->setPageName(0, "");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "<unnamed>");
    EXPECT_EQ(picture->getPageWidget(0), picture->pageSelectionMenu);
    // There is a menu for page set 0 alone; callers asking for another set get a null pointer and
    // must expect it.
    EXPECT_EQ(picture->getPageWidget(1), nullptr);
}

} // namespace
} // namespace OV

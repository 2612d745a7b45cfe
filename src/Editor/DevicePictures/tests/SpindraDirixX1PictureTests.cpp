// The Spindra Dirix X1's picture on the headless pane with its family's sheet: the tree of bars with their
// directions and styles, the 40 bound controls in creation order with their kinds, parents and shared ids, the page
// menu's text, the SHIFT switch flipping the "Basic" and "Shift" pages, and a click on an encoder selecting it with
// its button as the second action.

#include "DeckPictureTestSupport.h"
#include "PictureTestSupport.h"

#include "SpindraDirixX1/SpindraDirixX1Widget.h"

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

// "parent id control kind" of every bound control below the widget, depth first.
void collectControls(const QWL::Widget& widget, Ids& rows) {
    // The walk goes down through everything that is not an assignable and stops at each
    // assignable, so widgets inside a control add no rows. Each row starts with the direct
    // parent's id, so a control moved to another bar changes its row.
    for (const auto& child : widget.getChildren()) {
        if (const auto* control = dynamic_cast<const AssignableWidgetBase*>(child.get())) {
            // Only draggers are told apart; every other assignable is written as "button".
            const char* kind = dynamic_cast<const AssignableDragger*>(control) != nullptr ? "dragger" : "button";
            // A row reads "PageFXAKnobs LoopFXKnob Left D/W dragger": parent, id, control name,
            // kind. Control names may contain spaces, so rows are compared whole and not split
            // again.
            rows.push_back(std::string(widget.getId().view()) + " " + std::string(control->getId().view()) + " " +
                           control->getControlName() + " " + kind);
        } else {
            collectControls(*child, rows);
        }
    }
}

// "id direction style" of a bar.
std::string barOf(const QWL::Widget& widget) {
    // A cast to a reference throws std::bad_cast when the widget is not a Bar, so a wrong widget
    // type in the tree fails the test instead of yielding a row.
    const auto& bar = dynamic_cast<const QWL::Bar&>(widget);
    return std::string(bar.getId().view()) + " " + std::to_string(bar.getDirection()) + " " +
           std::string(bar.getStyleName().view());
}

// The picture works on the model reached through the controller, so the controller is declared
// before it and outlives it. The destructor also drops the stage before the picture, the reverse
// of how the constructor made them.
class X1Picture : public ::testing::Test {
protected:
    X1Picture() {
        // The import has to be in place before the widget is created and the stage settles, as
        // clicks in these tests land on positions the styled layout gives.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixX1.txt\");\n"));
        picture = std::make_shared<SpindraDirixX1Widget>(model());
        stage = std::make_unique<Stage>(picture, QWL::Size{760, 800}, "SpindraDirixX1Panel");
        stage->settle();
    }
    ~X1Picture() override {
        stage.reset();
        picture.reset();
    }
    Model& model() { return *controller.getModel(); }
    // Each id in the path names a child of the widget before it, starting below the picture. The
    // result of the search is dereferenced at once, so the path must exist. Where ids repeat, as
    // with the dials, tests pick a child by its index instead.
    QWL::Widget& at(std::initializer_list<const char*> path) { return *PictureTesting::find(*picture, path); }

    QWL::Testing::LibraryScope library;
    SpindraDirixX1Controller controller{0};
    std::shared_ptr<SpindraDirixX1Widget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(X1Picture, TheBarsHoldTheFortyControlsInCreationOrderWithTheirKindsParentsAndSharedIds) {
    EXPECT_EQ(picture->getStyleName().view(), "Group");
    EXPECT_EQ(childIds(*picture), (Ids{"LoopFXPage", "BoxDragger"}));
    EXPECT_EQ(childIds(at({"LoopFXPage"})), (Ids{"PageSelectionMenu", "PageController"}));
    EXPECT_EQ(at({"LoopFXPage", "PageSelectionMenu"}).getStyleName().view(), "LoopFXPageSelectionStyle");
    // This local name hides the fixture's controller member for the rest of the test; here it is
    // the page controller's widget.
    QWL::Widget& controller = at({"LoopFXPage", "PageController"});
    EXPECT_EQ(barOf(controller), "PageController 16 Panel");
    Ids bars;
    // Gathers the bars over three levels, each parent before its children: "PageFX", then
    // "PageFXA", then "PageFXAButtons" and "PageFXAKnobs". The first two levels must consist of
    // bars, since barOf throws otherwise. On the third level controls are passed over, as
    // collectControls lists them below, and so is anything that is not a bar.
    for (const auto& section : controller.getChildren()) {
        bars.push_back(barOf(*section));
        for (const auto& part : section->getChildren()) {
            bars.push_back(barOf(*part));
            for (const auto& column : part->getChildren())
                if (dynamic_cast<const AssignableWidgetBase*>(column.get()) == nullptr &&
                    dynamic_cast<const QWL::Bar*>(column.get()) != nullptr)
                    bars.push_back(barOf(*column));
        }
    }
    EXPECT_EQ(bars, (Ids{"PageFX 1 SubPanel1", "PageFXA 1 SubPanel2", "PageFXAButtons 16 SubPanel3",
                         "PageFXAKnobs 16 SubPanel3", "PageFXB 1 SubPanel2", "PageFXBKnobs 16 SubPanel3",
                         "PageFXBButtons 16 SubPanel3", "PageEncoder 16 SubPanel1", "PageEncoderUpper 1 SubPanel2",
                         "PageEncoderMiddle 1 SubPanel2", "PageEncoderLower 1 SubPanel2", "PageDeck 1 SubPanel",
                         "PageDeckA 1 SubPanel", "PageDeckAButtons1 16 SubPanel", "PageDeckAButtons2 16 SubPanel",
                         "PageDeckB 1 SubPanel", "PageDeckBButtons1 16 SubPanel", "PageDeckBButtons2 16 SubPanel"}));
    // Both dials carry the same id, so only their place in the row tells left from right. The
    // switch between them is not an assignable and does not appear among the 40 controls.
    EXPECT_EQ(childIds(at({"LoopFXPage", "PageController", "PageEncoder", "PageEncoderUpper"})),
              (Ids{"LoopFXDial", "ShiftButton", "LoopFXDial"}));
    EXPECT_EQ(childIds(at({"LoopFXPage", "PageController", "PageEncoder", "PageEncoderLower"})),
              (Ids{"LoopFXDial", "HotcueLabel", "LoopFXDial"}));

    Ids controls;
    // The expected rows add up to 40: 16 for the two effect units, 8 for the encoder section and
    // 16 for the two decks. "LoopFXKnob" occurs eight times as an id, so the control name is what
    // makes a row unique.
    collectControls(controller, controls);
    EXPECT_EQ(
        controls,
        (Ids{
            "PageFXAButtons ButtonFXA1 Left On button",        "PageFXAButtons ButtonFXA2 Left 1 button",
            "PageFXAButtons ButtonFXA3 Left 2 button",         "PageFXAButtons ButtonFXA4 Left 3 button",
            "PageFXAKnobs LoopFXKnob Left D/W dragger",        "PageFXAKnobs LoopFXKnob Left P1 dragger",
            "PageFXAKnobs LoopFXKnob Left P2 dragger",         "PageFXAKnobs LoopFXKnob Left P3 dragger",
            "PageFXBKnobs LoopFXKnob Right D/W dragger",       "PageFXBKnobs LoopFXKnob Right P1 dragger",
            "PageFXBKnobs LoopFXKnob Right P2 dragger",        "PageFXBKnobs LoopFXKnob Right P3 dragger",
            "PageFXBButtons ButtonFXB1 Right On button",       "PageFXBButtons ButtonFXB2 Right 1 button",
            "PageFXBButtons ButtonFXB3 Right 2 button",        "PageFXBButtons ButtonFXB4 Right 3 button",
            "PageEncoderUpper LoopFXDial Left Browse dragger", "PageEncoderUpper LoopFXDial Right Browse dragger",
            "PageEncoderMiddle BtnALeft Left FX 1 button",     "PageEncoderMiddle BtnARight Left FX 2 button",
            "PageEncoderMiddle BtnBLeft Right FX 1 button",    "PageEncoderMiddle BtnBRight Right FX 2 button",
            "PageEncoderLower LoopFXDial Left Size dragger",   "PageEncoderLower LoopFXDial Right Size dragger",
            "PageDeckAButtons1 ButtonDeckA1 Left In button",   "PageDeckAButtons1 ButtonDeckA3 Left < Beat button",
            "PageDeckAButtons1 ButtonDeckA5 Left Cue button",  "PageDeckAButtons1 ButtonDeckA7 Left Play button",
            "PageDeckAButtons2 ButtonDeckA2 Left Out button",  "PageDeckAButtons2 ButtonDeckA4 Left Beat > button",
            "PageDeckAButtons2 ButtonDeckA6 Left Cup button",  "PageDeckAButtons2 ButtonDeckA8 Left Sync button",
            "PageDeckBButtons1 ButtonDeckB1 Right In button",  "PageDeckBButtons1 ButtonDeckB3 Right < Beat button",
            "PageDeckBButtons1 ButtonDeckB5 Right Cue button", "PageDeckBButtons1 ButtonDeckB7 Right Play button",
            "PageDeckBButtons2 ButtonDeckB2 Right Out button", "PageDeckBButtons2 ButtonDeckB4 Right Beat > button",
            "PageDeckBButtons2 ButtonDeckB6 Right Cup button", "PageDeckBButtons2 ButtonDeckB8 Right Sync button",
        }));
    // One entry for each row above. The four encoder buttons checked next would each add an entry
    // if they were bound to widgets of their own.
    EXPECT_EQ(picture->pageSupportMap.size(), 40u);
    for (const char* unbound : {"BtnUpperA", "BtnUpperB", "BtnLowerA", "BtnLowerB"})
        EXPECT_EQ(picture->pageSupportMap.count(unbound), 0u) << unbound << " is reached through its encoder";
}

TEST_F(X1Picture, TheMenuShowsBasicUntilNamedAndAnEmptyNameAsUnnamed) {
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "Basic");
    picture->setPageName(0, "Shift");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "Shift");
    picture->setPageName(0, "");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "<unnamed>");
    // Page set 0 is the only one of the two asked for that has a widget; index 1 gives null rather
    // than an exception.
    EXPECT_EQ(picture->getPageWidget(0), picture->pageSelectionMenu);
    EXPECT_EQ(picture->getPageWidget(1), nullptr);
}

TEST_F(X1Picture, OnTheShiftPageTheSwitchIsMarkedAndClicksFlipBetweenTheTwoPages) {
    // Fatal, because the test selects page index 1 and needs a second page for that.
    ASSERT_GE(model().getPageCount(0), 2u);
    model().selectPage(0, 1);
    // The switch's state is read after updateLabels, which brings the picture in line with the
    // page selected in the model. The same pair of steps follows the first click.
    picture->updateLabels(0);
    QWL::Switcher& shift = *picture->shiftButton;
    EXPECT_TRUE(shift.isSelected());
    // Settling comes before the click so that the centre is taken from a finished layout.
    stage->settle();
    stage->click(PictureTesting::centreOf(shift));
    EXPECT_EQ(model().getSelectedPageIndex(0), 0u);
    picture->updateLabels(0);
    EXPECT_FALSE(shift.isSelected());
    stage->settle();
    // The second click starts from page 0, so together the two clicks cover both directions: 1 to
    // 0, then 0 to 1.
    stage->click(PictureTesting::centreOf(shift));
    EXPECT_EQ(model().getSelectedPageIndex(0), 1u);
}

TEST_F(X1Picture, AClickOnAnEncoderSelectsItWithItsButtonAsTheSecondAction) {
    // The link between an encoder and its button has to exist before the click, because the second
    // action read at the end depends on it. Without the links the test stops here.
    ASSERT_TRUE(model().initLinkedControls());
    QWL::Widget& upper = at({"LoopFXPage", "PageController", "PageEncoder", "PageEncoderUpper"});
    // Index 2 is the right-hand dial: the row holds dial, switch, dial, and the shared id could
    // not single it out.
    stage->click(PictureTesting::centreOf(*upper.getChildren()[2]));
    // The list holds the encoder alone. Its button is not a second selected control and is reached
    // only as action 1 of the selection.
    EXPECT_EQ(PictureTesting::selectedIds(model()), Ids{"Right Browse"});
    const QHL2::Assignment* second = model().getSelectedAssignment(0, 1);
    // Fatal, since the next line reads through the pointer.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, "BtnUpperB");
}

} // namespace
} // namespace OV

// The main window's content on the headless window system: the widget tree that the build makes, the inspector's
// tabs, the "Show all labels" switch, the controller selection and the selection frames over a test picture.

#include "MainWidgetTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/EditorOverlays.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/LinkLabel.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/InputState.h"

#include <gtest/gtest.h>

#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// The window's tree after the start (the first controller, a keyboard, selected: no MIDI lamps), without the scroll
// bars' parts. The keyboard's picture carries assignable areas, whose labels ask for the window's first layout
// pass during the start: the other pictures of the stack are inactive then and the template list is filled.
constexpr const char* kBuiltTree = R"tree(Stack Assignery current=0
  Bar MainWidget style=Group
    Bar ControllerPanel style=Panel
      Bar Header style=SubPanel
        ButtonMenu ControllerSelectionMenu style=LargeControllerSelectionStyle "Plenara Dirix S - 1"
        Switcher ConnectHWButton disabled "Connect" index=0
        Button SubmitButton hidden disabled "Submit Changes"
        Label Spacer style=Spacer ""
      Stack Controller current=0
        Bar PlenaraDirixSPanel style=Group
    Bar InspectorPanel style=Panel
      Stack InspectorHeaderStack current=0
        Bar InspectorHeader
          Splitter InspectorHeaderDummy style=Dummy hidden
          Bar MidiInOut inactive
            Label MidiInLabel "In"
            Label MidiInMeter ""
            Label MidiOutLabel "Out"
            Label MidiOutMeter ""
          Button OVButton "OV"
      Bar InspectorTabPanel style=Group
        Bar InspectorTabs
          Button TemplatesTabButton selected "Templates"
          Button PagesTabButton "Pages"
          Button AssignTabButton "Assign"
        Stack InspectorTabStack current=0
          Bar TemplatesBar
            Bar TemplatesPanel
              Vector<Bar> TemplateList
                Bar widgets
                  Bar generic_Bar_0 selected
                    Button LeftLabel disabled selected "1"
                    TextEdit RightEdit disabled selected
                Scrollbar scrollbar inactive
                Label draglabel hidden disabled free ""
              Bar TemplatesMenuPanel
                ButtonMenu TemplateEditMenu style=TemplateEditStyle "Edit"
                ButtonMenu TemplateFactoryMenu style=TemplateEditStyle disabled "Factory Templates"
            Label TemplatesFactoryIndicator inactive free "0"
            Bar TemplateProperties inactive
              Bar VeloCurveBar inactive
                Label VeloCurveLabel "Pad Velocity Curve"
                ButtonMenu VeloCurveEditMenu style=VeloCurveEditStyle "VeloCurve"
              Bar MidiPortBar inactive
                Label MidiPortLabel "MIDI Port"
                ButtonMenu MidiPortMenu style=MidiPortStyle "Internal"
              Bar TransportModeBar inactive
                Label TransportModeLabel "Host Transport Control"
                Switcher TransSwitch "" index=0
          Bar PagesPanelBackground inactive
            Bar PagesPanelLeft
              Bar PagesPanel
                Bar PagesHeader
                  Label PagesHeading "Pages"
                  Switcher EnablePagesButton inactive "" index=1
                Vector<Bar> PageList
                  Bar widgets
                  Scrollbar scrollbar
                  Label draglabel hidden disabled free ""
                Bar PageButtons
                  ButtonMenu PageEditMenu style=PageEditStyle "Edit"
                  Label ShiftModeLabel style=ShiftModeLabel inactive "Shift Mode"
                  ButtonMenu ShiftModeMenu style=ShiftModeStyle inactive "Gate"
              Bar PagesPanel inactive
                Bar PagesHeader
                  Label PagesHeading ""
                  Switcher EnablePagesButton "" index=0
                Vector<Bar> PageList
                  Bar widgets
                  Scrollbar scrollbar
                  Label draglabel hidden disabled free ""
                Bar PageButtons
                  ButtonMenu PageEditMenu style=PageEditStyle "Edit"
                  Label ShiftModeLabel style=ShiftModeLabel "Shift Mode"
                  ButtonMenu ShiftModeMenu style=ShiftModeStyle "Gate"
              Bar PagesPanel inactive
                Bar PagesHeader
                  Label PagesHeading ""
                  Switcher EnablePagesButton "" index=0
                Vector<Bar> PageList
                  Bar widgets
                  Scrollbar scrollbar
                  Label draglabel hidden disabled free ""
                Bar PageButtons
                  ButtonMenu PageEditMenu style=PageEditStyle "Edit"
                  Label ShiftModeLabel style=ShiftModeLabel "Shift Mode"
                  ButtonMenu ShiftModeMenu style=ShiftModeStyle "Gate"
              Bar PagesPanel inactive
                Bar PagesHeader
                  Label PagesHeading ""
                  Switcher EnablePagesButton "" index=0
                Vector<Bar> PageList
                  Bar widgets
                  Scrollbar scrollbar
                  Label draglabel hidden disabled free ""
                Bar PageButtons
                  ButtonMenu PageEditMenu style=PageEditStyle "Edit"
                  Label ShiftModeLabel style=ShiftModeLabel "Shift Mode"
                  ButtonMenu ShiftModeMenu style=ShiftModeStyle "Gate"
            Scrollbar ControllerScrollBar inactive
          Bar MidiAssignmentPanel inactive
            Bar AssignNamePanel
              Bar GroupHeader
                Label GroupPrefix "Page 1"
                Label CurrentGroup "Page 1"
              Bar PageColorPanel inactive hidden
                Bar ButtonColorMenu
                  Label Label style=LeftColumn "Color"
                  ButtonMenu ColorEditMenu style=ColorEditStyle ""
                Bar PageOptions inactive
                  Label PageOptionsLabel "MCU Mode"
                  Switcher WrapSwitch "" index=0
              Bar EditNamePanel
                Label ControlName "Knob 1"
                TextEdit NameEdit
            Bar ValueEditWidget
              Label TabLabel ""
              Bar AssignmentTabStack
                Bar AssignmentTab
                  Bar TypePanel
                    Bar MessageTypePanel
                      Label TypeLabel style=LeftColumn "Type"
                      ButtonMenu TypeMenu style=AssignMenuStyle "Control Change"
                  Bar ParameterPanel
                    Bar AssignChannel
                      Label Label style=LeftColumn "Channel"
                      DraggerableValueEdit Edit current=0
                        Dragger Dragger
                        TextEdit TextEdit
                      Label RightLabel ""
                    Bar Edit
                      Label Label style=LeftColumn "Number"
                      DraggerableValueEdit Edit current=0
                        Dragger Dragger
                        TextEdit TextEdit
                      Label RightLabel ""
                    Bar ControllerModePanel
                      Label KnobModeLabel style=LeftColumn "Mode"
                      ButtonMenu ControllerModeMenu style=AssignMenuStyle "Absolute"
                    Bar RangeEdit
                      Bar FirstRow
                        Label LeftLabel style=LeftColumn "Range"
                        Label MidLabel "From"
                        DraggerableValueEdit Edit current=0
                          Dragger Dragger
                          TextEdit TextEdit
                        Label RightLabel ""
                      Bar SecondRow
                        Label LeftLabel style=LeftColumn ""
                        Label MidLabel "To"
                        DraggerableValueEdit Edit current=0
                          Dragger Dragger
                          TextEdit TextEdit
                        Label RightLabel ""
                    Bar BipolarEdit
                      Label Label style=LeftColumn "Display"
                      ButtonMenu BipolarDisplayMenu style=AssignMenuStyle "Unipolar"
            Bar VisualPanel inactive hidden
    Bar ShowLabelsBar inactive free
      Switcher ShowLabelsSwitcher "Show all labels" index=1
    Scrollbar ControllerScrollBar inactive free
    Scrollbar ControllerHorizontalScrollBar inactive free
    Button AboutPanel inactive free ""
      Label AboutLabel disabled "2.8.2"
      Label AboutCopyright disabled "© 2026 Orvanta. All rights reserved."
)tree";

} // namespace

// Only the selected controller's picture is built with the window; another's is built when it is first selected,
// and kept for the next time.
TEST_F(MainWidgetTest, APictureIsBuiltWhenItsControllerIsFirstSelectedAndKept) {
    const QWL::Stack& stack = *widget->controllerStack;
    // The start selects controller 0, so its picture is the stack's one child. The later size
    // checks count from this 1.
    ASSERT_EQ(stack.getChildren().size(), 1u);
    const std::shared_ptr<QWL::Widget> first = stack.getChildren().front();
    // The last index stands for another controller. If the registry held one controller it would
    // be index 0 again, and the check for a second child would fail.
    const std::size_t other = manager->getControllerCount() - 1;
    widget->selectControllerByIndex(std::int32_t(other));
    settle();
    ASSERT_EQ(stack.getChildren().size(), 2u);
    const std::shared_ptr<QWL::Widget> made = stack.getChildren().back();
    // The picture's id in the stack is the controller's panel name, not its display name.
    EXPECT_EQ(made->getId(), GP::InternedString::fromString(manager->getController(other)->getPanelName()));
    EXPECT_EQ(stack.getCurrentIndex(), 1);
    // The selection goes away and comes back to show that the second visit adds no third child.
    // `first` and `made` hold the pictures by shared pointer, so neither address can be given to a
    // rebuilt widget and make the comparisons pass by chance.
    widget->selectControllerByIndex(0);
    settle();
    widget->selectControllerByIndex(std::int32_t(other));
    settle();
    ASSERT_EQ(stack.getChildren().size(), 2u);
    EXPECT_EQ(stack.getChildren().front(), first);
    EXPECT_EQ(stack.getChildren().back(), made);
}

// Compares one text dump with a literal, so an added, moved, renamed or restyled widget fails the
// test and shows up as a changed line. Properties that the dump does not print, such as scroll bar
// settings and flex indices, are checked one by one afterwards.
TEST_F(MainWidgetTest, TheBuildMakesTheTreeWithItsIdsStylesOrderAndStates) {
    // SetUp has already hidden the overlay of the start, so no overlay stands under MainWidget.
    // The dump comes before any click or selection, because both change the states it prints.
    EXPECT_EQ(dumpTree(*window->getRootWidget()), kBuiltTree);

    // The two scroll bars: the picture's steps by 8 and never shows its arrows, the page list's steps by 16.
    const QWL::Scrollbar& picture = *widget->controllerScrollBar;
    // The dump leaves out a scroll bar's parts, so the state of the arrows has to be asked for
    // here.
    EXPECT_FALSE(picture.getDecButton().isActive());
    EXPECT_FALSE(picture.getIncButton().isActive());
    EXPECT_FALSE(picture.isHideWhenFull());
    EXPECT_FALSE(picture.isDormantWhenFull());
    // The main widget holds the page list's bar weakly. The lock keeps it alive for this test, and
    // the null check has to come before the bar is used.
    const auto pages = widget->pageScrollBar.lock();
    ASSERT_NE(pages, nullptr);
    EXPECT_NE(pages.get(), &picture);
    // The viewport that scrolls the page sets is the same object as their parent bar, so the wheel
    // test further down can read the scroll offset from `pagesPanelLeft`.
    EXPECT_EQ(widget->pageViewport.lock(), widget->pagesPanelLeft);
    // The flex value is the index of a child, so it is compared with the looked-up index:
    // inserting a sibling before the panel must move both together. Here the inspector is the
    // flexible child and takes the width that the controller panel leaves.
    EXPECT_EQ(widget->getFlex(), widget->indexOfChild(widget->inspectorPanel.get()));
    EXPECT_EQ(widget->inspectorPanel->getFlex(), widget->inspectorPanel->indexOfChild(widget->inspectorTabPanel.get()));
    EXPECT_EQ(widget->inspectorTabPanel->getFlex(),
              widget->inspectorTabPanel->indexOfChild(widget->inspectorTabStack.get()));
    // Index 0 is PagesPanelLeft; the scroll bar beside it is child 1 and keeps its own width.
    EXPECT_EQ(widget->pagesPanelBackground->getFlex(), 0);
    EXPECT_EQ(widget->showLabelsBar->getSize().height, 24);
}

// Buttons and stack pages share one index: button 2 has to bring up child 2 of the inspector's tab
// stack. The clicks go through the window's pointer events, so hit testing is covered along with
// the tab switch.
TEST_F(MainWidgetTest, ATabButtonShowsItsPageAndSelectsOnlyItself) {
    struct Case {
        std::int32_t button;
        const char* page;
    };
    // The window starts on tab 0, so beginning with 2 makes the first click a real change. Ending
    // with 2 opens a page that was shown before and left.
    for (const Case& c : {Case{2, "MidiAssignmentPanel"}, Case{1, "PagesPanelBackground"}, Case{0, "TemplatesBar"},
                          Case{2, "MidiAssignmentPanel"}}) {
        SCOPED_TRACE(c.page);
        click(*widget->tabButtons[std::size_t(c.button)]);
        ASSERT_EQ(widget->currentTab(), c.button);
        const auto& shown = widget->inspectorTabStack->getChildren()[std::size_t(c.button)];
        EXPECT_EQ(shown->getId().view(), c.page);
        for (std::int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(widget->tabButtons[std::size_t(i)]->isSelected(), i == c.button) << i;
    }

    // A picture's request for the assignment shows "Assign" only while its button is enabled.
    click(*widget->tabButtons[0]);
    // Tab 0 is showing at this point, so a refused request can be told from an accepted one: the
    // index stays 0 instead of becoming 2.
    widget->tabButtons[2]->setEnabled(false);
    widget->showAssignTab();
    EXPECT_EQ(widget->currentTab(), 0);
    widget->tabButtons[2]->setEnabled(true);
    widget->showAssignTab();
    EXPECT_EQ(widget->currentTab(), 2);
}

// The model's flag is a plain field that sends no notice. The widget learns of it when the
// controller is selected or when `refreshTemplateOptions()` is called, and the test goes through
// both ways.
TEST_F(MainWidgetTest, PagesIsDisabledWhileTheFirstPageSetIsHiddenAndFallsBackToTemplates) {
    const int index = addTestController();
    test->model.firstPageSetVisible = false;
    // The test controller is registered but not yet selected, so the Pages tab still belongs to
    // the first controller and opens in spite of the flag set above.
    click(*widget->tabButtons[1]);
    ASSERT_EQ(widget->currentTab(), 1);

    // Selecting the controller while Pages is open is the case that matters: the tab has to be
    // disabled and also left, or the inspector would go on showing a page that its button can no
    // longer reach.
    manager->selectController(size_t(index));
    EXPECT_FALSE(widget->tabButtons[1]->isEffectivelyEnabled());
    EXPECT_EQ(widget->currentTab(), 0) << "back to \"Templates\"";
    EXPECT_TRUE(widget->tabButtons[0]->isSelected());
    click(*widget->tabButtons[1]);
    EXPECT_EQ(widget->currentTab(), 0) << "a disabled tab does not open";

    test->model.firstPageSetVisible = true;
    // The controller stays selected, so nothing else would make the widget ask the model again
    // whether page set 0 is visible.
    widget->refreshTemplateOptions();
    click(*widget->tabButtons[1]);
    EXPECT_EQ(widget->currentTab(), 1);
}

// Follows the preference through its three holders: the application's flag, the switch's index and
// the stored value. The picture's recorded calls show when it is told and when it is not.
TEST_F(MainWidgetTest, TheLabelsSwitchFollowsThePicturesSupportAndStoresThePreference) {
    const int index = addTestController();
    // Set before the selection, because that is when the picture's label support is taken over
    // into `labelsAvailable` and the switch's active state.
    test->picture->labels = true;
    manager->selectController(size_t(index));
    EXPECT_EQ(widget->controllerStack->getCurrentIndex(), widget->controllerStack->indexOf(test->picture.get()));
    EXPECT_TRUE(app().labelsAvailable);
    EXPECT_TRUE(widget->showLabelsBar->isActive());
    settle();
    // Throws away the calls that the selection and the layout made, so that the next `take()`
    // holds what the click caused and nothing else.
    test->picture->take();

    click(*widget->showLabelsSwitcher);
    EXPECT_FALSE(app().showAllLabels);
    // The switch starts at index 1 (all labels), as in the built tree, so one click brings it to
    // 0.
    EXPECT_EQ(widget->showLabelsSwitcher->getIndex(), 0);
    EXPECT_EQ(test->picture->take(), (std::vector<std::string>{"selected labels"}));
    // Both this start value and the default passed to the read are true, so false can come only
    // from a value that was really stored.
    bool stored = true;
    GP::registryGetBool("ShowAllLabels", true, stored, GP::kRegistryScopeUser);
    EXPECT_FALSE(stored) << "stored as soon as it changed";

    // The argument is the wanted state, not a request to flip it: false while the preference is
    // already false is no change, and the picture gets no call.
    app().toggleLabels(false);
    EXPECT_TRUE(test->picture->take().empty()) << "the preference holds the value already";
    app().toggleLabels(true);
    EXPECT_EQ(test->picture->take(), (std::vector<std::string>{"all labels"}));
    EXPECT_EQ(widget->showLabelsSwitcher->getIndex(), 1);

    // A picture without labels hides the switch and makes the menu's toggle unavailable.
    test->picture->labels = false;
    // The support flag is looked at again on a new selection, so the test leaves the controller
    // and comes back to it.
    manager->selectController(0);
    manager->selectController(size_t(index));
    EXPECT_FALSE(app().labelsAvailable);
    EXPECT_FALSE(widget->showLabelsBar->isActive());
    test->picture->take();
    // The preference is true here, set by the `toggleLabels(true)` above, so false would be a real
    // change. The silence that follows therefore comes from the missing label support and not from
    // an equal value.
    app().toggleLabels(false);
    EXPECT_TRUE(test->picture->take().empty()) << "a picture without labels is not told";
}

// The same `selectControllerByIndex()` call is made with the panel open and again after it is
// closed, so the open panel is the one difference between the refusal and the success.
TEST_F(MainWidgetTest, UnderTheAboutPanelAControllerIsNotSelected) {
    const int index = addTestController();
    IController* before = manager->getSelectedController();
    click(*widget->inspectorHeader->logoButton);
    ASSERT_TRUE(widget->aboutPanel->isActive());
    // The panel is placed freely over the main widget and gets its size in a layout pass, so its
    // measures are read after one.
    settle();
    EXPECT_EQ(widget->aboutPanel->getSize().width, widget->getSize().width);
    EXPECT_EQ(widget->aboutPanel->getSize().height, widget->getSize().height);

    widget->selectControllerByIndex(index);
    // The request is dropped rather than kept for later: the controller has to be asked for again
    // once the panel is closed.
    EXPECT_EQ(manager->getSelectedController(), before);

    click(*widget->aboutPanel);
    EXPECT_FALSE(widget->aboutPanel->isActive()) << "a click puts it away";
    widget->selectControllerByIndex(index);
    EXPECT_EQ(manager->getSelectedController(), test);
    EXPECT_EQ(widget->shownControllerWidget(), test->picture.get());
}

// Frame i belongs to the i-th name of the selection. The frames are labels added to the picture
// itself, kept in `selectionFrames` and hidden when they are not needed, so the vector does not
// shrink with a smaller selection.
TEST_F(MainWidgetTest, SelectionFramesSurroundEachControlGrownBy2AndAreReused) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    settle();
    TestPicture& picture = *test->picture;
    // The rectangles are given as left, top, right, bottom in the picture's own coordinates. Pad1
    // is 40 by 20 at (10, 20); grown by 2 on each side it becomes 44 by 24 at (8, 18).
    picture.labelRects = {{"Pad1", {10, 20, 50, 40}}, {"Knob1", {100, 5, 130, 35}}, {"Fader1", {0, 0, 8, 60}}};
    // Fader1 asks for both a frame and a mark. The other two controls are framed without being
    // marked.
    picture.framedAndMarked = {"Fader1"};
    // Drops the calls made by the selection of the controller, so that the exact list compared
    // below starts empty.
    picture.take();

    widget->showSelection({"Pad1", "Knob1", "Fader1"});
    ASSERT_EQ(widget->selectionFrames.size(), 3u);
    struct Frame {
        QWL::Point position;
        QWL::Size size;
    };
    // Fader1 touches the picture's corner, so its frame starts at -2: the growth is not clipped to
    // the picture. Its size is 8 + 4 by 60 + 4.
    const Frame expected[] = {{{8, 18}, {44, 24}}, {{98, 3}, {34, 34}}, {{-2, -2}, {12, 64}}};
    for (std::size_t i = 0; i < 3; ++i) {
        const QWL::Label& frame = *widget->selectionFrames[i];
        SCOPED_TRACE(i);
        // The frame has to be a child of the picture for its position to count from the same
        // origin as the label rectangles, and to move with the picture when it scrolls.
        EXPECT_EQ(frame.getParent(), &picture);
        EXPECT_EQ(frame.getId().view(), "SelectionWidget");
        EXPECT_EQ(frame.getStyleName().view(), "SubPanel");
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(frame.getPosition().x, expected[i].position.x);
        EXPECT_EQ(frame.getPosition().y, expected[i].position.y);
        EXPECT_EQ(frame.getSize(), expected[i].size);
    }
    // The order is part of the check: the old marks are cleared before the new ones are set,
    // otherwise the clearing would wipe out the mark just made.
    EXPECT_EQ(picture.take(), (std::vector<std::string>{"clear marks", "mark Fader1"}));
    // The picture is a bar: its layout leaves the frames where they were put.
    settle();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(widget->selectionFrames[i]->getPosition().x, expected[i].position.x);
        EXPECT_EQ(widget->selectionFrames[i]->getPosition().y, expected[i].position.y);
        EXPECT_EQ(widget->selectionFrames[i]->getSize(), expected[i].size);
    }

    // The next selection reuses the first frame, hides the others and only marks a control that is not framed.
    const QWL::Label* first = widget->selectionFrames[0].get();
    // A name in `marksOnly` makes `framesSelection()` answer false, so the control is to be marked
    // and left without a frame.
    picture.marksOnly = {"Knob1"};
    widget->showSelection({"Pad1", "Knob1"});
    // Still three frames for two names, since frames that are not needed stay in the vector for a
    // later, larger selection.
    ASSERT_EQ(widget->selectionFrames.size(), 3u);
    EXPECT_EQ(widget->selectionFrames[0].get(), first);
    EXPECT_TRUE(widget->selectionFrames[0]->isVisible());
    // Knob1 keeps its slot 1 although it has no frame: slots follow the selection's order and do
    // not close up around unframed controls.
    EXPECT_FALSE(widget->selectionFrames[1]->isVisible()) << "Knob1 is marked, not framed";
    EXPECT_FALSE(widget->selectionFrames[2]->isVisible());
    EXPECT_EQ(picture.take(), (std::vector<std::string>{"clear marks", "mark Knob1"}));
    // Counts the frames among the picture's children as well, because a frame added a second time
    // would leave the vector's size at 3.
    std::size_t framesInPicture = 0;
    for (const auto& child : picture.getChildren())
        framesInPicture += child->getId().view() == "SelectionWidget" ? 1 : 0;
    EXPECT_EQ(framesInPicture, 3u) << "each frame was moved, not added twice";
}

// Drives the fit of the window from the picture's width. The wanted window width is the picture,
// or 792 if that is more, plus 24 and 450. The work area caps it, and 1266 is its lower limit even
// when the work area is narrower.
TEST_F(MainWidgetTest, ThePanelTakesThePicturesWidthTheWindowGrowsWithinTheWorkAreaAndANarrowPictureIsCentred) {
    // The window's margins and gap, and the inspector's least width: 1266 = 24 + 792 + 450.
    const std::int32_t chrome = widget->getMargin().left + widget->getMargin().right + widget->getSpacing();
    // Guards the numbers of the table: if the style sheet's margins or the gap change, this stops
    // the test at once instead of failing in case after case.
    ASSERT_EQ(chrome + 792 + 450, 1266);
    struct Case {
        std::int32_t workWidth;
        std::int32_t pictureWidth;
        std::int32_t windowWidth;
        std::int32_t panelWidth;
        std::int32_t pictureLeft; // within the stack
    };
    // Worked through for the first line: 1045 + 24 + 450 = 1519, which is under 1920, so the panel
    // gets the full 1045. For the 1700 picture the sum is 2174, the window stops at 1920, and the
    // panel gets 1920 - 24 - 450 = 1446.
    const Case cases[] = {
        {1920, 1045, 1519, 1045, 0}, // the keyboard: seen whole beside the inspector
        {1920, 1031, 1505, 1031, 0}, // the S5
        {1920, 792, 1266, 792, 0},
        {1920, 358, 1266, 792, (792 - 358) / 2}, // the S2, in the middle of the panel
        {1920, 1700, 1920, 1920 - 24 - 450, 0},  // wider than the screen allows: the inspector keeps its width
        {1280, 1045, 1280, 1280 - 24 - 450, 0},  // a small work area: the window is as wide as it
        {1024, 1045, 1266, 792, 0},              // narrower than 1266: the window keeps 1266
        {1920, 0, 1266, 792, 0},                 // a picture the sheet gives no size: the panel's least breadth
    };
    const int index = addTestController();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.workWidth) + " wide, picture " + std::to_string(c.pictureWidth));
        // The work area has to be in place before the controller is selected, since the fit that
        // follows measures against it. The window keeps its size from the case before, so the
        // table also checks that it shrinks, as from 1920 to 1280 and then to 1266.
        setWorkArea({0, 0, c.workWidth, 1000});
        test->picture->resize({c.pictureWidth, 400});
        // The picture was resized while its controller may still be selected. Going to controller
        // 0 and back makes the widget fit the window to the new size.
        manager->selectController(0);
        manager->selectController(size_t(index));
        settle();
        // The first call can resize the window and lay its content out again. The second gives the
        // layout a further pass, so that the measures below are read from a settled state.
        settle();
        ASSERT_EQ(widget->inspectorPanel->getMinimumSize().width, 450);
        EXPECT_EQ(window->size(UIA::kRectClient).width, c.windowWidth);
        EXPECT_EQ(widget->controllerPanel->getSize().width, c.panelWidth);
        // The inspector gets what is left, which comes to its least width of 450 in each case of
        // the table, for example 1519 - 24 - 1045.
        EXPECT_EQ(widget->inspectorPanel->getSize().width, c.windowWidth - chrome - c.panelWidth);
        EXPECT_EQ(test->picture->getAbsoluteRect().left - widget->controllerStack->getAbsoluteRect().left,
                  c.pictureLeft);
        // A picture with a width keeps it, even when the panel shows just a part of it. With width
        // 0 it is stretched to the stack instead.
        EXPECT_EQ(test->picture->getSize().width,
                  c.pictureWidth > 0 ? c.pictureWidth : widget->controllerStack->getSize().width);
        expectSwitchAtTheHeadersRightEnd();
    }
}

// A picture wider than the window lets the panel show it: a horizontal bar along the foot of the panel, below the
// picture, reaches its right edge; the wheel with Shift scrolls it across, the plain wheel leaves it alone.
TEST_F(MainWidgetTest, APictureWiderThanThePanelScrollsAcrossWithItsBarAndTheWheelWithShift) {
    setWorkArea({0, 0, 1280, 1000});
    const int index = addTestController();
    test->picture->resize({1045, 400});
    manager->selectController(0);
    manager->selectController(size_t(index));
    settle();
    settle();
    // With the 1280-pixel work area this is 1280 - 24 - 450 = 806, as in the table of the test
    // before.
    const std::int32_t panelWidth = widget->controllerPanel->getSize().width;
    ASSERT_LT(panelWidth, 1045) << "the panel shows part of the picture";
    QWL::Scrollbar& across = *widget->controllerHorizontalScrollBar;
    ASSERT_TRUE(across.isActive() && across.isVisible());
    // The horizontal bar takes some of the height under the picture. The vertical bar staying away
    // shows that this loss was allowed for and did not make the picture too tall.
    EXPECT_FALSE(widget->controllerScrollBar->isActive()) << "the picture fits down, above the bar";

    // Along the foot, below the picture, as long as the panel shows the stack; its range the picture's width.
    const QWL::Rect bar = across.getAbsoluteRect();
    const QWL::Rect stack = widget->controllerStack->getAbsoluteRect();
    EXPECT_EQ(bar.left, stack.left);
    // The end is counted from the panel's width and not taken from the stack's right edge, because
    // the stack may reach past the visible panel when its picture is wider.
    EXPECT_EQ(bar.right, stack.left + panelWidth);
    EXPECT_GE(bar.top, test->picture->getAbsoluteRect().bottom) << "the bar covers none of the picture";
    EXPECT_EQ(across.getTotal(), 1045);
    // The page is the visible width and the total the picture's, so the last position is the
    // difference: 1045 - 806 = 239.
    EXPECT_EQ(across.getPage(), bar.right - bar.left);

    // The wheel with Shift over the picture moves it 8 pixels a notch; the plain wheel does not move it.
    const QWL::Rect shown = test->picture->getAbsoluteRect();
    const QWL::Point over{shown.left + 16, shown.top + 16};
    settle();
    // `wheelAt()` sends no modifiers, so the events are made by hand here. The pointer move goes
    // first, as it does there, to put the pointer over the picture before the wheel turns.
    UIA::MouseEventData move{over.x, over.y, 0, 0, 0};
    window->onEvent(UIA::kPointerMoveEventCode, &move);
    // A negative delta scrolls forward, to higher positions, which is why `wheelAt()` negates its
    // notches as well. Three notches of 8 give position 24.
    UIA::MouseWheelEventData shifted{over.x, over.y, UIA::kModifierShift, -3 * UIA::kWheelStep, 0};
    window->onEvent(UIA::kWheelEventCode, &shifted);
    EXPECT_EQ(across.getPosition(), 24);
    // The stack scrolls by a negative offset of its content, so position 24 appears as -24.
    EXPECT_EQ(widget->controllerStack->getReservedSpace().x, -24);
    wheelAt(over, 2);
    EXPECT_EQ(across.getPosition(), 24) << "the plain wheel scrolls down only";

    // The bar's end shows the picture's right edge at the panel's.
    across.setPosition(across.getTotal() - across.getPage(), true);
    settle();
    // At position 239 the right edge of the 1045-pixel picture lies 806 from the stack's left,
    // exactly where the bar ends.
    EXPECT_EQ(test->picture->getAbsoluteRect().right, bar.right);

    // A picture that fits: the bar goes and the next picture starts at its left edge.
    test->picture->resize(TestPicture::kSize);
    // The bar still stands at its end here, so the new selection has a real offset to take back.
    manager->selectController(0);
    manager->selectController(size_t(index));
    settle();
    EXPECT_FALSE(across.isActive());
    // An offset left over from the wide picture would keep the next one shifted to the left, with
    // no bar to bring it back.
    EXPECT_EQ(widget->controllerStack->getReservedSpace().x, 0);
}

// Goes through one picture that fits and one that is too tall on the same small work area, then
// back again, so the vertical bar is seen to come, to scroll and to go.
TEST_F(MainWidgetTest, TheWindowFitsThePictureWithin1266PixelsOnANarrowWorkAreaAndScrollsATallOne) {
    setWorkArea({0, 0, 1024, 740});
    const int index = addTestController();
    manager->selectController(size_t(index));
    settle();
    // The frame size includes the frame and the menu bar, the client size does not. Their
    // difference is needed below, because the work area limits the whole window and not just its
    // client area.
    const UIA::WindowSize client = window->size(UIA::kRectClient);
    const UIA::WindowSize frame = window->size(UIA::kRectFrame);
    EXPECT_EQ(client.width, 1266) << "a 1024-pixel work area still gives the full width";
    const std::int32_t panel = widget->controllerPanel->getSize().height;
    // Nothing is added between the two: the panel is exactly the header's height plus the
    // picture's 400 pixels.
    EXPECT_EQ(panel, widget->header->getSize().height + TestPicture::kSize.height);
    EXPECT_EQ(client.height, panel + widget->getMargin().top + widget->getMargin().bottom);
    EXPECT_GE(widget->controllerPanel->getSize().width, TestPicture::kSize.width);
    EXPECT_FALSE(widget->controllerScrollBar->isActive()) << "the picture fits";
    expectSwitchAtTheHeadersRightEnd();

    // A picture taller than the work area: the window takes the room there is, the scroll bar the visible part.
    test->picture->resize({600, 1200});
    manager->selectController(0);
    manager->selectController(size_t(index));
    settle();
    const UIA::WindowSize tall = window->size(UIA::kRectClient);
    // The outer window fills the 740 pixels, so the client area is smaller than that by the frame
    // and the menu bar.
    EXPECT_EQ(tall.height, 740 - (frame.height - client.height));
    const QWL::Scrollbar& bar = *widget->controllerScrollBar;
    ASSERT_TRUE(bar.isActive());
    // Down the stack's right edge, from its top to the client area's foot less the margins below the stack.
    const QWL::Rect stack = widget->controllerStack->getAbsoluteRect();
    const QWL::Rect track = bar.getAbsoluteRect();
    // The stack keeps its full height and runs on below the window, so its own height cannot serve
    // as the page. The visible part is worked out from the client area's foot instead.
    const std::int32_t visible =
        tall.height - widget->getMargin().bottom - widget->controllerPanel->getMargin().bottom - stack.top;
    EXPECT_EQ(track.top, stack.top);
    EXPECT_EQ(track.right, stack.right);
    EXPECT_EQ(bar.getSize().height, visible);
    EXPECT_EQ(bar.getTotal(), widget->controllerStack->getSize().height);
    // The total is the stack's height, which has to cover the 1200-pixel picture; with less, the
    // picture's foot could not be scrolled into view.
    EXPECT_GE(bar.getTotal(), 1200);
    EXPECT_EQ(bar.getPage(), visible);
    // The bar is placed freely over the stack's right edge. A sibling with an equal or higher
    // z-index could cover it there and take its clicks.
    for (const auto& sibling : widget->getChildren()) {
        if (sibling.get() != &bar) {
            EXPECT_GT(bar.getZIndex(), sibling->getZIndex()) << "in front of " << sibling->getId().view();
        }
    }

    // The wheel over the picture's visible top scrolls it by 8 a notch; the stack's content follows the bar.
    const QWL::Rect shown = test->picture->getAbsoluteRect();
    // `wheel()` aims at the middle of its target, which for a picture this tall may lie below the
    // window's foot, so a point near the visible top is used. The scroll is 3 notches of 8.
    wheelAt({shown.left + 16, shown.top + 16}, 3);
    EXPECT_EQ(bar.getPosition(), 24);
    EXPECT_EQ(widget->controllerStack->getReservedSpace().y, -24);

    // Back to a picture that fits: the bar goes.
    test->picture->resize(TestPicture::kSize);
    manager->selectController(0);
    manager->selectController(size_t(index));
    // Read before `settle()` on purpose: the selection itself puts the offset back and does not
    // wait for a layout pass. The bar, in contrast, is checked after one.
    EXPECT_EQ(widget->controllerStack->getReservedSpace().y, 0) << "a new selection starts at the top";
    settle();
    EXPECT_FALSE(widget->controllerScrollBar->isActive());
}

// A picture a little taller than the room the work area leaves the client area, though not taller than the whole
// window with its frame and menu bar: it scrolls, and a resize of the window (which the window system reports after
// the fit, and whenever the user resizes it) keeps its scroll bar where the user left it.
TEST_F(MainWidgetTest, APictureJustTallerThanTheClientAreaKeepsItsScrollBarWhenTheWindowIsResized) {
    setWorkArea({0, 0, 1024, 740});
    const int index = addTestController();
    manager->selectController(size_t(index));
    settle();
    const UIA::WindowSize client = window->size(UIA::kRectClient);
    const UIA::WindowSize frame = window->size(UIA::kRectFrame);
    const std::int32_t chrome = frame.height - client.height;
    // A difference of at least 2 makes `chrome / 2` below at least 1, so the picture is really
    // taller than the room it gets.
    ASSERT_GT(chrome, 1) << "the window has a frame or a menu bar above its client area";
    // The tallest picture that needs no scrolling: the largest possible client height less the
    // main widget's margins and the device header.
    const std::int32_t room =
        740 - chrome - widget->getMargin().top - widget->getMargin().bottom - widget->header->getSize().height;
    // Picks a height between two limits. With a difference of 40, say, the picture is 20 pixels
    // too tall for the client area, yet a check against the whole window's height would take it as
    // fitting.
    test->picture->resize({600, room + chrome / 2});
    manager->selectController(0);
    manager->selectController(size_t(index));
    settle();
    ASSERT_EQ(window->size(UIA::kRectClient).height, 740 - chrome) << "the window takes the room there is";
    ASSERT_TRUE(widget->controllerScrollBar->isActive());

    // At the bar's end the picture's foot is in view, and stays there through a resize.
    QWL::Scrollbar& bar = *widget->controllerScrollBar;
    // The last valid position, at which the page ends exactly at the total.
    const std::int32_t end = bar.getTotal() - bar.getPage();
    ASSERT_GT(end, 0);
    bar.setPosition(end, true);
    settle();
    std::int32_t state = 0;
    // The headless window system sends no size notice, so the test sends it. The window's size has
    // not changed, which is why the bar's state and position must come through untouched.
    window->onEvent(UIA::kSizeChangedEventCode, &state);
    // Checked straight after the notice and again after the layout, because either step could
    // wrongly decide that the picture fits.
    EXPECT_TRUE(bar.isActive()) << "the picture's foot lies below the client area";
    settle();
    ASSERT_TRUE(bar.isActive());
    EXPECT_EQ(bar.getPosition(), end) << "the resize kept the scroll position";
    EXPECT_LE(test->picture->getAbsoluteRect().bottom, window->size(UIA::kRectClient).height);
}

// The test picture fits its panel, so the page list's bar is the one bar the wheel could move. The
// wheel is turned once over the list and once over a tab button outside it.
TEST_F(MainWidgetTest, TheWheelReachesThePageSetsOnlyOverTheirListWhileThePictureHasNoScrollBar) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    // The Pages tab has to be open, or the list would be out of layout and the wheel would not
    // reach it.
    click(*widget->tabButtons[1]);
    // Four page sets of 300 pixels in a shorter viewport, in place of the page-set panels.
    widget->pagesPanelLeft->removeAllChildren();
    // The old panels have to leave both the viewport's children and this list, and the new ones
    // join both below, so that the two go on describing the same page sets.
    widget->pageSetPanels.clear();
    std::vector<std::shared_ptr<QWL::Bar>> panels;
    for (int i = 0; i < 4; ++i) {
        auto panel = std::make_shared<QWL::Bar>();
        panel->initBar(QWL::kDirectionTopToBottom, nullptr);
        // The least size is set along with the size so that the layout cannot squeeze the panels
        // into the viewport, which would leave nothing to scroll.
        panel->setMinimumSize({100, 300});
        panel->setSize({100, 300});
        widget->pagesPanelLeft->addChild(panel, "PagesPanel");
        widget->pageSetPanels.push_back(panel);
        panels.push_back(panel);
    }
    settle();
    settle();
    const auto bar = widget->pageScrollBar.lock();
    ASSERT_TRUE(bar->isActive());
    EXPECT_EQ(bar->getTotal(), widget->contentLength());
    // Five gaps for four panels: one before the first, three between them and one after the last.
    EXPECT_EQ(widget->contentLength(), 5 * widget->pagesPanelLeft->getSpacing() + 4 * 300);
    EXPECT_EQ(bar->getPage(), widget->pagesPanelLeft->getSize().height);

    wheel(*panels[0], 2);
    // Two notches of 16 make 32, twice the step of the picture's bar.
    EXPECT_EQ(bar->getPosition(), 32) << "16 a notch";
    EXPECT_EQ(widget->pagesPanelLeft->getReservedSpace().y, -32);
    wheel(*widget->tabButtons[0], 2);
    EXPECT_EQ(bar->getPosition(), 32) << "outside the list the wheel goes to the parents";

    // Panels that leave layout shorten the list; once it fits, the list goes back to its origin.
    for (int i = 1; i < 4; ++i)
        panels[std::size_t(i)]->setActive(false);
    // One panel of 300 pixels is left in layout, which fits the viewport. The offset of -32 has to
    // be taken back with the bar, or the panel would stay shifted up with no way to reach its top.
    settle();
    settle();
    EXPECT_FALSE(bar->isActive());
    EXPECT_EQ(widget->pagesPanelLeft->getReservedSpace().y, 0);
}

TEST_F(MainWidgetTest, AVersionWiderThan250PixelsEndsInAnEllipsis) {
    const QWL::Label& label = *widget->aboutLabel;
    // A text that fits comes back unchanged, without dots.
    EXPECT_EQ(MainWidget::fitVersionText(label, "2.8.2"), "2.8.2");
    const std::string wide(200, '8');
    const std::string shown = MainWidget::fitVersionText(label, wide);
    // More than three characters means that some of the version is left before the dots. It also
    // keeps the start index of the `substr()` below from wrapping around.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_LT(shown.size(), wide.size());
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The limit holds for the whole result, dots included, measured in the label's own font.
    EXPECT_LE(label.getFont()->textWidth(shown), MainWidget::kVersionWidth);
}

TEST_F(MainWidgetTest, AResizeOfTheWindowRechecksThePicturesScrollBar) {
    setWorkArea({0, 0, 1024, 740});
    const int index = addTestController();
    // The size is set before the controller is first selected, so one selection is enough to fit
    // it. 900 pixels are more than the 740-pixel work area can show.
    test->picture->resize({600, 900});
    manager->selectController(size_t(index));
    settle();
    ASSERT_TRUE(widget->controllerScrollBar->isActive());
    // A larger screen, the window made tall enough for the whole picture: the scroll bar goes.
    setWorkArea({0, 0, 1920, 1080});
    window->setSize({1266, 1000}, UIA::kRectClient);
    // Makes sure the window took the height as asked. Were it held to less, the bar could rightly
    // stay and the check below would say nothing.
    ASSERT_EQ(window->size(UIA::kRectClient).height, 1000);
    std::int32_t state = 0;
    window->onEvent(UIA::kSizeChangedEventCode, &state);
    // No `settle()` comes in between: the handler of the size notice has to recheck the bar by
    // itself.
    EXPECT_FALSE(widget->controllerScrollBar->isActive());
}

// Changes go through the model and the panel's own commit handler, and nothing here refreshes the
// panel or the picture by hand. What the checks see has therefore arrived through the connections
// made in `addTestController()`.
TEST_F(MainWidgetTest, TheAssignTabFollowsTheSelectionAndThePictureFollowsRenames) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    settle();
    // The first button of the test family's default template.
    struct FirstButton : QHL2::AssignmentModifier {
        // The visitor is called for assignment after assignment. The test for an empty id keeps
        // the first button found and passes over the later ones.
        void visit(QHL2::Assignment& a) override {
            if (id.empty() && a.kind == QHL2::KindButton)
                id = a.id;
        }
        std::string id;
    } button;
    test->model.getMapHandler().forEachAssignment(button);
    // Without a button in the template the selection below would be made with an empty id and
    // would test nothing.
    ASSERT_FALSE(button.id.empty());
    AssignableOptions options;
    // The test picture has no controls of its own, so one assignable area is made for the button.
    // It has to exist before the rename, since its label is where the new name is looked for.
    const auto assignable = AssignableWidgetBase::create(*test->picture, test->picture, button.id, "Button", options);

    MidiAssignmentPanel& panel = *widget->midiAssignmentPanel;
    test->model.selectControl(button.id);
    EXPECT_EQ(panel.getControlName().getText(), MidiAssignmentPanel::formatControlName(test->model.getSelectionName()));
    // The menus are indexed below, so an empty list has to stop the test here.
    ASSERT_FALSE(panel.getTypeMenus().empty());
    // The type menu names the button's message type, or "Off" for a disabled button.
    const bool enabled = test->model.getSelectedEnabledState(0).value != 0;
    // The enabled state goes before the message type: a disabled button reads "Off" whatever type
    // it holds.
    EXPECT_EQ(panel.getTypeMenus()[0]->getText(),
              enabled ? panel.messageTypeName(test->model.getSelectedMessageTypeState(0).value) : "Off");

    // A rename through the name field (scope 0) reaches the picture's label without a rebuild.
    const uint64_t rebuilds = panel.getRebuildCount();
    // A rebuild would replace the name field while the user is working in it, so the count is
    // compared before and after the commit.
    panel.onNameCommitted("Renamed");
    EXPECT_EQ(panel.getRebuildCount(), rebuilds);
    const auto label = std::static_pointer_cast<AssignableWidgetBase>(assignable->getWidget())->getLabelEditor();
    EXPECT_EQ(label->getTextEdit().getText(), "Renamed");
    EXPECT_EQ(panel.getNameEdit().getText(), "Renamed");
    // Emptying the selection shows "(none)".
    test->model.clearSelection();
    EXPECT_EQ(panel.getControlName().getText(), "(none)");
}

TEST_F(MainWidgetTest, ARebuildDuringAValueDragEndsTheDragFirst) {
    MidiAssignmentPanel& panel = *widget->midiAssignmentPanel;
    // Setting the flag stands for a drag in progress; no pointer events are needed.
    window->valueDragActive = true;
    panel.refresh();
    // The rebuild replaces the value fields, so a drag that went on would refer to a field that is
    // gone.
    EXPECT_FALSE(window->valueDragActive);
}

TEST_F(MainWidgetTest, LongControlNamesAreShortenedInTheMiddle) {
    settle();
    const QWL::Label& name = widget->midiAssignmentPanel->getControlName();
    UIA::Font* font = name.getFont();
    ASSERT_NE(font, nullptr);
    // The shortening is a function stored in the label's drawer, and it is called directly with a
    // chosen width instead of through painting. The drawer is reached here without const, hence
    // the cast; nothing is changed through it.
    const auto& fit = const_cast<QWL::Label&>(name).getPanelDrawer().textTransformer;
    ASSERT_TRUE(fit);
    const std::string wide = "ButtonWithAVeryLongNameThatEndsInTwelve12";
    const std::string shown = fit(wide, *font, 80);
    EXPECT_LT(shown.size(), wide.size());
    // The cut lies in the middle, so the number at the end, which tells similar controls apart,
    // stays readable. The two checks below look at both ends.
    EXPECT_NE(shown.find(".."), std::string::npos);
    EXPECT_EQ(shown.substr(0, 2), "Bu");
    EXPECT_EQ(shown.substr(shown.size() - 2), "12");
    EXPECT_EQ(fit("Pad 1", *font, 200), "Pad 1");
}

TEST_F(MainWidgetTest, TheServiceErrorCoversTheMainWidgetAndASecondOverlayWaitsUntilTheFirstIsHidden) {
    // SetUp hides this overlay so that it does not cover the other tests' clicks, and keeps a
    // pointer to it for this one.
    ASSERT_NE(startErrorOverlay, nullptr) << "the start without the service showed it";
    // The background reads "inactive" because the overlay has already been hidden. Its content is
    // still whole, since the fixture holds a reference.
    EXPECT_EQ(dumpTree(*startErrorOverlay),
              R"(Bar ControllerWidgetOverlayBackground style=ControllerWidgetOverlayBar inactive free
  Bar ErrorWidgetOverlay style=Overlay free
    Label OverlayTitle "Error"
    Bar OverlayMessage style=MessageBar
      MultilineLabel OverlayBody
      MultilineLabel OverlayBody
    Label OverlayLink "Read more..."
    Bar OverlayButtonBar style=ButtonBar
      Button OverlayButton "Close"
)");
    // The background's first child is the overlay, and its child 2 is OverlayLink, after the title
    // and the message, as the dump above shows.
    const auto& link = static_cast<LinkLabel&>(*startErrorOverlay->getChildren().front()->getChildren()[2]);
    // `rfind` with start position 0 can match only at the beginning, so this checks the prefix and
    // leaves the rest of the address open.
    EXPECT_EQ(link.getLink().rfind("https://www.orvanta.example/", 0), 0u) << link.getLink();

    auto first = std::make_shared<IModalOverlay>();
    first->addCheckboxBar("Close", {}, true);
    auto second = std::make_shared<IModalOverlay>();
    second->addCheckboxBar("Close", {}, true);
    widget->showErrorOverlay(first);
    widget->showErrorOverlay(second);
    settle();
    ASSERT_TRUE(widget->isErrorOverlayShown());
    // The second overlay is not queued. After the first has been closed nothing is shown until
    // `showErrorOverlay()` is called with the second again, as happens below.
    EXPECT_EQ(widget->errorOverlay->getChildren().front(), first) << "the second waits";
    EXPECT_EQ(widget->errorOverlay->getSize(), widget->getSize());
    const QWL::Widget& content = *first;
    // The content is centred within the background, which covers the whole main widget.
    EXPECT_EQ(content.getPosition().x, (widget->getSize().width - content.getSize().width) / 2);
    EXPECT_EQ(content.getPosition().y, (widget->getSize().height - content.getSize().height) / 2);

    // "Close" without a callback removes the overlay and frees it.
    const std::weak_ptr<QWL::Widget> gone = first;
    QWL::Widget& close = *first->buttonBar->getChildren().front();
    // Gives up the test's own reference before the click, so that the widget tree holds the last
    // one and `gone` can show that closing frees the overlay. `close` belongs to that overlay and
    // must not be used after the click.
    first.reset();
    click(close);
    EXPECT_FALSE(widget->isErrorOverlayShown());
    EXPECT_TRUE(gone.expired());
    widget->showErrorOverlay(second);
    EXPECT_TRUE(widget->isErrorOverlayShown());
    widget->hideErrorOverlay();
    // Hiding again when no overlay is shown has to do no harm.
    widget->hideErrorOverlay();
    EXPECT_FALSE(widget->isErrorOverlayShown());
}

TEST_F(MainWidgetTest, ALongLinkTargetIsCutToTheLabelsWidthLess20Pixels) {
    auto link = std::make_shared<LinkLabel>();
    // No text is set yet, so the label falls back to showing its target, cut to fit, while
    // `getLink()` keeps the full address.
    link->setLink("https://www.orvanta.example/help/articles/a/rather/long/path/to/usage-data-tracking");
    // Placed freely, so that the main widget's layout does not stretch the label and the 160
    // pixels hold.
    link->setFreePosition(true);
    link->setMinimumSize({160, 20});
    link->setSize({160, 20});
    widget->addChild(link, "OverlayLink");
    settle();
    const std::string shown = link->shownText();
    EXPECT_NE(shown, link->getLink());
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    // The 20 pixels are kept free inside the label's width, which leaves 140 for the shortened
    // text.
    EXPECT_LE(link->getFont()->textWidth(shown), 160 - 20);
    link->setText("Read more...");
    // A text of its own takes the target's place, and this one is shown without being cut.
    EXPECT_EQ(link->shownText(), "Read more...");
}

// Takes away the reasons for refusing one after the other: first the controller is not selected,
// then there may be no template. After that both answers are given.
TEST_F(MainWidgetTest, TheStandaloneQuestionNeedsATemplateAndAPictureAndOnlyYesStoresIt) {
    const int index = addTestController();
    showStandaloneDefaultPrompt(*widget);
    EXPECT_FALSE(test->picture->isOverlayShown()) << "not the selected controller";
    manager->selectController(size_t(index));
    // Whether the model starts with a template is left open. If it has none, the refusal is
    // checked and a template added; either way the question can be asked afterwards.
    if (test->model.getTemplateCount() == 0) {
        showStandaloneDefaultPrompt(*widget);
        EXPECT_FALSE(test->picture->isOverlayShown()) << "no template";
        test->model.addTemplate("Template 1");
    }
    ASSERT_LT(test->model.getSelectedTemplateIndex(), test->model.getTemplateCount());

    struct Case {
        std::size_t button; // from the right edge
        int stored;
    };
    // "No" goes first because the model's counter is not reset between the cases: it must still be
    // 0 after "No" and reach 1 with "Yes".
    for (const Case& c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.button);
        showStandaloneDefaultPrompt(*widget);
        ASSERT_TRUE(test->picture->isOverlayShown());
        // The picture's overlay is the background, and its first child is the dialog itself.
        auto& overlay = static_cast<IModalOverlay&>(*test->picture->overlay->getChildren().front());
        EXPECT_EQ(overlay.title->getText(), "Standalone Mode");
        ASSERT_EQ(overlay.buttonBar->getChildren().size(), 2u);
        QWL::Button& button = static_cast<QWL::Button&>(*overlay.buttonBar->getChildren()[c.button]);
        EXPECT_EQ(button.getText(), c.button == 0 ? "Yes" : "No");
        // Either button closes the dialog, so `overlay` and `button` must not be used after this
        // click.
        click(button);
        EXPECT_FALSE(test->picture->isOverlayShown());
        EXPECT_EQ(test->model.standaloneDefaultsStored, c.stored);
    }
}

TEST_F(MainWidgetTest, MidiActivityLightsTheReportedLampsUntilTheNextTimerPassAndFollowsTheModel) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    InspectorHeader& header = *widget->inspectorHeader;
    // The arguments are input first, then output; a value other than 0 lights that lamp.
    window->onMidiActivity(1, 0);
    EXPECT_TRUE(header.midiInLamp->isSelected());
    EXPECT_FALSE(header.midiOutLamp->isSelected()) << "input only";
    // The window's timers are kept by widget, so one entry for the header means that its timer was
    // started by the activity.
    EXPECT_EQ(window->getWidgetTimers().count(&header), 1u) << "the timer that puts them out runs";
    // The loop ends as soon as the lamp is dark and gives up after four passes, so a lamp that
    // stays lit fails the test instead of hanging it.
    for (int tick = 0; tick < 4 && header.midiInLamp->isSelected(); ++tick)
        window->fireTimers();
    EXPECT_FALSE(header.midiInLamp->isSelected()) << "dark on the next timer pass";

    window->onMidiActivity(1, 1);
    EXPECT_TRUE(header.midiOutLamp->isSelected());
    // Reported silence puts the lamps out at once, without waiting for the timer.
    window->onMidiActivity(0, 0);
    EXPECT_FALSE(header.midiInLamp->isSelected());

    // A model that does not show MIDI activity hides the lamps.
    EXPECT_TRUE(header.midiInOut->isActive());
    test->model.midiActivity = false;
    // The model's flag is a plain field, so the header takes it over when the controller is
    // selected anew.
    manager->selectController(0);
    manager->selectController(size_t(index));
    EXPECT_FALSE(header.midiInOut->isActive());
}

// `TestModel::getAssignment()` counts its calls and answers 99, so the counter shows whether the
// model was asked and the stored value shows whether the answer was kept.
TEST_F(MainWidgetTest, MidiActivityReReadsASelectedPedalOrAbsoluteKnobOnly) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    struct Case {
        std::int32_t kind;
        std::int32_t knobType;
        bool live;
    };
    // Knob type 1 is the absolute one here. The button also carries type 1, to show that the type
    // counts for knobs alone, and the pedal carries 0, to show that a pedal does not depend on it.
    const Case cases[] = {{QHL2::KindPedal, 0, true},
                          {QHL2::KindKnob, 1, true},
                          {QHL2::KindKnob, 0, false},
                          {QHL2::KindButton, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.knobType));
        SelectionEntry entry;
        entry.actions[0] = QHL2::Assignment(c.kind, "Control1");
        entry.actions[0].knob.knobType = c.knobType;
        // The entry is put straight into the selection of scope 0, together with its index, so
        // that each case has exactly the kind and knob type it names whatever the template
        // contains.
        test->model.currentSelection[0] = {entry};
        test->model.currentEntryIndex[0] = 0;
        // Cleared right before the activity, so that reads made while the controller was selected
        // or in an earlier case are not counted.
        test->model.liveReads = 0;
        window->onMidiActivity(1, 0);
        const QHL2::Assignment* shown = test->model.getCurrentSelectedAssignment(0);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(test->model.liveReads, c.live ? 1 : 0);
        // The entry is made with the value 0, so 99 can come only from the live read.
        EXPECT_EQ(shown->lastValue, c.live ? 99 : 0);
    }
}

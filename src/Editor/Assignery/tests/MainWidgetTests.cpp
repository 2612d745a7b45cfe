// The main window's content on the headless window system: the widget tree that the build makes, the inspector's
// tabs, the "Show all labels" switch, the controller selection and the selection frames over a test picture.

#include "MainWidgetTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"

#include <gtest/gtest.h>

#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// The window's tree after the start (the first controller selected), without the scroll bars' parts.
constexpr const char* kBuiltTree = R"(Stack Assignery current=0
  Bar MainWidget style=Group
    Bar ControllerPanel style=Panel
      Bar Header style=SubPanel
        ButtonMenu ControllerSelectionMenu style=LargeControllerSelectionStyle "Plenara Dirix S - 1"
        Switcher ConnectHWButton disabled "Connect" index=0
        Button SubmitButton hidden disabled "Submit Changes"
        Label Spacer style=Spacer ""
      Stack Controller current=-1
    Bar InspectorPanel style=Panel
      Stack InspectorHeaderStack current=0
        Bar InspectorHeader
          Splitter InspectorHeaderDummy style=Dummy hidden
          Bar MidiInOut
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
          Bar PagesPanelBackground
            Bar PagesPanelLeft
            Scrollbar ControllerScrollBar
          Bar MidiAssignmentPanel
    Bar ShowLabelsBar free
      Switcher ShowLabelsSwitcher "Show all labels" index=1
    Scrollbar ControllerScrollBar inactive free
    Button AboutPanel inactive free ""
      Label AboutLabel disabled "2.8.2"
      Label AboutCopyright disabled "© 2026 Orvanta. All rights reserved."
)";

} // namespace

TEST_F(MainWidgetTest, TheBuildMakesTheTreeWithItsIdsStylesOrderAndStates) {
    EXPECT_EQ(dumpTree(*window->getRootWidget()), kBuiltTree);

    // The two scroll bars: the picture's steps by 8 and never shows its arrows, the page list's steps by 16.
    const QWL::Scrollbar& picture = *widget->controllerScrollBar;
    EXPECT_FALSE(picture.getDecButton().isActive());
    EXPECT_FALSE(picture.getIncButton().isActive());
    EXPECT_FALSE(picture.isHideWhenFull());
    EXPECT_FALSE(picture.isDormantWhenFull());
    const auto pages = widget->pageScrollBar.lock();
    ASSERT_NE(pages, nullptr);
    EXPECT_NE(pages.get(), &picture);
    EXPECT_EQ(widget->pageViewport.lock(), widget->pagesPanelLeft);
    EXPECT_EQ(widget->getFlex(), widget->indexOfChild(widget->inspectorPanel.get()));
    EXPECT_EQ(widget->inspectorPanel->getFlex(), widget->inspectorPanel->indexOfChild(widget->inspectorTabPanel.get()));
    EXPECT_EQ(widget->inspectorTabPanel->getFlex(),
              widget->inspectorTabPanel->indexOfChild(widget->inspectorTabStack.get()));
    EXPECT_EQ(widget->pagesPanelBackground->getFlex(), 0);
    EXPECT_EQ(widget->showLabelsBar->getSize().height, 24);
}

TEST_F(MainWidgetTest, ATabButtonShowsItsPageAndSelectsOnlyItself) {
    struct Case {
        std::int32_t button;
        const char* page;
    };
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
    widget->tabButtons[2]->setEnabled(false);
    widget->showAssignTab();
    EXPECT_EQ(widget->currentTab(), 0);
    widget->tabButtons[2]->setEnabled(true);
    widget->showAssignTab();
    EXPECT_EQ(widget->currentTab(), 2);
}

TEST_F(MainWidgetTest, PagesIsDisabledWhileTheFirstPageSetIsHiddenAndFallsBackToTemplates) {
    const int index = addTestController();
    test->model.firstPageSetVisible = false;
    click(*widget->tabButtons[1]);
    ASSERT_EQ(widget->currentTab(), 1);

    manager->selectController(size_t(index));
    EXPECT_FALSE(widget->tabButtons[1]->isEffectivelyEnabled());
    EXPECT_EQ(widget->currentTab(), 0) << "back to \"Templates\"";
    EXPECT_TRUE(widget->tabButtons[0]->isSelected());
    click(*widget->tabButtons[1]);
    EXPECT_EQ(widget->currentTab(), 0) << "a disabled tab does not open";

    test->model.firstPageSetVisible = true;
    widget->refreshTemplateOptions();
    click(*widget->tabButtons[1]);
    EXPECT_EQ(widget->currentTab(), 1);
}

TEST_F(MainWidgetTest, TheLabelsSwitchFollowsThePicturesSupportAndStoresThePreference) {
    const int index = addTestController();
    test->picture->labels = true;
    manager->selectController(size_t(index));
    EXPECT_EQ(widget->controllerStack->getCurrentIndex(), widget->controllerStack->indexOf(test->picture.get()));
    EXPECT_TRUE(app().labelsAvailable);
    EXPECT_TRUE(widget->showLabelsBar->isActive());
    settle();
    test->picture->take();

    click(*widget->showLabelsSwitcher);
    EXPECT_FALSE(app().showAllLabels);
    EXPECT_EQ(widget->showLabelsSwitcher->getIndex(), 0);
    EXPECT_EQ(test->picture->take(), (std::vector<std::string>{"selected labels"}));
    bool stored = true;
    GP::registryGetBool("ShowAllLabels", true, stored, GP::kRegistryScopeUser);
    EXPECT_FALSE(stored) << "stored as soon as it changed";

    app().toggleLabels(false);
    EXPECT_TRUE(test->picture->take().empty()) << "the preference holds the value already";
    app().toggleLabels(true);
    EXPECT_EQ(test->picture->take(), (std::vector<std::string>{"all labels"}));
    EXPECT_EQ(widget->showLabelsSwitcher->getIndex(), 1);

    // A picture without labels hides the switch and makes the menu's toggle unavailable.
    test->picture->labels = false;
    manager->selectController(0);
    manager->selectController(size_t(index));
    EXPECT_FALSE(app().labelsAvailable);
    EXPECT_FALSE(widget->showLabelsBar->isActive());
    test->picture->take();
    app().toggleLabels(false);
    EXPECT_TRUE(test->picture->take().empty()) << "a picture without labels is not told";
}

TEST_F(MainWidgetTest, UnderTheAboutPanelAControllerIsNotSelected) {
    const int index = addTestController();
    IController* before = manager->getSelectedController();
    click(*widget->inspectorHeader->logoButton);
    ASSERT_TRUE(widget->aboutPanel->isActive());
    settle();
    EXPECT_EQ(widget->aboutPanel->getSize().width, widget->getSize().width);
    EXPECT_EQ(widget->aboutPanel->getSize().height, widget->getSize().height);

    widget->selectControllerByIndex(index);
    EXPECT_EQ(manager->getSelectedController(), before);

    click(*widget->aboutPanel);
    EXPECT_FALSE(widget->aboutPanel->isActive()) << "a click puts it away";
    widget->selectControllerByIndex(index);
    EXPECT_EQ(manager->getSelectedController(), test);
    EXPECT_EQ(widget->shownControllerWidget(), test->picture.get());
}

TEST_F(MainWidgetTest, SelectionFramesSurroundEachControlGrownBy2AndAreReused) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    settle();
    TestPicture& picture = *test->picture;
    picture.labelRects = {{"Pad1", {10, 20, 50, 40}}, {"Knob1", {100, 5, 130, 35}}, {"Fader1", {0, 0, 8, 60}}};
    picture.framedAndMarked = {"Fader1"};
    picture.take();

    widget->showSelection({"Pad1", "Knob1", "Fader1"});
    ASSERT_EQ(widget->selectionFrames.size(), 3u);
    struct Frame {
        QWL::Point position;
        QWL::Size size;
    };
    const Frame expected[] = {{{8, 18}, {44, 24}}, {{98, 3}, {34, 34}}, {{-2, -2}, {12, 64}}};
    for (std::size_t i = 0; i < 3; ++i) {
        const QWL::Label& frame = *widget->selectionFrames[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.getParent(), &picture);
        EXPECT_EQ(frame.getId().view(), "SelectionWidget");
        EXPECT_EQ(frame.getStyleName().view(), "SubPanel");
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(frame.getPosition().x, expected[i].position.x);
        EXPECT_EQ(frame.getPosition().y, expected[i].position.y);
        EXPECT_EQ(frame.getSize(), expected[i].size);
    }
    EXPECT_EQ(picture.take(), (std::vector<std::string>{"clear marks", "mark Fader1"}));

    // The next selection reuses the first frame, hides the others and only marks a control that is not framed.
    const QWL::Label* first = widget->selectionFrames[0].get();
    picture.marksOnly = {"Knob1"};
    widget->showSelection({"Pad1", "Knob1"});
    ASSERT_EQ(widget->selectionFrames.size(), 3u);
    EXPECT_EQ(widget->selectionFrames[0].get(), first);
    EXPECT_TRUE(widget->selectionFrames[0]->isVisible());
    EXPECT_FALSE(widget->selectionFrames[1]->isVisible()) << "Knob1 is marked, not framed";
    EXPECT_FALSE(widget->selectionFrames[2]->isVisible());
    EXPECT_EQ(picture.take(), (std::vector<std::string>{"clear marks", "mark Knob1"}));
    std::size_t framesInPicture = 0;
    for (const auto& child : picture.getChildren())
        framesInPicture += child->getId().view() == "SelectionWidget" ? 1 : 0;
    EXPECT_EQ(framesInPicture, 3u) << "each frame was moved, not added twice";
}

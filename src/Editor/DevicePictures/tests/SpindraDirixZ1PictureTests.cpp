// The Spindra Dirix Z1's picture on the headless pane with its family's sheet: the tree (the free main and page
// panels, the page menu first, the 20 buttons in list order styled by their control names and placed by the sheet),
// the selection shown as frame and mark with "Show all labels" on and off, a band over one button, and the labels.

#include "PictureTestSupport.h"

#include "SpindraDirixZ1/SpindraDirixZ1Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/InputState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::selectedIds;
using PictureTesting::Stage;
using Ids = std::vector<std::string>;

// The buttons in creation order, with their places on the plate and their widths.
struct ButtonArea {
    const char* name;
    std::int32_t x;
    std::int32_t y;
    // Rows that give no width get 58; the two cue buttons and the two level meters state 43.
    std::int32_t width = 58;
};
// The order matters: row i is compared with child i + 1 of the page panel. The second channel
// repeats the first one's heights at x 182 instead of 25.
constexpr ButtonArea kAreas[] = {
    {"PotiGain1", 25, 67},
    {"PotiHi1", 25, 120},
    {"PotiMid1", 25, 175},
    {"PotiLow1", 25, 229},
    {"PotiFilter1", 25, 291},
    {"ButtonFx1", 25, 336},
    {"PotiFader1", 25, 429},
    {"PotiCueMix", 104, 202},
    {"ButtonCue1", 86, 250, 43},
    {"ButtonCue2", 136, 250, 43},
    {"LedchainLevelmeter1", 86, 468, 43},
    {"LedchainLevelmeter2", 136, 468, 43},
    {"PotiXfader", 104, 518},
    {"PotiGain2", 182, 67},
    {"PotiHi2", 182, 120},
    {"PotiMid2", 182, 175},
    {"PotiLow2", 182, 229},
    {"PotiFilter2", 182, 291},
    {"ButtonFx2", 182, 336},
    {"PotiFader2", 182, 429},
};

// The helpers read the picture through kAreas rather than through its children, so their results
// come in list order and never contain the page menu or the selection band. As the picture is made
// from the controller's model, the controller is declared first and destroyed after it.
class Z1Picture : public ::testing::Test {
protected:
    Z1Picture() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixZ1.txt\");\n"));
        picture = std::make_shared<SpindraDirixZ1Widget>(*controller.getModel());
        stage = std::make_unique<Stage>(picture, QWL::Size{990, 748}, "SpindraDirixZ1Panel");
        stage->settle();
    }
    ~Z1Picture() override {
        stage.reset();
        picture.reset();
    }
    Model& model() { return *controller.getModel(); }
    // The main panel has the page panel as its only child, which the first test asserts.
    QWL::Widget& pagePanel() { return *picture->mainPanel->getChildren().front(); }
    // The selection as the main window shows it: marks cleared, each selected control marked, the labels shown.
    void showSelection(bool showAll) {
        // Marks add up from call to call, so the old ones are cleared before the model's current
        // selection is marked again.
        picture->clearSelectedMarks();
        for (const std::string& name : selectedIds(model())) {
            EXPECT_FALSE(picture->framesSelection(name));
            EXPECT_TRUE(picture->framesMarkedSelection(name)) << "framed and marked";
            picture->markSelected(name);
        }
        // This comes after the marking because, with showAll false, the marks decide which buttons
        // are visible.
        picture->showAllLabels(showAll);
        stage->settle();
    }
    // A name missing from buttonMap makes at() throw, so a lost button cannot pass for a hidden
    // one.
    Ids visibleButtons() {
        Ids shown;
        for (const ButtonArea& area : kAreas)
            if (picture->buttonMap.at(area.name)->isVisible())
                shown.push_back(area.name);
        return shown;
    }
    // Reads the marks from the widgets' properties and not from the model, so it shows what the
    // picture was told, whatever the model has selected.
    Ids markedButtons() {
        Ids marked;
        for (const ButtonArea& area : kAreas)
            if (PictureTesting::property(*picture->buttonMap.at(area.name), WidgetPropertyNames::selected) == "true")
                marked.push_back(area.name);
        return marked;
    }

    QWL::Testing::LibraryScope library;
    SpindraDirixZ1Controller controller;
    std::shared_ptr<SpindraDirixZ1Widget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(Z1Picture, TheFreePanelsHoldThePageMenuFirstAndTheTwentyButtonsInListOrderPlacedByTheSheet) {
    EXPECT_EQ(picture->getStyleName().view(), "Group");
    EXPECT_EQ(picture->getDirection(), QWL::kDirectionTopToBottom);
    ASSERT_EQ(picture->getChildren().front(), picture->mainPanel);
    const QWL::Bar& main = *picture->mainPanel;
    EXPECT_EQ(main.getId().view(), "MainPanel");
    EXPECT_EQ(main.getStyleName().view(), "SubPanel");
    EXPECT_TRUE(main.isOutOfFlow());
    EXPECT_EQ(main.getPosition(), (QWL::Point{390, 12}));
    EXPECT_EQ(main.getSize(), (QWL::Size{337, 725}));
    ASSERT_EQ(main.getChildren().size(), 1u);

    auto& page = static_cast<QWL::Bar&>(pagePanel());
    EXPECT_EQ(page.getId().view(), "PagePanel");
    EXPECT_EQ(page.getStyleName().view(), "SubPanel");
    EXPECT_EQ(page.getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_TRUE(page.isOutOfFlow());
    EXPECT_EQ(page.getPosition(), (QWL::Point{0, 0}));
    EXPECT_EQ(page.getSize(), (QWL::Size{337, 725}));
    // The page menu, the 20 buttons, then the selection band on top.
    const auto& children = page.getChildren();
    // One menu, 20 buttons and one band make 22 children. It is fatal because the loop below
    // indexes up to 20.
    ASSERT_EQ(children.size(), 1 + std::size(kAreas) + 1);
    const auto& menu = static_cast<const QWL::ButtonMenu&>(*children.front());
    EXPECT_EQ(menu.getId().view(), "PageSelectionMenu");
    EXPECT_EQ(menu.getStyleName().view(), "PageSelectionStyle");
    EXPECT_EQ(menu.getText(), "Page");
    EXPECT_EQ(menu.getPosition(), (QWL::Point{16, 15}));
    EXPECT_EQ(picture->getPageWidget(0), children.front());
    EXPECT_EQ(children.back()->getId().view(), "BoxDragger");

    for (std::size_t i = 0; i < std::size(kAreas); ++i) {
        const ButtonArea& expected = kAreas[i];
        SCOPED_TRACE(expected.name);
        // Index 0 is the menu, hence the offset of one.
        const auto& button = static_cast<const QWL::Bar&>(*children[i + 1]);
        EXPECT_EQ(button.getId().view(), "AssignableButton");
        EXPECT_EQ(button.getStyleName().view(), expected.name);
        EXPECT_EQ(button.getDirection(), QWL::kDirectionRightToLeft);
        EXPECT_EQ(button.getPosition(), (QWL::Point{expected.x, expected.y}));
        EXPECT_EQ(button.getSize(), (QWL::Size{expected.width, 20}));
        EXPECT_EQ(PictureTesting::property(button, WidgetPropertyNames::page), "Page");
        EXPECT_EQ(PictureTesting::property(button, WidgetPropertyNames::selected), "false");
        // Tree, map and lookup must all lead to the same object, so addresses are compared here
        // and in the next line.
        EXPECT_EQ(picture->buttonMap.at(expected.name).get(), &button);
        EXPECT_EQ(picture->findAssignableWidget(expected.name).get(), &button);
    }
    // Every listed name was found in the loop, so an equal size means the map holds no further
    // names.
    EXPECT_EQ(picture->buttonMap.size(), std::size(kAreas));
    EXPECT_TRUE(picture->supportsShowAllLabels());
}

TEST_F(Z1Picture, WithTheSwitchOffOnlyTheSelectedButtonShowsAndWithItOnEveryButtonShows) {
    // Starts from an empty selection, whatever the model had selected at first.
    model().clearSelection();
    showSelection(false);
    EXPECT_EQ(visibleButtons(), Ids{}) << "nothing selected: all 20 hidden";

    model().selectControl("PotiCueMix");
    showSelection(false);
    EXPECT_EQ(visibleButtons(), Ids{"PotiCueMix"});
    EXPECT_EQ(markedButtons(), Ids{"PotiCueMix"});

    // Extend keeps "PotiCueMix" selected. The marked names come back in list order, where
    // "PotiCueMix" stands at index 7 and "PotiHi2" at 14.
    model().selectControlMode("PotiHi2", AssignmentSelectionMode::Extend);
    showSelection(true);
    EXPECT_EQ(visibleButtons().size(), std::size(kAreas)) << "all shown whatever is selected";
    EXPECT_EQ(markedButtons(), (Ids{"PotiCueMix", "PotiHi2"}));

    // Unlike the section pictures, a disabled button follows its mark too.
    picture->buttonMap.at("PotiCueMix")->setEnabled(false);
    showSelection(false);
    EXPECT_EQ(visibleButtons(), (Ids{"PotiCueMix", "PotiHi2"}));
    // A name without a button is passed over without an exception.
    picture->markSelected("NoSuchControl");
    picture->clearSelectedMarks();
    picture->showAllLabels(false);
    EXPECT_EQ(markedButtons(), Ids{});
    EXPECT_EQ(visibleButtons(), Ids{});
}

TEST_F(Z1Picture, ABandOverOneButtonSelectsItAsAClickDoes) {
    // Shows every button first, because "PotiFilter2" is not selected and would otherwise be
    // hidden when the band reaches for it.
    showSelection(true);
    // Leaves one known control selected, so that extending, toggling and replacing give three
    // different results.
    model().selectControlMode("PotiGain1", AssignmentSelectionMode::Replace);
    const QWL::Rect label = picture->buttonMap.at("PotiFilter2")->getLabelRect();
    // From the bare plate right of the channel onto the button's label.
    const QWL::Point from{label.right + 30, label.top - 5};
    // The drag ends 2 inside the label's left edge and 1 above its bottom. Having started 30 to
    // the right and 5 above, the band covers nearly the whole label.
    const QWL::Point onLabel{label.left + 2, label.bottom - 1};
    stage->drag(from, onLabel, UIA::kModifierShift);
    EXPECT_EQ(selectedIds(model()), (Ids{"PotiGain1", "PotiFilter2"})) << "Shift extends, as with a click";
    // Each drag builds on the result of the one before. "PotiFilter2" is selected by now, so
    // toggling takes it out again and leaves "PotiGain1".
    stage->drag(from, onLabel, UIA::kModifierCtrl);
    EXPECT_EQ(selectedIds(model()), Ids{"PotiGain1"}) << "Ctrl toggles";
    // Without a modifier the band replaces the selection, so "PotiGain1" goes and "PotiFilter2"
    // comes back alone.
    stage->drag(from, onLabel);
    EXPECT_EQ(selectedIds(model()), Ids{"PotiFilter2"});
}

TEST_F(Z1Picture, EveryLabelFollowsItsAssignmentAndThePageMenuItsPageName) {
    model().selectControl("PotiXfader");
    model().renameAssignment("PotiXfader", "Blend");
    model().selectControl("PotiGain2");
    model().renameAssignment("PotiGain2", "TrimB");
    // A single call with the group constant brings both renamed assignments into the picture,
    // although they belong to different parts of the plate.
    picture->updateLabels(IControllerWidget::kCreatedGroup);
    stage->settle();
    // The displayed text belongs to the button inside the label editor, so it is read there and
    // not from the area.
    EXPECT_EQ(picture->buttonMap.at("PotiXfader")->getLabelEditor()->getButton().getText(), "Blend");
    EXPECT_EQ(picture->buttonMap.at("PotiGain2")->getLabelEditor()->getButton().getText(), "TrimB");

    picture->setPageName(0, "Deck A");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "Deck A");
    // The empty name must replace "Deck A" by the placeholder and not leave the old text standing.
    picture->setPageName(0, "");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "<unnamed>");
}

} // namespace
} // namespace OV

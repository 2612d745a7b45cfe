// The Spindra Dirix X1 MK2's picture on the headless pane with its family's sheet: the main panel's page menu and 48
// areas in the table's order, each styled by its control name on page "Page" and placed by the sheet; the selection
// marks, a page-set relabel, and which labels show with the show-all-labels switch off and on.

#include "PictureTestSupport.h"

#include "SpindraDirixX1MK2/SpindraDirixX1MK2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::Stage;
using Names = std::vector<std::string>;

// The members build on one another: the picture is made from the controller's model and the stage
// from the picture. They are declared in that order, after the sheet library, so destruction runs
// the other way and the model outlives the picture.
class X1MK2Picture : public ::testing::Test {
protected:
    X1MK2Picture() {
        // A non-fatal EXPECT is used because GoogleTest's ASSERT macros return from the function,
        // which a constructor does not allow. The sheet is loaded before the picture is built,
        // since the positions and sizes compared later come from it.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixX1MK2.txt\");\n"));
        picture = std::make_shared<SpindraDirixX1MK2Widget>(model());
        stage = std::make_unique<Stage>(picture, QWL::Size{889, 620}, "SpindraDirixX1MK2Panel");
        stage->settle();
    }
    ~X1MK2Picture() override {
        stage.reset();
        picture.reset();
    }
    Model& model() { return *controller.getModel(); }
    const QWL::Widget::ChildList& areas() { return picture->mainPanel->getChildren(); }
    // Walks the children and compares style names, because all 48 areas share the id
    // "AssignableButton" and only the style name tells them apart. A name that matches no child
    // throws std::out_of_range, so a mistyped control fails its test at once.
    QWL::Widget& area(const std::string& control) {
        for (const auto& child : areas())
            if (child->getStyleName().view() == control)
                return *child;
        throw std::out_of_range(control);
    }
    // The mark is read as property text, so callers compare with "true" and "false" rather than
    // with a bool.
    std::string mark(const std::string& control) {
        return PictureTesting::property(area(control), WidgetPropertyNames::selected);
    }
    // The cast keeps only assignable children, which leaves the page menu out. Names come in child
    // order, so a result can be compared with the control table as a whole.
    Names shown() {
        Names names;
        for (const auto& child : areas())
            if (dynamic_cast<const AssignableWidgetBase*>(child.get()) != nullptr && child->isVisible())
                names.emplace_back(child->getStyleName().view());
        return names;
    }
    // Builds a new vector on each call, so a test may erase names from its copy without touching
    // the table.
    Names all() { return Names(SpindraDirixX1MK2Widget::kControls.begin(), SpindraDirixX1MK2Widget::kControls.end()); }

    QWL::Testing::LibraryScope library;
    SpindraDirixX1MK2Controller controller{0};
    std::shared_ptr<SpindraDirixX1MK2Widget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(X1MK2Picture, OneMenuAndFortyEightAreasInTableOrderStyledByTheirControlsAndPlacedByTheSheet) {
    EXPECT_EQ(picture->getStyleName().view(), "Group");
    EXPECT_EQ(picture->mainPanel->getId().view(), "MainPanel");
    EXPECT_EQ(picture->mainPanel->getStyleName().view(), "SubPanel");
    EXPECT_EQ(picture->mainPanel->getPosition(), (QWL::Point{169, 0}));
    // Fatal, because the lines below index into the list: one menu at index 0 and 48 areas at 1 to
    // 48.
    ASSERT_EQ(areas().size(), 49u);
    const QWL::Widget& menu = *areas()[0];
    EXPECT_EQ(menu.getId().view(), "PageSelectionMenu");
    EXPECT_EQ(menu.getStyleName().view(), "PageSelectionStyle");
    EXPECT_EQ(static_cast<const QWL::ButtonMenu&>(menu).getText(), "Page");
    EXPECT_EQ(menu.getPosition(), (QWL::Point{241, 17}));
    EXPECT_EQ(menu.getSize(), (QWL::Size{193, 32}));
    // Compares addresses: the page widget must be the very child that sits in the panel, not an
    // equal one.
    EXPECT_EQ(picture->getPageWidget(0).get(), &menu);
    Names styles;
    // Starts at 1 to step over the menu.
    for (std::size_t i = 1; i < areas().size(); ++i) {
        const QWL::Widget& child = *areas()[i];
        EXPECT_EQ(child.getId().view(), "AssignableButton");
        EXPECT_EQ(PictureTesting::property(child, WidgetPropertyNames::page), "Page");
        EXPECT_EQ(PictureTesting::property(child, WidgetPropertyNames::selected), "false");
        styles.emplace_back(child.getStyleName().view());
    }
    // One comparison covers the names, their count and their order.
    EXPECT_EQ(styles, all());
    // A few places of the sheet's table, with the narrower segment displays; the FX assign buttons on the body, the
    // controls below them 44 lower.
    struct Place {
        const char* control;
        QWL::Rect rect;
    };
    // The rectangles are left, top, right, bottom. "ButtonFxonLeft" runs from 240 to 298 and from
    // 67 to 87, so it is 58 by 20, while "Ledchain7SegmentRight" runs from 421 to 464 and is only
    // 43 wide.
    for (const Place& place :
         {Place{"ButtonFxonLeft", {240, 67, 298, 87}}, Place{"PotiFx3kRight", {359, 230, 417, 250}},
          Place{"ButtonFxassign1Left", {238, 262, 296, 282}}, Place{"LedchainFx2ledRight", {418, 294, 476, 314}},
          Place{"Ledchain7SegmentRight", {421, 343, 464, 363}}, Place{"DialBrowset", {328, 336, 386, 356}},
          Place{"Touchstrip", {328, 430, 386, 450}}, Place{"ButtonPlayRight", {416, 573, 474, 593}}}) {
        SCOPED_TRACE(place.control);
        const QWL::Widget& widget = area(place.control);
        const QWL::Point at = widget.getPosition();
        const QWL::Size size = widget.getSize();
        // The widget reports a corner and a size, so the far edges are added up first: 240 + 58 =
        // 298 and 67 + 20 = 87 for the first place.
        EXPECT_EQ((QWL::Rect{at.x, at.y, at.x + size.width, at.y + size.height}), place.rect);
    }
    EXPECT_FALSE(picture->framesSelection("ButtonFxonLeft"));
    EXPECT_TRUE(picture->framesMarkedSelection("ButtonFxonLeft")) << "the main window frames and marks";
    EXPECT_TRUE(picture->supportsShowAllLabels());
}

TEST_F(X1MK2Picture, MarksFollowTheSelectionAndAControlWithoutAnAreaChangesNothing) {
    // No area has this name. The call must neither throw nor touch a mark, which the loop over all
    // 48 areas confirms.
    picture->markSelected("ButtonBrowsep");
    for (const std::string& control : all())
        EXPECT_EQ(mark(control), "false") << control;
    // Marks add up: the second call leaves the first mark standing, and clearSelectedMarks drops
    // both.
    picture->markSelected("ButtonPlayLeft");
    picture->markSelected("Touchstrip");
    EXPECT_EQ(mark("ButtonPlayLeft"), "true");
    EXPECT_EQ(mark("Touchstrip"), "true");
    picture->clearSelectedMarks();
    for (const std::string& control : all())
        EXPECT_EQ(mark(control), "false") << control;
}

TEST_F(X1MK2Picture, PageSetZeroRelabelsEveryAreaAndNoOtherPageSetDoes) {
    model().selectControl("ButtonCueRight");
    model().renameAssignment("ButtonCueRight", "CueB");
    model().selectControl("PotiDrywetkLeft");
    model().renameAssignment("PotiDrywetkLeft", "Wet");
    // Page set 1 has to be tried first. The renames are already in the model, so a label still
    // without "CueB" shows that this call did nothing; after updateLabels(0) the check could no
    // longer tell.
    picture->updateLabels(1);
    stage->settle();
    EXPECT_NE(PictureTesting::areaLabel(*picture->mainPanel, "ButtonCueRight"), "CueB");
    picture->updateLabels(0);
    stage->settle();
    EXPECT_EQ(PictureTesting::areaLabel(*picture->mainPanel, "ButtonCueRight"), "CueB");
    EXPECT_EQ(PictureTesting::areaLabel(*picture->mainPanel, "PotiDrywetkLeft"), "Wet");
}

TEST_F(X1MK2Picture, ShowAllLabelsShowsEveryEnabledAreaAndOtherwiseOnlyTheMarkedOnes) {
    picture->clearSelectedMarks();
    picture->showAllLabels(false);
    EXPECT_TRUE(shown().empty()) << "nothing selected, nothing shown";
    // Disabled while it is hidden, so the next call has to skip it when it shows the others.
    area("ButtonLoadLeft").setEnabled(false);
    picture->showAllLabels(true);
    // The expected list is the table without one name, 47 names still in table order.
    Names enabled = all();
    std::erase(enabled, "ButtonLoadLeft");
    EXPECT_EQ(shown(), enabled) << "a disabled area stays hidden";
    picture->markSelected("ButtonPlayLeft");
    picture->showAllLabels(false);
    EXPECT_EQ(shown(), Names{"ButtonPlayLeft"});
}

TEST_F(X1MK2Picture, AnEmptyPageNameShowsAsUnnamed) {
    picture->setPageName(0, "Deck A");
    EXPECT_EQ(static_cast<QWL::ButtonMenu&>(*picture->getPageWidget(0)).getText(), "Deck A");
    // The earlier "Deck A" must give way to the placeholder, so an empty name may not simply be
    // ignored.
    picture->setPageName(0, "");
    EXPECT_EQ(static_cast<QWL::ButtonMenu&>(*picture->getPageWidget(0)).getText(), "<unnamed>");
}

} // namespace
} // namespace OV

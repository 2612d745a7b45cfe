// The keyboard picture's mapping panel: its thirteen areas and the knob page menu in order, each area styled by its
// control name with its "page" and "selected" properties and placed by the family's sheet, the knobs alone following
// their page set's labels, and the page menu's text and items.

#include "PictureTestSupport.h"

#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::Stage;

// Builds the whole picture over a real controller's model and lays it out once, so that each test
// starts from settled places and labels. The sheet has to be loaded before the picture is built
// and settled, since the expected places come from it.
class KeyboardMapping : public ::testing::Test {
protected:
    KeyboardMapping() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"PlenaraDirix.txt\");\n"));
        picture = std::make_shared<PlenaraDirixWidget>(model());
        stage = std::make_unique<Stage>(picture, QWL::Size{1045, 723}, "PlenaraDirixSPanel");
        stage->settle();
    }
    // The picture refers to the controller's model, so the stage and the picture go before the
    // controller does. The members' order of declaration gives the same order; keep the two in
    // step.
    ~KeyboardMapping() override {
        stage.reset();
        picture.reset();
    }
    // The cast is unchecked and holds because the controller below is this family's own.
    PlenaraDirixInstanceModel& model() { return static_cast<PlenaraDirixInstanceModel&>(*controller.getModel()); }
    // The panel's live child list, in tree order; the first test compares it with its table by
    // index.
    const QWL::Widget::ChildList& areas() { return picture->mappingPanel->mainPanel->getChildren(); }
    // The text of the control's area label.
    std::string labelOf(const std::string& control) {
        return PictureTesting::areaLabel(*picture->mappingPanel->mainPanel, control);
    }

    // Declared first and so destroyed last, after the widgets styled from its sheet.
    QWL::Testing::LibraryScope library;
    PlenaraDirixController controller{0};
    std::shared_ptr<PlenaraDirixWidget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(KeyboardMapping, TheMainPanelHoldsTheFourControlsTheKnobMenuAndTheEightKnobsPlacedByTheSheet) {
    struct Area {
        const char* style;
        const char* page;
        std::int32_t x;
        std::int32_t y;
    };
    // Places are relative to the main panel. The knobs stand 59 apart, a width of 58 and a gap of
    // 1: knob 8 is at 296 + 7 * 59 = 709. A null page marks the one entry that is a menu and not
    // an area.
    const Area expected[] = {
        {"TouchstripTstLeft", "<Page>", 78, 388},
        {"TouchstripTstRight", "<Page>", 137, 388},
        {"Pedal", "<Page>", 294, 15},
        {"FSwTip", "<Page>", 354, 15},
        {"PageSelectionStyle", nullptr, 296, 66},
        {"EndlessKnob1", "Knob", 296, 98},
        {"EndlessKnob2", "Knob", 355, 98},
        {"EndlessKnob3", "Knob", 414, 98},
        {"EndlessKnob4", "Knob", 473, 98},
        {"EndlessKnob5", "Knob", 532, 98},
        {"EndlessKnob6", "Knob", 591, 98},
        {"EndlessKnob7", "Knob", 650, 98},
        {"EndlessKnob8", "Knob", 709, 98},
    };
    // Fatal, because the loop indexes the children by the table's length.
    ASSERT_EQ(areas().size(), std::size(expected));
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const QWL::Widget& area = *areas()[index];
        const Area& e = expected[index];
        EXPECT_EQ(area.getStyleName().view(), e.style) << index;
        EXPECT_EQ(area.getPosition(), (QWL::Point{e.x, e.y})) << e.style;
        // The menu has neither of the two properties nor an area's size, so its id is checked and
        // the rest skipped.
        if (e.page == nullptr) {
            EXPECT_EQ(area.getId().view(), "PageSelectionMenu");
            continue;
        }
        EXPECT_EQ(area.getId().view(), "AssignableButton") << e.style;
        EXPECT_EQ(area.getSize(), (QWL::Size{58, 24})) << e.style;
        EXPECT_EQ(PictureTesting::property(area, WidgetPropertyNames::page), e.page) << e.style;
        EXPECT_EQ(PictureTesting::property(area, WidgetPropertyNames::selected), "false") << e.style;
        EXPECT_NE(picture->findAssignableWidget(e.style), nullptr) << e.style;
    }
    EXPECT_EQ(labelOf("EndlessKnob1"), "CC14");
    EXPECT_EQ(labelOf("Pedal"), "CC11");
}

TEST_F(KeyboardMapping, RelabellingTheKnobPageSetChangesTheKnobsOnly) {
    model().selectControl("EndlessKnob3");
    model().renameAssignment("EndlessKnob3", "Cutoff");
    model().selectControl("TouchstripTstRight");
    model().renameAssignment("TouchstripTstRight", "Wheel");
    // Both names are already in the model. Refreshing page set 0 reaches the knobs, so the touch
    // strip goes on showing its old label until its own group is refreshed.
    picture->updateLabels(0);
    stage->settle();
    EXPECT_EQ(labelOf("EndlessKnob3"), "Cutoff");
    EXPECT_EQ(labelOf("TouchstripTstRight"), "CC1") << "filed apart from the knob page set";
    // This group holds the controls outside the page sets, so the name given above appears now
    // without another change to the model.
    picture->updateLabels(IControllerWidget::kCreatedGroup);
    stage->settle();
    EXPECT_EQ(labelOf("TouchstripTstRight"), "Wheel");
}

TEST_F(KeyboardMapping, ThePageMenuIsTheKnobPageSetsAndShowsUnnamedPagesAsSuch) {
    const auto menu = std::dynamic_pointer_cast<QWL::ButtonMenu>(picture->getPageWidget(0));
    // Fatal, since the cast gives null for any other kind of widget and the menu is dereferenced
    // below.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getText(), "Knob");
    EXPECT_TRUE(menu->isActive()) << "the keyboard has up to 16 knob pages";
    picture->setPageName(0, "Page 2");
    EXPECT_EQ(menu->getText(), "Page 2");
    // An empty name must not leave the menu blank, so a fixed text stands in for it.
    picture->setPageName(0, "");
    EXPECT_EQ(menu->getText(), "<unnamed>");

    // The items do not follow the text on the menu: it reads "<unnamed>" at this point, yet both
    // pages are listed under their names.
    fillPageSetMenu(*picture, 0, menu);
    std::vector<std::string> items;
    for (const QWL::MenuItem& item : menu->getMenu()->items)
        items.push_back(item.label);
    EXPECT_EQ(items, (std::vector<std::string>{"Page 1", "Page 2"}));
    picture->setPageWidgetVisible(0, false);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace OV

// The Spindra Dirix D2's picture on the headless pane with its family's sheet: the main panel's 48 children in order,
// each area styled by its control name and filed under the page-independent group or page set 0, the page menu and
// when it is active, the labels a page-set relabel changes, and every area's place.

#include "PictureTestSupport.h"

#include "SpindraDirixD2/SpindraDirixD2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::Stage;

// The areas in the main panel's order: name, x, y; the page menu between the effect section and the deck.
struct Area {
    const char* name;
    std::int32_t x;
    std::int32_t y;
};
// The order counts as much as the places, because the test walks this table and the panel's
// children with one running index. These 13 entries are children 0 to 12.
constexpr Area kEffectAreas[] = {
    {"PotiFx1", 57, 58},         {"PotiFx2", 124, 58},   {"PotiFx3", 190, 58},   {"PotiFx4", 258, 58},
    {"ButtonFx1", 57, 92},       {"ButtonFx2", 124, 92}, {"ButtonFx3", 190, 92}, {"ButtonFx4", 258, 92},
    {"ButtonA", 319, 49},        {"ButtonB", 364, 49},   {"ButtonC", 319, 70},   {"ButtonD", 364, 70},
    {"ButtonFxSelect", 334, 92},
};
// 34 entries, expected at children 14 to 47, straight after the page menu at child 13. An area
// added to the picture needs its row at the same position here, or every later comparison shifts
// by one.
constexpr Area kDeckAreas[] = {
    {"Erp1", 57, 295},           {"Erp2", 124, 295},         {"Erp3", 190, 295},          {"Erp4", 258, 295},
    {"ButtonOn1", 57, 333},      {"ButtonOn2", 124, 333},    {"ButtonOn3", 190, 333},     {"ButtonOn4", 258, 333},
    {"Fader1", 57, 391},         {"Fader2", 124, 391},       {"Fader3", 190, 391},        {"Fader4", 258, 391},
    {"ButtonPad1", 57, 460},     {"ButtonPad2", 124, 460},   {"ButtonPad3", 190, 460},    {"ButtonPad4", 258, 460},
    {"ButtonPad5", 57, 526},     {"ButtonPad6", 124, 526},   {"ButtonPad7", 190, 526},    {"ButtonPad8", 258, 526},
    {"Touchstrip", 158, 595},    {"ButtonSync", 124, 641},   {"ButtonCue", 190, 641},     {"ButtonPlay", 258, 641},
    {"EncoderBrowse", 334, 178}, {"ButtonBack", 334, 235},   {"ButtonCapture", 334, 295}, {"ButtonEdit", 334, 333},
    {"EncoderLoop", 334, 391},   {"ButtonHotcue", 334, 445}, {"ButtonLoop", 334, 476},    {"ButtonFreeze", 334, 510},
    {"ButtonRemix", 334, 541},   {"ButtonFlux", 334, 595},
};

// A unit model whose template allows the given number of pages in page set 0.
class PagedD2 : public SpindraDirixD2ModelBase {
public:
    explicit PagedD2(std::int64_t most) : m_most(most) {}
    // The page-set argument is ignored, so each page set gets the limit given to the constructor.
    std::int64_t getMaxPageCount(std::uint32_t) const override { return m_most; }

private:
    std::int64_t m_most;
};

class D2Picture : public ::testing::Test {
protected:
    D2Picture() {
        // The sheet has to be in place before the stage settles, since the positions and sizes
        // checked below come from it. A failed load is reported here rather than as a list of
        // wrong places.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixD2.txt\");\n"));
        // The picture is built on the controller's own model, the one model() returns, so a rename
        // made through model() is what updateLabels later reads.
        picture = std::make_shared<SpindraDirixD2Widget>(*controller.getModel());
        stage = std::make_unique<Stage>(picture, QWL::Size{1045, 743}, "SpindraDirixD2Panel");
        stage->settle();
    }
    // The stage goes before the picture it shows, and both go while the controller with the model
    // and the style library still exist.
    ~D2Picture() override {
        stage.reset();
        picture.reset();
    }
    Model& model() { return *controller.getModel(); }
    const QWL::Widget::ChildList& areas() { return picture->mainPanel->getChildren(); }
    std::string labelOf(const std::string& control) { return PictureTesting::areaLabel(*picture->mainPanel, control); }

    // The library is declared first, so it is constructed before the controller, picture and stage
    // and destroyed after them.
    QWL::Testing::LibraryScope library;
    SpindraDirixD2Controller controller{0};
    std::shared_ptr<SpindraDirixD2Widget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(D2Picture, TheMainPanelHoldsTheEffectSectionThePageMenuAndTheDeckPlacedByTheSheet) {
    // 13 + 1 + 34 = 48. This is an assertion because the indexing below would run past the end of
    // a shorter child list.
    ASSERT_EQ(areas().size(), std::size(kEffectAreas) + 1 + std::size(kDeckAreas));
    EXPECT_EQ(picture->getStyleName().view(), "Group");
    EXPECT_EQ(picture->mainPanel->getStyleName().view(), "SubPanel");
    EXPECT_EQ(picture->mainPanel->getPosition(), (QWL::Point{367, 10}));
    // 415 by 800 as built; the picture's 743 show the plate's 723-high body from y 10.
    EXPECT_EQ(picture->mainPanel->getSize(), (QWL::Size{415, 800}));
    // Shared check for both tables; the two differ in the page property and in the group under
    // which the area is filed. The trace names the area, since a failure inside the lambda would
    // otherwise point at the same line for all of them.
    const auto expectArea = [&](const QWL::Widget& area, const Area& expected, const char* page, std::int32_t group) {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(area.getId().view(), "AssignableButton");
        EXPECT_EQ(area.getStyleName().view(), expected.name);
        EXPECT_EQ(area.getPosition(), (QWL::Point{expected.x, expected.y}));
        // The letter buttons "ButtonA" to "ButtonD" are narrower.
        const std::string_view name = expected.name;
        // Both conditions are needed: "PotiFx1" also has seven characters but is 58 wide, and
        // "ButtonOn1" starts with "Button" but is longer. "ButtonA" meets both and is 43 wide.
        const std::int32_t width = name.size() == 7 && name.starts_with("Button") ? 43 : 58;
        EXPECT_EQ(area.getSize(), (QWL::Size{width, 21}));
        EXPECT_EQ(PictureTesting::property(area, WidgetPropertyNames::page), page);
        EXPECT_EQ(PictureTesting::property(area, WidgetPropertyNames::selected), "false");
        // The at() calls throw for a missing group instead of adding an empty one, so the lookup
        // leaves the map as the picture filled it.
        EXPECT_EQ(picture->widgetMap.at(0).at(group).count(expected.name), 1u);
    };
    // Runs on through both loops and the menu between them, so no child is skipped or compared
    // twice.
    std::size_t index = 0;
    for (const Area& area : kEffectAreas)
        expectArea(*areas()[index++], area, "<Page>", IControllerWidget::kCreatedGroup);
    const QWL::Widget& menu = *areas()[index++];
    EXPECT_EQ(menu.getId().view(), "PageSelectionMenu");
    EXPECT_EQ(menu.getStyleName().view(), "PageSelectionStyle");
    EXPECT_EQ(static_cast<const QWL::ButtonMenu&>(menu).getText(), "Page");
    EXPECT_EQ(PictureTesting::property(menu, WidgetPropertyNames::section), "S1");
    EXPECT_EQ(menu.getPosition(), (QWL::Point{47, 136}));
    EXPECT_EQ(menu.getSize(), (QWL::Size{193, 32}));
    // Compares addresses: the widget handed out for page set 0 is this very child of the panel,
    // not another menu with the same text.
    EXPECT_EQ(picture->getPageWidget(0).get(), &menu);
    for (const Area& area : kDeckAreas)
        expectArea(*areas()[index++], area, "Page", 0);
    // The reverse of the filing check above: being in the created group must not also put an
    // effect area into page set 0.
    EXPECT_EQ(picture->widgetMap.at(0).at(0).count("PotiFx1"), 0u) << "the effect section is on no page";
}

// Both controls are renamed in the model first, so the labels differ only by which group is
// refreshed. That separates the filing of the areas from the renaming itself.
TEST_F(D2Picture, RelabellingPageSetZeroChangesTheDeckOnly) {
    model().selectControl("Erp2");
    model().renameAssignment("Erp2", "Tempo");
    model().selectControl("PotiFx3");
    model().renameAssignment("PotiFx3", "Wet");
    // Refreshes the areas filed under group 0. "Erp2" is among them; "PotiFx3" keeps its old label
    // although the model already has the new name.
    picture->updateLabels(0);
    stage->settle();
    EXPECT_EQ(labelOf("Erp2"), "Tempo");
    EXPECT_NE(labelOf("PotiFx3"), "Wet") << "filed apart from page set 0";
    // Refreshing the created group brings over the name that has been waiting in the model, which
    // shows that the earlier refresh left the area out and the rename had not failed.
    picture->updateLabels(IControllerWidget::kCreatedGroup);
    stage->settle();
    EXPECT_EQ(labelOf("PotiFx3"), "Wet");
}

TEST_F(D2Picture, AnEmptyPageNameShowsAsUnnamedAndTheMenuHidesOnRequest) {
    picture->setPageName(0, "Loops");
    EXPECT_EQ(static_cast<QWL::ButtonMenu&>(*picture->getPageWidget(0)).getText(), "Loops");
    // The empty name follows a real one, so the placeholder has to replace "Loops" and cannot be
    // left over from the start.
    picture->setPageName(0, "");
    EXPECT_EQ(static_cast<QWL::ButtonMenu&>(*picture->getPageWidget(0)).getText(), "<unnamed>");
    picture->setPageWidgetVisible(0, false);
    EXPECT_FALSE(picture->getPageWidget(0)->isVisible());
    picture->setPageWidgetVisible(0, true);
    EXPECT_TRUE(picture->getPageWidget(0)->isVisible());
}

TEST(D2PictureMenu, TheMenuIsActiveForMoreThanOnePageCountingUnlimitedAsMore) {
    // The first element spells out the pair type, from which the list's type is deduced; the
    // others convert to it. The limits 0 and 1 lie just below the threshold, 2 just on the active
    // side, and -1 stands for unlimited, so a plain "greater than 1" would get it wrong.
    for (const auto& [most, active] : {std::pair<std::int64_t, bool>{-1, true}, {2, true}, {0, false}, {1, false}}) {
        SCOPED_TRACE(most);
        // The limit is fixed before the picture is built, because the menu's state is read
        // straight after construction without a stage. The model is also declared first so that it
        // outlives the picture.
        PagedD2 model(most);
        SpindraDirixD2Widget picture(model);
        ASSERT_NE(picture.getPageWidget(0), nullptr);
        EXPECT_EQ(picture.getPageWidget(0)->isActive(), active);
    }
}

} // namespace
} // namespace OV

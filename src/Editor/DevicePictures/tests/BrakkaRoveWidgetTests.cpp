// One Brakka Rove unit's picture over a real instance model: the 126 leaves in their registry groups, the transport
// row (its record button no transport control), the labels shown with the marks, what each page set does to the
// buttons it takes over and to its menu; and the unit's preference panel with its device-name menu.

#include "PictureTestSupport.h"

#include "BrakkaRove/BrakkaRoveControllerPreferencePanel.h"
#include "BrakkaRove/BrakkaRoveWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaRovePictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

using TestRoveWidget = LabelsAnsweredPicture<BrakkaRoveWidget>;

// A fresh picture is built for each test, so marks, enabled states and page sets changed by one
// test don't reach the next through the picture.
class BrakkaRovePicture : public ::testing::Test {
protected:
    BrakkaRovePicture() {
        // A constructor can't use gtest's fatal assertions, so this is an EXPECT: a failure is
        // reported, yet the picture is still built and the test body still runs.
        EXPECT_TRUE(model().initLinkedControls());
        picture = std::make_shared<TestRoveWidget>(model());
        picture->build();
    }
    Model& model() { return *controller.getModel(); }
    // The lookup uses at(), which throws for an unknown name. A mistyped leaf therefore fails the
    // test instead of adding an empty entry, as operator[] would.
    QWL::Widget& leaf(const std::string& name) { return *picture->controlMap.at(name); }
    Ids visibleLeaves() { return PictureTesting::visibleLeaves(picture->controlMap); }

    // Declared before the picture, so it is destroyed after it: the picture is constructed from
    // this controller's model.
    BrakkaRoveController controller{1};
    std::shared_ptr<TestRoveWidget> picture;
};

// All the leaves share one widget id, so the style name, equal to the key in controlMap, is what
// tells them apart. Later tests that search by id have to take this into account.
TEST_F(BrakkaRovePicture, Holds126LeavesInTheirRegistryGroups) {
    ASSERT_EQ(picture->controlMap.size(), 126u);
    for (const auto& [name, widget] : picture->controlMap) {
        EXPECT_EQ(widget->getId().view(), "AssignableButton") << name;
        EXPECT_EQ(widget->getStyleName().view(), name);
        EXPECT_EQ(property(*widget, WidgetPropertyNames::page), "<Page>") << name;
        EXPECT_EQ(property(*widget, WidgetPropertyNames::selected), "false") << name;
    }
    // The outer key is 0 and the inner maps are keyed by group, then by leaf name. A size together
    // with one late name pins down a group: the pads run from BtnA1 to BtnH8, 8 letters by 8
    // numbers, giving 64.
    auto& groups = picture->widgetMap.at(0);
    EXPECT_EQ(groups.at(BrakkaRoveWidget::kPadGroup).size(), 64u);
    EXPECT_EQ(groups.at(BrakkaRoveWidget::kPadGroup).count("BtnH8"), 1u);
    EXPECT_EQ(groups.at(BrakkaRoveWidget::kEncoderGroup).size(), 1u);
    EXPECT_EQ(groups.at(BrakkaRoveWidget::kEncoderGroup).count("EncBrowse"), 1u);
    EXPECT_EQ(groups.at(BrakkaRoveWidget::kTouchStripGroup).size(), 8u);
    EXPECT_EQ(groups.at(BrakkaRoveWidget::kTouchStripGroup).count("TstH"), 1u);
    for (const auto& [name, widget] : groups.at(BrakkaRoveWidget::kOtherGroup)) {
        // A name may be filed in kOtherGroup and in one of groups 0 to 2 as well. The counts add
        // up to zero only for a name without such a second entry, and just for those is
        // findAssignableWidget required to return this very widget.
        const bool inLowerGroup = groups.at(0).count(name) + groups.at(1).count(name) + groups.at(2).count(name) != 0;
        EXPECT_EQ(picture->controlMap.count(name), 1u) << name;
        if (!inLowerGroup) {
            EXPECT_EQ(picture->findAssignableWidget(name), widget) << name;
        }
    }
    // Page set 0 alone collects leaves here. Sets 1 and 2 stay empty although they have menus and
    // take over buttons, which fits with updateLabels changing nothing for them.
    EXPECT_EQ(picture->pageSetWidgets[0].size(), 64u);
    EXPECT_TRUE(picture->pageSetWidgets[1].empty());
    EXPECT_TRUE(picture->pageSetWidgets[2].empty());
    // These names have no leaf of their own, so looking them up with leaf() would throw.
    for (const char* companion : {"PshBrowse", "CapBrowse", "CapTstA", "FswRing"})
        EXPECT_EQ(picture->controlMap.count(companion), 0u) << companion;
    EXPECT_TRUE(picture->framesMarkedSelection("BtnA1"));
    EXPECT_FALSE(picture->framesSelection("BtnA1"));
}

TEST_F(BrakkaRovePicture, TheTransportRowHoldsBtnRecordButNotAsATransportControl) {
    // "AssignableButton" fits every leaf, so this path also depends on which leaf of the row find
    // returns. It has to be BtnPlay, and a change to the order of the row can break the check.
    EXPECT_EQ(find(*picture, {"MainPanel", "TransportPanel", "TransportRow", "AssignableButton"}),
              picture->controlMap.at("BtnPlay").get());
    EXPECT_EQ(picture->controlMap.at("BtnRecord")->getParent()->getId().view(), "TransportRow");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BR");
    EXPECT_EQ(picture->transportWidgets.size(), 5u);
    EXPECT_FALSE(picture->isTransportControl("BtnRecord"));
    EXPECT_TRUE(picture->isTransportControl("BtnGrid"));
    EXPECT_EQ(picture->getContainerFor("BtnPlay"), picture->transportPanel);
    // The parent and the container are separate answers. BtnRecord's parent is the TransportRow,
    // but as it is not among the five transport controls, getContainerFor gives the picture
    // itself.
    EXPECT_EQ(picture->getContainerFor("BtnRecord").get(), picture.get());
}

TEST_F(BrakkaRovePicture, WithoutAllLabelsOnlyTheMarkedEnabledLeavesShow) {
    picture->showAllLabels(false);
    EXPECT_TRUE(visibleLeaves().empty()) << "nothing selected";
    picture->markSelected("BtnPlay");
    // Marking an unknown name must neither throw nor add anything: the list below still holds
    // BtnPlay alone.
    picture->markSelected("NoSuchControl");
    // Called again after the marks change, so the test relies on the visibility this call works
    // out and not on markSelected updating it.
    picture->showAllLabels(false);
    EXPECT_EQ(visibleLeaves(), Ids{"BtnPlay"});
    leaf("BtnPlay").setEnabled(false);
    picture->showAllLabels(true);
    // 126 leaves less the disabled BtnPlay make 125. BtnPlay is still marked and all labels are
    // on, so being disabled outweighs both.
    EXPECT_EQ(visibleLeaves().size(), 125u) << "a disabled leaf stays hidden";
    picture->clearSelectedMarks();
    EXPECT_EQ(property(leaf("BtnPlay"), WidgetPropertyNames::selected), "false");
}

TEST_F(BrakkaRovePicture, EachPageSetTakesOverItsButtonsAndShowsItsMenu) {
    struct Case {
        std::uint32_t pageSet;
        // A sample of the buttons the page set takes over, not the full list. The first is put
        // into the selection and the last is used for the all-labels check, so the list must not
        // be empty.
        Ids taken;
        const char* menu;
    };
    const Case cases[] = {
        {0, {"BtnScene1", "BtnScene4", "BtnScene8"}, "MatrixSelectionMenu"},
        {1, {"BtnIn1", "BtnMst", "BtnGrp", "BtnCue"}, "IOLevelSelectionMenu"},
        {2, {"BtnGroupA", "BtnGroupE", "BtnGroupH"}, "TouchstripSelectionMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        const std::shared_ptr<QWL::Widget> menu = picture->getPageWidget(c.pageSet);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getId().view(), c.menu);
        // Written straight to the field, so the visibility checked below comes from
        // setPageWidgetVisible. It also undoes the true left by the previous case.
        picture->allLabels = false;
        model().selectControl(c.taken.front());
        // From the second case on, BtnArrange is still selected at this point. The expected pair
        // comes out only because selectControl replaces the selection: if it merely added to it,
        // Toggle would take BtnArrange out again.
        model().selectControlMode("BtnArrange", AssignmentSelectionMode::Toggle);
        picture->setPageWidgetVisible(c.pageSet, true);
        for (const std::string& name : c.taken) {
            EXPECT_FALSE(leaf(name).isVisible()) << name;
            EXPECT_FALSE(leaf(name).isEffectivelyEnabled()) << name;
        }
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(selectedIds(model()), (Ids{c.taken.front(), "BtnArrange"})) << "switching on keeps the selection";

        // Switching off enables the buttons again but drops them from the selection. BtnArrange
        // was not taken over and stays selected.
        picture->setPageWidgetVisible(c.pageSet, false);
        EXPECT_FALSE(leaf(c.taken.front()).isVisible()) << "shown only with all labels";
        EXPECT_TRUE(leaf(c.taken.front()).isEffectivelyEnabled());
        EXPECT_EQ(selectedIds(model()), Ids{"BtnArrange"}) << "switched off, they leave the selection";
        picture->allLabels = true;
        // The page set is already off, but the repeated call still has to apply the new allLabels
        // value and show the buttons.
        picture->setPageWidgetVisible(c.pageSet, false);
        EXPECT_TRUE(leaf(c.taken.back()).isVisible());
        EXPECT_FALSE(menu->isVisible());
    }
    // Page sets run from 0 to 2. For 3 there is no menu, and the call to show it must leave the
    // buttons as they are.
    EXPECT_EQ(picture->getPageWidget(3), nullptr);
    picture->setPageWidgetVisible(3, true);
    EXPECT_TRUE(leaf("BtnScene1").isEffectivelyEnabled()) << "another page set changes nothing";
    picture->setPageName(2, "");
    EXPECT_EQ(picture->pageMenus[2]->getText(), "<unnamed>");
    picture->setPageName(0, "Drums");
    EXPECT_EQ(picture->pageMenus[0]->getText(), "Drums");
}

TEST_F(BrakkaRovePicture, OnlyTheMatrixPagesRelabelTheirLeaves) {
    // A planted text shows which leaves a later updateLabels call rewrites: whatever still reads
    // "stale" was not touched.
    for (const char* name : {"BtnA1", "BtnGroupA", "TstA"})
        picture->findAssignableWidget(name)->setLabelText("stale");
    const auto label = [this](const char* name) {
        return picture->findAssignableWidget(name)->getLabelEditor()->getButton().getText();
    };
    picture->updateLabels(1);
    picture->updateLabels(2);
    // There is no page set 7, so the call must do nothing. Set 0 comes last because it overwrites
    // the planted text on BtnA1 that proves the first three calls left it alone.
    picture->updateLabels(7);
    EXPECT_EQ(label("BtnA1"), "stale");
    EXPECT_EQ(label("TstA"), "stale");
    picture->updateLabels(0);
    EXPECT_EQ(label("BtnA1"), picture->getAssignmentLabel("BtnA1"));
    // Without this, the comparison above would also pass if the assignment label itself happened
    // to read "stale".
    EXPECT_NE(label("BtnA1"), "stale");
    EXPECT_EQ(label("BtnGroupA"), "stale");
}

TEST_F(BrakkaRovePicture, ThePanelOffersTheDeviceNameRowEnabledOnlyWithTheUnit) {
    // The static_cast is unchecked and relies on this controller's model being a
    // BrakkaRoveInstanceModel.
    auto panel = std::make_shared<BrakkaRoveControllerPreferencePanel>(static_cast<BrakkaRoveInstanceModel*>(&model()),
                                                                       &controller);
    EXPECT_EQ(panel->getController(), &controller);
    EXPECT_EQ(panel->getModel(), &model());
    ASSERT_EQ(panel->rowMap().count(PreferencePanel::kUnitNumberCode), 1u) << "filed under 'InID'";
    // An empty list would let the loop below pass without checking a single row.
    ASSERT_FALSE(panel->rowWidgets().empty());
    for (const auto& row : panel->rowWidgets())
        EXPECT_FALSE(row->isEffectivelyEnabled()) << "no unit";

    // Unit 3 is taken by a device; the menu lists the four units and leaves the taken one disabled.
    BrakkaRoveController::sharedMaster->addInstance(std::make_unique<QHL2::BrakkaRove::Controller>(), "other", 3);
    // The row map holds weak pointers. If the row is gone, lock gives null, the cast passes null
    // on, and the assertion below stops the test before the menu is used.
    auto menu = std::dynamic_pointer_cast<QWL::ButtonMenu>(panel->rowMap().at(PreferencePanel::kUnitNumberCode).lock());
    ASSERT_NE(menu, nullptr);
    // Unit numbers count from 0 and the names from 1: the fixture's controller{1} reads "Brakka
    // Rove - 2", and the instance added as 3 is the disabled "Brakka Rove - 4".
    EXPECT_EQ(menu->getText(), "Brakka Rove - 2");
    // The instance was added after the panel was built, so the items are read only once the menu
    // has been told it is about to open.
    menu->aboutToOpen();
    std::vector<std::pair<std::string, bool>> items;
    for (const QWL::MenuItem& item : menu->getMenu()->items)
        items.emplace_back(item.label, item.enabled);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"Brakka Rove - 1", true},
                                                                {"Brakka Rove - 2", true},
                                                                {"Brakka Rove - 3", true},
                                                                {"Brakka Rove - 4", false}}));
}

} // namespace BrakkaRovePictureTesting
} // namespace OV

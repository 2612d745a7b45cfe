// The Brakka Controller MK3's and Brakka Plus's picture over real family models: the 88 leaves classed by their
// control names with their pages, the "selected" marks and the labels shown with them, the page sets' navigation
// controls, group selectors and menus, and the device state looked at after the layout passes.

#include "PictureTestSupport.h"

#include "BrakkaMK3/BrakkaMK3Widget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaMK3PictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

// The picture with the editor's "ShowAllLabels" answered by the test, counting the device-state looks.
class TestMK3Widget : public BrakkaMK3Widget {
public:
    using BrakkaMK3Widget::BrakkaMK3Widget;
    // Counts the call and passes it on, so the picture behaves as it does without the counter.
    void onDeviceChange(bool connected) override {
        ++deviceLooks;
        BrakkaMK3Widget::onDeviceChange(connected);
    }
    void afterLayout() override {
        ++layouts;
        BrakkaMK3Widget::afterLayout();
    }
    // Read through showAllLabelsSetting() below. Tests set it before setPageWidgetVisible(), which
    // consults it to decide whether returning leaves are shown.
    bool allLabels = false;
    // Compared with the count of layouts to tell which layout passes looked at the device and
    // which did not.
    int deviceLooks = 0;
    int layouts = 0;

protected:
    bool showAllLabelsSetting() const override { return allLabels; }
};

// Free of the fixture because tests also build pictures over another model or after changing the
// connection. The picture is complete only after build().
std::shared_ptr<TestMK3Widget> makePicture(Model& model) {
    auto made = std::make_shared<TestMK3Widget>(model);
    made->build();
    return made;
}

class BrakkaMK3Picture : public ::testing::Test {
protected:
    BrakkaMK3Picture() {
        EXPECT_TRUE(model.initLinkedControls());
        picture = makePicture(model);
    }
    // Throws for a name that the map does not hold, so a test cannot go on with a missing leaf.
    QWL::Widget& leaf(const std::string& name) { return *picture->controlMap.at(name); }
    // The leaves shown, in name order.
    Ids visibleLeaves() { return PictureTesting::visibleLeaves(picture->controlMap); }
    // The list holds weak pointers and the shared_ptr from lock() ends with this call, so the
    // reference is good only while the picture keeps the button.
    QWL::Button& selector(size_t group) { return *picture->groupSelectors.at(group).lock(); }

    // Outlives the picture, which is declared after it and built over it.
    BrakkaMK3StandardModelBase model;
    std::shared_ptr<TestMK3Widget> picture;
};

TEST_F(BrakkaMK3Picture, HoldsEightyEightLeavesClassedByTheirNamesWithTheirPages) {
    ASSERT_EQ(picture->controlMap.size(), 88u);
    std::map<std::string, int> pages;
    for (const auto& [name, widget] : picture->controlMap) {
        // All leaves share one id, so they are told apart by the style name, which equals the
        // control name.
        EXPECT_EQ(widget->getId().view(), "AssignableButton") << name;
        EXPECT_EQ(widget->getStyleName().view(), name) << name;
        EXPECT_EQ(property(*widget, WidgetPropertyNames::selected), "false") << name;
        EXPECT_EQ(dynamic_cast<QWL::Bar&>(*widget).getDirection(), QWL::kDirectionRightToLeft) << name;
        EXPECT_EQ(dynamic_cast<AssignableWidgetBase&>(*widget).getControlName(), name);
        ++pages[property(*widget, WidgetPropertyNames::page)];
    }
    // The three counts add up to the 88 leaves. "<Page>" is the value of the leaves that belong to
    // neither page set.
    EXPECT_EQ(pages, (std::map<std::string, int>{{"<Page>", 56}, {"Group", 16}, {"Knob", 16}}));
    EXPECT_EQ(property(leaf("Knob3"), WidgetPropertyNames::page), "Knob");
    EXPECT_EQ(property(leaf("Pad16"), WidgetPropertyNames::page), "Group");
    // The page called "Group" is that of the pads; the group buttons themselves are not on it.
    EXPECT_EQ(property(leaf("GroupC"), WidgetPropertyNames::page), "<Page>");
    EXPECT_EQ(picture->pageSet0Widgets.size(), 16u);
    EXPECT_EQ(picture->pageSet1Widgets.size(), 16u);
    for (const char* reached :
         {"KnobCap1", "EncoderPush", "EncoderCap", "TouchstripCap", "Pressure1", "FSwRing", "Pedal"})
        EXPECT_EQ(picture->controlMap.count(reached), 0u) << reached << " is reached through its key control";
    EXPECT_EQ(picture->controlMap.count("Arranger"), 1u);
    EXPECT_EQ(picture->controlMap.count("Ideas"), 0u);
    // As the leaves share their id, the path names only the row and the kind of widget. It is the
    // comparison with the map entry that shows it is Play.
    EXPECT_EQ(find(*picture, {"MainPanel", "TransportPanel", "TransportRow2", "AssignableButton"}),
              picture->controlMap.at("Play").get());
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BCMK3");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::isTransport), "false");
    EXPECT_EQ(picture->getContainerFor("Play").get(), picture.get()) << "no transport list: always the picture";
    EXPECT_FALSE(picture->framesSelection("Pad1"));
    EXPECT_TRUE(picture->supportsShowAllLabels());

    // The Plus has the same number of leaves, with "Ideas" in the place of "Arranger".
    BrakkaMK3PlusModelBase plus;
    const auto plusPicture = makePicture(plus);
    EXPECT_EQ(plusPicture->controlMap.size(), 88u);
    EXPECT_EQ(plusPicture->controlMap.count("Ideas"), 1u);
    EXPECT_EQ(plusPicture->controlMap.count("Arranger"), 0u);
}

TEST_F(BrakkaMK3Picture, ShowsTheSelectedLeavesOrEveryEnabledLeaf) {
    picture->clearSelectedMarks();
    picture->markSelected("Pad3");
    picture->markSelected("Encoder");
    // An unknown name must be passed over: it neither throws nor adds to the leaves shown below.
    picture->markSelected("NoSuchControl");
    EXPECT_EQ(property(leaf("Pad3"), WidgetPropertyNames::selected), "true");
    // With false only the marked leaves are shown, so the marks have to be set before this call.
    picture->showAllLabels(false);
    EXPECT_EQ(visibleLeaves(), (Ids{"Encoder", "Pad3"}));

    // One of the 88 leaves is switched off, which leaves 87 to be shown even when all labels are
    // asked for.
    leaf("Mute").setEnabled(false);
    picture->showAllLabels(true);
    const Ids shown = visibleLeaves();
    EXPECT_EQ(shown.size(), 87u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Mute"), 0) << "a disabled leaf stays hidden";

    // With no marks and not all labels, nothing is left to show.
    picture->clearSelectedMarks();
    picture->showAllLabels(false);
    EXPECT_TRUE(visibleLeaves().empty());
}

TEST_F(BrakkaMK3Picture, ThePadPagesOnHideTheGroupButtonsAndLetTheSelectorsSelectPadPages) {
    ASSERT_TRUE(model.isPageSetEnabled(1)) << "the default template has its pad pages on";
    ASSERT_GT(model.getPageCount(1), 2u);
    // The two group buttons are the whole selection here, which matters for the last check of this
    // test.
    model.selectControl("GroupB");
    model.selectControlMode("GroupD", AssignmentSelectionMode::Toggle);
    // Switching on takes each group button out of use and enables the selector for the same group,
    // so that a click there chooses a pad page.
    picture->setPageWidgetVisible(1, true);
    for (const char* group : {"GroupA", "GroupC", "GroupH"}) {
        EXPECT_FALSE(leaf(group).isVisible()) << group;
        EXPECT_FALSE(leaf(group).isEffectivelyEnabled()) << group;
    }
    for (size_t group = 0; group < 8; ++group) {
        EXPECT_TRUE(selector(group).isEffectivelyEnabled()) << group;
        // A selector counts as enabled without being visible: it has to take clicks while it
        // paints nothing.
        EXPECT_FALSE(selector(group).isVisible()) << "enabled but not painted: " << group;
    }
    EXPECT_EQ(selector(2).getId().view(), "GroupCGroupSelector");
    EXPECT_EQ(selector(2).getStyleName().view(), "GroupC");
    EXPECT_EQ(property(selector(2), WidgetPropertyNames::mouseInput), "true");
    EXPECT_TRUE(picture->groupMenu->isVisible());
    EXPECT_EQ(selectedIds(model), (Ids{"GroupB", "GroupD"})) << "switching on keeps the selection";
    // Selector 2 is that of GroupC and selects the page at index 2, both counted from zero.
    selector(2).clicked(nullptr);
    EXPECT_EQ(model.getSelectedPageIndex(1), 2u);

    // Set before the pages go off, so that the returning group buttons are shown although they are
    // not marked as selected.
    picture->allLabels = true;
    picture->setPageWidgetVisible(1, false);
    EXPECT_TRUE(leaf("GroupA").isVisible());
    EXPECT_TRUE(leaf("GroupA").isEffectivelyEnabled());
    EXPECT_FALSE(selector(0).isEffectivelyEnabled());
    EXPECT_TRUE(selector(0).isVisible());
    EXPECT_FALSE(picture->groupMenu->isVisible());
    // GroupB and GroupD were all that was selected. In the knob page test below another control
    // stays selected, and no substitute comes in.
    EXPECT_EQ(selectedIds(model), Ids{"Pad1"}) << "switched off, the group buttons leave the selection for Pad1";
}

TEST_F(BrakkaMK3Picture, TheKnobPagesOffWithAllLabelsShowLeftAndRightAndHideTheKnobMenu) {
    picture->allLabels = true;
    // Left is a control that the knob pages govern and Channel is not, so the two show which one a
    // page change drops.
    model.selectControl("Left");
    model.selectControlMode("Channel", AssignmentSelectionMode::Toggle);
    picture->setPageWidgetVisible(0, false);
    for (const char* navigation : {"Left", "Right"}) {
        EXPECT_TRUE(leaf(navigation).isVisible()) << navigation;
        EXPECT_TRUE(leaf(navigation).isEffectivelyEnabled()) << navigation;
    }
    // Left is dropped as the pages go off, although it becomes visible and usable at that moment.
    EXPECT_EQ(selectedIds(model), Ids{"Channel"});
    EXPECT_FALSE(picture->pageMenu->isVisible());

    picture->setPageWidgetVisible(0, true);
    // Hidden even though all labels are asked for: while the knob pages are on, Left is disabled,
    // and a disabled leaf is not shown.
    EXPECT_FALSE(leaf("Left").isVisible());
    EXPECT_FALSE(leaf("Left").isEffectivelyEnabled());
    EXPECT_TRUE(picture->pageMenu->isVisible());
    EXPECT_EQ(picture->getPageWidget(0), picture->pageMenu);
    EXPECT_EQ(picture->getPageWidget(1), picture->groupMenu);
    // Index 2, which is neither of the two sets used here, gives the knob page menu and not null.
    EXPECT_EQ(picture->getPageWidget(2), picture->pageMenu);
}

TEST_F(BrakkaMK3Picture, TheFirstLayoutOfAPictureBuiltConnectedSkipsTheDeviceLook) {
    // Both starts are tried because a picture built with the unit connected skips one look more
    // than a picture built without it.
    for (const bool connected : {true, false}) {
        model.setConnected(connected);
        const auto built = makePicture(model);
        EXPECT_EQ(built->connectedAtStart, connected);
        // Called by hand before the picture is in a window. It adds 1 to the layouts but no look,
        // and this is the 1 that both differences below contain.
        built->afterLayout();
        EXPECT_EQ(built->deviceLooks, 0) << "not in a window: no look";
        Stage stage(built, {900, 800});
        stage.settle();
        // Makes sure that at least one layout ran in the stage, apart from the one called by hand.
        ASSERT_GT(built->layouts, 1);
        // After three layouts, for example, a picture built connected has looked once, as its
        // first pass in the window is skipped too, and one built without a unit has looked twice.
        EXPECT_EQ(built->deviceLooks, built->layouts - (connected ? 2 : 1)) << connected;
        // Forces a further pass. The difference must stay as it was, so the skip happens once and
        // is not repeated.
        built->requestLayout();
        stage.settle();
        EXPECT_EQ(built->deviceLooks, built->layouts - (connected ? 2 : 1)) << "every later pass looks: " << connected;
    }
    model.setConnected(false);
}

} // namespace BrakkaMK3PictureTesting
} // namespace OV

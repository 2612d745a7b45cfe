// The Brakka Studio's picture over a real family model: the 92 leaves classed by their control names (a pad's leaf
// named after its hit, classed after the pad) with their pages, the transport rows, the "selected" marks and the
// labels shown with them, and what each of the four page sets does to the buttons it takes over, its menu and the
// pad pages' navigation labels.

#include "PictureTestSupport.h"

#include "BrakkaStudio/BrakkaStudioWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaStudioPictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

using TestStudioWidget = LabelsAnsweredPicture<BrakkaStudioWidget>;

class BrakkaStudioPicture : public ::testing::Test {
protected:
    // The model links its controls before the picture is constructed over it, and build() comes
    // before a test looks into controlMap. The check is an EXPECT because gtest's ASSERT macros
    // return from the function and cannot be used in a constructor.
    BrakkaStudioPicture() {
        EXPECT_TRUE(model.initLinkedControls());
        picture = std::make_shared<TestStudioWidget>(model);
        picture->build();
    }
    // An unknown name makes at() throw std::out_of_range, which fails the test rather than adding
    // an empty entry to the map.
    QWL::Widget& leaf(const std::string& name) { return *picture->controlMap.at(name); }
    Ids visibleLeaves() { return PictureTesting::visibleLeaves(picture->controlMap); }
    // The first child of the main panel on the page, in creation order.
    QWL::Widget* firstLeafOnPage(const std::string& page) {
        // Looks at direct children alone, so a leaf nested in a deeper panel, such as a transport
        // button in its row, is not found here.
        for (const auto& child : picture->mainPanel->getChildren())
            if (property(*child, WidgetPropertyNames::page) == page)
                return child.get();
        return nullptr;
    }

    // Declared before the picture, so it is destroyed after it: the picture is constructed over
    // this model and must not outlive it.
    BrakkaStudioModelBase model;
    std::shared_ptr<TestStudioWidget> picture;
};

TEST_F(BrakkaStudioPicture, HoldsNinetyTwoLeavesClassedByTheirControlsWithTheirPages) {
    ASSERT_EQ(picture->controlMap.size(), 92u);
    // Counts the leaves of each page; the first ++ on a new page starts from 0.
    std::map<std::string, int> pages;
    for (const auto& [name, widget] : picture->controlMap) {
        EXPECT_EQ(widget->getId().view(), "AssignableButton") << name;
        EXPECT_EQ(dynamic_cast<AssignableWidgetBase&>(*widget).getControlName(), name);
        EXPECT_EQ(property(*widget, WidgetPropertyNames::selected), "false") << name;
        EXPECT_EQ(dynamic_cast<QWL::Bar&>(*widget).getDirection(), QWL::kDirectionRightToLeft) << name;
        const std::string page = property(*widget, WidgetPropertyNames::page);
        ++pages[page];
        // On the "Group" page the class is the name up to its underscore, so "Pad7_TRIGGER" is
        // classed "Pad7". Leaves of the other pages are classed by their whole control name.
        const std::string expectedClass = page == "Group" ? name.substr(0, name.find('_')) : name;
        EXPECT_EQ(widget->getStyleName().view(), expectedClass) << name;
    }
    // The counts add up to the 92 leaves: 57 + 16 + 16 + 1 + 2. Comparing whole maps also catches
    // a page name that is not listed here.
    EXPECT_EQ(pages, (std::map<std::string, int>{
                         {"<Page>", 57}, {"Group", 16}, {"Knob", 16}, {"Master", 1}, {"Jogwheel", 2}}));
    for (const auto& [name, page] : std::map<std::string, std::string>{{"EncoderKnob8", "Knob"},
                                                                       {"Button1", "Knob"},
                                                                       {"Pad7_TRIGGER", "Group"},
                                                                       {"EncoderLevel", "Master"},
                                                                       {"DialJogwheelTurn", "Jogwheel"},
                                                                       {"LedchainJogwheelRing", "Jogwheel"},
                                                                       {"ButtonGroupC", "<Page>"},
                                                                       {"ButtonTrnspplay", "<Page>"}})
        EXPECT_EQ(property(leaf(name), WidgetPropertyNames::page), page) << name;

    // Creation order does not follow the pads' numbers: the first pad leaf created is pad 13, not
    // pad 1.
    QWL::Widget* firstPad = firstLeafOnPage("Group");
    ASSERT_NE(firstPad, nullptr);
    EXPECT_EQ(dynamic_cast<AssignableWidgetBase&>(*firstPad).getControlName(), "Pad13_TRIGGER");
    EXPECT_EQ(firstPad->getStyleName().view(), "Pad13");
    // Names that must have no leaf. A pad has its leaf under its hit, so neither the bare "Pad1"
    // nor "Pad1_PRESSURE" is a key.
    for (const char* absent : {"LedchainLevelmeterLeft", "LedchainLevelmeterRight", "Pad1", "Pad1_PRESSURE",
                               "ButtonKnobCap1", "ButtonJogwheelPush", "FSw1Ring"})
        EXPECT_EQ(picture->controlMap.count(absent), 0u) << absent;

    // The sizes match the page counts above: set 0 has the 16 knob leaves, set 1 the 16 pads, set
    // 2 the one master leaf and set 3 the two jog wheel leaves.
    EXPECT_EQ(picture->pageSet0Widgets.size(), 16u);
    EXPECT_EQ(picture->pageSet1Widgets.size(), 16u);
    EXPECT_EQ(picture->pageSet2Widgets.size(), 1u);
    EXPECT_EQ(picture->pageSet3Widgets.size(), 2u);
    EXPECT_FALSE(picture->framesSelection("Pad1_TRIGGER"));
    EXPECT_TRUE(picture->framesMarkedSelection("Pad1_TRIGGER")) << "framed and marked";
    EXPECT_TRUE(picture->supportsShowAllLabels());
}

TEST_F(BrakkaStudioPicture, TheTransportButtonsLieInTheTwoRowsOfTheTransportPanel) {
    // The leaves share the id "AssignableButton", so the path alone does not tell which control
    // was reached; comparing with controlMap's pointer does.
    EXPECT_EQ(find(*picture, {"MainPanel", "TransportPanel", "TransportRow1", "AssignableButton"}),
              picture->controlMap.at("ButtonTrnsploop").get());
    EXPECT_EQ(find(*picture, {"MainPanel", "TransportPanel", "TransportRow2", "AssignableButton"}),
              picture->controlMap.at("ButtonTrnspplay").get());
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BST");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::isTransport), "false");
    // Asserted before the loop, which would pass without checking anything on an empty list.
    ASSERT_EQ(picture->transportWidgets.size(), 7u);
    // The list holds weak pointers, dereferenced without a check; they stay valid here because the
    // picture keeps its leaves alive.
    for (const auto& weak : picture->transportWidgets)
        EXPECT_EQ(property(*weak.lock(), WidgetPropertyNames::asTransport), "false");
    // A transport control is contained in the transport panel, whereas another control, such as
    // "ButtonScene", is contained in the picture itself.
    EXPECT_EQ(picture->getContainerFor("ButtonTrnsprec"), picture->transportPanel);
    EXPECT_EQ(picture->getContainerFor("ButtonScene").get(), picture.get());
}

TEST_F(BrakkaStudioPicture, WithoutAllLabelsExactlyTheEnabledSelectedLeavesShow) {
    // Starts from no marks, so the visible leaves below follow from the names marked here alone.
    picture->clearSelectedMarks();
    for (const char* name : {"Pad3_TRIGGER", "EncoderLevel", "ButtonIn2", "NoSuchControl"})
        picture->markSelected(name);
    // Marking an unknown name must not create an entry, as a lookup with operator[] on the map
    // would.
    EXPECT_EQ(picture->controlMap.count("NoSuchControl"), 0u);
    // This leaf is marked as well, so that its absence below comes from its being disabled and not
    // from a missing mark.
    leaf("ButtonIn2").setEnabled(false);
    picture->showAllLabels(false);
    EXPECT_EQ(visibleLeaves(), (Ids{"EncoderLevel", "Pad3_TRIGGER"})) << "a disabled leaf stays hidden";

    picture->showAllLabels(true);
    // 92 leaves less the disabled "ButtonIn2" make 91: showing all labels does not bring back a
    // disabled leaf.
    EXPECT_EQ(visibleLeaves().size(), 91u);
    picture->clearSelectedMarks();
    picture->showAllLabels(false);
    EXPECT_TRUE(visibleLeaves().empty());
}

TEST_F(BrakkaStudioPicture, ThePadPagesOnHandTheGroupButtonsOverToTheNavigationLabels) {
    // Page index 2 is selected further down, so the page set needs at least three pages.
    ASSERT_GT(model.getPageCount(1), 2u) << "the default template has pad pages";
    ASSERT_EQ(picture->groupNavigation.size(), 8u);
    // The labels follow the group letters from A at index 0, so index 2 is C. The label has an id
    // of its own but shares its style name with the group button it stands in for.
    const QWL::Button& labelC = *picture->groupNavigation[2];
    EXPECT_EQ(labelC.getId().view(), "ButtonGroupCNavi");
    EXPECT_EQ(labelC.getStyleName().view(), "ButtonGroupC");
    EXPECT_EQ(labelC.getText(), "");
    EXPECT_EQ(property(labelC, WidgetPropertyNames::mouseInput), "true");
    // Before the pad pages are turned on the labels are both hidden and disabled, so they take no
    // clicks meant for the group buttons.
    for (const auto& label : picture->groupNavigation) {
        EXPECT_FALSE(label->isVisible());
        EXPECT_FALSE(label->isEffectivelyEnabled());
    }

    // Turning the pad pages on swaps the two sets: the eight group buttons become hidden and
    // disabled while the eight labels become visible and enabled.
    picture->setPageWidgetVisible(1, true);
    for (const char group : std::string("ABCDEFGH")) {
        const std::string name = std::string("ButtonGroup") + group;
        EXPECT_FALSE(leaf(name).isVisible()) << name;
        EXPECT_FALSE(leaf(name).isEffectivelyEnabled()) << name;
    }
    for (const auto& label : picture->groupNavigation) {
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->isEffectivelyEnabled());
    }
    EXPECT_TRUE(picture->groupMenu->isVisible());
    // A click on a label selects the pad page of its own index: label C, index 2, gives page index
    // 2 of page set 1.
    picture->groupNavigation[2]->clicked(nullptr);
    EXPECT_EQ(model.getSelectedPageIndex(1), 2u);

    // Set directly, so that the group buttons become visible again once the pages are off. With it
    // false, a leaf without a selected mark would stay hidden even though it is enabled again.
    picture->allLabels = true;
    model.selectControl("ButtonGroupB");
    // Toggle adds this button to the selection beside "ButtonGroupB". One is taken over by the pad
    // pages and the other is not, so the result shows that just the group buttons are dropped.
    model.selectControlMode("ButtonScene", AssignmentSelectionMode::Toggle);
    picture->setPageWidgetVisible(1, false);
    EXPECT_TRUE(leaf("ButtonGroupA").isVisible());
    EXPECT_TRUE(leaf("ButtonGroupA").isEffectivelyEnabled());
    EXPECT_FALSE(picture->groupNavigation[0]->isVisible());
    EXPECT_FALSE(picture->groupMenu->isVisible());
    EXPECT_EQ(selectedIds(model), Ids{"ButtonScene"}) << "the group buttons leave the selection";
}

// Page sets 2 and 3 take over their buttons the same way; page set 0 takes none.
TEST_F(BrakkaStudioPicture, TheIoAndJogWheelPagesTakeOverTheirButtons) {
    // One page set with the buttons it takes over while shown and the menu that appears with it.
    struct Case {
        std::uint32_t pageSet;
        Ids taken;
        std::shared_ptr<QWL::ButtonMenu> menu;
    };
    const Case cases[] = {{2,
                           {"ButtonIn1", "ButtonIn2", "ButtonIn3", "ButtonIn4", "ButtonMaster", "ButtonGroup",
                            "ButtonSound", "ButtonPrehear"},
                           picture->masterMenu},
                          {3, {"ButtonNavleft", "ButtonNavright"}, picture->jogwheelMenu}};
    for (const Case& c : cases) {
        // Reset for each case, because the previous one leaves it true.
        picture->allLabels = false;
        picture->setPageWidgetVisible(c.pageSet, true);
        for (const std::string& name : c.taken) {
            EXPECT_FALSE(leaf(name).isVisible()) << name;
            EXPECT_FALSE(leaf(name).isEffectivelyEnabled()) << name;
        }
        EXPECT_TRUE(c.menu->isVisible()) << c.pageSet;

        // Selecting without a mode replaces the selection. The first case ends with "ButtonEnter"
        // selected, and if that stayed, the toggle below would switch it off in the second case.
        model.selectControl(c.taken.front());
        for (const std::string& name : c.taken)
            model.selectControlMode(name, AssignmentSelectionMode::Toggle);
        // Belongs to neither case's taken buttons, so it must be the one control left in the
        // selection after the page set is hidden.
        model.selectControlMode("ButtonEnter", AssignmentSelectionMode::Toggle);
        picture->allLabels = true;
        picture->setPageWidgetVisible(c.pageSet, false);
        for (const std::string& name : c.taken) {
            EXPECT_TRUE(leaf(name).isVisible()) << name;
            EXPECT_TRUE(leaf(name).isEffectivelyEnabled()) << name;
        }
        EXPECT_FALSE(c.menu->isVisible()) << c.pageSet;
        EXPECT_EQ(selectedIds(model), Ids{"ButtonEnter"}) << "hidden, page set " << c.pageSet << " drops its buttons";
    }

    // Page set 0 is told to hide although it was not shown before; its buttons stay enabled and
    // its menu stays visible.
    picture->setPageWidgetVisible(0, false);
    EXPECT_TRUE(leaf("Button1").isEffectivelyEnabled()) << "the knob pages take no button";
    EXPECT_TRUE(picture->pageMenu->isVisible()) << "nor hide their menu";
    EXPECT_EQ(picture->getPageWidget(0), picture->pageMenu);
    EXPECT_EQ(picture->getPageWidget(1), picture->groupMenu);
    EXPECT_EQ(picture->getPageWidget(2), picture->masterMenu);
    EXPECT_EQ(picture->getPageWidget(3), picture->jogwheelMenu);
    // An index past the four page sets falls back to the menu of page set 0.
    EXPECT_EQ(picture->getPageWidget(4), picture->pageMenu);
    EXPECT_EQ(picture->masterMenu->getText(), "Master");
    // An empty page name is shown as a placeholder, so the menu does not end up without a caption.
    picture->setPageName(3, "");
    EXPECT_EQ(picture->jogwheelMenu->getText(), "<unnamed>");
}

TEST_F(BrakkaStudioPicture, RelabelsEachPageSetsLeavesFromTheirAssignments) {
    // One leaf from each page set gets a text that no relabelling gives, so a label still reading
    // "stale" was not touched.
    for (const char* name : {"EncoderLevel", "DialJogwheelTurn", "EncoderKnob1", "Pad1_TRIGGER"})
        picture->findAssignableWidget(name)->setLabelText("stale");
    // Reads the text from the label editor's button, that is, what the picture shows and not what
    // the model would assign.
    const auto label = [this](const char* name) {
        return picture->findAssignableWidget(name)->getLabelEditor()->getButton().getText();
    };
    // Relabelling set 2 must leave set 3's leaf stale, and relabelling set 3 must leave set 0's
    // leaf stale, so each call is shown to keep to its own leaves.
    picture->updateLabels(2);
    EXPECT_EQ(label("EncoderLevel"), picture->getAssignmentLabel("EncoderLevel"));
    EXPECT_EQ(label("DialJogwheelTurn"), "stale");
    picture->updateLabels(3);
    EXPECT_EQ(label("DialJogwheelTurn"), picture->getAssignmentLabel("DialJogwheelTurn"));
    EXPECT_EQ(label("EncoderKnob1"), "stale");
    // There is no page set 7; the call must be harmless and change no label.
    picture->updateLabels(7);
    EXPECT_EQ(label("EncoderKnob1"), "stale") << "another page set relabels nothing";
    picture->updateLabels(0);
    picture->updateLabels(1);
    EXPECT_EQ(label("EncoderKnob1"), picture->getAssignmentLabel("EncoderKnob1"));
    EXPECT_EQ(label("Pad1_TRIGGER"), picture->getAssignmentLabel("Pad1_TRIGGER"));
    // Guards the comparison above, which would also hold if the assignment's label were itself
    // "stale".
    EXPECT_NE(label("Pad1_TRIGGER"), "stale");
}

} // namespace BrakkaStudioPictureTesting
} // namespace OV

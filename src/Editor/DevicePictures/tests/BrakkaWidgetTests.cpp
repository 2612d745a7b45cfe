// The Brakka Controller's picture over a real family model: its tree (ids, captions, transport controls), the step
// buttons, the pad pages shown and hidden with the group stacks, the group selection buttons of the pad pages, and
// the host-transport look of the current template.

#include "PictureTestSupport.h"

#include "BrakkaMK1/BrakkaWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Stack.h"
#include "OV/UIA/InputState.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaPictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

using VersionedBrakkaWidget = VersionedPicture<BrakkaWidget>;

// Holds one family model and the picture built over it. A test changes the model, then either
// calls the picture's own methods or replaces the picture through makePicture, and reads the
// result back by child id path, by control name or from the model.
class BrakkaPicture : public ::testing::Test {
protected:
    BrakkaPicture() {
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which a constructor
        // does not allow.
        EXPECT_TRUE(model.initLinkedControls());
        picture = makePicture();
    }
    // Constructing and building are two steps, and the tree is there only after build. A test that
    // needs a picture built under another model state changes the model first and then calls this
    // again.
    std::shared_ptr<VersionedBrakkaWidget> makePicture() {
        auto made = std::make_shared<VersionedBrakkaWidget>(model);
        made->build();
        return made;
    }
    // The current section's assignables filed by the creation operations.
    const IControllerWidget::WidgetGroup& created() {
        return picture->getWidgetGroup(0, IControllerWidget::kCreatedGroup);
    }
    AssignableWidgetBase& assignable(const std::string& name) { return *created().at(name); }
    // The path must lead to an existing stack; a widget of another type makes the reference cast
    // throw std::bad_cast.
    QWL::Stack& stack(std::initializer_list<const char*> path) {
        return dynamic_cast<QWL::Stack&>(*find(*picture, path));
    }

    // Declared before the picture, so it is destroyed after it.
    BrakkaModelBase model;
    std::shared_ptr<VersionedBrakkaWidget> picture;
};

TEST_F(BrakkaPicture, HoldsEveryPlacedControlUnderItsNameWithItsCaption) {
    // The group is keyed by control name, so two controls filed under one name would lower this
    // count as well as a missing one.
    EXPECT_EQ(created().size(), 65u);
    struct Placed {
        std::initializer_list<const char*> path;
        const char* control;
        const char* caption;
    };
    // Paths use the child ids exactly as the tree spells them, "Buton1" included. Control name and
    // caption are separate: the control "Sample" shows "SAMPLING". The pads count from the bottom
    // row up, so the first bar starts with Pad13 and the fourth ends with Pad4.
    const Placed placed[] = {
        {{"UpperPanel", "UpperLeftPanel", "3rdRow", "Button2"}, "Sample", "SAMPLING"},
        {{"UpperPanel", "UpperLeftPanel", "4thRow", "Button1"}, "F1", "SNAP"},
        {{"UpperPanel", "UpperLeftPanel", "4thRow", "Button2"}, "F2", "AUTO WRITE"},
        {{"LowerPanel", "LowerLeftPanel", "MasterControls", "Button1"}, "Repeat", "NOTE\nREPEAT"},
        {{"LowerPanel", "LowerLeftPanel", "MasterControls", "Dragger3"}, "Tempo", "TEMPO"},
        {{"LowerPanel", "LowerMiddlePanel", "PadsSpacerBar", "PadsButtonBar", "16LvlButton"}, "Keyboard", "PAD MODE"},
        {{"LowerPanel", "LowerLeftPanel", "TransportPanel", "TransportButtons1stRow", "Button1"}, "Loop", "RESTART"},
        {{"LowerPanel", "LowerLeftPanel", "TransportPanel", "TransportButtons1stRow", "Button2"}, "Prev.", ""},
        {{"LowerPanel", "LowerRightGroupPanel", "LowerRightPanel", "Group1stBar", "Buton1"}, "Pad13", "13"},
        {{"LowerPanel", "LowerRightGroupPanel", "LowerRightPanel", "Group4thBar", "Buton4"}, "Pad4", "4"},
        {{"UpperPanel", "BrakkaPage", "PageControlPanel", "Page2ndBar", "Knob8"}, "Knob8", ""},
    };
    for (const Placed& p : placed) {
        // The cast of a null pointer is null, so the assertion below catches both a path that
        // leads nowhere and a widget of the wrong type.
        auto* widget = dynamic_cast<AssignableWidgetBase*>(find(*picture, p.path));
        ASSERT_NE(widget, nullptr) << p.control;
        EXPECT_EQ(widget->getControlName(), p.control);
        // Compares addresses: the widget filed under the name must be the very one in the tree,
        // not a second one with the same name.
        EXPECT_EQ(created().at(p.control).get(), widget) << p.control;
        const QWL::Widget* face = widget->getChildren().empty() ? nullptr : find(*widget, {"Button"});
        ASSERT_NE(face, nullptr) << p.control;
        // The caption is compared only where the face is a button. For other faces the table's
        // caption has no effect.
        if (const auto* button = dynamic_cast<const QWL::Button*>(face)) {
            EXPECT_EQ(button->getText(), p.caption) << p.control;
        }
    }
    EXPECT_EQ(picture->pageSet0Widgets.size(), 16u);
    EXPECT_EQ(picture->pageSet1Widgets.size(), 16u);
    for (const char* screen : {"LeftDisplay", "RightDisplay"})
        EXPECT_NE(find(*picture, {"UpperPanel", "BrakkaPage", "PageControlPanel", "DisplayRow", screen}), nullptr);
    // The screens stand in the tree but are not filed among the assignables.
    EXPECT_EQ(created().count("LeftDisplay"), 0u);
}

TEST_F(BrakkaPicture, KnowsItsSevenTransportControlsByTheirExactNames) {
    Ids transport;
    // The entries are weak pointers, hence the lock. The comparison below also fixes their order.
    for (const auto& entry : picture->transportWidgets)
        transport.push_back(dynamic_cast<AssignableWidgetBase&>(*entry.lock()).getControlName());
    EXPECT_EQ(transport, (Ids{"Loop", "Prev.", "Next", "Grid", "Play", "Record", "Erase"}));
    EXPECT_TRUE(picture->isTransportControl("Prev."));
    // Names match by exact case, and a child id such as "Button4" is not a control name.
    EXPECT_FALSE(picture->isTransportControl("prev."));
    EXPECT_FALSE(picture->isTransportControl("Button4"));
    EXPECT_EQ(picture->getContainerFor("Record").get(), picture->transportPanel.get());
    // A control outside the transport panel, and equally a name no control has, gets the picture
    // itself as its container, never null.
    EXPECT_EQ(picture->getContainerFor("Pad1").get(), picture.get());
    EXPECT_EQ(picture->getContainerFor("NoSuchControl").get(), picture.get());
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BCMK1");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::isTransport), "false");
}

TEST_F(BrakkaPicture, TheHostTransportLookFollowsTheTemplateOnAServiceOf150OrLater) {
    QHL2::MapHandler& handler = model.getMapHandler();
    handler.setProperty(
        QHL2::TemplateProperty::ofUnsigned(QHL2::PropertyKey::HandleTransport, 2, QHL2::PropertyFlagLocked));
    // Eight values: asTransport of the seven transport controls, then isTransport of the panel
    // that holds them.
    const auto looks = [&] {
        std::vector<std::string> values;
        for (const auto& entry : picture->transportWidgets)
            values.push_back(property(*entry.lock(), WidgetPropertyNames::asTransport));
        values.push_back(property(*picture->transportPanel, WidgetPropertyNames::isTransport));
        return values;
    };
    const std::vector<std::string> allFalse(8, "false");
    const std::vector<std::string> allTrue(8, "true");
    // The version packs major, minor and patch, a byte for each of the last two: 0x10500 is 1.5.0
    // and 0x104FF the largest value below it, so the two refreshes test both sides of the limit.
    picture->version = 0x104FF;
    picture->refresh();
    EXPECT_EQ(looks(), allFalse) << "a service older than 1.5.0 keeps the look";
    picture->version = 0x10500;
    picture->refresh();
    EXPECT_EQ(looks(), allTrue);
    // Back to 0 on the same new service: the look must also be taken off again, not only put on.
    handler.setProperty(
        QHL2::TemplateProperty::ofUnsigned(QHL2::PropertyKey::HandleTransport, 0, QHL2::PropertyFlagLocked));
    picture->refresh();
    EXPECT_EQ(looks(), allFalse);
}

TEST_F(BrakkaPicture, StepButtonsStepTheKnobPagesAndWithShiftTheTemplates) {
    model.addTemplate("Next template");
    model.addTemplate("Third template");
    // The middle one of three, so that a step either way has a template to go to.
    model.selectTemplate(1);
    model.addPage(0, "Second");
    model.addPage(0, "Third");
    struct Case {
        const char* name;
        std::uint32_t modifiers;
        bool next;
        std::uint64_t templateIndex;
        std::uint64_t pageIndex;
    };
    // The cases run in order and build on each other. The first leaves template 2 selected, whose
    // own page is 0; the second steps back to template 1 and finds page 1 still selected there.
    // The last three stay on template 1 and show that Ctrl and Alt do not switch templates.
    const Case cases[] = {
        {"Shift next", UIA::kModifierShift, true, 2, 0},
        {"Shift previous", UIA::kModifierShift, false, 1, 1},
        {"next", 0, true, 1, 2},
        {"Ctrl previous", UIA::kModifierCtrl, false, 1, 0},
        {"Alt next", UIA::kModifierAlt, true, 1, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from the middle page: next gives 2 and previous gives 0.
        model.selectPage(0, 1);
        QWL::Button::tSignalData data;
        data.modifiers = c.modifiers;
        auto& button = dynamic_cast<QWL::Button&>(*find(*picture, {"UpperPanel", "UpperLeftPanel", "2ndRowButtons",
                                                                   c.next ? "2ndRowRightButton" : "2ndRowLeftButton"}));
        // The signal is raised directly with the modifiers in its data, so no pane or real key
        // state is needed.
        button.clicked(&data);
        EXPECT_EQ(model.getSelectedTemplateIndex(), c.templateIndex) << c.name;
        EXPECT_EQ(model.getSelectedPageIndex(0), c.pageIndex) << c.name;
    }
}

TEST_F(BrakkaPicture, ThePadPagesShowTheGroupSelectorsTheGroupMenuAndASelectedPadFrame) {
    // Three readings that must change together: the index of the group button stack, that of the
    // group menu stack, and whether the pad frame is selected.
    const auto state = [&] {
        return std::vector<std::int32_t>{
            stack({"LowerPanel", "LowerLeftPanel", "GroupButtonStack"}).getCurrentIndex(),
            stack({"LowerPanel", "LowerRightGroupPanel", "GroupSelectionMenuStack"}).getCurrentIndex(),
            picture->groupPanel->isSelected() ? 1 : 0};
    };
    // The default template has the pad pages on.
    EXPECT_EQ(state(), (std::vector<std::int32_t>{1, 1, 1})) << "built with the pad pages on";
    // Switched off before the new picture is made, so the state checked is the one build sets up,
    // not one left by a later change.
    model.setPageSetEnabled(1, false, 0);
    picture = makePicture();
    EXPECT_EQ(state(), (std::vector<std::int32_t>{0, 0, 0})) << "built with the pad pages off";

    // Selects two group buttons, D and A, and one other control, so the check below shows that
    // only the group buttons are dropped.
    model.selectControl("D");
    model.selectControlMode("A", AssignmentSelectionMode::Toggle);
    model.selectControlMode("Control", AssignmentSelectionMode::Toggle);
    // Drives the picture alone; the model's page set 1 stays disabled.
    picture->setPageWidgetVisible(1, true);
    EXPECT_EQ(state(), (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(selectedIds(model), Ids{"Control"}) << "the group buttons leave the selection";
    EXPECT_TRUE(picture->groupMenu->isVisible());
    picture->setPageWidgetVisible(1, false);
    EXPECT_EQ(state(), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_FALSE(picture->groupMenu->isVisible());
    picture->setPageWidgetVisible(0, false);
    EXPECT_FALSE(picture->pageMenu->isVisible());
}

TEST_F(BrakkaPicture, TheGroupSelectorsOfThePadPagesThatExistAreEnabledAndTheSelectedOneSelected) {
    ASSERT_TRUE(model.isPageSetEnabled(1));
    ASSERT_GT(model.getPageCount(1), 3u);
    std::set<std::uint64_t> beyondThree;
    // Collects every page from index 3 on; deleting them leaves pages 0, 1 and 2.
    for (std::uint64_t page = 3; page < model.getPageCount(1); ++page)
        beyondThree.insert(page);
    model.deletePages(1, beyondThree);
    ASSERT_EQ(model.getPageCount(1), 3u);
    model.selectPage(1, 1);
    picture->updateLabels(1);
    std::string enabled;
    std::string selected;
    // One digit per button in order. Three pages give "11100000" for enabled, and selected page 1
    // gives "01000000".
    for (const auto& button : picture->groupSelectionButtons) {
        enabled += button->isEffectivelyEnabled() ? '1' : '0';
        selected += button->isSelected() ? '1' : '0';
    }
    EXPECT_EQ(enabled, "11100000");
    EXPECT_EQ(selected, "01000000");

    // The third button stands for page index 2. The handler has to work without signal data.
    picture->groupSelectionButtons[2]->clicked(nullptr);
    EXPECT_EQ(model.getSelectedPageIndex(1), 2u);
    EXPECT_EQ(property(*picture->groupSelectionButtons[2], WidgetPropertyNames::mouseInput), "true");
}

TEST_F(BrakkaPicture, PageLabelsFollowTheAssignmentsAndThePageMenusTheirNames) {
    // The name goes to the assignment of the selected control, so each control is selected before
    // it is named.
    model.selectControl("Pad5");
    model.setSelectedAssignmentName("Kick");
    model.selectControl("Knob2");
    model.setSelectedAssignmentName("Cutoff");
    // Overwrites the label after the naming, so "Kick" can only come from the updateLabels call
    // that follows.
    picture->pageSet1Widgets.at("Pad5")->setLabelText("stale");
    picture->updateLabels(1);
    picture->updateLabels(0);
    EXPECT_EQ(assignable("Pad5").getLabelEditor()->getButton().getText(), "Kick");
    EXPECT_EQ(assignable("Knob2").getLabelEditor()->getButton().getText(), "Cutoff");

    picture->setPageName(0, "Synth");
    // An empty name shows as a placeholder, so the menu never looks blank.
    picture->setPageName(1, "");
    EXPECT_EQ(picture->pageMenu->getText(), "Synth");
    EXPECT_EQ(picture->groupMenu->getText(), "<unnamed>");
    // An index far beyond 1 still answers the group menu, not null.
    EXPECT_EQ(picture->getPageWidget(7).get(), picture->groupMenu.get());
}

TEST_F(BrakkaPicture, AClickOnAPadSelectsItWithItsPressure) {
    Stage stage(picture, {641, 575});
    // The pad's centre is taken from its laid-out place, so the stage settles before the click is
    // aimed.
    stage.settle();
    stage.click(centreOf(assignable("Pad5")));
    EXPECT_EQ(selectedIds(model), Ids{"Pad5"});
    ASSERT_NE(model.getSelectedAssignment(0, 1), nullptr);
    // One click selects two assignments: index 0 is the pad's own, index 1 its pressure, though
    // selectedIds names the pad alone.
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "Pressure5");
}

} // namespace BrakkaPictureTesting
} // namespace OV

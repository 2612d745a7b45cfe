// Assignable widgets under the pointer on the headless pane: what a press with each modifier selects, what a double
// click emits, the upper-cased control text, and a label edit that renames the assignment.

#include "PictureTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

using PictureTesting::centreOf;
using PictureTesting::GrooveBoxPicture;
using PictureTesting::selectedIds;
using PictureTesting::Stage;
using PictureTesting::widgetOf;
using Ids = std::vector<std::string>;

// A picture with three buttons of the Brakka MK2 in a row: Play as an assignable button, Rec as an assignable label
// and Mute as a plain assignable.
struct PointerPicture {
    // Puts the three kinds of assignable side by side and lets the stage settle before any test
    // asks for their centres. The handler captures this, so the object has to stay where it was
    // built.
    PointerPicture() : picture(std::make_shared<GrooveBoxPicture>(model)), stage(picture) {
        auto row = std::make_shared<QWL::Bar>();
        row->initBar(QWL::kDirectionLeftToRight, nullptr);
        row->setSpacing(4);
        row->setBreadthFromChildren();
        picture->addChild(row, "Row");
        AssignableOptions sized;
        sized.sizeFromChildren = true;
        play = widgetOf(AssignableButton::create(*picture, *row, "Play", "play", "Play", sized));
        knob = widgetOf(AssignableLabel::create(*picture, *row, "Rec", "rec", "Rec", sized));
        pad = widgetOf(AssignableWidgetBase::create(*picture, row, "Mute", "Mute", sized));
        stage.settle();
        picture->editRequested.connect([this] { ++editRequests; });
    }

    // Members are initialised in this order: the picture takes the model and the stage takes the
    // picture, so neither may move ahead of what it uses.
    BrakkaMK2ModelBase model;
    std::shared_ptr<GrooveBoxPicture> picture;
    Stage stage;
    std::shared_ptr<AssignableWidgetBase> play, knob, pad;
    int editRequests = 0;
};

// Checks the mapping from modifiers to modes first, where Ctrl wins over Shift when both are held,
// and then the same rule through real clicks.
TEST(AssignablePointer, ModifiersChooseTheSelectionMode) {
    EXPECT_EQ(AssignableWidgetBase::selectionModeOf(0), AssignmentSelectionMode::Replace);
    EXPECT_EQ(AssignableWidgetBase::selectionModeOf(UIA::kModifierShift), AssignmentSelectionMode::Extend);
    EXPECT_EQ(AssignableWidgetBase::selectionModeOf(UIA::kModifierCtrl), AssignmentSelectionMode::Toggle);
    EXPECT_EQ(AssignableWidgetBase::selectionModeOf(UIA::kModifierShift | UIA::kModifierCtrl),
              AssignmentSelectionMode::Toggle);

    PointerPicture t;
    std::vector<std::string> modes;
    // Each signal is logged as the name and the mode's number, such as "Rec 1". The expected texts
    // therefore rely on Replace being 0, Extend 1 and Toggle 2.
    for (const auto& widget : {t.play, t.knob, t.pad})
        widget->selected.connect([&modes](const std::string& name, AssignmentSelectionMode mode) {
            modes.push_back(name + " " + std::to_string(static_cast<int>(mode)));
        });
    // The points cover both places a press can land: the inner control for Play and Rec, and the
    // label for Mute and Rec.
    const QWL::Point playControl = centreOf(*std::static_pointer_cast<AssignableButton>(t.play)->inner);
    const QWL::Point knobControl = centreOf(*std::static_pointer_cast<AssignableLabel>(t.knob)->inner);
    const QWL::Point padLabel = centreOf(*t.pad->getLabelEditor());
    const QWL::Point knobLabel = centreOf(*t.knob->getLabelEditor());
    struct Case {
        const char* what;
        QWL::Point at;
        std::uint32_t modifiers;
        std::string mode;
        Ids selection;
    };
    const std::uint32_t both = UIA::kModifierShift | UIA::kModifierCtrl;
    // The cases build on each other and must stay in order. Play is selected, Rec and Mute join
    // it, Rec is toggled out to leave Play and Mute, and the last plain press replaces both with
    // Rec.
    const std::vector<Case> cases{
        {"a plain press on a button replaces", playControl, 0, "Play 0", {"Play"}},
        {"Shift on a label's control extends", knobControl, UIA::kModifierShift, "Rec 1", {"Play", "Rec"}},
        {"Ctrl on a plain assignable's label toggles in",
         padLabel,
         UIA::kModifierCtrl,
         "Mute 2",
         {"Play", "Rec", "Mute"}},
        {"Shift and Ctrl toggle out", knobLabel, both, "Rec 2", {"Play", "Mute"}},
        {"a plain press on a label view replaces", knobLabel, 0, "Rec 0", {"Rec"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each click, so the comparison below also fails if one press emits twice
        // or another widget answers too.
        modes.clear();
        t.stage.click(c.at, c.modifiers);
        EXPECT_EQ(modes, Ids{c.mode});
        EXPECT_EQ(selectedIds(t.model), c.selection);
    }
    modes.clear();
    // A point outside the three controls, to show that a press there emits no selection from them.
    t.stage.click({195, 115});
    EXPECT_TRUE(modes.empty()) << "beside every control";
}

// A double click is two presses: each one selects, but together they activate the widget a single
// time. The edit request is counted by PointerPicture, which listens to the picture and not to the
// button.
TEST(AssignablePointer, ADoubleClickSelectsAndAsksOnceForAnEdit) {
    PointerPicture t;
    int activations = 0;
    t.play->activated.connect([&activations] { ++activations; });
    int selections = 0;
    t.play->selected.connect([&selections](const std::string&, AssignmentSelectionMode) { ++selections; });
    t.stage.doubleClick(centreOf(*std::static_pointer_cast<AssignableButton>(t.play)->inner));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(t.editRequests, 1) << "activated reaches the picture's editRequested";
    EXPECT_EQ(selections, 2) << "both presses select";
    // The second plain press replaces the selection with the same control, so Play is still listed
    // once.
    EXPECT_EQ(selectedIds(t.model), Ids{"Play"});
}

// Follows one control through an accepted edit and then a cancelled one. The second half needs the
// name "Start" left by the first, so the two cannot change places.
TEST(AssignableText, TheControlShowsItsTextUpperCasedAndTheLabelRenames) {
    PointerPicture t;
    const auto play = std::static_pointer_cast<AssignableButton>(t.play);
    const auto knob = std::static_pointer_cast<AssignableLabel>(t.knob);
    // The controls were created with "Play" and "Rec"; the capitals appear in the inner control's
    // text.
    EXPECT_EQ(play->inner->getText(), "PLAY");
    EXPECT_EQ(knob->inner->getText(), "REC");
    // The inner control is disabled, which is why clicks at its centre elsewhere in these tests
    // select the assignable around it.
    EXPECT_FALSE(play->inner->isEffectivelyEnabled()) << "the pointer reaches the assignable";
    EXPECT_EQ(play->inner->getId().view(), "Button");
    EXPECT_EQ(play->getLabelEditor()->getId().view(), "Label");

    // The user selects the control, opens its label with Enter, types a name and accepts it with Enter.
    std::vector<std::string> edits;
    t.play->labelEdited.connect([&edits](const std::string& text) { edits.push_back(text); });
    // The click gives the assignable the focus that Enter needs to open its label.
    t.stage.click(centreOf(*play->inner));
    EXPECT_TRUE(t.stage.key(UIA::kKeyEnter)) << "Enter on the focused assignable is taken";
    t.stage.settle();
    QWL::TextEdit& edit = t.play->getLabelEditor()->getTextEdit();
    // Stops the test here if no edit opened, since the typing below would have nowhere to go.
    ASSERT_TRUE(edit.isEditing());
    // The label keeps its view's size, so the edit opens over the view's rectangle, not as an empty one.
    const QWL::Size& viewSize = t.play->getLabelEditor()->getButton().getSize();
    // Checked before the comparison, because two empty sizes would also be equal.
    EXPECT_GT(viewSize.width, 0);
    EXPECT_GT(viewSize.height, 0);
    EXPECT_EQ(edit.getSize(), viewSize);
    t.stage.type("Start");
    t.stage.key(UIA::kKeyEnter);
    t.stage.settle();
    EXPECT_FALSE(edit.isEditing());
    // The new name is checked in two places: the signal carries the accepted text, and the model's
    // assignment holds it.
    EXPECT_EQ(edits, Ids{"Start"});
    QHL2::Assignment assignment;
    ASSERT_TRUE(t.model.getAssignment("Play", assignment));
    EXPECT_EQ(assignment.name, "Start");
    // Updated before the text is read, so the check covers a label set after the rename and not
    // just what the typing left behind.
    t.picture->updateAllLabels();
    EXPECT_EQ(t.play->getLabelEditor()->getButton().getText(), "Start");

    // Escape gives the edit up: the text comes back and nothing is renamed.
    t.stage.click(centreOf(*play->inner));
    // The same steps as before open the edit again; this time Escape ends it after "Stop" has been
    // typed.
    t.stage.key(UIA::kKeyEnter);
    t.stage.settle();
    t.stage.type("Stop");
    t.stage.key(UIA::kKeyEscape);
    t.stage.settle();
    // The list was not cleared, so it still holds the one entry from the first edit; a cancelled
    // edit that emitted would add a second.
    EXPECT_EQ(edits, Ids{"Start"});
    EXPECT_EQ(t.play->getLabelEditor()->getButton().getText(), "Start");
}

} // namespace
} // namespace OV

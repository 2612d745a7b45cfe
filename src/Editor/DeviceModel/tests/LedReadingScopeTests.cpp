// A reading scope answers the LED queries from one reading of the selection's LED children: the same answers as
// without it, and a scope begun after an edit reads the edit.

#include "OV/Editor/BrakkaModels.h"

#include <gtest/gtest.h>

using namespace OV;

namespace {

using Mode = QHL2::ILEDProperties;

TEST(LedChildrenReadingScope, AnswersAsWithoutItAndTheNextScopeReadsAnEdit) {
    BrakkaMK2ModelBase model;
    model.selectControl("Pad1");
    model.setSelectedLedColorMode(Mode::ColorFromHostValue, 0);
    const SelectionState<int32_t> type = model.getSelectedLedTypeState(0);
    const SelectionState<bool> editable = model.getSelectedLedEditableState(0);
    ASSERT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorFromHostValue);
    const bool withChildren = model.allSelectedHaveLedChildren(0);
    model.setSelectedColorOnIndex(5);
    model.setSelectedColorOffIndex(9);
    {
        const Model::LedChildrenReadingScope scope(model);
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(model.getSelectedLedTypeState(0).value, type.value);
            EXPECT_EQ(model.getSelectedLedTypeState(0).state, type.state);
            EXPECT_EQ(model.getSelectedLedEditableState(0).value, editable.value);
            EXPECT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorFromHostValue);
            EXPECT_EQ(model.allSelectedHaveLedChildren(0), withChildren);
            EXPECT_EQ(model.getSelectedColorOnIndexState().value, 5);
            EXPECT_EQ(model.getSelectedColorOffIndexState().value, 9);
        }
    }
    model.setSelectedLedColorMode(Mode::ColorOnOffIndexes, 0);
    model.setSelectedColorOnIndex(7);
    EXPECT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorOnOffIndexes);
    EXPECT_EQ(model.getSelectedColorOnIndexState().value, 7);
    const Model::LedChildrenReadingScope next(model);
    EXPECT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorOnOffIndexes);
    EXPECT_EQ(model.getSelectedColorOnIndexState().value, 7);
}

// Colour indices over a selection whose entries differ, and whose last entry has no LED children: the same state
// with a scope as without.
TEST(LedChildrenReadingScope, ColourIndicesOfAMixedSelection) {
    BrakkaMK2ModelBase model;
    model.selectControl("Pad2");
    model.setSelectedColorOnIndex(3);
    model.selectControl("Pad1");
    model.setSelectedColorOnIndex(5);
    ASSERT_TRUE(model.selectControls({"Pad1", "Pad2", "Button1"}));
    const SelectionState<int32_t> unscoped = model.getSelectedColorOnIndexState();
    EXPECT_EQ(unscoped.value, 5);
    EXPECT_EQ(unscoped.state, 2) << "Pad1 and Pad2 differ; Button1 is skipped";
    const Model::LedChildrenReadingScope scope(model);
    EXPECT_EQ(model.getSelectedColorOnIndexState().value, unscoped.value);
    EXPECT_EQ(model.getSelectedColorOnIndexState().state, unscoped.state);
}

} // namespace

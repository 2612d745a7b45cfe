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
    {
        const Model::LedChildrenReadingScope scope(model);
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(model.getSelectedLedTypeState(0).value, type.value);
            EXPECT_EQ(model.getSelectedLedTypeState(0).state, type.state);
            EXPECT_EQ(model.getSelectedLedEditableState(0).value, editable.value);
            EXPECT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorFromHostValue);
            EXPECT_EQ(model.allSelectedHaveLedChildren(0), withChildren);
        }
    }
    model.setSelectedLedColorMode(Mode::ColorOnOffIndexes, 0);
    EXPECT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorOnOffIndexes);
    const Model::LedChildrenReadingScope next(model);
    EXPECT_EQ(model.getSelectedLedColorModeState(0).value, Mode::ColorOnOffIndexes);
}

} // namespace

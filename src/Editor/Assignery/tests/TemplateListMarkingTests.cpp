// Marking rows of the template and page lists: Ctrl- and Shift-clicks, Shift/Ctrl+Up/Down from the anchor, the
// row states of the current and the marked rows, the reset of the marks to the current template, and recycled rows
// that act on the item they show.

#include "ListsTestSupport.h"

#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QWL/Button.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

using ListsTesting::ListStage;
using ListsTesting::marksOf;
using Rows = std::vector<std::uint64_t>;

// A template list over a fixed current item and row count, without a model behind it.
struct BareList {
    // The row count is captured by value, but the other callbacks capture this. A BareList must
    // therefore stay where it was built: a copy's callbacks would still read and change the first
    // object's current item.
    BareList(std::uint64_t rows, std::uint64_t currentItem) : current(currentItem) {
        list.rowCount = [rows] { return rows; };
        list.items.model = [this] { return fakeModel; };
        list.items.currentItem = [this](Model&) { return current; };
        // Neither select callback checks a bound, and current is unsigned, so a plain Up at 0
        // would wrap to the largest 64-bit value. The plain-key test starts at 4 and stays between
        // 3 and 5.
        list.items.selectPrevious = [this](Model&) { --current; };
        list.items.selectNext = [this](Model&) { ++current; };
    }
    // Hands the code straight to onKey, with the modifier bits already or-ed in, so focus plays no
    // part here. The result tells whether the list took the key.
    bool key(std::uint32_t code) {
        UIA::KeyDownEventData data{code};
        return list.onKey(UIA::kKeyDownEventCode, &data);
    }

    TemplateList list;
    // Its address also serves as the non-null fakeModel, so the list finds a model present. A test
    // sets fakeModel to nullptr to play a list without one.
    std::uint64_t current;
    // Never used through the pointer: the callbacks above answer for it.
    Model* fakeModel = reinterpret_cast<Model*>(&current);
};

// The steps of a case build on each other, and both marks and anchor are compared after each one,
// so a wrong intermediate state shows up at the step that caused it.
TEST(TemplateListMarking, ClicksAndKeysFollowTheTable) {
    constexpr std::uint32_t shiftUp = UIA::kKeyUp | UIA::kModifierShift;
    constexpr std::uint32_t shiftDown = UIA::kKeyDown | UIA::kModifierShift;
    // Ctrl+Up is mixed with Shift+Down in one case to show that both modifiers work on the same
    // span.
    constexpr std::uint32_t ctrlUp = UIA::kKeyUp | UIA::kModifierCtrl;
    struct Step {
        // A click (row, extend) when key is 0, else the key.
        std::uint64_t row;
        // True stands for a Shift-click, false for a Ctrl-click. Key steps ignore both this and
        // row, and simply write 0 and false there.
        bool extend;
        std::uint32_t key;
        Rows marks;
        // The anchor after the step; -1 means there is none.
        std::int64_t anchor;
    };
    struct Case {
        const char* what;
        std::uint64_t current;
        std::vector<Step> steps;
    };
    // Without an anchor a marking key starts from the current row, which itself stays unmarked:
    // with current 4, Shift+Down marks only 5 and puts the anchor there, and the next one gives 5
    // and 6. A Shift-click adds to what is marked: after 7 and 1, extending to 3 adds 1 to 3 and
    // leaves 7 alone.
    const std::vector<Case> cases{
        {"Ctrl-click toggles a row in and out; unmarking the anchor clears it",
         0,
         {{3, false, 0, {3}, 3}, {5, false, 0, {3, 5}, 5}, {3, false, 0, {5}, 5}, {5, false, 0, {}, -1}}},
        {"Ctrl-click on a row that is not the anchor keeps the anchor",
         0,
         {{1, false, 0, {1}, 1}, {2, false, 0, {1, 2}, 2}, {1, false, 0, {2}, 2}}},
        {"Shift-click from anchor 5 to row 2 marks 2-5 and moves the anchor",
         0,
         {{5, false, 0, {5}, 5}, {2, true, 0, {2, 3, 4, 5}, 2}}},
        {"Shift-click without an anchor marks the clicked row alone", 0, {{4, true, 0, {4}, 4}}},
        {"Shift-clicks keep the marks they found",
         0,
         {{7, false, 0, {7}, 7}, {1, false, 0, {1, 7}, 1}, {3, true, 0, {1, 2, 3, 7}, 3}}},
        {"Shift+Up with the anchor on row 0 changes nothing", 0, {{0, false, shiftUp, {}, 0}}},
        {"Shift+Down on the last row changes nothing", 9, {{0, false, shiftDown, {}, 9}}},
        {"Shift+Down grows the span below the current row, Shift+Up shrinks it again",
         4,
         {{0, false, shiftDown, {5}, 5}, {0, false, shiftDown, {5, 6}, 6}, {0, false, shiftUp, {5}, 5}}},
        {"Ctrl+Up grows the span above, Shift+Down then shrinks it at the anchor's end",
         4,
         {{0, false, ctrlUp, {3}, 3}, {0, false, ctrlUp, {2, 3}, 2}, {0, false, shiftDown, {3}, 3}}},
        {"the span never passes row 0", 1, {{0, false, shiftUp, {0}, 0}, {0, false, shiftUp, {0}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new list without marks or anchor. It has ten rows, so row 9 is the last
        // one in the Shift+Down case.
        BareList bare(10, c.current);
        for (const Step& step : c.steps) {
            // Clicks call markByClick directly, while keys go through onKey. A marking key must be
            // reported as taken even where it changes nothing, as at row 0 or row 9.
            if (step.key == 0)
                bare.list.markByClick(step.row, step.extend);
            else
                EXPECT_TRUE(bare.key(step.key));
            // The marks come in ascending row order, not in click order: clicking 7 and then 1
            // gives 1, 7.
            EXPECT_EQ(marksOf(bare.list), step.marks);
            EXPECT_EQ(bare.list.anchor(), step.anchor);
        }
        EXPECT_EQ(bare.current, c.current) << "marking keys never move the current item";
    }
}

// BareList's callbacks only change a number and send no notification, which separates what the key
// does from what the model's answer does to the marks.
TEST(TemplateListMarking, PlainUpAndDownAskTheModelAndSetMarkedResets) {
    BareList bare(10, 4);
    EXPECT_TRUE(bare.key(UIA::kKeyUp));
    EXPECT_EQ(bare.current, 3u);
    EXPECT_TRUE(bare.key(UIA::kKeyDown));
    EXPECT_TRUE(bare.key(UIA::kKeyDown));
    EXPECT_EQ(bare.current, 5u);
    EXPECT_TRUE(bare.list.marks().empty()) << "the model's notification resets the marks, not the key";

    // These two clicks mark rows 2 to 8 with the anchor on 8, so setMarked(6) has to drop six
    // other marks and move the anchor as well.
    bare.list.markByClick(2, false);
    bare.list.markByClick(8, true);
    bare.list.setMarked(6);
    EXPECT_EQ(marksOf(bare.list), (Rows{6}));
    EXPECT_EQ(bare.list.anchor(), 6);
    // A negative item clears marks and anchor together.
    bare.list.setMarked(-1);
    EXPECT_TRUE(bare.list.marks().empty());
    EXPECT_EQ(bare.list.anchor(), -1);

    // With no model there is nothing to pass to selectPrevious, so current stays at 5, yet the key
    // must still count as handled.
    bare.fakeModel = nullptr;
    EXPECT_TRUE(bare.key(UIA::kKeyUp)) << "Up and Down are taken also without a model";
    EXPECT_EQ(bare.current, 5u);
}

TEST(TemplateListMarking, PointerClicksSelectMarkAndShowTheRowStates) {
    ListStage stage;
    stage.fillTemplates(6);
    stage.refresh();
    TemplateList& list = stage.templateList();
    // Row 5 is the last row this test touches. The lines below dereference rowShowing without a
    // check, so the test stops here if that row has no widget.
    ASSERT_NE(stage.rowShowing(list, 5), nullptr);

    // A plain click selects; the model's notification leaves exactly that template marked.
    stage.click(ListStage::centreOf(*stage.rowShowing(list, 2)));
    EXPECT_EQ(stage.model().getSelectedTemplateIndex(), 2u);
    EXPECT_EQ(marksOf(list), (Rows{2}));
    EXPECT_TRUE(list.containsFocus()) << "a press on a row focuses its list";

    // Ctrl adds row 4 and moves the anchor there, so the Shift-click on 5 extends from 4 and not
    // from 2. Row 2 remains marked from the plain click.
    stage.click(ListStage::centreOf(*stage.rowShowing(list, 4)), UIA::kModifierCtrl);
    stage.click(ListStage::centreOf(*stage.rowShowing(list, 5)), UIA::kModifierShift);
    EXPECT_EQ(stage.model().getSelectedTemplateIndex(), 2u) << "marking clicks keep the current template";
    EXPECT_EQ(marksOf(list), (Rows{2, 4, 5}));

    // Ctrl-click on the current row unmarks it; it stays current and is never shown as an editing mark.
    stage.click(ListStage::centreOf(*stage.rowShowing(list, 2)), UIA::kModifierCtrl);
    EXPECT_EQ(marksOf(list), (Rows{4, 5}));
    // Looks the row up again on each call instead of keeping a widget, since a widget can be
    // reused for another item. The item must have a row on show.
    const auto editingActive = [&](std::uint64_t item) {
        return *stage.rowShowing(list, item)->findProperty(WidgetPropertyNames::editingActive);
    };
    // Being selected follows the current template, and editingActive follows the marks on other
    // rows. Row 2 is current but unmarked, row 4 marked but not current, row 3 neither.
    EXPECT_TRUE(stage.rowShowing(list, 2)->isSelected());
    EXPECT_TRUE(stage.rowShowing(list, 2)->leftLabel().isSelected());
    EXPECT_TRUE(stage.rowShowing(list, 2)->rightEdit().isSelected());
    EXPECT_EQ(editingActive(2), "false");
    EXPECT_EQ(editingActive(4), "true");
    EXPECT_EQ(editingActive(3), "false");
    stage.click(ListStage::centreOf(*stage.rowShowing(list, 2)), UIA::kModifierCtrl);
    EXPECT_EQ(editingActive(2), "false") << "the current row, marked again, still is not an editing mark";
    // The left label counts from one, so index 3 shows 4, while the stage's template names count
    // from zero.
    EXPECT_EQ(stage.rowShowing(list, 3)->leftLabel().getText(), "4");
    EXPECT_EQ(stage.rowShowing(list, 3)->rightEdit().getText(), "T3");

    // A template change resets the marks, except while a list command runs.
    stage.model().selectTemplate(0);
    EXPECT_EQ(marksOf(list), (Rows{0}));
    // Row 0 is still marked, so two templates are duplicated. Their copies are expected at 4 and
    // 5, right after the last marked row; a reset by notification would have left a single mark.
    list.markByClick(3, false);
    stage.lists->duplicateMarked(std::static_pointer_cast<EditingRowList>(stage.lists->getTemplateList()));
    EXPECT_EQ(marksOf(list), (Rows{4, 5})) << "the command's notifications did not reset its own marks";
}

TEST(TemplateListMarking, KeysReachTheFocusedListAndTheRowComesIntoView) {
    ListStage stage;
    stage.fillTemplates(40);
    stage.refresh();
    TemplateList& list = stage.templateList();
    // The click comes first because it focuses the list, and the keys below are sent to the stage,
    // not to the list. It also makes template 1 current.
    stage.click(ListStage::centreOf(*stage.rowShowing(list, 1)));
    ASSERT_TRUE(list.containsFocus());
    EXPECT_TRUE(stage.key(UIA::kKeyDown));
    EXPECT_EQ(stage.model().getSelectedTemplateIndex(), 2u);
    // Unlike with BareList, a real model answers the plain Down, and its notification moves mark
    // and anchor to row 2. The Shift+Down that follows therefore extends from 2 to 3.
    EXPECT_EQ(marksOf(list), (Rows{2}));
    EXPECT_TRUE(stage.key(UIA::kKeyDown | UIA::kModifierShift));
    EXPECT_EQ(marksOf(list), (Rows{2, 3}));
    stage.model().selectTemplate(39);
    stage.settle();
    EXPECT_NE(stage.rowShowing(list, 39), nullptr) << "the current template is scrolled into view";
}

// Jumps from the start of the longest list to its end, so that the same widgets must serve other
// items, then checks text, connections, clicks and marks on one of them.
TEST(TemplateListMarking, ARecycledRowActsOnTheItemItShows) {
    ListStage stage;
    // The longest list a controller holds.
    stage.fillTemplates(QHL2::kMaxTemplatesPerController);
    stage.refresh();
    TemplateList& list = stage.templateList();
    const std::int32_t used = list.getUsedRows();
    ASSERT_GT(used, 3);
    // The same 60 is used below as the lower bound of the first shown item, so the rows on show
    // before and after the jump cannot overlap.
    ASSERT_LT(used, 60) << "only the visible rows have widgets";
    // Kept only to compare addresses after the scroll.
    const ListBar* first = stage.rowShowing(list, 0);

    stage.model().selectTemplate(QHL2::kMaxTemplatesPerController - 1);
    stage.settle();
    ASSERT_GT(list.firstShownItem(), 60);
    const std::uint64_t shown = std::uint64_t(list.firstShownItem()) + 1;
    ListBar* row = stage.rowShowing(list, shown);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->leftLabel().getText(), std::to_string(shown + 1));
    EXPECT_EQ(stage.rowShowing(list, list.firstShownItem()), first) << "the first row widget was reused";
    // A connection left over from the item shown earlier could make one click act on two items.
    EXPECT_EQ(row->clicked.slotCount(), 1u) << "rewiring does not pile up connections";
    stage.click(ListStage::centreOf(*row));
    EXPECT_EQ(stage.model().getSelectedTemplateIndex(), shown);
    // The plain click has already marked its own row through the model's notification, so the
    // Ctrl-click adds the second mark.
    stage.click(ListStage::centreOf(*stage.rowShowing(list, shown + 1)), UIA::kModifierCtrl);
    EXPECT_EQ(marksOf(list), (Rows{shown, shown + 1}));
}

} // namespace
} // namespace OV

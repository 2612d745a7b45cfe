// The typed list's row layout: which rows are bound, the page and range from what fitted, position changes inside
// one layout, the focus of the current row, fill and pixel-scroll modes, and row widgets that are never removed.

#include "OV/QWL/Button.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Vector.h"
#include "OV/UIA/KeyTranslation.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::TestWidget;

// The smallest row type the typed list can work with. Its symbol "Row" turns up in the list's type
// name, "Vector<Row>", and in the ids of the row widgets, "generic_Row_0" and on.
class Row : public WidgetTemplate<Row> {
public:
    static GP::InternedString classSymbol() {
        static const GP::InternedString symbol = GP::InternedString::fromString("Row");
        return symbol;
    }
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // The item this widget was last bound to, which shows which widget displays what after a
    // scroll.
    std::uint64_t item = 0;
};

// A vertical list of rows 20 high in a 200 x 200 pane, 100 wide and `avail` high (no margins), recording every
// binding of the last layout (an update may lay out more than once; a layout may bind in more than one pass).
struct RowList {
    // Sets the callbacks before the list joins the tree. No row is made until the first update, so
    // a test can still change the mode, the spacing or focusableRows after the constructor and
    // have it count for all rows.
    explicit RowList(std::uint64_t items, std::int32_t avail = 110, std::int32_t rowHeight = 20) : count(items) {
        pane.setSize(200, 200);
        root = TestWidget::make({200, 200});
        root->setFocusable(true);
        pane.setRootWidget(root, "root");
        list = std::make_shared<Vector<Row>>();
        // The layout asks for the count before it binds, so clearing here leaves just the bindings
        // of the last layout. A test must not call this callback itself, or it would lose them.
        list->rowCount = [this] {
            bound.clear();
            return count;
        };
        // Runs once for each widget, not for each binding. The height is captured by value because
        // it is a constructor parameter that is gone by the time rows are made.
        list->rowCreated = [this, rowHeight](Row& row) {
            row.init(nullptr);
            row.setMinimumSize({0, 0});
            row.setSize({10, rowHeight});
            row.setFocusable(focusableRows);
            ++created;
        };
        // The same widget comes back here with other items, so everything that depends on the item
        // has to be set on each call.
        list->bindRow = [this](Row& row, std::uint64_t item) {
            row.item = item;
            bound.push_back(item);
        };
        list->initVector(false, nullptr);
        list->setMinimumSize({0, 0});
        list->setSize({100, avail});
        root->addChild(list, "list");
    }
    // One pane update; returns the items bound by its last layout of the list.
    std::vector<std::uint64_t> update() {
        GP::Region dirty;
        pane.update(dirty);
        // If the update laid nothing out, this is still the result of the layout before, since
        // asking for the count is what empties it.
        return bound;
    }
    ScrollbarExt& bar() const { return list->getScrollbar(); }
    std::size_t rowWidgets() const { return list->getRows().getChildren().size(); }
    // The unchecked cast holds because the list puts nothing but Row widgets into its rows bar.
    Row& rowWidget(std::size_t k) const { return static_cast<Row&>(*list->getRows().getChildren()[k]); }
    // Widgets that are not needed stay in the bar as inactive children, so this can be lower than
    // rowWidgets().
    std::size_t activeRows() const {
        std::size_t active = 0;
        for (const auto& row : list->getRows().getChildren())
            active += row->isActive() ? 1 : 0;
        return active;
    }

    std::uint64_t count;
    bool focusableRows = false;
    int created = 0;
    std::vector<std::uint64_t> bound;
    Testing::CountingPane pane;
    std::shared_ptr<TestWidget> root;
    std::shared_ptr<Vector<Row>> list;
};

// The end is not included: items(1, 7) is 1 .. 6.
std::vector<std::uint64_t> items(std::uint64_t first, std::uint64_t end) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = first; i < end; ++i)
        out.push_back(i);
    return out;
}

TEST(VectorTests, NamesTheTypeAndItsRowWidgets) {
    RowList list(100);
    list.update();
    EXPECT_TRUE(list.list->getTypeName().equals("Vector<Row>"));
    EXPECT_TRUE(Vector<Button>::classSymbol().equals("Vector<Button>"));
    ASSERT_EQ(list.rowWidgets(), 6u);
    EXPECT_TRUE(list.rowWidget(0).getId().equals("generic_Row_0"));
    EXPECT_TRUE(list.rowWidget(5).getId().equals("generic_Row_5"));
}

// A row is bound as long as it starts inside the list, but it counts for the page only when it
// fits whole. With 110, five rows use 100 and the sixth ends at 120: six bound, page 5. With 3
// items, 60 is used and the 40 left over count as two more rows, so the page is 5 again.
TEST(VectorTests, BindsTheRowsThatFitAndCountsThePage) {
    struct Case {
        const char* name;
        std::uint64_t items;
        std::int32_t avail;
        std::size_t boundRows;
        std::int32_t page;
    };
    const Case cases[] = {
        {"the sixth row overflows", 100, 110, 6, 5},
        {"the fifth row ends exactly", 100, 100, 5, 5},
        {"free space counts as rows of the largest extent", 3, 100, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowList list(c.items, c.avail);
        EXPECT_EQ(list.update(), items(0, c.boundRows));
        EXPECT_EQ(list.list->getUsedRows(), std::int32_t(c.boundRows));
        EXPECT_EQ(list.bar().getPage(), c.page);
        EXPECT_EQ(list.bar().getTotal(), std::int32_t(c.items));
        EXPECT_EQ(list.rowWidget(c.boundRows - 1).getPosition().y, std::int32_t(c.boundRows - 1) * 20);
    }
}

TEST(VectorTests, AScrollRebindsTheReusedRowsFromThePosition) {
    RowList list(10000);
    list.update();
    list.bar().setPosition(1, true);
    EXPECT_EQ(list.update(), items(1, 7));
    EXPECT_EQ(list.created, 6) << "rows are made once and reused";
    // Widgets are refilled in order from the first one, so widget 0 always shows the item at the
    // scroll position.
    EXPECT_EQ(list.rowWidget(0).item, 1u);
    list.bar().setPosition(5000, true);
    EXPECT_EQ(list.update(), items(5000, 5006));
    EXPECT_EQ(list.created, 6);
}

// The four widgets stay but turn inactive. The count is read during a layout alone, so after a
// change a layout has to be requested.
TEST(VectorTests, NoItemsMakeEveryRowInactiveAndTheRangeEmpty) {
    RowList list(4);
    list.update();
    list.count = 0;
    list.list->requestLayout();
    EXPECT_TRUE(list.update().empty());
    EXPECT_EQ(list.activeRows(), 0u);
    EXPECT_EQ(list.rowWidgets(), 4u);
    EXPECT_EQ(list.bar().getTotal(), 0);
    EXPECT_EQ(list.bar().getPage(), 1) << "the slider raises the page to 1";
    EXPECT_FALSE(list.bar().isActive()) << "the bar hides while the page covers the range";
}

// In fill mode bindRow also gets item numbers at or past the count, here 0 .. 4 for an empty list,
// so a callback must not use them as an index unchecked. The widgets for them are disabled: with
// two items, widget 1 is enabled and widget 2 is not.
TEST(VectorTests, FillModeBindsDisabledRowsBeyondTheItemsUntilTheListIsFull) {
    RowList list(0, 100);
    list.list->setFillMode(true);
    EXPECT_EQ(list.update(), items(0, 5));
    ASSERT_EQ(list.rowWidgets(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_FALSE(list.rowWidget(k).isEffectivelyEnabled()) << k;

    RowList two(2, 100);
    two.list->setFillMode(true);
    EXPECT_EQ(two.update(), items(0, 5));
    EXPECT_TRUE(two.rowWidget(1).isEffectivelyEnabled());
    EXPECT_FALSE(two.rowWidget(2).isEffectivelyEnabled());
}

// Filling goes on until the list is full, so a filler row that adds no length has to end it or the
// loop would never finish. Rows 0 high stop after the first. With spacing -20 the second row adds
// 20 - 20 = 0, so the layout stops after item 0 and one filler, and the total stays 1.
TEST(VectorTests, FillModeRowsThatAddNoLengthEndTheLayout) {
    // Rows 0 high, and rows 20 high with a spacing of -20: rows beyond the items never fill the list.
    RowList flat(0, 100, 0);
    flat.list->setFillMode(true);
    EXPECT_EQ(flat.update(), items(0, 1));

    RowList overlapping(1, 100);
    overlapping.list->setFillMode(true);
    overlapping.list->getRows().setSpacing(-20);
    EXPECT_EQ(overlapping.update(), items(0, 2));
    EXPECT_EQ(overlapping.bar().getTotal(), 1);
}

TEST(VectorTests, ACountShrunkBelowThePositionRebindsFromTheNewPositionInTheSameLayout) {
    RowList list(100);
    list.update();
    list.bar().setPosition(90, true);
    list.update();
    list.count = 50;
    list.list->requestLayout();
    // The layout may first bind from the old position, find it past the new end, 50 - 5 = 45, and
    // bind again. Earlier passes may still be in the vector, so just its last five entries are
    // compared, and the size check keeps end() - 5 valid.
    const std::vector<std::uint64_t> bound = list.update();
    EXPECT_EQ(list.bar().getPosition(), 45);
    ASSERT_GE(bound.size(), 5u);
    EXPECT_EQ(std::vector<std::uint64_t>(bound.end() - 5, bound.end()), items(45, 50));
    EXPECT_EQ(list.rowWidget(0).item, 45u);
}

// A row below the view becomes the last whole row, 20 - 5 + 1 = 16; item 21 is bound as well, as
// the overflowing sixth row. A row above the view becomes the first, and item 5 is already among 3
// .. 7. The request is used up by the layout and reads -1 afterwards.
TEST(VectorTests, ARowBroughtIntoViewBecomesTheLastOrTheFirstVisibleRow) {
    RowList list(100);
    list.update();
    list.list->setRowToBringIntoView(20);
    list.list->requestLayout();
    EXPECT_EQ(list.update().back(), 21u);
    EXPECT_EQ(list.bar().getPosition(), 16) << "row 20 is the last of the page of 5";
    EXPECT_EQ(list.list->getRowToBringIntoView(), -1);

    list.list->setRowToBringIntoView(3);
    list.list->requestLayout();
    list.update();
    EXPECT_EQ(list.bar().getPosition(), 3);
    EXPECT_EQ(list.rowWidget(0).item, 3u);

    list.list->setRowToBringIntoView(5);
    list.list->requestLayout();
    list.update();
    EXPECT_EQ(list.bar().getPosition(), 3) << "a visible row scrolls nothing";
}

TEST(VectorTests, TheCurrentRowScrolledIntoViewTakesTheFocusWhenTheListHoldsIt) {
    RowList list(100);
    // Must be set before the first update, because rowCreated reads it when the widgets are made.
    list.focusableRows = true;
    list.update();
    EXPECT_TRUE(list.list->areRowsFocusable());
    // The list has to hold the focus first; the layout then passes it on to the widget of the
    // current row. Item 30 is brought in as the last whole row, 30 - 5 + 1 = 26.
    list.pane.setFocusWidget(list.list.get());
    list.list->requestCurrentRow(30, false, true);
    list.update();
    EXPECT_EQ(list.list->getCurrentRow(), 30);
    EXPECT_EQ(list.bar().getPosition(), 26);
    const Widget* focus = list.pane.getFocusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(static_cast<const Row*>(focus)->item, 30u);

    // A current row already in view takes the focus in the same layout.
    list.list->requestCurrentRow(28, false, true);
    list.update();
    EXPECT_EQ(list.bar().getPosition(), 26);
    EXPECT_EQ(static_cast<const Row*>(list.pane.getFocusWidget())->item, 28u);
    // Back to 30, so that Down has to go to 31, which at position 26 is the overflowing sixth row.
    list.list->requestCurrentRow(30, false, true);
    list.update();

    // Keys move the current row through the next layout.
    UIA::KeyDownEventData down{UIA::kKeyDown, -1, 1};
    EXPECT_TRUE(list.pane.dispatchKey(UIA::kKeyDownEventCode, &down));
    list.update();
    EXPECT_EQ(list.list->getCurrentRow(), 31);
    EXPECT_EQ(static_cast<const Row*>(list.pane.getFocusWidget())->item, 31u);
}

// Two items cannot fill a page of 5, so the position falls from 40 to 0. The six widgets remain,
// two of them active, ready to be bound again when the count grows.
TEST(VectorTests, RowWidgetsAreNeverRemoved) {
    RowList list(100);
    list.update();
    list.bar().setPosition(40, true);
    list.update();
    list.count = 2;
    list.list->requestLayout();
    EXPECT_EQ(list.update(), items(0, 2));
    EXPECT_EQ(list.rowWidgets(), 6u);
    EXPECT_EQ(list.activeRows(), 2u);
    EXPECT_EQ(list.bar().getPosition(), 0);
}

// All ten items are bound and the whole column is shifted instead of rebinding. The position still
// counts rows: 2 gives an offset of 2 * 20 = 40, and the last position, 10 - 5 = 5, gives 100,
// which leaves exactly the last 100 of the 200 in view.
TEST(VectorTests, PixelScrollModeBindsEveryItemAndOffsetsTheRows) {
    RowList list(10, 100);
    list.list->setPixelScrollMode(true);
    EXPECT_EQ(list.update(), items(0, 10));
    EXPECT_EQ(list.bar().getTotal(), 10);
    EXPECT_EQ(list.bar().getPage(), 5);
    list.bar().setPosition(2, true);
    list.update();
    EXPECT_EQ(list.list->getRows().getReservedSpace(), (Point{0, -40}));
    list.bar().setPosition(5, true);
    list.update();
    EXPECT_EQ(list.list->getRows().getReservedSpace(), (Point{0, -100})) << "the last row ends at the list's end";
}

TEST(VectorTests, WithoutItsCallbacksTheListIsAPlainBarAndIgnoresKeys) {
    RowList list(100);
    // One missing callback is enough: no widget is made even though the count says 100, and End is
    // declined so that it can go to an ancestor.
    list.list->bindRow = nullptr;
    EXPECT_TRUE(list.update().empty());
    EXPECT_EQ(list.rowWidgets(), 0u);
    UIA::KeyDownEventData end{UIA::kKeyEnd, -1, 1};
    EXPECT_FALSE(list.list->onKey(UIA::kKeyDownEventCode, &end));
}

} // namespace
} // namespace OV::QWL

// The scrolling list's base: keyboard navigation over plain and focusable rows, the wheel, dragging rows inside a
// list with its indicator and auto-scroll; the scrollable widget.

#include "InputTestSupport.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ScrollableWidget.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/VectorBase.h"
#include "OV/UIA/KeyTranslation.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::Log;
using Testing::Recorder;
using Testing::TestWidget;

// The modifier bits share one word with the key code, so Ctrl+A reaches the list as the single
// value 'A' | kCtrl.
constexpr std::uint32_t kShift = 0x10000000;
constexpr std::uint32_t kCtrl = 0x20000000;

// A 200 x 200 pane whose root records keys and wheel events, with a 100 x 100 vertical list at (0, 0): its rows bar
// is 82 wide beside the 18-wide scroll bar and shows five 20-high rows for the items from the scroll position on.
struct ListTree {
    // The base class gets its rows, their number and its scroll range from outside, so the fixture
    // adds five widgets and sets the rest by hand. With the default total the last position is 20
    // - 5 = 15. The signal handler captures this, so a tree has to stay at the address it was
    // built at.
    explicit ListTree(std::int32_t total = 20, bool horizontal = false) {
        pane.setSize(200, 200);
        // The root takes the focus and records, so a key or wheel event that the list passes on
        // leaves an entry in the log, and one it handles or drops leaves none.
        root = Recorder::make("root", log, {200, 200});
        root->setFocusable(true);
        pane.setRootWidget(root, "root");
        list = std::make_shared<VectorBase>();
        list->initVector(horizontal, nullptr);
        list->setMinimumSize({0, 0});
        list->setSize({100, 100});
        root->addChild(list, "list");
        for (int i = 0; i < 5; ++i) {
            auto row = TestWidget::make({20, 20});
            list->getRows().addChild(row, "row" + std::to_string(i));
            rows.push_back(row);
        }
        // The used rows and the page of 5 have to agree with the five widgets added above, because
        // navigation works out items as position plus row index.
        list->setUsedRows(5);
        list->getScrollbar().setRange(total, 5);
        // Each change becomes one string, "12" or "0 extend", so a test can compare the number,
        // the order and the extend flag of the changes in one go.
        list->currentRowChanged.connect([this](std::int32_t row, bool extend) {
            changes.push_back(std::to_string(row) + (extend ? " extend" : ""));
        });
        // Rows have no place until a layout has run; without this update the tests that look up
        // rows by point would start from unplaced widgets.
        settle();
    }
    // The dirty region is thrown away: the update is run for its layout.
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    // Offers the key to the focus chain from the list up.
    bool key(std::uint32_t word) {
        // Every call moves the focus to the list itself. A test that needs a focused row must
        // therefore call onKey directly, or the row it focused would lose the focus here.
        pane.setFocusWidget(list.get());
        UIA::KeyDownEventData data{word, -1, 1};
        // The result is true when the list or an ancestor took the key. The recording root returns
        // false, so a refusal by the list shows up as false here.
        return pane.dispatchKey(UIA::kKeyDownEventCode, &data);
    }
    std::int32_t position() const { return list->getScrollbar().getPosition(); }
    // Gives the request that waits for the next layout as text, such as "17 extend", or "none".
    // The row in it is not clamped yet, so it may lie past the last item.
    std::string pending() const {
        const auto& p = list->getPendingCurrentRow();
        return p.pending ? std::to_string(p.row) + (p.extend ? " extend" : "") : "none";
    }

    // Declared first, so it is constructed before the pane and the root that is made with it, and
    // destroyed after them.
    Log log;
    Testing::CountingPane pane;
    std::shared_ptr<Recorder> root;
    std::shared_ptr<VectorBase> list;
    std::vector<std::shared_ptr<TestWidget>> rows;
    std::vector<std::string> changes;
};

// The list lays its rows bar and its scroll bar side by side, hence left to right, while the rows
// inside run top to bottom. The fifth row lands at 4 * 20 = 80, and it is stretched from the 20 it
// was made with to the 82 that the scroll bar leaves.
TEST(VectorBaseTests, Construction) {
    ListTree tree;
    VectorBase& list = *tree.list;
    EXPECT_TRUE(list.getTypeName().equals("VectorBase"));
    EXPECT_TRUE(list.getRows().getId().equals("widgets"));
    EXPECT_TRUE(list.getScrollbar().getId().equals("scrollbar"));
    EXPECT_TRUE(list.getDropIndicator().getId().equals("draglabel"));
    EXPECT_EQ(list.getFlex(), 0);
    EXPECT_EQ(list.getDirection(), kDirectionLeftToRight);
    EXPECT_EQ(list.getRows().getDirection(), kDirectionTopToBottom);
    EXPECT_FALSE(list.getScrollbar().isHorizontal());
    EXPECT_TRUE(list.getScrollbar().isHideWhenFull());
    EXPECT_TRUE(list.isFocusable());
    EXPECT_FALSE(list.getDropIndicator().isVisible());
    EXPECT_EQ(list.getCurrentRow(), -1);
    EXPECT_EQ(tree.rows[4]->getPosition(), (Point{0, 80}));
    EXPECT_EQ(tree.rows[4]->getSize().width, 82);

    // This list never goes through initVector, so its row format has to be there without it.
    VectorBase other;
    EXPECT_NE(other.getRowFormat(), list.getRowFormat()) << "every list has its own row format";
}

// Rows that cannot take the focus have no current row to move, so the keys change the scroll
// position instead. From 7, Page Down gives 7 + 5 = 12, Page Up 7 - 5 = 2 and End 20 - 5 = 15.
// Shift makes no difference, and Left and Right are declined because they run across the list.
TEST(VectorBaseTests, KeysOnPlainRowsScroll) {
    struct Case {
        std::uint32_t key;
        bool handled;
        std::int32_t position;
    };
    // From position 7 of 20 items with page 5 (positions 0 .. 15).
    const Case cases[] = {
        {UIA::kKeyEnd, true, 15},          {UIA::kKeyHome, true, 0},
        {UIA::kKeyDown, true, 8},          {UIA::kKeyUp, true, 6},
        {UIA::kKeyPageDown, true, 12},     {UIA::kKeyPageUp, true, 2},
        {UIA::kKeyDown | kShift, true, 8}, {UIA::kKeyLeft, false, 7},
        {UIA::kKeyRight, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new tree for each case, so that every key starts from position 7 and not from where
        // the one before left off.
        ListTree tree;
        tree.list->getScrollbar().setPosition(7, false);
        EXPECT_EQ(tree.key(c.key), c.handled);
        EXPECT_EQ(tree.position(), c.position);
        // Scrolling plain rows must leave no request behind and no current row set; a leftover
        // request would be applied by a later layout.
        EXPECT_EQ(tree.pending(), "none");
        EXPECT_EQ(tree.list->getCurrentRow(), -1);
    }
}

// The plain letter has to stay unhandled so that it can go on to an ancestor. The list selects
// nothing itself: it raises the request once and leaves the rest to whoever is connected.
TEST(VectorBaseTests, SelectAllWithCtrlA) {
    ListTree tree;
    int requests = 0;
    tree.list->selectAllRequested.connect([&] { ++requests; });
    EXPECT_FALSE(tree.key('A'));
    EXPECT_TRUE(tree.key('A' | kCtrl));
    EXPECT_EQ(requests, 1);
}

// A horizontal list declines the paging and up/down keys so that a vertical list around it can use
// them. The root's entry proves that the key travelled on, and the false result that nobody took
// it. End still works and goes to 20 - 5 = 15.
TEST(VectorBaseTests, PageAndArrowKeysOfAHorizontalListReachTheAncestors) {
    ListTree tree(20, true);
    EXPECT_TRUE(tree.list->getScrollbar().isHorizontal());
    for (std::uint32_t key : {UIA::kKeyPageDown, UIA::kKeyPageUp, UIA::kKeyUp, UIA::kKeyDown}) {
        // Cleared for each key, so the comparison below sees the entry of this key alone.
        tree.log.clear();
        EXPECT_FALSE(tree.key(key));
        EXPECT_EQ(tree.log, (Log{"root key 1100 " + std::to_string(key)}));
    }
    EXPECT_TRUE(tree.key(UIA::kKeyEnd));
    EXPECT_EQ(tree.position(), 15);
}

// With focusable rows a key does not scroll at once: it leaves a request for the next layout,
// because the target row may have no widget yet. The focused widget gives the starting item as
// position plus index, so row 1 at position 15 is item 16 and Down asks for 17. The request is
// kept as computed and clamped to 0 .. 19 when it is applied.
TEST(VectorBaseTests, KeysOnFocusableRowsMoveTheCurrentRowThroughTheNextLayout) {
    struct Case {
        const char* name;
        // The traces of the less plain cases: Up with no current row tries 19 and 18, whose
        // widgets refuse the focus, and takes 17. Down from 17 passes 18 and 19 and ends at 20,
        // which the clamp turns into 19. Page Up from 17 gives 12, an item with no widget at this
        // position, so there is nothing to ask and it is taken as it is.
        std::int32_t focusedRow; // row widget holding the focus, -1 for none
        std::uint32_t key;
        const char* pending;
        const char* applied;
    };
    // At position 15 the rows show items 15 .. 19; the widgets of items 18 and 19 cannot take the focus.
    const Case cases[] = {
        {"Up without a current row starts at the end and skips upwards", -1, UIA::kKeyUp, "17", "17"},
        {"Down without a current row starts at 0", -1, UIA::kKeyDown, "0", "0"},
        {"Down from the focused row", 1, UIA::kKeyDown | kShift, "17 extend", "17 extend"},
        {"Down over the unfocusable ones runs off the end, held by the clamp", 2, UIA::kKeyDown, "20", "19"},
        {"Page Up from the focused row: a row without a widget is taken", 2, UIA::kKeyPageUp, "12", "12"},
        {"Home", 2, UIA::kKeyHome, "0", "0"},
        {"End", 2, UIA::kKeyEnd, "19", "19"},
        {"past the end, held by the clamp", 0, UIA::kKeyPageDown, "20", "19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListTree tree;
        tree.list->getScrollbar().setPosition(15, false);
        // This switch is what turns the same keys from scrolling into moving the current row.
        tree.list->setRowsFocusable(true);
        for (std::size_t i = 0; i < tree.rows.size(); ++i)
            tree.rows[i]->setFocusable(i < 3);
        if (c.focusedRow >= 0)
            tree.pane.setFocusWidget(tree.rows[std::size_t(c.focusedRow)].get());
        UIA::KeyDownEventData data{c.key, -1, 1};
        // The list is called directly, since going through ListTree::key would move the focus from
        // the row to the list and every case would start without a focused row.
        EXPECT_TRUE(tree.list->onKey(UIA::kKeyDownEventCode, &data));
        EXPECT_EQ(tree.pending(), c.pending);
        EXPECT_TRUE(tree.list->isRelayoutPending()) << "applied by the row layout";
        // Called by hand here in the place of the layout. The first call takes the request and
        // reports true; the second has to find nothing, or one key press would be announced twice.
        EXPECT_TRUE(tree.list->applyPendingCurrentRow());
        EXPECT_EQ(tree.changes, (std::vector<std::string>{c.applied}));
        EXPECT_FALSE(tree.list->applyPendingCurrentRow());
    }
}

// Rows outside the range are clamped before they are stored: -4 becomes 0 and 50 becomes 19. The
// call with false as its last argument still changes the current row but raises no signal, which
// is why 19 is missing from the recorded changes.
TEST(VectorBaseTests, CurrentRowsAreMadeVisible) {
    ListTree tree;
    tree.list->setCurrentRow(12, false, false, true);
    // The list scrolls no further than needed: 12 - 5 + 1 = 8 shows items 8 .. 12.
    EXPECT_EQ(tree.position(), 8) << "12 becomes the last visible row";
    tree.list->setCurrentRow(-4, true, true, true);
    EXPECT_EQ(tree.list->getCurrentRow(), 0);
    EXPECT_EQ(tree.position(), 0);
    tree.list->setCurrentRow(50, false, true, false);
    EXPECT_EQ(tree.list->getCurrentRow(), 19);
    EXPECT_EQ(tree.changes, (std::vector<std::string>{"12", "0 extend"}));

    // Without focusable rows the request does not wait for a layout; the requested row becomes the
    // scroll position itself.
    tree.list->requestCurrentRow(9, false, true);
    EXPECT_EQ(tree.position(), 9) << "plain rows scroll at once";
    EXPECT_EQ(tree.pending(), "none");
}

// Two wheel steps in one event move the position by two items but raise the scrolled signal once.
// The event for the other axis changes nothing and is not passed on either, as the empty log of
// the root shows.
TEST(VectorBaseTests, TheWheelScrollsAlongTheScrollBarOnly) {
    ListTree tree;
    int scrolls = 0;
    tree.list->scrolled.connect([&] { ++scrolls; });
    for (int axis : {1, 0}) {
        UIA::MouseWheelEventData data{40, 40, 0, -2 * UIA::kWheelStep, axis};
        tree.pane.onEvent(UIA::kWheelEventCode, &data);
    }
    EXPECT_EQ(tree.position(), 2);
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(tree.log.empty()) << "the other axis is dropped";
}

// ---------------------------------------------------------------------------------------------------------------
// Dragging rows

// Hands out the in-process data the test sets; reads nothing else.
class RowDragDelegate final : public UIA::IDragDropDelegate {
public:
    // Borrowed, not owned: dragOver points it at data that lives in the test, so that data has to
    // stay alive until the drag is over.
    UIA::DragDropData* internal = nullptr;
    // Holds on to the data of a started drag, so that a test can look into it after startRowDrag
    // has returned.
    std::shared_ptr<UIA::DragDropData> started;

    // Hands the data out whatever format id is asked for. A list that refuses foreign rows
    // therefore has to compare the formats itself, which the two-list test relies on.
    UIA::DragDropData* internalDataOf(const UIA::DragDropRequestEventData&, std::int32_t) override { return internal; }
    bool readFormat(const UIA::DataObjectHolder*, UIA::ClipBoardFormat&) override { return false; }
    bool hasInternalData(const UIA::DragDropRequestEventData&, std::int32_t) override { return internal != nullptr; }
    bool hasFormat(const UIA::DataObjectHolder*, const UIA::ClipBoardFormatHandle&) override { return false; }
    std::pair<std::vector<std::string>, bool> fileListOf(const UIA::DataObjectHolder*) override { return {}; }
    std::pair<std::string, bool> textOf(const UIA::DataObjectHolder*) override { return {}; }
    UIA::DragDropData* internalData(const UIA::DataObjectHolder*) override { return internal; }
    bool hasText(const UIA::DataObjectHolder*) override { return false; }
    bool hasFileList(const UIA::DataObjectHolder*) override { return false; }
    // Passed on to the library, so that format names still get real ids while everything else is
    // scripted.
    std::int32_t formatIdOf(const std::string& name) override { return UIA::formatIdOf(name); }
    void startTextDrag(const std::string&, std::uint32_t, std::shared_ptr<UIA::DragImage>,
                       std::function<void()>) override {}
    void startDataDrag(std::shared_ptr<UIA::DragDropData> data, std::uint32_t, UIA::WindowBase*,
                       std::shared_ptr<UIA::DragImage>, std::function<void()>) override {
        // No drag loop runs and the callback is not called: keeping the data is all that happens.
        started = std::move(data);
    }
    void startSourceDrag(UIA::EventTarget*, std::shared_ptr<UIA::DragDropData>, std::uint32_t, UIA::WindowBase*,
                         std::shared_ptr<UIA::DragImage>, std::function<void()>) override {}
    const UIA::DataObject* sourceOf(const UIA::DataObjectHolder*) override { return nullptr; }
};

class RowDragTests : public ::testing::Test {
public:
    RowDragTests() {
        auto scripted = std::make_unique<RowDragDelegate>();
        // The plain pointer is taken before the move, as the ownership goes to setDragDropDelegate
        // on the next line. The tree is a member and is already built when this body runs.
        delegate = scripted.get();
        UIA::setDragDropDelegate(std::move(scripted));
        tree.list->enableRowDragging(
            [this](UIA::DragDropReceiveEventData*, std::int32_t row) { drops.push_back(row); });
    }
    // The body runs before the members are destroyed, so the delegate goes while the list still
    // exists. The plain pointer to it must not be used after this.
    ~RowDragTests() override { UIA::setDragDropDelegate(nullptr); }

    // A drag of the data over the list at the point (list coordinates); true when the list took it.
    bool dragOver(VectorBase& list, UIA::DragDropData& data, Point at) {
        // Set before the event is sent, because the list asks the delegate for the data while it
        // handles the request.
        delegate->internal = &data;
        UIA::DragDropRequestEventData request;
        request.x = at.x;
        request.y = at.y;
        request.allowedEffects = UIA::DragDropSupport::kDropEffectMove;
        // The event goes straight to the list, without hit testing by the pane, so a point outside
        // the list, such as (40, 150), reaches it too.
        return list.onEvent(UIA::kDragRequestEventCode, &request);
    }
    // Sends the drop and then a leave, and returns what the drop returned. What a test checks
    // afterwards, such as the hidden indicator, is the state after both events.
    bool drop(VectorBase& list) {
        UIA::DragDropReceiveEventData event;
        const bool taken = list.onEvent(UIA::kDropEventCode, &event);
        UIA::DragLeaveEventData leave;
        list.onEvent(UIA::kDragLeaveEventCode, &leave);
        return taken;
    }

    RowDragDelegate* delegate = nullptr;
    ListTree tree;
    std::vector<std::int32_t> drops;
};

TEST_F(RowDragTests, StartRowDragCarriesTheListsFormatAndTheRow) {
    tree.list->startRowDrag(UIA::DragDropSupport::kDropEffectMove, 3);
    // The cast gives null when no drag was started or when it carries another type of data, and
    // the assertion below stops the test before the pointer is used.
    const auto* data = dynamic_cast<VectorBase::RowDraggingInsideFormatData*>(delegate->started.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formatId, tree.list->getRowFormat());
    EXPECT_EQ(data->row, 3);
}

// Both lists write to the same vector, and the second one adds 100, so 102 says both that the
// other list took the drop and that the row was 2.
TEST_F(RowDragTests, TwoListsRefuseEachOthersRows) {
    ListTree other;
    other.list->enableRowDragging(
        [this](UIA::DragDropReceiveEventData*, std::int32_t row) { drops.push_back(100 + row); });
    VectorBase::RowDraggingInsideFormatData fromOther(other.list->getRowFormat(), 2);
    // The point lies over the rows and would be accepted for a row of this list, so the format
    // alone decides the refusal.
    EXPECT_FALSE(dragOver(*tree.list, fromOther, {40, 30}));
    EXPECT_FALSE(tree.list->getDropIndicator().isVisible());
    EXPECT_TRUE(dragOver(*other.list, fromOther, {40, 30}));
    EXPECT_TRUE(drop(*other.list));
    EXPECT_EQ(drops, (std::vector<std::int32_t>{102}));
}

// The insertion row changes at the middle of a row. Row 2 covers 40 .. 59, so 49 still inserts
// before it and gives 2; row 4 covers 80 .. 99, so 95 is past its middle and gives 5, behind the
// last row. The indicator is 4 high and centred on the edge between rows: for row 1 it starts at
// 20 - 2 = 18. The point at x 90 is over the scroll bar and y 150 is below the list, so both are
// refused with -1.
TEST_F(RowDragTests, TheIndicatorShowsTheInsertionRow) {
    struct Case {
        Point at;
        bool accepted;
        std::int32_t row;
        const char* indicator; // position and size
    };
    const Case cases[] = {
        {{40, 5}, true, 0, "0,-2 82x4"},  {{40, 15}, true, 1, "0,18 82x4"}, {{40, 49}, true, 2, "0,38 82x4"},
        {{40, 95}, true, 5, "0,98 82x4"}, {{90, 40}, false, -1, ""},        {{40, 150}, false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        VectorBase::RowDraggingInsideFormatData row(tree.list->getRowFormat(), 1);
        EXPECT_EQ(dragOver(*tree.list, row, c.at), c.accepted);
        EXPECT_EQ(tree.list->rowAtPoint(c.at), c.row);
        EXPECT_EQ(tree.list->getDropRow(), c.row);
        const Label& indicator = tree.list->getDropIndicator();
        EXPECT_EQ(indicator.isVisible(), c.accepted);
        if (c.accepted) {
            const std::string place =
                std::to_string(indicator.getPosition().x) + "," + std::to_string(indicator.getPosition().y) + " " +
                std::to_string(indicator.getSize().width) + "x" + std::to_string(indicator.getSize().height);
            EXPECT_EQ(place, c.indicator);
            const std::string* between = indicator.findProperty(GP::InternedString::fromString("between_rows"));
            ASSERT_NE(between, nullptr);
            EXPECT_EQ(*between, "true");
        }
    }
}

// The handler gets the row that was dragged, 4, not the row it was dropped at: y 25 lies in the
// upper half of row 1 and would give 1. Afterwards the drop row is back at -1, so no stale target
// remains for the next drag.
TEST_F(RowDragTests, ADropHandsTheDraggedRowOverAndHidesTheIndicator) {
    VectorBase::RowDraggingInsideFormatData row(tree.list->getRowFormat(), 4);
    ASSERT_TRUE(dragOver(*tree.list, row, {40, 25}));
    EXPECT_TRUE(drop(*tree.list));
    EXPECT_EQ(drops, (std::vector<std::int32_t>{4}));
    EXPECT_FALSE(tree.list->getDropIndicator().isVisible());
    EXPECT_EQ(tree.list->getDropRow(), -1);
}

// One drag request is enough to keep the list scrolling, since a timer does the rest while the
// pointer rests. The first four ticks are the delay, then each tick moves one item, 3 to 2 to 1 to
// 0, and the position stays at 0.
TEST_F(RowDragTests, AutoScrollNearTheEndsAfterTheDelayThenEveryTick) {
    tree.list->getScrollbar().setPosition(3, false);
    VectorBase::RowDraggingInsideFormatData row(tree.list->getRowFormat(), 4);
    ASSERT_TRUE(dragOver(*tree.list, row, {40, 5}));
    EXPECT_EQ(tree.list->getAutoScroll(), -1);
    std::vector<std::int32_t> positions;
    for (int tick = 0; tick < 8; ++tick) {
        tree.pane.fireTimers();
        positions.push_back(tree.position());
    }
    EXPECT_EQ(positions, (std::vector<std::int32_t>{3, 3, 3, 3, 2, 1, 0, 0}));
    // The direction is worked out anew with each request, so the same point now gives 0 instead of
    // -1.
    ASSERT_TRUE(dragOver(*tree.list, row, {40, 5}));
    EXPECT_EQ(tree.list->getAutoScroll(), 0) << "at position 0 nothing is left to scroll";

    struct Case {
        Point at;
        std::int32_t autoScroll;
    };
    // The position is 0 here, so there is room to scroll forwards. At y 95 and 97 the pointer is
    // close enough to the end; at 85 it is not, although it is over the last row already.
    const Case forwards[] = {{{40, 95}, 1}, {{40, 97}, 1}, {{40, 85}, 0}, {{40, 50}, 0}};
    for (const Case& c : forwards) {
        SCOPED_TRACE(c.at.y);
        ASSERT_TRUE(dragOver(*tree.list, row, c.at));
        EXPECT_EQ(tree.list->getAutoScroll(), c.autoScroll);
    }
    // 15 is the last position, 20 - 5, so the same point that scrolled before must now give 0.
    tree.list->getScrollbar().setPosition(15, false);
    ASSERT_TRUE(dragOver(*tree.list, row, {40, 97}));
    EXPECT_EQ(tree.list->getAutoScroll(), 0) << "at the end nothing is left to scroll";
}

// ---------------------------------------------------------------------------------------------------------------
// Scrollable widget

// A 100 x 100 vertical scrollable widget whose content is a 82-wide column; the content is 300 long.
struct ScrollableTree {
    ScrollableTree() {
        pane.setSize(200, 200);
        root = Recorder::make("root", log, {200, 200});
        pane.setRootWidget(root, "root");
        auto content = TestWidget::make({82, 100});
        child = TestWidget::make({82, 300});
        content->addChild(child, "tall");
        // The scrollable takes a ready content widget. Its child is longer than the content, 300
        // against 100, and it is this child that moves when the bar does.
        scrollable = ScrollableWidget<TestWidget>::create(content, nullptr);
        scrollable->initBar(kDirectionLeftToRight, nullptr);
        scrollable->setMinimumSize({0, 0});
        scrollable->setSize({100, 100});
        scrollable->getScrollbar().initScrollbar(false, 0, 1, nullptr);
        // Has to be set before the first layout, which asks it for the length and gives the bar
        // its total of 300. It captures this, so the tree must not be moved.
        scrollable->contentLength = [this] { return length; };
        root->addChild(scrollable, "scrollable");
        settle();
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }

    Log log;
    Testing::CountingPane pane;
    std::shared_ptr<Recorder> root;
    std::shared_ptr<TestWidget> child;
    std::shared_ptr<ScrollableWidget<TestWidget>> scrollable;
    // Declared last, yet it holds 300 before the constructor's body runs, so the layout at the end
    // of that body already reads it.
    std::int32_t length = 300;
};

// One wheel step or arrow key is one pixel here, where a list would move one item: three steps
// bring the child to -3, and Down brings it to -4.
TEST(ScrollableWidgetTests, ScrollsTheViewsChildrenByPixels) {
    ScrollableTree tree;
    ScrollableWidget<TestWidget>& s = *tree.scrollable;
    EXPECT_TRUE(s.getTypeName().equals("ScrollableWidget<TestWidget>"));
    EXPECT_TRUE(s.getScrolledWidget().getId().equals("scrolledwidget"));
    EXPECT_EQ(s.getScrollbar().getTotal(), 300);
    EXPECT_EQ(s.getScrollbar().getPage(), 100);

    UIA::MouseWheelEventData wheel{20, 20, 0, -3 * UIA::kWheelStep, 1};
    tree.pane.onEvent(UIA::kWheelEventCode, &wheel);
    // The bar has its new position at once, but the child is moved by the layout, so an update
    // must come before its place is checked.
    tree.settle();
    EXPECT_EQ(s.getScrollbar().getPosition(), 3);
    EXPECT_EQ(tree.child->getAbsolutePosition().y, -3);

    UIA::KeyDownEventData down{UIA::kKeyDown, -1, 1};
    EXPECT_TRUE(s.onKey(UIA::kKeyDownEventCode, &down));
    UIA::KeyDownEventData left{UIA::kKeyLeft, -1, 1};
    EXPECT_FALSE(s.onKey(UIA::kKeyDownEventCode, &left));
    tree.settle();
    EXPECT_EQ(tree.child->getAbsolutePosition().y, -4);

    // The same event is sent again with just the axis changed. Unlike the list, this widget lets
    // the foreign axis through to the root, where y reads 24: the 20 of the event plus the 4
    // pixels scrolled.
    wheel.vertical = 0;
    tree.pane.onEvent(UIA::kWheelEventCode, &wheel);
    EXPECT_EQ(tree.log, (Log{"root wheel 3 axis 0 at 20,24"})) << "the other axis goes to the parent";
}

TEST(ScrollableWidgetTests, AChangedContentLengthIsTakenInTheSameUpdate) {
    ScrollableTree tree;
    tree.length = 500;
    // Nothing watches the length, so a layout has to be asked for before the new value is read.
    tree.scrollable->getScrolledWidget().requestLayout();
    tree.settle();
    EXPECT_EQ(tree.scrollable->getScrollbar().getTotal(), 500);
    tree.scrollable->getScrollbar().setPosition(350, true);
    // No layout request is made for the length here; the position change before it already leads
    // to one. 350 is valid for 500 - 100 = 400, but the new limit is 200 - 100 = 100, so the
    // range, the position and the child's place all have to change within one update.
    tree.length = 200;
    tree.settle();
    EXPECT_EQ(tree.scrollable->getScrollbar().getTotal(), 200);
    EXPECT_EQ(tree.scrollable->getScrollbar().getPosition(), 100) << "held by the new range";
    EXPECT_EQ(tree.child->getAbsolutePosition().y, -100) << "the children placed for it in the same update";
}

} // namespace
} // namespace OV::QWL

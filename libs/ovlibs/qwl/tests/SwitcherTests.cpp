// Switchers cycling their index and picking a picture frame, and stacks showing one child.

#include "InputTestSupport.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/KeyTranslation.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using Testing::Log;

// A switcher whose signals are logged ("value 3", "second 4,5", "double 4,5").
struct LoggedSwitcher {
    // The slots capture this and write into its log, so the object has to stay where it was built:
    // a copy would share the switcher while its signals still went to the first log.
    LoggedSwitcher() {
        switcher->valueChanged.connect([this](int index) { log.push_back("value " + std::to_string(index)); });
        switcher->secondClicked.connect([this](UIA::MouseEventData* e) {
            log.push_back("second " + std::to_string(e->x) + "," + std::to_string(e->y));
        });
        switcher->doubleClicked.connect([this](UIA::MouseEventData* e) {
            log.push_back("double " + std::to_string(e->x) + "," + std::to_string(e->y));
        });
    }
    std::shared_ptr<Switcher> switcher = std::make_shared<Switcher>();
    Log log;
};

TEST(SwitcherTests, ClicksAndReturnAdvanceThroughTheRange) {
    LoggedSwitcher s;
    // First index 3 and count 4 make the range 3 to 6, so 6 is the last index and 7 is outside.
    s.switcher->initSwitcher("mode", 3, 4, nullptr);
    EXPECT_EQ(s.switcher->getIndex(), 3) << "the builder moves index 0 into the range";
    EXPECT_EQ(s.switcher->getTypeName().view(), "Switcher");
    s.log.clear();

    UIA::MouseEventData at{4, 5, 0, 1, 0};
    s.switcher->setIndex(6, true);
    // Code offset 1 is the click that advances: 6 is the last index, so the step wraps to 3 and
    // logs "value 3".
    s.switcher->onPointer(kWidgetClickCode + 1, &at);
    EXPECT_EQ(s.switcher->getIndex(), 3) << "from the last index back to the first";
    // Return carrying an extra bit in its code still counts as Return and steps from 3 to 4. The
    // key-up of the same key is refused further down, so one press is one step.
    UIA::KeyDownEventData ctrlReturn{UIA::kKeyEnter | 0x20000000, -1, 1};
    EXPECT_TRUE(s.switcher->onKey(UIA::kKeyDownEventCode, &ctrlReturn));
    UIA::KeyDownEventData other{'A', -1, 1};
    EXPECT_FALSE(s.switcher->onKey(UIA::kKeyDownEventCode, &other));
    EXPECT_FALSE(s.switcher->onKey(UIA::kKeyUpEventCode, &ctrlReturn));
    // Offset 2 reports the pointer position through secondClicked and leaves the index at 4, as do
    // the double click and the plain press, which logs nothing at all.
    s.switcher->onPointer(kWidgetClickCode + 2, &at);
    s.switcher->onPointer(kWidgetDoubleClickCode + 1, &at);
    s.switcher->onPointer(kWidgetPressCode + 1, &at);
    s.switcher->setIndex(4, true);  // the same index: nothing
    s.switcher->setIndex(5, false); // without notify: silent
    EXPECT_EQ(s.log, (Log{"value 6", "value 3", "value 4", "second 4,5", "double 4,5"}));
    EXPECT_EQ(s.switcher->getIndex(), 5);

    s.log.clear();
    s.switcher->setIndex(5, true);
    // The range is now 0 to 1, so index 5 moves to 1 and is logged; the next call moves 1 up to 7
    // in silence because its notify flag is false.
    s.switcher->setRange(0, 2, true);
    EXPECT_EQ(s.switcher->getIndex(), 1) << "above the range: its last index";
    s.switcher->setRange(7, 2, false);
    EXPECT_EQ(s.switcher->getIndex(), 7) << "below the range: its first index";
    s.switcher->setRange(0, 10, true);
    EXPECT_EQ(s.switcher->getIndex(), 7) << "inside the range: kept";
    EXPECT_EQ(s.log, (Log{"value 1"})) << "only real changes with notify";
}

TEST(SwitcherTests, FrameFilterSpreadsTheAnimationsOverTheRange) {
    Testing::LibraryScope library;
    // The number of animations comes from the style: 10 for a plain switcher, 0 for one with the
    // class still. It is spread as frame + animations x (index - first) / count in whole numbers.
    library.mainSheet().loadText("Switcher { animations_for_range: 10; } Switcher.still { animations_for_range: 0; }");
    struct Case {
        const char* style;
        std::int32_t first, count, index, frame, expected;
    };
    const Case cases[] = {
        {nullptr, 0, 4, 2, 0, 5},  // 10 x 2 / 4
        {nullptr, 0, 4, 3, 1, 8},  // 1 + 30 / 4, truncated
        {nullptr, 2, 3, 3, 0, 3},  // 10 x (3 - 2) / 3
        {"still", 0, 4, 3, 1, 1},  // no animations: unchanged
        {nullptr, 0, 0, 3, 1, 1},  // an empty range: unchanged
        {nullptr, 5, 4, 3, 0, -5}, // below the range (not checked): a negative share
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.style ? c.style : "-") << " " << c.first << " " << c.count << " "
                                        << c.index);
        Testing::Tree tree;
        auto switcher = std::make_shared<Switcher>();
        switcher->initSwitcher("s", c.first, c.count, c.style);
        tree.root->addChild(switcher, "s");
        tree.settle();
        // setIndex takes an index outside the range as it is: the last case asks for 3 with first
        // 5 and gets 10 x (3 - 5) / 4 = -5, which an index moved into the range would turn into 0.
        switcher->setIndex(c.index, false);
        std::int32_t frame = c.frame;
        ASSERT_TRUE(switcher->getPanelDrawer().frameFilter) << "the builder installs the filter in the drawer";
        switcher->getPanelDrawer().frameFilter(frame);
        EXPECT_EQ(frame, c.expected);
    }
}

// A 100 x 60 stack with margins (1, 2, 3, 4) holding three children, the middle one with outer margins.
struct StackTree {
    StackTree() {
        stack->init(nullptr);
        stack->setMargin(1, 2, 3, 4);
        tree.root->addChild(stack, "stack");
        stack->setSize({100, 60});
        for (int i = 0; i < 3; ++i)
            children.push_back(tree.add(*stack, {0, 0}, {5, 5}, "c" + std::to_string(i)));
        // Margins are given as left, top, right, bottom. The middle child alone gets outer
        // margins, so children 0 and 1 show the size without and with them.
        children[1]->setOuterMargin(5, 6, 7, 8);
        free = tree.add(*stack, {9, 9}, {5, 5}, "free");
        free->setFreePosition(true);
        tree.settle();
    }
    std::vector<bool> active() const {
        std::vector<bool> result;
        for (const auto& child : children)
            result.push_back(child->isActive());
        return result;
    }

    Testing::Tree tree{{200, 100}};
    std::shared_ptr<Stack> stack = std::make_shared<Stack>();
    std::vector<std::shared_ptr<Testing::TestWidget>> children;
    std::shared_ptr<Testing::TestWidget> free;
};

TEST(StackTests, ShowsTheCurrentChildInsideItsMargins) {
    StackTree t;
    EXPECT_EQ(t.stack->getCurrentIndex(), -1);
    EXPECT_EQ(t.active(), (std::vector<bool>{false, false, false})) << "a new stack shows nothing";

    t.stack->setCurrentWidget(t.children[1].get());
    t.tree.settle();
    EXPECT_EQ(t.stack->getCurrentIndex(), 1);
    EXPECT_EQ(t.active(), (std::vector<bool>{false, true, false}));
    // The position (5, 6) counts from inside the stack's margins, so the absolute one adds 1 and
    // 2. The size comes to 84 x 40: the stack's own margins take 4 and 6, the child's outer
    // margins 12 and 14.
    EXPECT_EQ(t.children[1]->getPosition(), (Point{5, 6}));
    EXPECT_EQ(t.children[1]->getSize(), (Size{100 - 3 - 1 - 5 - 7, 60 - 4 - 2 - 6 - 8}));
    EXPECT_EQ(t.children[1]->getAbsolutePosition(), (Point{1 + 5, 2 + 6}));
    EXPECT_TRUE(t.free->isActive()) << "free children are left alone";
    EXPECT_EQ(t.free->getPosition(), (Point{9, 9}));

    t.stack->setCurrentWidget(t.children[0].get());
    t.tree.settle();
    EXPECT_EQ(t.active(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(t.children[0]->getSize(), (Size{96, 54}));
    EXPECT_EQ(t.stack->indexOf(t.children[2].get()), 2);

    // A widget that is not a child gives index -1 and also hides child 0, which was showing until
    // now.
    Testing::TestWidget stranger;
    t.stack->setCurrentWidget(&stranger);
    t.tree.settle();
    EXPECT_EQ(t.stack->getCurrentIndex(), -1);
    EXPECT_EQ(t.active(), (std::vector<bool>{false, false, false})) << "a stranger: nothing shown";
    EXPECT_EQ(t.stack->getTypeName().view(), "Stack");
}

} // namespace
} // namespace OV::QWL

/*
 * Drives the timer manager by hand, with no real timer behind it. A recording tick source stands
 * in for the real one and counts starts, stops, resumes and loop wakes, while test targets write
 * their names into a shared log when ticked, so the log gives both which nodes fired and in what
 * order. The first group covers interval fitting, stepping, ordering, removal and starvation. The
 * second adds a settable clock and a demand object, and follows the tick as it pauses when idle
 * and resumes on the grid laid down at the start.
 */
#include "OV/TestSupport/RecordingTickSource.h"
#include "OV/UIA/EventTarget.h"
#include "OV/UIA/EventTimerManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace OV::UIA {
namespace {

// A target that writes its name into a shared log on each tick and may act then.
class LoggingTarget : public EventTarget {
public:
    LoggingTarget(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    // The data pointer is cast only after the code matches, since its type is tied to the tick
    // event. The name is logged before onTick runs, so a nested or throwing handler still finds
    // its own entry in the log.
    bool onEvent(uint32_t code, void* data) override {
        if (code == kTickEventCode) {
            lastInterval = static_cast<TickEventData*>(data)->interval;
            m_log.push_back(m_name);
            if (onTick) {
                onTick();
            }
        }
        return true;
    }
    std::function<void()> onTick;
    int32_t lastInterval = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class EventTimerTests : public ::testing::Test {
protected:
    EventTimerTests() {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The manager owns the source from then on, and m_source is valid only as long as the
        // manager keeps it.
        auto source = std::make_unique<TestSupport::RecordingTickSource>();
        m_source = source.get();
        m_manager.replaceTickSource(std::move(source));
    }

    EventTimerManager m_manager;
    TestSupport::RecordingTickSource* m_source = nullptr;
    std::vector<std::string> m_log;
};

// Fitting rounds to the nearest multiple of the period, with an exact half going down and one
// period as the minimum. With period 40, 60 is halfway and gives 40, while 61 gives 80; zero and
// negative requests give 40.
TEST_F(EventTimerTests, IntervalsAreFittedToThePeriod) {
    // {requested, period 40}
    const std::vector<std::pair<int32_t, int32_t>> table{{-5, 40}, {0, 40},   {1, 40},    {40, 40},   {60, 40},
                                                         {61, 80}, {100, 80}, {101, 120}, {119, 120}, {400, 400}};
    for (const auto& [requested, expected] : table) {
        EXPECT_EQ(EventTimerManager::fitInterval(requested, 40), expected) << requested;
    }
    LoggingTarget target("t", m_log);
    // A new node starts with a full interval to wait, so remaining equals the fitted 80 and not
    // the requested 61.
    TimerNode* node = m_manager.addTarget(&target, 61, 0);
    EXPECT_EQ(node->interval, 80);
    EXPECT_EQ(node->remaining, 80);
}

// The same rounding applied to 40 ms for various periods. Period 16 leaves 8 over two periods,
// exactly half, so it stays at 32; period 15 leaves 10, more than half, so it goes up to 45. A
// period longer than 40 is used as it is.
TEST_F(EventTimerTests, JobIntervalsAreFortyMillisecondsFitted) {
    const std::vector<std::pair<int32_t, int32_t>> table{{40, 40}, {30, 30}, {25, 50}, {20, 40},
                                                         {16, 32}, {15, 45}, {50, 50}, {1, 40}};
    for (const auto& [period, expected] : table) {
        EXPECT_EQ(EventTimerManager::jobInterval(period), expected) << period;
    }
}

// A step subtracts the period from remaining and the node is due at zero or below. The amount
// below zero is the overshoot: up to half a period still fires and re-arms the full interval, more
// skips the tick and takes the overshoot off the next wait. For 80/1, 1 - 40 is 39 late, so
// nothing fires and 80 - 39 leaves 41.
TEST_F(EventTimerTests, StepFiresOnTimeAndSkipsWhenMoreThanHalfAPeriodLate) {
    LoggingTarget target("t", m_log);
    struct Case {
        int32_t interval, remaining, period;
        bool fires;
        int32_t remainingAfter;
    };
    const std::vector<Case> table{
        {40, 40, 40, true, 40},  // on time
        {40, 10, 40, false, 10}, // overshoot 30 > 20: re-armed to interval - 30
        {40, 20, 40, true, 40},  // overshoot 20, exactly half: fires
        {80, 60, 40, false, 20}, // not due yet
        {80, 39, 40, true, 80},  // overshoot 1
        {80, 1, 40, false, 41},  // overshoot 39
    };
    for (const Case& c : table) {
        // stepNode is static and works on a bare node, so a stack node with an owner is enough and
        // no manager list is involved.
        TimerNode node;
        node.interval = c.interval;
        node.remaining = c.remaining;
        node.owner = &target;
        m_log.clear();
        EventTimerManager::stepNode(&node, c.period);
        EXPECT_EQ(!m_log.empty(), c.fires) << c.interval << "/" << c.remaining;
        EXPECT_EQ(node.remaining, c.remainingAfter) << c.interval << "/" << c.remaining;
        EXPECT_EQ(node.busy, 0);
    }
}

// The exception must reach the caller, yet the busy count has to be undone on the way out.
// Removing a busy node only flags it, so a count left above zero would keep the node from ever
// going away.
TEST_F(EventTimerTests, AThrowingHandlerLeavesTheNodeNotBusy) {
    LoggingTarget target("t", m_log);
    target.onTick = [] { throw std::runtime_error("handler"); };
    TimerNode node;
    node.interval = node.remaining = 40;
    node.owner = &target;
    EXPECT_THROW(EventTimerManager::stepNode(&node, 40), std::runtime_error);
    EXPECT_EQ(node.busy, 0);
}

// Priorities 5 and 5 come before -10 and -10, and within each pair the order of adding holds,
// hence b, d, a, c.
TEST_F(EventTimerTests, HigherPriorityFirstEqualPrioritiesInOrderAdded) {
    LoggingTarget a("a", m_log), b("b", m_log), c("c", m_log), d("d", m_log);
    m_manager.addTarget(&a, 0, -10);
    m_manager.addTarget(&b, 0, 5);
    m_manager.addTarget(&c, 0, -10);
    m_manager.addTarget(&d, 0, 5);
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST_F(EventTimerTests, NodeRemovedInItsOwnTickGoesAfterItsStepAndTheNextStillSteps) {
    LoggingTarget a("a", m_log), b("b", m_log);
    TimerNode* nodeA = m_manager.addTarget(&a, 0, 0);
    m_manager.addTarget(&b, 0, 0);
    a.onTick = [&] {
        // The node is being stepped here, so it must stay readable until its handler returns; the
        // next check reads it after the removal. The second tick shows that it is gone by then.
        m_manager.removeTarget(&a, nodeA);
        EXPECT_TRUE(nodeA->removed); // still busy: only flagged
    };
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b"}));
    m_log.clear();
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"b"}));
}

TEST_F(EventTimerTests, AHandlerMayRemoveTheNextNode) {
    LoggingTarget a("a", m_log), b("b", m_log), c("c", m_log);
    m_manager.addTarget(&a, 0, 0);
    TimerNode* nodeB = m_manager.addTarget(&b, 0, 0);
    m_manager.addTarget(&c, 0, 0);
    // Node b is not busy, so it leaves the list while a is still being stepped. The walk has to
    // find its successor after the handler returns: a next pointer saved before it would lead to b
    // instead of c.
    a.onTick = [&] { m_manager.removeNode(nodeB); };
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(EventTimerTests, RemoveTargetIgnoresForeignAndNullNodes) {
    LoggingTarget a("a", m_log), b("b", m_log);
    TimerNode* nodeA = m_manager.addTarget(&a, 0, 0);
    // The node's owner is a, so a request made in b's name changes nothing, and a null node is
    // accepted without effect. The tick below still reaches a.
    m_manager.removeTarget(&b, nodeA);
    m_manager.removeTarget(&a, nullptr);
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a"}));
}

TEST_F(EventTimerTests, TickSourceRunsWhileNodesExist) {
    LoggingTarget a("a", m_log);
    EXPECT_EQ(m_source->starts, 0);
    TimerNode* first = m_manager.addTarget(&a, 0, 0);
    // Adding the same target twice makes two separate nodes. Only the first node starts the source
    // and only the last removal stops it.
    TimerNode* second = m_manager.addTarget(&a, 0, 0);
    EXPECT_EQ(m_source->starts, 1);
    EXPECT_EQ(m_source->period, 40);
    m_manager.removeNode(first);
    EXPECT_EQ(m_source->stops, 0);
    m_manager.removeNode(second);
    EXPECT_EQ(m_source->stops, 1);
    // Adding again starts a new one.
    m_manager.addTarget(&a, 0, 0);
    EXPECT_EQ(m_source->starts, 2);
}

TEST_F(EventTimerTests, PeriodChangesOnlyWithoutNodesAndNotToZero) {
    EXPECT_FALSE(m_manager.setPeriod(0));
    EXPECT_EQ(m_manager.period(), 40);
    EXPECT_TRUE(m_manager.setPeriod(20));
    EXPECT_EQ(m_manager.period(), 20);
    LoggingTarget a("a", m_log);
    m_manager.addTarget(&a, 0, 0);
    EXPECT_EQ(m_source->period, 20);
    // Node intervals are multiples of the period in force when they were added. This node has 20,
    // which is no multiple of 30, so the change is refused and the old period stays.
    EXPECT_FALSE(m_manager.setPeriod(30));
    EXPECT_EQ(m_manager.period(), 20);
}

// At namespace scope so that the clock lambda can read it without a capture.
int64_t g_fakeNow = 0; // 100-ns units

TEST_F(EventTimerTests, StarvationCountsWholeMillisecondsOnTheMonotonicClock) {
    m_manager.setClock([] { return g_fakeNow; });
    LoggingTarget a("a", m_log);
    m_manager.addTarget(&a, 0, 0);
    g_fakeNow = 1'000'000'000;
    m_manager.tick();
    ASSERT_EQ(m_log.size(), 1u);

    struct Case {
        int64_t after; // 100-ns units since the last tick
        bool ticks;
    };
    // Starvation needs more than 80 whole milliseconds since the last tick, which is two periods
    // of 40. 809'999 units truncate to 80 ms and do not tick; 810'000 are 81 ms and do.
    for (const Case c : {Case{800'000, false}, Case{809'999, false}, Case{810'000, true}}) {
        m_log.clear();
        const int64_t last = m_manager.lastTick();
        g_fakeNow = last + c.after;
        m_manager.tickIfStarved();
        EXPECT_EQ(!m_log.empty(), c.ticks) << c.after;
        if (!c.ticks) {
            g_fakeNow = last; // nothing moved
        }
    }
    EXPECT_EQ(m_manager.lastTick(), g_fakeNow);
}

// A node owner's answer after each tick, set by the test.
class SwitchedDemand : public TickDemand {
public:
    bool needsTick() const override { return needs; }
    bool needs = false;
};

constexpr int64_t kPeriod = 400'000;       // 40 ms in 100-ns units
constexpr int64_t kOrigin = 5'000'000'000; // when the source starts
int64_t g_pauseNow = 0;                    // the pause tests' clock

// A manager on a recording tick source and a clock of the test: one idle window-like node, started at kOrigin.
class TickPauseTests : public ::testing::Test {
protected:
    TickPauseTests() {
        auto source = std::make_unique<TestSupport::RecordingTickSource>();
        m_source = source.get();
        m_manager.replaceTickSource(std::move(source));
        // The clock and its start value must be set before the first node is added, since that
        // starts the source and fixes the grid that later tests measure from kOrigin.
        m_manager.setClock([] { return g_pauseNow; });
        g_pauseNow = kOrigin;
        m_node = m_manager.addTarget(&m_target, 0, -10, &m_demand);
    }
    // A tick of the source at the grid point n after the start, a little late as real ticks are.
    void tickAt(int64_t n) {
        // The 1'234 units of lateness must not shift the grid: resume times below are still exact
        // multiples of kPeriod from kOrigin.
        g_pauseNow = kOrigin + n * kPeriod + 1'234;
        m_manager.tickFromSource();
    }

    EventTimerManager m_manager;
    TestSupport::RecordingTickSource* m_source = nullptr;
    std::vector<std::string> m_log;
    LoggingTarget m_target{"w", m_log};
    SwitchedDemand m_demand;
    TimerNode* m_node = nullptr;
};

TEST_F(TickPauseTests, AnIdleTickPausesAndAWakeResumesOnTheNextGridPointAfterIt) {
    ASSERT_EQ(m_source->starts, 1);
    tickAt(1);
    EXPECT_EQ(m_log.size(), 1u) << "the idle node still had its tick";
    EXPECT_TRUE(m_manager.paused());
    EXPECT_EQ(m_source->stops, 1);
    EXPECT_FALSE(m_source->isRunning);
    // A wake at grid point 7 and a third: the next tick falls on grid point 8, not a period after the wake.
    g_pauseNow = kOrigin + 7 * kPeriod + kPeriod / 3;
    m_manager.wake();
    EXPECT_FALSE(m_manager.paused());
    ASSERT_EQ(m_source->resumedAt, (std::vector<int64_t>{kOrigin + 8 * kPeriod}));
    EXPECT_EQ(m_source->period, 40);
    EXPECT_EQ(m_source->starts, 1) << "a resume, not a new grid";
    m_manager.wake();
    EXPECT_EQ(m_source->resumedAt.size(), 1u) << "a running tick is left alone";
    // The resumed tick is due at grid point 8: the starvation rule counts from grid point 7, not from the last tick.
    for (const auto& [at, ticks] :
         {std::pair{kOrigin + 8 * kPeriod + 100'000, false}, std::pair{kOrigin + 9 * kPeriod + 10'000, true}}) {
        // Counted from grid point 7, the first time is 50 ms and the second 81 ms, on either side
        // of the 80 ms limit. Counted from the last real tick, near grid point 1, the first would
        // already be far over it.
        m_log.clear();
        g_pauseNow = at;
        m_manager.tickIfStarved();
        EXPECT_EQ(!m_log.empty(), ticks) << at - kOrigin;
    }
}

TEST_F(TickPauseTests, WhileAnyNodeHasDemandTheTickRuns) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    LoggingTarget plain("plain", m_log);
    SwitchedDemand other;
    LoggingTarget otherTarget("other", m_log);
    const std::vector<Case> cases{
        {"the node needs the next tick", [&] { m_demand.needs = true; }},
        {"a node without a demand (a timer job)", [&] { m_manager.addTarget(&plain, 0, -10); }},
        {"a second node needs it",
         [&] {
             m_manager.addTarget(&otherTarget, 0, 0, &other);
             other.needs = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        for (int64_t n = 1; n <= 3; ++n) {
            tickAt(n);
            EXPECT_FALSE(m_manager.paused());
        }
        // The count is never reset, so zero here covers the earlier cases too. The clean-up below
        // makes the node idle without ticking, so it causes no pause between cases.
        EXPECT_EQ(m_source->stops, 0);
        // Back to one idle node.
        m_demand.needs = other.needs = false;
        for (TimerNode* node = m_manager.first(); node != nullptr;) {
            // The successor is read first because node may no longer be usable once it has been
            // removed.
            TimerNode* next = node->next;
            if (node != m_node)
                m_manager.removeNode(node);
            node = next;
        }
    }
}

TEST_F(TickPauseTests, ANewNodeResumesAndAStarvedLoopDoesNotTickWhilePaused) {
    tickAt(1);
    ASSERT_TRUE(m_manager.paused());
    m_log.clear();
    g_pauseNow = kOrigin + 50 * kPeriod;
    // 49 periods after the last tick would count as starved on a running source. While paused,
    // neither entry point steps a node.
    m_manager.tickIfStarved();
    m_manager.tickFromSource();
    EXPECT_TRUE(m_log.empty()) << "nothing ticks while paused";
    // One unit past grid point 60 is enough to move the resume to 61.
    g_pauseNow = kOrigin + 60 * kPeriod + 1;
    LoggingTarget job("job", m_log);
    m_manager.addTarget(&job, 0, -10);
    EXPECT_FALSE(m_manager.paused());
    EXPECT_EQ(m_source->resumedAt, (std::vector<int64_t>{kOrigin + 61 * kPeriod}));
    // With every node gone, the next node starts a fresh grid.
    m_manager.removeTarget(&job, m_node->next);
    m_manager.removeNode(m_node);
    EXPECT_FALSE(m_source->isRunning);
    m_manager.addTarget(&job, 0, -10);
    EXPECT_EQ(m_source->starts, 2);
    EXPECT_FALSE(m_manager.paused());
}

TEST_F(TickPauseTests, ATickInsideANodesHandlerNeverPauses) {
    // A handler that runs a nested loop: its own tick is not finished, so the nested tick must not pause.
    bool pausedInside = true;
    m_target.onTick = [&] {
        // The log holds one entry only in the outer call. Should the nested tick reach this
        // handler again, the size is 2 and the recursion ends.
        if (m_log.size() == 1) {
            m_manager.tick();
            pausedInside = m_manager.paused();
        }
    };
    tickAt(1);
    EXPECT_FALSE(pausedInside);
    EXPECT_TRUE(m_manager.paused()) << "the outer tick pauses once its node is done";
}

TEST_F(TickPauseTests, AnotherThreadsWakeHasTheLoopWokenOnceAndTheUiThreadResumes) {
    tickAt(1);
    ASSERT_TRUE(m_manager.paused());
    // The two wakes fall in the same pause, so the second finds one already posted and adds none.
    // Joining before the checks ensures that both calls have finished.
    std::thread other([this] {
        m_manager.wake();
        m_manager.wake();
    });
    other.join();
    EXPECT_EQ(m_source->loopWakes.load(), 1);
    EXPECT_TRUE(m_manager.paused()) << "only the UI thread starts the source";
    EXPECT_TRUE(m_source->resumedAt.empty());
    // Exactly on grid point 3, the resume goes to point 4: the next tick lies strictly after the
    // wake.
    g_pauseNow = kOrigin + 3 * kPeriod;
    m_manager.wake(); // what the loop does for the posted wake
    EXPECT_FALSE(m_manager.paused());
    EXPECT_EQ(m_source->resumedAt, (std::vector<int64_t>{kOrigin + 4 * kPeriod}));
    // After the next pause another thread's wake posts again.
    tickAt(4);
    ASSERT_TRUE(m_manager.paused());
    std::thread again([this] { m_manager.wake(); });
    again.join();
    EXPECT_EQ(m_source->loopWakes.load(), 2);
}

TEST_F(EventTimerTests, TheProcessManagerIsTheLatestOneAlive) {
    EXPECT_EQ(EventTimerManager::instance(), &m_manager);
    {
        EventTimerManager other;
        EXPECT_EQ(EventTimerManager::instance(), &other);
    }
    // Destroying the newest manager clears the instance. It does not fall back to m_manager,
    // although that one is still alive.
    EXPECT_EQ(EventTimerManager::instance(), nullptr);
}

} // namespace
} // namespace OV::UIA

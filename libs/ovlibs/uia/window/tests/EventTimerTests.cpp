#include "OV/UIA/EventTarget.h"
#include "OV/UIA/EventTimerManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

// A tick source that only counts how it is driven.
class CountingTickSource : public AbstractEventTimerManagerOsBridge {
public:
    int starts = 0;
    int stops = 0;
    int32_t period = 0;
    bool isRunning = false;
    void start(int32_t periodMs) override {
        if (!isRunning) {
            ++starts;
            period = periodMs;
            isRunning = true;
        }
    }
    void stop() override {
        if (isRunning) {
            ++stops;
            isRunning = false;
        }
    }
    bool running() const override { return isRunning; }
};

// A target that writes its name into a shared log on each tick and may act then.
class LoggingTarget : public EventTarget {
public:
    LoggingTarget(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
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
        auto source = std::make_unique<CountingTickSource>();
        m_source = source.get();
        m_manager.replaceTickSource(std::move(source));
    }

    EventTimerManager m_manager;
    CountingTickSource* m_source = nullptr;
    std::vector<std::string> m_log;
};

TEST_F(EventTimerTests, IntervalsAreFittedToThePeriod) {
    // {requested, period 40}
    const std::vector<std::pair<int32_t, int32_t>> table{{-5, 40}, {0, 40},   {1, 40},    {40, 40},   {60, 40},
                                                         {61, 80}, {100, 80}, {101, 120}, {119, 120}, {400, 400}};
    for (const auto& [requested, expected] : table) {
        EXPECT_EQ(EventTimerManager::fitInterval(requested, 40), expected) << requested;
    }
    LoggingTarget target("t", m_log);
    TimerNode* node = m_manager.addTarget(&target, 61, 0);
    EXPECT_EQ(node->interval, 80);
    EXPECT_EQ(node->remaining, 80);
}

TEST_F(EventTimerTests, JobIntervalsAreFortyMillisecondsFitted) {
    const std::vector<std::pair<int32_t, int32_t>> table{{40, 40}, {30, 30}, {25, 50}, {20, 40},
                                                         {16, 32}, {15, 45}, {50, 50}, {1, 40}};
    for (const auto& [period, expected] : table) {
        EXPECT_EQ(EventTimerManager::jobInterval(period), expected) << period;
    }
}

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

TEST_F(EventTimerTests, AThrowingHandlerLeavesTheNodeNotBusy) {
    LoggingTarget target("t", m_log);
    target.onTick = [] { throw std::runtime_error("handler"); };
    TimerNode node;
    node.interval = node.remaining = 40;
    node.owner = &target;
    EXPECT_THROW(EventTimerManager::stepNode(&node, 40), std::runtime_error);
    EXPECT_EQ(node.busy, 0);
}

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
    a.onTick = [&] { m_manager.removeNode(nodeB); };
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(EventTimerTests, RemoveTargetIgnoresForeignAndNullNodes) {
    LoggingTarget a("a", m_log), b("b", m_log);
    TimerNode* nodeA = m_manager.addTarget(&a, 0, 0);
    m_manager.removeTarget(&b, nodeA);
    m_manager.removeTarget(&a, nullptr);
    m_manager.tick();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a"}));
}

TEST_F(EventTimerTests, TickSourceRunsWhileNodesExist) {
    LoggingTarget a("a", m_log);
    EXPECT_EQ(m_source->starts, 0);
    TimerNode* first = m_manager.addTarget(&a, 0, 0);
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
    EXPECT_FALSE(m_manager.setPeriod(30));
    EXPECT_EQ(m_manager.period(), 20);
}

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

TEST_F(EventTimerTests, TheProcessManagerIsTheLatestOneAlive) {
    EXPECT_EQ(EventTimerManager::instance(), &m_manager);
    {
        EventTimerManager other;
        EXPECT_EQ(EventTimerManager::instance(), &other);
    }
    EXPECT_EQ(EventTimerManager::instance(), nullptr);
}

} // namespace
} // namespace OV::UIA

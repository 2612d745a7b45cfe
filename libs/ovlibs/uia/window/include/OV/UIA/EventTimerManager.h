#pragma once

// The event-timer manager: one periodic tick (40 ms by default) on the UI thread drives a list of timer nodes,
// each naming an event target and an interval; every node whose interval ran out gets the tick event (code 2).
// The list is ordered by priority (higher first; equal priorities in the order added) and unlocked: everything
// here runs on the UI thread but wake().
//
// The tick pauses while idle: when a tick leaves every node without demand (each node has a TickDemand that
// answers false; a node without one always wants the tick), the tick source stops. wake() - a new node, a widget's
// request, a widget timer, anything the UI thread handled - starts it again on the grid it had (the next multiple of
// the period after the last tick, not a period from the wake), so that paused ticks are only ticks that would have
// found nothing to do.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace OV::Platform {
class EventLoop;
}

namespace OV::UIA {

class EventTarget;
class EventTimerManager;

// What a node's owner tells the manager after a tick: whether it has work for the next one. Asked on the UI thread.
class TickDemand {
public:
    virtual ~TickDemand() = default;
    virtual bool needsTick() const = 0;
};

inline constexpr uint32_t kTickEventCode = 2;
inline constexpr int32_t kDefaultTickPeriod = 40;

struct TimerNode {
    TimerNode* previous = nullptr;
    TimerNode* next = nullptr;
    int32_t interval = 0;  // ms, a multiple of the period, at least one period
    int32_t remaining = 0; // ms until the next tick event
    int32_t priority = 0;
    EventTarget* owner = nullptr;
    int32_t busy = 0;                   // raised while the node is stepped
    bool removed = false;               // removal was asked while busy
    const TickDemand* demand = nullptr; // null: the node always wants the tick
};

// The data of the tick event.
struct TickEventData {
    TimerNode* node = nullptr;
    int32_t interval = 0;
};

// The source of the periodic tick.
class AbstractEventTimerManagerOsBridge {
public:
    virtual ~AbstractEventTimerManagerOsBridge() = default;
    virtual void start(int32_t periodMs) = 0;
    virtual void stop() = 0;
    virtual void captureThreadDpiContext() {}
    virtual bool running() const = 0;
    // Starts again after a pause: every period, the first at firstTick on the manager's clock (100-ns units).
    virtual void resume(int32_t periodMs, int64_t /*firstTick*/) { start(periodMs); }
    // Any thread: makes the UI thread's loop report posted work, so that it calls EventTimerManager::wake there.
    virtual void wakeLoop() {}
};

// The tick source on Linux: the tick timerfd of the UI thread's event loop. The loop reports each expiry and the
// application's message loop calls EventTimerManager::tickFromSource.
class EventTimerManagerLinuxBridge final : public AbstractEventTimerManagerOsBridge {
public:
    EventTimerManagerLinuxBridge(EventTimerManager& manager, std::shared_ptr<Platform::EventLoop> loop);
    ~EventTimerManagerLinuxBridge() override;
    // Nothing when already running.
    void start(int32_t periodMs) override;
    // Nothing when not running.
    void stop() override;
    // Per-monitor scaling is the window system's business here.
    void captureThreadDpiContext() override {}
    bool running() const override { return m_running; }
    // The manager's clock is the loop's monotonic clock in 100-ns units.
    void resume(int32_t periodMs, int64_t firstTick) override;
    void wakeLoop() override;

private:
    EventTimerManager& m_manager;
    std::shared_ptr<Platform::EventLoop> m_loop;
    bool m_running = false;
};

class EventTimerManager {
public:
    // A monotonic clock in 100-nanosecond units.
    using Clock = int64_t (*)();

    // Period 40, no last tick, an empty list, the Linux tick source on the calling thread's loop; becomes the
    // process's manager.
    EventTimerManager();
    // Stops the tick source when nodes remain, stops being the process's manager, deletes the nodes, then the
    // tick source.
    ~EventTimerManager();
    EventTimerManager(const EventTimerManager&) = delete;
    EventTimerManager& operator=(const EventTimerManager&) = delete;

    // The process's manager, or null.
    static EventTimerManager* instance();

    // Adds a node for the target; the interval is fitted to a multiple of the period (at most one period: one
    // period). Starts the tick source when the list was empty, resumes a paused one. The node's demand, when given,
    // lets the tick pause while it answers false.
    TimerNode* addTarget(EventTarget* target, int32_t intervalMs, int32_t priority, const TickDemand* demand = nullptr);
    // Removes the node when it is not null and belongs to the target.
    void removeTarget(EventTarget* target, TimerNode* node);
    // Deletes the node, or flags it when it is being stepped; stops the tick source when the list becomes empty.
    void removeNode(TimerNode* node);
    // Steps every node once; then pauses the tick source when no node has demand.
    void tick();
    // Ticks when more than two periods (whole milliseconds) passed since the last tick (or, after a pause, since
    // the grid point before the resumed tick); never while paused.
    void tickIfStarved();
    // The tick source fired: tick when it still runs.
    void tickFromSource();

    // Resumes a paused tick source on its grid. Any thread: on another one, it has the UI thread's loop woken, and
    // the application's loop calls wake on the UI thread for everything it handles.
    void wake();
    // The tick source was stopped because every node was idle; wake starts it again.
    bool paused() const { return m_paused.load(); }
    // The process's manager woken (any thread); nothing without one.
    static void wakeInstance();

    // One step of a node with period P: see the tick event rules in the source.
    static void stepNode(TimerNode* node, int32_t period);
    // The interval a timer job gets: 40 ms fitted to the period.
    static int32_t jobInterval(int32_t period);
    // The interval addTarget makes of the requested one.
    static int32_t fitInterval(int32_t intervalMs, int32_t period);

    int32_t period() const { return m_period; }
    // Changes the period when no node exists and the value is not 0; answers whether it changed.
    bool setPeriod(int32_t periodMs);
    bool empty() const { return m_first == nullptr; }
    TimerNode* first() const { return m_first; }
    int64_t lastTick() const { return m_lastTick; }

    // Inserts a node made by the caller as addTarget does (timer jobs); the manager owns it from now on.
    void insertNode(TimerNode* node);

    // Test seams: another tick source (deleting the current one), another clock.
    void replaceTickSource(std::unique_ptr<AbstractEventTimerManagerOsBridge> source);
    AbstractEventTimerManagerOsBridge* tickSource() const { return m_tickSource.get(); }
    void setClock(Clock clock) { m_clock = clock; }

private:
    void unlink(TimerNode* node);
    // A fresh grid from now.
    void startSource();
    void stopSource();
    bool anyNodeNeedsTick() const;
    void pauseWhenIdle();
    void resumeOnGrid();

    std::unique_ptr<AbstractEventTimerManagerOsBridge> m_tickSource;
    int32_t m_period = kDefaultTickPeriod;
    int64_t m_lastTick = 0; // 100-ns units of m_clock
    TimerNode* m_first = nullptr;
    TimerNode* m_last = nullptr;
    Clock m_clock;
    std::thread::id m_thread;       // the UI thread, the constructor's
    int64_t m_gridOrigin = 0;       // when the source started, on m_clock: its ticks fall a whole period after
    int64_t m_resumedGridPoint = 0; // the grid point before the resumed tick: the starvation rule's reference
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_wakePosted{false}; // another thread's wake is on its way to the UI thread
};

} // namespace OV::UIA

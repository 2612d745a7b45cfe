#include "OV/UIA/EventTimerManager.h"

#include "OV/UIA/EventTarget.h"

#include "platform/eventloop/EventLoop.h"

namespace OV::UIA {

namespace {

// Read by other threads' wakes.
std::atomic<EventTimerManager*> g_manager{nullptr};

int64_t monotonicHundredNanoseconds() {
    return Platform::monotonicNanoseconds() / 100;
}

constexpr int64_t kHundredNanosPerMilli = 10'000;

// Lowers a node's busy count on every way out of its step, a throwing handler included.
class BusyScope {
public:
    explicit BusyScope(TimerNode* node) : m_node(node) { ++m_node->busy; }
    ~BusyScope() { --m_node->busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TimerNode* m_node;
};

} // namespace

EventTimerManagerLinuxBridge::EventTimerManagerLinuxBridge(EventTimerManager& manager,
                                                           std::shared_ptr<Platform::EventLoop> loop)
    : m_manager(manager), m_loop(std::move(loop)) {}

EventTimerManagerLinuxBridge::~EventTimerManagerLinuxBridge() {
    stop();
}

void EventTimerManagerLinuxBridge::start(int32_t periodMs) {
    if (m_running) {
        return;
    }
    m_loop->startTick(periodMs);
    m_running = true;
}

void EventTimerManagerLinuxBridge::stop() {
    if (!m_running) {
        return;
    }
    m_loop->stopTick();
    m_running = false;
}

void EventTimerManagerLinuxBridge::resume(int32_t periodMs, int64_t firstTick) {
    m_loop->startTickAt(periodMs, firstTick * 100);
    m_running = true;
}

void EventTimerManagerLinuxBridge::wakeLoop() {
    m_loop->post();
}

EventTimerManager::EventTimerManager() : m_clock(&monotonicHundredNanoseconds), m_thread(std::this_thread::get_id()) {
    m_tickSource = std::make_unique<EventTimerManagerLinuxBridge>(*this, Platform::EventLoop::forCurrentThread());
    g_manager.store(this);
}

EventTimerManager::~EventTimerManager() {
    if (m_first != nullptr && m_tickSource) {
        m_tickSource->stop();
    }
    EventTimerManager* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
    for (TimerNode* node = m_first; node != nullptr;) {
        TimerNode* next = node->next;
        delete node;
        node = next;
    }
    m_first = m_last = nullptr;
    m_tickSource.reset();
}

EventTimerManager* EventTimerManager::instance() {
    return g_manager.load();
}

void EventTimerManager::wakeInstance() {
    if (EventTimerManager* manager = g_manager.load()) {
        manager->wake();
    }
}

int32_t EventTimerManager::fitInterval(int32_t a, int32_t p) {
    if (a <= p) {
        return p;
    }
    const int32_t d = a - a % p;
    return d + p / 2 < a ? d + p : d;
}

int32_t EventTimerManager::jobInterval(int32_t p) {
    if (p >= 40) {
        return p;
    }
    const int32_t rest = 40 % p;
    return 40 - rest + (rest > p / 2 ? p : 0);
}

bool EventTimerManager::setPeriod(int32_t periodMs) {
    if (m_first != nullptr || periodMs == 0) {
        return false;
    }
    // A period below 1 ms could never be armed.
    m_period = periodMs < 0 ? m_period : periodMs;
    return periodMs > 0;
}

TimerNode* EventTimerManager::addTarget(EventTarget* target, int32_t intervalMs, int32_t priority,
                                        const TickDemand* demand) {
    auto* node = new TimerNode;
    node->interval = fitInterval(intervalMs, m_period);
    node->remaining = node->interval;
    node->priority = priority;
    node->owner = target;
    node->demand = demand;
    insertNode(node);
    return node;
}

void EventTimerManager::insertNode(TimerNode* node) {
    const bool wasEmpty = m_first == nullptr;
    TimerNode* before = m_first;
    while (before != nullptr && before->priority >= node->priority) {
        before = before->next;
    }
    node->next = before;
    node->previous = before != nullptr ? before->previous : m_last;
    if (node->previous != nullptr) {
        node->previous->next = node;
    } else {
        m_first = node;
    }
    if (before != nullptr) {
        before->previous = node;
    } else {
        m_last = node;
    }
    if (wasEmpty) {
        startSource();
    } else {
        wake();
    }
}

void EventTimerManager::startSource() {
    m_paused.store(false);
    m_gridOrigin = m_clock();
    m_resumedGridPoint = 0;
    if (m_tickSource) {
        m_tickSource->start(m_period);
    }
}

void EventTimerManager::stopSource() {
    m_paused.store(false);
    if (m_tickSource) {
        m_tickSource->stop();
    }
}

void EventTimerManager::removeTarget(EventTarget* target, TimerNode* node) {
    if (node != nullptr && node->owner == target) {
        removeNode(node);
    }
}

void EventTimerManager::unlink(TimerNode* node) {
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        m_first = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    } else {
        m_last = node->previous;
    }
    node->previous = node->next = nullptr;
}

void EventTimerManager::removeNode(TimerNode* node) {
    if (node == nullptr) {
        return;
    }
    if (node->busy < 1) {
        unlink(node);
        delete node;
    } else {
        node->removed = true;
    }
    if (m_first == nullptr) {
        stopSource();
    }
}

void EventTimerManager::stepNode(TimerNode* node, int32_t period) {
    BusyScope busy(node);
    node->remaining -= period;
    if (node->remaining > 0) {
        return;
    }
    const int32_t overshoot = -node->remaining;
    if (2 * overshoot > period) {
        // More than half a period late: re-arm without an event rather than firing late.
        node->remaining = node->interval - overshoot;
        if (node->remaining == 0) {
            node->remaining = node->interval;
        }
        return;
    }
    node->remaining = node->interval;
    TickEventData data{node, node->interval};
    if (node->owner != nullptr) {
        node->owner->sendEvent(kTickEventCode, &data);
    }
}

void EventTimerManager::tick() {
    m_lastTick = m_clock();
    const int32_t period = m_period;
    for (TimerNode* node = m_first; node != nullptr;) {
        stepNode(node, period);
        // Read after the step: the handler may have removed other nodes.
        TimerNode* next = node->next;
        if (node->removed) {
            removeNode(node);
        }
        node = next;
    }
    pauseWhenIdle();
}

bool EventTimerManager::anyNodeNeedsTick() const {
    for (const TimerNode* node = m_first; node != nullptr; node = node->next) {
        // A node that is being stepped (a tick run inside its handler) has its own tick still to finish.
        if (node->demand == nullptr || node->busy > 0 || node->demand->needsTick()) {
            return true;
        }
    }
    return false;
}

void EventTimerManager::pauseWhenIdle() {
    if (m_first == nullptr || m_paused.load() || !m_tickSource || !m_tickSource->running() || anyNodeNeedsTick()) {
        return;
    }
    // Paused first, then asked again: another thread that raised a request after the question above sees the
    // pause and has the loop woken, or its request is seen here.
    m_paused.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (anyNodeNeedsTick()) {
        m_paused.store(false);
        return;
    }
    m_tickSource->stop();
}

void EventTimerManager::wake() {
    if (std::this_thread::get_id() == m_thread) {
        m_wakePosted.store(false);
        if (m_paused.load()) {
            resumeOnGrid();
        }
        return;
    }
    // The caller's request is published before the pause is read (the other half of pauseWhenIdle's order).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_paused.load() && !m_wakePosted.exchange(true) && m_tickSource) {
        m_tickSource->wakeLoop();
    }
}

void EventTimerManager::resumeOnGrid() {
    m_paused.store(false);
    if (!m_tickSource) {
        return;
    }
    const int64_t period = int64_t(m_period) * kHundredNanosPerMilli;
    const int64_t now = m_clock();
    // The first grid point after now: the ticks keep the phase they had before the pause.
    const int64_t elapsed = now - m_gridOrigin;
    const int64_t next = m_gridOrigin + (elapsed < 0 ? 1 : elapsed / period + 1) * period;
    m_resumedGridPoint = next - period;
    m_tickSource->resume(m_period, next);
}

void EventTimerManager::tickIfStarved() {
    if (m_paused.load()) {
        return;
    }
    const int64_t reference = m_lastTick > m_resumedGridPoint ? m_lastTick : m_resumedGridPoint;
    const int64_t sinceMs = (m_clock() - reference) / kHundredNanosPerMilli;
    if (sinceMs > 2 * int64_t(m_period)) {
        tick();
    }
}

void EventTimerManager::tickFromSource() {
    if (m_tickSource && m_tickSource->running()) {
        tick();
    }
}

void EventTimerManager::replaceTickSource(std::unique_ptr<AbstractEventTimerManagerOsBridge> source) {
    if (m_tickSource) {
        m_tickSource->stop();
    }
    m_tickSource = std::move(source);
    if (m_first != nullptr) {
        startSource();
    }
}

} // namespace OV::UIA

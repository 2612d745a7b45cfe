#include "OV/UIA/EventTimerManager.h"

#include "OV/UIA/EventTarget.h"

#include "platform/eventloop/EventLoop.h"

namespace OV::UIA {

namespace {

EventTimerManager* g_manager = nullptr;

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

EventTimerManager::EventTimerManager() : m_clock(&monotonicHundredNanoseconds) {
    m_tickSource = std::make_unique<EventTimerManagerLinuxBridge>(*this, Platform::EventLoop::forCurrentThread());
    g_manager = this;
}

EventTimerManager::~EventTimerManager() {
    if (m_first != nullptr && m_tickSource) {
        m_tickSource->stop();
    }
    if (g_manager == this) {
        g_manager = nullptr;
    }
    for (TimerNode* node = m_first; node != nullptr;) {
        TimerNode* next = node->next;
        delete node;
        node = next;
    }
    m_first = m_last = nullptr;
    m_tickSource.reset();
}

EventTimerManager* EventTimerManager::instance() {
    return g_manager;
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

TimerNode* EventTimerManager::addTarget(EventTarget* target, int32_t intervalMs, int32_t priority) {
    auto* node = new TimerNode;
    node->interval = fitInterval(intervalMs, m_period);
    node->remaining = node->interval;
    node->priority = priority;
    node->owner = target;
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
    if (wasEmpty && m_tickSource) {
        m_tickSource->start(m_period);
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
    if (m_first == nullptr && m_tickSource) {
        m_tickSource->stop();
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
}

void EventTimerManager::tickIfStarved() {
    const int64_t sinceMs = (m_clock() - m_lastTick) / kHundredNanosPerMilli;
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
    if (m_tickSource && m_first != nullptr) {
        m_tickSource->start(m_period);
    }
}

} // namespace OV::UIA

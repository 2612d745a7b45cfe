#include "OV/UIA/TimerJob.h"

#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/ProgressIndicator.h"

#include <memory>

namespace OV::UIA {

namespace {

constexpr int32_t kJobPriority = -10;

class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

TimerJob::TimerJob(ProgressIndicator* owner, bool childMode) : m_owner(owner), m_childMode(childMode) {}

TimerJob::~TimerJob() {
    if (m_node != nullptr) {
        removeOwnNode();
        TimerJob::detachOwner();
    }
}

void TimerJob::removeOwnNode() {
    if (m_node == nullptr) {
        return;
    }
    // A manager that is gone took its nodes with it.
    if (m_manager != nullptr && EventTimerManager::instance() == m_manager) {
        m_manager->removeTarget(this, m_node);
    }
    m_node = nullptr;
    m_manager = nullptr;
}

bool TimerJob::startProcedure() {
    m_finished = false;
    if (m_childMode) {
        return true;
    }
    if (m_node != nullptr) {
        removeOwnNode();
        detachOwner();
    }
    step();
    EventTimerManager* manager = EventTimerManager::instance();
    if (manager == nullptr) {
        return true;
    }
    auto* node = new TimerNode;
    node->interval = EventTimerManager::jobInterval(manager->period());
    node->remaining = node->interval;
    node->priority = kJobPriority;
    node->owner = this;
    manager->insertNode(node);
    m_node = node;
    m_manager = manager;
    if (m_owner != nullptr) {
        m_owner->jobStarted();
    }
    return true;
}

bool TimerJob::start() {
    return startProcedure();
}

void TimerJob::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    step();
}

void TimerJob::detachOwner() {
    if (m_childMode || m_owner == nullptr) {
        return;
    }
    m_owner->jobEnded();
    m_owner = nullptr;
}

bool TimerJob::onEvent(uint32_t code, void* data) {
    if (code != kTickEventCode || m_busy) {
        return false;
    }
    if (m_owner != nullptr && !m_owner->mayStep(code, data)) {
        return false;
    }
    FlagScope busy(m_busy);
    if (advance()) {
        step();
    } else {
        stop();
    }
    return false;
}

void TimerJob::stop() {
    if (m_childMode || m_node == nullptr) {
        return;
    }
    removeOwnNode();
    detachOwner();
}

void TimerJob::runToCompletion() {
    start();
    FlagScope busy(m_busy);
    while (advance()) {
        step();
    }
    stop();
}

AggregatedTimerJob::AggregatedTimerJob(ProgressIndicator* owner) : TimerJob(owner, false) {}

AggregatedTimerJob::~AggregatedTimerJob() {
    for (auto& child : m_children) {
        if (child.owned) {
            std::unique_ptr<TimerJob> owned(child.job);
        }
    }
}

void AggregatedTimerJob::addJob(TimerJob* job, bool owned) {
    if (job == nullptr) {
        return;
    }
    job->setOwner(owner());
    job->setChildMode(true);
    m_children.push_back({job, owned});
    ++m_count;
}

TimerJob* AggregatedTimerJob::current() const {
    return m_current == m_children.end() ? nullptr : m_current->job;
}

std::list<AggregatedTimerJob::Child>::iterator AggregatedTimerJob::startFrom(std::list<Child>::iterator from) {
    for (auto it = from; it != m_children.end(); ++it) {
        if (it->job->start()) {
            return it;
        }
    }
    return m_children.end();
}

bool AggregatedTimerJob::start() {
    if (m_children.empty()) {
        return false;
    }
    m_current = startFrom(m_children.begin());
    if (m_current == m_children.end()) {
        return false;
    }
    startProcedure();
    return true;
}

void AggregatedTimerJob::step() {
    if (m_current != m_children.end()) {
        m_current->job->step();
    }
}

bool AggregatedTimerJob::advance() {
    if (m_current == m_children.end()) {
        return false;
    }
    if (m_current->job->advance()) {
        return true;
    }
    m_current->job->detachOwner();
    m_current = startFrom(std::next(m_current));
    return true;
}

void AggregatedTimerJob::finish() {
    if (finished()) {
        return;
    }
    TimerJob::finish();
    for (auto it = m_current; it != m_children.end(); ++it) {
        it->job->finish();
    }
}

} // namespace OV::UIA

/*
 * Takes work from posting threads to the UI thread. post appends under the mutex and then wakes
 * the loop; runPending swaps the pending list out and runs it unlocked, so work may itself post.
 * After close, post refuses.
 */
#include "UIThreadQueue.h"

#include "platform/eventloop/EventLoop.h"

namespace OV::UIA {

namespace {

class InRunScope {
public:
    explicit InRunScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~InRunScope() { m_flag = m_previous; }
    InRunScope(const InRunScope&) = delete;
    InRunScope& operator=(const InRunScope&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace

UIThreadQueue::UIThreadQueue(std::shared_ptr<Platform::EventLoop> loop) : m_loop(std::move(loop)) {}

bool UIThreadQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_open) {
            return false;
        }
        m_pending.push_back(std::move(work));
    }
    return m_loop->post();
}

void UIThreadQueue::runPending() {
    // Work that runs a nested loop comes back here; that round takes its own batch.
    std::vector<std::function<void()>> nested;
    // The outer round is still iterating m_running, so a nested round must not swap it.
    std::vector<std::function<void()>>& batch = m_inRun ? nested : m_running;
    InRunScope inRun(m_inRun);
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
    }
    // Empties the batch even when work throws; m_running keeps its capacity.
    struct Clear {
        std::vector<std::function<void()>>& batch;
        ~Clear() { batch.clear(); }
    } clear{batch};
    for (auto& work : batch) {
        work();
    }
}

void UIThreadQueue::close() {
    // Outlives the lock, so dropped work is destroyed with the mutex free.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        dropped.swap(m_pending);
    }
}

} // namespace OV::UIA

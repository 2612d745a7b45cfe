#pragma once

// The queue of work posted to the UI thread, shared, so that threads that post never outlive what they post to.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::Platform {
class EventLoop;
} // namespace OV::Platform

namespace OV::UIA {

// Work posted from any thread, run on the UI thread in posting order: one loop wake per post; the first wake runs
// everything pending, later ones may find the queue empty.
class UIThreadQueue {
public:
    explicit UIThreadQueue(std::shared_ptr<Platform::EventLoop> loop);

    // Any thread. False (the work is dropped) once the queue is closed.
    bool post(std::function<void()> work);
    // UI thread: runs what is pending now; work posted meanwhile waits for its own wake.
    void runPending();
    // Drops what is pending and refuses later posts.
    void close();

private:
    std::shared_ptr<Platform::EventLoop> m_loop;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
    std::vector<std::function<void()>> m_running; // reused storage of the last batch
    bool m_open = true;
    bool m_inRun = false;
};

} // namespace OV::UIA

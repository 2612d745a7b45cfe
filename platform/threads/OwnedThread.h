#pragma once

// The one owner of a worker thread. The owner starts the thread, and every thread it starts is joined: by join(),
// by the destructor, or by the start of the next thread.
//
// A thread may end its own owner's life or stop itself (a receive loop whose handler closes its port, a delivery
// thread that drops the last reference to its connection). A thread cannot join itself, so when join() or the
// destructor runs on the owned thread, the thread is handed to the process-wide list of ending threads; that list
// joins it the next time any owner starts or joins a thread, and at the latest when the process exits. Such a
// thread must be on its way out: it must not wait for anything after the call that released it. The list joins
// a thread only once its body has returned, so no owner ever waits there for another thread's work.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace OV::Platform {

class OwnedThread {
public:
    OwnedThread() = default;
    // Starts the thread at once; see start().
    OwnedThread(std::string name, std::function<void()> body);
    // Joins the thread (see join()).
    ~OwnedThread();
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;
    // Ownership moves with the object, so an owner can take its thread out from under a lock and join it after.
    OwnedThread(OwnedThread&&) noexcept = default;
    // Joins the thread this object owned before taking the other's.
    OwnedThread& operator=(OwnedThread&& other);

    // Joins a thread started earlier, then runs body on a new thread named name (cut to the system's limit;
    // naming never fails the thread). An exception that leaves body ends the process, as with std::thread.
    void start(std::string name, std::function<void()> body);
    // Waits for the thread to end; on the owned thread itself, hands it to the list of ending threads. Nothing
    // happens when no thread was started.
    void join();
    // A thread was started and not yet joined.
    bool isStarted() const { return m_thread.joinable(); }
    // The calling thread is the owned thread.
    bool isCurrentThread() const;

    // Joins the handed-over threads whose bodies have returned.
    static void joinEndedThreads();

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_finished; // set by the thread once its body has returned
};

} // namespace OV::Platform

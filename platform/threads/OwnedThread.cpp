#include "platform/threads/OwnedThread.h"

#include "platform/threads/ThreadControl.h"

#include <future>
#include <mutex>
#include <vector>

namespace OV::Platform {

namespace {

// Threads that released their own owner. Each is joined once its body has returned by the next owner that starts
// or joins a thread, and at exit whatever it does.
class EndingThreads {
public:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

public:
    static EndingThreads& instance() {
        static EndingThreads list;
        return list;
    }

    ~EndingThreads() { join(true); }

    void add(Entry entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }

    // Joins the listed threads whose bodies returned (every one but the calling thread when all is set).
    void join(bool all) {
        std::vector<Entry> ready;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                const bool mayJoin = all ? it->thread.get_id() != std::this_thread::get_id() : it->finished->load();
                if (mayJoin) {
                    ready.push_back(std::move(*it));
                    it = m_entries.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Entry& entry : ready) {
            entry.thread.join();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace

OwnedThread::OwnedThread(std::string name, std::function<void()> body) {
    start(std::move(name), std::move(body));
}

OwnedThread::~OwnedThread() {
    join();
}

OwnedThread& OwnedThread::operator=(OwnedThread&& other) {
    if (this != &other) {
        join();
        m_thread = std::move(other.m_thread);
        m_finished = std::move(other.m_finished);
    }
    return *this;
}

void OwnedThread::start(std::string name, std::function<void()> body) {
    join();
    EndingThreads::instance().join(false);
    m_finished = std::make_shared<std::atomic<bool>>(false);
    // The body starts once the owner holds the thread, so that isCurrentThread() is right from its first line.
    std::promise<void> owned;
    m_thread = std::thread(
        [name = std::move(name), body = std::move(body), finished = m_finished, owned = owned.get_future()]() mutable {
            owned.wait();
            static_cast<void>(setCurrentThreadName(name)); // naming never fails a thread
            body();
            body = nullptr; // what the body held goes before the thread counts as ended
            finished->store(true);
        });
    owned.set_value();
}

void OwnedThread::join() {
    if (!m_thread.joinable()) {
        return;
    }
    if (isCurrentThread()) {
        EndingThreads::instance().add({std::move(m_thread), std::move(m_finished)});
        return;
    }
    m_thread.join();
    m_finished.reset();
    EndingThreads::instance().join(false);
}

bool OwnedThread::isCurrentThread() const {
    return m_thread.get_id() == std::this_thread::get_id();
}

void OwnedThread::joinEndedThreads() {
    EndingThreads::instance().join(false);
}

} // namespace OV::Platform

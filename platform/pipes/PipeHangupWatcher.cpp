#include "platform/pipes/PipeHangupWatcher.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace OV::Platform {

namespace {
constexpr uint64_t kStopId = 0; // the stop event's key in the epoll set; watches count from 1
} // namespace

struct PipeHangupWatcher::State {
    struct Entry {
        std::shared_ptr<const PipeConnection> connection;
        std::function<void()> onHangup;
    };

    State() : epoll(::epoll_create1(EPOLL_CLOEXEC)) {}
    ~State() {
        if (epoll >= 0)
            ::close(epoll);
    }

    // Takes the entry out of the set; the caller releases it outside the lock.
    Entry takeLocked(uint64_t id) {
        Entry taken;
        const auto found = entries.find(id);
        if (found == entries.end())
            return taken;
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, descriptorOf(*found->second.connection), nullptr);
        taken = std::move(found->second);
        entries.erase(found);
        return taken;
    }

    const int epoll;
    StopEvent stop;
    std::mutex mutex;
    std::condition_variable callbackDone;
    std::map<uint64_t, Entry> entries; // guarded by mutex
    uint64_t nextId = 1;               // guarded by mutex
    uint64_t runningId = 0;            // the watch whose callback runs now, guarded by mutex
    std::thread::id watcherThread;     // set by the thread before it waits, guarded by mutex
    OwnedThread thread;
};

PipeHangupWatcher::Watch::~Watch() {
    State& state = *m_state;
    State::Entry taken;
    {
        std::unique_lock lock(state.mutex);
        taken = state.takeLocked(m_id);
        // Before the thread set its id no callback can have started, so the wait below ends at once.
        if (std::this_thread::get_id() != state.watcherThread)
            state.callbackDone.wait(lock, [&] { return state.runningId != m_id; });
    }
}

PipeHangupWatcher::PipeHangupWatcher() : m_state(std::make_shared<State>()) {
    State& state = *m_state;
    if (state.epoll < 0)
        return; // watches answer nothing
    epoll_event stopEvent{};
    stopEvent.events = EPOLLIN;
    stopEvent.data.u64 = kStopId;
    ::epoll_ctl(state.epoll, EPOLL_CTL_ADD, state.stop.fd(), &stopEvent);
    state.thread.start("PipeHangups", [&state] {
        {
            std::lock_guard lock(state.mutex);
            state.watcherThread = std::this_thread::get_id();
        }
        std::array<epoll_event, 16> events;
        for (;;) {
            const int count = ::epoll_wait(state.epoll, events.data(), int(events.size()), -1);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return;
            for (int i = 0; i < count; ++i) {
                const uint64_t id = events[size_t(i)].data.u64;
                if (id == kStopId)
                    return;
                State::Entry taken;
                {
                    std::lock_guard lock(state.mutex);
                    taken = state.takeLocked(id);
                    if (!taken.onHangup)
                        continue; // ended meanwhile
                    state.runningId = id;
                }
                taken.onHangup();
                {
                    std::lock_guard lock(state.mutex);
                    state.runningId = 0;
                }
                state.callbackDone.notify_all();
            }
        }
    });
}

PipeHangupWatcher::~PipeHangupWatcher() {
    m_state->stop.set();
    m_state->thread.join();
    std::map<uint64_t, State::Entry> left;
    {
        std::lock_guard lock(m_state->mutex);
        for (auto& [id, entry] : m_state->entries)
            ::epoll_ctl(m_state->epoll, EPOLL_CTL_DEL, descriptorOf(*entry.connection), nullptr);
        left.swap(m_state->entries);
    }
}

std::unique_ptr<PipeHangupWatcher::Watch> PipeHangupWatcher::watch(std::shared_ptr<const PipeConnection> connection,
                                                                   std::function<void()> onHangup) {
    State& state = *m_state;
    if (state.epoll < 0 || !connection || !connection->isOpen() || !onHangup)
        return nullptr;
    std::lock_guard lock(state.mutex);
    const uint64_t id = state.nextId++;
    epoll_event event{};
    event.events = EPOLLRDHUP; // hang-ups and errors are always reported
    event.data.u64 = id;
    if (::epoll_ctl(state.epoll, EPOLL_CTL_ADD, descriptorOf(*connection), &event) != 0)
        return nullptr;
    state.entries.emplace(id, State::Entry{std::move(connection), std::move(onHangup)});
    return std::make_unique<Watch>(Watch::Key(), m_state, id);
}

int PipeHangupWatcher::descriptorOf(const PipeConnection& connection) {
    return connection.m_fd;
}

} // namespace OV::Platform

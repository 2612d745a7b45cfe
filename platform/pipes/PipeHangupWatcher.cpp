#include "platform/pipes/PipeHangupWatcher.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace OV::Platform {

namespace {

constexpr uint64_t kStopId = 0;            // the stop event's key in the epoll set; watches count from 1
constexpr uint64_t kWakeId = ~uint64_t(0); // the wake event's: a watch with a deadline was added
constexpr int64_t kNoDeadline = -1;

int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct PipeHangupWatcher::State {
    struct Entry {
        std::shared_ptr<const void> watched; // the connection or listener, kept alive with its descriptor
        int fd = -1;
        std::function<void()> onHangup;      // a connection's watch
        std::function<void(bool)> onArrival; // a listener's watch
        int64_t deadline = kNoDeadline;      // a listener's watch: when it ends without a peer
        bool active() const { return onHangup || onArrival; }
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
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, found->second.fd, nullptr);
        taken = std::move(found->second);
        entries.erase(found);
        return taken;
    }

    std::unique_ptr<Watch> addLocked(std::shared_ptr<State> self, Entry entry, uint32_t events) {
        const uint64_t id = nextId++;
        epoll_event event{};
        event.events = events;
        event.data.u64 = id;
        if (::epoll_ctl(epoll, EPOLL_CTL_ADD, entry.fd, &event) != 0)
            return nullptr;
        entries.emplace(id, std::move(entry));
        // The thread starts with the first watch: a service that no client has connected to yet keeps none.
        if (!thread.isStarted())
            thread.start("PipeHangups", [this] { run(); });
        return std::make_unique<Watch>(Watch::Key(), std::move(self), id);
    }

    // The watcher's thread: waits on the set and fires the watches whose pipes are ready or whose time ran out.
    void run() {
        {
            std::lock_guard lock(mutex);
            watcherThread = std::this_thread::get_id();
        }
        std::array<epoll_event, 16> events;
        for (;;) {
            int waitMs = -1;
            {
                std::lock_guard lock(mutex);
                waitMs = waitTimeLocked();
            }
            const int count = ::epoll_wait(epoll, events.data(), int(events.size()), waitMs);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return;
            for (int i = 0; i < count; ++i) {
                const uint64_t id = events[size_t(i)].data.u64;
                if (id == kStopId)
                    return;
                if (id == kWakeId) {
                    wake.reset(); // the next wait takes the new deadline into account
                    continue;
                }
                fire(id, true);
            }
            std::vector<uint64_t> expired;
            {
                std::lock_guard lock(mutex);
                expired = expiredLocked();
            }
            for (const uint64_t id : expired)
                fire(id, false);
        }
    }

    // Milliseconds until the nearest deadline, -1 when no watch has one.
    int waitTimeLocked() const {
        int64_t nearest = kNoDeadline;
        for (const auto& [id, entry] : entries) {
            if (entry.deadline != kNoDeadline && (nearest == kNoDeadline || entry.deadline < nearest))
                nearest = entry.deadline;
        }
        if (nearest == kNoDeadline)
            return -1;
        return int(std::clamp<int64_t>(nearest - steadyNowMs(), 0, INT_MAX));
    }

    std::vector<uint64_t> expiredLocked() const {
        std::vector<uint64_t> expired;
        const int64_t now = steadyNowMs();
        for (const auto& [id, entry] : entries) {
            if (entry.deadline != kNoDeadline && entry.deadline <= now)
                expired.push_back(id);
        }
        return expired;
    }

    // Takes the entry and runs its callback (arrived tells a listener's watch what happened); a watch ended
    // meanwhile runs nothing.
    void fire(uint64_t id, bool arrived) {
        Entry taken;
        {
            std::lock_guard lock(mutex);
            taken = takeLocked(id);
            if (!taken.active())
                return;
            runningId = id;
        }
        if (taken.onHangup)
            taken.onHangup();
        else
            taken.onArrival(arrived);
        {
            std::lock_guard lock(mutex);
            runningId = 0;
        }
        callbackDone.notify_all();
    }

    const int epoll;
    StopEvent stop;
    StopEvent wake;
    std::mutex mutex;
    std::condition_variable callbackDone;
    std::map<uint64_t, Entry> entries; // guarded by mutex
    uint64_t nextId = 1;               // guarded by mutex
    uint64_t runningId = 0;            // the watch whose callback runs now, guarded by mutex
    std::thread::id watcherThread;     // set by the thread before it waits, guarded by mutex
    OwnedThread thread;                // started by the first watch, guarded by mutex until the watcher's destructor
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
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.u64 = kWakeId;
    ::epoll_ctl(state.epoll, EPOLL_CTL_ADD, state.wake.fd(), &wakeEvent);
}

PipeHangupWatcher::~PipeHangupWatcher() {
    m_state->stop.set();
    OwnedThread thread;
    {
        std::lock_guard lock(m_state->mutex);
        thread = std::move(m_state->thread);
    }
    thread.join();
    std::map<uint64_t, State::Entry> left;
    {
        std::lock_guard lock(m_state->mutex);
        for (auto& [id, entry] : m_state->entries)
            ::epoll_ctl(m_state->epoll, EPOLL_CTL_DEL, entry.fd, nullptr);
        left.swap(m_state->entries);
    }
}

std::unique_ptr<PipeHangupWatcher::Watch> PipeHangupWatcher::watch(std::shared_ptr<const PipeConnection> connection,
                                                                   std::function<void()> onHangup) {
    State& state = *m_state;
    if (state.epoll < 0 || !connection || !connection->isOpen() || !onHangup)
        return nullptr;
    State::Entry entry;
    entry.fd = descriptorOf(*connection);
    entry.watched = std::move(connection);
    entry.onHangup = std::move(onHangup);
    std::lock_guard lock(state.mutex);
    return state.addLocked(m_state, std::move(entry), EPOLLRDHUP); // hang-ups and errors are always reported
}

std::unique_ptr<PipeHangupWatcher::Watch> PipeHangupWatcher::watchArrival(std::shared_ptr<const PipeListener> listener,
                                                                          int timeoutMs,
                                                                          std::function<void(bool)> onArrival) {
    State& state = *m_state;
    if (state.epoll < 0 || !listener || !listener->isOpen() || !onArrival)
        return nullptr;
    State::Entry entry;
    entry.fd = descriptorOf(*listener);
    entry.watched = std::move(listener);
    entry.onArrival = std::move(onArrival);
    entry.deadline = timeoutMs < 0 ? kNoDeadline : steadyNowMs() + timeoutMs;
    std::unique_ptr<Watch> watch;
    {
        std::lock_guard lock(state.mutex);
        // Level-triggered and one-shot: a peer already waiting is reported at once, and once only.
        watch = state.addLocked(m_state, std::move(entry), EPOLLIN | EPOLLONESHOT);
    }
    if (watch && timeoutMs >= 0)
        state.wake.set(); // the thread may be waiting without a time-out, or past this deadline
    return watch;
}

int PipeHangupWatcher::descriptorOf(const PipeConnection& connection) {
    return connection.m_fd;
}

int PipeHangupWatcher::descriptorOf(const PipeListener& listener) {
    return listener.m_socket.fd();
}

} // namespace OV::Platform

#pragma once

// A small signal/slot mechanism: a signal keeps a list of connected callables and calls each of them, in connection
// order, every time it is emitted. Connecting, disconnecting and emitting may happen on any thread. Emission calls a
// snapshot of the list taken under the signal's mutex, and calls it after the mutex is released, so a slot may
// connect, disconnect or emit again without deadlocking. A slot disconnected before its turn in a running emission
// is skipped.
//
// Disconnecting (a Connection's disconnect, a ScopedConnection going, disconnectAll, the signal's end) returns only
// once the slot runs on no other thread, so that what the slot uses may go as soon as it returns: a slot never
// outlives its target. From inside the slot itself (or from a call it makes) it returns at once. A disconnect must
// therefore not hold a lock that the slot takes.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace OV::GP {

namespace SignalDetail {

// One slot's connection: connected until disconnected, and the threads calling the slot now (once per call: a
// slot called again from inside itself, through a nested emission, is listed twice).
class SlotState {
public:
    // Marks a call on this thread; false, and no call, once disconnected.
    bool enter() {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (!m_connected)
            return false;
        m_callers.push_back(std::this_thread::get_id());
        return true;
    }
    void leave() {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_callers.erase(std::find(m_callers.begin(), m_callers.end(), std::this_thread::get_id()));
        }
        m_idle.notify_all();
    }
    // Disconnects, then waits until only this thread (or none) calls the slot.
    void disconnect() {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<std::mutex> hold(m_mutex);
        m_connected = false;
        m_idle.wait(hold, [&] {
            return std::all_of(m_callers.begin(), m_callers.end(), [&](std::thread::id id) { return id == self; });
        });
    }
    bool connected() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_connected;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_connected = true;
    std::vector<std::thread::id> m_callers;
};

// A call of the slot, marked for the time it runs (also when the slot throws).
class SlotCall {
public:
    explicit SlotCall(SlotState& state) : m_state(state), m_entered(state.enter()) {}
    ~SlotCall() {
        if (m_entered)
            m_state.leave();
    }
    SlotCall(const SlotCall&) = delete;
    SlotCall& operator=(const SlotCall&) = delete;
    bool entered() const { return m_entered; }

private:
    SlotState& m_state;
    const bool m_entered;
};

} // namespace SignalDetail

// A handle on one connection; copies refer to the same connection. Outlives its signal safely.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<SignalDetail::SlotState> state) : m_state(std::move(state)) {}

    // Returns once the slot runs on no other thread (see above).
    void disconnect() {
        if (const auto state = m_state.lock())
            state->disconnect();
        m_state.reset();
    }
    bool connected() const {
        const auto state = m_state.lock();
        return state != nullptr && state->connected();
    }

private:
    std::weak_ptr<SignalDetail::SlotState> m_state;
};

// Disconnects its connection when it is destroyed or given another one.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : m_connection(std::move(connection)) {}
    ~ScopedConnection() { m_connection.disconnect(); }
    ScopedConnection(ScopedConnection&& other) noexcept : m_connection(std::exchange(other.m_connection, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            m_connection.disconnect();
            m_connection = std::exchange(other.m_connection, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    void disconnect() { m_connection.disconnect(); }
    bool connected() const { return m_connection.connected(); }

private:
    Connection m_connection;
};

template <class Signature> class Signal;

template <class... Args> class Signal<void(Args...)> {
public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() { disconnectAll(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // An empty callable is not connected (the answer is then not connected).
    Connection connect(Slot slot) {
        if (!slot)
            return {};
        auto entry = std::make_shared<Entry>(std::move(slot));
        Connection connection(std::shared_ptr<SignalDetail::SlotState>(entry, &entry->state));
        std::lock_guard<std::mutex> hold(m_mutex);
        dropDisconnected();
        m_slots.push_back(std::move(entry));
        return connection;
    }

    void operator()(Args... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            snapshot = m_slots;
        }
        for (const auto& entry : snapshot) {
            const SignalDetail::SlotCall call(entry->state);
            if (call.entered())
                entry->slot(args...);
        }
    }

    // Waits for the slots running on other threads, outside the signal's mutex (they may use the signal).
    void disconnectAll() {
        std::vector<std::shared_ptr<Entry>> slots;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            slots.swap(m_slots);
        }
        for (const auto& entry : slots)
            entry->state.disconnect();
    }

    // The slots still connected.
    std::size_t slotCount() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::size_t count = 0;
        for (const auto& entry : m_slots)
            count += entry->state.connected() ? 1 : 0;
        return count;
    }

private:
    struct Entry {
        explicit Entry(Slot callable) : slot(std::move(callable)) {}
        SignalDetail::SlotState state;
        Slot slot;
    };

    void dropDisconnected() {
        std::erase_if(m_slots, [](const std::shared_ptr<Entry>& entry) { return !entry->state.connected(); });
    }

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_slots;
};

} // namespace OV::GP

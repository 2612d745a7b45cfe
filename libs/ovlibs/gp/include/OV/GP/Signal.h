#pragma once

// A small signal/slot mechanism: a signal keeps a list of connected callables and calls each of them, in connection
// order, every time it is emitted. Connecting, disconnecting and emitting may happen on any thread. Emission calls a
// snapshot of the list taken under the signal's mutex, and calls it after the mutex is released, so a slot may
// connect, disconnect or emit again without deadlocking. A slot disconnected before its turn in a running emission
// is skipped; a disconnect does not wait for a call already running on another thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace OV::GP {

namespace SignalDetail {

struct SlotState {
    std::atomic<bool> connected{true};
};

} // namespace SignalDetail

// A handle on one connection; copies refer to the same connection. Outlives its signal safely.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<SignalDetail::SlotState> state) : m_state(std::move(state)) {}

    void disconnect() {
        if (const auto state = m_state.lock())
            state->connected.store(false);
        m_state.reset();
    }
    bool connected() const {
        const auto state = m_state.lock();
        return state != nullptr && state->connected.load();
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
        for (const auto& entry : snapshot)
            if (entry->state.connected.load())
                entry->slot(args...);
    }

    void disconnectAll() {
        std::lock_guard<std::mutex> hold(m_mutex);
        for (const auto& entry : m_slots)
            entry->state.connected.store(false);
        m_slots.clear();
    }

    // The slots still connected.
    std::size_t slotCount() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::size_t count = 0;
        for (const auto& entry : m_slots)
            count += entry->state.connected.load() ? 1 : 0;
        return count;
    }

private:
    struct Entry {
        explicit Entry(Slot callable) : slot(std::move(callable)) {}
        SignalDetail::SlotState state;
        Slot slot;
    };

    void dropDisconnected() {
        std::erase_if(m_slots, [](const std::shared_ptr<Entry>& entry) { return !entry->state.connected.load(); });
    }

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_slots;
};

} // namespace OV::GP

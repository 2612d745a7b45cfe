// The signal/slot header: call order, disconnection (also from inside a slot), connections that outlive their
// signal, use from several threads, and a disconnect that waits for the slot running on another thread.

#include "OV/GP/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OV::GP {
namespace {

TEST(Signal, CallsTheConnectedSlotsInOrderWithTheArguments) {
    Signal<void(int, const std::string&)> signal;
    // Both slots append to the same vector, so its contents show the order of the calls as well as
    // the arguments.
    std::vector<std::string> calls;
    Connection first =
        signal.connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    Connection second =
        signal.connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    EXPECT_FALSE(signal.connect({}).connected()) << "an empty callable is not connected";
    // The rejected empty callable adds nothing to the count.
    EXPECT_EQ(signal.slotCount(), 2u);

    signal(1, "x");
    first.disconnect();
    EXPECT_FALSE(first.connected());
    EXPECT_TRUE(second.connected());
    signal(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
    EXPECT_EQ(signal.slotCount(), 1u);
}

TEST(Signal, ScopedConnectionDisconnectsAtTheEndOfItsScope) {
    Signal<void()> signal;
    int calls = 0;
    {
        ScopedConnection scoped = signal.connect([&] { ++calls; });
        signal();
        // The move hands the connection over: scoped is left empty and moved alone ends it at the
        // closing brace. The two emissions inside the block count, the one after it does not.
        ScopedConnection moved = std::move(scoped);
        EXPECT_FALSE(scoped.connected());
        EXPECT_TRUE(moved.connected());
        signal();
    }
    signal();
    EXPECT_EQ(calls, 2);
}

TEST(Signal, SlotsMayChangeTheConnectionsAndEmitAgainWhileCalled) {
    Signal<void(int)> signal;
    std::vector<std::string> calls;
    // Declared before the slots because the first slot captures both by reference and uses them
    // while it runs.
    Connection later;
    Connection added;
    // Emitting 0 records first0, disconnects later and connects added. The nested emission of 1
    // starts after that, so it records first1 and added1. Back in the outer emission, later is
    // skipped and added is not called with 0.
    signal.connect([&](int depth) {
        calls.push_back("first" + std::to_string(depth));
        later.disconnect(); // skipped in this very emission
        // The nested call finds added connected and leaves it; without this check each call would
        // connect one more slot.
        if (!added.connected())
            added = signal.connect([&](int d) { calls.push_back("added" + std::to_string(d)); });
        if (depth == 0)
            signal(1); // emitting again from a slot does not deadlock
    });
    later = signal.connect([&](int d) { calls.push_back("later" + std::to_string(d)); });
    signal(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first0", "first1", "added1"}))
        << "a slot connected during an emission waits for the next one";
}

TEST(Signal, ConnectionsOutliveTheirSignal) {
    Connection connection;
    {
        Signal<void()> signal;
        connection = signal.connect([] {});
        EXPECT_TRUE(connection.connected());
    }
    // The signal is gone, so the handle has to answer without it, and disconnecting through it
    // does nothing.
    EXPECT_FALSE(connection.connected());
    connection.disconnect();
    ScopedConnection scoped;
    {
        Signal<void()> signal;
        scoped = signal.connect([] {});
    }
    EXPECT_FALSE(scoped.connected());
}

TEST(Signal, ConnectsDisconnectsAndEmitsFromSeveralThreads) {
    Signal<void()> signal;
    std::atomic<int> calls{0};
    ScopedConnection steady = signal.connect([&] { calls.fetch_add(1); });
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop.load()) {
            // Connects and, at the end of each round, disconnects again, so the set of slots keeps
            // changing while the emitters call it.
            ScopedConnection passing = signal.connect([&] { calls.fetch_add(1); });
        }
    });
    std::vector<std::thread> emitters;
    for (int t = 0; t < 3; ++t)
        emitters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                signal();
        });
    for (std::thread& t : emitters)
        t.join();
    // Stopped only after the emitters are joined, so the changes go on through all their
    // emissions. The churn thread must be joined before the count, or its passing slot might still
    // be connected.
    stop.store(true);
    churn.join();
    // Three threads with 2000 emissions each give 6000 calls of the steady slot. The passing slot
    // adds an unpredictable number, hence a lower bound.
    EXPECT_GE(calls.load(), 6000) << "the steady slot saw every emission";
    EXPECT_EQ(signal.slotCount(), 1u);
}

// A slot running on another thread: entered, then held until the test lets it go or the deadline passes.
class HeldSlot {
public:
    // Waiting gives up the mutex, so the other methods can get in while the slot is held. Both a
    // release and the timeout lead to m_finished, which is set as the last step before the call
    // returns.
    void run() {
        std::unique_lock hold(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait_for(hold, std::chrono::milliseconds(500), [&] { return m_released; });
        m_finished = true;
    }
    void waitUntilEntered() {
        std::unique_lock hold(m_mutex);
        // The predicate catches an entry that happened before this wait began. The long limit
        // turns a slot that is never called into a failure and not a hang.
        ASSERT_TRUE(m_changed.wait_for(hold, std::chrono::seconds(30), [&] { return m_entered; }));
    }
    void release() {
        std::lock_guard hold(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Answers false while run is waiting, since the mutex is free then; it does not block until
    // the slot ends.
    bool finished() {
        std::lock_guard hold(m_mutex);
        return m_finished;
    }

private:
    // Guards the three flags below.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
    bool m_finished = false;
};

// Each way of ending a connection returns only after the slot's running call did. The slot is held until it is
// released after the disconnect, or for half a second: a disconnect that does not wait returns while it runs.
TEST(Signal, DisconnectingWaitsForTheSlotRunningOnAnotherThread) {
    enum class Ending { Disconnect, ScopedConnectionGoes, DisconnectAll };
    for (const Ending ending : {Ending::Disconnect, Ending::ScopedConnectionGoes, Ending::DisconnectAll}) {
        SCOPED_TRACE(static_cast<int>(ending));
        Signal<void()> signal;
        HeldSlot slot;
        // Optional, so that the scoped connection can be destroyed at a chosen moment by reset.
        std::optional<ScopedConnection> scoped;
        Connection connection = signal.connect([&] { slot.run(); });
        // Both handles stand for the same slot, so connection must report the end whichever way it
        // came.
        scoped.emplace(connection);
        std::thread emitter([&] { signal(); });
        // Without this the disconnect could come before the emission; the slot would then never
        // run and the answer would be false for the wrong reason.
        slot.waitUntilEntered();
        auto ended = std::async(std::launch::async, [&] {
            switch (ending) {
            case Ending::Disconnect:
                connection.disconnect();
                break;
            case Ending::ScopedConnectionGoes:
                scoped.reset();
                break;
            case Ending::DisconnectAll:
                signal.disconnectAll();
                break;
            }
            // Asked straight after the disconnect returned, on the same thread, so nothing else
            // delays the answer.
            return slot.finished();
        });
        // This waits for the disconnect before the slot is released. A disconnect that waits
        // therefore lasts until the slot's 500 ms are over and sees true; one that does not
        // returns early and sees false.
        const bool finishedWhenDisconnectReturned = ended.get();
        slot.release();
        // The emitter uses signal and slot, which are destroyed at the end of this round, so it
        // has to be joined first.
        emitter.join();
        EXPECT_TRUE(finishedWhenDisconnectReturned) << "the disconnect returned while the slot ran";
        EXPECT_FALSE(connection.connected());
    }
}

TEST(Signal, ASlotThatDisconnectsItselfOrIsDisconnectedFromItsOwnCallDoesNotWait) {
    Signal<void()> signal;
    Connection self;
    int calls = 0;
    self = signal.connect([&] {
        ++calls;
        self.disconnect(); // returns at once: the only caller is this thread
    });
    // Runs after the first slot in the same emission and removes itself as well. The second
    // emission then finds no slots, so calls stays at 1.
    ScopedConnection nested = signal.connect([&] { signal.disconnectAll(); });
    signal();
    signal();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.slotCount(), 0u);
}

} // namespace
} // namespace OV::GP

// The A/M keyboards' lock-free queues: the tagged stack (push order kept, a full pool refusing, slots coming back
// after a drain, values made only as slots are first taken, many threads at once), the message copies it holds
// (inline up to 1052 bytes, long MIDI on the heap, other kinds not kept, oversized whole-copied kinds refused) and the
// worker that drains them on the service thread.

#include "AMTestSupport.h"

#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/dawcontrol/BoundedTaggedStack.h"
#include "OV/dawcontrol/QHL2MessageVariant.h"
#include "OV/dawcontrol/QueuedMessageWorker.h"
#include "OV/dawcontrol/ServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace OV::dawcontrol {
namespace {

using hw::amtesting::HandWorkers;
using hw::amtesting::stateMessage;

TEST(BoundedTaggedStack, DrainVisitsInPushOrderAndAFullPoolRefusesUntilDrained) {
    BoundedTaggedStack<int, 4> stack;
    // push() takes a function that fills the slot in place, not a finished value.
    for (int value = 1; value <= 4; ++value)
        EXPECT_TRUE(stack.push([value](int& slot) { slot = value; }));
    // Shows that a refused push does not even call the filling function, so that function may have
    // side effects.
    bool filled = false;
    EXPECT_FALSE(stack.push([&](int&) { filled = true; })) << "every slot waits";
    EXPECT_FALSE(filled);
    std::vector<int> seen;
    // A stack gives the newest entry first, so draining has to reverse it to visit 1, 2, 3, 4. The
    // result is the number of slots visited.
    EXPECT_EQ(stack.drain([&](int& slot) { seen.push_back(slot); }), 4u);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(stack.empty());
    // Each round pushes and drains one value, 10, 11 and 12, so a slot that did not return or an
    // old value left in the queue would show.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(stack.push([round](int& slot) { slot = 10 + round; })) << "the slots came back";
        seen.clear();
        stack.drain([&](int& slot) { seen.push_back(slot); });
        EXPECT_EQ(seen, (std::vector<int>{10 + round}));
    }
}

// A slot value that counts how many of its kind were made and destroyed.
struct Counted {
    Counted() { ++made; }
    ~Counted() { ++destroyed; }
    int value = 0;
    // The totals belong to the type and are never reset, so the exact numbers below hold only
    // while no other test makes a Counted.
    static inline int made = 0;
    static inline int destroyed = 0;
};

// A queue of 512 message slots of 1 KiB each costs memory only for the slots its traffic needs.
TEST(BoundedTaggedStack, SlotsAreMadeWhenFirstTakenAndReusedBeforeNewOnes) {
    {
        // The inner block ends the pool's life before the last check counts the destroyed values.
        BoundedTaggedStack<Counted, 8> stack;
        EXPECT_EQ(Counted::made, 0) << "values made with the pool";
        for (int value = 1; value <= 3; ++value)
            EXPECT_TRUE(stack.push([value](Counted& slot) { slot.value = value; }));
        EXPECT_EQ(Counted::made, 3);
        std::vector<int> seen;
        stack.drain([&](Counted& slot) { seen.push_back(slot.value); });
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
        // The three slots given back by the drain are taken again, so the total stays at 3.
        for (int value = 4; value <= 6; ++value)
            EXPECT_TRUE(stack.push([value](Counted& slot) { slot.value = value; }));
        EXPECT_EQ(Counted::made, 3) << "a new slot taken while given-back ones were free";
        // 4 to 6 still wait in the three old slots, so these five need new ones: 3 + 5 = 8, the
        // whole pool.
        for (int value = 7; value <= 11; ++value)
            EXPECT_TRUE(stack.push([value](Counted& slot) { slot.value = value; }));
        EXPECT_EQ(Counted::made, 8);
        EXPECT_FALSE(stack.push([](Counted&) {})) << "every slot waits";
        seen.clear();
        stack.drain([&](Counted& slot) { seen.push_back(slot.value); });
        EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
        // Draining gives slots back without destroying their values. A reused slot therefore still
        // holds its old content until the push fills it.
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(Counted::destroyed, 8) << "every value made is destroyed with the pool";
}

TEST(BoundedTaggedStack, PushersOnManyThreadsLoseNothingAndKeepEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    // 32 slots for 20000 messages: the pushers depend on slots coming back while others are
    // pushing.
    BoundedTaggedStack<std::pair<int, int>, 32> stack;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> pushers;
    for (int thread = 0; thread < kThreads; ++thread) {
        pushers.emplace_back([&, thread] {
            // n moves on only after an accepted push, so a refused value is tried again and none
            // is skipped.
            for (int n = 0; n < kPerThread;) {
                if (stack.push([&](std::pair<int, int>& slot) { slot = {thread, n}; }))
                    ++n;
                else
                    std::this_thread::yield();
            }
            // Counted down after the thread's last push, so 0 means that nothing more will be
            // added.
            running.fetch_sub(1);
        });
    }
    std::vector<int> next(kThreads, 0);
    int received = 0;
    bool ordered = true;
    // The order of the two checks matters: once running is 0 no push can follow, so an empty stack
    // then stays empty. Asked the other way round, a last push could slip in between.
    while (running.load() > 0 || !stack.empty()) {
        // Only this thread drains, so next, received and ordered need no lock.
        stack.drain([&](std::pair<int, int>& slot) {
            ordered = ordered && slot.second == next[slot.first];
            next[slot.first] = slot.second + 1;
            ++received;
        });
    }
    for (std::thread& pusher : pushers)
        pusher.join();
    stack.drain([&](std::pair<int, int>&) { ++received; });
    EXPECT_EQ(received, kThreads * kPerThread);
    EXPECT_TRUE(ordered) << "each thread's messages arrive in its order";
}

QHL2::Message midiMessage(uint32_t requestSize) {
    // The request size counts from byte 12, so the buffer is 12 bytes longer than the request.
    QHL2::Message message(QHL2::Codes::Midi, 12 + std::size_t(requestSize));
    message.setRequestSize(requestSize);
    message.setReply(QHL2::Message::kPayloadOffset, 0);
    // Because 7 is odd, the pattern repeats only every 256 bytes, so a copy shifted by a few bytes
    // does not match. A request of 4 bytes has no payload, and the loop does nothing.
    for (uint32_t at = 16; at < 12 + requestSize; ++at)
        message.setByte(at, uint8_t(at * 7));
    return message;
}

TEST(QHL2MessageVariant, MidiUpTo1040RequestBytesIsInlineAndLongerOnTheHeapBothUnchanged) {
    // 4 is a request without payload, 1040 the last that fits inline (12 + 1040 = 1052), 1041 the
    // first on the heap, and 70000 is more than a 16-bit length could hold.
    for (const uint32_t size : {4u, 1040u, 1041u, 70000u}) {
        const QHL2::Message original = midiMessage(size);
        QHL2MessageVariant variant;
        ASSERT_TRUE(variant.assign(original)) << size;
        EXPECT_EQ(variant.onHeap(), size > 1040) << size;
        const QHL2::Message copy = variant.message();
        EXPECT_EQ(copy.code(), QHL2::Codes::Midi);
        EXPECT_EQ(copy.requestSize(), size);
        EXPECT_TRUE(std::equal(original.data() + 12, original.data() + 12 + size, copy.data() + 12)) << size;
    }
}

TEST(QHL2MessageVariant, EventsAreCopiedWholeOtherKindsKeepWhatWasHeldAndOversizedEventsAreRefused) {
    QHL2MessageVariant variant;
    EXPECT_EQ(variant.message().requestSize(), 4u) << "the empty message";
    EXPECT_EQ(variant.message().replyOffset(), 16u);
    EXPECT_EQ(variant.message().id(), 0u);

    std::vector<std::pair<uint32_t, uint32_t>> full;
    // The remainder keeps the button ids between 0 and 36.
    for (uint32_t i = 0; i < 128; ++i)
        full.emplace_back(i % 37, 1);
    const QHL2::Message buttons = hw::amtesting::eventMessage(QHL2::Codes::ButtonEvents, full);
    ASSERT_TRUE(variant.assign(buttons)) << "128 entries fill the 1052 bytes exactly";
    EXPECT_FALSE(variant.onHeap());
    const QHL2::Message copy = variant.message();
    EXPECT_EQ(copy.requestSize(), 1040u);
    EXPECT_TRUE(std::equal(buttons.data() + 12, buttons.data() + 1052, copy.data() + 12));

    // The two refusals differ: a kind that is not kept leaves the held message alone, while an
    // oversized event replaces it with the empty message.
    EXPECT_FALSE(variant.assign(QHL2::Message(QHL2::Codes::LEDUpdate))) << "'lu' is not a kind the queue keeps";
    EXPECT_EQ(variant.code(), QHL2::Codes::ButtonEvents) << "the variant keeps what it held";

    QHL2::Testing::TraceCapture trace({});
    // The 129th entry takes the message past the 1052 bytes.
    full.emplace_back(0, 1);
    EXPECT_FALSE(variant.assign(hw::amtesting::eventMessage(QHL2::Codes::ButtonEvents, full)));
    EXPECT_EQ(variant.message().requestSize(), 4u) << "refused: the empty message";
    EXPECT_NE(trace.text().find("QHL2MessageVariant::assign(): a message of code 0x734E00"), std::string::npos)
        << trace.text();
}

TEST(QueuedMessageWorker, FiveHundredTwelveWaitingDropTheNextWithoutATriggerAndADrainMakesRoom) {
    HandWorkers workers;
    std::vector<uint32_t> handled;
    QueuedMessageWorker queue([&](QHL2::Message& message) { handled.push_back(message.word(16)); }, workers.factory());
    for (uint32_t n = 0; n < 512; ++n) {
        QHL2::Message message = stateMessage(QHL2::Codes::DeviceState, true);
        // The number replaces the state in the message, so the handler can tell the messages apart
        // and their order can be checked.
        message.setWord(16, n);
        ASSERT_TRUE(queue.push(message));
    }
    EXPECT_FALSE(queue.push(stateMessage(QHL2::Codes::DeviceState, true)));
    // Each accepted push posts one job, so 513 pushes with one refused make 512 posts.
    EXPECT_EQ(workers.worker(0).posts(), 512) << "the dropped message triggers nothing";
    workers.worker(0).runPosted();
    ASSERT_EQ(handled.size(), 512u);
    for (uint32_t n = 0; n < 512; ++n)
        ASSERT_EQ(handled[n], n) << "arrival order";
    EXPECT_TRUE(queue.push(stateMessage(QHL2::Codes::DeviceState, true))) << "room again";
}

TEST(QueuedMessageWorker, AFailingMessageCostsNeitherTheMessagesBehindItNorTheirSlots) {
    HandWorkers workers;
    int handled = 0;
    QueuedMessageWorker queue(
        [&](QHL2::Message& message) {
            // Counted before the throw, so the failing message is included in the 2 below.
            ++handled;
            if (message.code() == QHL2::Codes::FocusState)
                throw std::out_of_range("bitset::set");
        },
        workers.factory());
    QHL2::Testing::TraceCapture trace({});
    ASSERT_TRUE(queue.push(stateMessage(QHL2::Codes::FocusState, true)));
    ASSERT_TRUE(queue.push(stateMessage(QHL2::Codes::DeviceState, true)));
    // Called directly instead of through the posted jobs. The failing message counts as processed,
    // and the one behind it is handled in the same call.
    EXPECT_EQ(queue.processMessages(), 2u);
    EXPECT_EQ(handled, 2);
    EXPECT_NE(trace.text().find("QueuedMessageWorker::processMessages(): bitset::set"), std::string::npos);
    // Filling the whole queue proves that both slots came back: had the failing message kept its
    // slot, the last push would be refused.
    for (std::size_t n = 0; n < QueuedMessageWorker::kSlots; ++n)
        ASSERT_TRUE(queue.push(stateMessage(QHL2::Codes::DeviceState, true))) << n;
}

TEST(QueuedMessageWorker, OnTheServiceThreadMessagesFromSeveralThreadsAllArriveBeforeTheQueueGoes) {
    // Declared outside the block because the handler still counts on the service thread until the
    // queue's destructor has finished.
    std::atomic<int> handled{0};
    std::atomic<int> accepted{0};
    {
        // An empty factory selects the service thread instead of hand-run workers.
        QueuedMessageWorker queue([&](QHL2::Message&) { handled.fetch_add(1); }, {});
        std::vector<std::thread> senders;
        for (int thread = 0; thread < 3; ++thread)
            senders.emplace_back([&] {
                // A full queue may refuse some of the 6000 messages, so only accepted ones are
                // counted and compared.
                for (int n = 0; n < 2000; ++n)
                    if (queue.push(stateMessage(QHL2::Codes::FocusState, n % 2 == 0)))
                        accepted.fetch_add(1);
            });
        // The senders must be finished before the block ends, since they push into the queue that
        // is destroyed there.
        for (std::thread& sender : senders)
            sender.join();
    }
    EXPECT_EQ(handled.load(), accepted.load()) << "the worker ends only after every triggered job ran";
    EXPECT_GT(accepted.load(), 0);
}

} // namespace
} // namespace OV::dawcontrol

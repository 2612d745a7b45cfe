// The job stack under producer threads while the UI thread drains: nothing that fitted is lost, and every drain
// ends. Also built with ThreadSanitizer (ovassignery_tsan_tests), which then watches every access of the stack's
// nodes.

#include "JobStackTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

TEST(JobStack, EightProducersWhileTheUIThreadDrainsLoseNothingThatFitted) {
    TestStack stack;
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 20000;
    std::atomic<int> pushed{0};
    std::atomic<int> refused{0};
    std::atomic<int> running{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                if (stack.push(std::make_shared<NumberedJob>(NumberedJob{p * kPerProducer + i})))
                    ++pushed;
                else
                    ++refused;
            }
            --running;
        });
    }
    int drained = 0;
    while (running.load() > 0 || !stack.empty())
        drained += int(stack.drain([](const std::shared_ptr<NumberedJob>& job) { ASSERT_NE(job, nullptr); }));
    for (std::thread& producer : producers)
        producer.join();
    drained += int(stack.drain([](const auto&) {}));
    EXPECT_EQ(drained, pushed.load());
    EXPECT_EQ(pushed.load() + refused.load(), kProducers * kPerProducer);
}

TEST(JobStack, ADrainEndsWhileAnotherThreadPushesWithoutPause) {
    TestStack stack;
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        while (!stop.load()) {
            if (stack.push(std::make_shared<NumberedJob>(NumberedJob{0})))
                ++pushed;
        }
    });
    // Wait for the producer's first push, up to a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pushed.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The handler pushes a job for every job it sees, and the producer pushes into whatever room is left: the stack
    // is never seen empty, so a drain that ran until it saw it empty would never end. Past the deadline both stop
    // pushing, so that such a drain fails, not hangs.
    std::size_t handled = 0;
    for (int round = 0; round < 3; ++round) {
        handled += stack.drain([&](const std::shared_ptr<NumberedJob>&) {
            if (std::chrono::steady_clock::now() >= deadline)
                stop.store(true);
            else
                stack.push(std::make_shared<NumberedJob>(NumberedJob{1}));
        });
    }
    const bool inTime = std::chrono::steady_clock::now() < deadline;
    stop.store(true);
    producer.join();
    EXPECT_TRUE(inTime) << "the drains ended while jobs were pushed";
    EXPECT_GT(handled, 0u);
    EXPECT_LE(handled, 3 * TestStack::kCapacity);
    stack.drain([](const auto&) {});
}

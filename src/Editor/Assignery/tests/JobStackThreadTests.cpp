// The job stack under eight producer threads while the UI thread drains; also built with ThreadSanitizer
// (ovassignery_tsan_tests), which then watches every access of the stack's nodes.

#include "JobStackTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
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

// Posting a model event: Model::notifyControlTouched into a listener that pushes the event onto a bounded job stack of
// 1024 (as the application's listener does), beside a bare loop that makes the same shared record and pushes it onto
// the same kind of stack, both timed here in the same run and the same way.
//
// Goal: posting costs at most 1.5 times the bare loop: the model adds one virtual call and a load of the listener to
// the allocation that both pay. Counters: ns_per_post and bare_ns_per_post (the medians of kRounds rounds of
// kPostsPerRound posts each, taken alternately), times_bare (their ratio) and goal_met (1 when times_bare <= 1.5).

#include "OV/Editor/AsynchronousEvents.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kStackCapacity = 1024;
constexpr std::size_t kPostsPerRound = 64 * kStackCapacity;
constexpr int kRounds = 31;
constexpr double kGoal = 1.5;

// The application's job stack in its simplest form: a bounded stack that drops what does not fit. The consumer (the
// UI tick) is played by draining it whenever it is full.
class BoundedJobStack {
public:
    void push(std::shared_ptr<OV::AsynchronousEvent> event) {
        std::size_t size = m_size.load(std::memory_order_relaxed);
        if (size == kStackCapacity) {
            drain();
            size = 0;
        }
        m_slots[size] = std::move(event);
        m_size.store(size + 1, std::memory_order_release);
    }
    void drain() {
        const std::size_t size = m_size.exchange(0, std::memory_order_acquire);
        for (std::size_t i = 0; i < size; ++i)
            m_slots[i].reset();
    }

private:
    std::array<std::shared_ptr<OV::AsynchronousEvent>, kStackCapacity> m_slots;
    std::atomic<std::size_t> m_size{0};
};

class StackingListener : public OV::IAsynchronousEventListener {
public:
    explicit StackingListener(BoundedJobStack& stack) : m_stack(stack) {}
    void onAsynchronousEvent(std::shared_ptr<OV::AsynchronousEvent> event) override { m_stack.push(std::move(event)); }

private:
    BoundedJobStack& m_stack;
};

using Nanoseconds = std::chrono::duration<double, std::nano>;

template <class Post> double nsPerPost(Post post) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kPostsPerRound; ++i)
        post(static_cast<uint32_t>(i));
    return Nanoseconds(std::chrono::steady_clock::now() - start).count() / double(kPostsPerRound);
}

void BM_NotifyControlTouched(benchmark::State& state) {
    OV::SpindraDirixZ1ModelBase model;
    BoundedJobStack modelStack;
    BoundedJobStack bareStack;
    StackingListener listener(modelStack);
    model.setEventListener(&listener);
    OV::Model* source = &model;

    double posting = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        std::vector<double> postingRounds;
        std::vector<double> bareRounds;
        for (int round = 0; round < kRounds; ++round) {
            postingRounds.push_back(nsPerPost([&](uint32_t control) { model.notifyControlTouched(control); }));
            bareRounds.push_back(nsPerPost(
                [&](uint32_t control) { bareStack.push(std::make_shared<OV::ControlTouchedEvent>(source, control)); }));
        }
        posting = OV::TestSupport::medianOf(postingRounds);
        bare = OV::TestSupport::medianOf(bareRounds);
    }
    model.setEventListener(nullptr);
    const double ratio = posting / bare;
    state.counters["ns_per_post"] = posting;
    state.counters["bare_ns_per_post"] = bare;
    state.counters["times_bare"] = ratio;
    state.counters["goal_met"] = ratio <= kGoal ? 1.0 : 0.0;
}
BENCHMARK(BM_NotifyControlTouched)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// 1000 posts of a timed-event worker, run on the service thread until the last has run, beside the same jobs
// posted through boost::asio::post to a bare one-thread io_context (a thread running it under a work guard), in
// alternate rounds of one run. Goal: within 1.5 times the bare context (medians).

#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/TimedEventWorker.h"

#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

constexpr double kGoal = 1.5;
constexpr int kPostsPerCall = 1000;

// The caller waits until the jobs it posted have all run.
class Arrivals {
public:
    void arrive() {
        m_count.fetch_add(1, std::memory_order_release);
        m_count.notify_one();
    }
    void waitFor(uint64_t count) {
        for (uint64_t seen = m_count.load(std::memory_order_acquire); seen < count;
             seen = m_count.load(std::memory_order_acquire)) {
            m_count.wait(seen);
        }
    }

private:
    std::atomic<uint64_t> m_count{0};
};

void BM_TimedEventWorkerPosts(benchmark::State& state) {
    Arrivals workerArrivals;
    uint64_t workerSent = 0;
    OV::dawcontrol::TimedEventWorker worker([&workerArrivals] { workerArrivals.arrive(); }, {});

    boost::asio::io_context bare;
    auto guard = boost::asio::make_work_guard(bare);
    std::thread runner([&bare] { bare.run(); });
    Arrivals bareArrivals;
    uint64_t bareSent = 0;

    const auto measured = [&] {
        for (int i = 0; i < kPostsPerCall; ++i) {
            worker.post();
        }
        workerSent += kPostsPerCall;
        workerArrivals.waitFor(workerSent);
    };
    const auto reference = [&] {
        for (int i = 0; i < kPostsPerCall; ++i) {
            boost::asio::post(bare, [&bareArrivals] { bareArrivals.arrive(); });
        }
        bareSent += kPostsPerCall;
        bareArrivals.waitFor(bareSent);
    };
    OV::TestSupport::compareToReference(state, kGoal, {21, 1}, measured, reference);
    state.counters["posts_per_call"] = kPostsPerCall;

    guard.reset();
    runner.join();
}
BENCHMARK(BM_TimedEventWorkerPosts)->Unit(benchmark::kMicrosecond)->Iterations(3);

} // namespace

// The cost of Logger::log beside a bare push of an entry with the same two texts onto a fixed-size lock-free stack of
// the same capacity. Goal: Logger::log takes at most 1.3 times as long (its extra work is the level counter and the
// time stamp). BM_LoggerOverBarePush measures batches of both in alternating blocks in the same run and reports the
// ratio of their medians; the queues are emptied between batches, outside the timing.

#include "BenchTiming.h"
#include "OV/BRAKKA/Logger.h"

#include <benchmark/benchmark.h>

#include <boost/lockfree/stack.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

using OV::BRAKKA::Logger;
using OV::BRAKKA::LoggerEntry;
using OV::BRKCOMMON::Bench::median;
using OV::BRKCOMMON::Bench::threadSeconds;

constexpr int kBatch = 1000; // below the queue's 1024 entries: every push finds a node
constexpr int kBlock = 16;
constexpr double kGoal = 1.3;
const std::u16string kMessage = u"HostFxcensusApp::run() Event Loop successfully returned";
const std::u16string kSource = u"FxcensusApplication(58)";

using BareStack = boost::lockfree::stack<LoggerEntry, boost::lockfree::capacity<Logger::kQueueCapacity>>;

void logBatch() {
    for (int i = 0; i < kBatch; ++i)
        Logger::log(OV::BRAKKA::LOG_TRACE, std::u16string_view(kMessage), std::u16string_view(kSource));
}

void pushBatch(BareStack& stack) {
    for (int i = 0; i < kBatch; ++i)
        stack.bounded_push(LoggerEntry{0, OV::BRAKKA::LOG_TRACE, std::u16string(std::u16string_view(kMessage)),
                                       std::u16string(std::u16string_view(kSource))});
}

void BM_LoggerLog(benchmark::State& state) {
    for (auto _ : state) {
        logBatch();
        state.PauseTiming();
        Logger::drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LoggerLog)->Unit(benchmark::kMicrosecond);

void BM_BarePush(benchmark::State& state) {
    BareStack stack;
    for (auto _ : state) {
        pushBatch(stack);
        state.PauseTiming();
        stack.consume_all([](const LoggerEntry&) {});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BarePush)->Unit(benchmark::kMicrosecond);

void BM_LoggerOverBarePush(benchmark::State& state) {
    Logger::enableDrain(true);
    // The stamps' counter rate is measured over a process's first 50 ms of stamps, which read the system clock
    // meanwhile: the comparison is of a warm logger.
    const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < warm) {
        logBatch();
        Logger::drain();
    }
    BareStack stack;
    std::vector<double> logTimes, pushTimes;
    for (auto _ : state) {
        for (int block = 0; block < 16; ++block) {
            for (int i = 0; i < kBlock; ++i) {
                const double start = threadSeconds();
                pushBatch(stack);
                pushTimes.push_back(threadSeconds() - start);
                stack.consume_all([](const LoggerEntry&) {});
            }
            for (int i = 0; i < kBlock; ++i) {
                const double start = threadSeconds();
                logBatch();
                logTimes.push_back(threadSeconds() - start);
                Logger::drain();
            }
        }
    }
    const double logMedian = median(logTimes), pushMedian = median(pushTimes);
    const double ratio = logMedian / pushMedian;
    state.counters["log_ns_per_entry"] = logMedian * 1e9 / kBatch;
    state.counters["push_ns_per_entry"] = pushMedian * 1e9 / kBatch;
    state.counters["log_over_push"] = ratio;
    state.counters["goal_at_most"] = kGoal;
    if (ratio > kGoal)
        state.SetLabel("GOAL MISSED: Logger::log takes more than 1.3 times as long as a bare push");
}
BENCHMARK(BM_LoggerOverBarePush)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

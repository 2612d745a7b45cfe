// The UI thread's loop against bare kernel primitives measured in the same run:
//  - posted-task round trip (a worker posts, the UI thread runs the task and answers back) beside a bare eventfd
//    ping-pong between two threads; goal: ratio at most 2;
//  - lateness of the 40 ms tick (p50, p99) beside a bare timerfd loop; goal: p99 ratio at most 1.5;
//  - the tick under a flood of posted work from two threads; goal: no tick later than two periods (neither its
//    lateness nor the gap to the tick before).

#include "OV/UIA/Application.h"
#include "OV/UIA/EventTarget.h"

#include "platform/eventloop/EventLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

using OV::Platform::monotonicNanoseconds;

// Round trips alternate in chunks, and both tick loops run at the same time, so that the subject and its yardstick
// see the same machine load.
constexpr int kRoundTrips = 1'000;
constexpr int kRounds = 20;
constexpr int kTicks = 100;
constexpr int32_t kPeriodMs = 40;
constexpr int64_t kPeriodNs = int64_t(kPeriodMs) * 1'000'000;

void signal(int fd) {
    const uint64_t one = 1;
    while (::write(fd, &one, sizeof one) != sizeof one) {
    }
}

void await(int fd) {
    uint64_t value = 0;
    while (::read(fd, &value, sizeof value) != sizeof value) {
    }
}

// Nanoseconds per round trip of a bare eventfd ping-pong between two threads.
double bareRoundTripNs() {
    const int ping = ::eventfd(0, EFD_CLOEXEC);
    const int pong = ::eventfd(0, EFD_CLOEXEC);
    std::thread echo([&] {
        for (int i = 0; i < kRoundTrips; ++i) {
            await(ping);
            signal(pong);
        }
    });
    const int64_t start = monotonicNanoseconds();
    for (int i = 0; i < kRoundTrips; ++i) {
        signal(ping);
        await(pong);
    }
    const int64_t elapsed = monotonicNanoseconds() - start;
    echo.join();
    ::close(ping);
    ::close(pong);
    return double(elapsed) / kRoundTrips;
}

// The application's loop on its own UI thread, for the duration of the object.
class UIThread {
public:
    template <typename Setup> explicit UIThread(Setup setup) {
        std::atomic<bool> ready{false};
        m_thread = std::thread([&] {
            OV::UIA::Application application;
            m_application = &application;
            setup(application);
            ready = true;
            application.run();
            m_application = nullptr;
        });
        while (!ready) {
            std::this_thread::yield();
        }
    }
    ~UIThread() {
        m_application->postToUIThread([app = m_application] { app->requestQuit(); });
        m_thread.join();
    }
    OV::UIA::Application& application() { return *m_application; }

private:
    std::thread m_thread;
    OV::UIA::Application* m_application = nullptr;
};

double applicationRoundTripNs() {
    const int answer = ::eventfd(0, EFD_CLOEXEC);
    double result = 0;
    {
        UIThread ui([](OV::UIA::Application&) {});
        auto& application = ui.application();
        const int64_t start = monotonicNanoseconds();
        for (int i = 0; i < kRoundTrips; ++i) {
            application.postToUIThread([answer] { signal(answer); });
            await(answer);
        }
        result = double(monotonicNanoseconds() - start) / kRoundTrips;
    }
    ::close(answer);
    return result;
}

void BM_PostedTaskRoundTrip(benchmark::State& state) {
    double bare = 0;
    double posted = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare += bareRoundTripNs() / kRounds;
            posted += applicationRoundTripNs() / kRounds;
        }
    }
    state.counters["bare_ns"] = bare;
    state.counters["posted_ns"] = posted;
    state.counters["ratio"] = posted / bare;
    state.counters["goal_ratio"] = 2.0;
}
BENCHMARK(BM_PostedTaskRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// Arrival times of ticks and the moment the periodic timer was armed.
struct Ticks {
    int64_t armed = 0;
    std::vector<int64_t> times;
};

// Lateness of each tick against its expiry (armed + k periods, the nearest k), in microseconds, sorted.
std::vector<double> latenessUs(const Ticks& ticks) {
    std::vector<double> lateness;
    for (const int64_t time : ticks.times) {
        const int64_t since = time - ticks.armed;
        const int64_t k = std::max<int64_t>(1, (since + kPeriodNs / 2) / kPeriodNs);
        lateness.push_back(std::max<double>(0, double(since - k * kPeriodNs) / 1000.0));
    }
    std::sort(lateness.begin(), lateness.end());
    return lateness;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

Ticks bareTimerfdTicks() {
    const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec timing{};
    timing.it_value.tv_nsec = kPeriodNs;
    timing.it_interval.tv_nsec = kPeriodNs;
    Ticks ticks;
    ticks.armed = monotonicNanoseconds();
    ::timerfd_settime(fd, 0, &timing, nullptr);
    for (int i = 0; i < kTicks; ++i) {
        await(fd);
        ticks.times.push_back(monotonicNanoseconds());
    }
    ::close(fd);
    return ticks;
}

// Writes down when each tick arrives; ends the loop after enough of them.
class TickRecorder : public OV::UIA::EventTarget {
public:
    TickRecorder(OV::UIA::Application& application, int ticks) : m_application(application), m_ticks(ticks) {}
    bool onEvent(uint32_t code, void*) override {
        if (code == OV::UIA::kTickEventCode) {
            times.push_back(monotonicNanoseconds());
            if (int(times.size()) == m_ticks) {
                m_application.requestQuit();
            }
        }
        return true;
    }
    std::vector<int64_t> times;

private:
    OV::UIA::Application& m_application;
    int m_ticks;
};

Ticks applicationTicks(int posterThreads) {
    OV::UIA::Application application;
    TickRecorder recorder(application, kTicks);
    Ticks ticks;
    ticks.armed = monotonicNanoseconds();
    application.eventTimerManager().addTarget(&recorder, 0, 0); // starts the tick
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < posterThreads; ++t) {
        posters.emplace_back([&] {
            std::atomic<int> sink{0};
            while (!stop) {
                application.postToUIThread([&sink] { sink.fetch_add(1, std::memory_order_relaxed); });
            }
        });
    }
    application.run();
    stop = true;
    for (auto& poster : posters) {
        poster.join();
    }
    ticks.times = std::move(recorder.times);
    return ticks;
}

void BM_TickLateness(benchmark::State& state) {
    std::vector<double> bare;
    std::vector<double> loop;
    for (auto _ : state) {
        Ticks bareTicks;
        // Half a period apart, so that the two never wake at the same moment and queue behind each other.
        std::thread yardstick([&] {
            std::this_thread::sleep_for(std::chrono::nanoseconds(kPeriodNs / 2));
            bareTicks = bareTimerfdTicks();
        });
        loop = latenessUs(applicationTicks(0));
        yardstick.join();
        bare = latenessUs(bareTicks);
    }
    state.counters["bare_p50_us"] = percentile(bare, 0.5);
    state.counters["bare_p99_us"] = percentile(bare, 0.99);
    state.counters["loop_p50_us"] = percentile(loop, 0.5);
    state.counters["loop_p99_us"] = percentile(loop, 0.99);
    state.counters["p99_ratio"] = percentile(loop, 0.99) / std::max(1.0, percentile(bare, 0.99));
    state.counters["goal_ratio"] = 1.5;
}
BENCHMARK(BM_TickLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TickUnderPostFlood(benchmark::State& state) {
    Ticks ticks;
    for (auto _ : state) {
        ticks = applicationTicks(2);
    }
    int64_t maxGap = 0;
    for (size_t i = 1; i < ticks.times.size(); ++i) {
        maxGap = std::max(maxGap, ticks.times[i] - ticks.times[i - 1]);
    }
    const auto lateness = latenessUs(ticks);
    state.counters["ticks"] = double(ticks.times.size());
    state.counters["max_gap_ms"] = double(maxGap) / 1e6;
    state.counters["max_late_ms"] = lateness.empty() ? 0 : lateness.back() / 1000.0;
    state.counters["late_in_periods"] = lateness.empty() ? 0 : lateness.back() / 1000.0 / kPeriodMs;
    state.counters["gap_in_periods"] = double(maxGap) / double(kPeriodNs);
    state.counters["goal_gap_in_periods"] = 2.0;
}
BENCHMARK(BM_TickUnderPostFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

#pragma once

// Timing for the benchmarks that state their goal as a ratio of two costs measured in the same run.

#include <algorithm>
#include <ctime>
#include <vector>

namespace OV::BRKCOMMON::Bench {

inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The median of the times (reordered).
inline double median(std::vector<double>& times) {
    const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

// The ratio of the medians of large and small, run in alternating blocks of runs (each block warm, as the sizes run
// in practice) so that a change of machine load between the two sizes does not show as a change of cost.
template <class Small, class Large>
inline double medianRatio(Small small, Large large, int runs, double* smallMedian = nullptr,
                          double* largeMedian = nullptr) {
    std::vector<double> smallTimes, largeTimes;
    // Thread CPU time: on a loaded machine wall time charges a long run with more preemption than a short one.
    auto time = [](auto& body) {
        const double start = threadSeconds();
        body();
        return threadSeconds() - start;
    };
    constexpr int kBlock = 16;
    for (int i = 0; i < runs; i += kBlock) {
        for (int j = 0; j < kBlock; ++j)
            smallTimes.push_back(time(small));
        for (int j = 0; j < kBlock; ++j)
            largeTimes.push_back(time(large));
    }
    const double smallTime = median(smallTimes), largeTime = median(largeTimes);
    if (smallMedian)
        *smallMedian = smallTime;
    if (largeMedian)
        *largeMedian = largeTime;
    return largeTime / smallTime;
}

} // namespace OV::BRKCOMMON::Bench

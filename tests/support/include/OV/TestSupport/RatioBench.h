#pragma once

// Benchmarks that state their goal as a ratio to a reference measured in the same run: the measured call and the
// reference call are timed in alternate rounds (each round a number of calls in a row), and the medians of the
// rounds are compared. The counters: us and reference_us (microseconds per call), times_reference and goal_met (1
// when times_reference is at most the goal). Callers add counters of their own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace OV::TestSupport {

struct RatioRounds {
    int rounds = 61;
    int callsPerRound = 100;
};

template <class Call> double microsecondsPerCall(Call& call, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the state's iterations of alternate rounds and sets the four counters; answers times_reference.
template <class Measured, class Reference>
double compareToReference(benchmark::State& state, double goal, RatioRounds rounds, Measured measured,
                          Reference reference) {
    double us = 0.0;
    double referenceUs = 0.0;
    for (auto _ : state) {
        std::vector<double> measuredRounds;
        std::vector<double> referenceRounds;
        for (int round = 0; round < rounds.rounds; ++round) {
            measuredRounds.push_back(microsecondsPerCall(measured, rounds.callsPerRound));
            referenceRounds.push_back(microsecondsPerCall(reference, rounds.callsPerRound));
        }
        us = medianOf(measuredRounds);
        referenceUs = medianOf(referenceRounds);
    }
    const double ratio = us / referenceUs;
    state.counters["us"] = us;
    state.counters["reference_us"] = referenceUs;
    state.counters["times_reference"] = ratio;
    state.counters["goal_met"] = ratio <= goal ? 1.0 : 0.0;
    return ratio;
}

} // namespace OV::TestSupport

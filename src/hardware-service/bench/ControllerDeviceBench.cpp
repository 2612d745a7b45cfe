// Report dispatch of the controller devices, per model and input report: one report in which every control of the
// report changed (alternating an all-zero and an all-0xFF payload), dispatched under the device's dispatch lock to
// a callback that does nothing, against a memcpy of the same report measured in the same run.
// Goal: dispatch under 1/100 of the 1 ms full-speed poll interval (poll_share below 0.01), and no allocation
// (allocations_per_report 0).

#include "AllocationCount.h"
#include "devices/BrakkaRoveDevice.h"
#include "devices/PlenaraKeyboardDevice.h"
#include "devices/SpindraDevices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

using namespace OV::QHL2;
using Clock = std::chrono::steady_clock;

namespace {

// Each registration at the end names a wrapper function, a report id and a length. The wrapper
// fixes the device type and passes the rest to processReports, which does all the measuring. Every
// pass there times one batch of dispatches and then one batch of copies, and the totals are
// divided by the report count only after the last pass. The batch size must stay even: the report
// at i = 99 is the all-zero one, so the next batch's first report, all 0xFF, is a change again.
constexpr int kBatch = 100;
constexpr double kPollIntervalNs = 1e6;

// Deriving from the model lets the benchmark hand reports straight to dispatchReport without
// opening a device. The base depends on the template parameter, so the call needs "this->" to be
// found.
template <class Model> class Measured : public Model {
public:
    void dispatch(const HIDReport& report) { this->dispatchReport(report, 0); }
};

// Applied to the totals of a whole run, so dropping fractions of a nanosecond does not show in the
// averages.
double nanoseconds(Clock::duration d) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

template <class Model> void processReports(benchmark::State& state, uint8_t reportId, size_t length) {
    Measured<Model> device;
    uint64_t events = 0;
    // DoNotOptimize gives the callback a body the compiler must keep, so the cost of calling it
    // stays in the measurement.
    device.setEventCallback([&events](const DeviceEvent&) { benchmark::DoNotOptimize(events); });
    // The length includes the id byte and the constructor takes the data bytes alone: a length of
    // 20 gives 19 data bytes.
    HIDReport zeros(length - 1, reportId);
    HIDReport ones(length - 1, reportId);
    std::memset(ones.data(), 0xFF, ones.size());
    device.dispatch(zeros); // initialises the controls that only store their first value
    std::vector<uint8_t> target(length);

    Clock::duration dispatch{};
    Clock::duration reference{};
    uint64_t allocations = 0;
    uint64_t reports = 0;
    for (auto _ : state) {
        OV::Bench::startCountingAllocations();
        auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            device.dispatch(i % 2 == 0 ? ones : zeros);
        }
        // The time is taken before counting stops, so the counter's own work stays out of the
        // dispatch time.
        dispatch += Clock::now() - start;
        allocations += OV::Bench::stopCountingAllocations();

        start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            const HIDReport& source = i % 2 == 0 ? ones : zeros;
            std::memcpy(target.data(), source.buffer(), source.bufferSize());
            // Without these two barriers the compiler could drop copies whose result is never
            // read.
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        reference += Clock::now() - start;
        reports += kBatch;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // 2000 passes of 100 reports make 200,000 reports: a dispatch total of 0.04 s would be 200 ns
    // a report and a poll_share of 0.0002.
    const double dispatchNs = nanoseconds(dispatch) / double(reports);
    const double referenceNs = nanoseconds(reference) / double(reports);
    state.counters["dispatch_ns"] = dispatchNs;
    state.counters["memcpy_ns"] = referenceNs;
    state.counters["ratio_to_memcpy"] = dispatchNs / referenceNs;
    state.counters["poll_share"] = dispatchNs / kPollIntervalNs;
    state.counters["allocations_per_report"] = double(allocations) / double(reports);
}

// BENCHMARK_CAPTURE passes plain arguments on to a function, so each model has a wrapper that
// supplies the template argument.
void BM_S2MK3(benchmark::State& state, uint8_t id, size_t length) {
    processReports<Spindra::DirixS2MK3::Device>(state, id, length);
}
void BM_S3(benchmark::State& state, uint8_t id, size_t length) {
    processReports<Spindra::DirixS3::Device>(state, id, length);
}
void BM_V4AD3(benchmark::State& state, uint8_t id, size_t length) {
    processReports<Spindra::DirixS4MK3::Device>(state, id, length);
}
void BM_X1MK3(benchmark::State& state, uint8_t id, size_t length) {
    processReports<Spindra::DirixX1MK3::Device>(state, id, length);
}
void BM_Rove(benchmark::State& state, uint8_t id, size_t length) {
    processReports<BrakkaRove::Device>(state, id, length);
}
void BM_Keyboard(benchmark::State& state, uint8_t id, size_t length) {
    processReports<Plenara::DirixMK1::Device>(state, id, length);
}

// The arguments after the name are the report id and the length with the id byte; the length must
// match the report the model expects under that id.
BENCHMARK_CAPTURE(BM_S2MK3, report1, 1, 20)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_S2MK3, report2, 2, 39)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_S3, report1, 1, 22)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_S3, report2, 2, 63)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_V4AD3, report1, 1, 26)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_V4AD3, report2, 2, 79)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_X1MK3, report1, 1, 25)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_Rove, report1, 1, 17)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_Rove, report2, 2, 49)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_Keyboard, report1, 1, 38)->UseManualTime()->Iterations(2000);

} // namespace

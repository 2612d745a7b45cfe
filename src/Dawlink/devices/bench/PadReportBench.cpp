// A full pad list (report 2 of 21 hit entries) through the MK3 device's processReport, into event records the
// callback keeps, beside a bare loop that decodes the same entries into the same records, in alternate rounds of
// one run. Goal: within 2 times the bare loop (medians), with no allocation per report. A second run puts the
// bare loop's records through the same kind of callback, one call a record as the device makes them, to show
// what the callback itself costs.

#include "OV/Dawlink/BrakkaGrooveBoxes.h"

#include "OV/TestSupport/AllocationCounter.h"
#include "OV/TestSupport/RatioBench.h"

#include "OV/QHL2/SERVER/devices/HIDDevice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

using namespace OV::QHL2;

constexpr double kGoal = 2.0;
constexpr size_t kEntries = 21;

// The records an event callback keeps, reused for every report.
struct Records {
    std::array<DeviceEvent, 32> events{};
    size_t count = 0;
    void add(const DeviceEvent& event) {
        if (count < events.size()) {
            events[count++] = event;
        }
    }
};

HIDReport fullPadList() {
    HIDReport report(kEntries * 3, 2);
    for (size_t n = 0; n < kEntries; ++n) {
        report.data()[3 * n] = uint8_t(n % 16);
        report.data()[3 * n + 1] = uint8_t(0x10 | (n & 0x0F));
        report.data()[3 * n + 2] = uint8_t(17 * n);
    }
    return report;
}

// What the pad handler does, without the device, the handler table or the callback; each record goes to add.
template <class Add> void decodeBare(const HIDReport& report, Add&& add) {
    const uint8_t* entry = report.data();
    for (size_t n = 0; n < kEntries; ++n, entry += 3) {
        if (entry[0] == 0 && entry[1] == 0 && entry[2] == 0) {
            break;
        }
        const float value = float(((entry[1] & 0x0Fu) << 8) | entry[2]) * 0.00024420026f;
        if (entry[1] >> 4 == 1) {
            add(DeviceEvent{kPadHitOnEvent, entry[0], DeviceEvent::floatBits(value)});
        }
    }
}

// Runs the device beside the reference, which fills the records itself.
template <class Reference> void compareDevice(benchmark::State& state, Records& records, Reference reference) {
    BrakkaMK3::Device device([&records](const DeviceEvent& event) { records.add(event); });
    const HIDReport report = fullPadList();
    size_t allocations = 0;
    const double ratio = OV::TestSupport::compareToReference(
        state, kGoal, {.rounds = 61, .callsPerRound = 1000},
        [&] {
            records.count = 0;
            OV::TestSupport::AllocationCounter counter;
            device.processReport(report, 0);
            allocations += counter.count();
            benchmark::DoNotOptimize(records.events.data());
        },
        [&] {
            records.count = 0;
            OV::TestSupport::AllocationCounter counter;
            reference(report);
            allocations += counter.count();
            benchmark::DoNotOptimize(records.events.data());
        });
    records.count = 0;
    device.processReport(report, 0);
    state.counters["events_per_report"] = double(records.count);
    state.counters["allocations"] = double(allocations);
    state.SetLabel(ratio <= kGoal && allocations == 0 ? "goal met" : "goal missed");
}

void BM_PadListThroughTheDevice(benchmark::State& state) {
    Records records;
    compareDevice(state, records, [&](const HIDReport& report) {
        decodeBare(report, [&](const DeviceEvent& event) { records.add(event); });
    });
}
BENCHMARK(BM_PadListThroughTheDevice)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_PadListThroughTheDeviceBesideTheBareLoopsCallback(benchmark::State& state) {
    Records records;
    const DeviceEventCallback callback = [&records](const DeviceEvent& event) { records.add(event); };
    compareDevice(state, records, [&](const HIDReport& report) { decodeBare(report, callback); });
}
BENCHMARK(BM_PadListThroughTheDeviceBesideTheBareLoopsCallback)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

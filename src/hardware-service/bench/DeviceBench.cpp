// The device layer's two hot paths against references measured in the same run:
//  - the HID reading loop's own work per report (simulated backend, reports already queued) against a memcpy of
//    the report plus one clock read; goal: ratio at most 2, and no allocation per report;
//  - a driver I/O control round trip over the bus socket against a bare socketpair round trip of the same bytes;
//    goal: ratio at most 2.

#include "AllocationCount.h"
#include "devices/HIDDevice.h"

#include "OV/QHL2/Timestamp.h"

#include "platform/devices/DeviceBusCreator.h"
#include "platform/devices/DeviceBusProtocol.h"
#include "platform/devices/SimulatedBus.h"
#include "platform/files/WriteAll.h"
#include "platform/pipes/PipeFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace OV;
using namespace OV::QHL2;
using Clock = std::chrono::steady_clock;

namespace {

// Both benchmarks build a simulated device, then alternate the measured work with its reference
// inside each pass, so that a change in the machine's load touches both, and publish the ratio of
// the two totals. The first calls the HID device's read function directly on the benchmark thread,
// with the reports queued beforehand. The second sends each I/O control through a listening bus
// socket and compares it with an echo thread on a socketpair. In both, the bus has to be installed
// as the device backend before the device is used.
constexpr size_t kReportSize = 64; // id byte and 63 data bytes
// A whole batch is queued before its first read, so all of it has to fit into the ring at once.
constexpr int kBatch = 200;        // below the ring's 256 slots

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ReadingLoopPerReport(benchmark::State& state) {
    auto bus = std::make_shared<Platform::SimulatedBus>();
    // The simulated bus stands in as the device backend while this object lives; hid.open below
    // depends on it to find the plugged device.
    Platform::ScopedDeviceBackend scope(bus);
    Platform::SimulatedDeviceDescription d;
    d.interfaceClass = std::string(Platform::kHidInterfaceClass);
    d.vendorId = 0xF7A1;
    d.productId = 0x1120;
    d.serialNumber = "BENCH";
    d.hid = true;
    d.reportDescriptor = {0x85, 1, 0x75, 8, 0x95, 63, 0x81, 2};
    auto device = std::make_shared<Platform::SimulatedDevice>(d);
    bus->plug(device);
    HIDDevice hid;
    if (!hid.open(device->description().path)) {
        state.SkipWithError("cannot open the simulated device");
        return;
    }
    // The callback adds to this sum and DoNotOptimize takes it after the loop, so the compiler
    // cannot discard the callback's work.
    uint64_t sum = 0;
    hid.setReportCallback([&sum](const HIDReport& report, int64_t time) { sum += report.data()[0] + uint64_t(time); });
    const auto handle = hid.osImpl()->handle();
    HIDReport report(kReportSize - 1, 0);
    uint8_t source[kReportSize] = {1, 2, 3};
    uint8_t target[kReportSize];

    // The report buffer reaches its size once, before the measurement.
    device->sendInputReport(source);
    // This read also takes out the report just sent, so the first batch starts with nothing left
    // in the queue.
    hid.readOneReport(*handle, report, kReportSize);

    Clock::duration loop{};
    Clock::duration reference{};
    uint64_t allocations = 0;
    uint64_t reports = 0;
    for (auto _ : state) {
        // Queuing happens before the clock and the allocation counter start, so the cost of
        // sending is not charged to the reading side. The changing second byte makes neighbouring
        // reports differ.
        for (int i = 0; i < kBatch; ++i) {
            source[1] = uint8_t(i);
            device->sendInputReport(source);
        }
        Bench::startCountingAllocations();
        auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            hid.readOneReport(*handle, report, kReportSize);
        }
        loop += Clock::now() - start;
        allocations += Bench::stopCountingAllocations();

        start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            // The same byte changes here too, so the copied source is not constant from one round
            // to the next.
            source[1] = uint8_t(i);
            std::memcpy(target, source, kReportSize);
            benchmark::DoNotOptimize(target);
            // The report callback is given a time with each report; this clock read is its
            // counterpart in the reference.
            benchmark::DoNotOptimize(Timestamp::now());
            benchmark::ClobberMemory();
        }
        reference += Clock::now() - start;
        reports += kBatch;
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    benchmark::DoNotOptimize(sum);
    // 2000 passes of 200 reports make 400,000 reports: a total of 0.04 s would be 100 ns a report.
    const double loopNs = seconds(loop) * 1e9 / double(reports);
    const double referenceNs = seconds(reference) * 1e9 / double(reports);
    state.counters["loop_ns"] = loopNs;
    state.counters["reference_ns"] = referenceNs;
    state.counters["ratio"] = loopNs / referenceNs;
    state.counters["allocations_per_report"] = double(allocations) / double(reports);
    hid.close();
}
BENCHMARK(BM_ReadingLoopPerReport)->UseManualTime()->Iterations(2000);

// A folder for the bus socket.
struct Folder {
    std::string path;
    Folder() {
        // An unset and an empty TMPDIR both lead to /tmp.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovbench-XXXXXX";
        // mkdtemp replaces the X characters inside the string itself, so the pattern must be
        // writable, and it holds the real folder name only after the call.
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~Folder() {
        // With an error code, a failed removal is reported there and does not throw out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A stream socket may deliver fewer bytes than asked for: if 15 of 40 arrive, the next read asks
// for the remaining 25. The end of the stream and an error both answer false, and that is how the
// echo thread below learns to finish.
bool readAll(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

void BM_DriverRoundTripOverTheBusSocket(benchmark::State& state) {
    Folder folder;
    auto bus = std::make_shared<Platform::SimulatedBus>();
    const std::optional<std::string> socket = Platform::pipeSocketPath(folder.path, "OVDeviceBus");
    if (!socket) {
        state.SkipWithError(("the temporary folder " + folder.path + " is too deep for a socket path").c_str());
        return;
    }
    // The bus must be listening before the creator connects to the same path further down.
    if (!bus->listen(*socket).ok()) {
        state.SkipWithError("cannot listen on the bus socket");
        return;
    }
    Platform::ScopedDeviceBackend scope(bus);
    Platform::SimulatedDeviceDescription d;
    d.interfaceClass = "{7E3A91C4-2B6F-4D58-9A10-00000000000A}";
    d.vendorId = 0xF7A1;
    d.productId = 0x111E;
    d.serialNumber = "RT";
    auto device = std::make_shared<Platform::SimulatedDevice>(d);
    Platform::DeviceBusCreator creator;
    creator.connect(*socket, 1000);
    if (!creator.plug(1, device, 2000)) {
        state.SkipWithError("cannot plug over the socket");
        return;
    }
    std::unique_ptr<Platform::DeviceHandle> handle;
    // The device reaches the bus over the socket, so opening it is tried up to 100 times with 5 ms
    // after each try, about half a second in all.
    for (int i = 0; i < 100 && !handle; ++i) {
        handle = bus->open(device->description().path);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A vendor command with 8 input bytes and a 15-byte reply: the information record.
    const uint8_t input[8] = {1, 0};
    uint8_t output[15];
    // This request is never sent; it is encoded only to learn its size. Its control code, input
    // and output size must stay equal to those of the ioControl call below, or the reference would
    // carry a different number of bytes.
    Platform::SimulatedRequest request{1, Platform::SimulatedRequestOp::IoControl, 0x80892018,
                                       std::vector<uint8_t>(input, input + sizeof input), sizeof output};
    const size_t requestBytes = 4 + Platform::DeviceBus::encodeRequest(1, request).size();
    const size_t answerBytes = 4 + Platform::DeviceBus::encodeAnswer(1, 1, 0, std::vector<uint8_t>(15)).size();

    // The reference: the same bytes there and back over a bare socketpair with an echo thread.
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    // The thread answers only after a complete request has arrived, so every reference trip is a
    // strict request and reply like the driver's. It borrows the sizes and the socket pair by
    // reference and must be joined before they go.
    std::thread echo([&] {
        std::vector<uint8_t> in(requestBytes);
        std::vector<uint8_t> out(answerBytes, 1);
        while (readAll(pair[1], in.data(), in.size()) && Platform::writeAll(pair[1], out.data(), out.size()) == 0) {
        }
    });
    // Only the number of bytes matters to the echo thread; it does not look at their values.
    std::vector<uint8_t> out(requestBytes, 2);
    std::vector<uint8_t> in(answerBytes);

    Clock::duration driver{};
    Clock::duration reference{};
    uint64_t trips = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        uint32_t returned = 0;
        handle->ioControl(0x80892018, input, output, returned, 1000, nullptr);
        driver += Clock::now() - start;
        start = Clock::now();
        Platform::writeAll(pair[0], out.data(), out.size());
        readAll(pair[0], in.data(), in.size());
        reference += Clock::now() - start;
        ++trips;
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    ::shutdown(pair[0], SHUT_RDWR);
    // The shutdown above ends the thread's blocking read; without it this join would wait forever.
    // The descriptors are closed only afterwards, because the thread uses one of them until it
    // ends.
    echo.join();
    ::close(pair[0]);
    ::close(pair[1]);
    // Each pass is one trip, so a total of 0.6 s over 20,000 passes would be 30 microseconds a
    // trip.
    const double driverUs = seconds(driver) * 1e6 / double(trips);
    const double referenceUs = seconds(reference) * 1e6 / double(trips);
    state.counters["driver_us"] = driverUs;
    state.counters["reference_us"] = referenceUs;
    state.counters["ratio"] = driverUs / referenceUs;
    // Taken down in the reverse order of the set-up: the open handle, then the creator's
    // connection, then the listener. The folder holding the socket was declared first and so is
    // removed last.
    handle.reset();
    creator.close();
    bus->stopListening();
}
BENCHMARK(BM_DriverRoundTripOverTheBusSocket)->UseManualTime()->Iterations(20000);

} // namespace

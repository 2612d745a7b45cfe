// An event broadcast to a pending read, from the broadcast to the return of the client's ioControl through the
// device layer and the interface socket, beside the same 15 bytes handed to a reader thread blocked on a socket
// pair (framed as the interface frames them), in the same run. Medians over repeated rounds; goal: ratio at most 3.

#include "OV/Drivers/DriverHost.h"
#include "OV/Drivers/ICDevice.h"
#include "OV/Drivers/KeyboardDevice.h"
#include "OV/Drivers/SimulatedKeyboard.h"
#include "OV/TestSupport/RatioBench.h"
#include "platform/devices/DriverInterfaceHandle.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/pipes/PipeFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace OV;

constexpr int kSamples = 1000;
constexpr int kRounds = 5;
constexpr auto kSettle = std::chrono::microseconds(50); // the reader is blocked in its wait by then
constexpr uint32_t kSetLimit = 0x80892008;
constexpr uint32_t kReadEvent = 0x80892048;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void settle() {
    const int64_t until = nowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(kSettle).count();
    while (nowNs() < until) {
    }
}

const uint8_t kEvent[15] = {42, 0, 0, 0, 0, 0, 0, 0, 7, 0, 3, 0, 1, 2, 3};

// Median latency of the bare path: a reader thread blocked in its read on one end of a socket pair, the same
// frames as the driver's.
double socketPairMedianNs() {
    Platform::PipeConnection writer;
    Platform::PipeConnection reader;
    if (!Platform::PipeConnection::makePair(writer, reader).ok() || !reader.setBlockingReads(Platform::kWaitForever)) {
        return 0;
    }
    std::atomic<int> ready{0};
    std::atomic<int64_t> returned{0};
    std::thread readerThread([&] {
        uint8_t buffer[64];
        for (int i = 0; i < kSamples; ++i) {
            ready.store(i + 1);
            if (!reader.readFrame(buffer, sizeof buffer, Platform::kWaitForever).ok()) {
                return;
            }
            returned.store(nowNs());
        }
    });
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        while (ready.load() != i + 1) {
        }
        settle();
        returned.store(0);
        const int64_t start = nowNs();
        if (!writer.writeFrame(kEvent, sizeof kEvent, Platform::kWaitForever).ok()) {
            break;
        }
        while (returned.load() == 0) {
        }
        samples.push_back(double(returned.load() - start));
    }
    writer.shutdown(); // a reader left waiting after a failed write sees the end
    readerThread.join();
    return samples.empty() ? 0 : OV::TestSupport::medianOf(samples);
}

struct PublishedKeyboard {
    PublishedKeyboard() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovdrvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
        ::setenv("OV_PIPE_DIR", folder.c_str(), 1);
        host = std::make_unique<Drivers::DriverHost>(Drivers::ovpdsm2usbBuild());
        if (!host->publishInterfaces(folder + "/drivers"))
            std::abort();
        device = host->plug(Drivers::makeSimulatedKeyboard(Drivers::ovpdsm2usbBuild()));
        handle = Platform::DriverInterfaceHandle::open(*Platform::pipeSocketPath(folder + "/drivers", device->path()));
    }
    ~PublishedKeyboard() {
        handle.reset();
        device.reset();
        host.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::unique_ptr<Drivers::DriverHost> host;
    std::shared_ptr<Drivers::HostDevice> device;
    std::unique_ptr<Platform::DriverInterfaceHandle> handle;
};

// Median latency of the driver path: broadcast to a pending read, to the client's ioControl return.
double driverMedianNs(PublishedKeyboard& keyboard) {
    std::atomic<int> ready{0};
    std::atomic<int64_t> returned{0};
    std::atomic<bool> failed{false};
    std::thread reader([&] {
        std::vector<uint8_t> event(64);
        for (int i = 0; i < kSamples; ++i) {
            ready.store(i + 1);
            uint32_t count = 0;
            if (keyboard.handle->ioControl(kReadEvent, {}, event, count, Platform::kWaitForever, nullptr) != 0 ||
                count != sizeof kEvent) {
                failed = true;
                returned.store(nowNs());
                return;
            }
            returned.store(nowNs());
        }
    });
    std::vector<double> samples;
    Drivers::ICDevice* driver = keyboard.device->keyboard();
    for (int i = 0; i < kSamples && !failed.load(); ++i) {
        while (ready.load() != i + 1) {
        }
        while (driver->pendingReadCount() == 0) {
        }
        settle();
        returned.store(0);
        const int64_t start = nowNs();
        keyboard.device->broadcastTestEvent(7, std::span<const uint8_t>(kEvent + 12, 3), 42);
        while (returned.load() == 0) {
        }
        samples.push_back(double(returned.load() - start));
    }
    reader.join();
    return failed.load() || samples.empty() ? 0 : OV::TestSupport::medianOf(samples);
}

void BM_BroadcastToPendingRead(benchmark::State& state) {
    PublishedKeyboard keyboard;
    if (!keyboard.handle) {
        state.SkipWithError("the interface did not open");
        return;
    }
    std::vector<double> bare;
    std::vector<double> driver;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(socketPairMedianNs());
            driver.push_back(driverMedianNs(keyboard));
        }
    }
    const double bareNs = OV::TestSupport::medianOf(bare);
    const double driverNs = OV::TestSupport::medianOf(driver);
    state.counters["socketpair_ns"] = bareNs;
    state.counters["driver_ns"] = driverNs;
    state.counters["ratio"] = bareNs > 0 ? driverNs / bareNs : 0;
    state.counters["goal_ratio"] = 3.0;
}
BENCHMARK(BM_BroadcastToPendingRead)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

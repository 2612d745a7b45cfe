// MIDI IN: one transfer of 16 USB-MIDI packets from the keyboard's continuous reader to the MIDI client's
// receiveMidi, beside a bare loop that unpacks the same bytes by the CIN table into the same callback, in the same
// run. Medians of the per-transfer time over repeated rounds; goal: ratio at most 1.5.

#include "OV/Drivers/DriverHost.h"
#include "OV/Drivers/KeyboardDevice.h"
#include "OV/Drivers/SimulatedKeyboard.h"
#include "OV/Drivers/USBMidi.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace OV;

constexpr int kTransfers = 20000;
constexpr int kRounds = 15;

class SinkClient : public Drivers::MidiClient {
public:
    // Never inlined: the compiler sees the client's class in this file and, guarding on the vtable entry, inlined
    // it into the bare loop (so the bare loop made no call at all), which the driver, built apart, cannot.
    [[gnu::noinline]] void receiveMidi(uint8_t port, const uint8_t* bytes, size_t count) override {
        m_sum += port + bytes[0] + count;
    }
    bool processAudio(const int32_t*, int32_t*, uint32_t, uint32_t) override { return true; }
    uint64_t sum() const { return m_sum; }

private:
    uint64_t m_sum = 0;
};

std::vector<uint8_t> transfer() {
    std::vector<uint8_t> bytes;
    for (uint8_t i = 0; i < 16; ++i) {
        const uint8_t packet[4] = {0x09, 0x90, uint8_t(0x30 + i), 0x40};
        bytes.insert(bytes.end(), packet, packet + 4);
    }
    return bytes;
}

template <class Body> double nsPerTransfer(Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTransfers; ++i) {
        body();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / kTransfers;
}

void BM_MidiInToReceiveMidi(benchmark::State& state) {
    Drivers::DriverHost host(Drivers::ovpdbdusbBuild());
    auto usb = Drivers::makeSimulatedKeyboard(Drivers::ovpdbdusbBuild());
    auto device = host.plug(usb);
    if (!device) {
        state.SkipWithError("the keyboard did not start");
        return;
    }
    SinkClient client;
    device->keyboard()->setClient(&client);
    const std::vector<uint8_t> bytes = transfer();
    Drivers::MidiClient* volatile target = &client; // the bare loop calls through the interface too

    std::vector<double> bare;
    std::vector<double> driver;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(nsPerTransfer([&] {
                Drivers::MidiClient* sink = target;
                Drivers::USBMidi::forEachMidiInPacket(bytes, [sink](uint8_t cable, std::span<const uint8_t> midi) {
                    sink->receiveMidi(cable, midi.data(), midi.size());
                });
            }));
            driver.push_back(nsPerTransfer([&] { usb->pushInput(0x81, bytes); }));
        }
    }
    device->keyboard()->clearClient();
    benchmark::DoNotOptimize(client.sum());
    const double bareNs = OV::TestSupport::medianOf(bare);
    const double driverNs = OV::TestSupport::medianOf(driver);
    state.counters["bare_ns"] = bareNs;
    state.counters["driver_ns"] = driverNs;
    state.counters["ratio"] = bareNs > 0 ? driverNs / bareNs : 0;
    state.counters["goal_ratio"] = 1.5;
}
BENCHMARK(BM_MidiInToReceiveMidi)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

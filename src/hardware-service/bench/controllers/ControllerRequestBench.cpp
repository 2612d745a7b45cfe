// Two paths of a controller, each beside a reference timed in the same run:
// - a client's 'MS' request with 130 three-byte notes packed into 61-byte packets and handed to the MIDI port,
//   against a memcpy of the 390 note bytes (goal: times_memcpy <= 50, allocations == 0);
// - a button-event message through a model's handleButtons (its local combinations checked) to a client table that
//   records the message, against a copy of the same message (goal: times_copy <= 3).

#include "AllocationCount.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/InterfaceDescriptor.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/QHL2/Timestamp.h"
#include "focus/FocusControl.h"
#include "models/DeviceButtons.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

constexpr int kNotes = 130;

// A connected controller with one MIDI output whose packets are copied into a sink.
class PackingController : public ControllerBase {
public:
    PackingController() : ControllerBase("Bench Box", 0, kHID) {
        setMIDIPortCounts(1, 1);
        setConnected(true);
    }
    bool sendToMIDIPort(uint32_t, std::span<const uint8_t> packet) override {
        std::memcpy(sink.data(), packet.data(), packet.size());
        benchmark::ClobberMemory();
        return true;
    }
    std::array<uint8_t, 64> sink{};
};

Message notesRequest() {
    std::vector<uint32_t> words;
    for (int i = 0; i < kNotes; ++i) {
        words.push_back(0x90u | (uint32_t(i % 128) << 8) | (0x40u << 16));
    }
    return Message::newMidiWords(Timestamp::now(), 1, 0, words);
}

template <class Body> double nsPerRun(int64_t runs, Body body) {
    const auto started = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < runs; ++i) {
        body();
    }
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                      .count()) /
           double(runs);
}

void BM_MidiRequestPacking(benchmark::State& state) {
    PackingController controller;
    Message request = notesRequest();
    std::array<uint8_t, kNotes * 3> notes{};
    std::array<uint8_t, kNotes * 3> copy{};
    for (int i = 0; i < kNotes; ++i) {
        notes[3 * i] = 0x90;
        notes[3 * i + 1] = uint8_t(i % 128);
        notes[3 * i + 2] = 0x40;
    }
    int64_t runs = 0;
    OV::Bench::startCountingAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.handleClientMessage(1, request));
        ++runs;
    }
    const uint64_t allocations = OV::Bench::stopCountingAllocations();
    const double packing = nsPerRun(runs, [&] { controller.handleClientMessage(1, request); });
    const double reference = nsPerRun(runs, [&] {
        benchmark::DoNotOptimize(notes.data());
        std::memcpy(copy.data(), notes.data(), notes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    state.counters["allocations"] = double(allocations);
    state.counters["packing_ns"] = packing;
    state.counters["memcpy_ns"] = reference;
    state.counters["times_memcpy"] = packing / reference;
}
BENCHMARK(BM_MidiRequestPacking);

// A client table with one focus client whose messages are recorded into a kept record.
class RecordingTable : public ClientManager {
public:
    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>&) override {}
    void removeClientById(const ControllerBase*, uint64_t) override {}
    uint64_t findClient(const ControllerBase*, const std::function<bool(const ClientProperties&)>& predicate) override {
        return predicate(m_properties) ? kClient : 0;
    }
    bool getClientProperties(const ControllerBase*, uint64_t id, ClientProperties& properties) override {
        properties = m_properties;
        return id == kClient;
    }
    void moveClient(const ControllerBase*, uint64_t, bool) override {}
    void sendToClients(const ControllerBase*, Message& message, uint64_t, uint64_t) override { recorded = message; }
    void updateClients(const ControllerBase*) override {}
    void removeClientsOfDevice(const ControllerBase*) override {}
    void notifySubscribers(Message&) override {}

    static constexpr uint64_t kClient = 0x77;
    Message recorded{Codes::ButtonEvents, 512};

private:
    ClientProperties m_properties{0, 1, kClientPrimary, 0, 0, "bench"};
};

void BM_HandleButtonsToFocusClient(benchmark::State& state) {
    GP::setRegistryRoot("Controller Settings");
    const std::shared_ptr<ControllerBase> controller = makeModelController("SpindraDirixS2MK1");
    RecordingTable table;
    controller->setClientManager(&table);
    controller->changeFocus(RecordingTable::kClient, false);
    // Eight ordinary buttons pressed and released: none of them takes part in the model's combination.
    std::vector<std::pair<uint32_t, bool>> presses;
    for (uint32_t i = 0; i < 8; ++i) {
        presses.emplace_back(i, (i % 2) == 0);
    }
    const Message event = ButtonEventList::make(1, presses);
    Message working = event;
    Message copied = event;
    int64_t runs = 0;
    for (auto _ : state) {
        working = event;
        controller->handleButtons(working);
        ++runs;
    }
    const double handled = nsPerRun(runs, [&] {
        working = event;
        controller->handleButtons(working);
    });
    const double reference = nsPerRun(runs, [&] {
        working = event;
        copied = working;
        benchmark::DoNotOptimize(copied.data());
    });
    state.counters["handle_ns"] = handled;
    state.counters["copy_ns"] = reference;
    state.counters["times_copy"] = handled / reference;
    controller->setClientManager(nullptr);
    GP::shutdownRegistry();
}
BENCHMARK(BM_HandleButtonsToFocusClient);

} // namespace
} // namespace OV::QHL2::SERVER

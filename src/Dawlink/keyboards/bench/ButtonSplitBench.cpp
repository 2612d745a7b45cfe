// A full button message (128 'sN' entries, ids cycling through the keyboard's 70 buttons) through
// splitButtonEvents with its consumed-entry removal, beside a bare loop that copies the same entries into a new
// buffer and compacts the old one, in alternate rounds of one run. Each call starts from a fresh copy of the
// message on both sides. Goal: within 1.5 times the bare loop (medians).

#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/hw/EventForwarding.h"

#include "StandInControllers.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace OV;
using QHL2::EventFrame;
using QHL2::Message;

constexpr double kGoal = 1.5;
constexpr std::size_t kEntries = 128;

// A server that only looks at what it is handed.
class LookingServer final : public dawcontrol::DawControlServer {
public:
    explicit LookingServer(dawcontrol::IControllerHandle& handle) : DawControlServer(handle) {}
    void onButtons(Message& message) override { benchmark::DoNotOptimize(message.word(EventFrame::kCountOffset)); }
    uint64_t registerClient() override { return 0; }
};

Message fullButtonMessage() {
    Message message(QHL2::Codes::ButtonEvents, EventFrame::kEntriesOffset + 8 * kEntries);
    message.setWord(EventFrame::kCountOffset, uint32_t(kEntries));
    for (std::size_t entry = 0; entry < kEntries; ++entry) {
        message.setWord(EventFrame::kEntriesOffset + 8 * entry, uint32_t(entry % 70));
        message.setWord(EventFrame::kEntriesOffset + 8 * entry + 4, uint32_t(entry & 1));
    }
    message.setRequestSize(uint32_t(16 + 8 * kEntries));
    return message;
}

// The DAW buttons of the forwarder's table, free of claims.
bool isDawButton(uint32_t id) {
    switch (id) {
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 24:
    case 25:
    case 26:
    case 27:
    case 29:
    case 32:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
        return true;
    default:
        return false;
    }
}

// The same work without the forwarder's machinery: the DAW entries (and shift) copied into a new message, the DAW
// entries compacted out of the old one.
void splitBare(Message& message, LookingServer& server) {
    Message forwarded(QHL2::Codes::ButtonEvents, EventFrame::kEntriesOffset + 8 * kEntries);
    uint8_t* const entries = message.data() + EventFrame::kEntriesOffset;
    uint8_t* const out = forwarded.data() + EventFrame::kEntriesOffset;
    const std::size_t count = message.word(EventFrame::kCountOffset);
    std::size_t forwardedCount = 0;
    std::size_t kept = 0;
    for (std::size_t entry = 0; entry < count; ++entry) {
        uint32_t id;
        std::memcpy(&id, entries + 8 * entry, 4);
        const bool dawButton = isDawButton(id);
        if (dawButton || id == 15)
            std::memcpy(out + 8 * forwardedCount++, entries + 8 * entry, 8);
        if (!dawButton)
            std::memmove(entries + 8 * kept++, entries + 8 * entry, 8);
    }
    forwarded.setWord(EventFrame::kCountOffset, uint32_t(forwardedCount));
    forwarded.setRequestSize(uint32_t(16 + 8 * forwardedCount));
    server.onButtons(forwarded);
    message.setWord(EventFrame::kCountOffset, uint32_t(kept));
    message.setRequestSize(uint32_t(16 + 8 * kept));
}

void BM_SplitButtonEventsWithRemoval(benchmark::State& state) {
    dawcontrol::standins::HandledStandIn<dawcontrol::standins::StandInS_MK2> keyboard;
    LookingServer server(keyboard.handle);
    const Message full = fullButtonMessage();
    const dawcontrol::hw::ForwardingBlocks blocks{0, false, QHL2::FourCC::MIDI};
    std::size_t left = 0;
    std::size_t bareLeft = 0;
    OV::TestSupport::compareToReference(
        state, kGoal, {.rounds = 61, .callsPerRound = 200},
        [&] {
            Message message = full;
            {
                dawcontrol::hw::ConsumedEntries entries(message);
                dawcontrol::hw::splitButtonEvents(blocks, entries, server);
            }
            left = message.word(EventFrame::kCountOffset);
            benchmark::DoNotOptimize(message.data());
        },
        [&] {
            Message message = full;
            splitBare(message, server);
            bareLeft = message.word(EventFrame::kCountOffset);
            benchmark::DoNotOptimize(message.data());
        });
    state.counters["entries_left"] = double(left);
    state.counters["bare_entries_left"] = double(bareLeft);
}
BENCHMARK(BM_SplitButtonEventsWithRemoval)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

// 1000 meter frames of the generic DAW protocol (command 73, value 2, 16 level bytes: both meters of 8 tracks),
// each decoded from its SysEx record and applied to the DAW state converter, beside a bare loop that stores the
// same bytes / 127 into the same track records, in alternate rounds of one run. Goal: within 2 times the bare loop
// (medians).

#include "OV/dawcontrol/generic_daw/DawStateConverter.h"

#include "OV/DeviceIds.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace OV::dawcontrol;
using namespace OV::dawcontrol::generic_daw;

constexpr double kGoal = 2.0;
constexpr std::size_t kFrames = 1000;
constexpr std::size_t kLevels = 16;
constexpr std::size_t kLevelsOffset = 9; // after the two free bytes, "DC" 1 0, command, value and index

std::vector<OV::QHL2::MIDI::SysEx> meterFrames() {
    std::vector<OV::QHL2::MIDI::SysEx> frames;
    for (std::size_t frame = 0; frame < kFrames; ++frame) {
        OV::QHL2::MIDI::SysEx record{OV::DeviceIds::kSysExManufacturerId,
                                     {0x12, 0x34, 0x44, 0x43, 0x01, 0x00, 73, 2, 0}};
        for (std::size_t level = 0; level < kLevels; ++level)
            record.data.push_back(uint8_t((frame + 7 * level) % 128));
        frames.push_back(std::move(record));
    }
    return frames;
}

void BM_DecodeAndApplyMeterSysEx(benchmark::State& state) {
    const std::vector<OV::QHL2::MIDI::SysEx> frames = meterFrames();
    DawStateConverter converter(nullptr, 0);
    Tracks bare;
    bare.reset(DawStateConverter::kInitialTrackCount);
    OV::TestSupport::compareToReference(
        state, kGoal, {.rounds = 61, .callsPerRound = 20},
        [&] {
            for (const OV::QHL2::MIDI::SysEx& frame : frames) {
                const DecodedDawEvent decoded = decodeDawStateSysex(frame);
                if (decoded.valid)
                    converter.applyDawEvent(decoded.event);
            }
            benchmark::ClobberMemory();
        },
        [&] {
            for (const OV::QHL2::MIDI::SysEx& frame : frames) {
                for (std::size_t k = 0; k < kLevels; ++k) {
                    Track& track = bare.at(k / 2);
                    (k % 2 == 0 ? track.meterLeft : track.meterRight) =
                        float(frame.data[kLevelsOffset + k]) * (1.0f / 127.0f);
                }
            }
            benchmark::ClobberMemory();
        });
    state.counters["last_meter"] = double(converter.tracks().at(7).meterRight);
    state.counters["bare_last_meter"] = double(bare.at(7).meterRight);
}
BENCHMARK(BM_DecodeAndApplyMeterSysEx)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

// Any bytes through the MIDI parser, three ways: in one call, in slices whose sizes the input's first byte seeds,
// and without delivery. The three must agree on the deliveries and the final state, and no system-exclusive
// message may outgrow the limit.

#include "midi/MIDIParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using OV::QHL2::MIDIParser;
namespace MIDI = OV::QHL2::MIDI;

namespace {

struct Run {
    MIDIParser parser;
    std::string seen;
    Run() {
        parser.setCallbacks(
            [this](const MIDI::Event& e) { seen.append(reinterpret_cast<const char*>(e.bytes.data()), 4); },
            [this](const MIDI::SysEx& s) {
                if (s.data.size() > MIDIParser::kMaxSysExLength) {
                    std::abort();
                }
                seen += 'S';
                seen += std::to_string(s.manufacturerId);
                seen.append(s.data.begin(), s.data.end());
            });
    }
    std::string state() const {
        std::string text(reinterpret_cast<const char*>(parser.currentEvent().bytes.data()), 4);
        text += std::to_string(parser.position()) + "/" + std::to_string(parser.remaining()) + "/" +
                std::to_string(parser.sysEx().manufacturerId) + "/";
        text.append(parser.sysEx().data.begin(), parser.sysEx().data.end());
        return text;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint32_t mask = data[0] & 1 ? uint32_t(data[0]) << 7 : 0;
    Run whole;
    whole.parser.setFilter(mask);
    whole.parser.parse(data + 1, size - 1, true);

    Run sliced;
    Run quiet;
    sliced.parser.setFilter(mask);
    quiet.parser.setFilter(mask);
    uint32_t seed = data[0];
    for (size_t at = 1; at < size;) {
        seed = seed * 1103515245u + 12345u;
        const size_t slice = std::min<size_t>(1 + (seed >> 16) % 17, size - at);
        sliced.parser.parse(data + at, slice, true);
        quiet.parser.parse(data + at, slice, false);
        at += slice;
    }
    if (sliced.seen != whole.seen || sliced.state() != whole.state() || !quiet.seen.empty() ||
        quiet.state() != whole.state()) {
        std::abort();
    }
    return 0;
}

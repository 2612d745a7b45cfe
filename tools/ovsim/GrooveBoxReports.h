#pragma once

// The input reports of a simulated Brakka MK2: the controls' state as report 0x01 (48 buttons in bytes 1-6, the
// encoder in the low nibble of byte 8, eight endless knobs as positions 0-999 in little-endian words from byte 9)
// and pad strikes as report 0x20 (two frames of sixteen pad words each, pad number in the top four bits, the
// 12-bit reading below, 1500 frames per second).

#include <cstdint>
#include <vector>

namespace OV::Tools {

class GrooveBoxReports {
public:
    static constexpr uint8_t kControlReport = 0x01;
    static constexpr uint8_t kPadReport = 0x20;
    static constexpr unsigned kButtons = 48;
    static constexpr unsigned kKnobs = 8;
    static constexpr unsigned kPads = 16;
    static constexpr unsigned kKnobPositions = 1000;
    static constexpr double kFramesPerSecond = 1500.0;

    // False for a button past the last.
    bool setButton(unsigned index, bool pressed);
    // The reports that turn the knob by `steps` positions (each at most 5 positions on), or none for a knob past
    // the last.
    std::vector<std::vector<uint8_t>> turnKnob(unsigned index, int steps);
    // The reports that turn the encoder by `steps` clicks, one a click.
    std::vector<std::vector<uint8_t>> turnEncoder(int steps);
    std::vector<uint8_t> controlReport() const;

    // Report 0x20 stream of one strike: two frames of rise, `holdFrames` frames at the level (1-4095), two frames
    // of release, then 60 ms of rest so the detector sees the pad released. None for a pad past the last.
    std::vector<std::vector<uint8_t>> strikePad(unsigned pad, unsigned level, unsigned holdFrames) const;

private:
    uint8_t m_buttons[6] = {};
    uint8_t m_encoder = 0;
    uint16_t m_knobs[kKnobs] = {};
};

} // namespace OV::Tools

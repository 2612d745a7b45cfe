#pragma once

// The input reports of a simulated unit's controls: the state of its buttons, encoder and endless knobs as report
// 0x01 in the model's layout (buttons as bits from a byte on, the encoder in the low nibble of one byte, the knobs
// as positions 0-999 in little-endian words); for the Brakka MK2 pad strikes as report 0x20 (two frames of
// sixteen pad words each, pad number in the top four bits, the 12-bit reading below, 1500 frames per second), for
// the groove boxes that send a pad list (MK3, Plus, Quill MK3) pad hits as report 0x02 entries (pad number; entry
// type in the high nibble and the reading's top four bits in the low one; the reading's low byte).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace OV::Tools {

// Where report 0x01 of a model carries its controls; byte numbers count the report id as byte 0.
struct ControlLayout {
    size_t reportLength = 0; // with the id
    unsigned buttons = 0;
    size_t buttonsByte = 1;
    size_t encoderByte = 0;
    size_t knobsByte = 0;
    size_t rootKeyByte = 0; // the keyboards: their root key, 48 (the C of the middle octave); 0 for none
    unsigned knobs = 8;
    bool padList = false; // pads as report 0x02 entries, not as report 0x20 frames
};

// The Brakka MK2: 48 buttons from byte 1, the encoder in byte 8, the knobs from byte 9, 25 bytes.
inline constexpr ControlLayout kBrakkaMK2Controls{25, 48, 1, 8, 9};
// The A keyboards: 37 buttons from byte 1, the knobs from byte 6, the encoder in byte 28, the root key in 29, 30
// bytes.
inline constexpr ControlLayout kDirixAControls{30, 37, 1, 28, 6, 29};
// The M keyboard: as the A with the encoder in byte 24 and the root key in 37, 38 bytes.
inline constexpr ControlLayout kDirixMControls{38, 37, 1, 24, 6, 37};
// The second-generation S keyboards: 70 buttons from byte 1, the knobs from byte 10, the encoder in byte 30, the
// root key in 31, 32 bytes.
inline constexpr ControlLayout kDirixMK2Controls{32, 70, 1, 30, 10, 31};

// The first-generation S keyboards: 37 buttons from byte 1, the encoder in byte 6, the knobs from byte 7, the root
// key in 37, 38 bytes.
inline constexpr ControlLayout kDirixMK1Controls{38, 37, 1, 6, 7, 37};
// The Brakka MK3 and Plus: 80 buttons from byte 1, the encoder in byte 11, the knobs from byte 12, 42 bytes; pads
// as a list.
inline constexpr ControlLayout kBrakkaMK3Controls{42, 80, 1, 11, 12, 0, 8, true};
// The Brakka Quill MK3: 41 buttons from byte 1, the encoder in byte 7, no knobs, 14 bytes; pads as a list.
inline constexpr ControlLayout kBrakkaQuillMK3Controls{14, 41, 1, 7, 0, 0, 0, true};

// The layout of a product's controls, none for a product without one.
std::optional<ControlLayout> controlLayoutOf(uint16_t productId);

class GrooveBoxReports {
public:
    static constexpr uint8_t kControlReport = 0x01;
    static constexpr uint8_t kPadReport = 0x20;
    static constexpr uint8_t kPadListReport = 0x02;
    static constexpr unsigned kKnobs = 8;
    static constexpr unsigned kPads = 16;
    static constexpr unsigned kKnobPositions = 1000;
    static constexpr double kFramesPerSecond = 1500.0;

    explicit GrooveBoxReports(const ControlLayout& layout = kBrakkaMK2Controls);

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
    // Report 0x02 with one hit-on entry at the level (1-4095), then one with its hit-off entry; none for a pad past
    // the last.
    std::vector<std::vector<uint8_t>> hitPad(unsigned pad, unsigned level) const;

    unsigned knobCount() const { return m_layout.knobs; }
    bool sendsPadList() const { return m_layout.padList; }

private:
    ControlLayout m_layout;
    std::vector<uint8_t> m_buttons;
    uint8_t m_encoder = 0;
    uint16_t m_knobs[kKnobs] = {};
};

} // namespace OV::Tools

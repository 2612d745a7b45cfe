#pragma once

// The A/M-series DAW message: SysEx tagged "DC" that the A and M keyboards read. A frame is F0, the maker's three
// manufacturer bytes, 00 00, "DC", the version bytes 01 00, command, first and second parameter, the text bytes as
// held, F7: 14 + n bytes. Beside it the surface sends control changes on MIDI channel 16.

#include <cstdint>
#include <string>
#include <vector>

namespace OV::DawRemote {

struct AMSysexMessage {
    uint8_t versionMajor = 1;
    uint8_t versionMinor = 0;
    uint8_t command = 0;
    uint8_t parameter1 = 0;
    uint8_t parameter2 = 0;
    std::string text;

    std::vector<uint8_t> toBytes() const;
};

namespace AMCommand {
inline constexpr uint8_t kSelectText = 0x40; // p1 1 when the select element has a display text, p2 channel
inline constexpr uint8_t kFocusText = 0x41;
inline constexpr uint8_t kSelect = 0x42;
inline constexpr uint8_t kMute = 0x43;
inline constexpr uint8_t kSolo = 0x44;
inline constexpr uint8_t kVolumeText = 0x46;
inline constexpr uint8_t kPanText = 0x47;
inline constexpr uint8_t kTrackName = 0x48;
} // namespace AMCommand

// Control changes on MIDI channel 16.
namespace AMControl {
inline constexpr uint8_t kStatus = 0xBF;
inline constexpr uint8_t kDeactivated = 2;
inline constexpr uint8_t kPlayLed = 16;
inline constexpr uint8_t kRecordLed = 18;
inline constexpr uint8_t kStopLed = 20;
inline constexpr uint8_t kLoopLed = 22;
inline constexpr uint8_t kMetronomeLed = 23;
inline constexpr uint8_t kCountInLed = 19;
inline constexpr uint8_t kAutoLed = 35;
inline constexpr uint8_t kMuteLed = 102;
inline constexpr uint8_t kSoloLed = 103;
inline constexpr uint8_t kVolume = 80; // + k
inline constexpr uint8_t kPan = 88;    // + k
// Sent in this order, one message each, on the first idle call after an activation.
inline constexpr uint8_t kStartSequence[6][2] = {{1, 3}, {32, 1}, {33, 1}, {34, 1}, {49, 0}, {24, 0}};
} // namespace AMControl

} // namespace OV::DawRemote

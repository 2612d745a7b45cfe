#pragma once

// The S-series DAW message: SysEx tagged "cuba" that the agent's DAW server reads. A frame is
// F0, the maker's three manufacturer bytes, "cuba", the id (16 bits, low byte first), the value (32 bits, two's
// complement, low byte first), the text bytes as held, F7: 15 + n bytes. Nothing is packed into 7-bit bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace OV::DawRemote {

struct DawSysexMessage {
    uint16_t id = 0;
    int32_t value = 0;
    std::string text;

    std::vector<uint8_t> toBytes() const;
};

// The message ids. Per-channel ids are the base plus the channel k (0-7) in the mixer bank.
namespace DawMessageId {
inline constexpr uint16_t kStart = 0;
inline constexpr uint16_t kStop = 1;
inline constexpr uint16_t kFocusText = 2;
inline constexpr uint16_t kPlayLed = 3; // through kAutoLed, in the order of the LED elements
inline constexpr uint16_t kRecordLed = 4;
inline constexpr uint16_t kStopLed = 5;
inline constexpr uint16_t kLoopLed = 6;
inline constexpr uint16_t kRewindLed = 7;
inline constexpr uint16_t kForwardLed = 8;
inline constexpr uint16_t kMetronomeLed = 9;
inline constexpr uint16_t kCountInLed = 10;
inline constexpr uint16_t kMuteLed = 11;
inline constexpr uint16_t kSoloLed = 12;
inline constexpr uint16_t kAutoLed = 13;
inline constexpr uint16_t kMuteLayer = 14;
inline constexpr uint16_t kSoloLayer = 15;
inline constexpr uint16_t kSelectText = 16; // + k: 127 when the select element has a display text, else 0
inline constexpr uint16_t kSelect = 24;
inline constexpr uint16_t kMute = 32;
inline constexpr uint16_t kSolo = 40;
inline constexpr uint16_t kTrackName = 48;
inline constexpr uint16_t kVolume = 56;
inline constexpr uint16_t kVolumeText = 64;
inline constexpr uint16_t kPan = 72;
inline constexpr uint16_t kMeterLeft = 80;
inline constexpr uint16_t kMeterRight = 88;
inline constexpr uint16_t kLast = 95;
} // namespace DawMessageId

} // namespace OV::DawRemote

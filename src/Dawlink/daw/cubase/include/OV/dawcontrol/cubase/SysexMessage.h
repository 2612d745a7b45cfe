#pragma once

// The remote plug-in's messages to the agent and the agent's answers on the keyboard's DAW port.
//
// Plug-in to agent, one SysEx frame per message: F0, the maker's three manufacturer bytes, the letters "cuba", the
// command (16 bits, low byte first), the value (32 bits, low byte first), the text bytes, F7. The agent answers
// with control changes on MIDI channel 16.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace OV::QHL2::SERVER {
class MIDIDevice;
}

namespace OV::dawcontrol::cubase {

struct SysexMessage {
    uint16_t command = 0;
    uint32_t value = 0; // the flag and meter commands read it signed, volume and pan unsigned
    std::string text;   // the bytes as received
};

// The frame's fixed part: F0, manufacturer, "cuba", command and value.
inline constexpr std::size_t kSysexHeaderSize = 14;
// Longer texts are not the plug-in's (names and value texts of a few dozen bytes).
inline constexpr std::size_t kMaxSysexTextSize = 1024;

// The message of a whole frame; none for anything else. A frame ends at its first F7: one that ends before its
// value is complete, has no end, or carries a text longer than kMaxSysexTextSize is refused, as is one whose
// manufacturer or letters differ. Bytes after the end are not looked at.
std::optional<SysexMessage> decodeSysexMessage(std::span<const uint8_t> bytes);

// The plug-in's channel for the agent's control changes (channel 16).
inline constexpr uint8_t kCubaseChannel = 15;

// One control change through the device's main port: status 0xB0 with the channel's low four bits, the number,
// the value's low seven bits. Nothing without a device.
void sendControlChange(QHL2::SERVER::MIDIDevice* device, uint8_t number, uint8_t value, uint8_t channel);

} // namespace OV::dawcontrol::cubase

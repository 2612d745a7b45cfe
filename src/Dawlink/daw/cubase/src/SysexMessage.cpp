/*
 * Decodes the plug-in's SysEx frames into command, value and text, and packs control changes for
 * the way back. A frame is eight fixed bytes, two of command, four of value, an optional text and
 * F7. Whatever does not fit this gives an empty result.
 */
#include "OV/dawcontrol/cubase/SysexMessage.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <array>
#include <cstring>

namespace OV::dawcontrol::cubase {

namespace {

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr std::size_t kCommandOffset = 8;

constexpr std::array<uint8_t, 8> kFrameStart = {kSysexStart,
                                                uint8_t(DeviceIds::kSysExManufacturerId >> 16),
                                                uint8_t(DeviceIds::kSysExManufacturerId >> 8),
                                                uint8_t(DeviceIds::kSysExManufacturerId),
                                                'c',
                                                'u',
                                                'b',
                                                'a'};

} // namespace

std::optional<SysexMessage> decodeSysexMessage(std::span<const uint8_t> bytes) {
    // The size test comes first: it makes both the eight-byte compare and the later read of the
    // first text byte valid.
    if (bytes.size() <= kSysexHeaderSize || std::memcmp(bytes.data(), kFrameStart.data(), kFrameStart.size()) != 0)
        return std::nullopt;
    // The fixed bytes hold no F7: an end inside the command or the value cuts the frame short.
    const uint8_t* const words = bytes.data() + kCommandOffset;
    // Since F7 ends a frame wherever it stands, a value of 247 cannot be carried, while 0xFFFFFFFF
    // can.
    for (std::size_t at = 0; at < kSysexHeaderSize - kCommandOffset; ++at)
        if (words[at] == kSysexEnd)
            return std::nullopt;
    const uint8_t* const textStart = bytes.data() + kSysexHeaderSize;
    const std::size_t rest = bytes.size() - kSysexHeaderSize;
    // Most frames carry no text: their end follows the value at once.
    const auto* const end =
        *textStart == kSysexEnd ? textStart : static_cast<const uint8_t*>(std::memchr(textStart, kSysexEnd, rest));
    if (end == nullptr || std::size_t(end - textStart) > kMaxSysexTextSize)
        return std::nullopt; // cut off, or a text no plug-in sends
    std::optional<SysexMessage> message(std::in_place);
    message->command = uint16_t(words[0] | words[1] << 8);
    // The low byte comes first, so AC 0D 00 00 is 3500. Widening before the shift keeps a high top
    // byte out of the sign bit of int.
    message->value = uint32_t(words[2]) | uint32_t(words[3]) << 8 | uint32_t(words[4]) << 16 | uint32_t(words[5]) << 24;
    if (end != textStart)
        message->text.assign(textStart, end);
    return message;
}

// Channels count from 0: 15 gives the status byte BF. Without a device nothing is sent. The number
// goes out unmasked, so it has to be below 128 already.
void sendControlChange(QHL2::SERVER::MIDIDevice* device, uint8_t number, uint8_t value, uint8_t channel) {
    if (device == nullptr)
        return;
    constexpr uint8_t kKind = 2;
    constexpr uint8_t kLength = 3;
    const std::array<uint8_t, 5> packet = {kKind, kLength, uint8_t(0xB0 | (channel & 0x0F)), number,
                                           uint8_t(value & 0x7F)};
    device->send(QHL2::SERVER::MIDIDevice::kMainPort, packet);
}

} // namespace OV::dawcontrol::cubase

#include "OV/dawcontrol/cubase/SysexMessage.h"

#include "OV/DeviceIds.h"
#include "midi/MIDIDevice.h"

#include <algorithm>
#include <array>

namespace OV::dawcontrol::cubase {

namespace {

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr std::size_t kCommandOffset = 8;
constexpr std::size_t kValueOffset = 10;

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
    if (bytes.size() <= kSysexHeaderSize || !std::equal(kFrameStart.begin(), kFrameStart.end(), bytes.begin()))
        return std::nullopt;
    const auto end = std::find(bytes.begin() + 1, bytes.end(), kSysexEnd);
    if (end == bytes.end())
        return std::nullopt; // cut off
    const auto textStart = bytes.begin() + kSysexHeaderSize;
    if (end < textStart || std::size_t(end - textStart) > kMaxSysexTextSize)
        return std::nullopt; // ended inside the command or the value, or a text no plug-in sends
    SysexMessage message;
    message.command = uint16_t(bytes[kCommandOffset] | bytes[kCommandOffset + 1] << 8);
    message.value = uint32_t(bytes[kValueOffset]) | uint32_t(bytes[kValueOffset + 1]) << 8 |
        uint32_t(bytes[kValueOffset + 2]) << 16 | uint32_t(bytes[kValueOffset + 3]) << 24;
    message.text.assign(textStart, end);
    return message;
}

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

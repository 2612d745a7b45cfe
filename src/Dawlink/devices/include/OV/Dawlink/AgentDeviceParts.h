#pragma once

// What the agent's keyboard and groove-box device classes share: the user data block they keep in feature report
// 0xD0, the pedal command report, the pedal mode change, and the level-1 change trace.

#include "OV/QHL2/SERVER/devices/HIDDevice.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace OV::QHL2 {

// The 32 bytes after the id of feature report 0xD0: a little-endian id in bytes 0-3 (the family's product id in
// the high 16 bits, byte 1 zero, byte 0 the data version), then the model's settings; the bytes a model does not
// use are written back as read. The caller holds the device's user-data mutex around every call.
class UserDataBlock {
public:
    static constexpr uint8_t kReportId = 0xD0;
    static constexpr size_t kSize = 32;
    using Bytes = std::array<uint8_t, kSize>;

    struct Rules {
        // The version a write gives a block of another family or of a lower version; a kept version above it is
        // written back unchanged.
        uint8_t writtenVersion = 1;
        // The trace level of a failed read: 1 on the model's channel, 2 (a warning) whatever the channels.
        int readFailureLevel = 1;
    };

    // channel: the model's trace channel.
    UserDataBlock(uint16_t familyProduct, const char* channel, Rules rules);
    UserDataBlock(uint16_t familyProduct, const char* channel) : UserDataBlock(familyProduct, channel, Rules{}) {}

    // Reads the report. The family's id (any version) makes its bytes the kept ones and answers them; a failed or
    // short read and a foreign id answer nothing (a foreign id is traced, an erased block, id bytes FF FF, not).
    // Only a family block or an erased one allows the writes that follow.
    const Bytes* read(HIDDevice& device);
    // The kept bytes with the family id (the written version unless the kept one is higher) and the settings put
    // in, written unless they equal the kept bytes. Nothing is written before a read allowed it: the bytes kept
    // "as read" would be 0xFF over what the device holds.
    bool write(HIDDevice& device, const std::function<void(Bytes&)>& putSettings);
    // Back to nothing read (every byte 0xFF, writes refused): at every open.
    void clear();
    const Bytes& bytes() const { return m_bytes; }

private:
    uint32_t familyId() const { return uint32_t(m_familyProduct) << 16; }

    uint16_t m_familyProduct;
    const char* m_channel;
    Rules m_rules;
    Bytes m_bytes{};
    bool m_writable = false;
};

// The 33-byte command report F4 command, the argument bytes, zeros after.
bool sendCommandReport(HIDDevice& device, std::initializer_list<uint8_t> commandAndArguments);
// The 33-byte command report F4 22 pedal 03 config, zeros after.
bool sendPedalReport(HIDDevice& device, uint8_t pedal, uint8_t config);
// A pedal mode (bits 0-1) from a value: a value whose bits 0-1 are 0 leaves it; answers whether it changed.
bool replacePedalMode(std::atomic<uint8_t>& config, uint32_t value);
// Trace of one level-1 line with an int on a channel, when it is enabled.
void traceChange(const char* channel, const char* format, int value);

} // namespace OV::QHL2

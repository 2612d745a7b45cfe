#pragma once

// MIDI to a device's MIDI port as output packets (the packet flag byte, the number of data bytes, up to 61 data
// bytes): messages are appended whole, a packet that reaches 61 bytes goes out at once, the rest at the end.

#include "OV/QHL2/Message.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace OV::QHL2::SERVER {

// Bytes of a message by its status byte: 3 for 0x8n, 0x9n, 0xAn, 0xBn, 0xEn and 0xF2; 2 for 0xCn, 0xDn, 0xF1 and
// 0xF3; 1 for everything else (0xF0 and 0xF6-0xFF among them).
uint32_t midiMessageLength(uint8_t status);

class MidiPacketWriter {
public:
    static constexpr std::size_t kMaxData = 61;
    using Send = std::function<void(std::span<const uint8_t> packet)>;

    MidiPacketWriter(uint8_t flag, Send send) : m_send(std::move(send)) { m_packet[0] = flag; }
    ~MidiPacketWriter() { flush(); }
    MidiPacketWriter(const MidiPacketWriter&) = delete;
    MidiPacketWriter& operator=(const MidiPacketWriter&) = delete;

    void append(uint8_t byte);
    // The message's midiMessageLength bytes, status in the low byte of the word.
    void appendWord(uint32_t word);
    // 0xF0, the manufacturer id, the data and the closing 0xF7; false (nothing appended) for an invalid id.
    bool appendSysEx(const SysExRecord& sysex);
    // Sends what is collected, if anything.
    void flush();

private:
    Send m_send;
    std::array<uint8_t, 2 + kMaxData> m_packet{};
    std::size_t m_count = 0;
};

} // namespace OV::QHL2::SERVER

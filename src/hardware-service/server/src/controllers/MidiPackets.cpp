#include "controllers/MidiPackets.h"

#include <vector>

namespace OV::QHL2::SERVER {

uint32_t midiMessageLength(uint8_t status) {
    switch (status >= 0xF0 ? status : uint8_t(status & 0xF0)) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
    case 0xF2:
        return 3;
    case 0xC0:
    case 0xD0:
    case 0xF1:
    case 0xF3:
        return 2;
    default:
        return 1;
    }
}

void MidiPacketWriter::append(uint8_t byte) {
    m_packet[2 + m_count++] = byte;
    if (m_count == kMaxData) {
        flush();
    }
}

void MidiPacketWriter::appendWord(uint32_t word) {
    const uint32_t length = midiMessageLength(uint8_t(word));
    for (uint32_t i = 0; i < length; ++i) {
        append(uint8_t(word >> (8 * i)));
    }
}

bool MidiPacketWriter::appendSysEx(const SysExRecord& sysex) {
    SysExWriter writer(sysex);
    const std::size_t header = writer.headerLength();
    if (header == 0) {
        return false;
    }
    std::vector<uint8_t> bytes(header + sysex.data.size());
    writer.write(bytes.data(), header);
    if (!sysex.data.empty()) {
        writer.write(bytes.data() + header, sysex.data.size());
    }
    for (uint8_t byte : bytes) {
        append(byte);
    }
    if (sysex.data.empty() || sysex.data.back() != 0xF7) {
        append(0xF7);
    }
    return true;
}

void MidiPacketWriter::flush() {
    if (m_count == 0) {
        return;
    }
    m_packet[1] = uint8_t(m_count);
    m_send(std::span<const uint8_t>(m_packet.data(), 2 + m_count));
    m_count = 0;
}

} // namespace OV::QHL2::SERVER

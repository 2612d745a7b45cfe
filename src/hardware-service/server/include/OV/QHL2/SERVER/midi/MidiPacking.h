#pragma once

// Packing of MIDI bytes into the packets the MIDI outputs take (MidiPacketFrame: a flag byte, a count byte, up to 61
// MIDI bytes): a client's 'MS' word list with its system-exclusive runs, short messages and system-exclusive
// blocks. One fixed packet buffer per call; nothing is allocated per message.

#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::QHL2::SERVER {

// The number of bytes of a MIDI message that starts with status: 3 for note off/on, poly pressure, control change,
// pitch bend and song position; 2 for program change, channel pressure, time code and song select; 1 otherwise
// (including 0xF0 and 0xF6-0xFF, and data bytes).
constexpr uint32_t midiMessageLength(uint8_t status) {
    const uint8_t kind = status >= 0xF0 ? status : uint8_t(status & 0xF0);
    switch (kind) {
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

// Byte k of a MIDI word (bits 8k..8k+7).
constexpr uint8_t midiWordByte(uint32_t word, uint32_t k) {
    return uint8_t(word >> (8 * k));
}

// Fills one packet and hands it to send (a callable taking std::span<const uint8_t>) whenever it reaches 61 bytes,
// and at flush when it holds any.
template <class Send> class MidiPacketWriter {
public:
    MidiPacketWriter(uint8_t flags, Send& send) : m_send(send) { m_packet[MidiPacketFrame::kValueOffset] = flags; }

    void append(uint8_t byte) {
        m_packet[MidiPacketFrame::kBytesOffset + m_count++] = byte;
        if (m_count == MidiPacketFrame::kMaxCount) {
            flush();
        }
    }
    // The first count bytes of a word, low byte first (count at most 4).
    void appendWord(uint32_t word, uint32_t count) {
        for (uint32_t k = 0; k < count && k < 4; ++k) {
            append(midiWordByte(word, k));
        }
    }
    void flush() {
        if (m_count == 0) {
            return;
        }
        m_packet[MidiPacketFrame::kCountOffset] = uint8_t(m_count);
        m_send(std::span<const uint8_t>(m_packet.data(), MidiPacketFrame::kBytesOffset + m_count));
        m_count = 0;
    }

private:
    Send& m_send;
    std::array<uint8_t, MidiPacketFrame::kMaxSize> m_packet{};
    uint32_t m_count = 0;
};

// Packs a client's MIDI word list: short messages by their status byte, and system-exclusive runs (a start word
// with 0xF0 and the manufacturer id, a length word, then the data bytes four to a word, closed with 0xF7 — a length
// of 0 closes the run at once with 0xF7). Sends every full packet and the last one.
// wordAt(i) answers word i of count.
template <class WordAt, class Send> void packMidiWords(size_t count, WordAt wordAt, uint8_t flags, Send& send) {
    enum class State { Messages, SysExLength, SysExData };
    MidiPacketWriter<Send> packet(flags, send);
    State state = State::Messages;
    uint32_t remaining = 0; // system-exclusive data bytes still to come
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = wordAt(i);
        switch (state) {
        case State::SysExLength:
            remaining = word;
            if (remaining == 0) {
                packet.append(0xF7); // an empty run still ends with its closing byte
                state = State::Messages;
            } else {
                state = State::SysExData;
            }
            break;
        case State::SysExData:
            if (remaining > 4) {
                packet.appendWord(word, 4);
                remaining -= 4;
            } else {
                packet.appendWord(word, remaining);
                packet.append(0xF7);
                state = State::Messages;
            }
            break;
        case State::Messages:
            if (midiWordByte(word, 0) == 0xF0) {
                packet.appendWord(word, midiWordByte(word, 1) != 0 ? 2 : 4);
                state = State::SysExLength;
            } else {
                packet.appendWord(word, midiMessageLength(midiWordByte(word, 0)));
            }
            break;
        }
    }
    packet.flush();
}

template <class Send> void packMidiWords(std::span<const uint32_t> words, uint8_t flags, Send& send) {
    packMidiWords(
        words.size(), [words](size_t i) { return words[i]; }, flags, send);
}

} // namespace OV::QHL2::SERVER

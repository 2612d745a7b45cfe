#pragma once

// USB-MIDI event packets (4 bytes: cable number << 4 | code index number, then up to three MIDI bytes): the MIDI
// byte count of an incoming packet, and the conversion of a MIDI byte stream into packets for the keyboard.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace OV::Drivers::USBMidi {

inline constexpr size_t kPacketSize = 4;

// MIDI bytes an incoming packet carries by its code index number (low nibble of byte 0); 0 for CIN 0 and 1, which
// end the buffer.
inline constexpr uint8_t midiInByteCount(uint8_t packetByte0) {
    switch (packetByte0 & 0x0F) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 6:
    case 12:
    case 13:
        return 2;
    case 5:
    case 15:
        return 1;
    default:
        return 3;
    }
}

// Hands each packet of a MIDI IN transfer to deliver (cable, MIDI bytes), in order. A transfer whose length is not a
// non-zero multiple of 4 is ignored whole; a packet with CIN 0 or 1 ends it.
template <class Deliver> inline void forEachMidiInPacket(std::span<const uint8_t> data, Deliver&& deliver) {
    if (data.empty() || data.size() % kPacketSize != 0) {
        return;
    }
    for (size_t at = 0; at < data.size(); at += kPacketSize) {
        const uint8_t count = midiInByteCount(data[at]);
        if (count == 0) {
            return;
        }
        deliver(uint8_t(data[at] >> 4), data.subspan(at + 1, count));
    }
}

// Converts MIDI bytes into USB-MIDI packets and hands them to a writer in groups of at most packetsPerWrite.
//
// Complete messages become one packet each; real-time bytes (0xF8-0xFF) a one-byte packet of their own, also
// inside a system-exclusive message, where they go out before the packet they interrupt. Input that cannot make a
// whole packet yet (a trailing message without all its data bytes, one or two bytes of a system-exclusive message
// that stays open) is left unconsumed for the next call; no packet is made for it. Data bytes where a status byte
// is expected (running status) are dropped, counted as consumed, and end the conversion.
class MidiOutPacker {
public:
    enum class Stop {
        EndOfInput,    // everything was consumed, or the rest waits for more input
        RunningStatus, // data bytes without a status byte were dropped
        WriteRefused,  // the writer refused a group: consumed ends before its first packet
    };
    struct Result {
        size_t consumed = 0;
        Stop stop = Stop::EndOfInput;
    };
    // Writes packets (4 bytes each); false when the write was refused.
    using Writer = std::function<bool(std::span<const uint8_t> packets)>;

    static constexpr size_t kMaxPacketsPerWrite = 128;

    // sysExOpen is the caller's state: whether a system-exclusive message is open; it survives between calls.
    static Result convert(uint8_t cable, std::span<const uint8_t> bytes, bool& sysExOpen, size_t packetsPerWrite,
                          const Writer& writer);
};

} // namespace OV::Drivers::USBMidi

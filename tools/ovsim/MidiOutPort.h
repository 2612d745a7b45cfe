#pragma once

// The MIDI a host sends to a simulated device's MIDI function (driver packets: a value byte, the byte count, the
// bytes), offered as a port on the process's MIDI bus (the ALSA sequencer, else the loopback bus), one message a
// frame, so that a MIDI monitor can show it. What other programs send into the port reaches the input callback.

#include "platform/midi/MidiBus.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace OV::Tools {

// Splits a byte stream into whole MIDI messages (running status followed, system-exclusive messages to their end).
std::vector<std::vector<uint8_t>> splitMidiMessages(std::span<const uint8_t> bytes);

class MidiOutPort {
public:
    static constexpr const char* kBus = "ovsim";

    // Adds the port and takes it; error() tells whether that worked. The input callback runs on the bus's thread.
    MidiOutPort(const std::string& name, Platform::MidiBus::InputCallback input);
    ~MidiOutPort();
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    int error() const { return m_error; }
    // One driver packet: byte 1 the count, the MIDI bytes from byte 2 (read only within the packet).
    void sendPacket(std::span<const uint8_t> packet);

private:
    Platform::MidiBus& m_bus;
    int m_index = -1;
    Platform::MidiBus::Handle m_handle = 0;
    int m_error = 0;
    uint8_t m_runningStatus = 0;
};

} // namespace OV::Tools

#pragma once

// The bound output port of a remote device, offered on a MIDI bus (bus "remotehost", the port's name), so that a
// MIDI monitor shows what the surface writes: one MIDI message per send, SysEx whole.

#include "platform/midi/MidiBus.h"

#include <cstdint>
#include <string>

namespace OV::RemoteHost {

class MidiOutputPort {
public:
    static constexpr const char* kBus = "remotehost";

    MidiOutputPort(Platform::MidiBus& bus, const std::string& name);
    ~MidiOutputPort();
    MidiOutputPort(const MidiOutputPort&) = delete;
    MidiOutputPort& operator=(const MidiOutputPort&) = delete;

    // 0 when the port is offered, else the bus's error number.
    int error() const { return m_error; }
    std::string errorText() const { return m_bus.errorString(m_error); }
    int index() const { return m_index; }
    const std::string& name() const { return m_name; }
    void send(const uint8_t* bytes, size_t count);

private:
    Platform::MidiBus& m_bus;
    std::string m_name;
    int m_index = -1;
    Platform::MidiBus::Handle m_handle = 0;
    int m_error = 0;
};

} // namespace OV::RemoteHost

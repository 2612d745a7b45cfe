#include "remotehost/MidiOutputPort.h"

namespace OV::RemoteHost {

MidiOutputPort::MidiOutputPort(Platform::MidiBus& bus, const std::string& name) : m_bus(bus), m_name(name) {
    m_error = m_bus.addPort(kBus, name, name, m_index);
    if (m_error == 0) {
        // The surfaces read no MIDI: what arrives at the port is not theirs.
        m_error = m_bus.connect(
            kBus, m_index, 0, [](const uint8_t*, size_t) {}, m_handle);
    }
}

MidiOutputPort::~MidiOutputPort() {
    if (m_handle != 0) {
        m_bus.disconnect(m_handle, 0);
    }
    if (m_index >= 0) {
        m_bus.removePort(kBus, m_index);
    }
}

void MidiOutputPort::send(const uint8_t* bytes, size_t count) {
    if (m_handle != 0 && bytes != nullptr && count > 0) {
        m_bus.send(m_handle, bytes, count);
    }
}

} // namespace OV::RemoteHost

#include "remotehost/MidiOutputPort.h"

namespace OV::RemoteHost {

MidiOutputPort::MidiOutputPort(Platform::MidiBus& bus, const std::string& name) : m_bus(bus), m_name(name) {
    // The surfaces read no MIDI: what arrives at the port is not theirs.
    const auto port = m_bus.addSendingPort(kBus, name);
    if (!port) {
        m_error = port.error().errorNumber();
        return;
    }
    m_index = port->index;
    m_handle = port->handle;
}

MidiOutputPort::~MidiOutputPort() {
    // Closing goes on whatever the bus answers: the port is given up either way.
    if (m_handle != 0) {
        static_cast<void>(m_bus.disconnect(m_handle, 0));
    }
    if (m_index >= 0) {
        static_cast<void>(m_bus.removePort(kBus, m_index));
    }
}

void MidiOutputPort::send(const uint8_t* bytes, size_t count) {
    if (m_handle != 0 && bytes != nullptr && count > 0) {
        static_cast<void>(m_bus.send(m_handle, bytes, count)); // a port nobody reads drops it
    }
}

} // namespace OV::RemoteHost

#include "remotehost/MidiOutputPort.h"

namespace OV::RemoteHost {

MidiOutputPort::MidiOutputPort(Platform::MidiBus& bus, const std::string& name) : m_bus(bus), m_name(name) {
    const GP::Expected<int> added = m_bus.addPort(kBus, name, name);
    if (!added) {
        m_error = added.error().errorNumber();
        return;
    }
    m_index = *added;
        // The surfaces read no MIDI: what arrives at the port is not theirs.
    const GP::Expected<Platform::MidiBus::Handle> connected = m_bus.connect(kBus, m_index, 0, [](const uint8_t*, size_t) {});
    if (!connected) {
        m_error = connected.error().errorNumber();
        return;
    }
    m_handle = *connected;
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

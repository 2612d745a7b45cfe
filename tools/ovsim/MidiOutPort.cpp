#include "MidiOutPort.h"

#include <algorithm>

namespace OV::Tools {

namespace {

// Data bytes that follow a status byte; -1 for a system-exclusive message (up to 0xF7).
int dataBytes(uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        break;
    default:
        return 2;
    }
    switch (status) {
    case 0xF0:
        return -1;
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

} // namespace

std::vector<std::vector<uint8_t>> splitMidiMessages(std::span<const uint8_t> bytes) {
    std::vector<std::vector<uint8_t>> messages;
    uint8_t running = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t status = bytes[i];
        if (status < 0x80) {
            if (running == 0) {
                ++i; // a data byte without a status: dropped
                continue;
            }
            status = running;
        } else {
            ++i;
        }
        std::vector<uint8_t> message{status};
        const int count = dataBytes(status);
        if (count < 0) {
            while (i < bytes.size() && bytes[i] != 0xF7) {
                message.push_back(bytes[i++]);
            }
            if (i < bytes.size()) {
                message.push_back(bytes[i++]);
            }
            running = 0;
        } else {
            for (int n = 0; n < count && i < bytes.size() && bytes[i] < 0x80; ++n) {
                message.push_back(bytes[i++]);
            }
            if (status < 0xF0) {
                running = status;
            } else if (status < 0xF8) {
                running = 0;
            }
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

MidiOutPort::MidiOutPort(const std::string& name, Platform::MidiBus::InputCallback input)
    : m_bus(Platform::processMidiBus()) {
    const auto index = m_bus.addPort(kBus, name, name);
    if (!index) {
        m_error = index.error().errorNumber();
        return;
    }
    m_index = *index;
    const auto handle = m_bus.connect(kBus, m_index, 0, std::move(input));
    if (!handle) {
        m_error = handle.error().errorNumber();
        return; // the destructor removes the port
    }
    m_handle = *handle;
}

MidiOutPort::~MidiOutPort() {
    // Closing goes on whatever the bus answers: the port is given up either way.
    if (m_handle != 0) {
        static_cast<void>(m_bus.disconnect(m_handle, 0));
    }
    if (m_index >= 0) {
        static_cast<void>(m_bus.removePort(kBus, m_index));
    }
}

void MidiOutPort::sendPacket(std::span<const uint8_t> packet) {
    if (m_handle == 0 || packet.size() < 2) {
        return;
    }
    const size_t count = std::min<size_t>(packet[1], packet.size() - 2);
    for (const auto& message : splitMidiMessages(packet.subspan(2, count))) {
        static_cast<void>(m_bus.send(m_handle, message.data(), message.size())); // a port nobody reads drops it
    }
}

} // namespace OV::Tools

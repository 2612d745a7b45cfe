/*
 * Validates MIDI packet framing and hands device input to one replaceable callback, with a mutex
 * ordering replacement against delivery.
 */
#include "midi/MIDIDevice.h"

namespace OV::QHL2::SERVER {

std::size_t MidiPacketFrame::checkedLength(std::span<const uint8_t> packet) {
    if (packet.size() < kBytesOffset) {
        return 0;
    }
    const uint32_t count = packet[kCountOffset];
    // Rejects a count whose bytes are not all present; surplus bytes after them are tolerated and
    // left out of the returned length.
    if (count > kMaxCount || packet.size() < kBytesOffset + count) {
        return 0;
    }
    return kBytesOffset + count;
}

MIDIDevice::~MIDIDevice() = default;

bool MIDIDevice::isOpenOn(const std::string& path) const {
    return isOpen() && portName() == std::wstring(path.begin(), path.end());
}

void MIDIDevice::setInputCallback(InputCallback callback) {
    std::lock_guard lock(m_callbackMutex);
    m_inputCallback = std::move(callback);
}

bool MIDIDevice::deliverInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestampNs) {
    // Held during the callback, so replacing it from another thread waits for a running delivery
    // to finish.
    std::lock_guard lock(m_callbackMutex);
    if (!m_inputCallback) {
        return false;
    }
    m_inputCallback(port, cable, bytes, count, timestampNs);
    return true;
}

} // namespace OV::QHL2::SERVER

#include "midi/OSMIDIDevice.h"

#include "core/ServerTrace.h"
#include "devices/CompanionInterfaces.h"
#include "devices/OVUCDevice.h"

#include "OV/QHL2/DeviceCatalog.h"
#include "platform/devices/DriverControlCodes.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kTraceCategory = "MIDIDevice";

// The payload of a MIDI driver event: the port byte at 0 (byte 12 of the record), the count at 1, the bytes from 2.
struct MidiEventPayload {
    static constexpr std::size_t kCableOffset = 0;
    static constexpr std::size_t kCountOffset = 1;
    static constexpr std::size_t kBytesOffset = 2;
};

} // namespace

class OSMIDIDevice::OSImpl {
public:
    explicit OSImpl(OSMIDIDevice& owner) : m_owner(owner) {}
    OSMIDIDevice& m_owner;
    OVUCDevice m_device;
};

OSMIDIDevice::OSMIDIDevice() : m_impl(std::make_unique<OSImpl>(*this)) {
    m_impl->m_device.setDriverEventCallback([this](const WinDriverEvent& event) { onMIDIInput(event); });
}

OSMIDIDevice::~OSMIDIDevice() {
    close();
    // The event thread is gone before the callback's target.
    m_impl->m_device.setDriverEventCallback(nullptr);
}

bool OSMIDIDevice::open(const USBDeviceInfo& identity) {
    bool opened = false;
    if (identity.vendorId != 0 && identity.productId != 0) {
        if (const InterfaceDescriptor* record = findCatalogRecord(identity.vendorId, identity.productId, kVendorUSB)) {
            openMIDICompanion(m_impl->m_device, *record, identity.serialNumber);
            if (m_impl->m_device.isOpened()) {
                opened = m_impl->m_device.startEventReading();
            } else {
                serverTrace(kTraceInfo, kTraceCategory, "%s: Failed to connect to %s - %s\n", identity.product.c_str(),
                            identity.serialNumber.c_str());
            }
        }
    }
    setOpen(opened);
    return opened;
}

void OSMIDIDevice::close() {
    setOpen(false);
    m_impl->m_device.close();
}

std::wstring OSMIDIDevice::portName() const {
    const std::string& path = m_impl->m_device.path();
    return std::wstring(path.begin(), path.end());
}

void OSMIDIDevice::send(uint8_t port, std::span<const uint8_t> packet) {
    const std::size_t length = MidiPacketFrame::checkedLength(packet);
    if (!isOpen() || length == 0) {
        return;
    }
    const uint32_t code = port == kMainPort ? Platform::DriverCode::kMidiOut : Platform::DriverCode::kMidiOutSecond;
    m_impl->m_device.deviceIoControl(code, packet.data(), uint32_t(length), nullptr, 0, nullptr);
}

void OSMIDIDevice::onMIDIInput(const WinDriverEvent& event) {
    const uint8_t type = event.type();
    if (type != kEventMidiInMain && type != kEventMidiInSecond) {
        return;
    }
    const std::span<const uint8_t> payload = event.payload();
    if (payload.size() < MidiEventPayload::kBytesOffset) {
        return;
    }
    // A count beyond the record delivers the bytes that are there.
    const uint32_t count = std::min<uint32_t>(payload[MidiEventPayload::kCountOffset],
                                              uint32_t(payload.size() - MidiEventPayload::kBytesOffset));
    // The driver stamps its events with the monotonic clock in nanoseconds.
    deliverInput(type == kEventMidiInMain ? kMainPort : kSecondPort, payload[MidiEventPayload::kCableOffset],
                 payload.data() + MidiEventPayload::kBytesOffset, count, event.timestamp());
}

} // namespace OV::QHL2::SERVER

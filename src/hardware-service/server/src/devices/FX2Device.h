#pragma once

// Devices on the maker's FX2 driver: the firmware's information record read at open, vendor commands, MIDI,
// device memory in 32-byte blocks, and an event thread that turns the driver's queued events into callbacks.

#include "devices/USBDevice.h"

#include <cstdint>
#include <functional>
#include <span>

namespace OV::QHL2 {

namespace MIDI {
// The first and second kind of MIDI port of a device.
enum PortType : uint32_t {
    kFirstPort = 1,
    kSecondPort = 2,
};
} // namespace MIDI

// MIDI carried in the FX2 driver's events and sends: byte 0 the port (cable) index, byte 1 the MIDI byte count,
// then the MIDI bytes. A view over bytes held elsewhere; the count it answers never runs past them.
class USBMidiBuffer {
public:
    static constexpr size_t kPortOffset = 0;
    static constexpr size_t kCountOffset = 1;
    static constexpr size_t kMidiOffset = 2;

    explicit USBMidiBuffer(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t port() const { return m_bytes.size() > kPortOffset ? m_bytes[kPortOffset] : 0; }
    // The count byte as it stands.
    uint8_t declaredCount() const { return m_bytes.size() > kCountOffset ? m_bytes[kCountOffset] : 0; }
    // The MIDI bytes, bounded by what the buffer holds.
    std::span<const uint8_t> midi() const;
    std::span<const uint8_t> bytes() const { return m_bytes; }

private:
    std::span<const uint8_t> m_bytes;
};

class FX2Device : public USBDevice {
public:
    // Event data (the payload after its type byte), its length and its time (nanoseconds).
    using EventCallback = std::function<void(const uint8_t* data, size_t length, int64_t timestamp)>;
    using MIDIInputCallback =
        std::function<void(MIDI::PortType port, const USBMidiBuffer& buffer, int64_t timestamp, bool flag)>;

    class OSImpl;

    static constexpr size_t kMaxVendorData = 512;
    static constexpr size_t kBlockSize = 32;
    static constexpr uint8_t kMaxMidiCount = 61;

    FX2Device();
    ~FX2Device() override;

    bool subscribeToEvents();
    bool vendorCommand(const uint8_t* data, size_t size);
    bool vendorCommand5(const uint8_t* data, size_t size);
    bool vendorCommand14(uint8_t value);
    bool vendorCommand15(const uint8_t* data32);
    // size / 32 blocks from the first index; false unsent when size is not a multiple of 32 or the blocks run
    // past index 255.
    bool writeBlock(uint8_t firstIndex, const uint8_t* data, size_t size);
    bool readBlock(uint8_t firstIndex, uint8_t* destination, size_t size);
    bool sendMIDI(MIDI::PortType port, const USBMidiBuffer& buffer);

    void setEventCallback2(EventCallback callback) { m_callback2 = std::move(callback); }
    void setEventCallback3(EventCallback callback) { m_callback3 = std::move(callback); }
    void setEventCallback4(EventCallback callback) { m_callback4 = std::move(callback); }
    void setEventCallbackE0(EventCallback callback) { m_callbackE0 = std::move(callback); }
    void setMIDIInputCallback(MIDIInputCallback callback) { m_midiCallback = std::move(callback); }
    void setEventParameterA(uint8_t value) { m_parameterA = value; }
    void setEventParameterB(uint8_t value) { m_parameterB = value; }

    uint16_t revision() const { return m_revision; }
    bool supportsParameterA() const { return m_supportsA; }
    bool supportsParameterB() const { return m_supportsB; }

    // Hands one event payload (type byte first) to its callback.
    void dispatch(const uint8_t* payload, size_t length, uint64_t rawTimestamp);

private:
    friend class OSImpl;
    bool sendVendor(uint8_t command, const uint8_t* data, size_t size);
    void eventThread();

    uint16_t m_revision = 0;
    bool m_supportsA = false;
    bool m_supportsB = false;
    uint8_t m_parameterA = 2;
    uint8_t m_parameterB = 5;
    uint8_t m_information[8] = {}; // bytes 6-13 of the information record, pairs 8-9, 10-11, 12-13 swapped
    EventCallback m_callback2;
    EventCallback m_callback3;
    EventCallback m_callback4;
    EventCallback m_callbackE0;
    MIDIInputCallback m_midiCallback;
};

class FX2Device::OSImpl : public USBDevice::OSImpl {
public:
    explicit OSImpl(FX2Device& owner);
    // Opens the handle and reads the information record; true whenever the handle opened.
    bool open(const std::string& path) override;

private:
    FX2Device& m_fx2Owner;
};

// Nanoseconds from a driver's raw time stamp (a counter of the given frequency).
int64_t timestampFromCounter(uint64_t counter, uint64_t frequency);

} // namespace OV::QHL2

#pragma once

// Where a controller model's MIDI goes and comes from: the controller's own MIDI function (OSMIDIDevice) or a port
// on the virtual MIDI bus (BMIDIDevice). The model sets the input callback, opens the device when its controller
// is added and sends MIDI packets through it.

#include "OV/QHL2/SERVER/devices/USBDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

namespace OV::QHL2::SERVER {

// The buffer handed to send: byte 0 a value of the caller's (passed through), byte 1 the count of MIDI bytes (at
// most 61), then the MIDI bytes; count + 2 bytes in all.
struct MidiPacketFrame {
    static constexpr std::size_t kValueOffset = 0;
    static constexpr std::size_t kCountOffset = 1;
    static constexpr std::size_t kBytesOffset = 2;
    static constexpr uint32_t kMaxCount = 61;
    static constexpr std::size_t kMaxSize = kBytesOffset + kMaxCount;

    // The packet's length (count + 2), or 0 when the buffer is shorter than two bytes, the count is above 61 or
    // the buffer ends before the count's bytes.
    static std::size_t checkedLength(std::span<const uint8_t> packet);
};

class MIDIDevice {
public:
    // Port 1 is the controller's main MIDI port; port 2 its second port, or the virtual port's input direction.
    static constexpr uint8_t kMainPort = 1;
    static constexpr uint8_t kSecondPort = 2;

    // (port, the cable or flag byte, the MIDI bytes, their count, time stamp in nanoseconds).
    using InputCallback =
        std::function<void(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestampNs)>;

    virtual ~MIDIDevice();
    MIDIDevice(const MIDIDevice&) = delete;
    MIDIDevice& operator=(const MIDIDevice&) = delete;

    virtual bool open(const USBDeviceInfo& identity) = 0;
    virtual void close() = 0;
    virtual std::wstring portName() const = 0;
    virtual void send(uint8_t port, std::span<const uint8_t> packet) = 0;

    // Empty: input is dropped.
    void setInputCallback(InputCallback callback);
    bool isOpen() const { return m_open.load(); }
    // Open on the port whose device path this is (the port name is the path, widened).
    bool isOpenOn(const std::string& path) const;

protected:
    MIDIDevice() = default;
    // Hands input to the callback when one is set; answers whether one was.
    bool deliverInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestampNs);
    void setOpen(bool open) { m_open.store(open); }

private:
    std::atomic<bool> m_open{false};
    std::mutex m_callbackMutex; // the callback is set by the model while input may arrive
    InputCallback m_inputCallback;
};

} // namespace OV::QHL2::SERVER

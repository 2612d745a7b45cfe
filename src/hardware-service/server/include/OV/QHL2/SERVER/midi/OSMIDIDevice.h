#pragma once

// The controller's own MIDI function, reached through the class-driver interface of the same physical device (the
// one with the controller's serial number, in device mode 0, not updating its firmware). MIDI goes out by one I/O
// control per packet; MIDI in arrives as driver events 6 (port 1) and 7 (port 2) on the interface's event thread.

#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <memory>

namespace OV::QHL2 {
class OVUCDevice;
class WinDriverEvent;
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {

class OSMIDIDevice : public MIDIDevice {
public:
    static constexpr uint8_t kEventMidiInMain = 6;
    static constexpr uint8_t kEventMidiInSecond = 7;

    OSMIDIDevice();
    ~OSMIDIDevice() override;

    // Finds and opens the MIDI interface of the controller with this identity and starts its event reading. False
    // (with a trace line) when none has its serial number.
    bool open(const USBDeviceInfo& identity) override;
    void close() override;
    // The interface's path, as it was opened.
    std::wstring portName() const override;
    // Port 1 by the main MIDI-out control, any other port by the second one. Nothing while closed.
    void send(uint8_t port, std::span<const uint8_t> packet) override;

    // One event of the class driver.
    void onMIDIInput(const WinDriverEvent& event);

    class OSImpl;

private:
    std::unique_ptr<OSImpl> m_impl;
};

} // namespace OV::QHL2::SERVER

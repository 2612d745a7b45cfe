#pragma once

// Simulated keyboards of the two builds for the programs' --simulate mode and the tests: the descriptors of a
// keyboard (Audio Control, MIDI Streaming with bulk endpoints 0x81 and 0x01, a run-time DFU interface), of a
// single-interface display device, or of a device in DFU mode, with a small DFU state machine answering the class
// requests.

#include "OV/Drivers/DriverBuild.h"
#include "platform/usb/SimulatedUsbDevice.h"

#include <memory>
#include <string>

namespace OV::Drivers {

enum class KeyboardLayout {
    Keyboard,    // audio control, MIDI streaming, run-time DFU (bmAttributes 0x0B: will detach)
    DisplayOnly, // one vendor interface, class 0xFF subclass 0xBD, bulk OUT 0x02
    DfuMode,     // one DFU interface, protocol 2
    MidiSecond,  // audio control, a vendor interface without endpoint 0x81, then MIDI streaming, run-time DFU
};

std::vector<uint8_t> keyboardConfiguration(KeyboardLayout layout);

// A keyboard the build serves (its first product unless one is given), with serial number serial.
std::shared_ptr<Platform::SimulatedUsbDevice> makeSimulatedKeyboard(const DriverBuild& build,
                                                                    KeyboardLayout layout = KeyboardLayout::Keyboard,
                                                                    std::string serial = "SIM0001",
                                                                    uint16_t product = 0);
// The same with a configuration descriptor of the caller's.
std::shared_ptr<Platform::SimulatedUsbDevice>
makeSimulatedKeyboard(const DriverBuild& build, std::vector<uint8_t> configuration, std::string serial = "SIM0001");

} // namespace OV::Drivers

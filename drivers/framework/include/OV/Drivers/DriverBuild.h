#pragma once

// What the two driver builds do differently: one table per build.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace OV::Drivers {

struct DriverBuild {
    std::string_view name;                 // the program
    std::array<uint8_t, 4> versionBytes{}; // driver information (0x80892804)
    std::string_view interfaceGuid;        // the device interface of its keyboards
    std::string_view midiHardwareId;
    std::string_view midiLocation;
    std::string_view midiDescription;
    uint8_t injectCable = 0;            // cable of 0x80892040, also its required marker byte
    bool displaySupport = false;        // display mode 3 and the bulk display pipe
    bool midiByClass = false;           // MIDI interface found by class and subclass (else by position)
    std::string_view readerSetupName;   // the continuous-reader set-up as its messages name it
    bool noExecutePoolCheck = false;    // no-execute pool after the system version check
    std::span<const uint16_t> products; // the USB product ids it serves (vendor DeviceIds::kVendorId)
};

inline constexpr std::string_view kMidiEnumerator = "OVUSB_ENUM";

const DriverBuild& ovpdsm2usbBuild();
const DriverBuild& ovpdbdusbBuild();

} // namespace OV::Drivers

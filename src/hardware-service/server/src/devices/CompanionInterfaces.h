#pragma once

// Finding a second interface of a device already held, by its serial number: the class-driver MIDI interface
// that a MIDI output device opens, and the display interface a bulk display takes over. Each enumerates a factory
// once over the catalog record of that interface, without listening.

#include "devices/OVUCDevice.h"
#include "devices/USBDevice.h"
#include "devices/USBDeviceFactory.h"

#include <memory>
#include <string>

namespace OV::QHL2 {

// Opens `device` on the MIDI interface (record of kind 3) whose serial number is `serial` and whose device mode
// is 0, unless that interface is a firmware-update interface in its update state (status valid, state 3). An
// open device is closed before it is opened on the new path. Answers whether the device was (re)opened.
bool openMIDICompanion(USBDevice& device, const USBDeviceFilter& filter, const std::string& serial);

// The display interface (record of the display's interface) whose serial number is `serial` and that supports
// the display interface (0xBD, version 2), opened; null when none does.
std::unique_ptr<OVUCDevice> findDisplayCompanion(const USBDeviceFilter& filter, const std::string& serial);

} // namespace OV::QHL2

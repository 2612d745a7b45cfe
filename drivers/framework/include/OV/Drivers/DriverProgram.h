#pragma once

// The driver programs: claim the build's keyboards (libusb, or one simulated keyboard with --simulate) and publish
// an interface per keyboard in the drivers' interface folder until SIGINT or SIGTERM.
//
// Options: --simulate, --debug-level N (messages from level 1, frequent ones from 3), --break-on-failure,
// --folder PATH (the interface folder; default: "drivers" in the pipe folder), --help.

#include "OV/Drivers/DriverBuild.h"

namespace OV::Drivers {

int runDriverProgram(const DriverBuild& build, int argc, char** argv);

} // namespace OV::Drivers

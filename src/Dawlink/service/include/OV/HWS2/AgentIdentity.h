#pragma once

// Who Dawlink is: one set of constants for the running agent. Its main port's name, the bundle identifier its
// clients reach it by, is the hardware client's agentPortName().

#include "OV/GP/Init.h"
#include "OV/QHL2/AgentDevices.h"
#include "OV/VAR1/ServiceIdentity.h"

#include <cstdint>
#include <string_view>

namespace OV::HWS2 {

// The program's name: the product given to the base library, the system log's source and the settings product
// under which "AccessibilityEnabled" and the trace settings live.
inline constexpr const char* kProgramName = "Dawlink";
inline constexpr const char* kSettingsProduct = "Dawlink";
inline constexpr uint32_t kApplicationCode = GP::fourCC('D', 'W', 'L', 'K');
// The program's file version; 'SgV' answers its version word (0x10C2C).
inline constexpr std::string_view kFileVersion = "1.12.300.0";
// The pipe the agent's simulated device bus listens on (OV_DEVICE_BUS=simulated), beside Devicehost's
// "OVDeviceBus" in the same pipe folder: each service sees only the units plugged into its own bus.
inline constexpr std::string_view kDeviceBusPipeName = QHL2::kAgentDeviceBusPipeName;

// The agent as a service of the suite: its unit "Dawlink.service" runs as Devicehost's account in the same pipe
// folder, with a state folder of its own, and reaches the DAWs' OSC links on the loopback network.
inline constexpr const char* kServiceDescription =
    "Manages Orvanta Plenara Dirix S hardware. If this service is stopped, the hardware becomes unavailable.";
inline constexpr const char* kStateFolderName = "dawlink";

inline VAR1::ServiceIdentity agentIdentity() {
    return {kProgramName,
            kServiceDescription,
            std::string(kFileVersion),
            VAR1::kServiceAccount,
            VAR1::kRuntimeFolderName,
            kStateFolderName,
            true};
}

} // namespace OV::HWS2

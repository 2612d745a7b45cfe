#pragma once

// Which units the agent (Dawlink) serves alone, and where its simulated device bus listens: on the simulated bus
// each unit goes to the service that serves its product, the agent's keyboards to the agent's bus beside
// Devicehost's "OVDeviceBus" in the same pipe folder, every other model to Devicehost's.

#include "OV/DeviceIds.h"

#include <cstdint>
#include <string_view>

namespace OV::QHL2 {

inline constexpr std::string_view kAgentDeviceBusPipeName = "OVDeviceBus.Dawlink";

// The keyboards that only the agent serves, Devicehost never: the V-OZ2 sizes and the A and M series.
inline constexpr bool isAgentOnlyProduct(std::uint16_t productId) {
    using namespace DeviceIds::Product;
    switch (productId) {
    case kPlenaraDirixS49MK2:
    case kPlenaraDirixS61MK2:
    case kPlenaraDirixS88MK2:
    case kPlenaraDirixA25:
    case kPlenaraDirixA49:
    case kPlenaraDirixA61:
    case kPlenaraDirixM:
        return true;
    default:
        return false;
    }
}

} // namespace OV::QHL2

#pragma once

// The products the agent (Dawlink) serves, one list for the agent's device manager and for the simulator: the
// agent's device classes in their registration order, each with its own product id, the further ids of the same
// model that it accepts, and how many units it serves at once. On the simulated device bus each unit goes to the
// service that serves its product, the agent's products to the agent's bus beside Devicehost's "OVDeviceBus" in the
// same pipe folder, every other model to Devicehost's.

#include "OV/DeviceIds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace OV::QHL2 {

inline constexpr std::string_view kAgentDeviceBusPipeName = "OVDeviceBus.Dawlink";

struct AgentProductClass {
    std::string_view name;                   // the device class's name
    std::uint16_t productId;                 // the catalog record the class is built from
    std::array<std::uint16_t, 3> furtherIds; // other sizes of the model; 0 ends the list
    std::uint32_t units;                     // units served at once

    constexpr bool accepts(std::uint16_t product) const {
        return product != 0 &&
               (product == productId || std::find(furtherIds.begin(), furtherIds.end(), product) != furtherIds.end());
    }
};

inline constexpr std::array<AgentProductClass, 7> kAgentProductClasses = {{
    {"Plenara Dirix MK1",
     DeviceIds::Product::kPlenaraDirixS49MK1,
     {DeviceIds::Product::kPlenaraDirixS25MK1, DeviceIds::Product::kPlenaraDirixS61MK1,
      DeviceIds::Product::kPlenaraDirixS88MK1},
     4},
    {"Plenara Dirix MK2",
     DeviceIds::Product::kPlenaraDirixS49MK2,
     {DeviceIds::Product::kPlenaraDirixS61MK2, DeviceIds::Product::kPlenaraDirixS88MK2, 0},
     3},
    {"Plenara Dirix A",
     DeviceIds::Product::kPlenaraDirixA25,
     {DeviceIds::Product::kPlenaraDirixA49, DeviceIds::Product::kPlenaraDirixA61, 0},
     1},
    {"Plenara Dirix M", DeviceIds::Product::kPlenaraDirixM, {0, 0, 0}, 1},
    {"Brakka MK3", DeviceIds::Product::kBrakkaMK3, {0, 0, 0}, 1},
    {"Brakka Quill MK3", DeviceIds::Product::kBrakkaQuillMK3, {0, 0, 0}, 1},
    {"Brakka Plus", DeviceIds::Product::kBrakkaPlus, {0, 0, 0}, 1},
}};

// The agent's class of a product, or null.
inline constexpr const AgentProductClass* agentProductClass(std::uint16_t productId) {
    for (const AgentProductClass& productClass : kAgentProductClasses) {
        if (productClass.accepts(productId)) {
            return &productClass;
        }
    }
    return nullptr;
}

inline constexpr bool isAgentProduct(std::uint16_t productId) {
    return agentProductClass(productId) != nullptr;
}

} // namespace OV::QHL2

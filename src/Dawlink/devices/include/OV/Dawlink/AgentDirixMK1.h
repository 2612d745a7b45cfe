#pragma once

// The first-generation S keyboard as the agent opens it: the hardware service's device class, with the LED level
// conversions rounding exact halves to the even neighbour (Devicehost's round them away from zero).

#include "devices/PlenaraKeyboardDevice.h"

#include <memory>

namespace OV::QHL2::Plenara::DirixMK1 {

std::shared_ptr<Device> makeAgentDevice(DeviceEventCallback callback = {});

} // namespace OV::QHL2::Plenara::DirixMK1

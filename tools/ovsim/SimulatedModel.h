#pragma once

// The simulated device a catalog model stands for: its ids and names from the device catalog, the interface of
// the chosen kind (HID, class driver or FX2 driver) and the driver behaviour that goes with it.

#include "platform/devices/SimulatedDevice.h"

#include <optional>
#include <string>

namespace OV::Tools {

enum class ModelInterface { HID, ClassDriver, FX2 };

// The model named (any of its catalog names, or its product id as 0x....); nothing when the catalog has no such
// model or the model has no interface of that kind.
std::optional<Platform::SimulatedDeviceDescription> describeModel(const std::string& model, ModelInterface kind,
                                                                  const std::string& serial);

} // namespace OV::Tools

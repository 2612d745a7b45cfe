#pragma once

// Makes the controller of a model class by its catalogue class name.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include <memory>
#include <string_view>

namespace OV::QHL2::SERVER {

// The model's controller, unbound and without a device; null for a class name the catalogue does not hold.
std::shared_ptr<ControllerBase> makeModelController(std::string_view className);

} // namespace OV::QHL2::SERVER

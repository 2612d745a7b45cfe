#include "OV/dawcontrol/hw/InternalController.h"

namespace OV::dawcontrol::hw {

InternalController::~InternalController() = default;

} // namespace OV::dawcontrol::hw

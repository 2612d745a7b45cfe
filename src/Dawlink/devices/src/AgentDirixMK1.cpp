#include "OV/Dawlink/AgentDirixMK1.h"

namespace OV::QHL2::Plenara::DirixMK1 {

std::shared_ptr<Device> makeAgentDevice(DeviceEventCallback callback) {
    auto device = std::make_shared<Device>(std::move(callback));
    device->setRounding(Interfaces::LEDsV1::Rounding::HalvesToEven);
    return device;
}

} // namespace OV::QHL2::Plenara::DirixMK1

#pragma once

// The device a server model is made over: the one given, or a new device of the model's class.

#include <memory>

namespace OV::QHL2 {
class ControllerDevice;
}

namespace OV::QHL2::SERVER {

template <class Device> std::shared_ptr<ControllerDevice> orNew(std::shared_ptr<ControllerDevice> device) {
    return device ? std::move(device) : std::make_shared<Device>();
}

} // namespace OV::QHL2::SERVER

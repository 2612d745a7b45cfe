#include "OV/Drivers/KeyboardDevice.h"

#include "OV/Drivers/DebugPrint.h"

namespace OV::Drivers {

KeyboardDevice::~KeyboardDevice() = default;

std::unique_ptr<Device> KeyboardDriver::createDevice() {
    // The device object comes from the driver pool: an allocation failure means no device.
    void* probe = poolAllocate(sizeof(KeyboardDevice));
    if (probe == nullptr) {
        return nullptr;
    }
    poolFree(probe);
    return std::make_unique<KeyboardDevice>(m_build);
}

} // namespace OV::Drivers

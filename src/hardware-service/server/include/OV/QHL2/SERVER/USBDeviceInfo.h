#pragma once

// The identity read from an opened device interface, as device classes match it (USBDeviceManager::DeviceClass).

#include <cstdint>
#include <string>

namespace OV::QHL2 {

struct USBDeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t revision = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};

} // namespace OV::QHL2

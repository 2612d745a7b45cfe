#pragma once

// The top of the class chain: KeyboardDevice fixes the build's interface GUID; the driver of a build creates one
// per keyboard.

#include "OV/Drivers/USBAudioClassDevice.h"

namespace OV::Drivers {

class KeyboardDevice : public USBAudioClassDevice {
public:
    explicit KeyboardDevice(const DriverBuild& build) : USBAudioClassDevice(build) {}
    ~KeyboardDevice() override;

    std::string deviceInterfaceGuid() const override { return std::string(m_build.interfaceGuid); }
};

// The driver of a build: creates one KeyboardDevice per keyboard.
class KeyboardDriver : public Driver {
public:
    explicit KeyboardDriver(const DriverBuild& build) : m_build(build) {}
    std::unique_ptr<Device> createDevice() override;
    const DriverBuild& build() const { return m_build; }

private:
    const DriverBuild& m_build;
};

} // namespace OV::Drivers

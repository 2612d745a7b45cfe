#pragma once

// The device manager as the IPC server asks it: which device types this service serves, which port serves the
// types it does not, which controller an attach request means, and which devices of a type are present.

#include "OV/QHL2/Message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QHL2::SERVER {

class Connection;
class ControllerBase;

class DeviceManager {
public:
    virtual ~DeviceManager();

    virtual bool isOwnedDeviceType(uint32_t deviceType) = 0;
    // Sends one 'DN+' per present device of the type to the connection.
    virtual void forEachDeviceOfType(uint32_t deviceType, Connection& connection) = 0;
    // The main port of the service that serves the type, when another one does.
    virtual bool forwardPortOf(uint32_t deviceType, std::string& portName) = 0;
    // The controller an attach request ('DC' or 'DI') is meant for, or null.
    virtual std::shared_ptr<ControllerBase> findDevice(const Message& request) = 0;
    // Creates the supported device classes and opens the devices that are present.
    virtual void registerDeviceClasses() = 0;
};

} // namespace OV::QHL2::SERVER

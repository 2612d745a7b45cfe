#pragma once

// The screens of a newer controller's device object: the device is their owner and the HID device their reports go
// to. The device class answers getLCDDisplay with them and initialises them when it opens, before the framework's
// open steps. Display is the screens' implementation: HID reports, or colour frames through the bulk interface.

#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/devices/HIDDisplayImplementation.h"

#include <cstdint>

namespace OV::QHL2 {

template <class Display = HIDDisplayImplementation> class DeviceScreens final : public DisplayOwner {
public:
    DeviceScreens(ControllerDevice& device, uint32_t width, uint32_t height, uint32_t pixelFormat, uint32_t screenCount)
        : m_device(device), m_display(*this, width, height, pixelFormat, screenCount) {}
    DeviceScreens(const DeviceScreens&) = delete;
    DeviceScreens& operator=(const DeviceScreens&) = delete;

    Display& display() { return m_display; }

    bool isConnected() const override { return m_device.isOpen(); }
    HIDDevice* displayDevice() const override { return &m_device; }

private:
    ControllerDevice& m_device;
    Display m_display;
};

} // namespace OV::QHL2

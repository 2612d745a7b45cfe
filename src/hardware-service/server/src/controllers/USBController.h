#pragma once

// A controller that owns one USB device object, created by its subclass's constructor: the device's identity
// answers the firmware version, the driver-version text and the path, and the object is opened and closed on the
// unit's path. The serial number read at opening stays with the controller while the unit is away, so that a
// returning unit finds it.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace OV::QHL2 {
class USBDevice;
}

namespace OV::QHL2::SERVER {

class USBController : public ControllerBase {
public:
    // Closes the device object when it is still open.
    ~USBController() override;

    // The open device's firmware (revision) word; false while closed.
    bool getFirmwareVersion(uint32_t& version) override;
    // The open device's driver-version text; false while closed.
    bool getDeviceString(std::string& text) override;
    // The path the device object was opened with; empty while closed.
    std::string getDevicePath() const override;
    bool openDevice(const std::string& path) override;
    void closeDevice() override;

protected:
    USBController(const ModelDescription& counts, std::string name, uint32_t requestBufferSize, uint32_t deviceKind,
                  std::unique_ptr<USBDevice> device);

    USBDevice& usbDevice() const { return *m_usbDevice; }

private:
    std::unique_ptr<USBDevice> m_usbDevice;
    // The opened unit's revision, kept at the open: other threads (a client's update thread) ask for it while an
    // arrival on the control thread opens the device again and rewrites its descriptor record.
    std::atomic<uint32_t> m_firmwareRevision{0};
};

} // namespace OV::QHL2::SERVER

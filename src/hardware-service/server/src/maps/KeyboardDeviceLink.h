#pragma once

// The keyboard device as the configuration reaches it: its HID output and feature reports, firmware version,
// hardware revision and key count.

#include "maps/KeyboardConfiguration.h"

#include <memory>

namespace OV::QHL2 {
class ControllerDevice;
}

namespace OV::QHL2::SERVER::KeyboardMK1 {

class KeyboardDeviceLink : public KeyboardDevicePort {
public:
    // The device is not owned and must outlive the link.
    explicit KeyboardDeviceLink(QHL2::ControllerDevice& device) : m_device(device) {}
    // The link keeps the device.
    explicit KeyboardDeviceLink(std::shared_ptr<QHL2::ControllerDevice> device)
        : m_owned(std::move(device)), m_device(*m_owned) {}

    // A report of at least its id byte; an empty one is refused.
    bool writeOutputReport(std::span<const uint8_t> report) override;
    bool writeFeatureReport(std::span<const uint8_t> report) override;
    bool getFirmwareVersion(uint32_t& version) override;
    bool getHardwareRevision(uint32_t& revision) override;
    bool getKeyCount(uint32_t& keys) override;

private:
    std::shared_ptr<QHL2::ControllerDevice> m_owned;
    QHL2::ControllerDevice& m_device;
};

} // namespace OV::QHL2::SERVER::KeyboardMK1

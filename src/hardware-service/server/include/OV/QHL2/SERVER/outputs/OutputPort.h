#pragma once

// Where a controller model's outputs go and its stored device data comes from: HID output and feature reports, or
// the vendor commands and memory blocks of the driver device. The port answers whether the device is open; a call
// to a closed device fails without reaching it.
// DeviceOutputPort serves a controller's open device; tests may give any other port.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace OV::QHL2 {
class USBDevice;
}

namespace OV::QHL2::SERVER::Outputs {

// The vendor commands the outputs send.
enum class VendorCommand : uint8_t {
    LEDsAndDigits = 5,  // the small models' LEDs and digits, 8 bytes
    LEDBytes = 12,      // LED bytes or LED frames
    DeviceSettings = 15 // the 32-byte settings record
};

class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual bool isOpen() const = 0;
    // report: byte 0 the report id, then the data bytes.
    virtual bool writeOutputReport(std::span<const uint8_t> report) = 0;
    virtual bool setFeatureReport(std::span<const uint8_t> report) = 0;
    virtual bool vendorCommand(VendorCommand command, std::span<const uint8_t> data) = 0;
    // Reads feature report reportId with data.size() data bytes into data; a shorter answer is refused and leaves
    // data as it was.
    virtual bool getFeatureReport(uint8_t reportId, std::span<uint8_t> data) = 0;
    // Device memory of the driver device, in blocks of 32 bytes from block first.
    virtual bool readBlocks(uint8_t first, std::span<uint8_t> data) = 0;
    virtual bool writeBlocks(uint8_t first, std::span<const uint8_t> data) = 0;
};

// The device a controller has open, asked for at every call: a HID device takes the reports, a driver device the
// vendor commands; anything else refuses.
class DeviceOutputPort : public OutputPort {
public:
    // The controller's device object (it outlives the port), or null.
    using DeviceSource = std::function<USBDevice*()>;
    explicit DeviceOutputPort(DeviceSource source) : m_source(std::move(source)) {}

    bool isOpen() const override;
    bool writeOutputReport(std::span<const uint8_t> report) override;
    bool setFeatureReport(std::span<const uint8_t> report) override;
    bool vendorCommand(VendorCommand command, std::span<const uint8_t> data) override;
    bool getFeatureReport(uint8_t reportId, std::span<uint8_t> data) override;
    bool readBlocks(uint8_t first, std::span<uint8_t> data) override;
    bool writeBlocks(uint8_t first, std::span<const uint8_t> data) override;

private:
    DeviceSource m_source;
};

} // namespace OV::QHL2::SERVER::Outputs

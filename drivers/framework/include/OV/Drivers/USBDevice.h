#pragma once

// The layer that owns the USB target: descriptors read at prepare hardware, the device mode, descriptor walks,
// continuous readers, control transfers, and the USB I/O controls of the common family.

#include "OV/Drivers/DriverBuild.h"
#include "OV/Drivers/ICDevice.h"
#include "platform/usb/UsbTarget.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::Drivers {

namespace USBCode {
inline constexpr uint32_t kGetDescriptor = 0x80892004;
inline constexpr uint32_t kControlTransfer = 0x80892014;
inline constexpr uint32_t kDriverInformation = 0x80892804;
inline constexpr uint32_t kWriteDisplayData = 0x80892880;
inline constexpr uint32_t kGetDeviceMode = 0x80892884;
} // namespace USBCode

namespace DeviceMode {
inline constexpr uint32_t kNormal = 0;
inline constexpr uint32_t kFirmwareUpdate = 1;
inline constexpr uint32_t kDisplay = 3;
} // namespace DeviceMode

// Control-transfer header (input of 0x80892014), packed.
struct ControlTransferHeader {
    static constexpr size_t kDirectionOffset = 0;
    static constexpr size_t kRequestTypeOffset = 1;
    static constexpr size_t kRecipientOffset = 5;
    static constexpr size_t kRequestOffset = 9;
    static constexpr size_t kValueOffset = 10;
    static constexpr size_t kIndexOffset = 12;
    static constexpr size_t kLengthOffset = 14;
    static constexpr size_t kSize = 16;

    uint8_t direction = 0;
    uint32_t requestType = 0;
    uint32_t recipient = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;

    static ControlTransferHeader read(std::span<const uint8_t> bytes);
};

// Descriptor request (input of 0x80892004).
struct DescriptorRequest {
    static constexpr size_t kRecipientOffset = 0;
    static constexpr size_t kTypeOffset = 4;
    static constexpr size_t kIndexOffset = 5;
    static constexpr size_t kLanguageOffset = 6;
    static constexpr size_t kSize = 8;

    uint32_t recipient = 0;
    uint8_t type = 0;
    uint8_t index = 0;
    uint16_t language = 0;

    static DescriptorRequest read(std::span<const uint8_t> bytes);
};

// A configured pipe: an endpoint of an interface of the selected configuration.
struct UsbPipe {
    uint8_t interfaceNumber = 0;
    uint8_t endpointAddress = 0;
    uint8_t attributes = 0;
    uint16_t maximumPacketSize = 0;
    bool isBulk() const { return (attributes & 3) == 2; }
    bool isIn() const { return (endpointAddress & 0x80) != 0; }
};

inline constexpr int kSynchronousTimeoutMs = 1000;

class USBDevice : public ICDevice {
public:
    explicit USBDevice(const DriverBuild& build);
    ~USBDevice() override;

    NTSTATUS prepareHardware() override;
    NTSTATUS releaseHardware() override;
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override;
    // Slot 19.
    virtual void onContinuousReaderData(const UsbPipe& pipe, std::span<const uint8_t> data, uint64_t timestamp);

    // The descriptor after current in a walk; null at the end or at an inconsistent length. remaining is the byte
    // count from current to the end.
    static const uint8_t* getNextDescriptor(const uint8_t* current, size_t& remaining);

    NTSTATUS controlTransfer(const ControlTransferHeader& header, std::span<uint8_t> data, size_t& transferred);
    NTSTATUS getDescriptor(const DescriptorRequest& request, std::span<uint8_t> buffer, size_t& transferred);
    NTSTATUS getVendorByte(uint8_t& value, uint8_t maximum);
    NTSTATUS configureContinuousReader(const UsbPipe& pipe);
    bool initBulkDataPipe();

    // The configuration's interfaces (alternate setting 0) and their pipes, as the selection configures them.
    enum class Selection { SingleInterface, MultipleInterfaces };
    NTSTATUS selectConfig(Selection selection);
    std::vector<UsbPipe> configuredPipes(uint8_t interfaceNumber) const;

    uint32_t deviceMode() const { return m_deviceMode; }
    const std::u16string& serialNumber() const { return m_serialNumber; }
    const DriverBuild& build() const { return m_build; }
    const std::vector<uint8_t>& configurationDescriptor() const { return m_configurationDescriptor; }

protected:
    NTSTATUS sendControl(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, std::span<uint8_t> data,
                         size_t& transferred, int timeoutMs);
    void setDeviceMode(uint32_t mode) { m_deviceMode = mode; }

    const DriverBuild& m_build;
    std::shared_ptr<Platform::UsbTarget> m_usbDevice;
    std::array<uint8_t, 18> m_deviceDescriptor{};
    std::vector<uint8_t> m_configurationDescriptor;
    uint16_t m_configurationLength = 0;
    std::u16string m_serialNumber;
    uint32_t m_deviceMode = DeviceMode::kNormal;
    std::optional<UsbPipe> m_bulkDisplayPipe;
    std::vector<uint8_t> m_selectedInterfaces;

private:
    void readDeviceDescriptor();
    NTSTATUS getConfigurationDescriptor();
    NTSTATUS ioctlWriteBulkData(const RequestPtr& request);
};

// The NTSTATUS of a USB transfer's result.
NTSTATUS ntStatusFromUsb(Platform::UsbStatus status);
template <class T> NTSTATUS ntStatusFromUsb(const Platform::UsbResult<T>& result) {
    return ntStatusFromUsb(Platform::usbStatusOf(result));
}

} // namespace OV::Drivers

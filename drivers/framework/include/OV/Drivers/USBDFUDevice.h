#pragma once

// Firmware update: finds the DFU 1.1 interface, reports its properties and turns the 0x8086 I/O controls into DFU
// class requests (and four vendor requests) on the default control pipe.

#include "OV/Drivers/USBDevice.h"

namespace OV::Drivers {

namespace DFUCode {
inline constexpr uint32_t kGetInformation = 0x80862400;
inline constexpr uint32_t kDetachOrF2 = 0x80862404;
inline constexpr uint32_t kDownload = 0x80862408;
inline constexpr uint32_t kUpload = 0x8086240C;
inline constexpr uint32_t kGetStatus = 0x80862410;
inline constexpr uint32_t kClearStatus = 0x80862414;
inline constexpr uint32_t kGetState = 0x80862418;
inline constexpr uint32_t kAbort = 0x8086241C;
inline constexpr uint32_t kDetachOrF3 = 0x80862420;
inline constexpr uint32_t kVendorF0 = 0x80862424;
inline constexpr uint32_t kVendorF1 = 0x80862428;
} // namespace DFUCode

namespace DFUState {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kRunTime = 1;
inline constexpr uint8_t kDfuMode = 2;
inline constexpr uint8_t kRunTimeOnly = 3;
} // namespace DFUState

// Firmware-update information (output of 0x80862400).
struct DFUInformation {
    static constexpr size_t kStateOffset = 0;
    static constexpr size_t kAttributesOffset = 1;
    static constexpr size_t kDetachTimeOutOffset = 2;
    static constexpr size_t kTransferSizeOffset = 4;
    static constexpr size_t kRawStateOffset = 6;
    static constexpr size_t kSize = 6;
    static constexpr size_t kSizeWithRawState = 7;
};

// Download block (input of 0x80862408).
struct DFUDownloadBlock {
    static constexpr size_t kBlockOffset = 0;
    static constexpr size_t kLengthOffset = 2;
    static constexpr size_t kDataOffset = 4;
    static constexpr size_t kMinimumInput = 516;
};

class USBDFUDevice : public USBDevice {
public:
    explicit USBDFUDevice(const DriverBuild& build) : USBDevice(build) {}

    NTSTATUS prepareHardware() override;
    NTSTATUS releaseHardware() override;
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override;

    uint8_t dfuState() const { return m_dfuState; }

protected:
    // The first seven bytes of the DFU functional descriptor.
    std::array<uint8_t, 7> m_functionalDescriptor{};
    uint8_t m_dfuInterfaceNumber = 0;
    uint8_t m_dfuState = DFUState::kNone;

private:
    NTSTATUS sendWithoutData(uint8_t request);
    NTSTATUS detach(uint8_t vendorRequest);
    uint8_t attributes() const { return m_functionalDescriptor[2]; }
};

} // namespace OV::Drivers

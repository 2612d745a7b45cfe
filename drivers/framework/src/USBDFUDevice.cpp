#include "OV/Drivers/USBDFUDevice.h"

#include "platform/devices/LittleEndian.h"

#include <algorithm>

namespace OV::Drivers {

namespace {

constexpr uint8_t kDfuInterfaceDescriptorType = 4;
constexpr uint8_t kDfuFunctionalDescriptor = 0x21;
constexpr uint8_t kApplicationSpecificClass = 0xFE;
constexpr uint8_t kDfuSubClass = 1;

constexpr uint8_t kDfuDetach = 0;
constexpr uint8_t kDfuDownload = 1;
constexpr uint8_t kDfuUpload = 2;
constexpr uint8_t kDfuGetStatus = 3;
constexpr uint8_t kDfuClearStatus = 4;
constexpr uint8_t kDfuGetState = 5;
constexpr uint8_t kDfuAbort = 6;

constexpr uint8_t kHostToInterface = 0x21;
constexpr uint8_t kInterfaceToHost = 0xA1;
constexpr uint8_t kWillDetach = 0x08;
constexpr int kDownloadTimeoutMs = 5000;

} // namespace

NTSTATUS USBDFUDevice::prepareHardware() {
    const NTSTATUS status = USBDevice::prepareHardware();
    if (!ntSuccess(status)) {
        return status;
    }
    m_dfuState = DFUState::kNone;
    size_t remaining = m_configurationDescriptor.size();
    for (const uint8_t* d = getNextDescriptor(m_configurationDescriptor.data(), remaining); d != nullptr;
         d = getNextDescriptor(d, remaining)) {
        if (d[1] != kDfuInterfaceDescriptorType || d[0] <= 8 || d[5] != kApplicationSpecificClass ||
            d[6] != kDfuSubClass || d[7] > 2) {
            continue;
        }
        size_t afterInterface = remaining;
        const uint8_t* functional = getNextDescriptor(d, afterInterface);
        if (functional == nullptr || functional[1] != kDfuFunctionalDescriptor || functional[0] <= 6) {
            continue; // not followed by its functional descriptor: the walk goes on after the interface
        }
        std::copy_n(functional, m_functionalDescriptor.size(), m_functionalDescriptor.begin());
        m_dfuInterfaceNumber = d[2];
        switch (d[7]) {
        case 1:
            m_dfuState = DFUState::kRunTime;
            if (m_usbDevice->interfaceCount() == 1) {
                m_dfuState = DFUState::kRunTimeOnly;
                setDeviceMode(DeviceMode::kFirmwareUpdate);
            }
            break;
        case 2:
            m_dfuState = DFUState::kDfuMode;
            setDeviceMode(DeviceMode::kFirmwareUpdate);
            break;
        default:
            m_dfuState = m_dfuInterfaceNumber == 0 ? DFUState::kDfuMode : DFUState::kRunTime;
            break;
        }
        break;
    }
    return NtStatus::kSuccess;
}

NTSTATUS USBDFUDevice::releaseHardware() {
    m_dfuState = DFUState::kNone;
    return USBDevice::releaseHardware();
}

NTSTATUS USBDFUDevice::sendWithoutData(uint8_t request) {
    size_t transferred = 0;
    return sendControl(kHostToInterface, request, 0, m_dfuInterfaceNumber, {}, transferred, kSynchronousTimeoutMs);
}

NTSTATUS USBDFUDevice::detach(uint8_t vendorRequest) {
    const uint8_t request = (attributes() & kWillDetach) != 0 ? kDfuDetach : vendorRequest;
    const NTSTATUS status = sendWithoutData(request);
    // The device left the bus to come back in its other mode: the request did its job.
    return status == NtStatus::kDeviceNotConnected ? NtStatus::kSuccess : status;
}

void USBDFUDevice::ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                                   uint32_t code) {
    if ((code & 0xFFFF0000u) != 0x80860000u || code < DFUCode::kGetInformation || code > DFUCode::kVendorF1 ||
        (code & 3) != 0) {
        USBDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
        return;
    }
    if (code == DFUCode::kGetInformation) {
        std::span<uint8_t> output;
        const NTSTATUS status = request->retrieveOutputBuffer(DFUInformation::kSize, output);
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        std::fill(output.begin(), output.begin() + DFUInformation::kSize, uint8_t(0));
        if (m_dfuState != DFUState::kNone) {
            output[DFUInformation::kStateOffset] = m_dfuState == DFUState::kRunTimeOnly ? 1 : m_dfuState;
            output[DFUInformation::kAttributesOffset] = attributes();
            std::copy_n(&m_functionalDescriptor[3], 4, &output[DFUInformation::kDetachTimeOutOffset]);
        }
        size_t information = DFUInformation::kSize;
        if (output.size() >= DFUInformation::kSizeWithRawState) {
            output[DFUInformation::kRawStateOffset] = m_dfuState;
            information = DFUInformation::kSizeWithRawState;
        }
        request->completeWithInformation(NtStatus::kSuccess, information);
        return;
    }
    if (m_dfuState == DFUState::kNone) {
        request->complete(NtStatus::kInvalidDeviceState);
        return;
    }
    switch (code) {
    case DFUCode::kDetachOrF2:
        request->complete(detach(0xF2));
        return;
    case DFUCode::kDetachOrF3:
        request->complete(detach(0xF3));
        return;
    case DFUCode::kVendorF0:
    case DFUCode::kVendorF1: {
        const NTSTATUS status = sendWithoutData(code == DFUCode::kVendorF0 ? 0xF0 : 0xF1);
        request->complete(status == NtStatus::kDeviceNotConnected ? NtStatus::kSuccess : status);
        return;
    }
    case DFUCode::kClearStatus:
        request->complete(sendWithoutData(kDfuClearStatus));
        return;
    case DFUCode::kAbort:
        request->complete(sendWithoutData(kDfuAbort));
        return;
    case DFUCode::kDownload: {
        std::span<const uint8_t> input;
        request->retrieveInputBuffer(0, input);
        const size_t length = input.size() >= DFUDownloadBlock::kDataOffset
                                  ? Platform::loadLE16(&input[DFUDownloadBlock::kLengthOffset])
                                  : 0;
        if (input.size() < DFUDownloadBlock::kMinimumInput || input.size() < length + DFUDownloadBlock::kDataOffset) {
            request->complete(NtStatus::kInvalidParameter);
            return;
        }
        std::vector<uint8_t> data(input.begin() + DFUDownloadBlock::kDataOffset,
                                  input.begin() + ptrdiff_t(DFUDownloadBlock::kDataOffset + length));
        size_t transferred = 0;
        request->complete(sendControl(kHostToInterface, kDfuDownload,
                                      Platform::loadLE16(&input[DFUDownloadBlock::kBlockOffset]), m_dfuInterfaceNumber,
                                      data, transferred, kDownloadTimeoutMs));
        return;
    }
    case DFUCode::kUpload: {
        std::span<const uint8_t> input;
        if (!ntSuccess(request->retrieveInputBuffer(2, input))) {
            request->complete(NtStatus::kInvalidParameter);
            return;
        }
        std::span<uint8_t> output;
        NTSTATUS status = request->retrieveOutputBuffer(64, output);
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        size_t transferred = 0;
        status = sendControl(kInterfaceToHost, kDfuUpload, Platform::loadLE16(input.data()), m_dfuInterfaceNumber,
                             output, transferred, kSynchronousTimeoutMs);
        request->completeWithInformation(status, transferred);
        return;
    }
    case DFUCode::kGetStatus:
    case DFUCode::kGetState: {
        std::span<uint8_t> output;
        NTSTATUS status = request->retrieveOutputBuffer(code == DFUCode::kGetStatus ? 6 : 1, output);
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        size_t transferred = 0;
        status = sendControl(kInterfaceToHost, code == DFUCode::kGetStatus ? kDfuGetStatus : kDfuGetState, 0,
                             m_dfuInterfaceNumber, output, transferred, kSynchronousTimeoutMs);
        request->completeWithInformation(status, transferred);
        return;
    }
    default:
        break;
    }
    USBDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
}

} // namespace OV::Drivers

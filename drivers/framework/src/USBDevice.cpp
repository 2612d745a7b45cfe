#include "OV/Drivers/USBDevice.h"

#include "OV/Drivers/DebugPrint.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace OV::Drivers {

using Platform::loadLE16;
using Platform::loadLE32;
using Platform::UsbStatus;

namespace {

constexpr uint8_t kInterfaceDescriptor = 4;
constexpr uint8_t kEndpointDescriptor = 5;
constexpr uint8_t kVendorInterfaceClass = 0xFF;
constexpr uint8_t kDisplayInterfaceSubClass = 0xBD;
constexpr size_t kMaxSerialCharacters = 31;

} // namespace

NTSTATUS ntStatusFromUsb(UsbStatus status) {
    switch (status) {
    case UsbStatus::Success:
        return NtStatus::kSuccess;
    case UsbStatus::Timeout:
        return NtStatus::kIoTimeout;
    case UsbStatus::NotConnected:
        return NtStatus::kDeviceNotConnected;
    case UsbStatus::Cancelled:
        return NtStatus::kCancelled;
    case UsbStatus::Overflow:
        return NtStatus::kDataOverrun;
    case UsbStatus::InvalidParameter:
        return NtStatus::kInvalidParameter;
    case UsbStatus::NoMemory:
        return NtStatus::kInsufficientResources;
    case UsbStatus::Stall:
    case UsbStatus::Failed:
    case UsbStatus::BadStartFrame:
        break;
    }
    return NtStatus::kUnsuccessful;
}

ControlTransferHeader ControlTransferHeader::read(std::span<const uint8_t> bytes) {
    ControlTransferHeader header;
    header.direction = bytes[kDirectionOffset];
    header.requestType = loadLE32(&bytes[kRequestTypeOffset]);
    header.recipient = loadLE32(&bytes[kRecipientOffset]);
    header.request = bytes[kRequestOffset];
    header.value = loadLE16(&bytes[kValueOffset]);
    header.index = loadLE16(&bytes[kIndexOffset]);
    header.length = loadLE16(&bytes[kLengthOffset]);
    return header;
}

DescriptorRequest DescriptorRequest::read(std::span<const uint8_t> bytes) {
    DescriptorRequest request;
    request.recipient = loadLE32(&bytes[kRecipientOffset]);
    request.type = bytes[kTypeOffset];
    request.index = bytes[kIndexOffset];
    request.language = loadLE16(&bytes[kLanguageOffset]);
    return request;
}

USBDevice::USBDevice(const DriverBuild& build) : m_build(build) {
    m_latencyCheck.reset();
}

USBDevice::~USBDevice() = default;

NTSTATUS USBDevice::prepareHardware() {
    const NTSTATUS created = m_device->init().injected(FrameworkCall::UsbTargetDeviceCreate);
    if (!ntSuccess(created) || !m_device->lowerDevice()) {
        const NTSTATUS status = ntSuccess(created) ? NtStatus::kNoSuchDevice : created;
        driverPrint("USBDevice::prepareHardware: WdfUsbTargetDeviceCreate() failed with status %X (%s)!\n", status,
                    statusName(status));
        return status;
    }
    m_usbDevice = m_device->lowerDevice();
    readDeviceDescriptor();
    const NTSTATUS status = getConfigurationDescriptor();
    if (!ntSuccess(status)) {
        driverPrint("USBDevice::prepareHardware: getConfigurationDescriptor() failed with status %X (%s)!\n", status,
                    statusName(status));
        return status;
    }
    if (m_build.displaySupport && m_usbDevice->interfaceCount() == 1) {
        size_t remaining = m_configurationDescriptor.size();
        for (const uint8_t* d = getNextDescriptor(m_configurationDescriptor.data(), remaining); d != nullptr;
             d = getNextDescriptor(d, remaining)) {
            if (d[1] == kInterfaceDescriptor && d[0] > 8 && d[5] == kVendorInterfaceClass &&
                d[6] == kDisplayInterfaceSubClass) {
                m_deviceMode = DeviceMode::kDisplay;
            }
        }
    }
    return NtStatus::kSuccess;
}

void USBDevice::readDeviceDescriptor() {
    const std::vector<uint8_t> descriptor = m_usbDevice->deviceDescriptor();
    std::copy_n(descriptor.begin(), std::min(descriptor.size(), m_deviceDescriptor.size()), m_deviceDescriptor.begin());
    m_serialNumber.clear();
    const uint8_t serialIndex = m_deviceDescriptor[16];
    if (serialIndex == 0) {
        return;
    }
    // The length first, then the string when it fits the 31 characters kept.
    uint8_t buffer[255] = {};
    size_t transferred = 0;
    const NTSTATUS status = sendControl(0x80, Platform::kUsbGetDescriptor,
                                        uint16_t((Platform::kUsbStringDescriptorType << 8) | serialIndex), 0, buffer,
                                        transferred, kSynchronousTimeoutMs);
    if (!ntSuccess(status) || transferred < 2 || buffer[1] != Platform::kUsbStringDescriptorType) {
        return;
    }
    const size_t characters = (std::min<size_t>(buffer[0], transferred) - 2) / 2;
    if (characters > kMaxSerialCharacters) {
        return;
    }
    for (size_t i = 0; i < characters; ++i) {
        m_serialNumber.push_back(char16_t(loadLE16(&buffer[2 + i * 2])));
    }
}

NTSTATUS USBDevice::getConfigurationDescriptor() {
    Platform::UsbResult<std::vector<uint8_t>> read = m_usbDevice->configurationDescriptor();
    const NTSTATUS status = ntStatusFromUsb(read);
    std::vector<uint8_t> descriptor = std::move(read).value_or(std::vector<uint8_t>{});
    if (!ntSuccess(status) || descriptor.size() > 0xFFFF) {
        const NTSTATUS failure = ntSuccess(status) ? NtStatus::kInvalidParameter : status;
        driverPrint("USBDevice::getConfigurationDescriptor: UsbTargetDeviceRetrieveConfigDescriptor() failed with "
                    "status %X (%s)!\n",
                    failure, statusName(failure));
        return failure;
    }
    void* memory = poolAllocate(descriptor.size());
    if (memory == nullptr) {
        driverPrint("USBDevice::getConfigurationDescriptor: MemoryCreate() failed with status %X (%s)!\n",
                    NtStatus::kInsufficientResources, statusName(NtStatus::kInsufficientResources));
        return NtStatus::kInsufficientResources;
    }
    poolFree(memory);
    m_configurationDescriptor = std::move(descriptor);
    m_configurationLength = uint16_t(m_configurationDescriptor.size());
    return NtStatus::kSuccess;
}

NTSTATUS USBDevice::releaseHardware() {
    m_bulkDisplayPipe.reset();
    if (m_usbDevice) {
        m_usbDevice->stop();
        m_usbDevice->deconfigure();
        m_usbDevice.reset();
    }
    m_selectedInterfaces.clear();
    forgetOpenHandles();
    return NtStatus::kSuccess;
}

const uint8_t* USBDevice::getNextDescriptor(const uint8_t* current, size_t& remaining) {
    if (current == nullptr || remaining == 0) {
        return nullptr;
    }
    // A length below 2 would never move the walk: it ends as an inconsistent length.
    if (current[0] > remaining || current[0] < 2) {
        driverPrint("USBDevice::getNextDescriptor: invalid descriptor size: pStart->bLength = %d, uRemainingSize = "
                    "%d\n",
                    current[0], int(remaining));
        remaining = 0;
        return nullptr;
    }
    remaining -= current[0];
    if (remaining == 0) {
        return nullptr;
    }
    const uint8_t* next = current + current[0];
    if (next[0] > remaining || next[0] < 2) {
        driverPrint("USBDevice::getNextDescriptor: invalid descriptor size: pNext->bLength = %d, uRemainingSize = "
                    "%d\n",
                    next[0], int(remaining));
        remaining = 0;
        return nullptr;
    }
    return next;
}

NTSTATUS USBDevice::sendControl(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                std::span<uint8_t> data, size_t& transferred, int timeoutMs) {
    transferred = 0;
    if (!m_usbDevice) {
        return NtStatus::kInvalidDeviceState;
    }
    Platform::UsbSetupPacket setup;
    setup.requestType = requestType;
    setup.request = request;
    setup.value = value;
    setup.index = index;
    setup.length = uint16_t(std::min<size_t>(data.size(), 0xFFFF));
    const Platform::UsbResult<size_t> moved = m_usbDevice->controlTransfer(setup, data.first(setup.length), timeoutMs);
    transferred = moved.value_or(0);
    return ntStatusFromUsb(moved);
}

NTSTATUS USBDevice::controlTransfer(const ControlTransferHeader& header, std::span<uint8_t> data, size_t& transferred) {
    transferred = 0;
    uint8_t type = 0;
    if (header.requestType == 1) {
        type = 0x20; // class
    } else if (header.requestType == 2) {
        type = 0x40; // vendor
    } else {
        return NtStatus::kInvalidParameter;
    }
    if (header.recipient > 3) {
        return NtStatus::kInvalidParameter;
    }
    const uint8_t direction = header.direction != 0 ? 0x80 : 0x00;
    return sendControl(uint8_t(direction | type | header.recipient), header.request, header.value, header.index,
                       data.first(std::min<size_t>(header.length, data.size())), transferred, kSynchronousTimeoutMs);
}

NTSTATUS USBDevice::getDescriptor(const DescriptorRequest& request, std::span<uint8_t> buffer, size_t& transferred) {
    if (request.recipient > 2) {
        transferred = 0;
        return NtStatus::kInvalidParameter;
    }
    return sendControl(uint8_t(0x80 | request.recipient), Platform::kUsbGetDescriptor,
                       uint16_t((request.type << 8) | request.index), request.language, buffer, transferred,
                       kSynchronousTimeoutMs);
}

NTSTATUS USBDevice::getVendorByte(uint8_t& value, uint8_t maximum) {
    uint8_t byte = 0;
    size_t transferred = 0;
    const NTSTATUS status =
        sendControl(0xC0, 0xDD, 0, 0, std::span<uint8_t>(&byte, 1), transferred, kSynchronousTimeoutMs);
    if (!ntSuccess(status)) {
        return status;
    }
    if (transferred != 1) {
        return NtStatus::kInvalidBufferSize;
    }
    if (byte >= maximum) {
        return NtStatus::kInvalidParameter;
    }
    value = byte;
    return NtStatus::kSuccess;
}

NTSTATUS USBDevice::configureContinuousReader(const UsbPipe& pipe) {
    if (!m_usbDevice) {
        return NtStatus::kInvalidDeviceState;
    }
    const NTSTATUS status = ntStatusFromUsb(
        m_usbDevice->startContinuousReader(pipe.endpointAddress, std::max<size_t>(pipe.maximumPacketSize, 1),
                                           [this, pipe](std::span<const uint8_t> data, uint64_t timestamp) {
                                               onContinuousReaderData(pipe, data, timestamp);
                                           }));
    if (!ntSuccess(status)) {
        driverPrint("%.*s: UsbTargetPipeConfigContinuousReader() failed with status %X (%s)!\n",
                    int(m_build.readerSetupName.size()), m_build.readerSetupName.data(), status, statusName(status));
    }
    return status;
}

void USBDevice::onContinuousReaderData(const UsbPipe&, std::span<const uint8_t>, uint64_t) {}

NTSTATUS USBDevice::selectConfig(Selection selection) {
    m_selectedInterfaces.clear();
    if (!m_usbDevice) {
        return NtStatus::kInvalidDeviceState;
    }
    const size_t count = selection == Selection::SingleInterface ? 1 : m_usbDevice->interfaceCount();
    for (size_t i = 0; i < count; ++i) {
        m_selectedInterfaces.push_back(uint8_t(i));
    }
    return NtStatus::kSuccess;
}

std::vector<UsbPipe> USBDevice::configuredPipes(uint8_t interfaceNumber) const {
    std::vector<UsbPipe> pipes;
    if (std::find(m_selectedInterfaces.begin(), m_selectedInterfaces.end(), interfaceNumber) ==
        m_selectedInterfaces.end()) {
        return pipes;
    }
    bool inInterface = false;
    size_t remaining = m_configurationDescriptor.size();
    for (const uint8_t* d = getNextDescriptor(m_configurationDescriptor.data(), remaining); d != nullptr;
         d = getNextDescriptor(d, remaining)) {
        if (d[1] == kInterfaceDescriptor && d[0] >= 9) {
            inInterface = d[2] == interfaceNumber && d[3] == 0; // alternate setting 0
        } else if (inInterface && d[1] == kEndpointDescriptor && d[0] >= 7) {
            pipes.push_back({interfaceNumber, d[2], d[3], loadLE16(&d[4])});
        }
    }
    return pipes;
}

bool USBDevice::initBulkDataPipe() {
    const std::vector<UsbPipe> pipes = configuredPipes(0);
    if (pipes.empty() || !pipes.front().isBulk()) {
        driverPrint("USBDevice::initBulkDataPipe: Unable to find BulkDisplay endpoint!\n");
        return false;
    }
    m_bulkDisplayPipe = pipes.front();
    return true;
}

NTSTATUS USBDevice::ioctlWriteBulkData(const RequestPtr& request) {
    std::span<const uint8_t> input;
    NTSTATUS status = request->retrieveInputBuffer(0, input);
    if (!ntSuccess(status)) {
        return status;
    }
    status = ntStatusFromUsb(m_usbDevice->bulkWrite(m_bulkDisplayPipe->endpointAddress, input, kSynchronousTimeoutMs));
    if (!ntSuccess(status)) {
        driverPrintFrequent("USBDevice::ioctlWriteBulkData: UsbTargetPipeWriteSynchronously() failed with status %X "
                            "(%s)!\n",
                            status, statusName(status));
    }
    return status;
}

void USBDevice::ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                                uint32_t code) {
    switch (code) {
    case USBCode::kGetDescriptor: {
        std::span<const uint8_t> input;
        std::span<uint8_t> output;
        NTSTATUS status = request->retrieveInputBuffer(DescriptorRequest::kSize, input);
        if (ntSuccess(status)) {
            status = request->retrieveOutputBuffer(1, output);
        }
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        const DescriptorRequest descriptor = DescriptorRequest::read(input);
        if (descriptor.recipient == 0 && descriptor.type == Platform::kUsbDeviceDescriptorType) {
            const size_t copied = std::min(output.size(), m_deviceDescriptor.size());
            std::memcpy(output.data(), m_deviceDescriptor.data(), copied);
            request->completeWithInformation(NtStatus::kSuccess, copied);
            return;
        }
        size_t transferred = 0;
        status = getDescriptor(descriptor, output, transferred);
        request->completeWithInformation(status, transferred);
        return;
    }
    case USBCode::kControlTransfer: {
        std::span<const uint8_t> input;
        NTSTATUS status = request->retrieveInputBuffer(ControlTransferHeader::kSize, input);
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        const ControlTransferHeader header = ControlTransferHeader::read(input);
        size_t transferred = 0;
        if (header.direction != 0) {
            std::span<uint8_t> output;
            status = request->retrieveOutputBuffer(header.length, output);
            if (ntSuccess(status)) {
                status = controlTransfer(header, output.first(header.length), transferred);
            }
        } else {
            if (input.size() < ControlTransferHeader::kSize + size_t(header.length)) {
                request->complete(NtStatus::kInvalidBufferSize);
                return;
            }
            std::vector<uint8_t> data(input.begin() + ControlTransferHeader::kSize,
                                      input.begin() + ptrdiff_t(ControlTransferHeader::kSize + header.length));
            status = controlTransfer(header, data, transferred);
        }
        request->completeWithInformation(status, ntSuccess(status) ? transferred : 0);
        return;
    }
    case USBCode::kDriverInformation: {
        std::span<uint8_t> output;
        const NTSTATUS status = request->retrieveOutputBuffer(12, output);
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        std::fill(output.begin(), output.begin() + 12, uint8_t(0));
        std::copy(m_build.versionBytes.begin(), m_build.versionBytes.end(), output.begin());
        request->completeWithInformation(NtStatus::kSuccess, 12);
        return;
    }
    case USBCode::kWriteDisplayData:
        if (!m_build.displaySupport) {
            break;
        }
        if (m_deviceMode != DeviceMode::kDisplay || !m_bulkDisplayPipe || !m_usbDevice) {
            request->complete(NtStatus::kInvalidDeviceState);
        } else if (inputLength < 4) {
            request->complete(NtStatus::kBufferTooSmall);
        } else {
            request->complete(ioctlWriteBulkData(request));
        }
        return;
    case USBCode::kGetDeviceMode: {
        std::span<uint8_t> output;
        const NTSTATUS status = request->retrieveOutputBuffer(4, output);
        if (!ntSuccess(status)) {
            request->complete(status);
            return;
        }
        Platform::storeLE32(output.data(), m_deviceMode);
        request->completeWithInformation(NtStatus::kSuccess, 4);
        return;
    }
    default:
        break;
    }
    ICDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
}

} // namespace OV::Drivers

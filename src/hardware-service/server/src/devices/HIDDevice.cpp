#include "devices/HIDDevice.h"

#include "OV/QHL2/Timestamp.h"
#include "devices/DeviceReadLoop.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2 {

using namespace Platform;

namespace {

using namespace DeviceReadLoop;

constexpr int kWriteTimeoutMs = 500;

} // namespace

HIDReport::HIDReport(size_t size, uint8_t reportId) : m_bytes(size + 1, 0) {
    m_bytes[0] = reportId;
}

HIDReport::HIDReport(uint8_t reportId, const uint8_t* data, size_t size) : m_bytes(size + 1, 0) {
    m_bytes[0] = reportId;
    if (size > 0) {
        std::memcpy(m_bytes.data() + 1, data, size);
    }
}

bool readHIDStrings(DeviceHandle* handle, USBDeviceInfo& info, bool withStrings) {
    if (handle == nullptr) {
        return false;
    }
    const GP::Expected<HidAttributes> attributes = handle->hidAttributes();
    if (!attributes) {
        return false;
    }
    info.vendorId = attributes->vendorId;
    info.productId = attributes->productId;
    info.revision = attributes->version;
    if (withStrings) {
        const std::pair<HidStringKind, std::string*> strings[] = {{HidStringKind::Manufacturer, &info.manufacturer},
                                                                  {HidStringKind::Product, &info.product},
                                                                  {HidStringKind::SerialNumber, &info.serialNumber}};
        for (const auto& [kind, text] : strings) {
            const GP::Expected<std::string> value = handle->hidString(kind);
            *text = value ? value->substr(0, value->find('\0')) : std::string();
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// HIDDevice

HIDDevice::HIDDevice() : USBDevice(kHIDKind, std::make_unique<OSImpl>(*this)) {
    m_hidImpl = static_cast<OSImpl*>(osImpl());
}

HIDDevice::~HIDDevice() {
    m_hidImpl->close();
}

void HIDDevice::setReportCallback(ReportCallback callback) {
    m_reportCallback = std::move(callback);
}

uint32_t HIDDevice::readOneReport(DeviceHandle& handle, HIDReport& report, uint32_t inputLength) {
    report.resize(inputLength);
    size_t length = 0;
    const uint32_t status = handle.readReport(std::span<uint8_t>(report.buffer(), inputLength), length, kWaitForever,
                                              &m_hidImpl->stopEvent());
    if (status != DeviceStatus::kSuccess || length == 0) {
        return status; // a 0-byte read carries not even an id: dropped
    }
    if (m_reportCallback) {
        report.resize(length - 1);
        m_reportCallback(report, Timestamp::now());
    }
    return status;
}

uintptr_t HIDDevice::startReading() {
    OSImpl* impl = m_hidImpl;
    impl->startWorker([this, impl] {
        prepareWorkerThread();
        const auto handle = impl->handle();
        const auto& capabilities = impl->capabilities();
        if (!handle || !capabilities || capabilities->input == 0) {
            return;
        }
        const uint32_t inputLength = capabilities->input;
        HIDReport report(inputLength, 0);
        while (!impl->stopRequested()) {
            const uint32_t status = readOneReport(*handle, report, inputLength);
            if (status == DeviceStatus::kSuccess || status == DeviceStatus::kCancelled) {
                continue;
            }
            // A gone device or any other failure: wait before the next try, so nothing spins.
            impl->waitForStop(kRetryDelayMs);
        }
    });
    return impl->isWorkerRunning() ? 1 : 0;
}

void HIDDevice::stopReading() {
    m_hidImpl->stopWorker();
}

bool HIDDevice::getInputReport(HIDReport& report) {
    const auto handle = m_hidImpl->handle();
    return handle && handle->getInputReport(std::span<uint8_t>(report.buffer(), report.bufferSize())).has_value();
}

bool HIDDevice::readFeature(HIDReport& report, size_t& received) {
    received = 0;
    const auto handle = m_hidImpl->handle();
    if (!handle)
        return false;
    const GP::Expected<size_t> length = handle->getFeature(std::span<uint8_t>(report.buffer(), report.bufferSize()));
    if (!length)
        return false;
    received = *length > 0 ? *length - 1 : 0; // the id byte is not a data byte
    return true;
}

bool HIDDevice::getFeature(HIDReport& report) {
    size_t received = 0;
    return readFeature(report, received);
}

bool HIDDevice::getWholeFeature(HIDReport& report) {
    size_t received = 0;
    return readFeature(report, received) && received == report.size();
}

bool HIDDevice::setFeature(const HIDReport& report) {
    const auto handle = m_hidImpl->handle();
    return handle && handle->setFeature(std::span<const uint8_t>(report.buffer(), report.bufferSize())).has_value();
}

bool HIDDevice::writeOutputReport(const HIDReport& report) {
    return writeOutputReports(std::span<const uint8_t>(report.buffer(), report.bufferSize()), report.bufferSize());
}

bool HIDDevice::writeOutputReports(std::span<const uint8_t> reports, size_t reportSize) {
    const auto handle = m_hidImpl->handle();
    if (!handle || reportSize == 0 || reports.empty() || reports.size() % reportSize != 0) {
        return false;
    }
    // A report shorter than the device's output report goes out padded with zeros.
    const size_t outputLength = m_hidImpl->outputReportLength();
    std::vector<uint8_t> padded(reportSize < outputLength ? outputLength : 0, 0);
    bool all = true;
    for (size_t at = 0; at < reports.size(); at += reportSize) {
        std::span<const uint8_t> report = reports.subspan(at, reportSize);
        if (!padded.empty()) {
            std::memcpy(padded.data(), report.data(), reportSize);
            report = padded;
        }
        all = handle->writeReport(report, kWriteTimeoutMs, nullptr) == DeviceStatus::kSuccess && all;
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------------------
// HIDDevice::OSImpl

HIDDevice::OSImpl::OSImpl(HIDDevice& owner) : USBDevice::OSImpl(owner), m_hidOwner(owner) {}

HIDDevice::OSImpl::~OSImpl() = default;

bool HIDDevice::OSImpl::open(const std::string& path) {
    if (!openHandle(path)) {
        return false;
    }
    const auto opened = handle();
    const GP::Expected<std::vector<uint8_t>> descriptor =
        opened ? opened->hidReportDescriptor()
               : GP::Expected<std::vector<uint8_t>>(GP::unexpected(std::errc::bad_file_descriptor));
    if (descriptor) {
        m_capabilities = parseHidReportLengths(*descriptor);
        m_outputLength.store(m_capabilities ? m_capabilities->output : 0);
        return true; // also when the capabilities cannot be read
    }
    m_capabilities.reset();
    USBDevice::OSImpl::close();
    return false;
}

void HIDDevice::OSImpl::close() {
    stopWorker();
    m_outputLength.store(0);
    m_capabilities.reset();
    USBDevice::OSImpl::close();
}

bool HIDDevice::OSImpl::readDeviceInfo(USBDeviceInfo& info) {
    const auto opened = handle();
    return readHIDStrings(opened.get(), info, true);
}

bool HIDDevice::OSImpl::getDriverInfo(uint32_t&) {
    return false;
}

} // namespace OV::QHL2

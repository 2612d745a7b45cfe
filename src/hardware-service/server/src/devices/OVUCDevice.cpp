#include "devices/OVUCDevice.h"

#include "OV/DeviceIds.h"

#include "devices/DeviceReadLoop.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace OV::QHL2 {

using namespace Platform;

namespace {

using namespace DeviceReadLoop;

constexpr auto kBulkRetryDelay = std::chrono::milliseconds(100);
constexpr uint32_t kBulkInterfaceKind = 2;
constexpr size_t kDeviceModeSize = 4;
constexpr size_t kFirmwareStatusSize = 7;

uint32_t readDeviceMode(DeviceHandle* handle) {
    if (handle == nullptr) {
        return 0;
    }
    uint8_t mode[kDeviceModeSize] = {};
    uint32_t returned = 0;
    if (handle->ioControl(DriverCode::kDeviceMode, {}, mode, returned, kDirectRequestTimeoutMs, nullptr) !=
            DeviceStatus::kSuccess ||
        returned != kDeviceModeSize) {
        return 0;
    }
    return loadLE32(mode);
}

} // namespace

uint64_t WinDriverEvent::timestamp() const {
    return m_record.size() >= kHeaderSize ? loadLE64(&m_record[kTimestampOffset]) : 0;
}

uint8_t WinDriverEvent::type() const {
    return m_record.size() >= kHeaderSize ? m_record[kTypeOffset] : 0;
}

uint16_t WinDriverEvent::declaredLength() const {
    return m_record.size() >= kHeaderSize ? loadLE16(&m_record[kLengthOffset]) : 0;
}

std::span<const uint8_t> WinDriverEvent::payload() const {
    if (m_record.size() < kHeaderSize) {
        return {};
    }
    return m_record.subspan(kHeaderSize, std::min<size_t>(declaredLength(), m_record.size() - kHeaderSize));
}

uint32_t queryDeviceMode(const std::string& path) {
    const std::shared_ptr<DeviceHandle> handle = deviceBackend()->open(path);
    if (!handle) {
        return 255;
    }
    return readDeviceMode(handle.get());
}

OVUCDevice::OVUCDevice() : USBDevice(kOVUCKind, std::make_unique<OSImpl>(*this)) {}

OVUCDevice::~OVUCDevice() {
    osImpl()->close();
}

uint32_t OVUCDevice::getDeviceMode() {
    const auto handle = osImpl()->handle();
    return readDeviceMode(handle.get());
}

bool OVUCDevice::supportsInterface(uint8_t interfaceId, uint32_t) {
    if (interfaceId == kDisplayInterface && info().productId == DeviceIds::kBulkDisplayProductId) {
        return true;
    }
    return getDeviceMode() == kDisplayMode;
}

bool OVUCDevice::writeBulk(uint32_t interfaceKind, const uint8_t* data, size_t size) {
    if (interfaceKind != kBulkInterfaceKind || size > 0xFFFFFFFFu) {
        return false;
    }
    std::lock_guard lock(m_bulkMutex);
    const uint32_t status = deviceIoControl(DriverCode::kBulkDisplayData, data, uint32_t(size), nullptr, 0, nullptr);
    if (status == DeviceStatus::kSuccess) {
        return true;
    }
    if (status != DeviceStatus::kSemTimeout) {
        return false;
    }
    std::this_thread::sleep_for(kBulkRetryDelay);
    return deviceIoControl(DriverCode::kBulkDisplayData, data, uint32_t(size), nullptr, 0, nullptr) ==
           DeviceStatus::kSuccess;
}

void OVUCDevice::setDriverEventCallback(DriverEventCallback callback) {
    m_driverEventCallback = std::move(callback);
}

bool OVUCDevice::startEventReading(uint32_t callbackKind, DisplayEventCallback callback) {
    if (!callback) {
        return false;
    }
    if (callbackKind == kDisplayEvents) {
        m_displayCallback = std::move(callback);
    } else if (callbackKind == kSecondCallback) {
        m_secondCallback = std::move(callback);
    } else {
        return false;
    }
    return startEventThread();
}

bool OVUCDevice::startEventReading() {
    return startEventThread();
}

bool OVUCDevice::startEventThread() {
    if (!isOpened()) {
        return false;
    }
    uint8_t limit[4];
    storeLE32(limit, kEventQueueLimit);
    if (deviceIoControl(DriverCode::kSetEventQueueLimit, limit, sizeof limit, nullptr, 0, nullptr) !=
        DeviceStatus::kSuccess) {
        return false;
    }
    osImpl()->startWorker([this] { eventThread(); });
    return true;
}

void OVUCDevice::stopEventReading() {
    osImpl()->stopWorker(); // the thread reads the callbacks: stop it before they change
    m_displayCallback = nullptr;
    m_secondCallback = nullptr;
}

void OVUCDevice::dispatchEvents(std::span<const uint8_t> reply) {
    if (!m_driverEventCallback && !m_displayCallback) {
        return;
    }
    constexpr size_t kHeader = WinDriverEvent::kHeaderSize;
    size_t at = 0;
    while (reply.size() - at >= kHeader) {
        const WinDriverEvent header(reply.subspan(at, kHeader));
        // A record is bounded by what remains: one running past the reply is delivered clipped, and ends the walk.
        const size_t size = std::min<size_t>(size_t(header.declaredLength()) + kHeader, reply.size() - at);
        const WinDriverEvent event(reply.subspan(at, size));
        if (event.type() == kDisplayInterface && m_displayCallback) {
            const auto payload = event.payload();
            m_displayCallback(payload.data(), payload.size());
        } else if (m_driverEventCallback) {
            m_driverEventCallback(event);
        } else {
            return;
        }
        at += size;
    }
}

void OVUCDevice::eventThread() {
    USBDevice::OSImpl* impl = osImpl();
    prepareWorkerThread();
    std::vector<uint8_t> reply(DriverCode::kEventReplySize);
    while (!impl->stopRequested()) {
        uint32_t returned = 0;
        const uint32_t status =
            deviceIoControl(DriverCode::kReadClassEvents, nullptr, 0, reply.data(), uint32_t(reply.size()), &returned,
                            kInfiniteTimeout, &impl->stopEvent());
        if (status == DeviceStatus::kSuccess) {
            dispatchEvents(std::span<const uint8_t>(reply.data(), std::min<size_t>(returned, reply.size())));
            continue;
        }
        if (status == DeviceStatus::kCancelled && impl->stopRequested()) {
            continue;
        }
        // A refused read or a gone device: wait before the next try, so nothing spins.
        impl->waitForStop(kRetryDelayMs);
    }
    deviceIoControl(DriverCode::kAbortEventReads, nullptr, 0, nullptr, 0, nullptr);
}

void DFUDevice::onOpened() {
    uint8_t reply[kFirmwareStatusSize] = {};
    uint32_t returned = 0;
    if (deviceIoControl(DriverCode::kFirmwareUpdateStatus, nullptr, 0, reply, sizeof reply, &returned) !=
        DeviceStatus::kSuccess) {
        return;
    }
    m_status.valid = reply[0];
    m_status.second = reply[1];
    m_status.first16 = loadLE16(reply + 2);
    m_status.second16 = loadLE16(reply + 4);
    m_status.state = returned == kFirmwareStatusSize ? reply[6] : reply[0];
}

} // namespace OV::QHL2

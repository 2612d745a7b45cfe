#include "platform/usb/SimulatedUsbDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace OV::Platform {

namespace {

std::vector<uint8_t> stringDescriptor(const std::u16string& text) {
    const size_t characters = std::min<size_t>(text.size(), 126);
    std::vector<uint8_t> bytes(2 + characters * 2);
    bytes[0] = uint8_t(bytes.size());
    bytes[1] = kUsbStringDescriptorType;
    for (size_t i = 0; i < characters; ++i) {
        bytes[2 + i * 2] = uint8_t(text[i]);
        bytes[3 + i * 2] = uint8_t(text[i] >> 8);
    }
    return bytes;
}

} // namespace

std::vector<uint8_t> makeUsbDeviceDescriptor(uint16_t vendorId, uint16_t productId, uint16_t release,
                                             uint8_t manufacturerIndex, uint8_t productIndex, uint8_t serialIndex) {
    return {18,
            kUsbDeviceDescriptorType,
            0x00,
            0x02, // USB 2.0
            0xEF,
            0x02,
            0x01, // miscellaneous device, interface association
            64,
            uint8_t(vendorId),
            uint8_t(vendorId >> 8),
            uint8_t(productId),
            uint8_t(productId >> 8),
            uint8_t(release),
            uint8_t(release >> 8),
            manufacturerIndex,
            productIndex,
            serialIndex,
            1};
}

SimulatedUsbDevice::SimulatedUsbDevice(SimulatedUsbDescription description) : m_description(std::move(description)) {}

SimulatedUsbDevice::~SimulatedUsbDevice() = default;

void SimulatedUsbDevice::setControlHandler(ControlHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void SimulatedUsbDevice::disconnectOn(SetupPredicate predicate) {
    std::lock_guard lock(m_mutex);
    m_disconnectOn = std::move(predicate);
}

void SimulatedUsbDevice::disconnect() {
    leave();
}

void SimulatedUsbDevice::setDisconnectObserver(std::function<void()> observer) {
    std::lock_guard lock(m_mutex);
    m_disconnectObserver = std::move(observer);
}

void SimulatedUsbDevice::leave() {
    std::function<void()> observer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_connected) {
            return;
        }
        m_connected = false;
        for (ReaderSlot& slot : m_readers) {
            retire(slot, false); // a delivery may be what made the device leave: nothing waits for it
        }
        observer = std::move(m_disconnectObserver);
    }
    m_holdChanged.notify_all();
    if (observer) {
        observer();
    }
}

bool SimulatedUsbDevice::pushInput(uint8_t endpoint, std::span<const uint8_t> data, uint64_t timestampNs) {
    if ((endpoint & 0x80) == 0) {
        return false;
    }
    ReaderSlot& slot = m_readers[endpoint & 0x0F];
    // Counted before active is read: whoever clears active and then sees no delivery knows none will start.
    slot.delivering.fetch_add(1);
    const bool active = slot.active.load();
    if (active) {
        slot.callback(data, timestampNs);
    }
    if (slot.delivering.fetch_sub(1) == 1) {
        slot.delivering.notify_all();
    }
    return active;
}

void SimulatedUsbDevice::retire(ReaderSlot& slot, bool waitForDeliveries) {
    slot.active.store(false);
    if (!waitForDeliveries) {
        return;
    }
    for (uint32_t running = slot.delivering.load(); running != 0; running = slot.delivering.load()) {
        slot.delivering.wait(running);
    }
}

void SimulatedUsbDevice::setBulkWriteStatus(UsbStatus status) {
    std::lock_guard lock(m_mutex);
    m_bulkWriteStatus = status;
}

void SimulatedUsbDevice::setBulkWriteObserver(
    std::function<void(uint8_t endpoint, std::span<const uint8_t> data)> observer) {
    std::lock_guard lock(m_mutex);
    m_bulkWriteObserver = std::move(observer);
}

void SimulatedUsbDevice::holdBulkWrites(bool hold) {
    {
        std::lock_guard lock(m_mutex);
        m_holdWrites = hold;
    }
    m_holdChanged.notify_all();
}

size_t SimulatedUsbDevice::heldBulkWrites() const {
    std::lock_guard lock(m_mutex);
    return m_heldWrites;
}

std::vector<SimulatedUsbDevice::ControlRecord> SimulatedUsbDevice::controlRequests() const {
    std::lock_guard lock(m_mutex);
    return m_controlRequests;
}

std::vector<std::vector<uint8_t>> SimulatedUsbDevice::bulkWrites(uint8_t endpoint) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_bulkWrites.find(endpoint);
    return found == m_bulkWrites.end() ? std::vector<std::vector<uint8_t>>{} : found->second;
}

bool SimulatedUsbDevice::configured() const {
    std::lock_guard lock(m_mutex);
    return m_configured;
}

std::vector<uint8_t> SimulatedUsbDevice::deviceDescriptor() {
    return m_description.deviceDescriptor;
}

UsbResult<std::vector<uint8_t>> SimulatedUsbDevice::configurationDescriptor() {
    std::lock_guard lock(m_mutex);
    if (!m_connected) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    return m_description.configurationDescriptor;
}

size_t SimulatedUsbDevice::interfaceCount() {
    const auto& config = m_description.configurationDescriptor;
    return config.size() >= 5 ? config[4] : 0;
}

std::optional<SimulatedUsbDevice::ControlAnswer> SimulatedUsbDevice::defaultAnswer(const UsbSetupPacket& setup) const {
    if (setup.requestType != 0x80 || setup.request != kUsbGetDescriptor) {
        return ControlAnswer{UsbStatus::Stall, {}};
    }
    const uint8_t type = uint8_t(setup.value >> 8);
    const uint8_t index = uint8_t(setup.value);
    if (type == kUsbDeviceDescriptorType) {
        return ControlAnswer{UsbStatus::Success, m_description.deviceDescriptor};
    }
    if (type == kUsbConfigurationDescriptorType && index == 0) {
        return ControlAnswer{UsbStatus::Success, m_description.configurationDescriptor};
    }
    if (type == kUsbStringDescriptorType) {
        if (index == 0) {
            return ControlAnswer{UsbStatus::Success, {4, kUsbStringDescriptorType, 0x09, 0x04}};
        }
        const auto found = m_description.strings.find(index);
        if (found != m_description.strings.end()) {
            return ControlAnswer{UsbStatus::Success, stringDescriptor(found->second)};
        }
    }
    return ControlAnswer{UsbStatus::Stall, {}};
}

UsbResult<size_t> SimulatedUsbDevice::controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int) {
    ControlHandler handler;
    bool leaveNow = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_connected) {
            return GP::Unexpected(UsbStatus::NotConnected);
        }
        if (m_stopped) {
            return GP::Unexpected(UsbStatus::Cancelled);
        }
        const size_t length = std::min<size_t>(setup.length, data.size());
        m_controlRequests.push_back(
            {setup, setup.isDeviceToHost() ? std::vector<uint8_t>{}
                                           : std::vector<uint8_t>(data.begin(), data.begin() + ptrdiff_t(length))});
        leaveNow = m_disconnectOn && m_disconnectOn(setup);
        handler = m_handler;
    }
    if (leaveNow) {
        leave();
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    const std::span<const uint8_t> hostData =
        setup.isDeviceToHost() ? std::span<const uint8_t>{} : std::span<const uint8_t>(data.first(
                                                                  std::min<size_t>(setup.length, data.size())));
    std::optional<ControlAnswer> answer = handler ? handler(setup, hostData) : std::nullopt;
    if (!answer) {
        answer = defaultAnswer(setup);
    }
    if (answer->status != UsbStatus::Success) {
        return GP::Unexpected(answer->status);
    }
    if (setup.isDeviceToHost()) {
        const size_t transferred = std::min({answer->data.size(), data.size(), size_t(setup.length)});
        std::memcpy(data.data(), answer->data.data(), transferred);
        return transferred;
    }
    return std::min<size_t>(setup.length, data.size());
}

UsbResult<size_t> SimulatedUsbDevice::bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int) {
    std::unique_lock lock(m_mutex);
    if (m_holdWrites) {
        ++m_heldWrites;
        m_holdChanged.wait(lock, [this] { return !m_holdWrites || m_stopped || !m_connected; });
        --m_heldWrites;
    }
    if (!m_connected) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    if (m_stopped) {
        return GP::Unexpected(UsbStatus::Cancelled);
    }
    if (m_bulkWriteStatus != UsbStatus::Success) {
        return GP::Unexpected(m_bulkWriteStatus);
    }
    m_bulkWrites[endpoint].emplace_back(data.begin(), data.end());
    const auto observer = m_bulkWriteObserver;
    lock.unlock();
    if (observer) {
        observer(endpoint, data);
    }
    return data.size();
}

UsbResult<void> SimulatedUsbDevice::startContinuousReader(uint8_t endpoint, size_t, ReaderCallback callback) {
    if ((endpoint & 0x80) == 0 || !callback) {
        return GP::Unexpected(UsbStatus::InvalidParameter);
    }
    std::lock_guard change(m_readerChangeMutex);
    ReaderSlot& slot = m_readers[endpoint & 0x0F];
    retire(slot, true); // outside the device's lock: a running callback may call into the device
    std::lock_guard lock(m_mutex);
    if (!m_connected) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    slot.callback = std::move(callback);
    slot.active.store(!m_stopped); // a reader set up while stopped runs from start()
    return {};
}

void SimulatedUsbDevice::stop() {
    std::lock_guard change(m_readerChangeMutex);
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        for (ReaderSlot& slot : m_readers) {
            retire(slot, false);
        }
    }
    m_holdChanged.notify_all();
    for (ReaderSlot& slot : m_readers) {
        retire(slot, true); // a callback that runs now ends before stop returns
        slot.callback = nullptr;
    }
}

void SimulatedUsbDevice::start() {
    std::lock_guard change(m_readerChangeMutex);
    std::lock_guard lock(m_mutex);
    m_stopped = false;
    for (ReaderSlot& slot : m_readers) {
        slot.active.store(m_connected && slot.callback != nullptr);
    }
}

void SimulatedUsbDevice::deconfigure() {
    std::lock_guard lock(m_mutex);
    m_configured = false;
}

bool SimulatedUsbDevice::isConnected() {
    std::lock_guard lock(m_mutex);
    return m_connected;
}

} // namespace OV::Platform

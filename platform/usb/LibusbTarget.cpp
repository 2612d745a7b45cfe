#include "platform/usb/LibusbTarget.h"

#include <algorithm>
#include <chrono>
#include <libusb.h>
#include <sys/time.h>
#include <time.h>

namespace OV::Platform {

namespace {

constexpr int kReaderPollMs = 100; // how soon a reader sees a stop

GP::Unexpected<UsbStatus> failed(UsbStatus status) {
    return GP::Unexpected<UsbStatus>(status);
}

UsbStatus fromLibusb(int result) {
    switch (result) {
    case LIBUSB_SUCCESS:
        return UsbStatus::Success;
    case LIBUSB_ERROR_TIMEOUT:
        return UsbStatus::Timeout;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return UsbStatus::NotConnected;
    case LIBUSB_ERROR_PIPE:
        return UsbStatus::Stall;
    case LIBUSB_ERROR_INTERRUPTED:
        return UsbStatus::Cancelled;
    case LIBUSB_ERROR_OVERFLOW:
        return UsbStatus::Overflow;
    case LIBUSB_ERROR_INVALID_PARAM:
        return UsbStatus::InvalidParameter;
    case LIBUSB_ERROR_NO_MEM:
        return UsbStatus::NoMemory;
    default:
        return UsbStatus::Failed;
    }
}

uint64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

} // namespace

std::vector<UsbDeviceAddress> LibusbTarget::list(uint16_t vendorId, const std::vector<uint16_t>& productIds) {
    std::vector<UsbDeviceAddress> found;
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) {
        return found;
    }
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) != 0 || descriptor.idVendor != vendorId) {
            continue;
        }
        if (!productIds.empty() &&
            std::find(productIds.begin(), productIds.end(), descriptor.idProduct) == productIds.end()) {
            continue;
        }
        found.push_back({libusb_get_bus_number(devices[i]), libusb_get_device_address(devices[i]), descriptor.idVendor,
                         descriptor.idProduct});
    }
    if (devices != nullptr) {
        libusb_free_device_list(devices, 1);
    }
    libusb_exit(context);
    return found;
}

std::unique_ptr<LibusbTarget> LibusbTarget::open(const UsbDeviceAddress& address, std::string* error) {
    libusb_context* context = nullptr;
    if (const int result = libusb_init(&context); result != 0) {
        if (error != nullptr) {
            *error = libusb_strerror(result);
        }
        return nullptr;
    }
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    libusb_device_handle* handle = nullptr;
    int result = LIBUSB_ERROR_NOT_FOUND;
    for (ssize_t i = 0; i < count; ++i) {
        if (libusb_get_bus_number(devices[i]) == address.bus &&
            libusb_get_device_address(devices[i]) == address.address) {
            result = libusb_open(devices[i], &handle);
            break;
        }
    }
    if (devices != nullptr) {
        libusb_free_device_list(devices, 1);
    }
    if (handle == nullptr) {
        if (error != nullptr) {
            *error = libusb_strerror(result);
        }
        libusb_exit(context);
        return nullptr;
    }
    std::unique_ptr<LibusbTarget> target(new LibusbTarget(context, handle));
    // A kernel driver bound to an interface is detached while the interface is claimed and given back after.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    const size_t interfaces = target->interfaceCount();
    for (size_t i = 0; i < interfaces; ++i) {
        if (libusb_claim_interface(handle, int(i)) == 0) {
            target->m_claimed.push_back(int(i));
        }
    }
    return target;
}

LibusbTarget::LibusbTarget(libusb_context* context, libusb_device_handle* handle)
    : m_context(context), m_handle(handle) {}

LibusbTarget::~LibusbTarget() {
    stop();
    cancelIsoTransfers(0xFF);
    m_eventsQuit.store(true);
    libusb_interrupt_event_handler(m_context);
    m_events.join();
    for (const int interface : m_claimed) {
        libusb_release_interface(m_handle, interface);
    }
    libusb_close(m_handle);
    libusb_exit(m_context);
}

std::vector<uint8_t> LibusbTarget::deviceDescriptor() {
    std::vector<uint8_t> bytes(kUsbDeviceDescriptorSize);
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(libusb_get_device(m_handle), &descriptor) != 0) {
        return {};
    }
    bytes = {descriptor.bLength,
             descriptor.bDescriptorType,
             uint8_t(descriptor.bcdUSB),
             uint8_t(descriptor.bcdUSB >> 8),
             descriptor.bDeviceClass,
             descriptor.bDeviceSubClass,
             descriptor.bDeviceProtocol,
             descriptor.bMaxPacketSize0,
             uint8_t(descriptor.idVendor),
             uint8_t(descriptor.idVendor >> 8),
             uint8_t(descriptor.idProduct),
             uint8_t(descriptor.idProduct >> 8),
             uint8_t(descriptor.bcdDevice),
             uint8_t(descriptor.bcdDevice >> 8),
             descriptor.iManufacturer,
             descriptor.iProduct,
             descriptor.iSerialNumber,
             descriptor.bNumConfigurations};
    return bytes;
}

UsbResult<std::vector<uint8_t>> LibusbTarget::configurationDescriptor() {
    // The raw bytes, as the device sent them: first the 9-byte header for the total length, then the whole.
    uint8_t header[9] = {};
    std::vector<uint8_t> descriptor;
    int result = libusb_get_descriptor(m_handle, LIBUSB_DT_CONFIG, 0, header, sizeof header);
    if (result < 0) {
        // Without the bus (a mocked device), the copy libusb keeps serves.
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config) != 0) {
            return failed(fromLibusb(result));
        }
        const uint16_t total = config->wTotalLength;
        libusb_free_config_descriptor(config);
        descriptor.assign(total, 0);
        result = libusb_get_descriptor(m_handle, LIBUSB_DT_CONFIG, 0, descriptor.data(), total);
        if (result < 0) {
            return failed(fromLibusb(result));
        }
        return descriptor;
    }
    const uint16_t total = uint16_t(header[2] | (header[3] << 8));
    descriptor.assign(total, 0);
    result = libusb_get_descriptor(m_handle, LIBUSB_DT_CONFIG, 0, descriptor.data(), total);
    if (result < 0) {
        return failed(fromLibusb(result));
    }
    descriptor.resize(size_t(result));
    return descriptor;
}

size_t LibusbTarget::interfaceCount() {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config) != 0) {
        return 0;
    }
    const size_t count = config->bNumInterfaces;
    libusb_free_config_descriptor(config);
    return count;
}

UsbResult<size_t> LibusbTarget::controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int timeoutMs) {
    if (m_stopped.load()) {
        return failed(UsbStatus::Cancelled);
    }
    if (data.size() < setup.length) {
        return failed(UsbStatus::InvalidParameter);
    }
    const int result = libusb_control_transfer(m_handle, setup.requestType, setup.request, setup.value, setup.index,
                                               data.data(), setup.length, unsigned(std::max(timeoutMs, 0)));
    if (result < 0) {
        if (result == LIBUSB_ERROR_NO_DEVICE) {
            m_gone.store(true);
        }
        return failed(fromLibusb(result));
    }
    return size_t(result);
}

UsbResult<size_t> LibusbTarget::bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int timeoutMs) {
    if (m_stopped.load()) {
        return failed(UsbStatus::Cancelled);
    }
    if (data.size() > size_t(INT32_MAX)) {
        return failed(UsbStatus::InvalidParameter);
    }
    int moved = 0;
    const int result = libusb_bulk_transfer(m_handle, endpoint, const_cast<uint8_t*>(data.data()), int(data.size()),
                                            &moved, unsigned(std::max(timeoutMs, 0)));
    if (result == LIBUSB_ERROR_NO_DEVICE) {
        m_gone.store(true);
    }
    if (result != LIBUSB_SUCCESS) {
        return failed(fromLibusb(result));
    }
    return size_t(moved);
}

bool LibusbTarget::isInterruptEndpoint(uint8_t endpoint) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config) != 0) {
        return false;
    }
    bool interrupt = false;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        for (int a = 0; a < config->interface[i].num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = config->interface[i].altsetting[a];
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                if (setting.endpoint[e].bEndpointAddress == endpoint) {
                    interrupt = (setting.endpoint[e].bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                }
            }
        }
    }
    libusb_free_config_descriptor(config);
    return interrupt;
}

UsbResult<void> LibusbTarget::startContinuousReader(uint8_t endpoint, size_t transferLength, ReaderCallback callback) {
    if ((endpoint & 0x80) == 0 || transferLength == 0 || transferLength > 65536 || !callback) {
        return failed(UsbStatus::InvalidParameter);
    }
    if (m_gone.load()) {
        return failed(UsbStatus::NotConnected);
    }
    const bool interrupt = isInterruptEndpoint(endpoint);
    std::lock_guard lock(m_readerMutex);
    auto thread = std::make_unique<OwnedThread>();
    thread->start("ovusbreader", [this, endpoint, transferLength, interrupt, callback = std::move(callback)] {
        readLoop(endpoint, transferLength, interrupt, callback);
    });
    m_readers.push_back(std::move(thread));
    return {};
}

void LibusbTarget::readLoop(uint8_t endpoint, size_t transferLength, bool interrupt, const ReaderCallback& callback) {
    std::vector<uint8_t> buffer(transferLength);
    while (!m_stopped.load() && !m_gone.load()) {
        int moved = 0;
        const int result = interrupt ? libusb_interrupt_transfer(m_handle, endpoint, buffer.data(), int(buffer.size()),
                                                                 &moved, kReaderPollMs)
                                     : libusb_bulk_transfer(m_handle, endpoint, buffer.data(), int(buffer.size()),
                                                            &moved, kReaderPollMs);
        const uint64_t stamp = monotonicNs();
        if ((result == LIBUSB_SUCCESS || result == LIBUSB_ERROR_TIMEOUT) && moved > 0) {
            callback(std::span<const uint8_t>(buffer.data(), size_t(moved)), stamp);
        }
        if (result == LIBUSB_ERROR_NO_DEVICE) {
            m_gone.store(true);
        } else if (result != LIBUSB_SUCCESS && result != LIBUSB_ERROR_TIMEOUT && result != LIBUSB_ERROR_OVERFLOW) {
            break; // the endpoint failed for good (stall, I/O error): the reader ends
        }
    }
}

void LibusbTarget::stop() {
    m_stopped.store(true);
    std::vector<std::unique_ptr<OwnedThread>> readers;
    {
        std::lock_guard lock(m_readerMutex);
        readers.swap(m_readers);
    }
    readers.clear(); // joins each reader: they see the flag within one poll period
}

class LibusbTarget::IsoTransfer : public UsbIsoTransfer {
public:
    IsoTransfer(LibusbTarget& owner, uint8_t endpoint, uint32_t maxPackets, libusb_transfer* transfer)
        : UsbIsoTransfer(endpoint, maxPackets), m_owner(owner), m_transfer(transfer) {}
    ~IsoTransfer() override { libusb_free_transfer(m_transfer); }

    static void LIBUSB_CALL completed(libusb_transfer* transfer) {
        auto* self = static_cast<IsoTransfer*>(transfer->user_data);
        self->m_owner.onIsoCompleted(*self);
    }

    LibusbTarget& m_owner;
    libusb_transfer* const m_transfer;
};

std::unique_ptr<UsbIsoTransfer> LibusbTarget::allocateIsoTransfer(uint8_t endpoint, uint32_t maxPackets) {
    if (maxPackets == 0 || maxPackets > 1024) {
        return nullptr;
    }
    libusb_transfer* transfer = libusb_alloc_transfer(int(maxPackets));
    if (transfer == nullptr) {
        return nullptr;
    }
    {
        std::lock_guard lock(m_isoMutex);
        if (!m_events.isStarted()) {
            m_events.start("ovusbevents", [this] { runEvents(); });
        }
    }
    return std::make_unique<IsoTransfer>(*this, endpoint, maxPackets, transfer);
}

UsbResult<void> LibusbTarget::submitIsoTransfer(UsbIsoTransfer& transfer) {
    auto& iso = static_cast<IsoTransfer&>(transfer);
    if (m_stopped.load()) {
        return failed(UsbStatus::Cancelled);
    }
    if (m_gone.load()) {
        return failed(UsbStatus::NotConnected);
    }
    if (transfer.packetCount == 0 || transfer.packetCount > transfer.maxPackets()) {
        return failed(UsbStatus::InvalidParameter);
    }
    uint64_t total = 0;
    for (const UsbIsoPacket& packet : transfer.packets()) {
        total += packet.length;
    }
    if (total > transfer.data.size() || total > uint64_t(INT32_MAX)) {
        return failed(UsbStatus::InvalidParameter);
    }
    libusb_fill_iso_transfer(iso.m_transfer, m_handle, transfer.endpoint(), transfer.data.data(), int(total),
                             int(transfer.packetCount), &IsoTransfer::completed, &iso,
                             unsigned(std::max(transfer.timeoutMs, 0)));
    for (uint32_t i = 0; i < transfer.packetCount; ++i) {
        iso.m_transfer->iso_packet_desc[i].length = transfer.packets()[i].length;
    }
    std::lock_guard lock(m_isoMutex);
    const int result = libusb_submit_transfer(iso.m_transfer);
    if (result != LIBUSB_SUCCESS) {
        if (result == LIBUSB_ERROR_NO_DEVICE) {
            m_gone.store(true);
        }
        return failed(fromLibusb(result));
    }
    m_isoInFlight.insert(&iso);
    return {};
}

void LibusbTarget::onIsoCompleted(IsoTransfer& transfer) {
    libusb_transfer* raw = transfer.m_transfer;
    const auto packetStatus = [](libusb_transfer_status status) {
        switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return UsbStatus::Success;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return UsbStatus::Timeout;
        case LIBUSB_TRANSFER_CANCELLED:
            return UsbStatus::Cancelled;
        case LIBUSB_TRANSFER_STALL:
            return UsbStatus::Stall;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return UsbStatus::NotConnected;
        case LIBUSB_TRANSFER_OVERFLOW:
            return UsbStatus::Overflow;
        default:
            return UsbStatus::Failed;
        }
    };
    transfer.status = packetStatus(raw->status);
    if (transfer.status == UsbStatus::NotConnected) {
        m_gone.store(true);
    }
    for (uint32_t i = 0; i < transfer.packetCount && int(i) < raw->num_iso_packets; ++i) {
        transfer.packets()[i].actualLength = raw->iso_packet_desc[i].actual_length;
        transfer.packets()[i].status = packetStatus(raw->iso_packet_desc[i].status);
    }
    {
        std::lock_guard lock(m_isoMutex);
        m_isoInFlight.erase(&transfer);
        ++m_isoCompleting;
    }
    if (transfer.completion) {
        transfer.completion(transfer);
    }
    // Told after the completion ran: whoever waits for the endpoint's transfers may free them then.
    std::lock_guard lock(m_isoMutex);
    --m_isoCompleting;
    m_isoChanged.notify_all();
}

UsbResult<uint32_t> LibusbTarget::currentFrameNumber() {
    if (m_gone.load()) {
        return failed(UsbStatus::NotConnected);
    }
    return uint32_t(monotonicNs() / 1000000u);
}

UsbResult<void> LibusbTarget::resetPipe(uint8_t endpoint) {
    cancelIsoTransfers(endpoint);
    const int result = libusb_clear_halt(m_handle, endpoint);
    if (result != LIBUSB_SUCCESS && result != LIBUSB_ERROR_NOT_FOUND) {
        return failed(fromLibusb(result));
    }
    return {};
}

void LibusbTarget::cancelIsoTransfers(uint8_t endpoint) {
    std::unique_lock lock(m_isoMutex);
    const auto pending = [&] {
        return std::any_of(m_isoInFlight.begin(), m_isoInFlight.end(),
                           [&](IsoTransfer* transfer) { return endpoint == 0xFF || transfer->endpoint() == endpoint; });
    };
    for (IsoTransfer* transfer : m_isoInFlight) {
        if (endpoint == 0xFF || transfer->endpoint() == endpoint) {
            libusb_cancel_transfer(transfer->m_transfer);
        }
    }
    if (m_events.isCurrentThread() || !m_events.isStarted()) {
        return;
    }
    m_isoChanged.wait_for(lock, std::chrono::seconds(2), [&] { return !pending() && m_isoCompleting == 0; });
}

void LibusbTarget::runEvents() {
    while (!m_eventsQuit.load()) {
        timeval poll{0, kReaderPollMs * 1000};
        libusb_handle_events_timeout_completed(m_context, &poll, nullptr);
    }
}

void LibusbTarget::start() {
    m_stopped.store(false);
}

void LibusbTarget::deconfigure() {
    for (const int interface : m_claimed) {
        libusb_release_interface(m_handle, interface);
    }
    m_claimed.clear();
}

bool LibusbTarget::isConnected() {
    return !m_gone.load();
}

} // namespace OV::Platform

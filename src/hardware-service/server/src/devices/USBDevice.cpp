/*
 * Opens a USB device by path, reads its identity, and carries control transfers and other driver
 * requests to it. USBDevice keeps the path, info and opened flag, and delegates to an OSImpl that
 * owns the shared handle, the worker thread and its stop event. Requests through deviceIoControl
 * take their own reference to the handle under a mutex, while the descriptor readers work on a raw
 * handle and so also serve callers that have no USBDevice. The worker has to be stopped before the
 * handle is dropped. Ids come from the device descriptor, or for some devices from the fields of
 * the path.
 */
#include "devices/USBDevice.h"

#include "devices/DeviceText.h"

#include "core/ServerTrace.h"

#include "platform/devices/LittleEndian.h"
#include "platform/threads/ThreadControl.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <vector>

namespace OV::QHL2 {

using namespace Platform;

namespace {

constexpr const char* kTraceCategory = "USBDevice";
constexpr size_t kDeviceDescriptorSize = 18;
// A string descriptor gives its length in one byte, so at most 255; the text that
// readStringDescriptor picks out by that length stays inside this buffer.
constexpr size_t kStringDescriptorBufferSize = 258;
// Two header bytes plus one UTF-16 unit; a shorter reply holds no text and counts as a failure.
constexpr size_t kMinStringDescriptorSize = 4;

// Device descriptor fields.
constexpr size_t kVendorOffset = 8;
constexpr size_t kProductOffset = 10;
constexpr size_t kRevisionOffset = 12;
constexpr size_t kManufacturerIndexOffset = 14;
constexpr size_t kProductIndexOffset = 15;
constexpr size_t kSerialIndexOffset = 16;

std::vector<uint8_t> descriptorRequest(uint8_t type, uint8_t index, uint16_t language) {
    using R = DriverCode::DescriptorRequest;
    std::vector<uint8_t> request(R::kSize, 0);
    request[R::kTypeOffset] = type;
    request[R::kIndexOffset] = index;
    storeLE16(&request[R::kLanguageOffset], language);
    return request;
}

// Works on a bare handle without an abort event, so only the fixed timeout ends a request that
// gets no answer.
uint32_t directRequest(DeviceHandle* handle, uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                       uint32_t& returned) {
    return handle->ioControl(code, input, output, returned, kDirectRequestTimeoutMs, nullptr);
}

} // namespace

// Splits the USB request type byte into separate fields. For 0xA1, bit 7 gives direction 1 (to the
// host), bits 5-6 give type 1 (class) and the low bits give recipient 1 (interface). The header is
// cleared first so that bytes between the fields go out as zero.
void ControlTransferHeader::write(uint8_t* header, const USBControlTransfer& transfer) {
    std::memset(header, 0, kSize);
    header[kDirectionOffset] = (transfer.requestType & 0x80) != 0 ? 1 : 0;
    storeLE32(header + kTypeOffset, (transfer.requestType >> 5) & 3u);
    storeLE32(header + kRecipientOffset, transfer.requestType & 3u);
    header[kRequestOffset] = transfer.request;
    storeLE16(header + kValueOffset, transfer.value);
    storeLE16(header + kIndexOffset, transfer.index);
    storeLE16(header + kLengthOffset, transfer.length);
}

// Packs the version with the low byte left at zero: major 2, minor 5, patch 7 become 0x02050700,
// which getDriverVersionString takes apart again as "2.5.7".
uint32_t driverVersionWord(const uint8_t* record) {
    using R = DriverCode::DriverInfoRecord;
    const uint32_t major = record[R::kMajorOffset];
    const uint32_t minor = record[R::kMinorOffset];
    const uint32_t patch = loadLE32(record + R::kPatchOffset);
    return (major << 24) | (minor << 16) | (patch << 8); // a patch above 255 spills into minor and major
}

void prepareWorkerThread() {
    // Without the right the worker keeps the normal priority, which only makes its answers a little later.
    static_cast<void>(Platform::raiseCurrentThreadPriority());
}

// ---------------------------------------------------------------------------------------------------------------
// USBDevice

USBDevice::USBDevice() : m_osImpl(std::make_unique<OSImpl>(*this)) {}

USBDevice::USBDevice(uint32_t kind, std::unique_ptr<OSImpl> osImpl) : m_osImpl(std::move(osImpl)), m_kind(kind) {}

// The OSImpl holds a reference to this object, so it is destroyed, and its worker joined, while
// the path and info members still exist.
USBDevice::~USBDevice() {
    m_osImpl.reset();
}

// The path is stored before readDeviceInfo because the generic fallback there parses the owner's
// path. onOpened runs only once the info is filled in, so an override can rely on it, for instance
// on the product name that startWorker puts into the thread name. If the info can't be read, the
// handle is closed again and onOpened isn't called.
bool USBDevice::open(const std::string& path) {
    m_opened.store(m_osImpl->open(path));
    if (!m_opened.load()) {
        return false;
    }
    m_path = path;
    if (m_osImpl->readDeviceInfo(m_info)) {
        onOpened();
        return true;
    }
    m_osImpl->close();
    m_opened.store(false);
    return false;
}

// The opened flag drops before the worker is joined, so a worker that is still running can already
// see the device as closed.
void USBDevice::close() {
    m_path.clear();
    m_opened.store(false);
    m_osImpl->close();
}

// The driver takes the header as input. Data to the host comes back through the output buffer, and
// its size lands in transferred; data to the device has to follow the header in the same input
// block. With 8 bytes to send, the input is therefore kSize + 8 bytes long, and transferred stays
// 0.
uint32_t USBDevice::controlTransfer(USBControlTransfer& transfer) {
    transfer.transferred = 0;
    uint8_t header[ControlTransferHeader::kSize];
    ControlTransferHeader::write(header, transfer);
    const bool toHost = (transfer.requestType & 0x80) != 0;
    if (transfer.data != nullptr && transfer.length != 0) {
        if (toHost) {
            return deviceIoControl(DriverCode::kControlTransfer, header, sizeof header, transfer.data, transfer.length,
                                   &transfer.transferred);
        }
        std::vector<uint8_t> buffer(ControlTransferHeader::kSize + transfer.length);
        std::memcpy(buffer.data(), header, sizeof header);
        std::memcpy(buffer.data() + sizeof header, transfer.data, transfer.length);
        return deviceIoControl(DriverCode::kControlTransfer, buffer.data(), uint32_t(buffer.size()), nullptr, 0,
                               nullptr);
    }
    // Without a buffer or with length 0 there is no data stage, and the header alone is the
    // request.
    return deviceIoControl(DriverCode::kControlTransfer, header, sizeof header, nullptr, 0, nullptr);
}

uint32_t USBDevice::deviceIoControl(uint32_t code, const void* input, uint32_t inputSize, void* output,
                                    uint32_t outputSize, uint32_t* returned, uint32_t timeoutMs,
                                    const StopEvent* abort) {
    return QHL2::deviceIoControl(m_osImpl.get(), code, input, inputSize, output, outputSize, returned, timeoutMs,
                                 abort);
}

bool USBDevice::getDriverVersionString(std::string& text) {
    uint32_t version = 0;
    if (!m_osImpl->getDriverInfo(version)) {
        return false;
    }
    char formatted[40];
    std::snprintf(formatted, sizeof formatted, "%d.%d.%d", int(version >> 24), int((version >> 16) & 0xFF),
                  int((version >> 8) & 0xFF));
    text = formatted;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// USBDevice::OSImpl

USBDevice::OSImpl::OSImpl(USBDevice& owner) : m_owner(owner) {}

USBDevice::OSImpl::~OSImpl() {
    stopWorker();
    closeHandle();
}

bool USBDevice::OSImpl::openHandle(const std::string& path) {
    std::shared_ptr<DeviceHandle> handle = deviceBackend()->open(path);
    if (!handle) {
        return false;
    }
    std::lock_guard lock(m_handleMutex);
    m_handle = std::move(handle);
    return true;
}

// The local is declared before the lock, so it is destroyed after the mutex is released. If this
// was the last reference, the handle closes outside the lock and doesn't hold up callers of
// handle().
void USBDevice::OSImpl::closeHandle() {
    std::shared_ptr<DeviceHandle> handle;
    std::lock_guard lock(m_handleMutex);
    handle.swap(m_handle);
}

// Returns a counted copy, so a request in progress keeps the handle object alive even if
// closeHandle runs meanwhile.
std::shared_ptr<DeviceHandle> USBDevice::OSImpl::handle() const {
    std::lock_guard lock(m_handleMutex);
    return m_handle;
}

bool USBDevice::OSImpl::open(const std::string& path) {
    return openHandle(path);
}

// The worker goes first, because its body may still be using the handle.
void USBDevice::OSImpl::close() {
    stopWorker();
    closeHandle();
}

// Only the generic kind may go on without a descriptor: it takes the ids from the path and
// succeeds, leaving the strings untouched. For other kinds the open fails.
bool USBDevice::OSImpl::readDeviceInfo(USBDeviceInfo& info) {
    const auto handle = this->handle();
    if (handle && readDeviceDescriptor(handle.get(), info, true)) {
        return true;
    }
    if (m_owner.kind() == kGenericKind) {
        parseDevicePath(m_owner.path(), info);
        return true;
    }
    return false;
}

bool USBDevice::OSImpl::getDriverInfo(uint32_t& version) {
    // A nonzero word doubles as the mark that the version has been read. A driver reporting 0.0.0
    // is simply asked again on the next call.
    if (m_driverInfo != 0) {
        version = m_driverInfo;
        return true;
    }
    const auto handle = this->handle();
    if (!handle) {
        return false;
    }
    uint8_t record[DriverCode::DriverInfoRecord::kSize] = {};
    uint32_t returned = 0;
    if (directRequest(handle.get(), DriverCode::kDriverInfo, {}, record, returned) != DeviceStatus::kSuccess ||
        returned < sizeof record) {
        return false;
    }
    m_driverInfo = driverVersionWord(record);
    version = m_driverInfo;
    return true;
}

void USBDevice::OSImpl::startWorker(std::function<void()> body) {
    m_worker.join(); // an earlier worker that ended by itself; it may still look at its stop event
    // Created before the thread starts, since the body may wait on it through waitForStop at once.
    m_stopEvent = std::make_unique<StopEvent>();
    m_worker.start("OV::QHL (" + m_owner.info().product + ")", std::move(body));
}

// The flag is set before the event, so a worker woken by the event finds the flag already up. The
// event is released only after the join, as the worker may be polling its descriptor until then.
// Clearing the flag at the end lets a later startWorker begin without a pending stop.
void USBDevice::OSImpl::stopWorker() {
    if (m_worker.isStarted()) {
        m_stopFlag.store(true);
        m_stopEvent->set();
        m_worker.join();
        m_stopEvent.reset();
    }
    m_stopFlag.store(false);
}

// True once the stop event is readable, false when the time runs out or poll fails. A signal
// doesn't end the wait. Needs the event made by startWorker.
bool USBDevice::OSImpl::waitForStop(int ms) const {
    pollfd fd{m_stopEvent->fd(), POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&fd, 1, ms);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Stand-alone operations

uint32_t deviceIoControl(USBDevice::OSImpl* osImpl, uint32_t code, const void* input, uint32_t inputSize, void* output,
                         uint32_t outputSize, uint32_t* returned, uint32_t timeoutMs, const StopEvent* abort) {
    uint32_t ignored = 0;
    uint32_t& bytes = returned != nullptr ? *returned : ignored;
    // Cleared before the handle check, so the caller reads 0 rather than an old count when the
    // request is never sent.
    bytes = 0;
    const auto handle = osImpl != nullptr ? osImpl->handle() : nullptr;
    if (!handle) {
        return DeviceStatus::kInvalidHandle;
    }
    // A timeout of 0 selects the default rather than an immediate return. The infinite value maps
    // to kWaitForever, and others are capped to fit a signed int: 3000000000 ms becomes
    // 2147483647.
    const uint32_t effective = timeoutMs == 0 ? kDefaultIoControlTimeoutMs : timeoutMs;
    const int wait = effective == kInfiniteTimeout ? kWaitForever : int(std::min<uint32_t>(effective, 0x7FFFFFFF));
    // A null pointer gives an empty span whatever size was passed with it.
    const std::span<const uint8_t> in(static_cast<const uint8_t*>(input), input != nullptr ? inputSize : 0);
    const std::span<uint8_t> out(static_cast<uint8_t*>(output), output != nullptr ? outputSize : 0);
    const uint32_t status = handle->ioControl(code, in, out, bytes, wait, abort);
    // A general failure of a MIDI output request is reported as success; for other codes the same
    // status reaches the caller.
    if (status == DeviceStatus::kGenFailure && code == DriverCode::kMidiOut) {
        return DeviceStatus::kSuccess;
    }
    if (status == DeviceStatus::kWaitTimeout) {
        serverTrace(SERVER::kTraceInfo, kTraceCategory, "%s: deviceIoControl timed out after %d ms)\n", int(effective));
    }
    return status;
}

// The numeric ids decide the result: a failed or short descriptor read returns false and leaves
// info untouched, while a string that can't be read is only left empty.
bool readDeviceDescriptor(DeviceHandle* handle, USBDeviceInfo& info, bool withStrings) {
    if (handle == nullptr) {
        return false;
    }
    const std::vector<uint8_t> request = descriptorRequest(DriverCode::DescriptorRequest::kDeviceType, 0, 0);
    uint8_t descriptor[kDeviceDescriptorSize] = {};
    uint32_t returned = 0;
    if (directRequest(handle, DriverCode::kGetDescriptor, request, descriptor, returned) != DeviceStatus::kSuccess ||
        returned < kDeviceDescriptorSize) {
        return false;
    }
    info.vendorId = loadLE16(descriptor + kVendorOffset);
    info.productId = loadLE16(descriptor + kProductOffset);
    info.revision = loadLE16(descriptor + kRevisionOffset);
    if (withStrings) {
        const std::pair<size_t, std::string*> strings[] = {{kProductIndexOffset, &info.product},
                                                           {kManufacturerIndexOffset, &info.manufacturer},
                                                           {kSerialIndexOffset, &info.serialNumber}};
        for (const auto& [offset, text] : strings) {
            const uint8_t index = descriptor[offset];
            // In USB descriptors index 0 means that the device has no such string, so no request
            // is made for it.
            if (index == 0 || !readStringDescriptor(handle, index, *text)) {
                text->clear();
            }
        }
    }
    return true;
}

namespace {
// A process setting made once by the program before it opens devices; relaxed, as nothing else is ordered by it.
std::atomic<uint16_t> g_stringDescriptorLanguage{DriverCode::DescriptorRequest::kEnglishLanguage};
} // namespace

void setStringDescriptorLanguage(uint16_t language) {
    g_stringDescriptorLanguage.store(language, std::memory_order_relaxed);
}

uint16_t stringDescriptorLanguage() {
    return g_stringDescriptorLanguage.load(std::memory_order_relaxed);
}

bool readStringDescriptor(DeviceHandle* handle, uint8_t index, std::string& text) {
    text.clear();
    if (handle == nullptr) {
        return false;
    }
    const std::vector<uint8_t> request =
        descriptorRequest(DriverCode::DescriptorRequest::kStringType, index, stringDescriptorLanguage());
    uint8_t buffer[kStringDescriptorBufferSize] = {};
    uint32_t returned = 0;
    if (directRequest(handle, DriverCode::kGetDescriptor, request, buffer, returned) != DeviceStatus::kSuccess ||
        returned < kMinStringDescriptorSize) {
        return false;
    }
    const size_t length = buffer[0];
    // The length byte counts the two header bytes as well: 10 means 8 bytes of text, so 4
    // characters. Lengths 0 and 1 are caught first, because subtracting 2 would wrap around; an
    // odd byte at the end is dropped.
    const size_t characters = length < 2 ? 0 : (length - 2) / 2;
    // The buffer is zero-filled past what came back, so a short reply ends at a NUL.
    text = utf16LEToUtf8(std::span<const uint8_t>(buffer + 2, characters * 2));
    return true;
}

// Expects a lower-case path, as both the tokens and the hex digits are matched in lower case only.
// "#vid_1a2b" gives 0x1A2B. A missing field becomes 0 and the result is still true, so callers
// can't tell from it whether ids were found.
bool parseDevicePath(std::string_view path, USBDeviceInfo& info) {
    auto field = [path](std::string_view token) -> uint16_t {
        const size_t at = path.find(token);
        // All four digit positions must lie inside the path before the loop reads them. Within
        // them a foreign character ends the number early, so "12z4" gives 0x12.
        if (at == std::string_view::npos || path.size() - at - token.size() < 4) {
            return 0;
        }
        uint16_t value = 0;
        for (size_t i = at + token.size(); i < at + token.size() + 4; ++i) {
            const char c = path[i];
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            }
            if (digit < 0) {
                break; // a NUL or any other character ends the number
            }
            value = uint16_t((value << 4) | digit);
        }
        return value;
    };
    info.vendorId = field("#vid_");
    info.productId = field("&pid_");
    info.revision = field("&rev_");
    return true;
}

} // namespace OV::QHL2

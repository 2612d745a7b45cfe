/*
 * Carries vendor commands, MIDI and 32-byte memory blocks to the FX2 driver through
 * deviceIoControl, and brings the driver's events back as callbacks. Opening the OSImpl reads the
 * information record, whose support flags subscribeToEvents later uses, so the device must be open
 * before it subscribes. Subscribing starts a worker that runs eventThread, which cuts each reply
 * into payloads and passes them to dispatch. Callbacks therefore run on that worker thread, and
 * should be set before subscribing.
 */
#include "devices/FX2Device.h"

#include "OV/QHL2/Timestamp.h"

#include "devices/DeviceReadLoop.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace OV::QHL2 {

using namespace Platform;

namespace {

using namespace DeviceReadLoop;

constexpr size_t kReplySize = 512;
constexpr size_t kInformationSize = 15;
constexpr uint8_t kCommandData = 12;
constexpr uint8_t kCommand5 = 5;
constexpr uint8_t kCommand14 = 14;
constexpr uint8_t kCommand15 = 15;
constexpr uint8_t kEnableEvents = 0x0B;
constexpr uint8_t kInformationSecondByte = 0;
// Counts the type byte too, so the callback receives 68 bytes.
constexpr size_t kE0PayloadLength = 69;
// The drivers stamp events with the monotonic clock in nanoseconds.
constexpr uint64_t kDriverCounterFrequency = 1'000'000'000;

enum EventType : uint8_t {
    kEvent2 = 2,
    kEvent3 = 3,
    kEvent4 = 4,
    kMidiFirst = 6,
    kMidiSecond = 7,
    kEventE0 = 0xE0,
};

} // namespace

// For bytes {0, 5, 0x90, 0x3C} the declared count is 5 but two MIDI bytes are held, so the span
// has length 2.
std::span<const uint8_t> USBMidiBuffer::midi() const {
    if (m_bytes.size() <= kMidiOffset) {
        return {};
    }
    const size_t count = std::min<size_t>(declaredCount(), m_bytes.size() - kMidiOffset);
    return m_bytes.subspan(kMidiOffset, count);
}

// Whole seconds and the rest are scaled apart, because counter * 1'000'000'000 would overflow 64
// bits after a few seconds of nanosecond counts. At 10 MHz, 25'000'000 gives 2 s plus 5'000'000 *
// 100 ns, so 2'500'000'000. A zero frequency answers 0 instead of dividing by it.
int64_t timestampFromCounter(uint64_t counter, uint64_t frequency) {
    if (frequency == 0) {
        return 0;
    }
    const uint64_t seconds = counter / frequency;
    const uint64_t remainder = counter % frequency;
    return int64_t(seconds * 1'000'000'000ull + remainder * (1'000'000'000ull / frequency));
}

// The OSImpl is created as a base class argument, before this class's own members exist, so its
// constructor may bind the reference but must not touch those members.
FX2Device::FX2Device() : USBDevice(kFX2Kind, std::make_unique<OSImpl>(*this)) {}

FX2Device::~FX2Device() {
    // Closing happens here because the callbacks and other members are still alive in this body;
    // they are destroyed right after it.
    osImpl()->close();
}

// The request is the command byte followed by the data: vendorCommand14(3) sends {14, 3}. The
// driver's reply lands in a local buffer and is dropped, so callers learn just success or failure.
// Null data is accepted when the size is 0.
bool FX2Device::sendVendor(uint8_t command, const uint8_t* data, size_t size) {
    if (size > kMaxVendorData || (size > 0 && data == nullptr)) {
        return false;
    }
    std::array<uint8_t, 1 + kMaxVendorData> input{};
    input[0] = command;
    if (size > 0) {
        std::memcpy(input.data() + 1, data, size);
    }
    std::array<uint8_t, kReplySize> reply{};
    return deviceIoControl(DriverCode::kVendorCommand, input.data(), uint32_t(1 + size), reply.data(),
                           uint32_t(reply.size()), nullptr) == DeviceStatus::kSuccess;
}

bool FX2Device::vendorCommand(const uint8_t* data, size_t size) {
    return sendVendor(kCommandData, data, size);
}

bool FX2Device::vendorCommand5(const uint8_t* data, size_t size) {
    return sendVendor(kCommand5, data, size);
}

bool FX2Device::vendorCommand14(uint8_t value) {
    return sendVendor(kCommand14, &value, 1);
}

bool FX2Device::vendorCommand15(const uint8_t* data32) {
    return sendVendor(kCommand15, data32, kBlockSize);
}

bool FX2Device::writeBlock(uint8_t firstIndex, const uint8_t* data, size_t size) {
    const size_t blocks = size / kBlockSize;
    // The sum is computed in size_t and cannot wrap at 256. First index 254 with 64 bytes fills
    // blocks 254 and 255 and passes; 96 bytes would reach 257 and is refused. Size 0 sends nothing
    // and succeeds.
    if (size % kBlockSize != 0 || firstIndex + blocks > 256) {
        return false;
    }
    for (size_t i = 0; i < blocks; ++i) {
        std::array<uint8_t, 1 + kBlockSize> input{};
        input[0] = uint8_t(firstIndex + i);
        std::memcpy(input.data() + 1, data + i * kBlockSize, kBlockSize);
        // A failure stops the loop, but the blocks already sent stay written.
        if (!sendVendor(DriverCode::kVendorWriteBlock, input.data(), input.size())) {
            return false;
        }
    }
    return true;
}

bool FX2Device::readBlock(uint8_t firstIndex, uint8_t* destination, size_t size) {
    const size_t blocks = size / kBlockSize;
    if (size % kBlockSize != 0 || firstIndex + blocks > 256) {
        return false;
    }
    for (size_t i = 0; i < blocks; ++i) {
        const uint8_t input[2] = {DriverCode::kVendorReadBlock, uint8_t(firstIndex + i)};
        // The reply is two leading bytes and then the block, 34 bytes in all; a shorter reply
        // counts as a failure. Blocks copied before a failure remain in the destination.
        std::array<uint8_t, 2 + kBlockSize> reply{};
        uint32_t returned = 0;
        if (deviceIoControl(DriverCode::kVendorCommand, input, sizeof input, reply.data(), uint32_t(reply.size()),
                            &returned) != DeviceStatus::kSuccess ||
            returned != reply.size()) {
            return false;
        }
        std::memcpy(destination + i * kBlockSize, reply.data() + 2, kBlockSize);
    }
    return true;
}

bool FX2Device::sendMIDI(MIDI::PortType port, const USBMidiBuffer& buffer) {
    const uint8_t count = buffer.declaredCount();
    // The transfer is the two header bytes plus the declared count, at most 63 bytes. With a count
    // of 3 in a 10-byte buffer, 5 bytes go out and the rest is ignored.
    if (count > kMaxMidiCount || buffer.bytes().size() < size_t(count) + 2) {
        return false;
    }
    const uint32_t code = port == MIDI::kFirstPort ? DriverCode::kMidiOut : DriverCode::kMidiOutSecond;
    return deviceIoControl(code, buffer.bytes().data(), uint32_t(count) + 2, nullptr, 0, nullptr) ==
           DeviceStatus::kSuccess;
}

bool FX2Device::subscribeToEvents() {
    if (!isOpened()) {
        return false;
    }
    uint8_t limit[4];
    storeLE32(limit, kEventQueueLimit);
    if (deviceIoControl(DriverCode::kSetEventQueueLimit, limit, sizeof limit, nullptr, 0, nullptr) !=
        DeviceStatus::kSuccess) {
        return false;
    }
    // The parameters are read at this point, so a value set later takes effect at the next
    // subscription. A parameter the firmware does not report as supported is replaced by its
    // default, 2 or 5.
    const uint8_t enable[3] = {0xFF, m_supportsA ? m_parameterA : uint8_t(2), m_supportsB ? m_parameterB : uint8_t(5)};
    if (!sendVendor(kEnableEvents, enable, sizeof enable)) {
        return false;
    }
    // The worker starts last, so a failed limit or enable request leaves no thread running.
    osImpl()->startWorker([this] { eventThread(); });
    return true;
}

void FX2Device::dispatch(const uint8_t* payload, size_t length, uint64_t rawTimestamp) {
    if (length == 0) {
        return;
    }
    const int64_t time = timestampFromCounter(rawTimestamp, kDriverCounterFrequency);
    // Callbacks get a pointer into the caller's buffer, past the type byte. The event thread
    // reuses that buffer for its next read, so a callback must copy what it wants to keep.
    const uint8_t* data = payload + 1;
    const size_t dataLength = length - 1;
    auto call = [&](const EventCallback& callback) {
        if (callback) {
            callback(data, dataLength, time);
        }
    };
    switch (payload[0]) {
    case kEvent2:
        return call(m_callback2);
    case kEvent3:
        return call(m_callback3);
    case kEvent4:
        return call(m_callback4);
    case kMidiFirst:
    case kMidiSecond:
        if (m_midiCallback) {
            m_midiCallback(payload[0] == kMidiFirst ? MIDI::kFirstPort : MIDI::kSecondPort,
                           USBMidiBuffer(std::span<const uint8_t>(data, dataLength)), time, true);
        }
        return;
    case kEventE0:
        if (length == kE0PayloadLength) {
            call(m_callbackE0);
        }
        return;
    default:
        return;
    }
}

// Starts with the request that returns a batch of records and can drop to the older one, whose
// reply is a single payload without header or time stamp.
void FX2Device::eventThread() {
    USBDevice::OSImpl* impl = osImpl();
    prepareWorkerThread();
    bool currentMode = true;
    bool fallbackTaken = false;
    std::vector<uint8_t> reply(DriverCode::kEventReplySize);
    while (!impl->stopRequested()) {
        uint32_t returned = 0;
        const uint32_t code = currentMode ? DriverCode::kReadEvents : DriverCode::kReadEventOlder;
        const uint32_t status = deviceIoControl(code, nullptr, 0, reply.data(), uint32_t(reply.size()), &returned,
                                                kInfiniteTimeout, &impl->stopEvent());
        if (status == DeviceStatus::kSuccess) {
            const size_t size = std::min<size_t>(returned, reply.size());
            if (!currentMode) {
                // The receipt time stands in for the missing stamp; at a frequency of
                // 1'000'000'000 the conversion leaves the value unchanged.
                dispatch(reply.data(), size, uint64_t(Timestamp::now()));
                continue;
            }
            using R = DriverCode::FX2EventRecord;
            // Without this check, size - at in the loop below would wrap around for a reply
            // shorter than the count field.
            if (size < R::kCountSize) {
                continue;
            }
            const uint32_t count = loadLE32(reply.data());
            size_t at = R::kCountSize;
            // Each record is bounded by the bytes returned: one running past them is delivered once, clipped.
            for (uint32_t i = 0; i < count && size - at >= R::kHeaderSize; ++i) {
                const uint64_t declared = loadLE32(&reply[at + R::kLengthOffset]);
                const uint64_t timestamp = loadLE64(&reply[at + R::kTimestampOffset]);
                const size_t available = size - at - R::kHeaderSize;
                // With 40 bytes declared and 10 available, 10 are delivered. Keeping length within
                // available also keeps at <= size, on which the loop condition relies.
                const size_t length = size_t(std::min<uint64_t>(declared, available));
                dispatch(&reply[at + R::kHeaderSize], length, timestamp);
                if (declared > available) {
                    break;
                }
                at += R::kHeaderSize + length;
            }
            continue;
        }
        // Goes straight back to the loop condition, which ends the thread without the retry delay.
        if (status == DeviceStatus::kCancelled && impl->stopRequested()) {
            continue;
        }
        // The switch is one-way for the life of this thread; the same status in the older mode
        // falls through to the delay.
        if (status == DeviceStatus::kDriverUnknownRequest && currentMode && !fallbackTaken) {
            currentMode = false;
            fallbackTaken = true;
            continue;
        }
        // The driver refused the read or the device is gone: wait before the next try, so nothing spins.
        impl->waitForStop(kRetryDelayMs);
    }
}

FX2Device::OSImpl::OSImpl(FX2Device& owner) : USBDevice::OSImpl(owner), m_fx2Owner(owner) {}

bool FX2Device::OSImpl::open(const std::string& path) {
    if (!openHandle(path)) {
        return false;
    }
    const uint8_t command[2] = {DriverCode::kVendorInformation, kInformationSecondByte};
    std::array<uint8_t, kInformationSize> reply{};
    uint32_t returned = 0;
    if (QHL2::deviceIoControl(this, DriverCode::kVendorCommand, command, sizeof command, reply.data(),
                              uint32_t(reply.size()), &returned, 0, nullptr) == DeviceStatus::kSuccess) {
        m_fx2Owner.m_revision = reply[3];
        m_fx2Owner.m_supportsB = reply[4] != 0;
        m_fx2Owner.m_supportsA = reply[5] != 0;
        uint8_t* kept = m_fx2Owner.m_information;
        kept[0] = reply[6];
        kept[1] = reply[7];
        // Swaps the bytes of each pair: reply[8] goes to kept[3] and reply[9] to kept[2], up to
        // reply[12] to kept[7] and reply[13] to kept[6].
        for (size_t pair = 0; pair < 3; ++pair) {
            kept[2 + 2 * pair] = reply[9 + 2 * pair];
            kept[3 + 2 * pair] = reply[8 + 2 * pair];
        }
    }
    return true;
}

} // namespace OV::QHL2

#include "OV/Dawlink/KeyboardDeviceParts.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2::Plenara {

using SERVER::kTraceInfo;
using SERVER::kTraceWarning;

namespace {

constexpr uint8_t kCommandReport = 0xF4;
constexpr size_t kCommandReportSize = 32; // after the id
constexpr uint8_t kPedalCommand = 0x22;
constexpr uint8_t kPedalCommandKind = 0x03;
constexpr uint8_t kModeReport = 0xA0;
constexpr int32_t kLowestRootKey = -3;

uint32_t loadWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void storeWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

void traceChange(const char* channel, const char* format, int value) {
    if (SERVER::TraceSettings::instance().isEnabled(kTraceInfo, channel)) {
        SERVER::serverLogPrint(kTraceInfo, format, channel, value);
    }
}

// ------------------------------------------------------------------------------------------------------------
// Flag handler

KeyboardFlagHandler::KeyboardFlagHandler(KeyboardDetectState& state, uint32_t listedOffset, uint32_t flagsByte,
                                         uint32_t rootKeyByte, std::initializer_list<PedalDetector> detectors)
    : ControlHandler(std::max(flagsByte, rootKeyByte) + 1 - std::min(listedOffset, std::max(flagsByte, rootKeyByte))),
      m_state(state), m_flagsByte(flagsByte), m_rootKeyByte(rootKeyByte), m_detectors(detectors) {}

void KeyboardFlagHandler::resetState() {
    m_state.detectFlags.store(0, std::memory_order_relaxed);
    m_state.rootKey.store(kDefaultRootKey, std::memory_order_relaxed);
}

void KeyboardFlagHandler::handle(ReportPayload payload, uint32_t) {
    if (payload.size() <= std::max(m_flagsByte, m_rootKeyByte)) {
        return; // the device sends report 1 in its full length; a shorter one leaves the detectors as they are
    }
    const uint8_t flags = payload[m_flagsByte];
    const uint8_t old = m_state.detectFlags.exchange(flags, std::memory_order_relaxed);
    for (const PedalDetector& detector : m_detectors) {
        const uint32_t now = (flags >> detector.bit) & 1u;
        if (now == ((old >> detector.bit) & 1u)) {
            continue;
        }
        traceChange("Detect.Event", detector.trace, int(now));
        send(DeviceEvent{kValueChangedEvent, detector.valueId, now});
    }
    const int32_t key = static_cast<int8_t>(payload[m_rootKeyByte]);
    if (key < kLowestRootKey) {
        traceChange("Key.Event", "%s: Invalid root key %d\n", key);
        return;
    }
    if (m_state.rootKey.exchange(key, std::memory_order_relaxed) != key) {
        traceChange("Key.Event", "%s: Root key changed to %d\n", key);
        send(DeviceEvent{kValueChangedEvent, kRKey, static_cast<uint32_t>(key)});
    }
}

// ------------------------------------------------------------------------------------------------------------
// User data

KeyboardUserData::KeyboardUserData(uint16_t familyProduct, const char* channel)
    : m_familyProduct(familyProduct), m_channel(channel) {
    m_bytes.fill(0xFF);
}

void KeyboardUserData::clear() {
    m_bytes.fill(0xFF);
    m_writable = false;
}

const KeyboardUserData::Bytes* KeyboardUserData::read(HIDDevice& device) {
    HIDReport report(kSize, kReportId);
    if (!device.getWholeFeature(report) || report.reportId() != kReportId) {
        serverTrace(kTraceInfo, m_channel, "%s: Error reading user data from device\n");
        return nullptr;
    }
    const uint8_t* data = report.data();
    if ((loadWord(data) & 0xFFFFFF00u) == familyId()) {
        std::memcpy(m_bytes.data(), data, kSize);
        m_writable = true;
        return &m_bytes;
    }
    if (data[0] == 0xFF && data[1] == 0xFF) {
        m_writable = true; // an erased block: nothing to keep, the first write fills it
        return nullptr;
    }
    serverTrace(kTraceInfo, m_channel, "%s: Invalid user data ID\n");
    return nullptr;
}

bool KeyboardUserData::write(HIDDevice& device, const std::function<void(Bytes&)>& putSettings) {
    if (!m_writable) {
        serverTrace(kTraceInfo, m_channel, "%s: User data not written because none was read from the device\n");
        return false;
    }
    Bytes bytes = m_bytes;
    const uint32_t id = loadWord(bytes.data());
    if ((id & 0xFFFFFF00u) != familyId() || (id & 0xFFu) == 0) {
        storeWord(bytes.data(), familyId() | 1u);
    }
    putSettings(bytes);
    if (bytes == m_bytes) {
        serverTrace(kTraceInfo, m_channel, "%s: User data not written because there weren't any changes\n");
        return false;
    }
    if (!device.setFeature(HIDReport(kReportId, bytes.data(), bytes.size()))) {
        serverTrace(kTraceWarning, m_channel, "%s: Error writing to device\n");
        return false;
    }
    m_bytes = bytes;
    return true;
}

// ------------------------------------------------------------------------------------------------------------
// Reports

bool sendPedalReport(HIDDevice& device, uint8_t pedal, uint8_t config) {
    HIDReport report(kCommandReportSize, kCommandReport);
    report.data()[0] = kPedalCommand;
    report.data()[1] = pedal;
    report.data()[2] = kPedalCommandKind;
    report.data()[3] = config;
    return device.writeOutputReport(report);
}

bool sendModeReport(HIDDevice& device, uint8_t first, uint8_t second) {
    const uint8_t bytes[] = {first, second};
    return device.writeOutputReport(HIDReport(kModeReport, bytes, sizeof bytes));
}

bool replacePedalMode(std::atomic<uint8_t>& config, uint32_t value) {
    const uint8_t mode = static_cast<uint8_t>(value & 3u);
    if (mode == 0) {
        return false;
    }
    uint8_t current = config.load(std::memory_order_relaxed);
    while ((current & 3u) != mode) {
        const uint8_t wanted = static_cast<uint8_t>((current & ~3u) | mode);
        if (config.compare_exchange_weak(current, wanted, std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

} // namespace OV::QHL2::Plenara

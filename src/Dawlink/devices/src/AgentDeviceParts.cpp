#include "OV/Dawlink/AgentDeviceParts.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <cstring>

namespace OV::QHL2 {

using SERVER::kTraceInfo;
using SERVER::kTraceWarning;

namespace {

constexpr uint8_t kCommandReport = 0xF4;
constexpr size_t kCommandReportSize = 32; // after the id
constexpr uint8_t kPedalCommand = 0x22;
constexpr uint8_t kPedalCommandKind = 0x03;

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
// User data

UserDataBlock::UserDataBlock(uint16_t familyProduct, const char* channel, Rules rules)
    : m_familyProduct(familyProduct), m_channel(channel), m_rules(rules) {
    m_bytes.fill(0xFF);
}

void UserDataBlock::clear() {
    m_bytes.fill(0xFF);
    m_writable = false;
}

const UserDataBlock::Bytes* UserDataBlock::read(HIDDevice& device) {
    HIDReport report(kSize, kReportId);
    if (!device.getWholeFeature(report) || report.reportId() != kReportId) {
        if (m_rules.readFailureLevel > kTraceInfo) {
            serverTrace(kTraceWarning, m_channel, "%s: Error reading user data from device\n");
        } else {
            serverTrace(kTraceInfo, m_channel, "%s: Error reading user data from device\n");
        }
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

bool UserDataBlock::write(HIDDevice& device, const std::function<void(Bytes&)>& putSettings) {
    if (!m_writable) {
        serverTrace(kTraceInfo, m_channel, "%s: User data not written because none was read from the device\n");
        return false;
    }
    Bytes bytes = m_bytes;
    const uint32_t id = loadWord(bytes.data());
    if ((id & 0xFFFFFF00u) != familyId() || (id & 0xFFu) < m_rules.writtenVersion) {
        storeWord(bytes.data(), familyId() | m_rules.writtenVersion);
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

bool sendCommandReport(HIDDevice& device, std::initializer_list<uint8_t> commandAndArguments) {
    HIDReport report(kCommandReportSize, kCommandReport);
    size_t at = 0;
    for (const uint8_t byte : commandAndArguments) {
        if (at < kCommandReportSize) {
            report.data()[at++] = byte;
        }
    }
    return device.writeOutputReport(report);
}

bool sendPedalReport(HIDDevice& device, uint8_t pedal, uint8_t config) {
    return sendCommandReport(device, {kPedalCommand, pedal, kPedalCommandKind, config});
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

} // namespace OV::QHL2

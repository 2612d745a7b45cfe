#include "devices/UserDataRecord.h"

#include "devices/HIDDevice.h"

#include "core/ServerTrace.h"

#include <cstring>

namespace OV::QHL2 {

using SERVER::kTraceInfo;
using SERVER::kTraceWarning;

namespace {

uint32_t readWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

UserDataRecord::UserDataRecord(uint16_t productId, const char* category, bool readFailureLogged)
    : m_productId(productId), m_category(category), m_readFailureLogged(readFailureLogged) {
    clear();
}

void UserDataRecord::read(HIDDevice& device, uint8_t& unitNumber) {
    HIDReport report(UserDataLayout::kSize, UserDataLayout::kReportId);
    if (!device.getWholeFeature(report)) {
        if (m_readFailureLogged) {
            serverTrace(kTraceInfo, m_category, "%s: Error reading user data from device\n");
        }
        return;
    }
    const uint8_t* data = report.data();
    const uint32_t id = readWord(data + UserDataLayout::kIdOffset);
    if (report.reportId() != UserDataLayout::kReportId || !inFamily(id)) {
        if (!(data[0] == 0xFF && data[1] == 0xFF)) {
            serverTrace(kTraceInfo, m_category, "%s: Invalid user data ID\n");
        }
        return;
    }
    std::memcpy(m_copy.data(), data, UserDataLayout::kSize);
    const uint8_t unit = data[UserDataLayout::kUnitOffset];
    unitNumber = unit > 3 ? 0 : unit;
}

bool UserDataRecord::write(HIDDevice& device, uint8_t unitNumber) {
    if (!device.isOpened()) {
        return false;
    }
    std::array<uint8_t, UserDataLayout::kSize> bytes = m_copy;
    const uint32_t id = readWord(bytes.data() + UserDataLayout::kIdOffset);
    if (!inFamily(id) || (id & 0xFF) < 2) {
        writeWord(bytes.data() + UserDataLayout::kIdOffset, familyId() | 1u);
    }
    bytes[UserDataLayout::kUnitOffset] = unitNumber;
    if (bytes == m_copy) {
        serverTrace(kTraceInfo, m_category, "%s: User data not written because there weren't any changes\n");
        return false;
    }
    const HIDReport report(UserDataLayout::kReportId, bytes.data(), bytes.size());
    if (!device.setFeature(report)) {
        serverTrace(kTraceWarning, m_category, "%s: Error writing to device\n");
        return false;
    }
    m_copy = bytes;
    return true;
}

} // namespace OV::QHL2

namespace OV::QHL2 {

bool changeUnitNumber(uint8_t& stored, uint8_t unit, const char* format, const std::string& serial) {
    if (unit > 3 && unit != 255) {
        return false;
    }
    if (unit == stored) {
        return false;
    }
    if (SERVER::TraceSettings::instance().isEnabled(kTraceInfo, "Device")) {
        SERVER::serverLogPrint(kTraceInfo, format, "Device", serial.c_str(), int(stored), int(unit));
    }
    stored = unit;
    return true;
}

} // namespace OV::QHL2

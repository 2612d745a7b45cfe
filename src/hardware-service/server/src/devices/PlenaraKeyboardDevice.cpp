#include "devices/PlenaraKeyboardDevice.h"

#include "devices/UserDataRecord.h"

#include "core/ServerTrace.h"

#include "OV/DeviceIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::QHL2::Plenara::DirixMK1 {

using SERVER::kTraceInfo;
using SERVER::kTraceWarning;
namespace Product = DeviceIds::Product;

namespace {

constexpr const char* kCategory = "PlenaraDirixMK1";
constexpr uint32_t kLEDCount = 289;
constexpr uint16_t kFirstKeyLED = 25;
constexpr uint8_t kFootswitchDetectBit = 3;
constexpr uint8_t kPedalDetectBit = 4;
constexpr int32_t kDefaultRootKey = 48;
constexpr uint8_t kNotSet = 0xFF;
constexpr uint8_t kDefaultSetting = 5;
constexpr uint8_t kErpPageReport = 15;
constexpr uint8_t kDroppedReport = 32;

// Feature reports 0xD0 (user data) and 0xD8 (factory data): offsets after the id.
struct KeyboardData {
    static constexpr uint8_t kUserReport = 0xD0;
    static constexpr uint8_t kFactoryReport = 0xD8;
    static constexpr size_t kSize = 32;
    static constexpr size_t kId = 0;
    static constexpr size_t kUnit = 4;
    static constexpr size_t kOnBrightness = 5;
    static constexpr size_t kDimBrightness = 6;
    static constexpr size_t kFixed = 7; // written as 100
    static constexpr size_t kTSSn = 9;
    static constexpr size_t kETSn = 10;
    static constexpr size_t kPedalBits = 11;
    static constexpr size_t kFootswitchBits = 12;
    static constexpr size_t kHardwareRevision = 16; // factory data
};

constexpr uint32_t kFamilyId = uint32_t(Product::kPlenaraDirixS49MK1) << 16;

uint32_t readWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

bool inFamily(uint32_t id) {
    return (id & 0xFFFFFF00u) == kFamilyId;
}

std::array<LEDReportSegment, 2> ledSegments(uint32_t keys) {
    return {LEDReportSegment{0x80, 0, kFirstKeyLED},
            LEDReportSegment{0x82, kFirstKeyLED, static_cast<uint16_t>(3 * keys)}};
}

uint32_t keysOfProduct(uint16_t productId) {
    switch (productId) {
    case Product::kPlenaraDirixS25MK1:
        return 25;
    case Product::kPlenaraDirixS61MK1:
        return 61;
    case Product::kPlenaraDirixS88MK1:
        return 88;
    default:
        return 49;
    }
}

void traceValue(const char* category, const char* format, int value) {
    if (SERVER::TraceSettings::instance().isEnabled(kTraceInfo, category)) {
        SERVER::serverLogPrint(kTraceInfo, format, category, value);
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------------------
// Flag handler

void FlagHandler::resetState() {
    m_state.flags.store(0);
    m_state.hardwareRevision.store(0);
    m_state.rootKey.store(kDefaultRootKey);
}

void FlagHandler::handle(ReportPayload payload, uint32_t offset) {
    const uint8_t flags = payload[offset];
    const uint8_t old = m_state.flags.exchange(flags);
    const std::pair<uint8_t, uint32_t> detects[] = {{kFootswitchDetectBit, kFS01}, {kPedalDetectBit, kPdl1}};
    for (const auto& [bit, valueId] : detects) {
        const uint32_t now = (flags >> bit) & 1u;
        if (now == ((old >> bit) & 1u)) {
            continue;
        }
        traceValue("Detect.Event",
                   bit == kFootswitchDetectBit ? "%s: Footswitch detect changed to %d\n"
                                               : "%s: Pedal detect changed to %d\n",
                   int(now));
        send(DeviceEvent{kValueChangedEvent, valueId, now});
    }
    const int32_t key = static_cast<int8_t>(payload[offset + kRootKeyOffset]);
    if ((m_state.keyCount.load() < 88 && key % 12 != 0) || key < -3) {
        traceValue("Key.Event", "%s: Invalid root key %d\n", key);
        return;
    }
    if (m_state.rootKey.exchange(key) != key) {
        traceValue("Key.Event", "%s: Root key changed to %d\n", key);
        send(DeviceEvent{kValueChangedEvent, kRKey, static_cast<uint32_t>(key)});
    }
}

// ------------------------------------------------------------------------------------------------------------
// Device

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(ControllerDimensions{289, 37, 1, 8, 0, 1, 0, 2},
                    HandlerMap{{1,
                                {{0, std::make_shared<ButtonHandler>(37)},
                                 {4, std::make_shared<FlagHandler>(m_input)},
                                 {5, std::make_shared<EncoderHandler>(1)},
                                 {6, std::make_shared<ERPHandler>(8)}}}},
                    std::move(callback)),
      m_ledReports(ledSegments(49), LEDReportSender::Copy::Kept, kLEDCount) {
    m_userData.fill(0xFF);
    setOnLevel(127);
    setDimLevel(20);
}

Device::~Device() {
    close();
}

bool Device::firmwareAbove(uint32_t version) {
    uint32_t firmware = 0;
    return isOpen() && getFirmwareVersion(firmware) && firmware > version;
}

bool Device::pedalSettingsAvailable() {
    return firmwareAbove(70) && m_input.hardwareRevision.load() > 2;
}

bool Device::sendPedalSettings() {
    if (!pedalSettingsAvailable()) {
        return false;
    }
    const uint8_t bytes[] = {m_pedalBits.load(), m_footswitchBits.load(), 0xFF, 0xFF};
    return writeOutputReport(HIDReport(0xF5, bytes, sizeof bytes));
}

bool Device::sendBrightness() {
    const auto levels = computeLevels();
    const auto rounded = [](float x) { return static_cast<uint8_t>(std::clamp(std::round(x), 0.0f, 255.0f)); };
    const uint8_t on = rounded(levels.slope * 100.0f + levels.base);
    const uint8_t dim = rounded(levels.base);
    m_onBrightness.store(on);
    m_dimBrightness.store(dim);
    if (!isOpen()) {
        return false;
    }
    const uint8_t bytes[] = {on, dim};
    return writeOutputReport(HIDReport(0xF3, bytes, sizeof bytes));
}

bool Device::setSetting(std::atomic<uint8_t>& setting, uint32_t value) {
    const uint8_t wanted = static_cast<uint8_t>(std::clamp<uint32_t>(value, 1, 10));
    const uint8_t current = setting.load();
    if (wanted == (current == kNotSet ? kDefaultSetting : current)) {
        return true;
    }
    setting.store(wanted);
    writeUserData();
    return true;
}

bool Device::setLEDLevel(bool on, uint32_t value) {
    const uint32_t level = std::min<uint32_t>(value, 100);
    if ((on ? onLevel() : dimLevel()) == level) {
        return true;
    }
    if (on) {
        setOnLevel(level);
    } else {
        setDimLevel(level);
    }
    sendBrightness();
    flush(true);
    return true;
}

bool Device::setFootswitchBit(uint8_t bit, bool set) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    const uint8_t old = set ? m_footswitchBits.fetch_or(mask) : m_footswitchBits.fetch_and(uint8_t(~mask));
    if (((old & mask) != 0) != set) {
        sendPedalSettings();
    }
    return true;
}

bool Device::getValueU(uint32_t valueId, uint32_t& value) {
    switch (valueId) {
    case kCPag:
        value = m_erpPage.load();
        return true;
    case kETSn:
    case kTSSn: {
        const uint8_t setting = (valueId == kETSn ? m_ets : m_tss).load();
        value = setting == kNotSet ? kDefaultSetting : setting;
        return true;
    }
    case kFS01:
        value = (m_input.flags.load() >> kFootswitchDetectBit) & 1u;
        return true;
    case kFS02:
        value = m_footswitchBits.load() & 1u;
        return true;
    case kFS0P:
        value = (m_footswitchBits.load() >> 1) & 1u;
        return true;
    case kFS0C:
        value = (m_footswitchBits.load() >> 2) & 1u;
        return true;
    case FourCC::Keys:
        value = m_input.keyCount.load();
        return true;
    case kLED0:
        value = dimLevel();
        return true;
    case kLED1:
        value = onLevel();
        return true;
    case kPdl1:
        value = (m_input.flags.load() >> kPedalDetectBit) & 1u;
        return true;
    case kPdl2:
        value = m_pedalBits.load() & 1u;
        return true;
    case kPdlP:
        value = (m_pedalBits.load() >> 1) & 1u;
        return true;
    case kPdlV:
        value = 1;
        if (firmwareAbove(67)) {
            value = (firmwareAbove(70) && m_input.hardwareRevision.load() > 2) ? 3 : 2;
        }
        return true;
    case kRKey:
        value = static_cast<uint32_t>(m_input.rootKey.load());
        return true;
    default:
        return ControllerDevice::getValueU(valueId, value);
    }
}

bool Device::setValueU(uint32_t valueId, uint32_t value) {
    const bool eightyEight = m_input.keyCount.load() == 88;
    switch (valueId) {
    case kCPag:
    case kFS01:
    case FourCC::Keys:
    case kPdl1:
    case kPdlV:
    case kRKey:
        return true; // read-only
    case kETSn:
        return setSetting(m_ets, value);
    case kTSSn:
        return setSetting(m_tss, value);
    case kFS02:
        return setFootswitchBit(0, value != 0 && eightyEight);
    case kFS0P:
        return setFootswitchBit(1, value != 0 && eightyEight);
    case kFS0C:
        return setFootswitchBit(2, value != 0 && eightyEight);
    case kLED0:
        return setLEDLevel(false, value);
    case kLED1:
        return setLEDLevel(true, value);
    case kPdl2: {
        const bool set = value != 0;
        const uint8_t old = set ? m_pedalBits.fetch_or(1) : m_pedalBits.fetch_and(uint8_t(~1u));
        if (((old & 1) != 0) != set) {
            if (firmwareAbove(70)) {
                sendPedalSettings();
            } else {
                writeUserData();
            }
        }
        return true;
    }
    case kPdlP: {
        const bool set = value != 0;
        const uint8_t old = set ? m_pedalBits.fetch_or(2) : m_pedalBits.fetch_and(uint8_t(~2u));
        if (((old & 2) != 0) != set) {
            sendPedalSettings();
        }
        return true;
    }
    default:
        return ControllerDevice::setValueU(valueId, value);
    }
}

bool Device::setDeviceMode(uint32_t mode) {
    bool sent = false;
    if (mode == FourCC::App || mode == FourCC::MIDI) {
        const uint8_t bytes[] = {uint8_t(mode == FourCC::MIDI ? 0xD9 : 0x00), 0x00};
        sent = writeOutputReport(HIDReport(0xA0, bytes, sizeof bytes));
    }
    m_ledReports.invalidate();
    return sent;
}

bool Device::getHardwareRevision(uint32_t& revision) {
    revision = m_input.hardwareRevision.load();
    return true;
}

bool Device::getUnitNumber(uint8_t& unit) {
    std::lock_guard lock(deviceMutex());
    unit = m_unitNumber;
    return true;
}

bool Device::setUnitNumber(uint8_t unit) {
    {
        std::lock_guard lock(deviceMutex());
        if (!changeUnitNumber(m_unitNumber, unit, "%s: Changing DeviceID of Plenara Dirix MK1 (%s) from %d to %d\n",
                              info().serialNumber)) {
            return false;
        }
    }
    writeUserData();
    return true;
}

bool Device::setControlMode(uint32_t kind, uint32_t index, uint32_t mode) {
    uint8_t code = 0;
    switch (kind) {
    case 1:
        code = 17;
        break;
    case 3:
        code = 19;
        break;
    case 21:
        code = 21;
        break;
    case 22:
        code = 22;
        break;
    default:
        return false;
    }
    if (index > 1 || mode != 3) {
        return false;
    }
    const uint8_t bytes[] = {code, static_cast<uint8_t>(index & 0x0F)};
    return writeOutputReport(HIDReport(0xF4, bytes, sizeof bytes));
}

bool Device::readUserData() {
    if (!isOpen()) {
        return false;
    }
    std::lock_guard lock(deviceMutex());
    HIDReport report(KeyboardData::kSize, KeyboardData::kUserReport);
    if (!getWholeFeature(report)) {
        serverTrace(kTraceInfo, kCategory, "%s: Error reading user data from device\n");
    } else {
        const uint8_t* data = report.data();
        const uint32_t id = readWord(data + KeyboardData::kId);
        if (report.reportId() == KeyboardData::kUserReport && inFamily(id)) {
            std::memcpy(m_userData.data(), data, KeyboardData::kSize);
            const uint8_t unit = data[KeyboardData::kUnit];
            m_unitNumber = unit > 3 ? 0 : unit;
            m_onBrightness.store(data[KeyboardData::kOnBrightness]);
            m_dimBrightness.store(data[KeyboardData::kDimBrightness]);
            setLevelsFromBrightness(data[KeyboardData::kOnBrightness], data[KeyboardData::kDimBrightness]);
            const auto setting = [](uint8_t byte, std::atomic<uint8_t>& target) {
                if (byte >= 1 && byte <= 10) {
                    target.store(byte);
                }
            };
            setting(data[KeyboardData::kTSSn], m_tss);
            setting(data[KeyboardData::kETSn], m_ets);
            if ((id & 0xFF) != 0) {
                m_pedalBits.store(data[KeyboardData::kPedalBits]);
                m_footswitchBits.store(data[KeyboardData::kFootswitchBits]);
            }
        } else if (!(data[0] == 0xFF && data[1] == 0xFF)) {
            serverTrace(kTraceInfo, kCategory, "%s: Invalid user data ID\n");
        }
    }
    readFactoryData();
    return true;
}

void Device::readFactoryData() {
    HIDReport report(KeyboardData::kSize, KeyboardData::kFactoryReport);
    if (!getWholeFeature(report)) {
        serverTrace(kTraceInfo, kCategory, "%s: Error reading factory data from device\n");
        return;
    }
    const uint32_t id = readWord(report.data() + KeyboardData::kId);
    if (report.reportId() != KeyboardData::kFactoryReport || (id >> 16) != info().productId) {
        serverTrace(kTraceInfo, kCategory, "%s: Invalid factory data ID\n");
        return;
    }
    m_input.hardwareRevision.store(report.data()[KeyboardData::kHardwareRevision]);
}

bool Device::writeUserData() {
    if (!isOpen()) {
        return false;
    }
    const bool full = firmwareAbove(70) && m_input.hardwareRevision.load() >= 3;
    const bool eightyEight = m_input.keyCount.load() == 88;
    std::lock_guard lock(deviceMutex());
    std::array<uint8_t, KeyboardData::kSize> bytes = m_userData;
    const uint32_t id = readWord(bytes.data() + KeyboardData::kId);
    if (!inFamily(id) || (id & 0xFF) == 0) {
        writeWord(bytes.data() + KeyboardData::kId, kFamilyId | 1u);
    }
    bytes[KeyboardData::kUnit] = m_unitNumber;
    bytes[KeyboardData::kOnBrightness] = m_onBrightness.load();
    bytes[KeyboardData::kDimBrightness] = m_dimBrightness.load();
    bytes[KeyboardData::kFixed] = 100;
    bytes[KeyboardData::kTSSn] = m_tss.load();
    bytes[KeyboardData::kETSn] = m_ets.load();
    bytes[KeyboardData::kPedalBits] = full ? m_pedalBits.load() : uint8_t(m_pedalBits.load() & 1u);
    bytes[KeyboardData::kFootswitchBits] = full && eightyEight ? m_footswitchBits.load() : uint8_t(0);
    if (bytes == m_userData) {
        serverTrace(kTraceInfo, kCategory, "%s: User data not written because there weren't any changes\n");
        return false;
    }
    if (!setFeature(HIDReport(KeyboardData::kUserReport, bytes.data(), bytes.size()))) {
        serverTrace(kTraceWarning, kCategory, "%s: Error writing to device\n");
        return false;
    }
    m_userData = bytes;
    return true;
}

void Device::resetState() {
    ControllerDevice::resetState();
    {
        std::lock_guard lock(deviceMutex());
        m_unitNumber = 0;
        m_userData.fill(0xFF);
    }
    m_input.flags.store(0);
    m_input.hardwareRevision.store(0);
    m_onBrightness.store(127);
    m_dimBrightness.store(0);
    m_ets.store(kNotSet);
    m_tss.store(kNotSet);
    m_pedalBits.store(0);
    m_footswitchBits.store(0);
    m_erpPage.store(0);
    // A unit that arrives shows its power-on LEDs, whatever an earlier unit of this object was sent.
    m_ledReports.invalidate();
}

void Device::requestState() {
    requestReport(1, 38);
}

void Device::processReport(const HIDReport& report, int64_t timestamp) {
    if (report.reportId() == kDroppedReport) {
        return;
    }
    if (report.reportId() == kErpPageReport) {
        if (report.size() < 1) {
            return; // no page byte
        }
        const uint32_t page = report.data()[0];
        if (m_erpPage.exchange(page) != page) {
            traceValue(kCategory, "%s: ERP page changed to %d\n", int(page));
            sendEvent(DeviceEvent{kValueChangedEvent, kCPag, page});
        }
        return;
    }
    ControllerDevice::processReport(report, timestamp);
}

void Device::onOpened() {
    const uint32_t keys = keysOfProduct(info().productId);
    m_input.keyCount.store(keys);
    const auto segments = ledSegments(keys);
    m_ledReports.setSegments(segments);
    m_screens.display().initialize();
    ControllerDevice::onOpened();
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    const auto levels = computeLevels();
    const uint32_t used = kFirstKeyLED + 3 * m_input.keyCount.load();
    std::array<uint8_t, kLEDCount> bytes{};
    for (uint32_t i = 0; i < used && i < kLEDCount; ++i) {
        bytes[i] = toDeviceBrightness(ledByte(i), levels.base, levels.slope);
    }
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    markDirty();
    return false;
}

} // namespace OV::QHL2::Plenara::DirixMK1

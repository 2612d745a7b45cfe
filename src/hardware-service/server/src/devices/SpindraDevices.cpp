#include "devices/SpindraDevices.h"

#include "OV/DeviceIds.h"

#include "OV/QHL2/Timestamp.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::Spindra {

namespace {

constexpr uint32_t kAnalogRange = 4095;
constexpr size_t kSwitchReportSize = 32; // after the id

// The LED bytes of a store, in order.
template <size_t N> std::array<uint8_t, N> ledBytes(const Interfaces::LEDs& leds) {
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        bytes[i] = leds.ledByte(static_cast<uint32_t>(i));
    }
    return bytes;
}

} // namespace

// ------------------------------------------------------------------------------------------------------------
namespace DirixS2MK3 {

namespace {
constexpr LEDReportSegment kLEDReports[] = {{0x80, 0, 61}};
} // namespace

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(ControllerDimensions{61, 64, 0, 0, 19, 6, 0, 0},
                    HandlerMap{{1,
                                {{0, std::make_shared<ButtonHandler>(64)},
                                 {8, std::make_shared<EncoderHandler>(6)},
                                 {11, std::make_shared<JogwheelHandler>(2)}}},
                               {2, {{0, std::make_shared<PotiHandler>(19, kAnalogRange)}}}},
                    std::move(callback)),
      m_ledReports(kLEDReports, LEDReportSender::Copy::None) {}

Device::~Device() {
    close();
}

void Device::requestState() {
    requestReport(1, 20);
    requestReport(2, 39);
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    const auto bytes = ledBytes<61>(*this);
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    markDirty();
    return false;
}

} // namespace DirixS2MK3

// ------------------------------------------------------------------------------------------------------------
namespace DirixS3 {

namespace {
constexpr LEDReportSegment kLEDReports[] = {{0x80, 0, 82}, {0x81, 82, 78}};
constexpr uint8_t kMicBit = 6;
constexpr SwitchField kFlagBits[] = {{kMicBit, kMicD, "%s: Mic/Line D changed to %d\n", "Switch.Event"}};
} // namespace

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(ControllerDimensions{160, 79, 0, 0, 31, 6, 0, 0},
                    HandlerMap{{1,
                                {{0, std::make_shared<ButtonHandler>(79)},
                                 {9, std::make_shared<FlagBitsHandler>(kFlagBits, m_flags)},
                                 {10, std::make_shared<EncoderHandler>(6)},
                                 {13, std::make_shared<JogwheelHandler>(2)}}},
                               {2, {{0, std::make_shared<PotiHandler>(31, kAnalogRange)}}}},
                    std::move(callback)),
      m_ledReports(kLEDReports, LEDReportSender::Copy::Kept, 160) {}

Device::~Device() {
    close();
}

bool Device::getValueU(uint32_t valueId, uint32_t& value) {
    if (valueId != kMicD) {
        return ControllerDevice::getValueU(valueId, value);
    }
    value = (m_flags.load() >> kMicBit) & 1u;
    return true;
}

bool Device::setValueU(uint32_t valueId, uint32_t value) {
    if (valueId != kMicD) {
        return ControllerDevice::setValueU(valueId, value);
    }
    if (value > 1) {
        return true;
    }
    const uint8_t bit = static_cast<uint8_t>(1u << kMicBit);
    const uint8_t old = value ? m_flags.fetch_or(bit) : m_flags.fetch_and(static_cast<uint8_t>(~bit));
    if (((old >> kMicBit) & 1u) != value) {
        HIDReport report(kSwitchReportSize, 0xF4);
        report.data()[0] = 0x20;
        report.data()[1] = value ? 8 : 0;
        writeOutputReport(report);
    }
    return true;
}

void Device::requestState() {
    requestReport(1, 22);
    requestReport(2, 63);
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    const auto bytes = ledBytes<160>(*this);
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    markDirty();
    return false;
}

} // namespace DirixS3

// ------------------------------------------------------------------------------------------------------------
namespace DirixS4MK3 {

namespace {
constexpr LEDReportSegment kLEDReports[] = {{0x80, 0, 94}, {0x81, 94, 78}};
constexpr SwitchField kFlagBits[] = {
    {0, kPhnA, "%s: Phono/Line A changed to %d\n", "Switch.Event"},
    {1, kPhnB, "%s: Phono/Line B changed to %d\n", "Switch.Event"},
    {2, kPhnC, "%s: Phono/Line C changed to %d\n", "Switch.Event"},
    {3, kPhnD, "%s: Phono/Line D changed to %d\n", "Switch.Event"},
    {6, kMicR, "%s: Rear Mic detect changed to %d\n", "Detect.Event"},
    {7, kMicF, "%s: Front Mic detect changed to %d\n", "Detect.Event"},
};
constexpr SwitchField kSelectorFields[] = {
    {8, kXFCV, "%s: XFader Curve changed to %d\n", "Switch.Event"},
    {4, kXFAA, "%s: XFader A assigment changed to %d\n", "Switch.Event"},
    {2, kXFAB, "%s: XFader B assigment changed to %d\n", "Switch.Event"},
    {6, kXFAC, "%s: XFader C assigment changed to %d\n", "Switch.Event"},
    {0, kXFAD, "%s: XFader D assigment changed to %d\n", "Switch.Event"},
};
constexpr uint8_t kDroppedReport = 4;
constexpr uint8_t kJogReport = 3;
constexpr uint32_t kJogFeelMaximum = 255;
constexpr float kMotorRate = 500.0f;

// The feel value 0-255 of a tension and back. The small allowance keeps a feel that was written unchanged through
// the float round trip (without it, 26 of the 256 values would read back one lower after the next report).
uint32_t feelOfTension(float tension) {
    constexpr float low = MotorJogwheelControl::kTensionMinimum;
    constexpr float high = MotorJogwheelControl::kTensionMaximum;
    const float feel = (tension - low) / (high - low) * float(kJogFeelMaximum) + 1e-3f;
    return feel > 0.0f ? static_cast<uint32_t>(std::min(feel, float(kJogFeelMaximum))) : 0u;
}
float tensionOfFeel(uint32_t feel) {
    constexpr float low = MotorJogwheelControl::kTensionMinimum;
    constexpr float high = MotorJogwheelControl::kTensionMaximum;
    return float(feel) / float(kJogFeelMaximum) * (high - low) + low;
}
} // namespace

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(ControllerDimensions{180, 136, 0, 0, 39, 6, 0, 0},
                    HandlerMap{{1,
                                {{0, std::make_shared<ButtonHandler>(136)},
                                 {16, std::make_shared<FlagBitsHandler>(kFlagBits, m_flags, &m_selectors)},
                                 {17, std::make_shared<SelectorBitsHandler>(kSelectorFields, m_selectors)},
                                 {19, std::make_shared<EncoderHandler>(6)}}},
                               {2, {{0, std::make_shared<PotiHandler>(39, kAnalogRange)}}}},
                    std::move(callback)),
      m_motorControl(std::make_unique<MotorJogwheelControl>(kMotorRate)),
      m_ledReports(kLEDReports, LEDReportSender::Copy::Kept, 180) {
    m_motorControl->setSendReport([this](const HIDReport& report) { return writeOutputReport(report); });
    std::lock_guard lock(dispatchMutex());
    m_motorControl->setJogwheelCallback([this](const MsgJogwheelsChanged& message) { deliverJogwheels(message); });
}

Device::~Device() {
    close();
}

void Device::onOpened() {
    m_screens.display().initialize();
    ControllerDevice::onOpened();
}

void Device::releaseScreens() {
    m_screens.display().releaseBulkDevices();
}

void Device::setJogReportFilter(JogReportFilter filter) {
    std::lock_guard lock(dispatchMutex());
    m_jogReportFilter = std::move(filter);
}

void Device::deliverJogwheels(const MsgJogwheelsChanged& message) const {
    sendEvent(DeviceEvent{kBeginEvent, 0, kJogwheelEvent});
    for (size_t i = 0; i < message.count(); ++i) {
        const MsgJogwheelsChanged::Entry entry = message.entry(i);
        if (entry.kind != 'M') {
            continue;
        }
        sendEvent(DeviceEvent{kJogwheelEvent, entry.deck, static_cast<uint32_t>(entry.delta),
                              DeviceEvent::floatBits(entry.speed), entry.kind, entry.touched});
    }
    sendEvent(DeviceEvent{kEndEvent, 0, kJogwheelEvent});
}

void Device::processJogReport(const HIDReport& report) {
    if (report.size() < MotorJogwheelControl::kMinimumReportSize) {
        return;
    }
    if (m_jogReportFilter && m_jogReportFilter(report.buffer(), report.bufferSize())) {
        return;
    }
    sendEvent(DeviceEvent{kBeginEvent, kJogReport, 0});
    sendEvent(DeviceEvent::rawReport(report));
    m_motorControl->processJogReport({report.data(), report.size()}, Timestamp::now());
    const uint32_t feel = feelOfTension(m_motorControl->getTension());
    if (m_jogFeel.exchange(feel) != feel) {
        sendEvent(DeviceEvent{kValueChangedEvent, kJOGT, feel});
    }
    sendEvent(DeviceEvent{kEndEvent, kJogReport, 0});
}

bool Device::getValueU(uint32_t valueId, uint32_t& value) {
    if (valueId == kJOGT) {
        value = m_jogFeel.load();
        return true;
    }
    for (const SwitchField& bit : kFlagBits) {
        if (bit.valueId == valueId) {
            value = (m_flags.load() >> bit.shift) & 1u;
            return true;
        }
    }
    for (const SwitchField& field : kSelectorFields) {
        if (field.valueId == valueId) {
            value = (m_selectors.load() >> field.shift) & 3u;
            return true;
        }
    }
    return ControllerDevice::getValueU(valueId, value);
}

bool Device::setValueU(uint32_t valueId, uint32_t value) {
    if (valueId == kJOGT) {
        const uint32_t feel = std::min(value, kJogFeelMaximum);
        m_jogFeel.store(feel);
        m_motorControl->setTension(tensionOfFeel(feel));
        return true;
    }
    uint32_t current = 0;
    if (valueId != FourCC::FUsr && getValueU(valueId, current)) {
        return true; // read-only values
    }
    return ControllerDevice::setValueU(valueId, value);
}

void Device::requestState() {
    requestReport(1, 26);
    requestReport(2, 79);
}

void Device::processReport(const HIDReport& report, int64_t timestamp) {
    if (report.reportId() == kJogReport) {
        processJogReport(report);
        return;
    }
    if (report.reportId() == kDroppedReport) {
        return;
    }
    ControllerDevice::processReport(report, timestamp);
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    const auto bytes = ledBytes<180>(*this);
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    markDirty();
    return false;
}

} // namespace DirixS4MK3

// ------------------------------------------------------------------------------------------------------------
namespace DirixX1MK3 {

namespace {
constexpr LEDReportSegment kLEDReports[] = {{0x80, 0, 49}};
constexpr const char* kCategory = "SpindraX1MK3";
constexpr uint8_t kModeReportId = 0xA0;
} // namespace

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(ControllerDimensions{49, 42, 0, 0, 8, 4, 0, 0},
                    HandlerMap{{1,
                                {{0, std::make_shared<ButtonHandler>(42)},
                                 {6, std::make_shared<EncoderHandler>(4)},
                                 {8, std::make_shared<PotiHandler>(8, kAnalogRange)}}}},
                    std::move(callback)),
      m_userData(DeviceIds::Product::kSpindraDirixX1MK3, kCategory, true),
      m_ledReports(kLEDReports, LEDReportSender::Copy::None) {}

Device::~Device() {
    close();
}

bool Device::setDeviceMode(uint32_t mode) {
    uint8_t bytes[2];
    if (mode == FourCC::App) {
        bytes[0] = 0x00;
        bytes[1] = 0xFF;
    } else if (mode == FourCC::MIDI) {
        bytes[0] = 0xFF;
        bytes[1] = 0x00;
    } else {
        return false;
    }
    return writeOutputReport(HIDReport(kModeReportId, bytes, sizeof bytes));
}

bool Device::getUnitNumber(uint8_t& unit) {
    std::lock_guard lock(deviceMutex());
    unit = m_unitNumber;
    return true;
}

bool Device::setUnitNumber(uint8_t unit) {
    std::lock_guard lock(deviceMutex());
    if (!changeUnitNumber(m_unitNumber, unit, "%s: Changing DeviceID of Spindra X1 MK3 (%s) from %d to %d\n",
                          info().serialNumber)) {
        return false;
    }
    m_userData.write(*this, m_unitNumber);
    return true;
}

bool Device::readUserData() {
    std::lock_guard lock(deviceMutex());
    m_userData.read(*this, m_unitNumber);
    return true;
}

bool Device::writeUserData() {
    std::lock_guard lock(deviceMutex());
    return m_userData.write(*this, m_unitNumber);
}

void Device::resetState() {
    ControllerDevice::resetState();
    std::lock_guard lock(deviceMutex());
    m_userData.clear();
}

void Device::requestState() {
    requestReport(1, 25);
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    const auto bytes = ledBytes<49>(*this);
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    markDirty();
    return false;
}

void Device::onOpened() {
    m_screens.display().initialize();
    ControllerDevice::onOpened();
}

} // namespace DirixX1MK3

} // namespace OV::QHL2::Spindra

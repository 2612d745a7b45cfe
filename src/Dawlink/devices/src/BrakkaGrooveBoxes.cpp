#include "OV/Dawlink/BrakkaGrooveBoxes.h"

#include "OV/DeviceIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OV::QHL2 {

namespace Product = DeviceIds::Product;
using namespace GrooveBox;

namespace {

constexpr uint8_t kControlReport = 1;
constexpr uint8_t kPadReport = 2;
constexpr uint8_t kBrightnessReport = 0xF3;
constexpr uint8_t kPadSensitivityCommand = 0x22;
constexpr uint8_t kHPMCommand = 0x23;
constexpr uint8_t kStandaloneCommand = 0x01;
constexpr uint8_t kInvertedBit = 0x04;
constexpr uint8_t kNotSet = 0xFF;
constexpr uint32_t kPedalResolution = 4096;
constexpr uint8_t kDefaultPedalConfig = 3; // mode 3, not inverted
constexpr uint8_t kDefaultHPMFlag = 1;
constexpr uint8_t kDefaultPadSensitivity = 75;
constexpr uint8_t kDefaultLEDBrightness = 100;

// The full-size models' settings in the user data, after the id byte (report bytes 5-9).
struct FullSizeSettings {
    static constexpr size_t kVersion = 0;
    static constexpr size_t kScreenBrightness = 4;
    static constexpr size_t kLEDBrightness = 5;
    static constexpr size_t kPadSensitivity = 6;
    static constexpr size_t kPedalConfig = 7;
    static constexpr size_t kHPMFlag = 8;
};

// The small model's (report bytes 5 and 6).
struct SmallSettings {
    static constexpr size_t kLEDTenths = 4;
    static constexpr size_t kPadSensitivity = 5;
};

constexpr size_t kFullSizeControlLength = 42;
constexpr size_t kSmallControlLength = 14;
constexpr uint32_t kFullSizeLEDCount = 103;
constexpr uint32_t kSmallLEDCount = 80;
constexpr uint16_t kSecondHalf = 62;

constexpr LEDReportSegment kFullSizeHalves[] = {{0x80, 0, kSecondHalf},
                                                {0x81, kSecondHalf, kFullSizeLEDCount - kSecondHalf}};
constexpr LEDReportSegment kSmallLEDReport[] = {{0x80, 0, kSmallLEDCount}};

constexpr ControllerDimensions kFullSizeDimensions{103, 80, 1, 8, 3, 1, 16, 1};
constexpr ControllerDimensions kSmallDimensions{80, 41, 0, 0, 0, 1, 16, 1};

constexpr FullSizeModel kMK3{.channel = "BrakkaMK3",
                             .familyProduct = Product::kBrakkaMK3,
                             .writtenVersion = 2,
                             .withDCInput = false,
                             .hpmFromAnyVersion = false};

constexpr FullSizeModel kPlus{.channel = "Brakka Plus",
                              .familyProduct = Product::kBrakkaPlus,
                              .writtenVersion = 1,
                              .withDCInput = true,
                              .hpmFromAnyVersion = true};

constexpr const char* kQuillChannel = "BrakkaQuillMK3";

HandlerList padList() {
    return {{0, std::make_shared<PadHandler>()}};
}

// Report 1 in the order the handlers run: the flag handler last, so that a detector's button event comes before
// its value event.
HandlerMap fullSizeHandlers(Detectors& detectors, bool withDCInput) {
    return HandlerMap{{kControlReport,
                       {{0, std::make_shared<ButtonHandler>(80)},
                        {10, std::make_shared<EncoderHandler>(1)},
                        {11, std::make_shared<ERPHandler>(8)},
                        {27, std::make_shared<TouchstripHandler>(1)},
                        {33, std::make_shared<PedalHandler>(1, kPedalResolution)},
                        {35, std::make_shared<PotiHandler>(3, kPedalResolution, DeviceEventCallback{}, 8)},
                        {0, std::make_shared<FlagHandler>(detectors, withDCInput)}}},
                      {kPadReport, padList()}};
}

HandlerMap smallHandlers() {
    return HandlerMap{{kControlReport,
                       {{0, std::make_shared<ButtonHandler>(41)},
                        {6, std::make_shared<EncoderHandler>(1)},
                        {7, std::make_shared<TouchstripHandler>(1)}}},
                      {kPadReport, padList()}};
}

// The percentage of a sensitivity 0.0-1.0: 0 below 0 and for not a number, 100 from 1.0 on, else rounded.
uint8_t sensitivityPercent(float value) {
    if (std::isnan(value) || value < 0.0f) {
        return 0;
    }
    if (value >= 1.0f) {
        return 100;
    }
    return static_cast<uint8_t>(100.0f * value + 0.5f);
}

bool getPadSensitivity(const std::atomic<uint8_t>& stored, float& value) {
    value = float(stored.load(std::memory_order_relaxed)) * 0.01f;
    return true;
}

// Stores the percentage of value and, when it changed, sends it; true in every case.
bool setPadSensitivity(HIDDevice& device, std::atomic<uint8_t>& stored, float value) {
    const uint8_t percent = sensitivityPercent(value);
    if (stored.exchange(percent, std::memory_order_relaxed) != percent) {
        sendCommandReport(device, {kPadSensitivityCommand, 0xFF, 0x05, 0x01, percent});
    }
    return true;
}

// Stores the level (above 100 counts as 100) and, when it changed, sends F3 with the level as the device takes it.
void setLEDBrightness(HIDDevice& device, std::atomic<uint8_t>& stored, uint32_t value,
                      uint8_t (*deviceLevel)(uint8_t level)) {
    const auto level = static_cast<uint8_t>(std::min<uint32_t>(value, 100));
    if (stored.exchange(level, std::memory_order_relaxed) != level) {
        const uint8_t bytes[] = {deviceLevel(level)};
        device.writeOutputReport(HIDReport(kBrightnessReport, bytes, sizeof bytes));
    }
}

uint8_t percentLevel(uint8_t level) {
    return level;
}

uint8_t tenthsLevel(uint8_t level) {
    return static_cast<uint8_t>((level + 5) / 10);
}

template <size_t N> std::array<uint8_t, N> ledBytes(const Interfaces::LEDs& leds) {
    std::array<uint8_t, N> bytes{};
    for (uint32_t i = 0; i < N; ++i) {
        bytes[i] = leds.ledByte(i);
    }
    return bytes;
}

} // namespace

// ------------------------------------------------------------------------------------------------------------
// Flag handler

namespace GrooveBox {

namespace {

constexpr size_t kMicByte = 4;
constexpr size_t kDCInputByte = 7;

} // namespace

FlagHandler::FlagHandler(Detectors& detectors, bool withDCInput)
    : ControlHandler(withDCInput ? kDCInputByte + 1 : kMicByte + 1), m_detectors(detectors),
      m_withDCInput(withDCInput) {}

void FlagHandler::resetState() {
    m_detectors.pedalDetected.store(0, std::memory_order_relaxed);
    m_detectors.micDetected.store(0, std::memory_order_relaxed);
    m_detectors.dcInDetected.store(0, std::memory_order_relaxed);
}

void FlagHandler::detect(std::atomic<uint8_t>& field, uint8_t now, uint32_t valueId, const char* trace) {
    if (field.exchange(now, std::memory_order_relaxed) == now) {
        return;
    }
    traceChange("Detect.Event", trace, now);
    send(DeviceEvent{kValueChangedEvent, valueId, now});
}

void FlagHandler::handle(ReportPayload payload, uint32_t offset) {
    const uint8_t* bytes = payload.data() + offset;
    detect(m_detectors.pedalDetected, (bytes[0] >> 1) & 1u, kPdl, "%s: Pedal detect changed to %d\n");
    detect(m_detectors.micDetected, bytes[kMicByte] & 1u, kMic, "%s: Mic detect changed to %d\n");
    if (m_withDCInput) {
        detect(m_detectors.dcInDetected, (bytes[kDCInputByte] >> 7) & 1u, kDCIn, "%s: DC IN detect changed to %d\n");
    }
}

} // namespace GrooveBox

// ------------------------------------------------------------------------------------------------------------
// Full-size models

FullSizeGrooveBox::FullSizeGrooveBox(const FullSizeModel& model, DeviceEventCallback callback)
    : InterfaceImpl(kFullSizeDimensions, fullSizeHandlers(m_detectors, model.withDCInput), std::move(callback)),
      m_model(model), m_userData(model.familyProduct, model.channel,
                                 UserDataBlock::Rules{.writtenVersion = model.writtenVersion, .readFailureLevel = 2}),
      m_ledCache(kFullSizeHalves, LEDReportSender::Copy::Kept, kFullSizeLEDCount) {}

FullSizeGrooveBox::~FullSizeGrooveBox() {
    close();
}

bool FullSizeGrooveBox::getValueU(uint32_t valueId, uint32_t& value) {
    const auto relaxed = [](const std::atomic<uint8_t>& field) {
        return uint32_t(field.load(std::memory_order_relaxed));
    };
    switch (valueId) {
    case kHPM:
        value = relaxed(m_hpmFlag) != 0 ? 1 : 0;
        return true;
    case kLED1:
        value = relaxed(m_ledBrightness);
        return true;
    case kMic:
        value = relaxed(m_detectors.micDetected);
        return true;
    case kPdl:
        value = relaxed(m_detectors.pedalDetected);
        return true;
    case kPdlI:
        value = (relaxed(m_pedalConfig) >> 2) & 1u;
        return true;
    case kPdlM:
        value = relaxed(m_pedalConfig) & 3u;
        return true;
    case kDCIn:
        if (m_model.withDCInput) {
            value = relaxed(m_detectors.dcInDetected);
            return true;
        }
        [[fallthrough]];
    default:
        return ControllerDevice::getValueU(valueId, value);
    }
}

bool FullSizeGrooveBox::setValueU(uint32_t valueId, uint32_t value) {
    switch (valueId) {
    case kHPM: {
        const uint8_t on = value != 0 ? 1 : 0;
        if ((m_hpmFlag.exchange(on, std::memory_order_relaxed) != 0) != (on != 0)) {
            sendCommandReport(*this, {kHPMCommand, 0x4D, 0x01, on});
        }
        return true;
    }
    case kLED1:
        setLEDBrightness(*this, m_ledBrightness, value, percentLevel);
        return true;
    case kPdlM:
        if (replacePedalMode(m_pedalConfig, value)) {
            sendPedalConfig();
        }
        return true;
    case kPdlI: {
        const uint8_t old = value != 0 ? m_pedalConfig.fetch_or(kInvertedBit, std::memory_order_relaxed)
                                       : m_pedalConfig.fetch_and(uint8_t(~kInvertedBit), std::memory_order_relaxed);
        if (((old & kInvertedBit) != 0) != (value != 0)) {
            sendPedalConfig();
        }
        return true;
    }
    case kMic:
    case kPdl:
        return true; // what the device detects
    case kDCIn:
        if (m_model.withDCInput) {
            return true;
        }
        [[fallthrough]];
    default:
        return ControllerDevice::setValueU(valueId, value);
    }
}

bool FullSizeGrooveBox::getValueF(uint32_t valueId, float& value) {
    if (valueId == kPadS) {
        return getPadSensitivity(m_padSensitivity, value);
    }
    return ControllerDevice::getValueF(valueId, value);
}

bool FullSizeGrooveBox::setValueF(uint32_t valueId, float value) {
    if (valueId == kPadS) {
        return setPadSensitivity(*this, m_padSensitivity, value);
    }
    return ControllerDevice::setValueF(valueId, value);
}

bool FullSizeGrooveBox::sendPedalConfig() {
    return sendPedalReport(*this, 0, m_pedalConfig.load(std::memory_order_relaxed));
}

bool FullSizeGrooveBox::readUserData() {
    std::lock_guard lock(deviceMutex());
    bulkDisplay().setBrightness(0, 100);
    const UserDataBlock::Bytes* bytes = m_userData.read(*this);
    if (bytes == nullptr) {
        return false;
    }
    const UserDataBlock::Bytes& b = *bytes;
    using S = FullSizeSettings;
    if (b[S::kScreenBrightness] <= 100) {
        bulkDisplay().setBrightness(0, b[S::kScreenBrightness]);
    }
    if (b[S::kLEDBrightness] <= 100) {
        m_ledBrightness.store(b[S::kLEDBrightness], std::memory_order_relaxed);
    }
    if (b[S::kPadSensitivity] <= 100) {
        m_padSensitivity.store(b[S::kPadSensitivity], std::memory_order_relaxed);
    }
    if (b[S::kPedalConfig] != kNotSet) {
        const uint8_t config = b[S::kPedalConfig] & 7u;
        m_pedalConfig.store((config & 3u) == 0 ? uint8_t(config | 3u) : config, std::memory_order_relaxed);
    }
    if (m_model.hpmFromAnyVersion || b[S::kVersion] > 1) {
        m_hpmFlag.store(b[S::kHPMFlag], std::memory_order_relaxed);
    }
    return true;
}

bool FullSizeGrooveBox::writeUserData() {
    if (!isOpen()) {
        return false;
    }
    std::lock_guard lock(deviceMutex());
    return m_userData.write(*this, [this](UserDataBlock::Bytes& bytes) {
        using S = FullSizeSettings;
        bytes[S::kScreenBrightness] = static_cast<uint8_t>(bulkDisplay().getBrightness(0));
        bytes[S::kLEDBrightness] = m_ledBrightness.load(std::memory_order_relaxed);
        bytes[S::kPadSensitivity] = m_padSensitivity.load(std::memory_order_relaxed);
        bytes[S::kPedalConfig] = m_pedalConfig.load(std::memory_order_relaxed);
        bytes[S::kHPMFlag] = m_hpmFlag.load(std::memory_order_relaxed);
    });
}

void FullSizeGrooveBox::resetState() {
    ControllerDevice::resetState();
    m_pedalConfig.store(kDefaultPedalConfig, std::memory_order_relaxed);
    m_hpmFlag.store(kDefaultHPMFlag, std::memory_order_relaxed);
    m_padSensitivity.store(kDefaultPadSensitivity, std::memory_order_relaxed);
    m_ledBrightness.store(kDefaultLEDBrightness, std::memory_order_relaxed);
    m_ledCache.invalidate();
    std::lock_guard lock(deviceMutex());
    m_userData.clear();
}

void FullSizeGrooveBox::requestState() {
    requestReport(kControlReport, kFullSizeControlLength);
}

void FullSizeGrooveBox::onOpened() {
    bulkDisplay().initialize();
    ControllerDevice::onOpened();
}

void FullSizeGrooveBox::releaseScreens() {
    bulkDisplay().releaseBulkDevices();
}

bool FullSizeGrooveBox::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    // Forced or not, a half whose bytes the device already shows costs no report.
    if (m_ledCache.send(*this, ledBytes<kFullSizeLEDCount>(*this))) {
        return true;
    }
    markDirty();
    return false;
}

BrakkaMK3::Device::Device(DeviceEventCallback callback) : FullSizeGrooveBox(kMK3, std::move(callback)) {}

BrakkaPlus::Device::Device(DeviceEventCallback callback) : FullSizeGrooveBox(kPlus, std::move(callback)) {}

bool BrakkaPlus::Device::sendStandaloneCommand() {
    return sendCommandReport(*this, {kStandaloneCommand, 0x40, 0x02});
}

// ------------------------------------------------------------------------------------------------------------
// Small model

namespace BrakkaQuillMK3 {

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(kSmallDimensions, smallHandlers(), std::move(callback)),
      m_userData(Product::kBrakkaQuillMK3, kQuillChannel,
                 UserDataBlock::Rules{.writtenVersion = 1, .readFailureLevel = 2}),
      m_ledReports(kSmallLEDReport, LEDReportSender::Copy::None) {}

Device::~Device() {
    close();
}

bool Device::getValueU(uint32_t valueId, uint32_t& value) {
    if (valueId == kLED1) {
        value = m_ledBrightness.load(std::memory_order_relaxed);
        return true;
    }
    return ControllerDevice::getValueU(valueId, value);
}

bool Device::setValueU(uint32_t valueId, uint32_t value) {
    if (valueId == kLED1) {
        setLEDBrightness(*this, m_ledBrightness, value, tenthsLevel);
        return true;
    }
    return ControllerDevice::setValueU(valueId, value);
}

bool Device::getValueF(uint32_t valueId, float& value) {
    if (valueId == kPadS) {
        return getPadSensitivity(m_padSensitivity, value);
    }
    return ControllerDevice::getValueF(valueId, value);
}

bool Device::setValueF(uint32_t valueId, float value) {
    if (valueId == kPadS) {
        return setPadSensitivity(*this, m_padSensitivity, value);
    }
    return ControllerDevice::setValueF(valueId, value);
}

bool Device::readUserData() {
    std::lock_guard lock(deviceMutex());
    const UserDataBlock::Bytes* bytes = m_userData.read(*this);
    if (bytes == nullptr) {
        return false;
    }
    const UserDataBlock::Bytes& b = *bytes;
    if (b[SmallSettings::kLEDTenths] <= 10) {
        m_ledBrightness.store(uint8_t(10 * b[SmallSettings::kLEDTenths]), std::memory_order_relaxed);
    }
    if (b[SmallSettings::kPadSensitivity] <= 100) {
        m_padSensitivity.store(b[SmallSettings::kPadSensitivity], std::memory_order_relaxed);
    }
    return true;
}

bool Device::writeUserData() {
    if (!isOpen()) {
        return false;
    }
    std::lock_guard lock(deviceMutex());
    return m_userData.write(*this, [this](UserDataBlock::Bytes& bytes) {
        bytes[SmallSettings::kLEDTenths] = tenthsLevel(m_ledBrightness.load(std::memory_order_relaxed));
        bytes[SmallSettings::kPadSensitivity] = m_padSensitivity.load(std::memory_order_relaxed);
    });
}

void Device::resetState() {
    ControllerDevice::resetState();
    m_padSensitivity.store(kDefaultPadSensitivity, std::memory_order_relaxed);
    m_ledBrightness.store(kDefaultLEDBrightness, std::memory_order_relaxed);
    std::lock_guard lock(deviceMutex());
    m_userData.clear();
}

void Device::requestState() {
    requestReport(kControlReport, kSmallControlLength);
}

void Device::onOpened() {
    display().initialize();
    ControllerDevice::onOpened();
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    if (m_ledReports.send(*this, ledBytes<kSmallLEDCount>(*this))) {
        return true;
    }
    markDirty();
    return false;
}

} // namespace BrakkaQuillMK3

} // namespace OV::QHL2

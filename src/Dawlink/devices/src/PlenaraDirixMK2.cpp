/*
 * Drives a keyboard with 157 LEDs, two pedals and screens. Input reports either go to the handlers
 * built here or, for the page and raw reports, are consumed in processReport(). Settings live in
 * atomics that getValueU() and setValueU() use without a lock, while the stored user data is read,
 * written and cleared under deviceMutex(). LED bytes are gathered in flush() and split over two
 * output reports. After opening, the key count is set from the product id before the base class is
 * told.
 */
#include "OV/Dawlink/PlenaraDirixMK2.h"

#include "OV/QHL2/SERVER/devices/UserDataRecord.h"

#include "OV/DeviceIds.h"

namespace OV::QHL2::Plenara::DirixMK2 {

namespace Product = DeviceIds::Product;
using namespace LEDTables;

namespace {

constexpr const char* kChannel = "PlenaraDirixMK2";
constexpr uint32_t kLEDCount = 157;
constexpr uint16_t kFirstKeyLED = 69;
constexpr uint8_t kControlReport = 1;
constexpr uint8_t kStripReport = 2;
constexpr uint8_t kPageReport = 15;
constexpr uint8_t kRawReport = 0xAA;
constexpr size_t kControlReportLength = 32;
constexpr size_t kRawReportLength = 52;
constexpr size_t kRawPayloadMinimum = 50;
constexpr uint8_t kBrightnessReport = 0xF3;
constexpr uint8_t kPedalB = 0;
constexpr uint8_t kPedalA = 1;
constexpr uint8_t kInvertedBit = 0x04;
// Marks a pedal byte in the user data that holds no setting. It has to be tested before masking,
// because 0xFF & 7 would look like an inverted pedal in mode 3.
constexpr uint8_t kNotSet = 0xFF;

// In the user data, after the id byte.
struct Settings {
    static constexpr size_t kUnit = 4;
    static constexpr size_t kScreenBrightness = 5;
    static constexpr size_t kLEDBrightness = 6;
    static constexpr size_t kPedalB = 14;
    static constexpr size_t kPedalA = 15;
};

// The ranges run from LED 0 to 156 without a gap or an overlap, in ascending order. The last one
// has 88 LEDs, one for each key of the key run in kElements.
constexpr Range kRanges[] = {
    leds(0, 9, Interfaces::kIndexedLED),
    grouped(leds(10, 13, Interfaces::kIndexedLED), Interfaces::kSmallGroup, 4),
    leds(14, 43, Interfaces::kMonoLED),
    grouped(leds(44, 68, Interfaces::kIndexedLED), Interfaces::kLEDChain, 25),
    leds(kFirstKeyLED, kLEDCount - 1, Interfaces::kIndexedLED),
};

constexpr uint8_t kButton = Interfaces::kButtonElement;
// Maps an element number to its LED. Not every button has an entry: 31, 38 to 55 and 59 upwards
// are absent. The key run starts at LED 69, so key 0 is LED 69 and key 87 is LED 156, the last
// one.
constexpr ElementRun kElements[] = {
    one(kButton, 0, 6),
    one(kButton, 1, 7),
    one(kButton, 2, 8),
    one(kButton, 3, 9),
    one(kButton, 4, 2),
    one(kButton, 5, 3),
    one(kButton, 6, 4),
    one(kButton, 7, 5),
    one(kButton, 8, 20),
    one(kButton, 9, 19),
    one(kButton, 10, 16),
    one(kButton, 11, 15),
    one(kButton, 12, 29),
    one(kButton, 13, 24),
    one(kButton, 14, 18),
    one(kButton, 15, 14),
    one(kButton, 16, 31),
    one(kButton, 17, 30),
    one(kButton, 18, 26),
    one(kButton, 19, 25),
    one(kButton, 20, 22),
    one(kButton, 21, 33),
    one(kButton, 22, 27),
    one(kButton, 23, 32),
    one(kButton, 24, 0),
    one(kButton, 25, 1),
    one(kButton, 26, 17),
    one(kButton, 27, 21),
    one(kButton, 28, 23),
    one(kButton, 29, 34),
    one(kButton, 30, 28),
    one(kButton, 32, 37),
    one(kButton, 33, 36),
    one(kButton, 34, 35),
    one(kButton, 35, 40),
    one(kButton, 36, 38),
    one(kButton, 37, 39),
    one(kButton, 56, 42),
    one(kButton, 57, 43),
    one(kButton, 58, 41),
    one(Interfaces::kEncoderElement, 0, 11),
    one(Interfaces::kTouchStripElement, 0, 44),
    run(Interfaces::kKeyElement, 0, 87, kFirstKeyLED),
};

// Computed at compile time from the two tables above, so a change to either of them carries over
// to kLEDTable without further edits.
constexpr auto kLookups = makeLookups<kLEDCount>(kRanges, kElements);

// Each segment is a report id, a first LED and a count: 0x80 carries LEDs 0 to 68 and 0x81 the 88
// key LEDs from 69 on. Together they must cover kLEDCount, 69 + 88 = 157.
constexpr LEDReportSegment kLEDSegments[] = {{0x80, 0, kFirstKeyLED}, {0x81, kFirstKeyLED, kLEDCount - kFirstKeyLED}};

// The flag handler keeps a reference to state, so state must live as long as the returned map. It
// is listed at byte 30, the root key, yet also reads its flags from byte 8; that works because it
// indexes the whole payload. The detector bits 0 and 3 must match the shifts for kPdlA and kPdlB
// in getValueU().
HandlerMap handlers(KeyboardDetectState& state) {
    auto flags = std::make_shared<KeyboardFlagHandler>(
        state, 30, 8, 30,
        std::initializer_list<PedalDetector>{{0, kPdlA, "%s: Expression pedal detect changed to %d\n"},
                                             {3, kPdlB, "%s: Sustain pedal detect changed to %d\n"}});
    return HandlerMap{{kControlReport,
                       {{0, std::make_shared<ButtonHandler>(70)},
                        {9, std::make_shared<ERPHandler>(8)},
                        {29, std::make_shared<EncoderHandler>(1)},
                        {30, std::move(flags)}}},
                      {kStripReport, {{4, std::make_shared<TouchstripHandler>(1)}}}};
}

// Any id other than the two listed counts as 49 keys, the same number the constructor starts with.
int32_t keysOfProduct(uint16_t productId) {
    switch (productId) {
    case Product::kPlenaraDirixS61MK2:
        return 61;
    case Product::kPlenaraDirixS88MK2:
        return 88;
    default:
        return 49;
    }
}

} // namespace

constinit const Table kLEDTable{.ledCount = kLEDCount,
                                .ranges = kRanges,
                                .elements = kElements,
                                .rangeOfLED = kLookups.rangeOfLED,
                                .positionOfLED = kLookups.positionOfLED,
                                .rowOfLED = kLookups.rowOfLED,
                                .runOfButton = kLookups.runOfButton};

// handlers(m_state) runs before m_state is constructed, since base classes are initialised first.
// This is valid only because the flag handler's constructor binds the reference and reads nothing
// through it.
Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(ControllerDimensions{157, 70, 2, 8, 2, 1, 0, 1}, handlers(m_state), std::move(callback)),
      m_state(49), m_userData(Product::kPlenaraDirixS49MK2, kChannel),
      m_ledReports(kLEDSegments, LEDReportSender::Copy::Kept, kLEDCount) {
    // A keyboard whose bulk display interface was not found still shows its pages, through output reports.
    m_screens.display().setRunFormatReports(true);
}

// Closes while this class's members and overrides still exist; in the base destructor both would
// be gone.
Device::~Device() {
    close();
}

// Bits 0 and 1 of a pedal config are the mode and bit 2 is the inversion, so 0x07 reads as mode 3,
// inverted. A negative root key comes back as its two's complement: -1 is 0xFFFFFFFF, and the
// caller has to cast it to a signed type.
bool Device::getValueU(uint32_t valueId, uint32_t& value) {
    const auto relaxed = [](const auto& field) { return uint32_t(field.load(std::memory_order_relaxed)); };
    switch (valueId) {
    case kCPag:
        value = relaxed(m_erpPage);
        return true;
    case FourCC::Keys:
        value = relaxed(m_state.keyCount);
        return true;
    case kLED1:
        value = relaxed(m_ledBrightness);
        return true;
    case kPdAI:
        value = (relaxed(m_pedalAConfig) >> 2) & 1u;
        return true;
    case kPdAM:
        value = relaxed(m_pedalAConfig) & 3u;
        return true;
    case kPdBI:
        value = (relaxed(m_pedalBConfig) >> 2) & 1u;
        return true;
    case kPdBM:
        value = relaxed(m_pedalBConfig) & 3u;
        return true;
    case kPdlA:
        value = relaxed(m_state.detectFlags) & 1u;
        return true;
    case kPdlB:
        value = (relaxed(m_state.detectFlags) >> 3) & 1u;
        return true;
    case kRKey:
        value = relaxed(m_state.rootKey);
        return true;
    default:
        return ControllerDevice::getValueU(valueId, value);
    }
}

bool Device::setPedalMode(std::atomic<uint8_t>& config, uint8_t pedal, uint32_t value) {
    if (replacePedalMode(config, value)) {
        sendPedalConfig(pedal);
    }
    // True means that the value id was handled, even when nothing changed and no report was sent.
    return true;
}

bool Device::setPedalInverted(std::atomic<uint8_t>& config, uint8_t pedal, uint32_t value) {
    // The atomic bit operation leaves a mode change made at the same time intact and returns the
    // previous config. Setting inversion on 0x03 gives 0x07 and sends a report; setting it again
    // finds the bit already there and sends none.
    const uint8_t old = value != 0 ? config.fetch_or(kInvertedBit, std::memory_order_relaxed)
                                   : config.fetch_and(uint8_t(~kInvertedBit), std::memory_order_relaxed);
    if (((old & kInvertedBit) != 0) != (value != 0)) {
        sendPedalConfig(pedal);
    }
    return true;
}

bool Device::setValueU(uint32_t valueId, uint32_t value) {
    switch (valueId) {
    case kCPag:
    case FourCC::Keys:
    case kPdlA:
    case kPdlB:
    case kRKey:
        return true; // read-only
    case kLED1: {
        // Clamped before narrowing: 300 becomes 100, whereas a bare cast to eight bits would give
        // 44.
        const auto level = static_cast<uint8_t>(std::min<uint32_t>(value, 100));
        if (m_ledBrightness.exchange(level, std::memory_order_relaxed) != level) {
            const uint8_t bytes[] = {level};
            writeOutputReport(HIDReport(kBrightnessReport, bytes, sizeof bytes));
        }
        return true;
    }
    case kPdAM:
        return setPedalMode(m_pedalAConfig, kPedalA, value);
    case kPdAI:
        return setPedalInverted(m_pedalAConfig, kPedalA, value);
    case kPdBM:
        return setPedalMode(m_pedalBConfig, kPedalB, value);
    case kPdBI:
        return setPedalInverted(m_pedalBConfig, kPedalB, value);
    default:
        return ControllerDevice::setValueU(valueId, value);
    }
}

void Device::sendPedalConfig(uint8_t pedal) {
    if (pedal > kPedalA) {
        return;
    }
    // The config is loaded at the time of sending, so the report carries mode and inversion
    // together whichever of them was changed.
    const auto& config = pedal == kPedalA ? m_pedalAConfig : m_pedalBConfig;
    sendPedalReport(*this, pedal, config.load(std::memory_order_relaxed));
}

bool Device::setDeviceMode(uint32_t mode) {
    if (mode == FourCC::App) {
        return sendModeReport(*this, 0x00, 0x10);
    }
    if (mode == FourCC::MIDI) {
        return sendModeReport(*this, 0x93, 0x00);
    }
    return false;
}

bool Device::getUnitNumber(uint8_t& unit) {
    unit = m_unitNumber.load(std::memory_order_relaxed);
    return true;
}

bool Device::setUnitNumber(uint8_t unit) {
    // changeUnitNumber() works on a local copy, and the member is updated only if it succeeds. The
    // store must precede writeUserData(), which takes the number from m_unitNumber.
    uint8_t stored = m_unitNumber.load(std::memory_order_relaxed);
    if (!changeUnitNumber(stored, unit, "%s: Changing DeviceID of Plenara Dirix MK2 (%s) from %d to %d\n",
                          info().serialNumber)) {
        return false;
    }
    m_unitNumber.store(stored, std::memory_order_relaxed);
    writeUserData();
    return true;
}

bool Device::readUserData() {
    std::lock_guard lock(deviceMutex());
    // Full brightness is the starting value; it stays in force if the read fails or the stored
    // byte is above 100.
    bulkDisplay().setBrightness(0, 100);
    const KeyboardUserData::Bytes* bytes = m_userData.read(*this);
    if (bytes == nullptr) {
        return false;
    }
    const KeyboardUserData::Bytes& b = *bytes;
    // Unit numbers run from 0 to 3; a stored 4 or more becomes 0.
    m_unitNumber.store(b[Settings::kUnit] < 4 ? b[Settings::kUnit] : 0, std::memory_order_relaxed);
    if (b[Settings::kScreenBrightness] <= 100) {
        bulkDisplay().setBrightness(0, b[Settings::kScreenBrightness]);
    }
    if (b[Settings::kLEDBrightness] <= 100) {
        m_ledBrightness.store(b[Settings::kLEDBrightness], std::memory_order_relaxed);
    }
    if (const uint8_t pedalB = b[Settings::kPedalB]; pedalB != kNotSet) {
        const uint8_t config = pedalB & 7u;
        // A stored mode of 0 is replaced by the pedal's default while the inversion bit is kept.
        // For pedal B the default is 1, so 0x04 becomes 0x05; for pedal A below it is 3, so 0x04
        // becomes 0x07. resetState() uses the same defaults.
        m_pedalBConfig.store((config & 3u) == 0 ? uint8_t(config | 1u) : config, std::memory_order_relaxed);
    }
    if (const uint8_t pedalA = b[Settings::kPedalA]; pedalA != kNotSet) {
        const uint8_t config = pedalA & 7u;
        m_pedalAConfig.store((config & 3u) == 0 ? uint8_t(config | 3u) : config, std::memory_order_relaxed);
    }
    return true;
}

bool Device::writeUserData() {
    if (!isOpen()) {
        return false;
    }
    std::lock_guard lock(deviceMutex());
    // The callback fills in just these five bytes, at the offsets readUserData() uses. A setting
    // added to one of the two methods needs its counterpart in the other.
    return m_userData.write(*this, [this](KeyboardUserData::Bytes& bytes) {
        bytes[Settings::kUnit] = m_unitNumber.load(std::memory_order_relaxed);
        bytes[Settings::kScreenBrightness] = static_cast<uint8_t>(bulkDisplay().getBrightness(0));
        bytes[Settings::kLEDBrightness] = m_ledBrightness.load(std::memory_order_relaxed);
        bytes[Settings::kPedalB] = m_pedalBConfig.load(std::memory_order_relaxed);
        bytes[Settings::kPedalA] = m_pedalAConfig.load(std::memory_order_relaxed);
    });
}

// Detector flags and root key are not reset here; KeyboardFlagHandler::resetState() does that. The
// lock is taken last because, of the members reset here, only m_userData is guarded by it, and the
// base class reset thus runs without it.
void Device::resetState() {
    ControllerDevice::resetState();
    m_unitNumber.store(0, std::memory_order_relaxed);
    m_erpPage.store(0, std::memory_order_relaxed);
    m_ledBrightness.store(100, std::memory_order_relaxed);
    m_pedalBConfig.store(1, std::memory_order_relaxed);
    m_pedalAConfig.store(3, std::memory_order_relaxed);
    m_ledReports.invalidate();
    std::lock_guard lock(deviceMutex());
    m_userData.clear();
}

void Device::requestState() {
    // The length has to reach the last byte the handlers read: payload bytes 0 to 30 plus the
    // report id make 32.
    requestReport(kControlReport, kControlReportLength);
}

void Device::processReport(const HIDReport& report, int64_t timestamp) {
    if (report.reportId() == kPageReport) {
        if (report.size() < 1) {
            return; // no page byte
        }
        const uint8_t page = report.data()[0];
        // The exchange stores the page and yields the former one in a single step, so a repeated
        // page sends no event and a callback that queries kCPag gets the new page.
        if (m_erpPage.exchange(page, std::memory_order_relaxed) != page) {
            traceChange(kChannel, "%s: ERP page changed to %d\n", page);
            sendEvent(DeviceEvent{kValueChangedEvent, kCPag, page});
        }
        return;
    }
    // Raw reports end here even without a handler or when too short. The span points into the
    // report, so a handler must copy whatever it wants to keep after returning.
    if (report.reportId() == kRawReport) {
        if (m_rawReportHandler && report.size() >= kRawPayloadMinimum) {
            m_rawReportHandler(std::span<const uint8_t>(report.data(), report.size()));
        }
        return;
    }
    ControllerDevice::processReport(report, timestamp);
}

void Device::setRawReportHandler(RawReportHandler handler) {
    // processReport() tests the handler and then calls it, so it must not be replaced between
    // those two steps.
    underDispatchLock([&] { m_rawReportHandler = std::move(handler); });
}

void Device::pollRawReport() {
    requestReport(kRawReport, kRawReportLength);
}

void Device::onOpened() {
    m_state.keyCount.store(keysOfProduct(info().productId), std::memory_order_relaxed);
    bulkDisplay().initialize();
    ControllerDevice::onOpened();
}

void Device::releaseScreens() {
    bulkDisplay().releaseBulkDevices();
}

bool Device::flush(bool force) {
    // False covers three cases: the device is closed, beginFlush() declined, or sending failed.
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    std::array<uint8_t, kLEDCount> bytes{};
    for (uint32_t i = 0; i < kLEDCount; ++i) {
        bytes[i] = ledByte(i);
    }
    if (m_ledReports.send(*this, bytes, force)) {
        return true;
    }
    // Marks the LEDs as pending again, so that a later flush without force can retry the failed
    // send.
    markDirty();
    return false;
}

} // namespace OV::QHL2::Plenara::DirixMK2

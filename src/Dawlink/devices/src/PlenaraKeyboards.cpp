/*
 * Implements two small keyboards with one device class. A SmallKeyboardModel holds what differs
 * between them: report layout and length, key count, and how pedal settings behave on reset and
 * while closed. The constructor hands the model's handlers a reference to the device's detect
 * state; they update it from input reports and getValueU() reads it. The pedal mode is the one
 * setting kept in user data, whose access is serialised by deviceMutex().
 */
#include "OV/Dawlink/PlenaraKeyboards.h"

#include "OV/DeviceIds.h"

namespace OV::QHL2::Plenara {

namespace Product = DeviceIds::Product;

namespace {

constexpr uint32_t kLEDCount = 21;
constexpr uint8_t kControlReport = 1;
constexpr uint8_t kLEDReport = 0x80;
constexpr uint8_t kPedalDetectBit = 2;
constexpr size_t kPedalConfigByte = 4; // in the user data, after the id byte
constexpr uint8_t kNotSet = 0xFF;

constexpr LEDReportSegment kLEDSegments[] = {{kLEDReport, 0, kLEDCount}};

// Both models have their flags in byte 4; only the place in the handler list and the root key byte
// differ. The handler refers to state without owning it.
std::shared_ptr<KeyboardFlagHandler> flagHandler(KeyboardDetectState& state, uint32_t listedOffset,
                                                 uint32_t rootKeyByte) {
    return std::make_shared<KeyboardFlagHandler>(
        state, listedOffset, 4, rootKeyByte,
        std::initializer_list<PedalDetector>{{kPedalDetectBit, kPdl, "%s: Pedal detect changed to %d\n"}});
}

HandlerMap dirixAHandlers(KeyboardDetectState& state) {
    return HandlerMap{{kControlReport,
                       {{0, std::make_shared<ButtonHandler>(37)},
                        {5, std::make_shared<ERPHandler>(8)},
                        {27, std::make_shared<EncoderHandler>(1)},
                        {28, flagHandler(state, 28, 28)}}}};
}

// The flag handler is listed at byte 4, where its flags are, though it also reads the root key
// from byte 36. In the other model it is listed at the root key byte instead.
HandlerMap dirixMHandlers(KeyboardDetectState& state) {
    return HandlerMap{{kControlReport,
                       {{0, std::make_shared<ButtonHandler>(37)},
                        {4, flagHandler(state, 4, 36)},
                        {5, std::make_shared<ERPHandler>(8)},
                        {23, std::make_shared<EncoderHandler>(1)}}}};
}

// The first two dimensions must agree with kLEDCount (21) and with the 37 buttons given to
// ButtonHandler. The report length follows from the last byte read: payload bytes 0 to 28 plus the
// report id make 30.
constexpr SmallKeyboardModel kDirixA{.channel = "PlenaraDirixA",
                                     .familyProduct = Product::kPlenaraDirixA25,
                                     .dimensions = {21, 37, 1, 8, 2, 1, 0, 0},
                                     .handlers = dirixAHandlers,
                                     .controlReportLength = 30,
                                     .keysAfterConstruction = 49,
                                     .keysFromProduct = true,
                                     .pedalConfigAfterReset = 3,
                                     .readsUserDataWhileClosed = true};

// Here the root key is in byte 36, so the report length is 37 + 1 = 38. The key count stays at 32
// because onOpened() skips the product lookup when keysFromProduct is false.
constexpr SmallKeyboardModel kDirixM{.channel = "PlenaraDirixM",
                                     .familyProduct = Product::kPlenaraDirixM,
                                     .dimensions = {21, 37, 1, 8, 0, 1, 0, 2},
                                     .handlers = dirixMHandlers,
                                     .controlReportLength = 38,
                                     .keysAfterConstruction = 32,
                                     .keysFromProduct = false,
                                     .pedalConfigAfterReset = 0,
                                     .readsUserDataWhileClosed = false};

int32_t keysOfProduct(uint16_t productId) {
    switch (productId) {
    case Product::kPlenaraDirixA25:
        return 25;
    case Product::kPlenaraDirixA61:
        return 61;
    default:
        return 49;
    }
}

} // namespace

// The handlers are created before m_state is constructed, as they are an argument of the base
// class. They may bind the reference at this point but must not read or write through it. The
// pedal config starts at 3 for both models; only a reset applies the model's own value.
SmallKeyboardDevice::SmallKeyboardDevice(const SmallKeyboardModel& model, DeviceEventCallback callback)
    : SmallKeyboardLEDs(model.dimensions, model.handlers(m_state), std::move(callback)), m_model(model),
      m_state(model.keysAfterConstruction), m_pedalConfig(3), m_userData(model.familyProduct, model.channel),
      m_ledReports(kLEDSegments, LEDReportSender::Copy::None) {}

// Has to happen here, since the base destructor can no longer reach this class's overrides or
// members.
SmallKeyboardDevice::~SmallKeyboardDevice() {
    close();
}

// The pedal mode is the low two bits of the config. A root key below zero is returned as a wrapped
// unsigned number, so -3 reads as 0xFFFFFFFD.
bool SmallKeyboardDevice::getValueU(uint32_t valueId, uint32_t& value) {
    switch (valueId) {
    case FourCC::Keys:
        value = static_cast<uint32_t>(m_state.keyCount.load(std::memory_order_relaxed));
        return true;
    case kPdl:
        value = (m_state.detectFlags.load(std::memory_order_relaxed) >> kPedalDetectBit) & 1u;
        return true;
    case kPdlM:
        value = m_pedalConfig.load(std::memory_order_relaxed) & 3u;
        return true;
    case kRKey:
        value = static_cast<uint32_t>(m_state.rootKey.load(std::memory_order_relaxed));
        return true;
    default:
        return ControllerDevice::getValueU(valueId, value);
    }
}

bool SmallKeyboardDevice::setValueU(uint32_t valueId, uint32_t value) {
    switch (valueId) {
    case FourCC::Keys:
    case kPdl:
    case kRKey:
        // Accepted and ignored, so that the id does not go on to the base class.
        return true; // read-only
    case kPdlM:
        // The report is sent only when replacePedalMode() returns true, and it uses pedal number
        // 0, as there is just one pedal.
        if (replacePedalMode(m_pedalConfig, value)) {
            sendPedalReport(*this, 0, m_pedalConfig.load(std::memory_order_relaxed));
        }
        return true;
    default:
        return ControllerDevice::setValueU(valueId, value);
    }
}

// The byte pairs belong to these keyboards and differ from those of the larger model. An unknown
// mode sends nothing and returns false.
bool SmallKeyboardDevice::setDeviceMode(uint32_t mode) {
    if (mode == FourCC::App) {
        return sendModeReport(*this, 0x03, 0x04);
    }
    if (mode == FourCC::MIDI) {
        return sendModeReport(*this, 0x07, 0x00);
    }
    return false;
}

bool SmallKeyboardDevice::readUserData() {
    std::lock_guard lock(deviceMutex());
    // A closed device is refused only where the model says so; otherwise m_userData.read() decides
    // the result.
    if (!isOpen() && !m_model.readsUserDataWhileClosed) {
        return false;
    }
    const KeyboardUserData::Bytes* bytes = m_userData.read(*this);
    if (bytes == nullptr) {
        return false;
    }
    const uint8_t stored = (*bytes)[kPedalConfigByte];
    if (stored != kNotSet) {
        // Keeps just the two mode bits and turns mode 0 into 3: a stored 0x06 gives 2, and 0x04
        // gives 3. A byte of 0xFF leaves the current config alone; without that test it would be
        // taken as mode 3.
        const uint8_t mode = stored & 3u;
        m_pedalConfig.store(mode == 0 ? 3 : mode, std::memory_order_relaxed);
    }
    return true;
}

bool SmallKeyboardDevice::writeUserData() {
    if (!isOpen()) {
        return false;
    }
    std::lock_guard lock(deviceMutex());
    // The callback touches a single byte, the same one readUserData() takes the mode from.
    return m_userData.write(*this, [this](KeyboardUserData::Bytes& bytes) {
        bytes[kPedalConfigByte] = m_pedalConfig.load(std::memory_order_relaxed);
    });
}

// The key count survives a reset, and the root key is left to the flag handler's own resetState().
// With pedalConfigAfterReset at 0, kPdlM reads as 0 until user data or a caller supplies a mode.
void SmallKeyboardDevice::resetState() {
    ControllerDevice::resetState();
    m_state.detectFlags.store(0, std::memory_order_relaxed);
    m_pedalConfig.store(m_model.pedalConfigAfterReset, std::memory_order_relaxed);
    std::lock_guard lock(deviceMutex());
    m_userData.clear();
}

void SmallKeyboardDevice::requestState() {
    requestReport(kControlReport, m_model.controlReportLength);
}

// The key count and the display are set up before the base class runs its part of opening, so
// whatever that triggers finds both ready.
void SmallKeyboardDevice::onOpened() {
    if (m_model.keysFromProduct) {
        m_state.keyCount.store(keysOfProduct(info().productId), std::memory_order_relaxed);
    }
    m_screens.display().initialize();
    ControllerDevice::onOpened();
}

bool SmallKeyboardDevice::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    std::array<uint8_t, kLEDCount> bytes{};
    for (uint32_t i = 0; i < kLEDCount; ++i) {
        bytes[i] = ledByte(i);
    }
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    // Without this, LED changes from a failed send would have to wait for a forced flush or
    // another change.
    markDirty();
    return false;
}

DirixA::Device::Device(DeviceEventCallback callback) : SmallKeyboardDevice(kDirixA, std::move(callback)) {}

DirixM::Device::Device(DeviceEventCallback callback) : SmallKeyboardDevice(kDirixM, std::move(callback)) {}

} // namespace OV::QHL2::Plenara

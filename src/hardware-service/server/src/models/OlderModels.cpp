/*
 * Implements the controllers that run on an FX2 device: an audio interface, pedal boards and the
 * Zeffa controllers. Each constructor sets up its outputs and inputs and loads stored values;
 * startDevice() then sends the state to the device around the base class's own start. Value
 * setters change the state in memory first and send it only when a device is present, so a value
 * set without one goes out at the next start. State shared with the input side is reached through
 * withInput(), which an absent event input makes unavailable.
 */
#include "models/OlderModels.h"

#include "OV/QHL2/MessageCodes.h"
#include "clients/ModelInServiceClients.h"
#include "core/RequestWords.h"
#include "input/InputState.h"
#include "outputs/DeviceSettingsRecords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kDirectMonitorSetting = "DirectMonitor";
// Bit 7 switches monitoring on and bits 0-1 choose the channels; other bits of a stored setting
// are dropped.
constexpr uint32_t kDirectMonitorMask = 0x83;
constexpr uint32_t kDirectMonitorOn = 0x80;
constexpr uint32_t kKnobTouch = makeFourCC('K', 'N', 'T', 'S');
// The pedal board's pedal input without range adaptation.
constexpr size_t kFixedRangePedal = 2;
// The Zeffa's pedal inputs 0 and 1 are its footswitch inputs (2 and 3 its expression pedals).
constexpr size_t kFootswitchInputs = 2;

} // namespace

AudioDirix1::AudioDirix1() : ModelInterfaceImpl(catalogueRow("AudioDirix1"), catalogueRow("AudioDirix1")) {
    // Without a stored setting the value is 3: both channel bits set, monitoring off.
    const uint32_t stored = uint32_t(constructionSettings().value(kDirectMonitorSetting).value_or(3));
    deviceButtons().setDirectMonitor(stored & kDirectMonitorMask);
}

AudioDirix1::~AudioDirix1() {
    Settings::writeIntIfChanged(kDirectMonitorSetting, int32_t(deviceButtons().directMonitor()));
}

// Without an event input there is no lock to take, and f runs directly.
template <typename F> decltype(auto) AudioDirix1::underInput(F&& f) {
    if (FX2EventInput* input = eventInput()) {
        return input->withInput([&](InputState&) { return f(); });
    }
    return f();
}

void AudioDirix1::sendDirectMonitor(uint8_t value) {
    if (fx2Device().isOpened()) {
        fx2Device().vendorCommand14(value);
    }
}

void AudioDirix1::startDevice() {
    // The value is read under the lock but sent after it is released, so the transfer does not
    // hold up input.
    sendDirectMonitor(uint8_t(underInput([this] { return deviceButtons().directMonitor(); })));
    ModelInterfaceImpl::startDevice();
}

bool AudioDirix1::getValueU(uint32_t valueId, uint32_t& value) {
    const uint32_t directMonitor = underInput([this] { return deviceButtons().directMonitor(); });
    if (valueId == makeFourCC('D', 'i', 'M', 'A')) {
        value = (directMonitor & kDirectMonitorOn) != 0 ? 1 : 0;
        return true;
    }
    if (valueId == makeFourCC('D', 'i', 'M', 'C')) {
        // Bit 7 is taken out: a value of 0x83 is reported as 3.
        value = directMonitor & ~kDirectMonitorOn;
        return true;
    }
    return ModelInterfaceImpl::getValueU(valueId, value);
}

bool AudioDirix1::setValueU(uint32_t valueId, uint32_t value) {
    const bool on = valueId == makeFourCC('D', 'i', 'M', 'A');
    if (!on && valueId != makeFourCC('D', 'i', 'M', 'C')) {
        return ModelInterfaceImpl::setValueU(valueId, value);
    }
    if (!on && (value & 3u) == 0) {
        return true; // no monitoring channel chosen: nothing changes
    }
    // Reading, changing and storing happen under one lock, so a press of the monitor button in
    // between is not lost. From 0x83, 'DiMC' with 1 gives 0x81, and 'DiMA' with 0 gives 0x03.
    const uint8_t byte = uint8_t(underInput([&] {
        uint32_t directMonitor = deviceButtons().directMonitor();
        if (on) {
            directMonitor = value != 0 ? directMonitor | kDirectMonitorOn : directMonitor & ~kDirectMonitorOn;
        } else {
            directMonitor = (directMonitor & ~3u) | (value & 3u);
        }
        deviceButtons().setDirectMonitor(directMonitor);
        return directMonitor;
    }));
    if (isDevicePresent()) {
        sendDirectMonitor(byte);
    }
    return true;
}

Chordane::Controller::Controller(const char* className)
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {
    // Any class name other than TolvoControl2 gets the layout of four.
    const auto layout = std::string_view(className) == "TolvoControl2" ? Outputs::PedalBoardLEDs::Layout::Three
                                                                       : Outputs::PedalBoardLEDs::Layout::Four;
    // The writer is given m_digits as well, since LEDs and digits leave in one transfer.
    replaceLEDWriter(std::make_unique<Outputs::PedalBoardLEDs>(layout, m_digits));
    // The third pedal input keeps a fixed range: its readings never widen its bounds.
    if (FX2EventInput* const input = eventInput()) {
        input->withInput([](InputState& state) {
            if (state.pedals().size() > kFixedRangePedal)
                state.pedals()[kFixedRangePedal].setAutoCalibrate(false);
        });
    }
    loadValuesAtConstruction(); // the pedals' calibrations and flags
}

void Chordane::Controller::startDevice() {
    sendDeviceSettings();
    ModelInterfaceImpl::startDevice();
}

bool Chordane::Controller::handleDisplayMessage(uint64_t, Message& request) {
    // A 'dsV' too short to hold the word at kValueOffset is refused before the word is read.
    if (request.code() != makeCode('d', 's', 'V') || !hasWord(request, WordFrame::kValueOffset)) {
        return false;
    }
    m_digits.setWord(request.word(WordFrame::kValueOffset));
    markDirty();
    flush(true);
    return true;
}

void Chordane::Controller::refreshOutputs() {
    clearAll();
    m_digits.clearPositionsAfterFirst();
    flush(true);
}

TolvoControl2::TolvoControl2() : Chordane::Controller("TolvoControl2") {}

TolvoControl3::TolvoControl3() : Chordane::Controller("TolvoControl3") {}

ZEFFA::Controller::Controller(const char* className)
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {
    // The screen needs its device before startDevice() can send anything to it.
    m_screen.display().setDevice(&fx2Device());
    replaceLEDWriter(std::make_unique<Outputs::ZeffaLEDs>([this] { return m_screen.backlight(); }));
    // The sleep screen's forced LED send carries its dim backlight as LED 30 through the screen's stored level.
    inServiceLink().pages().setBacklightStore({[this] { return uint32_t(m_screen.backlight()); },
                                               [this](uint32_t level) { m_screen.storeBacklight(level); }});
    // The first two pedal inputs are the footswitch inputs: switches that adapt their range.
    if (FX2EventInput* const input = eventInput()) {
        input->withInput([](InputState& state) {
            auto& pedals = state.pedals();
            for (size_t i = 0; i < std::min(kFootswitchInputs, pedals.size()); ++i) {
                pedals[i].setSwitchMode(true);
                pedals[i].setAutoCalibrate(true);
            }
        });
    }
    // Comes after the pedal defaults above, so that they do not overwrite loaded values.
    loadValuesAtConstruction();
}

void ZEFFA::Controller::startDevice() {
    waitForDevice(std::chrono::seconds(2));
    flush(true);
    m_screen.start();
    sendDeviceSettings();
    ModelInterfaceImpl::startDevice();
    // Can be checked only after the base start, which may itself close the device.
    if (!isDevicePresent()) {
        m_screen.stop(); // the event subscription failed and closed the device
    }
}

bool ZEFFA::Controller::getValueF(uint32_t valueId, float& value) {
    FX2EventInput* const input = eventInput();
    if (valueId != kKnobTouch || input == nullptr) {
        return ModelInterfaceImpl::getValueF(valueId, value);
    }
    const uint8_t touch = input->withInput([](InputState& state) {
        const auto& erps = state.dualByteERPs();
        // The first knob answers for all, as setValueF() gives every knob the same level; with no
        // knobs the default byte is used.
        return erps.empty() ? DualByteERPDecoder::kDefaultTouchByte : erps.front().touchByte();
    });
    // The scale is inverted: byte 0 gives 1.0, 51 gives 0.8 and 255 gives 0.
    value = float(255 - touch) / 255.0f;
    return true;
}

bool ZEFFA::Controller::setValueF(uint32_t valueId, float value) {
    FX2EventInput* const input = eventInput();
    if (valueId != kKnobTouch || input == nullptr) {
        return ModelInterfaceImpl::setValueF(valueId, value);
    }
    input->withInput([value](InputState& state) {
        for (auto& erp : state.dualByteERPs()) {
            erp.setTouchLevel(value);
        }
    });
    // Without a device the level just stays in the decoders, and startDevice() sends it later.
    if (isDevicePresent()) {
        sendDeviceSettings();
    }
    return true;
}

bool ZEFFA::Controller::buildDeviceSettings(std::span<uint8_t> settings) {
    FX2EventInput* const input = eventInput();
    Outputs::DeviceSettingsRecord record{};
    // The span must hold a whole record; otherwise it is left untouched and the result is false.
    if (input == nullptr || settings.size() < record.size()) {
        return false;
    }
    input->withInput([&record](InputState& state) {
        std::array<uint8_t, 8> touch{};
        const auto& erps = state.dualByteERPs();
        // Fewer than eight decoders leave the remaining touch bytes at 0, and any beyond eight are
        // ignored.
        for (size_t knob = 0; knob < touch.size() && knob < erps.size(); ++knob) {
            touch[knob] = erps[knob].touchByte();
        }
        Outputs::buildZeffaDeviceSettings(touch, state.pedals(), record);
    });
    std::copy(record.begin(), record.end(), settings.begin());
    return true;
}

void ZEFFA::Controller::stopDevice() {
    // The screen stops first, while the base class has not yet shut the device down.
    m_screen.stop();
    ModelInterfaceImpl::stopDevice();
}

bool ZEFFA::Controller::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != makeCode('d', 's', 'D')) {
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    }
    if (!Outputs::carriesScreenFrame(request)) {
        return false;
    }
    const bool drawn = m_screen.writeFrame(Outputs::screenFrameOf(request));
    request.setWord(16, drawn ? FourCC::True : 0);
    request.setReply(16, 4);
    return true;
}

void ZEFFA::Controller::refreshOutputs() {
    // The LED values are cleared even with the device closed, so old ones are not sent at the next
    // start.
    for (uint32_t i = 0; i < ledCount(); ++i) {
        setLED(i, 0);
    }
    if (fx2Device().isOpened()) {
        const std::array<uint8_t, Outputs::ZeffaLEDs::kLEDCount> zeros{};
        // One command with a zero for each LED clears them on the device directly, without a
        // flush.
        fx2Device().vendorCommand(zeros.data(), zeros.size());
        m_screen.refresh();
    }
}

Zeffa1Dirix::Zeffa1Dirix() : ZEFFA::Controller("Zeffa1Dirix") {}

Zeffa2Dirix::Zeffa2Dirix() : ZEFFA::Controller("Zeffa2Dirix") {}

} // namespace OV::QHL2::SERVER

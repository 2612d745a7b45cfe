#pragma once

// The models on the maker's own USB driver of the older line: the audio interface's controller, the pedal boards
// (two variants of one class) and the Zeffa controllers (two variants of one class).

#include "controllers/FX2Controller.h"
#include "models/ModelInterfaces.h"
#include "outputs/FX2LEDOutputs.h"
#include "outputs/FX2Screens.h"

namespace OV::QHL2 {
namespace AD1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 4>;
}
namespace Chordane {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 9>;
}
namespace ZEFFA {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 32>;
}
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {

class AudioDirix1 : public AD1::InterfaceImpl<FX2Controller> {
public:
    AudioDirix1();
    // Keeps the direct-monitor value in the settings.
    ~AudioDirix1() override;
    // The direct-monitor value goes to the device first, then the driver-device steps.
    void startDevice() override;
    // 'DiMA' (bit 7 of the direct-monitor value) and 'DiMC' (the rest), sent to the device when changed.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;

private:
    // Runs f under the input mutex, which the button that toggles direct monitoring holds too.
    template <typename F> decltype(auto) underInput(F&& f);
    void sendDirectMonitor(uint8_t value);
};

namespace Chordane {
// The pedal boards: nine LEDs and four seven-segment positions, sent together at every LED update.
class Controller : public QHL2::Chordane::InterfaceImpl<FX2Controller> {
public:
    Interfaces::LEDDisplay* getLEDDisplay() override { return &m_digits; }
    // The pedal flags to the device first, then the driver-device steps.
    void startDevice() override;
    // 'dsV': the whole display word, shown at once. Every other screen code: not handled.
    bool handleDisplayMessage(uint64_t clientId, Message& request) override;
    // The LEDs and positions 1-3 cleared (position 0 keeps its byte), then sent.
    void refreshOutputs() override;

protected:
    explicit Controller(const char* className);

private:
    Outputs::SegmentDigits m_digits{[this] { this->markDirty(); }};
};
} // namespace Chordane

class TolvoControl2 : public Chordane::Controller {
public:
    TolvoControl2();
};

class TolvoControl3 : public Chordane::Controller {
public:
    TolvoControl3();
};

namespace ZEFFA {
// The Zeffa controllers: 32 LEDs (LED 30 the screen backlight) and one 128 x 64 page screen.
class Controller : public QHL2::ZEFFA::InterfaceImpl<FX2Controller> {
public:
    // The dual-byte encoder decoders' movement threshold of the Zeffa models.
    uint32_t getERPThreshold() const override { return 9; }
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screen; }
    // Waits two seconds for the unit to settle; the LEDs (with the backlight) sent, the screen started, the
    // device settings sent; then the driver-device steps.
    void startDevice() override;
    // 'KNTS': the knobs' touch sensitivity 0-1 (1 the most sensitive), the same for every knob; a change goes to
    // the device with the device settings.
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    // The eight knobs' touch bytes, then the pedal flags; always something to send.
    bool buildDeviceSettings(std::span<uint8_t> settings) override;
    void stopDevice() override;
    // 'dsD': the screen's own format; the other screen codes as every model answers them.
    bool handleDisplayMessage(uint64_t clientId, Message& request) override;
    // The 32 LED bytes zeroed and, while open, sent; the screen cleared.
    void refreshOutputs() override;

protected:
    explicit Controller(const char* className);

private:
    Outputs::ZeffaScreen m_screen{*this, [this] { return this->fx2Device().isOpened(); }};
};
} // namespace ZEFFA

class Zeffa1Dirix : public ZEFFA::Controller {
public:
    Zeffa1Dirix();
};

class Zeffa2Dirix : public ZEFFA::Controller {
public:
    Zeffa2Dirix();
};

} // namespace OV::QHL2::SERVER

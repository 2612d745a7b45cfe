#pragma once

// What every model proxy shares: the model's fixed facts (ModelProfile), the model requests (unit number, start mode,
// calibration, pad sensitivity), the direct LED lookups of the map handlers, and the assembly of a proxy from its
// LED part and the output interfaces its device has (ModelProxy).

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/DisplayOutput.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/InterfacesImpl.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"

#include <cstdint>
#include <span>
#include <type_traits>

namespace OV::QHL2 {

// The pots that one calibration step covers, in the order they are sent.
struct PotGroup {
    std::span<const uint16_t> pots{};
};

struct ModelProfile {
    ModelDescription description{};
    uint16_t productId = 0;
    // Attaches at the host-integration agent's port instead of the hardware service's.
    bool attachesThroughAgent = false;
    Interfaces::LEDSetup leds{};
    Interfaces::ScreenLayout screens{};
    Interfaces::DigitLayout digits{};
    std::span<const Interfaces::MeterLayout> meters{};
    bool hasUnitNumber = false;
    std::span<const PotGroup> potGroups{};
};

class ModelController : public Controller {
public:
    // 'Cg#' and 'Cs#' on the models with a unit number; the base answers otherwise (255 and false).
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;

    // Calibration: every pot, one jog wheel, one pedal; a step is chosen by the calibration page.
    bool setPotCalibration(uint32_t step);
    bool setJogwheelCalibration(uint32_t jogwheel, uint32_t step);
    // state is 255 unless the request succeeds.
    bool getJogwheelCalibration(uint32_t jogwheel, uint32_t& state);
    bool setPedalCalibration(uint32_t step, uint32_t pedal);
    bool setPedalCalibrationDefault(uint32_t step);

    // The device value 'PadS'; 0.0 when the request fails.
    float getPadSensitivity();
    bool setPadSensitivity(float sensitivity);

    const ModelProfile& modelProfile() const { return m_profile; }

protected:
    explicit ModelController(const ModelProfile& profile);

    // One 'osO' per pot of the group; false (nothing sent) for an unknown group, else the last send's result.
    bool calibratePotGroup(uint32_t group, uint32_t step);
    // The product's "Start in MIDI Mode" preference, kept by the service for every device of the product.
    bool isStartInMidiMode();
    bool setStartInMidiMode(bool midiMode);
    // A button's LED, or its second LED; by the model's table.
    bool findLED(uint32_t button, uint32_t& index, bool second) const;
    // base + the offset of an RGB button's triple.
    bool findRGBLED(uint32_t button, uint32_t base, uint32_t& index) const;

private:
    bool sendWords(uint32_t code, uint32_t word16, uint32_t word20);

    const ModelProfile& m_profile;
};

namespace ModelParts {

// How each output interface is built from the model's facts.
template <class Part> struct Factory;
template <> struct Factory<Interfaces::LCDDisplayImplClient> {
    static Interfaces::LCDDisplayImplClient make(Controller& proxy, Interfaces::LEDs&, const ModelProfile& profile) {
        return Interfaces::LCDDisplayImplClient(proxy, profile.screens);
    }
};
template <> struct Factory<Interfaces::LEDDisplayImpl> {
    static Interfaces::LEDDisplayImpl make(Controller&, Interfaces::LEDs& leds, const ModelProfile& profile) {
        return Interfaces::LEDDisplayImpl(leds, profile.digits);
    }
};
template <> struct Factory<Interfaces::LevelMeterImpl> {
    static Interfaces::LevelMeterImpl make(Controller&, Interfaces::LEDs& leds, const ModelProfile& profile) {
        return Interfaces::LevelMeterImpl(leds, profile.meters);
    }
};
template <> struct Factory<Interfaces::PadControl> {
    static Interfaces::PadControl make(Controller&, Interfaces::LEDs&, const ModelProfile&) { return {}; }
};

} // namespace ModelParts

// A model proxy: the controller, the LED part (NumLEDs<N> or NumLEDsV1<N>) and the output interfaces of the model
// (LCDDisplayImplClient, LEDDisplayImpl, LevelMeterImpl, PadControl). The interface getters answer exactly the
// parts it has.
template <class LEDPart, class... Outputs>
class ModelProxy : public ModelController, public Interfaces::LEDsImplClient<LEDPart>, public Outputs... {
public:
    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LEDsV1* getLEDsV1() override {
        if constexpr (std::is_base_of_v<Interfaces::LEDsV1, LEDPart>)
            return this;
        else
            return nullptr;
    }
    Interfaces::LCDDisplay* getLCDDisplay() override { return part<Interfaces::LCDDisplay>(); }
    Interfaces::LEDDisplay* getLEDDisplay() override { return part<Interfaces::LEDDisplay>(); }
    Interfaces::LevelMeter* getLevelMeter() override { return part<Interfaces::LevelMeter>(); }

protected:
    explicit ModelProxy(const ModelProfile& profile)
        : ModelController(profile), Interfaces::LEDsImplClient<LEDPart>(*this, profile.leds),
          Outputs(ModelParts::Factory<Outputs>::make(*this, *this, profile))... {}

private:
    template <class Interface> Interface* part() {
        if constexpr ((std::is_base_of_v<Interface, Outputs> || ...))
            return this;
        else
            return nullptr;
    }
};

} // namespace OV::QHL2

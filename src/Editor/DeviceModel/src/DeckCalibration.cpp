#include "DeckCalibration.h"

#include "OV/Editor/SpindraDirixControllers.h"

#include <array>
#include <string_view>

namespace OV {

namespace DeckCalibration {

namespace {

// Title, instruction, first and second direction of one pot group.
using GroupTexts = std::array<std::string_view, 4>;

constexpr GroupTexts kEffectKnobs = {"Effect Knobs Calibration", "Turn ALL 8 effect knobs", "to the LEFT",
                                     "to the RIGHT"};
constexpr GroupTexts kS2EqKnobs = {"EQ Knobs and Sample Vol Calibration", "Turn ALL 6 eq and the sample vol knob",
                                   "to the LEFT", "to the RIGHT"};
constexpr GroupTexts kS4EqKnobs = {"EQs & Filters Calibration", "Turn ALL 16 eq and filter knobs", "to the LEFT",
                                   "to the RIGHT"};
constexpr GroupTexts kVerticalFaders = {"Vertical Faders Calibration", "Move ALL vertical faders", "DOWN", "UP"};
constexpr GroupTexts kCrossfader = {"Crossfader Calibration", "Move the cross fader", "to the LEFT", "to the RIGHT"};

} // namespace

void potCalibrationText(Family family, std::uint8_t key, std::int32_t group, std::string& text) {
    const GroupTexts* texts = nullptr;
    switch (group) {
    case 0:
        texts = &kEffectKnobs;
        break;
    case 1:
        texts = family == Family::S2 ? &kS2EqKnobs : &kS4EqKnobs;
        break;
    case 2:
        texts = &kVerticalFaders;
        break;
    case 3:
        texts = &kCrossfader;
        break;
    default:
        return;
    }
    if (key < texts->size())
        text = (*texts)[key];
}

void jogwheelCalibrationText(std::uint8_t key, bool rightSide, std::string& text) {
    if (key == kDialogTitle)
        text = std::string("Jog Wheel ( ") + (rightSide ? "Right" : "Left") + " ) Calibration";
}

} // namespace DeckCalibration

using DeckCalibration::Family;

void SpindraDirixS2Controller::startPotiCalibration(uint32_t group) const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS2MK1::Controller>(*instance, mainWindow(), Family::S2,
                                                                              group);
}

void SpindraDirixS2Controller::startJogwheelCalibration(uint32_t jogwheel) const {
    DeckCalibration::runJogwheelCalibration<QHL2::Spindra::DirixS2MK1::Controller>(*instance, mainWindow(), jogwheel);
}

bool SpindraDirixS2Controller::hasJogwheelCalibrationState(uint32_t jogwheel) const {
    const auto proxy = DeckCalibration::connectedProxy<QHL2::Spindra::DirixS2MK1::Controller>(*instance);
    return proxy != nullptr && DeckCalibration::hasJogwheelState(*proxy, jogwheel);
}

void SpindraDirixS2Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S2, key, group, text);
}

void SpindraDirixS2Controller::getJogCalibrationText(uint8_t key, bool rightSide, std::string& text) {
    DeckCalibration::jogwheelCalibrationText(key, rightSide, text);
}

void SpindraDirixS4Controller::startPotiCalibration(uint32_t group) const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS4MK1::Controller>(*instance, mainWindow(), Family::S4,
                                                                              group);
}

void SpindraDirixS4Controller::startJogwheelCalibration(uint32_t jogwheel) const {
    DeckCalibration::runJogwheelCalibration<QHL2::Spindra::DirixS4MK1::Controller>(*instance, mainWindow(), jogwheel);
}

bool SpindraDirixS4Controller::hasJogwheelCalibrationState(uint32_t jogwheel) const {
    const auto proxy = DeckCalibration::connectedProxy<QHL2::Spindra::DirixS4MK1::Controller>(*instance);
    return proxy != nullptr && DeckCalibration::hasJogwheelState(*proxy, jogwheel);
}

void SpindraDirixS4Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S4, key, group, text);
}

void SpindraDirixS4Controller::getJogCalibrationText(uint8_t key, bool rightSide, std::string& text) {
    DeckCalibration::jogwheelCalibrationText(key, rightSide, text);
}

} // namespace OV

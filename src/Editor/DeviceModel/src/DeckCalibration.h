#pragma once

// What the deck families' (S2, S4), the section families' (S2 MK2, S4 MK2, S5, S8), the D2's, the F1's, the X1s' and
// the mixers' controllers share of their calibrations: the wizard texts, and the two runs over a family proxy class.
// The runs take the model's proxy once and hold that copy in every step, so that the watcher thread may replace or
// release the model's proxy while the wizard runs; a step whose proxy the model no longer holds sends nothing.

#include "OV/Editor/CalibrationSteps.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/Controller.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::DeckCalibration {

// The pot wizard's action keys and the modes they send.
inline constexpr std::uint8_t kPotActionKeys[] = {1, 2, 3, 4, 5, 0};
inline constexpr std::uint32_t kPotModes[] = {41, 42, 1, 2, 3, 0};
// The jog-wheel wizard's action keys and the modes they send.
inline constexpr std::uint8_t kJogActionKeys[] = {6, 7, 8, 9, 10, 11, 0};
inline constexpr std::uint32_t kJogModes[] = {2, 3, 4, 1, 10, 4012, 0};
inline constexpr std::uint32_t kJogwheelStateUnknown = 255;

// The pot wizards' text tables and group layouts: the S2 MK2 shows the S2's texts and the S4 MK2 the S4's, and both
// lay their groups out as those do. The D2 has two groups, its effect knobs and its faders; the F1 its knobs and its
// faders; the X1 and the X1 MK2 one group, all their knobs; the Z1 and the Z2 mixers share their knobs, faders and
// crossfader.
enum class Family { S2, S4, S5, S8, D2, F1, X1, X1MK2, Mixer };

void potCalibrationText(Family family, std::uint8_t key, std::int32_t group, std::string& text);
// The wizard skips the centre position for the fader groups and the crossfader: groups 2 and 3, and on the S8 also 4;
// on the D2 and the F1 group 1; on the mixers groups 1 and 2.
bool skipsCentre(Family family, std::uint32_t group);
void jogwheelCalibrationText(std::uint8_t key, bool rightSide, std::string& text);

// The model's proxy as the family's class, while the model is connected; null otherwise.
template <class Proxy> std::shared_ptr<Proxy> connectedProxy(const Model& model) {
    if (!model.isConnected())
        return nullptr;
    return std::dynamic_pointer_cast<Proxy>(model.getControllerShared());
}

// The model still holds the proxy that the run took.
inline bool stillHeld(const Model& model, const QHL2::Controller& proxy) {
    return model.getControllerShared().get() == &proxy;
}

template <class Proxy> bool hasJogwheelState(Proxy& proxy, std::uint32_t jogwheel) {
    std::uint32_t state = kJogwheelStateUnknown;
    return proxy.getJogwheelCalibration(jogwheel, state) && state != kJogwheelStateUnknown;
}

// Where a run sends the steps that back up, restore and end the calibration (modes 41, 42 and 0): to the group's
// pots; or (the F1, the Z1) to every pot of the unit; or (the Z2) the backup and restore to the group's pots and the
// end to every pot. The steps that seek the positions go to the group's pots, except for a family whose calibration
// covers all its knobs at once (the X1s, Unit): it sends every step to every pot of the unit.
enum class Reach : std::uint8_t { Group, AllPots, EndOnAllPots, Unit };

inline bool reachesAllPots(Reach reach, std::uint32_t mode) {
    if (reach == Reach::Unit)
        return true;
    if (mode == 0)
        return reach != Reach::Group;
    return reach == Reach::AllPots && (mode == 41 || mode == 42);
}

// One step of a run: to every pot, or to the group's pots through a proxy that has groups.
template <class Proxy> void sendPotStep(Proxy& proxy, std::uint32_t group, std::uint32_t mode, bool allPots) {
    if constexpr (requires { proxy.calibratePotGroup(group, mode); }) {
        if (!allPots) {
            proxy.calibratePotGroup(group, mode);
            return;
        }
    }
    proxy.setPotCalibration(mode);
}

template <class Proxy>
void runPotCalibration(const Model& model, IMainWindowServices* window, Family family, std::uint32_t group,
                       Reach reach = Reach::Group) {
    const std::shared_ptr<Proxy> proxy = connectedProxy<Proxy>(model);
    if (proxy == nullptr || window == nullptr)
        return;
    CalibrationSteps steps;
    for (std::size_t i = 0; i < std::size(kPotActionKeys); ++i) {
        const std::uint32_t mode = kPotModes[i];
        const bool allPots = reachesAllPots(reach, mode);
        steps.setAction(kPotActionKeys[i], [&model, proxy, group, mode, allPots] {
            if (stillHeld(model, *proxy))
                sendPotStep(*proxy, group, mode, allPots);
        });
    }
    if (skipsCentre(family, group))
        steps.setCondition(1, [] { return true; });
    for (const DialogText key : {kDialogTitle, kDialogInstruction, kDialogFirstDirection, kDialogSecondDirection})
        steps.setText(key, [family, key, group](std::string& text) {
            potCalibrationText(family, key, std::int32_t(group), text);
        });
    window->runPotiCalibrationDialog(steps);
}

template <class Proxy>
void runJogwheelCalibration(const Model& model, IMainWindowServices* window, std::uint32_t jogwheel) {
    const std::shared_ptr<Proxy> proxy = connectedProxy<Proxy>(model);
    if (proxy == nullptr || window == nullptr)
        return;
    CalibrationSteps steps;
    for (std::size_t i = 0; i < std::size(kJogActionKeys); ++i) {
        steps.setAction(kJogActionKeys[i], [&model, proxy, jogwheel, mode = kJogModes[i]] {
            if (stillHeld(model, *proxy))
                proxy->setJogwheelCalibration(jogwheel, mode);
        });
    }
    steps.setCondition(
        0, [&model, proxy, jogwheel] { return stillHeld(model, *proxy) && hasJogwheelState(*proxy, jogwheel); });
    steps.setText(kDialogTitle, [jogwheel](std::string& text) { jogwheelCalibrationText(0, jogwheel != 0, text); });
    window->runJogwheelCalibrationDialog(steps);
}

} // namespace OV::DeckCalibration

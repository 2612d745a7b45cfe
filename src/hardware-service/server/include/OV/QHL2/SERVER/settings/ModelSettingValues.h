#pragma once

// The settings a model keeps beyond its LED levels and start mode, between the stored values and the objects that
// use them: the screens' contrast (thousandths of full contrast) and backlight, the pad sensitivity (thousandths),
// the touch byte of the dual-wiper encoders and the pedals' calibrations and flags. An absent value leaves its
// object as it is.

#include "OV/QHL2/SERVER/settings/ControllerSettings.h"

#include "OV/QHL2/Interfaces.h"

#include <functional>

namespace OV::QHL2::SERVER {
class InputState;
class PadControlImplementation;
} // namespace OV::QHL2::SERVER

namespace OV::QHL2::SERVER::Settings {

struct ModelValueTargets {
    Interfaces::LCDDisplay* screens = nullptr;
    PadControlImplementation* pads = nullptr;
    // Runs f under the model's input mutex (the pad control is shared with the input thread).
    std::function<void(const std::function<void()>&)> underInputLock;
    // Runs f with the model's input state under its input mutex (the encoders' touch byte, the pedals); empty on a
    // model whose input state is not its own.
    std::function<void(const std::function<void(InputState&)>&)> withInput;
    // The Zeffa keeps its contrast as a step of 0-63 and stores it as the step x 15.873016.
    bool contrastAsSteps = false;
};

void applyModelValues(const SettingValues& values, const ModelValueTargets& targets);
// The values to save: only those the profile has and the targets hold.
void captureModelValues(const ModelSettingsProfile& profile, const ModelValueTargets& targets, SettingValues& values);

} // namespace OV::QHL2::SERVER::Settings

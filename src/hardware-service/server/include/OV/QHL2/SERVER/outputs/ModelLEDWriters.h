#pragma once

// The LED writer of each model class, made by its name: the HID layouts and the driver-device writers, given what
// each needs to know of its model at update time. The models whose LEDs live in their wrapped device have none.

#include "OV/QHL2/SERVER/outputs/FX2LEDOutputs.h"
#include "OV/QHL2/SERVER/outputs/MixerLEDOutput.h"

#include <memory>
#include <string_view>

namespace OV::QHL2::SERVER::Outputs {

struct ModelLEDHooks {
    std::function<bool()> inMIDIMode;         // the first X1: its mode LED
    std::function<bool()> onMainsPower;       // the first S4: some LEDs dimmed on mains power
    std::function<uint8_t()> screenBacklight; // the Zeffa models: LED 30
    const SegmentDigits* digits = nullptr;    // the pedal boards
    MixerLEDOutput::InputSource mixerInputs;  // the Z2
    MixerLEDOutput::StateSource mixerState;   // the Z2
};

// Null for a class without LEDs of its own (or unknown), and for a pedal board without digits.
std::unique_ptr<LEDWriter> makeLEDWriter(std::string_view className, const ModelLEDHooks& hooks);

} // namespace OV::QHL2::SERVER::Outputs

/*
 * Chooses the LED writer for a model by its class name and gives it the hooks it needs. Models
 * with a HID layout are served from the layout table, the others by a class of their own, and an
 * unknown name gives null, which the caller must handle.
 */
#include "outputs/ModelLEDWriters.h"

namespace OV::QHL2::SERVER::Outputs {

std::unique_ptr<LEDWriter> makeLEDWriter(std::string_view className, const ModelLEDHooks& hooks) {
    // Has to come before the general lookup, which would find the same layout and build a plain
    // HIDLEDOutput without the mixer hooks.
    if (className == "SpindraDirixZ2") {
        if (const auto* layout = findHIDLEDLayout(className))
            return std::make_unique<MixerLEDOutput>(*layout, hooks.mixerInputs, hooks.mixerState);
    }
    if (const auto* layout = findHIDLEDLayout(className))
        return std::make_unique<HIDLEDOutput>(*layout);
    if (className == "AudioDirix1")
        return std::make_unique<AudioInterfaceLEDs>();
    if (className == "TolvoControl2" || className == "TolvoControl3") {
        // The pedal board writer is built from the digits, so without them there is no writer.
        if (!hooks.digits)
            return nullptr;
        const auto layout = className == "TolvoControl2" ? PedalBoardLEDs::Layout::Three : PedalBoardLEDs::Layout::Four;
        return std::make_unique<PedalBoardLEDs>(layout, *hooks.digits);
    }
    if (className == "Zeffa1Dirix" || className == "Zeffa2Dirix")
        return std::make_unique<ZeffaLEDs>(hooks.screenBacklight);
    if (className == "SpindraDirixX1MK1")
        return std::make_unique<FirstX1LEDs>(hooks.inMIDIMode);
    if (className == "BrakkaMK1")
        return std::make_unique<FirstGrooveBoxLEDs>();
    if (className == "SpindraDirixS4MK1")
        return std::make_unique<FirstS4LEDs>(hooks.onMainsPower);
    return nullptr;
}

} // namespace OV::QHL2::SERVER::Outputs

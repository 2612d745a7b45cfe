/*
 * Adds a mode byte, sent as a feature report, to the plain HID LED output. prepare takes one
 * snapshot of the mixer inputs and sets the cue LEDs from it, and write derives the mode from that
 * same snapshot, so prepare has to run before write for both to be current.
 */
#include "outputs/MixerLEDOutput.h"

namespace OV::QHL2::SERVER::Outputs {

MixerLEDOutput::MixerLEDOutput(const HIDLEDLayout& layout, InputSource inputs, StateSource state)
    : HIDLEDOutput(layout), m_inputs(std::move(inputs)), m_state(std::move(state)) {}

void MixerLEDOutput::prepare(Interfaces::LEDsV1& store) {
    m_current = m_inputs ? m_inputs() : MixerModeInputs{};
    applyCueLEDs(store, m_current);
}

bool MixerLEDOutput::write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) {
    const uint8_t mode = mixerModeByte(m_current);
    if (mode != m_lastMode)
        sendMode(port, mode);
    return HIDLEDOutput::write(store, port, force);
}

// Sending 0 also sets m_lastMode to 0, so the next write with a nonzero mode sends that mode
// again.
void MixerLEDOutput::resetMode(OutputPort& port) {
    if (port.isOpen() && m_lastMode != 0)
        sendMode(port, 0);
}

// Repeats the last mode without comparing, for a device that has to be told again.
void MixerLEDOutput::sendMixerMode(OutputPort& port) {
    if (port.isOpen())
        sendMode(port, m_lastMode);
}

void MixerLEDOutput::sendMode(OutputPort& port, uint8_t mode) {
    m_lastMode = mode;
    const auto report = mixerModeReport(mode, m_state ? m_state() : 0);
    port.setFeatureReport(report);
}

} // namespace OV::QHL2::SERVER::Outputs

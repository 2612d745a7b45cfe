#pragma once

// The Z2's LED output: before its reports it settles the mixer mode byte (the cue LEDs follow the cue states
// outside application focus) and sends it as feature report 0xF1 when it differs from the byte last sent.

#include "OV/QHL2/SERVER/outputs/DeviceSettingsRecords.h"
#include "OV/QHL2/SERVER/outputs/HIDLEDOutput.h"

#include <functional>

namespace OV::QHL2::SERVER::Outputs {

class MixerLEDOutput : public HIDLEDOutput {
public:
    using InputSource = std::function<MixerModeInputs()>;
    using StateSource = std::function<uint8_t()>; // the state byte whose bit 6 'MxAx' reports

    MixerLEDOutput(const HIDLEDLayout& layout, InputSource inputs, StateSource state);

    void prepare(Interfaces::LEDsV1& store) override;
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;
    // The refresh: a last mode byte other than 0 becomes 0 and is sent.
    void resetMode(OutputPort& port);
    // While the port is open: the last mode byte again, with the state byte as it is now (after a change of the
    // state byte).
    void sendMixerMode(OutputPort& port);
    // A new arrival: nothing sent yet, so the next update sends the mode byte it settles.
    void forgetMode() { m_lastMode = 0; }
    uint8_t lastModeByte() const { return m_lastMode; }

private:
    void sendMode(OutputPort& port, uint8_t mode);

    InputSource m_inputs;
    StateSource m_state;
    MixerModeInputs m_current;
    uint8_t m_lastMode = 0;
};

} // namespace OV::QHL2::SERVER::Outputs

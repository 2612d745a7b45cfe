#pragma once

// One expression or switch pedal: raw readings (0 to full scale) to a position 0-1 or a switch state.
//
// The pedal calibrates itself: the lowest and highest readings seen so far bound its travel (unless automatic
// calibration is off, when only an explicit calibration pass widens them). Until the travel spans 5 % of the full
// scale nothing is reported. Continuous pedals report with a small hysteresis and report each end once; switch
// pedals report on and off, and a pedal that is down at the first reading after a calibration start is taken as
// inverted.
//
// No lock and no allocation: the owner keeps the calls into one pedal from overlapping.

#include <cstdint>
#include <optional>
#include <span>

namespace OV::QHL2 {

class PedalInput {
public:
    static constexpr uint32_t kDefaultFullScale = 4095;
    static constexpr double kNoBound = -1.0;

    explicit PedalInput(uint32_t index) : m_index(index) {}

    // True with the new value (0-1, or 0.0/1.0 in switch mode) when the pedal is to report.
    bool update(uint32_t raw, float& value);

    // Input reset: position 0, not initialised, no calibration pass running.
    void clear();
    // Starts a calibration pass: the bounds start at the current position and only grow until the pass ends.
    void startCalibration();
    void endCalibration() { m_calibrating = false; }
    // Bounds in units of raw / full scale; -1 for a bound not yet known.
    void getCalibration(double& minimum, double& maximum) const;
    void setCalibration(double minimum, double maximum);

    // Zero is refused (the pedal keeps its full scale): every reading is divided by it.
    void setFullScale(uint32_t fullScale);
    void setSwitchMode(bool on) { m_switchMode = on; }
    void setTipFlag(bool on) { m_tipFlag = on; }
    void setAutoCalibrate(bool on) { m_autoCalibrate = on; }

    uint32_t index() const { return m_index; }
    uint32_t fullScale() const { return m_fullScale; }
    bool isSwitchMode() const { return m_switchMode; }
    bool tipFlag() const { return m_tipFlag; }
    bool autoCalibrate() const { return m_autoCalibrate; }
    bool isCalibrating() const { return m_calibrating; }
    bool isInverted() const { return m_inverted; }
    double position() const { return m_position; }

private:
    uint32_t m_index;
    bool m_initialised = false;
    bool m_autoCalibrate = true;
    bool m_calibrating = false;
    bool m_tipFlag = true;
    uint32_t m_fullScale = kDefaultFullScale;
    bool m_switchMode = false;
    bool m_firstAfterReset = true;
    bool m_lastSwitchState = false;
    bool m_inverted = false;
    std::optional<uint32_t> m_lastRaw;
    double m_position = 0.0;
    double m_hysteresis = 0.005;
    double m_maximum = kNoBound;
    double m_minimum = kNoBound;
};

// The pedal flags as the device settings carry them: bit i of tipClear set when pedal i's tip flag is false, bit i of
// switchOn when pedal i is in switch mode (pedals past the eighth have no bit). False when there are no pedals.
bool pedalFlagMasks(std::span<const PedalInput> pedals, uint8_t& tipClear, uint8_t& switchOn);

} // namespace OV::QHL2

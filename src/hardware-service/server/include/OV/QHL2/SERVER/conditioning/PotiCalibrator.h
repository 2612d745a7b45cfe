#pragma once

// One absolute potentiometer (fader or knob, with or without a centre detent): raw readings to a value 0-1 over a
// calibrated range, with a dead band at both ends (and around the centre), a noise tolerance, and the calibration
// passes that find the range.
//
// Calibrations are checked before use in signed arithmetic: an uncentred range must be wider than two dead bands, a
// centred one must reach past the centre band on both sides by more than a tenth of the full scale and by more than
// three dead bands, so no value divides by zero or less. A calibration that fails the check is replaced by the
// defaults.
//
// No lock and no allocation: the owner keeps the calls into one calibrator from overlapping.

#include <cstdint>

namespace OV::QHL2 {

struct PotiConfiguration {
    uint32_t fullScale = 4096;
    uint32_t tolerance = 3;
    uint32_t deadBand = 16;
    uint8_t centred = 1;
};

class PotiCalibrator {
public:
    static constexpr uint32_t kNone = 0x0FFFFFFF;

    enum State : uint32_t {
        kNormal = 0,
        kSeekMinimum = 1,
        kSeekMaximum = 2,
        kSeekCentre = 3,
    };
    enum Command : uint32_t {
        kBackUp = 41,
        kRestore = 42,
        kDefaults = 43,
    };

    explicit PotiCalibrator(uint32_t index) : m_index(index) { reset(); }

    // True with the value (0-1) when the control is to report it. Negative readings are ignored; the first reading
    // is taken and stored as the output without being reported.
    bool processRawValue(int32_t raw, float& value);
    // 0-3 select the state (0 ends a pass and checks the calibration); 41 backs up, 42 restores, 43 sets the
    // defaults; other numbers leave the calibrator idle.
    void setState(uint32_t command);
    // Stored calibrations: each value capped at full scale - 1, then checked.
    void setRange(uint32_t minimum, uint32_t maximum);
    void setCalibration(uint32_t minimum, uint32_t centre, uint32_t maximum);
    void getCalibration(uint32_t& minimum, uint32_t& centre, uint32_t& maximum) const;
    void getCalibration(uint32_t& minimum, uint32_t& maximum) const;
    // Input reset: no reading, output 0.5, state 0, the default calibration (also as the backup).
    void reset();
    void configure(const PotiConfiguration& configuration);
    void setWithoutCentre(bool withoutCentre) { m_centred = !withoutCentre; }

    // Whether a reading was accepted since the last input reset.
    bool hasValue() const { return m_accepted != kNone; }
    // The first accepted reading is then reported as an event (a client asked for the value before it was known);
    // the mark stays until that reading or the next input reset.
    void setReportPending() { m_reportPending = true; }

    uint32_t index() const { return m_index; }
    uint32_t state() const { return m_state; }
    float output() const { return m_output; }
    bool isCentred() const { return m_centred; }
    uint32_t fullScale() const { return m_fullScale; }
    uint32_t deadBand() const { return m_deadBand; }

private:
    void setDefaults();
    // Checks the calibration and falls back to the defaults when it fails.
    void validate();
    bool isUsable() const;

    uint32_t m_index;
    uint32_t m_fullScale = 4096;
    uint32_t m_tolerance = 3;
    uint32_t m_deadBand = 16;
    bool m_centred = true;
    uint32_t m_minimum = 16;
    uint32_t m_centre = 2048;
    uint32_t m_maximum = 4080;
    uint32_t m_backupMinimum = 16;
    uint32_t m_backupCentre = 2048;
    uint32_t m_backupMaximum = 4080;
    uint32_t m_state = kNormal;
    uint32_t m_lastRaw = kNone;
    uint32_t m_accepted = kNone;
    float m_output = 0.5f;
    bool m_inCentre = false;
    bool m_reportPending = false;
};

} // namespace OV::QHL2

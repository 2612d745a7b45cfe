#include "conditioning/PotiCalibrator.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cstdlib>

namespace OV::QHL2 {

namespace {

constexpr const char* kDataCategory = "Poti.Data";
constexpr const char* kCalibrationCategory = "Poti.Calibration";

} // namespace

bool PotiCalibrator::processRawValue(int32_t raw, float& value) {
    using SERVER::kTraceInfo;
    if (raw < 0) {
        return false;
    }
    const auto reading = static_cast<uint32_t>(raw);
    m_lastRaw = reading;
    switch (m_state) {
    case kSeekMinimum:
        if (reading < m_minimum) {
            m_minimum = reading;
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: new minimum is 0x%04X\n", m_index, reading);
        }
        return false;
    case kSeekMaximum:
        if (reading > m_maximum) {
            m_maximum = reading;
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: new maximum is 0x%04X\n", m_index, reading);
        }
        return false;
    case kSeekCentre:
        if (m_centred && reading != m_centre) {
            m_centre = reading;
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: new center is 0x%04X\n", m_index, reading);
        }
        return false;
    case kNormal:
        break;
    default:
        return false;
    }

    const bool first = m_accepted == kNone;
    if (!first) {
        if (reading == m_accepted) {
            return false;
        }
        serverTrace(kTraceInfo, kDataCategory, "%s: %02d:   changed to   0x%04X\n", m_index, reading);
        if (static_cast<uint32_t>(std::abs(static_cast<int64_t>(m_accepted) - reading)) <= m_tolerance) {
            return false;
        }
    } else {
        serverTrace(kTraceInfo, kDataCategory, "%s: %02d: initialized to 0x%04X\n", m_index, reading);
    }
    if (!isUsable()) {
        return false; // only a configuration without any usable range gets here: no value can be computed
    }

    const int64_t minimum = m_minimum;
    const int64_t centre = m_centre;
    const int64_t maximum = m_maximum;
    const int64_t deadBand = m_deadBand;
    const int64_t u = std::clamp<int64_t>(reading, minimum + deadBand, maximum - deadBand);
    if (u == m_accepted) {
        return false;
    }
    m_accepted = static_cast<uint32_t>(u);
    serverTrace(kTraceInfo, kDataCategory, "%s: %02d: accepted value 0x%04X\n", m_index, m_accepted);

    float result = 0.0f;
    if (m_centred) {
        if (u >= centre - 2 * deadBand && u <= centre + 2 * deadBand) {
            if (!first && m_inCentre) {
                return false;
            }
            result = 0.5f;
            m_inCentre = true;
        } else {
            if (u < centre - 2 * deadBand) {
                result = static_cast<float>(u - minimum - deadBand) /
                         static_cast<float>((centre - minimum - 3 * deadBand) * 2);
            } else {
                result = static_cast<float>(u - centre - 2 * deadBand) /
                             static_cast<float>((maximum - centre - 3 * deadBand) * 2) +
                         0.5f;
            }
            m_inCentre = false;
        }
    } else {
        result = static_cast<float>(u - minimum - deadBand) / static_cast<float>(maximum - minimum - 2 * deadBand);
        result = std::min(result, 1.0f);
    }
    m_output = result;
    value = result;
    return first ? m_reportPending : true;
}

void PotiCalibrator::setState(uint32_t command) {
    using SERVER::kTraceInfo;
    switch (command) {
    case kBackUp:
        m_backupMinimum = m_minimum;
        m_backupCentre = m_centre;
        m_backupMaximum = m_maximum;
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: backed-up calibration values\n", m_index);
        return;
    case kRestore:
        m_minimum = m_backupMinimum;
        m_centre = m_backupCentre;
        m_maximum = m_backupMaximum;
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: restored to backed-up calibration values\n", m_index);
        m_state = kNormal;
        validate();
        return;
    case kDefaults:
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: resetted to default calibration values\n", m_index);
        setDefaults();
        m_state = kNormal;
        validate();
        return;
    case kSeekMinimum:
        m_state = kSeekMinimum;
        m_minimum = m_lastRaw == kNone ? 4095 : m_lastRaw;
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: set minimum to 0x%04X\n", m_index, m_minimum);
        return;
    case kSeekMaximum:
        m_state = kSeekMaximum;
        m_maximum = m_lastRaw == kNone ? 0 : m_lastRaw;
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: set maximum to 0x%04X\n", m_index, m_maximum);
        return;
    case kSeekCentre:
        m_state = kSeekCentre;
        m_centre = m_lastRaw == kNone ? m_fullScale / 2 : m_lastRaw;
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: set center to 0x%04X\n", m_index, m_centre);
        return;
    default:
        m_state = command;
        validate();
        return;
    }
}

void PotiCalibrator::setRange(uint32_t minimum, uint32_t maximum) {
    const uint32_t cap = m_fullScale == 0 ? 0 : m_fullScale - 1;
    m_minimum = std::min(minimum, cap);
    m_maximum = std::min(maximum, cap);
    validate();
}

void PotiCalibrator::setCalibration(uint32_t minimum, uint32_t centre, uint32_t maximum) {
    const uint32_t cap = m_fullScale == 0 ? 0 : m_fullScale - 1;
    m_minimum = std::min(minimum, cap);
    m_centre = std::min(centre, cap);
    m_maximum = std::min(maximum, cap);
    validate();
}

void PotiCalibrator::getCalibration(uint32_t& minimum, uint32_t& centre, uint32_t& maximum) const {
    minimum = m_minimum;
    centre = m_centre;
    maximum = m_maximum;
}

void PotiCalibrator::getCalibration(uint32_t& minimum, uint32_t& maximum) const {
    minimum = m_minimum;
    maximum = m_maximum;
}

void PotiCalibrator::reset() {
    m_accepted = kNone;
    m_lastRaw = kNone;
    m_output = 0.5f;
    m_inCentre = false;
    m_reportPending = false;
    m_state = kNormal;
    setDefaults();
    m_backupMinimum = m_minimum;
    m_backupCentre = m_centre;
    m_backupMaximum = m_maximum;
}

void PotiCalibrator::configure(const PotiConfiguration& configuration) {
    m_fullScale = configuration.fullScale;
    m_tolerance = configuration.tolerance;
    m_deadBand = configuration.deadBand;
    m_centred = configuration.centred != 0;
    reset();
}

void PotiCalibrator::setDefaults() {
    m_minimum = m_deadBand == 0 ? 1 : m_deadBand;
    m_centre = m_fullScale / 2;
    m_maximum = m_fullScale > m_minimum ? m_fullScale - m_minimum : 0;
}

bool PotiCalibrator::isUsable() const {
    const int64_t minimum = m_minimum;
    const int64_t centre = m_centre;
    const int64_t maximum = m_maximum;
    const int64_t deadBand = m_deadBand;
    if (m_centred) {
        return centre - minimum > 3 * deadBand && maximum - centre > 3 * deadBand;
    }
    return maximum - minimum > 2 * deadBand;
}

void PotiCalibrator::validate() {
    using SERVER::kTraceInfo;
    const int64_t minimum = m_minimum;
    const int64_t centre = m_centre;
    const int64_t maximum = m_maximum;
    const int64_t deadBand = m_deadBand;
    const int64_t margin = 2 * deadBand + static_cast<int64_t>(m_fullScale / 10);
    bool accepted = false;
    if (m_centred) {
        accepted = minimum < centre - margin && maximum > centre + margin && isUsable();
        if (accepted) {
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: accepted values [0x%04X - 0x%04X - 0x%04X]\n",
                        m_index, m_minimum, m_centre, m_maximum);
        } else {
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: discarded values [0x%04X - 0x%04X - 0x%04X]\n",
                        m_index, m_minimum, m_centre, m_maximum);
        }
    } else {
        accepted = minimum < maximum && minimum + deadBand < maximum && isUsable();
        if (accepted) {
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: accepted values [0x%04X - 0x%04X]\n", m_index,
                        m_minimum, m_maximum);
        } else {
            serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: discarded values [0x%04X - 0x%04X]\n", m_index,
                        m_minimum, m_maximum);
        }
    }
    if (!accepted) {
        serverTrace(kTraceInfo, kCalibrationCategory, "%s: %02d: calibration failed!\n", m_index);
        setDefaults();
    }
}

} // namespace OV::QHL2

#include "conditioning/PedalInput.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cmath>

namespace OV::QHL2 {

bool PedalInput::update(uint32_t raw, float& value) {
    const uint32_t reading = std::min(raw, m_fullScale);
    if (m_lastRaw == reading) {
        return false;
    }
    serverTrace(SERVER::kTraceInfo, "Pedal.Data", "%s: %d %04X\n", m_index, reading);
    m_lastRaw = reading;
    const double x = static_cast<double>(reading) / m_fullScale;

    if (!m_initialised) {
        m_initialised = true;
        if (m_maximum < 0.0) {
            m_maximum = x;
        }
        if (m_minimum < 0.0) {
            m_minimum = x;
        }
        m_position = m_maximum != m_minimum ? (x - m_minimum) / (m_maximum - m_minimum) : x;
        return false;
    }
    if (m_autoCalibrate || m_calibrating) {
        m_maximum = std::max(m_maximum, x);
        m_minimum = std::min(m_minimum, x);
    }
    if (m_calibrating) {
        return false;
    }
    const double range = m_maximum - m_minimum;
    if (range < 0.05) {
        return false;
    }

    if (m_switchMode) {
        const bool above = x > range * 0.5; // half the range measured from 0
        if (m_firstAfterReset && !above) {
            m_inverted = true;
        }
        const bool state = m_inverted ? !above : above;
        const bool report = m_firstAfterReset || state != m_lastSwitchState;
        m_firstAfterReset = false;
        if (!report) {
            return false;
        }
        value = state ? 1.0f : 0.0f;
        m_lastSwitchState = state;
        return true;
    }

    const double edge = range * 0.025;
    double f = (x - (m_minimum + edge)) / (range - 2.0 * edge);
    const double h = m_hysteresis;
    if (f > 1.0 - h) {
        if (m_position == 1.0) {
            return false;
        }
        f = 1.0;
    } else if (f >= h) {
        if (std::abs(f - m_position) <= h) {
            return false;
        }
    } else {
        if (m_position == 0.0) {
            return false;
        }
        f = 0.0;
    }
    if (range < 0.1) {
        return false;
    }
    value = static_cast<float>(f);
    m_position = f;
    return true;
}

void PedalInput::clear() {
    m_position = 0.0;
    m_initialised = false;
    m_calibrating = false;
}

void PedalInput::startCalibration() {
    m_minimum = m_position;
    m_maximum = m_position;
    m_initialised = false;
    m_lastSwitchState = false;
    m_inverted = false;
    m_firstAfterReset = true;
    m_calibrating = true;
}

void PedalInput::getCalibration(double& minimum, double& maximum) const {
    minimum = m_minimum;
    maximum = m_maximum;
}

void PedalInput::setCalibration(double minimum, double maximum) {
    // A stored bound that is not a number counts as not yet known.
    m_minimum = std::isfinite(minimum) ? minimum : kNoBound;
    m_maximum = std::isfinite(maximum) ? maximum : kNoBound;
}

void PedalInput::setFullScale(uint32_t fullScale) {
    if (fullScale != 0) {
        m_fullScale = fullScale;
    }
}

bool pedalFlagMasks(std::span<const PedalInput> pedals, uint8_t& tipClear, uint8_t& switchOn) {
    if (pedals.empty()) {
        return false;
    }
    tipClear = 0;
    switchOn = 0;
    for (std::size_t i = 0; i < pedals.size() && i < 8; ++i) {
        if (!pedals[i].tipFlag()) {
            tipClear = uint8_t(tipClear | (1u << i));
        }
        if (pedals[i].isSwitchMode()) {
            switchOn = uint8_t(switchOn | (1u << i));
        }
    }
    return true;
}

} // namespace OV::QHL2

/*
 * Turns raw push readings into a pushed state and learns the range this needs. In the normal stage
 * process() compares each reading with a threshold that follows the resting level; in a pass stage
 * it only records the lowest and highest reading. setStage() drives a calibration: the pass
 * stages, then the finish stage, which checks the passes and hands their combined range to
 * setCalibration(), then the normal stage again. Re-leveling instead moves the stored range to the
 * latest reading.
 */
#include "conditioning/JogPushCalibrator.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV::QHL2 {

namespace {

constexpr const char* kCategory = "JWPush.Calibration";
constexpr uint32_t kMaxOffStateLevel = 4094;
constexpr uint32_t kMaxCalibrationValue = 4096;
constexpr uint32_t kMinPassRange = 90;
constexpr int64_t kMinCalibratedRange = 100;
constexpr int64_t kMaxCalibratedRange = 375;
constexpr int64_t kMinSwitchingRange = 50;
constexpr int64_t kStableReading = 10;
constexpr int64_t kSmallDrift = 100;

} // namespace

bool JogPushCalibrator::process(uint32_t raw, int64_t timeNs, uint8_t& pushed) {
    using SERVER::kTraceInfo;
    if (!m_calibrated && m_stage == kNormalStage) {
        return false;
    }
    if (m_lastRaw == kNone) {
        if (raw >= kNone) {
            return false;
        }
        m_lastRaw = raw;
    }
    if (m_offStateLevel == kNone) {
        if (raw > kMaxOffStateLevel) {
            return false;
        }
        m_offStateLevel = raw;
    }

    bool changed = false;
    if (m_stage != kNormalStage) {
        m_pushed = false;
        if (isPassStage(m_stage)) {
            PassRange& pass = m_passes[m_stage - 1];
            // A pass begun before the first reading starts from that reading, not from the "none" marker (which
            // as a maximum would never be exceeded).
            if (pass.maximum == kNone && pass.minimum == kNone) {
                pass.maximum = raw;
            }
            if (raw < pass.minimum) {
                pass.minimum = raw;
                serverTrace(kTraceInfo, kCategory, "%s: %d Off%d value: 0x%04X (%d)\n", m_index, m_stage, raw, raw);
            }
            if (raw > pass.maximum) {
                pass.maximum = raw;
                serverTrace(kTraceInfo, kCategory, "%s: %d On%d value: 0x%04X (%d)\n", m_index, m_stage, raw, raw);
            }
        }
    } else {
        const int64_t reading = raw;
        const int64_t last = m_lastRaw;
        const int64_t offLevel = m_offStateLevel;
        // While not pushed, a steady reading becomes the new resting level: after more than 0.5 s
        // without a change if it is less than 100 from the old level, after more than 1 s at any
        // distance. A new reading up to 9 away from the last one still counts as steady.
        if (m_lastRaw != m_offStateLevel && !m_pushed && std::abs(reading - last) < kStableReading) {
            const double seconds = static_cast<double>(timeNs - m_lastChangeNs) * 1e-9;
            if (seconds > 0.5 && std::abs(last - offLevel) < kSmallDrift) {
                serverTrace(kTraceInfo, kCategory, "%s: %d off-state changed from %d to %d, 0.5s reset\n", m_index,
                            m_offStateLevel, m_lastRaw);
                m_offStateLevel = m_lastRaw;
            } else if (seconds > 1.0) {
                serverTrace(kTraceInfo, kCategory, "%s: %d off-state changed from %d to %d, 1.0s reset\n", m_index,
                            m_offStateLevel, m_lastRaw);
                m_offStateLevel = m_lastRaw;
            }
        }
        // The thresholds were set for the baseline, so they move with the resting level: a
        // baseline of 1000, a threshold of 1070 and a resting level of 1030 give a shift of 30,
        // and a push needs more than 1100. A reading exactly on the shifted threshold leaves the
        // state as it is.
        const int64_t shift = static_cast<int64_t>(m_offStateLevel) - static_cast<int64_t>(m_baseline);
        if (!m_pushed && reading > static_cast<int64_t>(m_onThreshold) + shift) {
            m_pushed = true;
            changed = true;
        } else if (m_pushed && reading < static_cast<int64_t>(m_offThreshold) + shift) {
            m_pushed = false;
            changed = true;
        }
        pushed = m_pushed ? 1 : 0;
    }
    if (raw != m_lastRaw) {
        m_lastRaw = raw;
        m_lastChangeNs = timeNs;
    }
    return changed;
}

bool JogPushCalibrator::checkPass(uint32_t stage) const {
    const PassRange& pass = m_passes[stage - 1];
    // The order check comes first so that the unsigned subtraction cannot wrap.
    if (pass.minimum >= pass.maximum || pass.maximum - pass.minimum < kMinPassRange) {
        serverTrace(SERVER::kTraceWarning, kCategory, "%s: %d (%d) range below tolerance\n", m_index, stage);
        return false;
    }
    return true;
}

void JogPushCalibrator::setStage(uint32_t stage) {
    if (m_stage == kNormalStage) {
        // Leaving the normal stage starts a new run, so the old passes and the old error go.
        m_passes.fill(PassRange{});
        m_error = false;
    } else if (isPassStage(m_stage) && !checkPass(m_stage)) {
        m_error = true;
    }
    m_stage = stage;
    if (stage == kNormalStage) {
        m_error = false;
    } else if (isPassStage(stage)) {
        m_passes[stage - 1] = PassRange{m_lastRaw, m_lastRaw};
    } else if (stage == kFinishStage) {
        // The finish stage stays set, so process() reports no push until the normal stage is set.
        // That step also clears m_error, so a failure has to be read before it.
        finishCalibration();
    } else if (stage == kRelevelStage) {
        relevel();
        m_stage = kNormalStage;
    }
}

bool JogPushCalibrator::finishCalibration() {
    using SERVER::kTraceWarning;
    serverTrace(SERVER::kTraceInfo, kCategory, "%s: %d calibration finalization\n", m_index);
    int64_t minimumSum = 0;
    int64_t maximumSum = 0;
    for (uint32_t stage = 1; stage <= kPassCount; ++stage) {
        if (!checkPass(stage)) {
            m_error = true;
            return false;
        }
        minimumSum += m_passes[stage - 1].minimum;
        maximumSum += m_passes[stage - 1].maximum;
    }
    // Minima adding up to 4000 and maxima adding up to 4800 give 1000 and 1200; their distance of
    // 200 lies within 100 to 375 and is accepted.
    const int64_t low = minimumSum / 4;
    const int64_t high = maximumSum / 4;
    if (high > low && high - low >= kMinCalibratedRange) {
        if (high - low <= kMaxCalibratedRange) {
            setCalibration(static_cast<uint32_t>(low), static_cast<uint32_t>(high), kUserCalibrationMarker);
            return true;
        }
        serverTrace(kTraceWarning, kCategory, "%s: %d range above tolerance\n", m_index);
    } else {
        serverTrace(kTraceWarning, kCategory, "%s: %d range below tolerance\n", m_index);
    }
    m_error = true;
    return false;
}

bool JogPushCalibrator::setCalibration(uint32_t a, uint32_t b, uint8_t marker) {
    using SERVER::kTraceInfo;
    // Refused before anything is stored, so that the calibrator keeps what it had.
    if (a > kMaxCalibrationValue || b > kMaxCalibrationValue) {
        serverTrace(kTraceInfo, kCategory, "%s: [%d] error: invalid calibration data (0x%04X, 0x%04X)!\n", m_index, a,
                    b);
        return false;
    }
    m_baseline = a;
    m_top = b;
    m_marker = marker;
    // The next reading of at most 4094 becomes the resting level, so the control should be at rest
    // when a calibration is set.
    m_offStateLevel = kNone;
    const int64_t baseline = a;
    const int64_t top = b;
    // The threshold lies 35 percent of the way up: 1000 and 1200 give 1070. On and off share it.
    const auto threshold = static_cast<int64_t>(std::trunc(static_cast<double>(top - baseline) * 0.35 + a));
    m_onThreshold = m_offThreshold = static_cast<uint32_t>(std::max<int64_t>(threshold, 0));
    // Unlike a refused value, a range of 50 or less has by now replaced the old one, and it leaves
    // the calibrator uncalibrated.
    if (top - baseline > kMinSwitchingRange) {
        serverTrace(kTraceInfo, kCategory, "%s: OnThreshold [%d]: 0x%04X (%d)\n", m_index, m_onThreshold,
                    m_onThreshold);
        serverTrace(kTraceInfo, kCategory, "%s: OffThreshold[%d]: 0x%04X (%d)\n", m_index, m_offThreshold,
                    m_offThreshold);
        m_calibrated = true;
        return true;
    }
    m_calibrated = false;
    return false;
}

bool JogPushCalibrator::relevel() {
    serverTrace(SERVER::kTraceInfo, kCategory, "%s: %d calibration re-leveling\n", m_index);
    if (!m_calibrated || m_lastRaw == kNone) {
        return false;
    }
    m_pushed = false;
    if (m_lastRaw != m_baseline) {
        // The width of the range is kept: 1000 to 1200 with a latest reading of 1030 becomes 1030
        // to 1230.
        return setCalibration(m_lastRaw, m_lastRaw + m_top - m_baseline, kRelevelMarker);
    }
    serverTrace(SERVER::kTraceInfo, kCategory, "%s: %d calibration re-leveling: nothing to do!\n", m_index);
    return true;
}

// The calibration and the resting level survive; a calibration run in progress is abandoned.
void JogPushCalibrator::reset() {
    m_lastRaw = kNone;
    m_pushed = false;
    m_stage = kNormalStage;
    m_error = false;
}

} // namespace OV::QHL2

#pragma once

// The pressure-sensing top of a jog wheel: raw pressure readings to pressed and released.
//
// A calibration runs four passes (stages 1-4), each recording the lowest and highest reading; finishing (stage 10)
// averages them into a baseline and a top, and the switching threshold lies 35 % of the way from one to the other.
// While the top is not pressed, a resting level that has been stable for 0.5 s (small drift) or 1 s (any drift)
// becomes the new off-state level, and the threshold moves with it. Stage 42 re-levels the stored calibration to
// the current reading.
//
// No lock and no allocation: the owner keeps the calls into one calibrator from overlapping.

#include <array>
#include <cstdint>

namespace OV::QHL2 {

class JogPushCalibrator {
public:
    static constexpr uint32_t kNone = 0xFFFF;
    static constexpr uint32_t kNormalStage = 0;
    static constexpr uint32_t kFinishStage = 10;
    static constexpr uint32_t kRelevelStage = 42;
    static constexpr uint32_t kErrorState = 255;
    static constexpr uint8_t kUserCalibrationMarker = 0;
    static constexpr uint8_t kRelevelMarker = 66;

    JogPushCalibrator() = default;

    // True with pushed (0 or 1) when the top changed state. Reports nothing while uncalibrated or calibrating.
    bool process(uint32_t raw, int64_t timeNs, uint8_t& pushed);
    void setStage(uint32_t stage);
    bool finishCalibration();
    bool relevel();
    // Baseline a, top b (each at most 4096; larger values are refused and the old calibration stays) and the
    // marker stored with them. True when the top lies more than 50 above the baseline: the top then switches.
    bool setCalibration(uint32_t a, uint32_t b, uint8_t marker);
    // 255 after a failed calibration step, else the stage.
    uint32_t getState() const { return m_error ? kErrorState : m_stage; }
    // Input reset: no reading, released, stage 0, no error; the calibration stays.
    void reset();

    void setIndex(uint32_t index) { m_index = index; }
    uint32_t index() const { return m_index; }
    bool isCalibrated() const { return m_calibrated; }
    bool isPushed() const { return m_pushed; }
    uint32_t baseline() const { return m_baseline; }
    uint32_t top() const { return m_top; }
    uint8_t marker() const { return m_marker; }
    uint32_t onThreshold() const { return m_onThreshold; }
    uint32_t offThreshold() const { return m_offThreshold; }
    uint32_t offStateLevel() const { return m_offStateLevel; }

private:
    struct PassRange {
        uint32_t minimum = kNone;
        uint32_t maximum = kNone;
    };
    static constexpr std::size_t kPassCount = 4;
    static bool isPassStage(uint32_t stage) { return stage >= 1 && stage <= kPassCount; }
    // False, with a warning, when a pass's range is empty or narrower than 90.
    bool checkPass(uint32_t stage) const;

    uint32_t m_index = 0;
    bool m_pushed = false;
    uint32_t m_lastRaw = kNone;
    int64_t m_lastChangeNs = 0;
    uint32_t m_onThreshold = kNone;
    uint32_t m_offThreshold = kNone;
    uint32_t m_offStateLevel = kNone;
    uint32_t m_top = kNone;
    uint32_t m_baseline = kNone;
    uint8_t m_marker = 255;
    bool m_calibrated = false;
    uint32_t m_stage = kNormalStage;
    std::array<PassRange, kPassCount> m_passes{};
    bool m_error = false;
};

} // namespace OV::QHL2

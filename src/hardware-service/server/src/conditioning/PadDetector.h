#pragma once

// Turns the raw reading stream of a 4 x 4 pad matrix into pad events: a strike with its velocity (HitOn), a soft
// touch below the strike threshold (SwitchOn), their releases (HitOff, SwitchOff) and pressure changes of held
// pads (Pressure).
//
// Per pad and frame: the 12-bit reading is scaled to 0.0-1.0, equalised by the per-pad compensation, then
// crosstalk-suppressed; that value goes into a ring of the last 128 frames, on which a strike's peak is measured.
// Smoothed, it is the pad's level, on which onset, release and pressure are judged. One sensitivity (0.0-1.0)
// sets four thresholds, each between its two parameters.
//
// The detector keeps no lock: its owner makes sure no two calls run at once. It allocates nothing after
// construction.

#include "PadCrosstalkFilter.h"
#include "PadEvent.h"
#include "PadResponseCurve.h"
#include "PadSmoothingFilter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::QHL2 {

class PadDetector {
public:
    static constexpr std::size_t kPadCount = 16;
    static constexpr std::size_t kWordsPerCall = 2 * kPadCount; // two frames
    static constexpr std::size_t kEventCapacity = 32;           // events one call may append
    static_assert(kPadCount == PadCrosstalkFilter::kChannels && kPadCount == PadSmoothingFilter::kChannels);
    static constexpr std::size_t kParameterCount = 8;
    // Parameters are 12-bit fixed-point numbers: this value is 1.0, and larger ones count as it.
    static constexpr uint32_t kParameterOne = 4096;
    static constexpr std::size_t kRingFrames = 128;
    static constexpr float kDefaultSensitivity = 0.75f;

    // Throws std::invalid_argument unless the frame rate (frames per second) is positive and finite.
    explicit PadDetector(float frameRate);
    PadDetector(const PadDetector&) = delete;
    PadDetector& operator=(const PadDetector&) = delete;

    // Takes two frames of 16 pad words, oldest first (bits 0-11 the reading, 12-13 the column, 14-15 the row; a
    // frame's words in any order) and appends the events they give at events[count], advancing count. Appending
    // stops when the array is full.
    void processFrame(std::span<const uint16_t, kWordsPerCall> words, uint32_t& count,
                      std::span<PadEvent, kEventCapacity> events);

    // Forgets the input history and the pending decisions, the counters and the pressure steps. Keeps the
    // on-flags (so a pad that was on reports its release), the filters, the settings and the compensation.
    void reset();

    // Recomputes the four thresholds; the value is not range-checked here.
    void setSensitivity(float sensitivity);
    float getSensitivity() const { return m_sensitivity; }

    // Parameter 0-7 as a 12-bit fixed-point number (kParameterOne is 1.0). Another index stores nothing; the
    // thresholds are recomputed either way.
    void setParameter(uint32_t index, uint32_t value);
    // 0 for an index above 7.
    uint32_t getParameter(uint32_t index) const;

    // Compensation off, no data, every gain 1.0.
    void clearCompensation();
    // The two calibration readings of every pad (low 12 bits of each word). Recomputes the gains while
    // compensation is enabled; otherwise it stays disabled with every gain 1.0.
    void setCompensationData(std::span<const uint16_t, kPadCount> first, std::span<const uint16_t, kPadCount> second);
    // Enables compensation when on and calibration data is present; otherwise disables it.
    void setCompensation(bool on);
    bool isCompensationEnabled() const { return m_compensationEnabled; }
    // A pad's scaled reading (0.0-1.0) as the input stage passes it on: unchanged while compensation is off.
    float compensate(std::size_t pad, float reading) const;

    float frameRate() const { return m_frameRate; }
    float pressureThreshold() const { return m_pressureThreshold; }
    float releaseThreshold() const { return m_releaseThreshold; }
    float onsetThreshold() const { return m_onsetThreshold; }
    float hitThreshold() const { return m_hitThreshold; }
    // Frames between pressure reports.
    int32_t pressurePeriodFrames() const { return m_pressurePeriod; }
    // Frames after an on event before the pad may release or strike again.
    int32_t holdOffFrames() const { return m_holdOffFrames; }
    int32_t lookBackFrames() const { return m_lookBackFrames; }
    // Frames from an onset to its decision.
    int32_t decisionDelayFrames() const { return m_decisionDelayFrames; }
    // Frames before the current one over which a strike's peak is taken.
    int32_t windowFrames() const { return m_windowFrames; }

    // The frame routine built for each instruction set, with whether this processor runs it; processFrame uses the
    // best one, chosen once per process.
    using FrameRoutine = void (*)(PadDetector&, const uint16_t* words, uint32_t& count, PadEvent* events);
    struct FrameRoutineBuild {
        const char* instructionSet;
        FrameRoutine routine;
        bool supported;
    };
    static std::span<const FrameRoutineBuild> frameRoutineBuilds();

private:
    // Tests step the frame routine one frame at a time, to see the frame of each event.
    friend class PadDetectorFrameProbe;

    using PadMask = int32_t; // 0 or all bits set, as a vector compare gives it

    static FrameRoutine chooseFrameRoutine();
    static void frameRoutineGeneric(PadDetector& detector, const uint16_t* words, uint32_t& count, PadEvent* events);
#if defined(__x86_64__) || defined(__i386__)
    static void frameRoutineAvx2(PadDetector& detector, const uint16_t* words, uint32_t& count, PadEvent* events);
#endif
    [[gnu::always_inline]] inline void runFrames(const uint16_t* words, uint32_t& count, PadEvent* events);
    [[gnu::always_inline]] inline void storeFrames(const uint16_t* words);
    [[gnu::always_inline]] inline void processStoredFrame(uint32_t& count, PadEvent* events);
    // The two halves of the frame routine, out of line, for PadDetectorFrameProbe.
    void storeFramesOnly(const uint16_t* words);
    // False when no stored frame is left.
    bool processOneStoredFrame(uint32_t& count, PadEvent* events);
    [[gnu::always_inline]] inline void processRow(std::size_t row, bool pressureFrame, uint32_t& count,
                                                  PadEvent* events);
    static void appendEvent(uint32_t& count, PadEvent* events, std::size_t pad, PadEventKind kind, float value);

    void updateThresholds();
    void computeCompensationGains();
    void resetGains();
    float pressureValue(float held) const {
        return m_pressureCurve.valueAbove(held, m_pressureThreshold);
    }
    float velocityValue(float peak) const {
        return m_velocityCurve.valueAbove(peak, m_onsetThreshold);
    }
    float* ringSlot(uint32_t index) {
        return m_ring[index].data();
    }

    // Compensation: calibration readings and the gains at them, per pad.
    alignas(16) float m_upperReading[kPadCount] = {};
    alignas(16) float m_lowerReading[kPadCount] = {};
    alignas(16) float m_gainAtUpper[kPadCount] = {};
    alignas(16) float m_gainAtLower[kPadCount] = {};
    bool m_compensationEnabled = false;
    bool m_compensationDataPresent = false;

    // Crosstalk-suppressed values of the last frames, one slot of 16 pads per frame.
    alignas(32) std::array<std::array<float, kPadCount>, kRingFrames> m_ring{};
    uint32_t m_readIndex = 0;
    uint32_t m_writeIndex = 0;

    PadCrosstalkFilter m_crosstalk;
    PadSmoothingFilter m_smoothing;

    alignas(32) float m_level[kPadCount] = {};

    int32_t m_pressurePeriod = 1;
    int32_t m_pressureCounter = 0;                        // 0 on a pressure frame
    alignas(16) float m_lastPressureStep[kPadCount] = {}; // step / 127

    float m_pressureThreshold = 0.0f;
    float m_onsetThreshold = 0.0f;
    float m_releaseThreshold = 0.0f;
    float m_hitThreshold = 0.0f;

    int32_t m_holdOffFrames = 0;
    int32_t m_lookBackFrames = 0;
    int32_t m_decisionDelayFrames = 0;
    int32_t m_windowFrames = 0;
    // Counters in whole frames, counting down to 0.
    alignas(16) float m_holdOff[kPadCount] = {};
    alignas(16) float m_decision[kPadCount] = {};
    alignas(16) float m_onTime[kPadCount] = {};
    alignas(16) PadMask m_pending[kPadCount] = {};
    alignas(16) PadMask m_switchOn[kPadCount] = {};
    alignas(16) PadMask m_hitOn[kPadCount] = {};

    const PadResponseCurve m_pressureCurve;
    const PadResponseCurve m_velocityCurve;

    float m_frameRate = 0.0f;
    float m_sensitivity = kDefaultSensitivity;
    std::array<float, kParameterCount> m_parameters{};
};

} // namespace OV::QHL2

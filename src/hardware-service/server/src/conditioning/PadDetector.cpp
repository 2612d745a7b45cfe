/*
 * Turns packed pad readings into pressure, hit and switch events. Each call unpacks its words into
 * a ring of frames, then takes the frames one by one through crosstalk suppression and smoothing
 * to the rules, which work on four pads at a time. The smoothed level starts and ends a touch,
 * while the peak of the unsmoothed readings kept in the ring decides between hit and switch.
 * Sensitivity and parameters act only through four thresholds, which are recomputed when either is
 * set. Compensation evens out the pads as the words are unpacked, before any filter sees them.
 */
#include "PadDetector.h"

#include "core/ServerTrace.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace OV::QHL2 {

#if defined(__FAST_MATH__)
#error "the pad detector must be built without -ffast-math: its results depend on the order of operations"
#endif

namespace {

constexpr float kReadingScale = 0.00024420026f; // 1 / 4095
constexpr uint16_t kReadingMask = 0x0FFF;
constexpr unsigned kPadIndexShift = 12;
constexpr std::size_t kPadsPerRow = 4;
constexpr std::size_t kRows = PadDetector::kPadCount / kPadsPerRow;
// Words beyond a whole number of frames would be ignored by this division, so kWordsPerCall has to
// be a multiple of kPadCount.
constexpr std::size_t kFramesPerCall = PadDetector::kWordsPerCall / PadDetector::kPadCount;

constexpr float kPressurePeriodSeconds = 0.025f;
constexpr float kHoldOffSeconds = 0.015f; // also the minimum on time
constexpr float kLookBackSeconds = 0.005f;
constexpr float kDecisionDelaySeconds = 0.001f;
constexpr float kPressureSteps = 127.0f; // 128 steps, 0-127

constexpr float kMaxGain = 1.7f;
constexpr float kMinGain = 0.58823526f;

// Prs0, Prs1, SwL0, SwL1, SwH0, SwH1, Hit0, Hit1.
constexpr std::array<float, PadDetector::kParameterCount> kDefaultParameters = {0.08f,  0.04f, 0.1f,   0.0390625f,
                                                                                0.175f, 0.1f,  0.325f, 0.175f};

const PadCrosstalkFilter::Settings kCrosstalkSettings{
    .order = 1.0f, .cutoff = 0.025f, .decay = 0.0025f, .power = 4.0f, .crosstalkFactor = 0.3f};
const PadSmoothingFilter::Settings kSmoothingSettings{.order = 2.0f, .cutoff = 0.08f};

float checkedFrameRate(float frameRate) {
    // Written as a negated comparison so that NaN fails too. A rate that is not finite could not
    // be converted to the integer frame counts below.
    if (!(frameRate > 0.0f) || !std::isfinite(frameRate)) {
        throw std::invalid_argument("the pad frame rate must be a positive number of frames per second");
    }
    return frameRate;
}

// The frame count of a time span, from the single-precision product rounded to the nearest integer (ties to
// even).
int32_t roundedFrames(float frameRate, float seconds) {
    const float frames = frameRate * seconds;
    return int32_t(std::nearbyint(frames));
}

// The four pads of a row as one vector (GCC vector extensions: element-wise operators, compares that give 0 or
// all bits set per lane).
using RowValues = float __attribute__((vector_size(kPadsPerRow * sizeof(float))));
using RowMask = int32_t __attribute__((vector_size(kPadsPerRow * sizeof(int32_t))));

template <typename Row, typename Element> [[gnu::always_inline]] inline Row loadRow(const Element* first) {
    Row row;
    // memcpy lets the row be read from an array of floats or integers without a cast that would
    // break the alignment and aliasing rules.
    std::memcpy(&row, first, sizeof row);
    return row;
}

template <typename Row, typename Element> [[gnu::always_inline]] inline void storeRow(Element* first, Row row) {
    std::memcpy(first, &row, sizeof row);
}

[[gnu::always_inline]] inline RowValues broadcast(float value) {
    return RowValues{value, value, value, value};
}

[[gnu::always_inline]] inline bool anyLane(RowMask mask) {
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}

// Gain g at x on the segment from (x0, y0) to (x1, y1); a segment of zero width counts as width 1.0.
inline float segmentGain(float x, float x0, float y0, float x1, float y1) {
    float width = x1 - x0;
    // Needed when the lower reading is 0.0: at x = 0.0 the slope would otherwise be divided by
    // zero and multiplied by zero, giving NaN.
    width = width == 0.0f ? 1.0f : width;
    return y0 + (y1 - y0) / width * (x - x0);
}

// The compensated value of reading x of a pad with calibration readings upper and lower and the gains there: the
// gain runs linearly from 1.0 at 0.0 to the lower gain, on to the upper gain, back to 1.0 at 1.0.
inline float compensatedValue(float x, float upper, float lower, float gainAtUpper, float gainAtLower) {
    // With a lower reading of 0.2 and a gain of 0.9 there, x = 0.1 lies halfway up the first
    // segment: the gain is 0.95 and the result 0.095.
    float gain;
    if (x > upper) {
        gain = segmentGain(x, upper, gainAtUpper, 1.0f, 1.0f);
    } else if (x > lower) {
        gain = segmentGain(x, lower, gainAtLower, upper, gainAtUpper);
    } else {
        gain = segmentGain(x, 0.0f, 1.0f, lower, gainAtLower);
    }
    const float value = x * gain;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void logEvent(const PadEvent& event) {
    using SERVER::kTraceInfo;
    const int pad = int(event.pad);
    const int row = pad / int(kPadsPerRow);
    const int column = pad % int(kPadsPerRow);
    const double value = event.value;
    switch (event.kind) {
    case PadEventKind::Pressure:
        serverTrace(kTraceInfo, "Pad.Pressure.Event", "%s: %2i (r%i c%i): %f\n", pad, row, column, value);
        break;
    case PadEventKind::HitOn:
        serverTrace(kTraceInfo, "Pad.Hit.Event", "%s:  %2i (r%i c%i) ON: %f\n", pad, row, column, value);
        break;
    case PadEventKind::HitOff:
        serverTrace(kTraceInfo, "Pad.Hit.Event", "%s:  %2i (r%i c%i) OFF\n", pad, row, column);
        break;
    case PadEventKind::SwitchOn:
        serverTrace(kTraceInfo, "Pad.Switch.Event", "%s:   %2i (r%i c%i) ON: %f\n", pad, row, column, value);
        break;
    case PadEventKind::SwitchOff:
        serverTrace(kTraceInfo, "Pad.Switch.Event", "%s:   %2i (r%i c%i) OFF\n", pad, row, column);
        break;
    }
}

} // namespace

PadDetector::PadDetector(float frameRate)
    : m_crosstalk(checkedFrameRate(frameRate), kCrosstalkSettings), m_smoothing(frameRate, kSmoothingSettings),
      m_pressureCurve(PadResponseCurve::pressure()), m_velocityCurve(PadResponseCurve::velocity()),
      m_frameRate(frameRate), m_parameters(kDefaultParameters) {
    updateThresholds();
    const float pressureFrames = frameRate * kPressurePeriodSeconds;
    // Rounded up, so the period is not shorter than the time asked for: 90 frames per second give
    // 2.25, hence 3 frames.
    m_pressurePeriod = int32_t(std::ceil(pressureFrames));
    m_pressurePeriod = m_pressurePeriod < 1 ? 1 : m_pressurePeriod; // the counter runs modulo the period
    m_holdOffFrames = roundedFrames(frameRate, kHoldOffSeconds);
    m_lookBackFrames = roundedFrames(frameRate, kLookBackSeconds);
    m_decisionDelayFrames = roundedFrames(frameRate, kDecisionDelaySeconds);
    // The window reaches back over the decision delay to the onset and then over the look-back
    // before it. At 1000 frames per second that is 1 + 5 = 6 frames, with a hold-off of 15.
    m_windowFrames = m_lookBackFrames + m_decisionDelayFrames;
    // Starting at the period instead of 0 keeps the first frame from being a pressure frame: with
    // a period of 25, the first one is frame 26.
    m_pressureCounter = m_pressurePeriod;
    clearCompensation();
}

void PadDetector::reset() {
    for (auto& slot : m_ring) {
        slot.fill(0.0f);
    }
    for (std::size_t pad = 0; pad < kPadCount; ++pad) {
        m_level[pad] = 0.0f;
        m_lastPressureStep[pad] = 0.0f;
        m_holdOff[pad] = 0.0f;
        m_decision[pad] = 0.0f;
        m_onTime[pad] = 0.0f;
        m_pending[pad] = 0;
    }
    m_pressureCounter = m_pressurePeriod;
    // Equal indices mean an empty ring, so frames stored but not yet processed are dropped.
    m_readIndex = 0;
    m_writeIndex = 0;
}

void PadDetector::setSensitivity(float sensitivity) {
    m_sensitivity = sensitivity;
    updateThresholds();
}

void PadDetector::setParameter(uint32_t index, uint32_t value) {
    if (index < kParameterCount) {
        // Larger values are limited to kParameterOne, which stands for 1.0. An index out of range
        // changes nothing.
        const uint32_t limited = value > kParameterOne ? kParameterOne : value;
        m_parameters[index] = float(limited) * (1.0f / float(kParameterOne));
    }
    updateThresholds();
}

uint32_t PadDetector::getParameter(uint32_t index) const {
    if (index >= kParameterCount) {
        return 0;
    }
    return uint32_t(m_parameters[index] * float(kParameterOne));
}

void PadDetector::updateThresholds() {
    // Parameters come in pairs: the first holds at sensitivity 0.0, the second at 1.0, with a
    // straight line between. The default hit pair 0.325 and 0.175 gives 0.25 at 0.5. The
    // sensitivity is not limited here, so values outside 0.0 to 1.0 extrapolate.
    const float s = m_sensitivity;
    const auto& p = m_parameters;
    m_pressureThreshold = p[0] - (p[0] - p[1]) * s;
    m_releaseThreshold = p[2] - (p[2] - p[3]) * s;
    m_onsetThreshold = p[4] - (p[4] - p[5]) * s;
    m_hitThreshold = p[6] - (p[6] - p[7]) * s;
}

void PadDetector::clearCompensation() {
    m_compensationDataPresent = false;
    m_compensationEnabled = false;
    resetGains();
    for (std::size_t pad = 0; pad < kPadCount; ++pad) {
        m_upperReading[pad] = 0.0f;
        m_lowerReading[pad] = 0.0f;
    }
}

void PadDetector::setCompensationData(std::span<const uint16_t, kPadCount> first,
                                      std::span<const uint16_t, kPadCount> second) {
    for (std::size_t pad = 0; pad < kPadCount; ++pad) {
        // The top four bits are masked off and the position in the span names the pad, unlike in
        // the frame words, where those bits do. The two sets may come in either order, since the
        // larger reading of each pad becomes the upper one.
        const float a = float(first[pad] & kReadingMask) / 4095.0f;
        const float b = float(second[pad] & kReadingMask) / 4095.0f;
        m_upperReading[pad] = a > b ? a : b;
        m_lowerReading[pad] = a > b ? b : a;
    }
    m_compensationDataPresent = true;
    if (m_compensationEnabled) {
        computeCompensationGains();
    } else {
        resetGains();
    }
}

void PadDetector::setCompensation(bool on) {
    // Without calibration data the request to switch on is not kept: compensation stays off and
    // has to be requested again once data is there.
    if (on && m_compensationDataPresent) {
        computeCompensationGains();
        m_compensationEnabled = true;
    } else {
        resetGains();
        m_compensationEnabled = false;
    }
}

void PadDetector::resetGains() {
    for (std::size_t pad = 0; pad < kPadCount; ++pad) {
        m_gainAtUpper[pad] = 1.0f;
        m_gainAtLower[pad] = 1.0f;
    }
}

// Each pad's own calibration readings map onto the means of all pads; a reading of 0.0 counts as the mean, and
// the gains stay within 1/1.7 to 1.7, so bad data can neither silence nor overdrive a pad.
void PadDetector::computeCompensationGains() {
    if (!m_compensationDataPresent) {
        return;
    }
    float lowerSum = 0.0f;
    float upperSum = 0.0f;
    for (std::size_t pad = 0; pad < kPadCount; ++pad) {
        lowerSum += m_lowerReading[pad];
        upperSum += m_upperReading[pad];
    }
    // 0.0625 is 1/16, so it has to change together with kPadCount.
    const float meanLower = lowerSum * 0.0625f;
    const float meanUpper = upperSum * 0.0625f;
    for (std::size_t pad = 0; pad < kPadCount; ++pad) {
        // The mean is written back and not just used for the gain, because compensatedValue()
        // needs the reading as the point where its segments meet. The gain of such a pad becomes
        // 1.0.
        if (m_lowerReading[pad] == 0.0f) {
            m_lowerReading[pad] = meanLower;
        }
        if (m_upperReading[pad] == 0.0f) {
            m_upperReading[pad] = meanUpper;
        }
        m_gainAtLower[pad] = meanLower / m_lowerReading[pad];
        // With a mean of 0.6, a pad reading 0.5 gets a gain of 1.2; one reading 0.3 would get 2.0
        // and is limited to 1.7 below.
        m_gainAtUpper[pad] = meanUpper / m_upperReading[pad];
    }
    for (float* gains : {m_gainAtLower, m_gainAtUpper}) {
        for (std::size_t pad = 0; pad < kPadCount; ++pad) {
            // The negated comparison also catches NaN, which 0.0 / 0.0 gives when all sixteen
            // readings are 0.0.
            if (!(gains[pad] <= kMaxGain)) {
                gains[pad] = kMaxGain;
            }
            if (gains[pad] < kMinGain) {
                gains[pad] = kMinGain;
            }
        }
    }
}

float PadDetector::compensate(std::size_t pad, float reading) const {
    if (!m_compensationEnabled || pad >= kPadCount) {
        return reading;
    }
    return compensatedValue(reading, m_upperReading[pad], m_lowerReading[pad], m_gainAtUpper[pad], m_gainAtLower[pad]);
}

// --- the frame routine ---

void PadDetector::processFrame(std::span<const uint16_t, kWordsPerCall> words, uint32_t& count,
                               std::span<PadEvent, kEventCapacity> events) {
    // The choice is made once, on the first call, and then shared by all detectors.
    static const FrameRoutine routine = chooseFrameRoutine();
    routine(*this, words.data(), count, events.data());
}

void PadDetector::appendEvent(uint32_t& count, PadEvent* events, std::size_t pad, PadEventKind kind, float value) {
    // Events beyond the capacity are dropped and not sent later, since the pad state moves on
    // regardless. count is not reset on this path, so new events go after those the caller already
    // counts.
    if (count >= kEventCapacity) {
        return;
    }
    PadEvent& event = events[count++];
    event.pad = uint32_t(pad);
    event.kind = kind;
    event.value = value;
    logEvent(event);
}

inline void PadDetector::runFrames(const uint16_t* words, uint32_t& count, PadEvent* events) {
    // All frames of the call are stored before the first is processed. The ring has to hold more
    // than that, plus the peak window: storing does not check for a full ring, and indices that
    // meet again would look like an empty one.
    storeFrames(words);
    while (m_readIndex != m_writeIndex) {
        processStoredFrame(count, events);
    }
}

// Each word's scaled and compensated reading goes to its pad's place in the slot of its frame.
inline void PadDetector::storeFrames(const uint16_t* words) {
    for (std::size_t frame = 0; frame < kFramesPerCall; ++frame) {
        float* slot = ringSlot(m_writeIndex);
        const uint16_t* frameWords = words + frame * kPadCount;
        if (m_compensationEnabled) {
            for (std::size_t i = 0; i < kPadCount; ++i) {
                // The pad number is in the top four bits, the reading in the lower twelve: 0x3800
                // is pad 3 with 2048, about 0.5. Words may thus come in any order within a frame,
                // but each pad has to appear, because the slot is not cleared and would keep an
                // older value.
                const std::size_t pad = frameWords[i] >> kPadIndexShift;
                const float reading = float(frameWords[i] & kReadingMask) * kReadingScale;
                slot[pad] = compensatedValue(reading, m_upperReading[pad], m_lowerReading[pad], m_gainAtUpper[pad],
                                             m_gainAtLower[pad]);
            }
        } else {
            for (std::size_t i = 0; i < kPadCount; ++i) {
                slot[frameWords[i] >> kPadIndexShift] = float(frameWords[i] & kReadingMask) * kReadingScale;
            }
        }
        m_writeIndex = (m_writeIndex + 1) % kRingFrames;
    }
}

// The frame at the read index: crosstalk suppression in place, smoothing into the levels, the rules row by row.
inline void PadDetector::processStoredFrame(uint32_t& count, PadEvent* events) {
    // The suppressed readings replace the raw ones in the ring, and the peak search in
    // processRow() relies on that: slots behind the read index hold suppressed but unsmoothed
    // values. The smoothed levels go to m_level only.
    const std::span<float, kPadCount> slot(ringSlot(m_readIndex), kPadCount);
    m_crosstalk.compute(slot, slot);
    m_smoothing.compute(slot, m_level);
    const bool pressureFrame = m_pressureCounter == 0;
    for (std::size_t row = 0; row < kRows; ++row) {
        processRow(row, pressureFrame, count, events);
    }
    // Advanced only after the rows, because the peak search takes the read index as the current
    // frame.
    m_readIndex = (m_readIndex + 1) % kRingFrames;
    m_pressureCounter = (m_pressureCounter + 1) % m_pressurePeriod;
}

// The rules for the four pads of a row, evaluated on all four at once with compare masks; the events follow in
// the order pressure, on, off, each in column order.
inline void PadDetector::processRow(std::size_t row, bool pressureFrame, uint32_t& count, PadEvent* events) {
    const std::size_t first = row * kPadsPerRow;
    const RowValues level = loadRow<RowValues>(m_level + first);

    if (pressureFrame) {
        // Levels at or below the threshold count as 0.0, so a released pad gets one last pressure
        // event when its step falls to 0.
        const RowValues held = level > broadcast(m_pressureThreshold) ? level : RowValues{};
        // floor by truncation: the value is never negative
        const RowValues step =
            __builtin_convertvector(__builtin_convertvector(kPressureSteps * held + 0.5f, RowMask), RowValues) /
            kPressureSteps;
        // Only a change of the 0-127 step makes an event: 0.5 gives 127 * 0.5 + 0.5 = 64, and
        // 0.503 gives 64 too, so moving between them stays silent. The event itself carries the
        // curve value of the finer level, not the step.
        const RowMask changed = step != loadRow<RowValues>(m_lastPressureStep + first);
        storeRow(m_lastPressureStep + first, step);
        if (anyLane(changed)) {
            for (std::size_t lane = 0; lane < kPadsPerRow; ++lane) {
                if (changed[lane]) {
                    appendEvent(count, events, first + lane, PadEventKind::Pressure, pressureValue(held[lane]));
                }
            }
        }
    }

    RowValues holdOff = loadRow<RowValues>(m_holdOff + first);
    RowValues onTime = loadRow<RowValues>(m_onTime + first);
    RowValues decision = loadRow<RowValues>(m_decision + first);
    RowMask pending = loadRow<RowMask>(m_pending + first);
    RowMask switchOn = loadRow<RowMask>(m_switchOn + first);
    RowMask hitOn = loadRow<RowMask>(m_hitOn + first);
    const RowValues zero{};

    // The counters hold whole numbers, which a float keeps exactly, so they reach 0.0 and the
    // comparisons with zero are reliable. At zero they stop.
    holdOff = holdOff != zero ? holdOff - 1.0f : holdOff;
    onTime = onTime != zero ? onTime - 1.0f : onTime;
    decision = decision != zero ? decision - 1.0f : decision;

    // A touch starts only on a pad that is neither on nor waiting for a decision and whose
    // hold-off has run out; otherwise a level that stays high would start it again on the next
    // frame.
    const RowMask onset = ~(switchOn | hitOn) & ~pending & (level > broadcast(m_onsetThreshold)) & (holdOff == zero);
    pending |= onset;
    // Set after the countdown above, so the decision falls exactly this many frames after the
    // onset, or in this same frame if the delay is 0.
    decision = onset ? broadcast(float(m_decisionDelayFrames)) : decision;

    const RowMask decided = pending & (decision == zero);
    if (anyLane(decided)) {
        // The peak of each pad over the current slot and the window before it.
        RowValues peak{};
        // The delay lets the peak build up after the onset, and the look-back catches a peak that
        // the smoothed level followed late. The unsigned subtraction wraps below zero, and the
        // modulo then finds the right slot only if kRingFrames is a power of two: in a ring of 64,
        // index 2 minus 5 gives 61.
        for (int32_t back = 0; back <= m_windowFrames; ++back) {
            const RowValues past = loadRow<RowValues>(ringSlot((m_readIndex - uint32_t(back)) % kRingFrames) + first);
            peak = past > peak ? past : peak;
        }
        // A peak above the threshold makes a hit, any other a switch, so a pad is never both on
        // from the same decision.
        const RowMask hit = peak > broadcast(m_hitThreshold);
        for (std::size_t lane = 0; lane < kPadsPerRow; ++lane) {
            if (decided[lane]) {
                appendEvent(count, events, first + lane, hit[lane] ? PadEventKind::HitOn : PadEventKind::SwitchOn,
                            velocityValue(peak[lane]));
            }
        }
        hitOn |= decided & hit;
        switchOn |= decided & ~hit;
        pending &= ~decided;
        // One count serves as the earliest time for a new onset and as the minimum on time. Both
        // run from the decision, not from the release.
        const RowValues holdOffFrames = broadcast(float(m_holdOffFrames));
        holdOff = decided ? holdOffFrames : holdOff;
        onTime = decided ? holdOffFrames : onTime;
    }

    // With the default parameters the release threshold lies below the onset threshold, 0.1
    // against 0.175 at sensitivity 0.0, so a level wavering around the onset does not switch the
    // pad on and off. A fresh on time blocks release in the frame of the decision.
    const RowMask released = (level < broadcast(m_releaseThreshold)) & (switchOn | hitOn) & (onTime == zero);
    if (anyLane(released)) {
        for (std::size_t lane = 0; lane < kPadsPerRow; ++lane) {
            if (!released[lane]) {
                continue;
            }
            if (hitOn[lane]) {
                appendEvent(count, events, first + lane, PadEventKind::HitOff, 0.0f);
            }
            if (switchOn[lane]) {
                appendEvent(count, events, first + lane, PadEventKind::SwitchOff, 0.0f);
            }
        }
        hitOn &= ~released;
        switchOn &= ~released;
    }

    storeRow(m_holdOff + first, holdOff);
    storeRow(m_onTime + first, onTime);
    storeRow(m_decision + first, decision);
    storeRow(m_pending + first, pending);
    storeRow(m_switchOn + first, switchOn);
    storeRow(m_hitOn + first, hitOn);
}

void PadDetector::storeFramesOnly(const uint16_t* words) {
    storeFrames(words);
}

// Together with storeFramesOnly() this does the work of runFrames() in separate steps: store once,
// then call until it returns false for an empty ring.
bool PadDetector::processOneStoredFrame(uint32_t& count, PadEvent* events) {
    if (m_readIndex == m_writeIndex) {
        return false;
    }
    processStoredFrame(count, events);
    return true;
}

void PadDetector::frameRoutineGeneric(PadDetector& detector, const uint16_t* words, uint32_t& count, PadEvent* events) {
    detector.runFrames(words, count, events);
}

#if defined(__x86_64__) || defined(__i386__)

// The same routine for processors with AVX2: the sixteen filter channels run eight at a time. No FMA, so the
// results are those of the generic build.
[[gnu::target("avx2")]] void PadDetector::frameRoutineAvx2(PadDetector& detector, const uint16_t* words,
                                                           uint32_t& count, PadEvent* events) {
    // The same inline code is built here with AVX2 allowed, so a change to the frame steps reaches
    // both routines.
    detector.runFrames(words, count, events);
}

std::span<const PadDetector::FrameRoutineBuild> PadDetector::frameRoutineBuilds() {
    // The last field tells whether this processor can run the build; check it before calling the
    // routine.
    static const FrameRoutineBuild builds[] = {
        {"generic", &PadDetector::frameRoutineGeneric, true},
        {"avx2", &PadDetector::frameRoutineAvx2, __builtin_cpu_supports("avx2") != 0},
    };
    return builds;
}

PadDetector::FrameRoutine PadDetector::chooseFrameRoutine() {
    __builtin_cpu_init();
    // The AVX2 build must not be picked without this check, as its instructions would fault on a
    // processor that lacks them.
    return __builtin_cpu_supports("avx2") ? &PadDetector::frameRoutineAvx2 : &PadDetector::frameRoutineGeneric;
}

#else

std::span<const PadDetector::FrameRoutineBuild> PadDetector::frameRoutineBuilds() {
    static const FrameRoutineBuild builds[] = {{"generic", &PadDetector::frameRoutineGeneric, true}};
    return builds;
}

PadDetector::FrameRoutine PadDetector::chooseFrameRoutine() {
    // Other architectures have just the generic build, so there is nothing to detect.
    return &PadDetector::frameRoutineGeneric;
}

#endif

} // namespace OV::QHL2

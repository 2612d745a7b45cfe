/*
 * Turns jog-wheel reports into motor torque, wheel messages and ring-indicator output for two
 * decks. Each report is first decoded into a current and a previous motion per deck. If both motor
 * states allow it, the renderers then compute torques from the new motion, and the wheel message,
 * the indicators and the torque report follow in that order. The message and the indicators work
 * from the count difference between the two motions, so decoding has to come first. The setters
 * check the deck number and hand their values to the same renderers or to the deck's indicator
 * state.
 */
#include "devices/MotorJogwheelControl.h"

#include "core/ServerTrace.h"

#include <cmath>

namespace OV::QHL2 {

using SERVER::kTraceInfo;

namespace {

// Deck 1's block starts at payload byte 28, so its raw position lies in bytes 43 and 44.
constexpr size_t kDeckBlockOffset[MotorJogwheelControl::kDecks] = {0, 28};
// Fields of one deck's block in report 3.
constexpr size_t kStatusOffset = 3;
constexpr size_t kTouchOffset = 4;
constexpr size_t kTimestampOffset = 7;
constexpr size_t kRawPositionOffset = 15;

constexpr double kTickSeconds = 1e-8;
constexpr int32_t kCounts = MotorJogwheelControl::kCountsPerRevolution;
constexpr int32_t kHalfCounts = kCounts / 2;
constexpr int64_t kIndicatorInterval = 200'000; // 20 ms in 100-ns units
constexpr uint32_t kHighestRunningStatus = 3;

constexpr size_t kStartReportSize = 27;
constexpr size_t kTorqueReportSize = 10;
constexpr size_t kIndicatorReportSize = 40;
constexpr float kTorqueScale = 60000.0f;

uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t readLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// x wrapped into [0, 1).
float wrapUnit(float x) {
    const float wrapped = x - std::floor(x);
    // For a tiny negative x the subtraction rounds to 1.0 in float; mapping that to 0 keeps 1.0
    // out of the range.
    return wrapped >= 1.0f ? 0.0f : wrapped;
}

// A count difference wrapped into [-1440, 1440).
int32_t wrapCounts(int64_t difference) {
    // From count 2870 to 10 the difference is -2860; adding 1440 gives -1420, the remainder is
    // lifted to 1460, and taking off 1440 leaves a step of +20. The lift is needed because % keeps
    // the sign of the dividend.
    int64_t wrapped = (difference + kHalfCounts) % kCounts;
    if (wrapped < 0) {
        wrapped += kCounts;
    }
    return static_cast<int32_t>(wrapped - kHalfCounts);
}

float clampTension(float x) {
    return clampTo(x, MotorJogwheelControl::kTensionMinimum, MotorJogwheelControl::kTensionMaximum);
}

} // namespace

// ------------------------------------------------------------------------------------------------------------

MsgJogwheelsChanged::MsgJogwheelsChanged(uint64_t timeNs) {
    // The size word is four less than the length of bytes(): 16 for the empty 20-byte message, 48
    // for two entries in 52 bytes.
    setWord(kSizeOffset, 16);
    setWord(kIdOffset, kId);
    setWord(kTimeHighOffset, static_cast<uint32_t>(timeNs >> 32));
    setWord(kTimeLowOffset, static_cast<uint32_t>(timeNs));
    setWord(kCountOffset, 0);
}

bool MsgJogwheelsChanged::add(const Entry& entry) {
    const size_t index = count();
    if (index >= kMaxEntries) {
        return false;
    }
    uint8_t* p = m_bytes.data() + kHeaderSize + index * kEntrySize;
    // Bytes 14 and 15 of an entry belong to no field; this keeps them at 0.
    std::memset(p, 0, kEntrySize);
    std::memcpy(p + kDeckOffset, &entry.deck, 4);
    std::memcpy(p + kSpeedOffset, &entry.speed, 4);
    std::memcpy(p + kDeltaOffset, &entry.delta, 4);
    p[kKindOffset] = entry.kind;
    p[kTouchOffset] = entry.touched;
    setWord(kCountOffset, static_cast<uint32_t>(index + 1));
    setWord(kSizeOffset, static_cast<uint32_t>(16 + 16 * (index + 1)));
    return true;
}

MsgJogwheelsChanged::Entry MsgJogwheelsChanged::entry(size_t index) const {
    Entry result;
    // An index past the count gives a default entry, which looks like deck 0 with no movement, so
    // callers need count() to tell the two apart.
    if (index >= count()) {
        return result;
    }
    const uint8_t* p = m_bytes.data() + kHeaderSize + index * kEntrySize;
    std::memcpy(&result.deck, p + kDeckOffset, 4);
    std::memcpy(&result.speed, p + kSpeedOffset, 4);
    std::memcpy(&result.delta, p + kDeltaOffset, 4);
    result.kind = p[kKindOffset];
    result.touched = p[kTouchOffset];
    return result;
}

// ------------------------------------------------------------------------------------------------------------

MotorJogwheelControl::MotorJogwheelControl(float rate)
    : m_period(1.0f / rate), m_decks{Deck(rate), Deck(rate)}, m_torqueReport(kTorqueReportSize, kTorqueReportId),
      m_indicatorReport(kIndicatorReportSize, kIndicatorReportId) {}

std::array<uint8_t, 5> MotorJogwheelControl::torqueBytes(float torque) {
    const float t = std::isfinite(torque) ? clampTo(torque, -1.0f, 1.0f) : 0.0f;
    // Torque 0 takes the direction bytes of the negative side, with a magnitude of 0.
    const bool positive = t > 0.0f;
    // The magnitude is truncated: torque 0.5 gives 30000, or 0x7530, sent as 0x30 then 0x75. The
    // clamp above limits it to 60000, which fits in 16 bits.
    const auto magnitude = static_cast<uint16_t>(std::fabs(t) * kTorqueScale);
    return {0x01, uint8_t(positive ? 0x20 : 0xE0), uint8_t(positive ? 0x01 : 0xFE), uint8_t(magnitude & 0xFF),
            uint8_t(magnitude >> 8)};
}

// Moves one deck on by one report. The current motion is saved as the previous one before anything
// is overwritten, since velocity, acceleration and the later count differences are measured
// against it. The block must hold at least 17 bytes, which the length check in processJogReport
// ensures.
void MotorJogwheelControl::decode(size_t index, const uint8_t* block) {
    Deck& deck = m_decks[index];
    deck.previous = deck.motion;
    Motion& motion = deck.motion;

    const uint8_t status = block[kStatusOffset];
    deck.motorStatus = status;
    // Each report with status 0 is answered by a start report and an indicator at position 0,
    // without the interval that updateIndicator keeps.
    if (status == 0 && m_sendReport) {
        HIDReport start(kStartReportSize, kStartReportId);
        start.data()[0] = static_cast<uint8_t>(index);
        start.data()[1] = 0x01;
        start.data()[2] = 0x03;
        m_sendReport(start);
        sendIndicator(index, 0, m_indicatorReport);
    }

    motion.timestamp = readLE32(block + kTimestampOffset);
    motion.rawPosition = readLE16(block + kRawPositionOffset);
    motion.position = wrapUnit(static_cast<float>(motion.rawPosition) / float(kCounts));
    // Adding half a turn before wrapping and removing it afterwards picks the shorter way round:
    // from 0.95 to 0.05 the sum is -0.4, which wraps to 0.6 and leaves +0.1. A move of more than
    // half a turn between two reports therefore reads as a move the other way.
    const float step = wrapUnit(motion.position - deck.previous.position + 0.5f) - 0.5f;
    // The subtraction is done in unsigned 32 bits before the conversion, so it holds across a
    // counter wrap: from 0xFFFFFFF0 to 0x10 is 32 ticks, or 320 ns.
    const double dt = double(motion.timestamp - deck.previous.timestamp) * kTickSeconds;
    // An unsigned difference can't be negative, so only two equal timestamps reach the else
    // branch. It keeps the last velocity instead of dividing by 0. Velocity is in turns per
    // second.
    if (dt > 0.0) {
        motion.velocity = static_cast<float>(step / dt);
        motion.acceleration = static_cast<float>((motion.velocity - deck.previous.velocity) / dt);
    } else {
        serverTrace(kTraceInfo, "Debug", "%s: Erroneous time delta detected when processing Jogwheel haptics: %f\n",
                    dt);
        motion.velocity = deck.previous.velocity;
        motion.acceleration = 0.0f;
    }
    motion.touched = (block[kTouchOffset] & 1) != 0;
}

void MotorJogwheelControl::processJogReport(std::span<const uint8_t> payload, int64_t timeNs) {
    if (payload.size() < kMinimumReportSize) {
        return;
    }
    for (size_t i = 0; i < kDecks; ++i) {
        decode(i, payload.data() + kDeckBlockOffset[i]);
    }
    // One deck with a higher status holds back torque, messages and indicators for both. The
    // decoding above has still moved both motions on, so movement during that time is not added to
    // a later delta.
    if (m_decks[0].motorStatus.get() <= kHighestRunningStatus &&
        m_decks[1].motorStatus.get() <= kHighestRunningStatus) {
        for (Deck& deck : m_decks) {
            const Motion& m = deck.motion;
            deck.torque = deck.renderer.update(
                HapticSample{m.timestamp, m.rawPosition, m.position, m.velocity, m.acceleration, m.touched});
        }
        // The message reads speeds from the renderers, so it comes after their update.
        deliverJogwheelMessage(timeNs);
        for (size_t i = 0; i < kDecks; ++i) {
            updateIndicator(i, timeNs);
        }
        sendTorques();
    }
    // While one deck adjusts the tension, the other follows it with each report: a coefficient of
    // 1.3 on deck 0 sets deck 1 to 1.1. The adjusting deck's own value is not clamped here. This
    // runs whatever the motor states are.
    const int adjusting = m_tensionAdjustDeck.get();
    if (validDeck(adjusting)) {
        const float c = clampTension(m_decks[size_t(adjusting)].renderer.jog().damping().coefficient());
        m_decks[size_t(1 - adjusting)].renderer.jog().damping().setCoefficient(c);
    }
}

void MotorJogwheelControl::deliverJogwheelMessage(int64_t timeNs) {
    MsgJogwheelsChanged message(static_cast<uint64_t>(timeNs));
    for (size_t i = 0; i < kDecks; ++i) {
        const Deck& deck = m_decks[i];
        const int32_t delta = wrapCounts(int64_t(deck.motion.rawPosition) - int64_t(deck.previous.rawPosition));
        // A touch or release without movement still makes an entry, with delta 0.
        if (delta == 0 && deck.motion.touched == deck.previous.touched) {
            continue;
        }
        float speed = 0.0f;
        // The unit of speed depends on the mode: filtered velocity in Jog, a ratio in Turntable
        // where 1.0 means nominal speed, and 0 in other modes.
        switch (deck.renderer.mode()) {
        case HapticDriveJogWheelRenderer::Jog:
            speed = deck.renderer.jog().filteredVelocity();
            break;
        case HapticDriveJogWheelRenderer::Turntable: {
            const float nominal = deck.renderer.turntable().nominalSpeed();
            // A platter speed of 0 has no ratio: the wheel reports 0 then.
            speed = nominal != 0.0f ? deck.renderer.turntable().measuredSpeed() / nominal : 0.0f;
            break;
        }
        default:
            break;
        }
        message.add({static_cast<uint32_t>(i), speed, delta, 'M', uint8_t(deck.motion.touched ? 1 : 0)});
        serverTrace(kTraceInfo, "Jogwheel.Event", "%s: MoJo %d (%03X) changed by %d @%d\n", int(i),
                    deck.motion.rawPosition, delta, int(deck.motion.timestamp));
    }
    // The callable also runs when neither deck changed; the message then has a count of 0.
    if (m_jogwheelCallback) {
        m_jogwheelCallback(message);
    }
}

void MotorJogwheelControl::updateIndicator(size_t index, int64_t timeNs) {
    Deck& deck = m_decks[index];
    const HapticDriveJogWheelRenderer& renderer = deck.renderer;
    // The indicator turns by itself only in Jog mode with the motor on, the wheel untouched and
    // none of these throw states active. Otherwise it follows the wheel's own movement.
    const bool spinning = renderer.mode() == HapticDriveJogWheelRenderer::Jog && renderer.jog().motorOn() &&
                          !deck.motion.touched && renderer.turntable().throwMode() != 1 &&
                          renderer.jog().throwState() != 1 && renderer.jog().throwState() != 2;
    double position = deck.indicatorPosition.get();
    if (spinning) {
        // Turns per second x seconds per report x counts per turn: a nominal speed of 0.5 at 500
        // reports per second gives 0.5 x 0.002 x 2880 = 2.88 counts. This takes the reports to
        // arrive at the rate given to the constructor.
        const double advance = double(renderer.turntable().nominalSpeed()) * m_period * kCounts;
        position += std::isfinite(advance) ? advance : 0.0;
    } else {
        // The raw difference needs no wrapping, as fmod drops whole turns: position 2875 with a
        // wheel step from 2870 to 10 gives 2875 - 2860 = 15.
        position += double(deck.motion.rawPosition) - double(deck.previous.rawPosition);
    }
    position = std::fmod(position, double(kCounts));
    // fmod keeps the sign, so -20 has to be lifted to 2860 before the unsigned conversion.
    if (position < 0.0) {
        position += kCounts;
    }
    // A tiny negative remainder plus 2880 can round to 2880 itself; the modulo turns that into 0.
    deck.indicatorPosition = static_cast<uint16_t>(static_cast<uint32_t>(position) % kCounts);

    // A clock that went backwards makes the indicator due at once rather than never.
    const int64_t now = timeNs / 100;
    const int64_t elapsed = now - deck.indicatorSentAt;
    if (!deck.indicatorSent || elapsed >= kIndicatorInterval || elapsed < 0) {
        // The time is noted whether or not the write succeeds, so a failed indicator report waits
        // for the next interval instead of being retried with each input report.
        deck.indicatorSent = true;
        deck.indicatorSentAt = now;
        sendIndicator(index, deck.indicatorPosition.get(), m_indicatorReport);
    }
}

// The caller supplies the buffer because two kinds of thread get here: the input thread passes
// m_indicatorReport, while the setters pass a local report and so never touch the member.
bool MotorJogwheelControl::sendIndicator(size_t index, uint16_t position, HIDReport& report) {
    if (!m_sendReport) {
        return false;
    }
    const Deck& deck = m_decks[index];
    uint8_t* data = report.data();
    std::memset(data, 0, report.size());
    data[0] = static_cast<uint8_t>(index);
    data[1] = deck.indicatorMode.get();
    data[2] = static_cast<uint8_t>(position & 0xFF);
    data[3] = static_cast<uint8_t>(position >> 8);
    data[4] = deck.indicatorColour.get();
    return m_sendReport(report);
}

void MotorJogwheelControl::sendTorques() {
    if (!m_sendReport) {
        return;
    }
    uint8_t* data = m_torqueReport.data();
    for (size_t i = 0; i < kDecks; ++i) {
        const auto bytes = torqueBytes(m_decks[i].torque);
        // Deck 0 fills bytes 0 to 4 and deck 1 bytes 5 to 9, so one report always carries both
        // torques.
        std::memcpy(data + 5 * i, bytes.data(), bytes.size());
    }
    m_sendReport(m_torqueReport);
}

// ------------------------------------------------------------------------------------------------------------

float MotorJogwheelControl::getTension() const {
    return m_decks[1].renderer.jog().damping().coefficient();
}

void MotorJogwheelControl::setTension(float x) {
    // Only NaN is turned away; an infinite value goes on to the clamp.
    if (std::isnan(x)) {
        return;
    }
    const float c = clampTension(x);
    for (Deck& deck : m_decks) {
        deck.renderer.jog().damping().setCoefficient(c);
    }
}

bool MotorJogwheelControl::setHapticMode(int deck, int mode) {
    if (!validDeck(deck)) {
        return false;
    }
    // The result true says that the deck number was valid; it tells nothing about the mode.
    m_decks[size_t(deck)].renderer.setMode(mode);
    return true;
}

bool MotorJogwheelControl::setMotorOn(int deck, bool on) {
    if (!validDeck(deck)) {
        return false;
    }
    m_decks[size_t(deck)].renderer.setMotorOn(on);
    return true;
}

bool MotorJogwheelControl::setTensionAdjust(int deck, bool on) {
    if (!validDeck(deck)) {
        return false;
    }
    // The lock keeps the renderers' flags and m_tensionAdjustDeck in step when two requests arrive
    // together. The old deck's flag is cleared first, so this method leaves at most one deck
    // adjusting. Switching off ends the adjustment even if the other deck held it.
    std::lock_guard lock(m_setterMutex);
    const int previous = m_tensionAdjustDeck.get();
    if (validDeck(previous)) {
        m_decks[size_t(previous)].renderer.jog().setTensionAdjust(false);
    }
    if (on) {
        m_decks[size_t(deck)].renderer.jog().setTensionAdjust(true);
        m_tensionAdjustDeck = deck;
    } else {
        m_tensionAdjustDeck = -1;
    }
    return true;
}

bool MotorJogwheelControl::setPlatterSpeed(int deck, float rpm) {
    if (!validDeck(deck) || !std::isfinite(rpm)) {
        return false;
    }
    TurntableRenderer& turntable = m_decks[size_t(deck)].renderer.turntable();
    // The renderer takes turns per second, so 45 rpm becomes 0.75, while the timeline takes rpm
    // directly.
    turntable.setNominalSpeed(rpm / 60.0f);
    turntable.timeline().setSpeed(rpm);
    // Strength is relative to 33.33 rpm: 45 rpm gives about 0.74. Speed 0 would divide by zero,
    // and a very small speed can overflow to infinity; both end up as 1.0.
    const float strength = rpm == 0.0f ? 1.0f : 33.333332f / rpm;
    turntable.timeline().setStrength(std::isfinite(strength) ? strength : 1.0f);
    return true;
}

bool MotorJogwheelControl::setTargetSpeed(int deck, float rpm) {
    if (!validDeck(deck) || !std::isfinite(rpm)) {
        return false;
    }
    m_decks[size_t(deck)].renderer.turntable().setTargetSpeed(rpm / 60.0f);
    return true;
}

bool MotorJogwheelControl::setTickCount(int deck, uint32_t n) {
    if (!validDeck(deck)) {
        return false;
    }
    m_decks[size_t(deck)].renderer.jog().ticks().setCount(n);
    return true;
}

bool MotorJogwheelControl::setTimelineEnabled(int deck, bool on) {
    if (!validDeck(deck)) {
        return false;
    }
    HapticDriveJogWheelRenderer& renderer = m_decks[size_t(deck)].renderer;
    renderer.jog().setTimelineWhenTouched(on);
    renderer.turntable().setTimelineWhenStopped(on);
    return true;
}

bool MotorJogwheelControl::setTimelineFlag(int deck, bool on) {
    if (!validDeck(deck)) {
        return false;
    }
    HapticDriveJogWheelRenderer& renderer = m_decks[size_t(deck)].renderer;
    // Jog and turntable each have a timeline, so the flag goes to both and holds in either mode.
    renderer.jog().timeline().setStoredFlag(on);
    renderer.turntable().timeline().setStoredFlag(on);
    return true;
}

bool MotorJogwheelControl::setTimelineMarkers(int deck, std::span<const uint8_t> records) {
    if (!validDeck(deck)) {
        return false;
    }
    constexpr size_t kRecordSize = 12;
    constexpr size_t kPositionOffset = 8;
    auto markers = std::make_shared<MarkerList>();
    markers->reserve(records.size() / kRecordSize);
    // The bound drops a partial record: 30 bytes give two markers, and bytes 24 to 29 are ignored.
    // Empty input replaces the markers with an empty list.
    for (size_t offset = 0; offset + kRecordSize <= records.size(); offset += kRecordSize) {
        float position;
        // The byte span may not be aligned for a float, so the value is copied out rather than
        // read through a cast pointer.
        std::memcpy(&position, records.data() + offset + kPositionOffset, sizeof position);
        markers->push_back(position);
    }
    // Both timelines share this one list. It is complete before it is handed over, and const from
    // then on, so the input thread never sees it change.
    std::shared_ptr<const MarkerList> list = std::move(markers);
    HapticDriveJogWheelRenderer& renderer = m_decks[size_t(deck)].renderer;
    renderer.jog().timeline().setMarkers(list);
    renderer.turntable().timeline().setMarkers(list);
    return true;
}

bool MotorJogwheelControl::setPlayPosition(int deck, float position) {
    if (!validDeck(deck) || !std::isfinite(position)) {
        return false;
    }
    // Without the lock two requests could interleave and leave the two timelines at different
    // positions.
    std::lock_guard lock(m_setterMutex);
    HapticDriveJogWheelRenderer& renderer = m_decks[size_t(deck)].renderer;
    renderer.jog().timeline().setPlayPosition(position);
    renderer.turntable().timeline().setPlayPosition(position);
    return true;
}

bool MotorJogwheelControl::setTimelineScale(int deck, float scale) {
    if (!validDeck(deck) || !std::isfinite(scale)) {
        return false;
    }
    // Unlike the play position, the scale goes to the turntable's timeline alone.
    m_decks[size_t(deck)].renderer.turntable().timeline().setScale(scale);
    return true;
}

bool MotorJogwheelControl::setIndicatorMode(int deck, int type) {
    if (!validDeck(deck)) {
        return false;
    }
    Deck& d = m_decks[size_t(deck)];
    // A type other than 1 or 2 selects mode 0 and is not refused.
    d.indicatorMode = static_cast<uint8_t>(type == 1 ? 2 : (type == 2 ? 3 : 0));
    // The status is 256 until the first report is decoded. Until then the mode is just stored, and
    // the next indicator report carries it.
    if (d.motorStatus.get() <= kHighestRunningStatus) {
        HIDReport report(kIndicatorReportSize, kIndicatorReportId);
        sendIndicator(size_t(deck), d.indicatorPosition.get(), report);
    }
    return true;
}

bool MotorJogwheelControl::setIndicatorColour(int deck, uint8_t colour) {
    if (!validDeck(deck)) {
        return false;
    }
    Deck& d = m_decks[size_t(deck)];
    d.indicatorColour = colour;
    // At a higher status the colour is kept in the deck and goes out with a later indicator
    // report.
    if (d.motorStatus.get() <= kHighestRunningStatus) {
        HIDReport report(kIndicatorReportSize, kIndicatorReportId);
        sendIndicator(size_t(deck), d.indicatorPosition.get(), report);
    }
    return true;
}

bool MotorJogwheelControl::releasePlatter(int deck) {
    if (!validDeck(deck)) {
        return false;
    }
    // This shares the mutex of setPlayPosition and setTensionAdjust, so a release can't fall
    // between their steps.
    std::lock_guard lock(m_setterMutex);
    m_decks[size_t(deck)].renderer.releasePlatter();
    return true;
}

} // namespace OV::QHL2

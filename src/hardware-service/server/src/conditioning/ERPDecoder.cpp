/*
 * Turns raw encoder readings into signed steps, as fractions of a turn. One decoder takes a
 * position in thousandths of a turn and only unwraps it. The other has two wiper bytes:
 * acceptSample() decides whether a pair is movement or noise, then update() blends the accepted
 * bytes into one position, counts turns and reports whole resolution steps. Both take their first
 * reading as a starting point, and step is meaningful only when update() returns true.
 */
#include "conditioning/ERPDecoder.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace OV::QHL2 {

namespace {

constexpr const char* kDataCategory = "ERP.Data";

// Wiper bytes in 110..150 lie between the two halves of a wiper's travel.
constexpr int kLowHalfEnd = 110;
constexpr int kHighHalfStart = 150;

bool inLowHalf(int value) {
    return value < kLowHalfEnd;
}

bool betweenHalves(int value) {
    return value >= kLowHalfEnd && value <= kHighHalfStart;
}

// -1, 0 or +1: the way a byte moved from a reference.
int wayOf(int value, int reference) {
    return value > reference ? 1 : (value < reference ? -1 : 0);
}

} // namespace

bool ERPDecoder::update(uint16_t raw, float& step) {
    using SERVER::kTraceInfo;
    if (raw >= kPositionsPerTurn) {
        serverTrace(kTraceInfo, kDataCategory, "%s: %02d: invalid value %05d\n", m_index, raw);
        return false;
    }
    step = 0.0f;
    if (m_lastPosition == kNoPosition) {
        m_lastPosition = raw;
        m_position = raw * 0.001;
        serverTrace(kTraceInfo, kDataCategory, "%s: %02d: initializing to %03d\n", m_index, raw);
        return false;
    }
    if (raw == m_lastPosition) {
        return false;
    }
    serverTrace(kTraceInfo, kDataCategory, "%s: %02d:      changed to %03d\n", m_index, raw);
    int32_t difference = static_cast<int32_t>(raw) - m_lastPosition;
    m_lastPosition = raw;
    m_position = raw * 0.001;
    // The shorter way round is taken: from 990 to 10 the difference is -980, which becomes +20, a
    // step of 0.02.
    if (difference > 500) {
        difference -= 1000;
    } else if (difference < -500) {
        difference += 1000;
    }
    step = static_cast<float>(difference * 0.001);
    return true;
}

bool DualByteERPDecoder::acceptSample(uint8_t a, uint8_t b) {
    if (m_a.last == 0 && m_b.last == 0) {
        m_a.last = m_a.accepted = a;
        m_b.last = m_b.accepted = b;
        return false;
    }
    // Saturates: a counter that wrapped would make a long-idle pair look fresh.
    const auto increment = static_cast<uint32_t>(1000.0 / m_sampleRate);
    m_hold = m_hold > std::numeric_limits<uint32_t>::max() - increment ? std::numeric_limits<uint32_t>::max()
                                                                       : m_hold + increment;

    const int ia = a;
    const int ib = b;
    const int difference = std::abs(ia - m_a.accepted) + std::abs(ib - m_b.accepted);
    if (difference == 0) {
        return false;
    }

    // The threshold is the total byte change needed to accept the pair. It drops while the last
    // accepted change is recent: with a tolerance of 6 and m_hold at 400, the two age rules alone
    // bring it to 4.
    int32_t threshold = m_owner.getNoiseTolerance();
    if (m_hold < 5000) {
        --threshold;
    }
    if (m_hold < 1000) {
        --threshold;
    }
    if (m_hold < 10000) {
        const int wayA = wayOf(ia, m_a.accepted);
        const int wayB = wayOf(ib, m_b.accepted);
        if (wayA != 0 && wayA == m_a.acceptedDirection) {
            --threshold;
        }
        if (wayB != 0 && wayB == m_b.acceptedDirection) {
            --threshold;
        }
    }

    if (!betweenHalves(ia) && !betweenHalves(ib)) {
        // The wipers move the same way only while they are in opposite halves, and against each
        // other in the same half. A pair that fits this needs 1 less to be accepted; one that
        // contradicts it needs 3 more.
        const bool opposite = inLowHalf(ia) != inLowHalf(ib);
        const int wayA = wayOf(ia, m_a.accepted);
        const int wayB = wayOf(ib, m_b.accepted);
        if (wayA != 0 && wayB != 0) {
            if (wayA == wayB) {
                threshold += opposite ? -1 : 3;
            } else {
                threshold += opposite ? 3 : -1;
            }
        }
    }

    for (auto* wiper : {&m_a, &m_b}) {
        const int value = wiper == &m_a ? ia : ib;
        if (value == 0 || value == 255) {
            wiper->direction = 0;
            --threshold;
        }
    }
    for (auto* wiper : {&m_a, &m_b}) {
        const int value = wiper == &m_a ? ia : ib;
        // direction is the way of the previous raw change, so going on the same way lowers the
        // threshold by 1 and turning back raises it by 1; at 0 it has no effect.
        if (value > wiper->last) {
            threshold -= wiper->direction;
            wiper->direction = 1;
        } else if (value < wiper->last) {
            threshold += wiper->direction;
            wiper->direction = -1;
        }
    }

    if (difference < threshold) {
        // A rejected pair still updates last for the trend above, while accepted stays put, so
        // slow movement adds up until it passes.
        m_a.last = a;
        m_b.last = b;
        return false;
    }

    for (auto* wiper : {&m_a, &m_b}) {
        const int value = wiper == &m_a ? ia : ib;
        const int way = wayOf(value, wiper->accepted);
        if (way != 0) {
            wiper->acceptedDirection = way;
        }
    }
    m_a.accepted = m_a.last = a;
    m_b.accepted = m_b.last = b;
    m_hold = 0;
    return true;
}

bool DualByteERPDecoder::update(uint8_t a, uint8_t b, float& step) {
    using SERVER::kTraceInfo;
    step = 0.0f;
    if (!acceptSample(a, b)) {
        a = m_a.accepted;
        b = m_b.accepted;
    }
    const int hi = m_wiperHigh;
    const int lo = m_wiperLow;
    const int span = hi - lo;
    if (span <= 0) {
        return false; // no usable wiper range: nothing can be measured
    }
    const int mid = (hi + lo) / 2;
    const float spanF = static_cast<float>(span);
    // w is the weight of wiper b and v that of wiper a, together 100. With a range of 0 to 255, a
    // at 127 gives w = 0 and a alone counts; a at 255 gives w = 100, so b takes over near the ends
    // of a's travel.
    const float w = std::clamp(static_cast<float>(std::abs(mid - a)) - (spanF * 0.5f - 100.0f) * 0.5f, 0.0f, 100.0f);
    const float v = 100.0f - w;

    float positionB = 0.0f;
    if (a >= mid) {
        positionB = static_cast<float>(hi - b) + spanF * 0.5f;
    } else {
        positionB = static_cast<float>(b - lo) + spanF * 1.5f;
        if (positionB >= 2.0f * spanF) {
            positionB -= 2.0f * spanF;
        }
    }
    const float positionA = b > mid ? static_cast<float>(a - lo) : static_cast<float>(hi - a) + spanF;
    const float position = (positionA * v + positionB * w) * (0.005f / spanF);

    const double previous = m_lastPosition;
    m_lastPosition = position;
    if (previous == kNoPosition) {
        m_reportedPosition = position;
        serverTrace(kTraceInfo, kDataCategory, "%s: %02d: initializing to %f (ucA = %03d, ucB = %03d)\n", m_index,
                    static_cast<double>(position), a, b);
        return false;
    }
    // A jump of more than half a turn is a wrap: 0.98 to 0.03 raises the turn counter, so the
    // movement is 0.05 and not -0.95.
    if (position - previous > 0.5) {
        --m_turnCounter;
    } else if (position - previous < -0.5) {
        ++m_turnCounter;
    }
    double movement = m_turnCounter + static_cast<double>(position) - m_reportedPosition;
    if (movement >= 1.0) {
        movement -= 1.0;
    } else if (movement <= -1.0) {
        movement += 1.0;
    }
    if (std::abs(movement) <= m_step || m_hold >= m_holdLimit) {
        return false;
    }
    // Only whole steps are reported: at a resolution of 100, a movement of 0.057 gives 5 steps,
    // and the remaining 0.007 counts towards the next report. The caller gets the opposite sign.
    const double steps = std::trunc(m_resolution * movement);
    const double delta = steps * m_step;
    serverTrace(kTraceInfo, kDataCategory, "%s: %02d:   changed by   %9f (ucA = %03d, ucB = %03d)\n", m_index, -delta,
                a, b);
    step = static_cast<float>(-delta);
    m_reportedPosition += delta;
    return true;
}

double DualByteERPDecoder::setResolution(uint32_t steps) {
    // The lower limit of 1 keeps the division below from dividing by zero.
    m_resolution = std::clamp<uint32_t>(steps, 1, 1000);
    m_step = 1.0 / m_resolution;
    return m_step;
}

void DualByteERPDecoder::setWiperRange(int16_t high, int16_t low) {
    m_wiperHigh = high;
    m_wiperLow = low;
}

bool DualByteERPDecoder::setTouchLevel(float level) {
    // NaN would pass through the clamp, and converting it to a byte is undefined.
    if (std::isnan(level)) {
        return false;
    }
    const float clamped = std::clamp(1.0f - level, 0.0f, 1.0f);
    return setTouchByte(static_cast<uint8_t>(std::trunc(clamped * 255.0f)));
}

bool DualByteERPDecoder::setTouchByte(uint8_t touch) {
    const bool changed = touch != m_touchByte;
    m_touchByte = touch;
    return changed;
}

} // namespace OV::QHL2

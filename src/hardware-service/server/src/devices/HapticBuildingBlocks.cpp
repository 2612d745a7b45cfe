#include "devices/HapticBuildingBlocks.h"

#include <cmath>
#include <numbers>

namespace OV::QHL2 {

namespace {
constexpr float kMaximumCutoff = 1000.0f;
constexpr float kDamping = std::numbers::sqrt2_v<float>;
} // namespace

float tangentSeries(float x) {
    const float x2 = x * x;
    return x + x * x2 / 3.0f + 2.0f * x * x2 * x2 / 15.0f;
}

float FilterCutoff::resolve() const {
    float result = cutoff;
    switch (mapping) {
    case Mapping::Fixed:
        return cutoff;
    case Mapping::Linear:
        result = low + (high - low) * level;
        break;
    case Mapping::Logarithmic:
        result = (low > 0.0f && high > 0.0f) ? low * std::pow(high / low, level) : low;
        break;
    }
    return clampTo(result, minimum, kMaximumCutoff);
}

void LowPassFilter::configure(const FilterSettings& settings, float rate) {
    m_enabled = settings.enabled;
    m_s1 = 0.0f;
    m_s2 = 0.0f;
    const float g = tangentSeries(std::numbers::pi_v<float> * settings.cutoff.resolve() / rate);
    m_a1 = 1.0f / (1.0f + g * (g + kDamping));
    m_a2 = g * m_a1;
    m_a3 = g * m_a2;
}

float LowPassFilter::process(float x) {
    if (!m_enabled) {
        return x;
    }
    const float e = x - m_s2;
    const float bp = m_a1 * m_s1 + m_a2 * e;
    const float lp = m_s2 + m_a2 * m_s1 + m_a3 * e;
    m_s1 = 2.0f * bp - m_s1;
    m_s2 = 2.0f * lp - m_s2;
    return lp;
}

float SpeedPID::update(float x, float dt) {
    const SpeedPIDParameters& p = m_parameters;
    const float e = p.target - x;
    m_integral = clampTo(m_integral + (m_previousError + e) / 2.0f * dt * p.ki, -p.integralLimit, p.integralLimit);
    float feedForward = 0.0f;
    if (p.target != 0.0f) {
        feedForward = p.target * p.kff + (p.target > 0.0f ? p.kfr : -p.kfr);
    }
    m_derivative = dt > 0.0f ? p.kd / dt * (e - m_previousError) : 0.0f;
    m_previousError = e;
    m_lastOutput = clampTo(p.kp * e + m_integral + m_derivative + feedForward, -p.outputLimit, p.outputLimit);
    return m_lastOutput;
}

ResponseCurve::ResponseCurve(std::initializer_list<CurvePoint> points) {
    for (const CurvePoint& point : points) {
        if (m_count == kMaxPoints) {
            break;
        }
        m_points[m_count++] = point;
    }
}

float ResponseCurve::operator()(float x) const {
    if (m_count < 2) {
        return 0.0f;
    }
    if (x <= m_points[0].x) {
        return m_points[0].y;
    }
    if (x >= m_points[m_count - 1].x) {
        return m_points[m_count - 1].y;
    }
    for (size_t i = 1; i < m_count; ++i) {
        const CurvePoint& right = m_points[i];
        if (x <= right.x) {
            const CurvePoint& left = m_points[i - 1];
            const float span = right.x - left.x;
            if (span <= 0.0f) {
                return right.y;
            }
            return left.y + (right.y - left.y) * (x - left.x) / span;
        }
    }
    return m_points[m_count - 1].y;
}

} // namespace OV::QHL2

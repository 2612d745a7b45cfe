#pragma once

// Small numeric parts of the jog-wheel haptics: a two-pole low-pass filter, a speed PID step and a piecewise
// linear response curve. All of them work on fixed-size state and allocate nothing once built.

#include <array>
#include <cstddef>
#include <initializer_list>

namespace OV::QHL2 {

// tan(x) as the series x + x^3/3 + 2x^5/15, close enough for the small arguments pi f T of the filters.
float tangentSeries(float x);

// How a filter's cutoff is chosen: fixed, or mapped once from an input level in 0..1 either linearly or
// logarithmically between two cutoffs, then limited to minimum..1000 Hz.
struct FilterCutoff {
    enum class Mapping { Fixed, Linear, Logarithmic };
    Mapping mapping = Mapping::Fixed;
    float cutoff = 20.0f; // Fixed
    float low = 20.0f;    // Linear and Logarithmic: the cutoff at level 0
    float high = 1000.0f; // ... and at level 1
    float minimum = 1.0f;
    float level = 0.0f;

    float resolve() const;
};

struct FilterSettings {
    bool enabled = false;
    FilterCutoff cutoff;
};

// A state-variable low-pass filter in trapezoidal form with damping sqrt(2). A disabled filter passes its input.
class LowPassFilter {
public:
    LowPassFilter() = default;
    LowPassFilter(const FilterSettings& settings, float rate) { configure(settings, rate); }

    // Clears the state and computes the coefficients for the cutoff at the given sample rate.
    void configure(const FilterSettings& settings, float rate);
    float process(float x);
    bool enabled() const { return m_enabled; }

private:
    bool m_enabled = false;
    float m_a1 = 1.0f;
    float m_a2 = 0.0f;
    float m_a3 = 0.0f;
    float m_s1 = 0.0f;
    float m_s2 = 0.0f;
};

struct SpeedPIDParameters {
    float target = 0.0f;
    float kp = 0.0f;
    float ki = 0.0f;
    float integralLimit = 0.0f;
    float kd = 0.0f;
    float kff = 0.0f; // speed feed-forward
    float kfr = 0.0f; // friction feed-forward
    float outputLimit = 1.0f;
};

class SpeedPID {
public:
    SpeedPID() = default;
    explicit SpeedPID(const SpeedPIDParameters& parameters) : m_parameters(parameters) {}

    SpeedPIDParameters& parameters() { return m_parameters; }
    const SpeedPIDParameters& parameters() const { return m_parameters; }
    void setTarget(float target) { m_parameters.target = target; }

    // One step with the measured value x over dt seconds; answers the clamped output.
    float update(float x, float dt);
    float integral() const { return m_integral; }
    float lastOutput() const { return m_lastOutput; }

private:
    SpeedPIDParameters m_parameters;
    float m_previousError = 0.0f;
    float m_lastOutput = 0.0f;
    float m_integral = 0.0f;
    float m_derivative = 0.0f;
};

struct CurvePoint {
    float x;
    float y;
};

// Points in ascending x. Fewer than two points give 0; outside the points the end values hold.
class ResponseCurve {
public:
    static constexpr size_t kMaxPoints = 12;

    ResponseCurve() = default;
    // Points beyond kMaxPoints are dropped.
    ResponseCurve(std::initializer_list<CurvePoint> points);

    float operator()(float x) const;
    size_t size() const { return m_count; }

private:
    std::array<CurvePoint, kMaxPoints> m_points{};
    size_t m_count = 0;
};

inline float clampTo(float x, float low, float high) {
    return x < low ? low : (x > high ? high : x);
}

} // namespace OV::QHL2

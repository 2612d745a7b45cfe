/*
 * Turns each wheel sample into one motor torque by passing it down a tree of renderers. The root
 * applies requests posted by other threads, then, while enabled, runs both the jog and the
 * turntable branch and returns the torque of the selected mode. Each branch gives the raw sample
 * to its gesture detector, puts a filtered velocity into a copy for its other children, and picks
 * or sums their torques by touch, motor and throw state. Filters, smoothing and PID state advance
 * once per call, so several children are updated even when their torque goes unused.
 */
#include "devices/HapticRenderers.h"

#include <cmath>

namespace OV::QHL2 {

namespace {

constexpr float kTensionMinimum = -0.09f;
constexpr float kTensionMaximum = 1.1f;
// Share of the remaining gap closed per sample, not per second: after 50 samples about 36% of a
// step is left (0.98^50), so the settling time depends on the sample rate.
constexpr float kSmoothing = 0.02f;

FilterSettings fixedFilter(bool enabled, float cutoff) {
    FilterSettings settings;
    settings.enabled = enabled;
    settings.cutoff.cutoff = cutoff;
    return settings;
}

DetentRenderer::Shape ticksShape() {
    DetentRenderer::Shape shape;
    shape.window = 0.2f;
    // The g2 here is only a starting value, since TicksRenderer sets it before each detent update.
    shape.g1 = 0.1f;
    shape.g2 = 2.0f;
    shape.c1 = {{-1, 0}, {-0.7f, 1}, {-0.05f, 0}, {0.05f, 0}, {0.7f, -1}, {1, 0}};
    shape.c2 = {{-1, 0},    {-0.3f, 0.3f}, {-0.2f, 0.4f}, {-0.1f, 1},    {-0.05f, 0},
                {0.05f, 0}, {0.1f, -1},    {0.2f, -0.4f}, {0.3f, -0.3f}, {1, 0}};
    return shape;
}

// The odd power keeps the sign, flattens weak torque and lets strong torque through: 0.5 becomes
// 0.025, 1 becomes 0.8. Larger inputs can exceed 1, so the detent clamps after this step.
float timelinePostShaping(float x) {
    return 0.8f * x * x * x * x * x;
}

DetentRenderer::Shape timelineShape() {
    DetentRenderer::Shape shape;
    shape.window = 0.3f;
    shape.g1 = 5.5f;
    shape.g2 = 5.5f;
    shape.post = timelinePostShaping;
    shape.c1 = {{-1, 0}, {-0.7f, 1}, {-0.1f, 0}, {0.1f, 0}, {0.7f, -1}, {1, 0}};
    shape.c2 = {{-1, 0},    {-0.3f, 0.3f}, {-0.2f, 0.4f}, {-0.1f, 1},    {-0.05f, 0}, {0, 0},
                {0.05f, 0}, {0.1f, -1},    {0.2f, -0.4f}, {0.3f, -0.3f}, {1, 0}};
    return shape;
}

} // namespace

HapticSettings HapticSettings::defaults() {
    HapticSettings settings;
    settings.pidA = {.target = 0.0f,
                     .kp = 2.7f,
                     .ki = 50.0f,
                     .integralLimit = 0.05f,
                     .kd = 0.007f,
                     .kff = 0.086396f,
                     .kfr = 0.026215f,
                     .outputLimit = 0.2f};
    // The order of the copies matters: pidB differs from pidA only in its output limit, and
    // admittance is copied after that limit is raised, so it also gets 1.0.
    settings.pidB = settings.pidA;
    settings.pidB.outputLimit = 1.0f;
    settings.filter1 = fixedFilter(true, 20.0f);
    settings.filter2 = fixedFilter(true, 40.0f);
    settings.filter3 = fixedFilter(false, 20.0f);
    settings.admittance = settings.pidB;
    settings.inertia = 0.08f;
    settings.enabled = true;
    return settings;
}

// ------------------------------------------------------------------------------------------------------------

InertiaRenderer::InertiaRenderer(float rate, float inertia)
    : HapticRenderer(rate), m_inertia(inertia), m_filter(fixedFilter(true, 10.0f), rate) {}

// The torque opposes acceleration, so the wheel feels heavier. The smoothed inertia starts at 0
// and fades in. At 0.08, a filtered acceleration of 5 already reaches the 0.4 limit.
float InertiaRenderer::render(const HapticSample& sample) {
    m_smoothedInertia += (m_inertia - m_smoothedInertia) * kSmoothing;
    return clampTo(-(m_smoothedInertia * m_filter.process(sample.acceleration)), -0.4f, 0.4f);
}

// A positive coefficient brakes the wheel in both directions; a negative one pushes along with the
// motion.
float DampingRenderer::render(const HapticSample& sample) {
    m_smoothed += (m_coefficient.get() - m_smoothed) * kSmoothing;
    return clampTo(-(m_smoothed * sample.velocity), -1.0f, 1.0f);
}

DetentRenderer::Shape DetentRenderer::defaultShape() {
    Shape shape;
    shape.c1 = {{-1, 0}, {-0.7f, 1}, {0, 0}, {0.7f, -1}, {1, 0}};
    shape.c2 = {{-1, 0},     {-0.3f, 0.3f}, {-0.2f, 0.4f}, {-0.05f, 1}, {0, 0},
                {0.05f, -1}, {0.2f, -0.4f}, {0.3f, -0.3f}, {1, 0}};
    return shape;
}

float DetentRenderer::render(const HapticSample& sample) {
    const float v = sample.velocity;
    // Above one revolution per second the window widens to 1, so a fast wheel doesn't skip over
    // the detent between two samples.
    const float window = std::fabs(v) > 1.0f ? 1.0f : m_shape.window;
    const float d = sample.position / window;
    // Written as a negated test so that a NaN position also gives no torque.
    if (!(std::fabs(d) <= 1.0f)) {
        return 0.0f;
    }
    // Torque scales with velocity and is cut to zero below 0.08, so a resting wheel isn't driven
    // by velocity noise.
    const float s = std::fabs(v) >= 0.08f ? v : 0.0f;
    // With the ticks shape, g2 at 2.5, position 0.02 and v 0.2: d is 0.1, c1 gives about -0.077
    // and adds -0.0015, c2 gives -1 and adds +0.5, so the torque is about 0.498.
    float torque = m_shape.g1 * m_shape.c1(d) * s;
    if (m_directionMode == 0 || (m_directionMode == 1 && v >= 0.0f) || (m_directionMode == 2 && v <= 0.0f)) {
        torque -= m_shape.g2 * m_shape.c2(d) * s;
    }
    if (m_shape.post != nullptr) {
        torque = m_shape.post(torque);
    }
    return clampTo(torque, -1.0f, 1.0f);
}

TicksRenderer::TicksRenderer(float rate) : HapticRenderer(rate), m_detent(rate, ticksShape()) {}

float TicksRenderer::render(const HapticSample& sample) {
    const uint32_t count = m_count.get();
    if (count == 0) {
        return 0.0f;
    }
    const float n = static_cast<float>(count);
    HapticSample child = sample;
    // Maps each tick interval to -0.5..0.5, which puts the detent centre midway between multiples
    // of 1/n. With 10 ticks, position 0.26 leaves 0.06, which becomes 0.1.
    child.position = std::fmod(sample.position, 1.0f / n) * n - 0.5f;
    m_detent.setG2(count > 15 ? 3.0f : 2.5f);
    return clampTo(m_detent.update(child), -1.0f, 1.0f);
}

// ------------------------------------------------------------------------------------------------------------

void MarkerListSlot::store(std::shared_ptr<const MarkerList> list) {
    std::lock_guard lock(m_writerMutex);
    // The raw pointer must be taken before the move below empties the shared pointer.
    m_current.store(list.get());
    m_owned.push_back(std::move(list));
    const MarkerList* current = m_current.load();
    // Publishing the new list before reading the announcement pairs with Reading, which announces
    // before it rereads the current list. With sequentially consistent atomics, either this load
    // sees the announcement or the reader sees the new list. An announced old list stays owned
    // until a later store drops it.
    const MarkerList* inUse = m_inUse.load();
    std::erase_if(m_owned, [&](const auto& owned) { return owned.get() != current && owned.get() != inUse; });
}

std::shared_ptr<const MarkerList> MarkerListSlot::load() const {
    std::lock_guard lock(m_writerMutex);
    const MarkerList* current = m_current.load();
    // Hands out shared ownership, so the caller's list survives later stores.
    for (const auto& owned : m_owned) {
        if (owned.get() == current) {
            return owned;
        }
    }
    return {};
}

MarkerListSlot::Reading::Reading(MarkerListSlot& slot) : m_slot(slot), m_list(slot.m_current.load()) {
    for (;;) {
        m_slot.m_inUse.store(m_list);
        const MarkerList* again = m_slot.m_current.load();
        // Only a list that is still current after being announced is protected from the writer;
        // otherwise the newer one is announced and checked again.
        if (again == m_list) {
            return;
        }
        m_list = again;
    }
}

TimelineRenderer::TimelineRenderer(float rate, float speedRpm, float scale, float strength)
    : HapticRenderer(rate), m_speed(speedRpm), m_scale(scale), m_strength(strength), m_detent(rate, timelineShape()) {}

void TimelineRenderer::setPlayPosition(float position) {
    m_reported = position;
    // A counter instead of a flag makes posting the same position twice count as a new request.
    m_playRequests.set(m_playRequests.get() + 1);
}

void TimelineRenderer::applyPlayPosition() {
    const uint32_t requests = m_playRequests.get();
    if (requests == m_playApplied) {
        return;
    }
    // The request is used up even when its position is then ignored. From 12.00, a report of 12.04
    // changes nothing, while 12.10 moves the position there.
    m_playApplied = requests;
    const float reported = m_reported.get();
    if (std::isfinite(reported) && std::fabs(m_integrated - reported) > 0.05f) {
        m_integrated = reported;
    }
}

void TimelineRenderer::advance(float speed) {
    // Runs before the zero-speed return, so a posted position is taken over even when the timeline
    // stands still.
    applyPlayPosition();
    const float rpm = m_speed.get();
    if (rpm == 0.0f) {
        return;
    }
    // At 33.33 rpm and scale 1, a wheel turning at 0.5556 revolutions per second advances the
    // position by 1.0 per second: 60 / 33.33 is 1.8, times 0.5556.
    const float next = m_integrated + 60.0f / rpm * (period() * speed) * m_scale.get();
    if (std::isfinite(next)) {
        m_integrated = next;
    }
}

float TimelineRenderer::render(const HapticSample& sample) {
    const float gain = m_strength.get() * 5.5f;
    m_detent.setGains(gain, gain);
    // Must live until the loop ends, since its destructor withdraws the announcement that keeps
    // the list alive.
    const MarkerListSlot::Reading reading(m_markers);
    const MarkerList* markers = reading.list();
    if (markers == nullptr) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const float marker : *markers) {
        if (std::fabs(m_integrated - marker) < 0.03f) {
            HapticSample child = sample;
            // Maps marker - 0.03 to -1, the marker to 0 and marker + 0.03 to 1. Position 10.006
            // near marker 10 gives 0.2. Markers close together add up, hence the final clamp.
            child.position = (m_integrated - (marker - 0.03f)) * 33.333332f - 1.0f;
            sum += m_detent.update(child);
        }
    }
    return clampTo(sum, -1.0f, 1.0f);
}

// ------------------------------------------------------------------------------------------------------------

float KinematicGestureDetector::render(const HapticSample& sample) {
    // Edges come from previous(), which update() shifts, so calling render() directly would miss
    // them. Each ring keeps the last three samples of its kind.
    if (sample.touched && !previous().touched) {
        m_touchDowns[m_nextTouchDown] = sample;
        m_nextTouchDown = (m_nextTouchDown + 1) % m_touchDowns.size();
    } else if (!sample.touched && previous().touched) {
        m_releases[m_nextRelease] = sample;
        m_nextRelease = (m_nextRelease + 1) % m_releases.size();
    }
    return 0.0f;
}

AdmittanceInertiaRenderer::AdmittanceInertiaRenderer(float rate, const SpeedPIDParameters& parameters)
    : HapticRenderer(rate), m_parameters(parameters), m_pid(parameters) {}

float AdmittanceInertiaRenderer::render(const HapticSample& sample) {
    const float v = sample.velocity;
    const float s = std::fmin(std::fabs(2.0f * m_platterSpeed), 1.0f);
    const float k = clampTo(s + 0.3f, 0.0f, 1.0f);
    SpeedPIDParameters& pid = m_pid.parameters();
    // Starting from the unscaled block each time keeps the factor k from compounding. The integral
    // and previous error live in m_pid and are kept.
    pid = m_parameters;
    // Gains soften as the virtual platter slows: at speed 0.1, s is 0.2 and k is 0.5; from 0.35
    // upward they are full.
    pid.kp *= k;
    pid.kd *= k;
    const float h = clampTo(12.0f * s, 0.0f, 1.0f);
    // The platter loses 0.03% per sample, and up to 0.24% more as its speed falls from about 0.042
    // to 0, so it comes to rest instead of creeping.
    m_platterSpeed = m_platterSpeed * (1.0f - m_decay) * (1.0f + 8.0f * m_decay * (h - 1.0f));
    // Within 0.06 of the wheel speed the platter coasts on its own. Outside it, a faster wheel
    // pulls harder than a slower one: platter 0.5 and wheel 0.8 add 0.0075.
    if (std::fabs(v - m_platterSpeed) > m_threshold) {
        m_platterSpeed += (v - m_platterSpeed) * (v > m_platterSpeed ? m_gainFaster : m_gainSlower);
    }
    // Set last, because the copy above overwrote the target and the platter speed has changed
    // since.
    pid.target = m_platterSpeed;
    return clampTo(m_pid.update(v, period()), -1.0f, 1.0f);
}

// ------------------------------------------------------------------------------------------------------------

TurntableRenderer::TurntableRenderer(float rate, const HapticSettings& settings)
    : HapticRenderer(rate), m_settings(settings), m_detector(rate), m_timeline(rate, 33.333334f, 1.0f, 1.0f),
      m_inertia(rate, settings.inertia), m_admittance(rate, settings.admittance), m_speedFilter(settings.filter1, rate),
      m_velocityFilter(settings.filter2, rate), m_pidA(settings.pidA), m_pidB(settings.pidB) {}

void TurntableRenderer::releasePlatter() {
    m_throwMode = 2;
    m_admittance.setPlatterSpeed(m_targetSpeed.get());
}

float TurntableRenderer::render(const HapticSample& raw) {
    if (!m_settings.enabled) {
        return 0.0f;
    }
    m_detector.update(raw);
    HapticSample sample = raw;
    sample.velocity = m_velocityFilter.process(raw.velocity);
    m_measuredSpeed = m_speedFilter.process(raw.velocity);

    const float target = m_motorOn ? m_targetSpeed.get() : 0.0f;
    m_pidA.setTarget(target);
    m_pidB.setTarget(target);
    // Both controllers run on every sample, so a touch or release switches to one whose state
    // already follows the wheel.
    const float a = m_pidA.update(sample.velocity, period());
    const float b = m_pidB.update(sample.velocity, period());

    // Advancing first lets the markers be tested against this sample's position.
    m_timeline.advance(m_measuredSpeed);
    const float m = m_timeline.update(sample);

    float torque = 0.0f;
    if (m_motorOn) {
        torque = sample.touched ? a + m : b;
    } else if (sample.touched && m_timelineWhenStopped.get()) {
        torque = m;
    }

    const float i = m_inertia.update(sample);
    const float d = m_admittance.update(sample);

    // Tested before the switch, so a backward throw also takes over from a released platter. When
    // a mode ends below, its torque is still used for this one sample.
    if (m_detector.backwardThrow()) {
        m_throwMode = 1;
    }
    switch (m_throwMode.get()) {
    case 1:
        torque = i;
        if (m_detector.backwardSpinOver()) {
            m_throwMode = 0;
        }
        break;
    case 2:
        torque = d;
        if (m_detector.touchedOrReversing() || m_admittance.platterSpeed() < 0.03f) {
            m_throwMode = 0;
        }
        break;
    default:
        break;
    }
    return clampTo(torque, -1.0f, 1.0f);
}

// ------------------------------------------------------------------------------------------------------------

JogRenderer::JogRenderer(float rate, const HapticSettings& settings)
    : HapticRenderer(rate), m_settings(settings), m_detector(rate), m_ticks(rate),
      m_timeline(rate, 60.0f, 1.0f, 0.5555556f), m_inertia(rate), m_damping(rate),
      m_velocityFilter(settings.filter2, rate) {}

float JogRenderer::render(const HapticSample& raw) {
    if (!m_settings.enabled) {
        return 0.0f;
    }
    m_detector.update(raw);
    HapticSample sample = raw;
    sample.velocity = m_velocityFilter.process(raw.velocity);
    m_filteredVelocity = sample.velocity;

    float torque = 0.0f;
    if (m_tensionAdjust.get()) {
        // Velocity times period is the turn made in this sample, so one full forward turn adds 0.5
        // and the whole range takes about 2.4 turns.
        const float c = m_damping.coefficient() + sample.velocity * period() * 0.5f;
        // Needed because clampTo lets NaN through, which would then stick in the coefficient.
        if (std::isfinite(c)) {
            m_damping.setCoefficient(clampTo(c, kTensionMinimum, kTensionMaximum));
        }
    } else {
        const float t = m_ticks.update(sample);
        m_timeline.advance(sample.velocity);
        const float m = m_timeline.update(sample);
        if (m_detector.backwardThrow()) {
            m_throwState = 1;
        } else if (m_detector.forwardThrow()) {
            // A forward throw silences the ticks until the wheel nearly stops or is touched.
            m_throwState = 2;
        } else if (m_detector.backwardSpinOver() && m_detector.stoppedOrTouched()) {
            m_throwState = 0;
        }
        const bool timelineWhenTouched = m_timelineWhenTouched.get();
        if (sample.touched) {
            torque = timelineWhenTouched ? m : 0.0f;
        } else if (m_motorOn) {
            torque = m_throwState.get() == 2 ? 0.0f : t;
        }
    }
    // Added while adjusting too, so the new tension is felt as it changes.
    torque += m_damping.update(sample);
    const float inertia = m_inertia.update(sample);
    if (m_throwState.get() == 1) {
        // Replaces the whole sum, damping included, during a backward throw.
        torque = inertia;
    }
    return clampTo(torque, -1.0f, 1.0f);
}

// ------------------------------------------------------------------------------------------------------------

HapticDriveJogWheelRenderer::HapticDriveJogWheelRenderer(float rate, const HapticSettings& settings)
    : HapticRenderer(rate), m_enabled(settings.enabled), m_turntable(rate, settings), m_jog(rate, settings) {}

void HapticDriveJogWheelRenderer::applyRequests() {
    const bool on = m_motorOnRequest.get();
    if (on != m_motorOn) {
        m_motorOn = on;
        m_jog.setMotorOn(on);
        m_turntable.setMotorOn(on);
        m_jog.setThrowState(0);
        m_turntable.setThrowMode(0);
    }
    // Handled after the motor change, whose reset to mode 0 would otherwise cancel a release
    // posted at the same time. Several releases between two renders act as one.
    const uint32_t releases = m_releaseRequests.get();
    if (releases != m_releasesApplied) {
        m_releasesApplied = releases;
        m_turntable.releasePlatter();
    }
}

float HapticDriveJogWheelRenderer::render(const HapticSample& sample) {
    // Comes before the enabled check, so requests are also taken while output is off.
    applyRequests();
    if (!m_enabled.get()) {
        return 0.0f;
    }
    // Both branches run whatever the mode, so a mode switch finds current filters and timeline
    // positions.
    const float jog = m_jog.update(sample);
    const float turntable = m_turntable.update(sample);
    switch (m_mode.get()) {
    case Jog:
        return jog;
    case Turntable:
        return turntable;
    default:
        return 0.0f;
    }
}

} // namespace OV::QHL2

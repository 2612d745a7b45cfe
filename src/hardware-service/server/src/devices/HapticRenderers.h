#pragma once

// The haptic renderer tree of one motorised jog wheel. Every renderer turns a wheel-motion sample into a motor
// torque in -1..1 (positive turns the wheel forward); parents run their children through update().
//
// Threads: render() and everything it touches run on the device's input thread only. The values request threads
// may change while reports run (modes, flags, speeds, counts, the tension, marker lists) are atomics read once per
// report; marker lists are swapped as whole immutable lists. Changes that must touch the input thread's state
// (a play position, motor on/off, a released platter) are posted and applied by the next render.

#include "devices/HapticBuildingBlocks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::QHL2 {

// A value written by request threads and read by the input thread; each read and write is one relaxed atomic.
template <class T> class SharedValue {
public:
    SharedValue(T value = T{}) : m_value(value) {}
    T get() const { return m_value.load(std::memory_order_relaxed); }
    void set(T value) { m_value.store(value, std::memory_order_relaxed); }
    operator T() const { return get(); }
    SharedValue& operator=(T value) {
        set(value);
        return *this;
    }

private:
    std::atomic<T> m_value;
};

struct HapticSample {
    uint32_t timestamp = 0;    // device ticks of 10 ns
    uint32_t rawPosition = 0;  // 0-2879
    float position = 0.0f;     // revolutions, 0 to below 1
    float velocity = 0.0f;     // revolutions per second
    float acceleration = 0.0f; // revolutions per second squared
    bool touched = false;
};

class HapticRenderer {
public:
    explicit HapticRenderer(float rate) : m_period(1.0f / rate), m_rate(rate) {}
    virtual ~HapticRenderer() = default;
    HapticRenderer(const HapticRenderer&) = delete;
    HapticRenderer& operator=(const HapticRenderer&) = delete;

    virtual float render(const HapticSample& sample) = 0;

    // The parent's step for this child: current to previous, the new sample in, render, keep the output.
    float update(const HapticSample& sample) {
        m_previous = m_current;
        m_current = sample;
        m_output = render(sample);
        return m_output;
    }

    float output() const { return m_output; }
    const HapticSample& current() const { return m_current; }
    const HapticSample& previous() const { return m_previous; }
    float period() const { return m_period; }
    float rate() const { return m_rate; }

private:
    float m_output = 0.0f;
    HapticSample m_current;
    HapticSample m_previous;
    float m_period;
    float m_rate;
};

struct HapticSettings {
    SpeedPIDParameters pidA;       // turntable, wheel touched
    SpeedPIDParameters pidB;       // turntable, wheel free
    FilterSettings filter1;        // measured turntable speed
    FilterSettings filter2;        // velocity handed to the renderers
    FilterSettings filter3;        // unused
    SpeedPIDParameters admittance; // the admittance renderer's parameter block
    float inertia = 0.08f;         // the turntable's inertia
    bool enabled = true;

    static HapticSettings defaults();
};

class InertiaRenderer : public HapticRenderer {
public:
    explicit InertiaRenderer(float rate, float inertia = 0.08f);
    float render(const HapticSample& sample) override;
    void setInertia(float inertia) { m_inertia = inertia; }

private:
    float m_inertia;
    float m_smoothedInertia = 0.0f;
    LowPassFilter m_filter;
};

class DampingRenderer : public HapticRenderer {
public:
    using HapticRenderer::HapticRenderer;
    float render(const HapticSample& sample) override;
    float coefficient() const { return m_coefficient; }
    void setCoefficient(float c) { m_coefficient = c; }

private:
    SharedValue<float> m_coefficient{0.0f};
    float m_smoothed = 0.0f;
};

using PostShaping = float (*)(float);

class DetentRenderer : public HapticRenderer {
public:
    struct Shape {
        float window = 0.1f;
        ResponseCurve c1;
        ResponseCurve c2;
        float g1 = 0.1f;
        float g2 = 1.0f;
        PostShaping post = nullptr;
    };
    static Shape defaultShape();

    explicit DetentRenderer(float rate) : DetentRenderer(rate, defaultShape()) {}
    DetentRenderer(float rate, Shape shape) : HapticRenderer(rate), m_shape(shape) {}
    float render(const HapticSample& sample) override;

    void setGains(float g1, float g2) {
        m_shape.g1 = g1;
        m_shape.g2 = g2;
    }
    void setG2(float g2) { m_shape.g2 = g2; }
    float g2() const { return m_shape.g2; }
    // 0: the second curve both ways, 1: only turning forward, 2: only turning backward.
    void setDirectionMode(int mode) { m_directionMode = mode; }

private:
    Shape m_shape;
    int m_directionMode = 0;
};

class TicksRenderer : public HapticRenderer {
public:
    explicit TicksRenderer(float rate);
    float render(const HapticSample& sample) override;
    void setCount(uint32_t count) { m_count = count; }
    uint32_t count() const { return m_count; }
    const DetentRenderer& detent() const { return m_detent; }

private:
    SharedValue<uint32_t> m_count{0};
    DetentRenderer m_detent;
};

// Marker positions in revolutions, replaced as a whole.
using MarkerList = std::vector<float>;

// One immutable marker list that request threads replace while the input thread reads it. The reader announces
// the list it is about to read (a single hazard pointer) and reads it without a lock; a writer frees only lists that
// are neither current nor announced. Readers must not overlap one another (the input thread, or callers holding
// the device's dispatch lock).
class MarkerListSlot {
public:
    MarkerListSlot() = default;
    MarkerListSlot(const MarkerListSlot&) = delete;
    MarkerListSlot& operator=(const MarkerListSlot&) = delete;

    void store(std::shared_ptr<const MarkerList> list);
    // The current list (may be empty), for request threads and tests.
    std::shared_ptr<const MarkerList> load() const;

    // Reader side: the list stays valid until the Reading is gone.
    class Reading {
    public:
        explicit Reading(MarkerListSlot& slot);
        ~Reading() { m_slot.m_inUse.store(nullptr); }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        const MarkerList* list() const { return m_list; }

    private:
        MarkerListSlot& m_slot;
        const MarkerList* m_list;
    };

private:
    std::atomic<const MarkerList*> m_current{nullptr};
    std::atomic<const MarkerList*> m_inUse{nullptr};
    mutable std::mutex m_writerMutex;
    std::vector<std::shared_ptr<const MarkerList>> m_owned; // under m_writerMutex
};

class TimelineRenderer : public HapticRenderer {
public:
    TimelineRenderer(float rate, float speedRpm, float scale, float strength);
    float render(const HapticSample& sample) override;

    // Moves the integrated position by the revolutions the wheel turned at `speed` over one period, in the
    // timeline's scale. A speed of 0 moves nothing; a step that would leave the finite range is dropped.
    void advance(float speed);
    float integratedPosition() const { return m_integrated; }

    void setSpeed(float rpm) { m_speed = rpm; }
    float speed() const { return m_speed; }
    void setScale(float scale) { m_scale = scale; }
    float scale() const { return m_scale; }
    void setStrength(float strength) { m_strength = strength; }
    float strength() const { return m_strength; }
    void setStoredFlag(bool on) { m_stored = on; }
    bool storedFlag() const { return m_stored; }
    void setMarkers(std::shared_ptr<const MarkerList> markers) { m_markers.store(std::move(markers)); }
    std::shared_ptr<const MarkerList> markers() const { return m_markers.load(); }
    // Posts the play position: the next advance moves the integrated position there when it differs by more
    // than 0.05.
    void setPlayPosition(float position);
    float reportedPosition() const { return m_reported; }

private:
    void applyPlayPosition();

    SharedValue<float> m_speed;
    SharedValue<float> m_scale;
    SharedValue<bool> m_stored{false};
    SharedValue<float> m_reported{0.0f};
    SharedValue<uint32_t> m_playRequests{0};
    uint32_t m_playApplied = 0;
    MarkerListSlot m_markers;
    float m_integrated = 0.0f;
    SharedValue<float> m_strength;
    DetentRenderer m_detent;
};

// Watches touches and releases; answers the throw and spin tests on its current sample. Renders no torque.
class KinematicGestureDetector : public HapticRenderer {
public:
    using HapticRenderer::HapticRenderer;
    float render(const HapticSample& sample) override;

    bool released() const { return !current().touched && previous().touched; }
    bool backwardThrow() const { return released() && current().velocity < -2.5f; }
    bool forwardThrow() const { return released() && current().velocity > 1.0f; }
    bool backwardSpinOver() const {
        return current().velocity > -0.15f || (current().touched && current().acceleration > 4.5f);
    }
    bool stoppedOrTouched() const { return current().velocity < 0.001f || current().touched; }
    bool touchedOrReversing() const { return current().touched || current().velocity < -0.002f; }

private:
    std::array<HapticSample, 3> m_touchDowns{};
    std::array<HapticSample, 3> m_releases{};
    size_t m_nextTouchDown = 0;
    size_t m_nextRelease = 0;
};

class AdmittanceInertiaRenderer : public HapticRenderer {
public:
    AdmittanceInertiaRenderer(float rate, const SpeedPIDParameters& parameters);
    float render(const HapticSample& sample) override;
    float platterSpeed() const { return m_platterSpeed; }
    void setPlatterSpeed(float speed) { m_platterSpeed = speed; }

private:
    float m_platterSpeed = 0.0f; // W
    float m_decay = 0.0003f;
    float m_gainFaster = 0.025f;
    float m_gainSlower = 0.01f;
    float m_threshold = 0.06f;
    SpeedPIDParameters m_parameters;
    SpeedPID m_pid;
};

class TurntableRenderer : public HapticRenderer {
public:
    TurntableRenderer(float rate, const HapticSettings& settings);
    float render(const HapticSample& sample) override;

    void setMotorOn(bool on) { m_motorOn = on; }
    bool motorOn() const { return m_motorOn; }
    int throwMode() const { return m_throwMode.get(); }
    void setThrowMode(int mode) { m_throwMode = mode; }
    float measuredSpeed() const { return m_measuredSpeed; }
    float nominalSpeed() const { return m_nominalSpeed; }
    void setNominalSpeed(float speed) { m_nominalSpeed = speed; }
    float targetSpeed() const { return m_targetSpeed; }
    void setTargetSpeed(float speed) { m_targetSpeed = speed; }
    void setTimelineWhenStopped(bool on) { m_timelineWhenStopped = on; }
    // Throw mode 2, the virtual platter running at the target speed.
    void releasePlatter();
    TimelineRenderer& timeline() { return m_timeline; }
    const AdmittanceInertiaRenderer& admittance() const { return m_admittance; }

private:
    HapticSettings m_settings;
    KinematicGestureDetector m_detector;
    bool m_motorOn = false;
    float m_measuredSpeed = 0.0f;
    SharedValue<float> m_nominalSpeed{0.5555556f};
    SharedValue<float> m_targetSpeed{0.5555556f};
    TimelineRenderer m_timeline;
    SharedValue<bool> m_timelineWhenStopped{false};
    InertiaRenderer m_inertia;
    AdmittanceInertiaRenderer m_admittance;
    SharedValue<int> m_throwMode{0};
    LowPassFilter m_speedFilter;    // filter 1
    LowPassFilter m_velocityFilter; // filter 2
    SpeedPID m_pidA;
    SpeedPID m_pidB;
};

class JogRenderer : public HapticRenderer {
public:
    JogRenderer(float rate, const HapticSettings& settings);
    float render(const HapticSample& sample) override;

    void setMotorOn(bool on) { m_motorOn = on; }
    bool motorOn() const { return m_motorOn; }
    int throwState() const { return m_throwState.get(); }
    void setThrowState(int state) { m_throwState = state; }
    float filteredVelocity() const { return m_filteredVelocity; }
    void setTimelineWhenTouched(bool on) { m_timelineWhenTouched = on; }
    void setTensionAdjust(bool on) { m_tensionAdjust = on; }
    bool tensionAdjust() const { return m_tensionAdjust; }
    TicksRenderer& ticks() { return m_ticks; }
    TimelineRenderer& timeline() { return m_timeline; }
    DampingRenderer& damping() { return m_damping; }
    const DampingRenderer& damping() const { return m_damping; }

private:
    HapticSettings m_settings;
    KinematicGestureDetector m_detector;
    bool m_motorOn = false;
    TicksRenderer m_ticks;
    TimelineRenderer m_timeline;
    SharedValue<bool> m_timelineWhenTouched{false};
    InertiaRenderer m_inertia;
    DampingRenderer m_damping;
    SharedValue<bool> m_tensionAdjust{false};
    SharedValue<int> m_throwState{0};
    LowPassFilter m_velocityFilter; // filter 2
    float m_filteredVelocity = 0.0f;
};

class HapticDriveJogWheelRenderer : public HapticRenderer {
public:
    enum Mode : int { Off = 0, Jog = 1, Turntable = 2 };

    HapticDriveJogWheelRenderer(float rate, const HapticSettings& settings = HapticSettings::defaults());
    float render(const HapticSample& sample) override;

    void setMode(int mode) { m_mode = (mode == Jog || mode == Turntable) ? mode : Off; }
    int mode() const { return m_mode; }
    void setEnabled(bool on) { m_enabled = on; }
    // Posts motor on or off: when it changes, the next render switches both children and sets their throw
    // states back to 0.
    void setMotorOn(bool on) { m_motorOnRequest = on; }
    bool motorOn() const { return m_motorOnRequest; }
    // Posts a platter release for the turntable (throw mode 2 at the target speed), applied by the next render.
    void releasePlatter() { m_releaseRequests.set(m_releaseRequests.get() + 1); }

    JogRenderer& jog() { return m_jog; }
    const JogRenderer& jog() const { return m_jog; }
    TurntableRenderer& turntable() { return m_turntable; }
    const TurntableRenderer& turntable() const { return m_turntable; }

    // Applies posted changes without rendering (also done at the start of every render).
    void applyRequests();

private:
    SharedValue<bool> m_enabled;
    SharedValue<bool> m_motorOnRequest{false};
    bool m_motorOn = false;
    SharedValue<uint32_t> m_releaseRequests{0};
    uint32_t m_releasesApplied = 0;
    SharedValue<int> m_mode{Off};
    TurntableRenderer m_turntable;
    JogRenderer m_jog;
};

} // namespace OV::QHL2

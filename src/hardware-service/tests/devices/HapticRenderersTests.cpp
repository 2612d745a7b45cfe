#include "devices/HapticRenderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {
namespace {

constexpr float kRate = 500.0f;

// ------------------------------------------------------------------------------------------------------------
// Low-pass filter

TEST(TangentSeries, FollowsTanUpToTheSeventhOrder) {
    for (const double cutoff : {1.0, 10.0, 20.0, 40.0, 60.0}) {
        const double a = std::numbers::pi * cutoff / kRate;
        // The first left-out term is 17 a^7 / 315.
        EXPECT_NEAR(tangentSeries(float(a)), std::tan(a), 0.06 * std::pow(a, 7) + 1e-6) << cutoff << " Hz";
    }
}

// The same filter in double precision with the library tangent.
class ReferenceFilter {
public:
    ReferenceFilter(double cutoff, double rate) {
        const double g = std::tan(std::numbers::pi * cutoff / rate);
        m_a1 = 1.0 / (1.0 + g * (g + std::sqrt(2.0)));
        m_a2 = g * m_a1;
        m_a3 = g * m_a2;
    }
    double process(double x) {
        const double e = x - m_s2;
        const double bp = m_a1 * m_s1 + m_a2 * e;
        const double lp = m_s2 + m_a2 * m_s1 + m_a3 * e;
        m_s1 = 2 * bp - m_s1;
        m_s2 = 2 * lp - m_s2;
        return lp;
    }

private:
    double m_a1, m_a2, m_a3, m_s1 = 0, m_s2 = 0;
};

TEST(LowPassFilter, MatchesADoublePrecisionFilterOnAStepAndASine) {
    for (const float cutoff : {10.0f, 20.0f, 40.0f}) {
        FilterSettings settings;
        settings.enabled = true;
        settings.cutoff.cutoff = cutoff;
        LowPassFilter filter(settings, kRate);
        ReferenceFilter reference(cutoff, kRate);
        double worst = 0;
        for (int i = 0; i < 1000; ++i) {
            const double x = (i < 500 ? 1.0 : 0.0) + 0.5 * std::sin(i * 0.3);
            worst = std::max(worst, std::fabs(filter.process(float(x)) - reference.process(x)));
        }
        EXPECT_LT(worst, 1e-4) << cutoff << " Hz";
    }
}

TEST(LowPassFilter, SettlesOnADirectValueAndPassesThroughWhenDisabled) {
    FilterSettings settings;
    settings.enabled = true;
    settings.cutoff.cutoff = 20.0f;
    LowPassFilter filter(settings, kRate);
    float y = 0;
    for (int i = 0; i < 500; ++i) {
        y = filter.process(3.0f);
    }
    EXPECT_NEAR(y, 3.0f, 1e-4);
    settings.enabled = false;
    LowPassFilter off(settings, kRate);
    EXPECT_EQ(off.process(-7.25f), -7.25f);
}

TEST(FilterCutoff, FixedLinearLogarithmicAndLimited) {
    struct Case {
        const char* name;
        FilterCutoff cutoff;
        float expected;
    };
    using M = FilterCutoff::Mapping;
    const Case cases[] = {
        {"fixed", {M::Fixed, 40.0f, 0, 0, 0, 0.5f}, 40.0f},
        {"linear half", {M::Linear, 0, 10.0f, 110.0f, 1.0f, 0.5f}, 60.0f},
        {"logarithmic half", {M::Logarithmic, 0, 10.0f, 1000.0f, 1.0f, 0.5f}, 100.0f},
        {"above 1000 Hz", {M::Linear, 0, 10.0f, 5000.0f, 1.0f, 1.0f}, 1000.0f},
        {"below the minimum", {M::Linear, 0, 0.0f, 100.0f, 5.0f, 0.0f}, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.cutoff.resolve(), c.expected, 1e-3f) << c.name;
    }
}

// ------------------------------------------------------------------------------------------------------------
// Speed PID

TEST(SpeedPID, StepsMatchTheFormulaWithLimits) {
    const SpeedPIDParameters p{.target = 0.5f,
                               .kp = 2.7f,
                               .ki = 50.0f,
                               .integralLimit = 0.05f,
                               .kd = 0.007f,
                               .kff = 0.086396f,
                               .kfr = 0.026215f,
                               .outputLimit = 0.2f};
    SpeedPID pid(p);
    const double dt = 0.002;
    double previous = 0, integral = 0;
    const double measured[] = {0.0, 0.1, 0.45, 0.5, 0.9, -0.2};
    for (const double x : measured) {
        const double e = p.target - x;
        integral =
            std::clamp(integral + (previous + e) / 2 * dt * p.ki, -double(p.integralLimit), double(p.integralLimit));
        const double feedForward = p.target * p.kff + p.kfr;
        const double derivative = p.kd / dt * (e - previous);
        const double expected =
            std::clamp(p.kp * e + integral + derivative + feedForward, -double(p.outputLimit), double(p.outputLimit));
        previous = e;
        EXPECT_NEAR(pid.update(float(x), float(dt)), expected, 1e-5) << "measured " << x;
        EXPECT_NEAR(pid.integral(), integral, 1e-6);
    }
}

TEST(SpeedPID, FeedForwardIsZeroAtTargetZeroAndSignedOtherwise) {
    SpeedPIDParameters p;
    p.kff = 0.1f;
    p.kfr = 0.05f;
    p.outputLimit = 10.0f;
    struct Case {
        float target;
        float expected; // with the wheel at the target: the feed-forward alone
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{2.0f, 0.25f}, Case{-2.0f, -0.25f}}) {
        p.target = c.target;
        SpeedPID pid(p);
        EXPECT_NEAR(pid.update(c.target, 0.002f), c.expected, 1e-6) << c.target;
    }
}

// ------------------------------------------------------------------------------------------------------------
// Response curves

TEST(ResponseCurve, TooFewPointsEndsAndInterpolation) {
    const ResponseCurve empty;
    const ResponseCurve single{{0.0f, 5.0f}};
    const ResponseCurve curve{{-1, 0}, {-0.5f, 2}, {0.5f, -2}, {1, 1}};
    struct Case {
        const char* name;
        const ResponseCurve& curve;
        float x;
        float y;
    };
    const Case cases[] = {
        {"no points", empty, 0.3f, 0.0f},        {"one point", single, 0.0f, 0.0f},
        {"below the first", curve, -3.0f, 0.0f}, {"above the last", curve, 9.0f, 1.0f},
        {"on a point", curve, -0.5f, 2.0f},      {"between", curve, 0.0f, 0.0f},
        {"quarter way", curve, -0.75f, 1.0f},    {"last span", curve, 0.75f, -0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve(c.x), c.y, 1e-6f) << c.name;
    }
}

// ------------------------------------------------------------------------------------------------------------
// Detents

HapticSample at(float position, float velocity) {
    HapticSample s;
    s.position = position;
    s.velocity = velocity;
    return s;
}

// G1 C1(d) s - G2 C2(d) s with the default curves, d = position / window.
float defaultDetent(float position, float velocity, float window, bool second) {
    const auto shape = DetentRenderer::defaultShape();
    const float d = position / window;
    const float s = std::fabs(velocity) >= 0.08f ? velocity : 0.0f;
    return std::clamp(shape.g1 * shape.c1(d) * s - (second ? shape.g2 * shape.c2(d) * s : 0.0f), -1.0f, 1.0f);
}

TEST(DetentRenderer, WindowSpeedFloorAndDirectionModes) {
    struct Case {
        const char* name;
        int mode;
        float position;
        float velocity;
        float window; // the window the torque is computed with; 0: no torque
        bool second;
    };
    const Case cases[] = {
        {"inside the window", 0, 0.03f, 0.5f, 0.1f, true},  {"outside the window", 0, 0.15f, 0.5f, 0.0f, true},
        {"fast: window 1", 0, 0.15f, 1.5f, 1.0f, true},     {"fast: beyond 1", 0, 1.2f, 1.5f, 0.0f, true},
        {"too slow", 0, 0.03f, 0.05f, 0.1f, true},          {"mode 1 forward", 1, -0.04f, 0.5f, 0.1f, true},
        {"mode 1 backward", 1, -0.04f, -0.5f, 0.1f, false}, {"mode 2 forward", 2, 0.04f, 0.5f, 0.1f, false},
        {"mode 2 backward", 2, 0.04f, -0.5f, 0.1f, true},
    };
    for (const Case& c : cases) {
        DetentRenderer detent(kRate);
        detent.setDirectionMode(c.mode);
        const float expected = c.window == 0 ? 0.0f : defaultDetent(c.position, c.velocity, c.window, c.second);
        EXPECT_NEAR(detent.update(at(c.position, c.velocity)), expected, 1e-6f) << c.name;
    }
    DetentRenderer detent(kRate);
    EXPECT_NE(detent.update(at(0.03f, 0.5f)), 0.0f) << "the inside case gives a torque at all";
}

TEST(TicksRenderer, OffAtZeroAndSecondGainByCount) {
    TicksRenderer ticks(kRate);
    EXPECT_EQ(ticks.update(at(0.3f, 0.5f)), 0.0f);
    struct Case {
        uint32_t count;
        float g2;
    };
    for (const Case c : {Case{16, 3.0f}, Case{15, 2.5f}, Case{64, 3.0f}, Case{1, 2.5f}}) {
        ticks.setCount(c.count);
        ticks.update(at(0.01f, 0.5f));
        EXPECT_EQ(ticks.detent().g2(), c.g2) << c.count << " ticks";
    }
}

TEST(TicksRenderer, ChildSeesThePositionWithinOneTick) {
    // 4 ticks: 0.30 is 0.05 into the second tick, which the child sees as 0.2 - 0.5 = -0.3.
    TicksRenderer ticks(kRate);
    ticks.setCount(4);
    ticks.update(at(0.30f, 0.5f));
    EXPECT_NEAR(ticks.detent().current().position, -0.3f, 1e-5f);
}

// ------------------------------------------------------------------------------------------------------------
// Timeline markers

TEST(TimelineRenderer, MarkerDistanceAgainstSpeed) {
    struct Case {
        const char* name;
        float distance;
        float velocity;
        bool torque;
    };
    const Case cases[] = {
        {"0.005 at 0.5 rev/s", 0.005f, 0.5f, true}, {"0.02 at 0.5 rev/s", 0.02f, 0.5f, false},
        {"0.02 at 1.5 rev/s", 0.02f, 1.5f, true},   {"0.03 at 0.5 rev/s", 0.03f, 0.5f, false},
        {"0.03 at 1.5 rev/s", 0.03f, 1.5f, false},  {"-0.005 at 0.5 rev/s", -0.005f, 0.5f, true},
        {"0.05 at 1.5 rev/s", 0.05f, 1.5f, false},
    };
    for (const Case& c : cases) {
        TimelineRenderer timeline(kRate, 60.0f, 1.0f, 1.0f);
        timeline.setMarkers(std::make_shared<const MarkerList>(MarkerList{c.distance}));
        const float torque = timeline.update(at(0.0f, c.velocity));
        EXPECT_EQ(torque != 0.0f, c.torque) << c.name << ": " << torque;
        EXPECT_LE(std::fabs(torque), 1.0f);
    }
}

TEST(TimelineRenderer, IntegrationScalePlayPositionAndSpeedZero) {
    TimelineRenderer timeline(kRate, 30.0f, 2.0f, 1.0f);
    timeline.advance(1.0f);
    // 60 / 30 x (0.002 x 1) x 2
    EXPECT_NEAR(timeline.integratedPosition(), 0.008f, 1e-7f);
    timeline.setPlayPosition(0.04f);
    timeline.advance(0.0f);
    EXPECT_NEAR(timeline.integratedPosition(), 0.008f, 1e-7f) << "within 0.05: kept";
    timeline.setPlayPosition(0.5f);
    timeline.advance(0.0f);
    EXPECT_EQ(timeline.integratedPosition(), 0.5f);
    timeline.setSpeed(0.0f);
    timeline.advance(1.0f);
    EXPECT_EQ(timeline.integratedPosition(), 0.5f) << "speed 0 does not integrate";
    timeline.setPlayPosition(2.0f);
    timeline.advance(1.0f);
    EXPECT_EQ(timeline.integratedPosition(), 2.0f) << "the play position still resets it";
    timeline.setSpeed(1e-38f);
    for (int i = 0; i < 10; ++i) {
        timeline.advance(3e38f);
    }
    EXPECT_TRUE(std::isfinite(timeline.integratedPosition()));
}

// ------------------------------------------------------------------------------------------------------------
// Inertia, damping, gestures

TEST(InertiaAndDamping, SmoothedCoefficientsAndLimits) {
    InertiaRenderer inertia(kRate, 0.08f);
    DampingRenderer damping(kRate);
    damping.setCoefficient(1.0f);
    HapticSample s = at(0, 2.0f);
    s.acceleration = 100.0f;
    float js = 0, cs = 0;
    LowPassFilter lp({true, {}}, kRate);
    lp.configure({true, {FilterCutoff::Mapping::Fixed, 10.0f}}, kRate);
    for (int i = 0; i < 3; ++i) {
        js += (0.08f - js) * 0.02f;
        cs += (1.0f - cs) * 0.02f;
        EXPECT_NEAR(inertia.update(s), std::clamp(-js * lp.process(100.0f), -0.4f, 0.4f), 1e-6f);
        EXPECT_NEAR(damping.update(s), -cs * 2.0f, 1e-6f);
    }
    for (int i = 0; i < 1000; ++i) {
        inertia.update(s);
        damping.update(s);
    }
    EXPECT_EQ(inertia.output(), -0.4f);
    EXPECT_EQ(damping.output(), -1.0f);
}

TEST(KinematicGestureDetector, ThrowsAndSpins) {
    struct Step {
        bool touched;
        float velocity;
        float acceleration;
    };
    struct Case {
        const char* name;
        Step before;
        Step now;
        bool backwardThrow, forwardThrow, spinOver, stoppedOrTouched, touchedOrReversing;
    };
    const Case cases[] = {
        {"released backwards fast", {true, -3, 0}, {false, -3, 0}, true, false, false, true, true},
        {"released forwards fast", {true, 2, 0}, {false, 2, 0}, false, true, true, false, false},
        {"free backwards", {false, -3, 0}, {false, -3, 0}, false, false, false, true, true},
        {"touched braking", {true, -3, 0}, {true, -1, 5}, false, false, true, true, true},
        {"slow backwards", {false, -0.1f, 0}, {false, -0.1f, 0}, false, false, true, true, true},
        {"free forwards slowly", {false, 0.5f, 0}, {false, 0.5f, 0}, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        KinematicGestureDetector detector(kRate);
        for (const Step& step : {c.before, c.now}) {
            HapticSample s = at(0, step.velocity);
            s.touched = step.touched;
            s.acceleration = step.acceleration;
            EXPECT_EQ(detector.update(s), 0.0f);
        }
        EXPECT_EQ(detector.backwardThrow(), c.backwardThrow) << c.name;
        EXPECT_EQ(detector.forwardThrow(), c.forwardThrow) << c.name;
        EXPECT_EQ(detector.backwardSpinOver(), c.spinOver) << c.name;
        EXPECT_EQ(detector.stoppedOrTouched(), c.stoppedOrTouched) << c.name;
        EXPECT_EQ(detector.touchedOrReversing(), c.touchedOrReversing) << c.name;
    }
}

// ------------------------------------------------------------------------------------------------------------
// Turntable and drive

TEST(TurntableRenderer, ReleasedPlatterCoastsUntilTouched) {
    TurntableRenderer turntable(kRate, HapticSettings::defaults());
    turntable.setMotorOn(true);
    turntable.releasePlatter();
    EXPECT_EQ(turntable.throwMode(), 2);
    HapticSample s = at(0, 0.5555556f);
    for (int i = 0; i < 10; ++i) {
        turntable.update(s);
    }
    EXPECT_EQ(turntable.throwMode(), 2);
    EXPECT_GT(turntable.admittance().platterSpeed(), 0.03f);
    s.touched = true;
    turntable.update(s);
    EXPECT_EQ(turntable.throwMode(), 0);
}

TEST(TurntableRenderer, MotorOnDrivesTowardsTheTargetMotorOffIsFree) {
    TurntableRenderer turntable(kRate, HapticSettings::defaults());
    EXPECT_EQ(turntable.update(at(0, 0)), 0.0f) << "motor off, free";
    turntable.setMotorOn(true);
    EXPECT_GT(turntable.update(at(0, 0)), 0.0f) << "a stopped platter is pushed forward";
    EXPECT_LE(turntable.update(at(0, 0)), 1.0f);
}

TEST(HapticDriveJogWheelRenderer, ModeChoosesTheChildAndDisabledRunsNone) {
    HapticDriveJogWheelRenderer drive(kRate);
    drive.setMotorOn(true);
    const HapticSample still = at(0, 0);
    EXPECT_EQ(drive.update(still), 0.0f) << "off";
    drive.setMode(HapticDriveJogWheelRenderer::Turntable);
    EXPECT_GT(drive.update(still), 0.0f);
    EXPECT_EQ(drive.output(), drive.turntable().output());
    drive.setMode(7);
    EXPECT_EQ(drive.mode(), HapticDriveJogWheelRenderer::Off);
    HapticSettings settings = HapticSettings::defaults();
    settings.enabled = false;
    HapticDriveJogWheelRenderer disabled(kRate, settings);
    disabled.setMode(HapticDriveJogWheelRenderer::Turntable);
    disabled.setMotorOn(true);
    EXPECT_EQ(disabled.update(still), 0.0f);
    EXPECT_EQ(disabled.turntable().current().timestamp, 0u);
    HapticSample later = still;
    later.timestamp = 5;
    disabled.update(later);
    EXPECT_EQ(disabled.turntable().current().timestamp, 0u) << "the children are not run";
}

TEST(HapticDriveJogWheelRenderer, SwitchingTheMotorClearsThrows) {
    HapticDriveJogWheelRenderer drive(kRate);
    drive.turntable().setThrowMode(2);
    drive.jog().setThrowState(1);
    drive.setMotorOn(true);
    drive.applyRequests();
    EXPECT_TRUE(drive.jog().motorOn());
    EXPECT_TRUE(drive.turntable().motorOn());
    EXPECT_EQ(drive.turntable().throwMode(), 0);
    EXPECT_EQ(drive.jog().throwState(), 0);
    drive.jog().setThrowState(2);
    drive.setMotorOn(true);
    drive.applyRequests();
    EXPECT_EQ(drive.jog().throwState(), 2) << "unchanged: nothing reset";
}

} // namespace
} // namespace OV::QHL2::Testing

namespace OV::QHL2::Testing {
namespace {

TEST(MarkerListSlot, AListBeingReadOutlivesItsReplacement) {
    MarkerListSlot slot;
    auto first = std::make_shared<const MarkerList>(MarkerList{0.1f, 0.2f});
    const std::weak_ptr<const MarkerList> watch = first;
    slot.store(std::move(first));
    {
        const MarkerListSlot::Reading reading(slot);
        ASSERT_NE(reading.list(), nullptr);
        slot.store(std::make_shared<const MarkerList>(MarkerList{0.5f}));
        EXPECT_FALSE(watch.expired()) << "still being read";
        EXPECT_EQ(*reading.list(), (MarkerList{0.1f, 0.2f}));
        EXPECT_EQ(*slot.load(), MarkerList{0.5f});
    }
    slot.store(std::make_shared<const MarkerList>());
    EXPECT_TRUE(watch.expired()) << "freed by the next replacement once no longer read";
    const MarkerListSlot::Reading reading(slot);
    EXPECT_TRUE(reading.list()->empty());
}

} // namespace
} // namespace OV::QHL2::Testing

#include "OV/TestSupport/Devices/TraceCapture.h"

#include "devices/MotorJogwheelControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace OV::QHL2::Testing {
namespace {

constexpr uint32_t kTicksPerReport = 200'000; // 2 ms of 10-ns device ticks
constexpr int64_t kNsPerReport = 2'000'000;

struct DeckInput {
    uint8_t status = 3;
    bool touched = false;
    uint32_t timestamp = 0;
    uint16_t raw = 0;
};

std::vector<uint8_t> jogPayload(const DeckInput& deck0, const DeckInput& deck1, size_t size = 59) {
    std::vector<uint8_t> payload(size, 0);
    const DeckInput* decks[] = {&deck0, &deck1};
    for (size_t i = 0; i < 2; ++i) {
        uint8_t* block = payload.data() + 28 * i;
        block[3] = decks[i]->status;
        block[4] = decks[i]->touched ? 1 : 0;
        for (int b = 0; b < 4; ++b) {
            block[7 + b] = uint8_t(decks[i]->timestamp >> (8 * b));
        }
        block[15] = uint8_t(decks[i]->raw);
        block[16] = uint8_t(decks[i]->raw >> 8);
    }
    return payload;
}

// A control whose output reports and jog-wheel messages are recorded; both decks move together unless told.
class JogControl : public ::testing::Test {
protected:
    void SetUp() override {
        control.setSendReport([this](const HIDReport& report) {
            sent.emplace_back(report.buffer(), report.buffer() + report.bufferSize());
            return true;
        });
        control.setJogwheelCallback([this](const MsgJogwheelsChanged& message) { messages.push_back(message); });
    }
    // One report 2 ms after the last.
    void report(DeckInput deck0, DeckInput deck1) {
        timeNs += kNsPerReport;
        control.processJogReport(jogPayload(deck0, deck1), timeNs);
    }
    // Both decks at `raw`, status 3, the device clock advanced by one report.
    void step(uint16_t raw, bool touched = false) {
        ticks += kTicksPerReport;
        report({3, touched, ticks, raw}, {3, touched, ticks, raw});
    }
    std::vector<std::vector<uint8_t>> ofId(uint8_t id) const {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& bytes : sent) {
            if (bytes.at(0) == id) {
                found.push_back(bytes);
            }
        }
        return found;
    }

    MotorJogwheelControl control;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<MsgJogwheelsChanged> messages;
    int64_t timeNs = 1'000'000'000;
    uint32_t ticks = 0;
};

// ------------------------------------------------------------------------------------------------------------
// Decoding

TEST_F(JogControl, WrappedPositionGivesAForwardStep) {
    step(2870);
    step(10);
    const auto& motion = control.motion(0);
    EXPECT_NEAR(motion.position, 10.0f / 2880, 1e-7f);
    EXPECT_NEAR(motion.velocity, (20.0 / 2880) / 0.002, 1e-3) << "+1/144 revolution in 2 ms";
    ASSERT_FALSE(messages.empty());
    ASSERT_EQ(messages.back().count(), 2u);
    EXPECT_EQ(messages.back().entry(0).delta, 20);
    EXPECT_EQ(messages.back().entry(1).delta, 20);
    step(2870);
    EXPECT_EQ(messages.back().entry(0).delta, -20);
}

TEST_F(JogControl, EqualTimestampsLogAndKeepTheVelocity) {
    TraceCapture trace({"Debug"});
    step(0);
    step(20);
    const float velocity = control.motion(0).velocity;
    ASSERT_GT(velocity, 0.0f);
    report({3, false, ticks, 40}, {3, false, ticks, 40});
    EXPECT_EQ(control.motion(0).velocity, velocity);
    EXPECT_EQ(control.motion(0).acceleration, 0.0f);
    EXPECT_NE(trace.text().find("Debug: Erroneous time delta detected when processing Jogwheel haptics: 0.000000"),
              std::string::npos)
        << trace.text();
}

TEST_F(JogControl, TimestampsWrapPast32Bits) {
    ticks = 0xFFFFFFFFu - kTicksPerReport / 2;
    step(0);
    step(20); // the device clock wrapped: still 2 ms later
    EXPECT_NEAR(control.motion(0).velocity, (20.0 / 2880) / 0.002, 1e-3);
}

// ------------------------------------------------------------------------------------------------------------
// Torque report

TEST(TorqueBytes, SignMagnitudeAndLimits) {
    struct Case {
        const char* name;
        float torque;
        std::array<uint8_t, 5> bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"zero", 0.0f, {0x01, 0xE0, 0xFE, 0x00, 0x00}},
        {"half", 0.5f, {0x01, 0x20, 0x01, 0x30, 0x75}}, // 30000
        {"minus half", -0.5f, {0x01, 0xE0, 0xFE, 0x30, 0x75}},
        {"one", 1.0f, {0x01, 0x20, 0x01, 0x60, 0xEA}}, // 60000
        {"above one", 3.0f, {0x01, 0x20, 0x01, 0x60, 0xEA}},
        {"below minus one", -3.0f, {0x01, 0xE0, 0xFE, 0x60, 0xEA}},
        {"not a number", nan, {0x01, 0xE0, 0xFE, 0x00, 0x00}},
        {"infinite", inf, {0x01, 0xE0, 0xFE, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MotorJogwheelControl::torqueBytes(c.torque), c.bytes) << c.name;
    }
}

TEST_F(JogControl, OneTorqueReportPerRunningReportNoneOtherwise) {
    step(0);
    ASSERT_EQ(ofId(0x31).size(), 1u);
    EXPECT_EQ(ofId(0x31)[0], (std::vector<uint8_t>{0x31, 1, 0xE0, 0xFE, 0, 0, 1, 0xE0, 0xFE, 0, 0}));
    EXPECT_EQ(messages.size(), 1u);
    ticks += kTicksPerReport;
    report({3, false, ticks, 5}, {4, false, ticks, 5});
    EXPECT_EQ(ofId(0x31).size(), 1u) << "status 4 on deck 1: no torque";
    EXPECT_EQ(messages.size(), 1u) << "and no jog-wheel message";
    control.processJogReport(std::vector<uint8_t>(58, 0), timeNs);
    EXPECT_EQ(sent.size(), 3u) << "58 bytes: ignored";
}

TEST_F(JogControl, StatusZeroRestartsThatDeck) {
    control.setIndicatorColour(1, 0x2A); // not sent: status not reported yet
    EXPECT_TRUE(sent.empty());
    report({3, false, 0, 0}, {0, false, 0, 100});
    ASSERT_EQ(ofId(0x30).size(), 1u);
    std::vector<uint8_t> start(28, 0);
    start[0] = 0x30;
    start[1] = 1;
    start[2] = 0x01;
    start[3] = 0x03;
    EXPECT_EQ(ofId(0x30)[0], start);
    ASSERT_GE(ofId(0x32).size(), 1u);
    const auto indicator = ofId(0x32)[0];
    ASSERT_EQ(indicator.size(), 41u);
    EXPECT_EQ(std::vector<uint8_t>(indicator.begin(), indicator.begin() + 6),
              (std::vector<uint8_t>{0x32, 1, 0, 0, 0, 0x2A}));
}

// ------------------------------------------------------------------------------------------------------------
// Jog-wheel message

TEST(MsgJogwheelsChanged, LayoutSizeAndLimit) {
    MsgJogwheelsChanged message(0x0000'0012'3456'789AULL);
    ASSERT_EQ(message.bytes().size(), 20u);
    auto word = [&](size_t offset) {
        uint32_t value;
        std::memcpy(&value, message.bytes().data() + offset, 4);
        return value;
    };
    EXPECT_EQ(word(0), 16u);
    EXPECT_EQ(word(4), makeMessageId(makeCode('j', 'N')));
    EXPECT_EQ(word(8), 0x12u) << "high word first";
    EXPECT_EQ(word(12), 0x3456'789Au);
    EXPECT_EQ(word(16), 0u);
    ASSERT_TRUE(message.add({1, 2.5f, -7, 'M', 1}));
    ASSERT_EQ(message.bytes().size(), 36u);
    EXPECT_EQ(word(0), 32u);
    EXPECT_EQ(word(16), 1u);
    EXPECT_EQ(word(20), 1u);
    float speed;
    std::memcpy(&speed, message.bytes().data() + 24, 4);
    EXPECT_EQ(speed, 2.5f);
    EXPECT_EQ(int32_t(word(28)), -7);
    EXPECT_EQ(message.bytes()[32], 'M');
    EXPECT_EQ(message.bytes()[33], 1);
    EXPECT_EQ(message.bytes()[34], 0);
    EXPECT_EQ(message.bytes()[35], 0);
    for (int i = 1; i < 8; ++i) {
        EXPECT_TRUE(message.add({0, 0, i, 'M', 0}));
    }
    EXPECT_FALSE(message.add({0, 0, 9, 'M', 0})) << "at most 8 entries";
    EXPECT_EQ(message.count(), 8u);
}

TEST_F(JogControl, MessageEntriesOnlyForChangesAndAlwaysDelivered) {
    step(100);
    messages.clear();
    step(100);
    ASSERT_EQ(messages.size(), 1u) << "delivered with no entry";
    EXPECT_EQ(messages[0].count(), 0u);
    EXPECT_EQ(messages[0].requestSize(), 16u);
    EXPECT_EQ(messages[0].timeNs(), uint64_t(timeNs));
    ticks += kTicksPerReport;
    report({3, true, ticks, 100}, {3, false, ticks, 100});
    ASSERT_EQ(messages.back().count(), 1u) << "touch alone changes deck 0";
    EXPECT_EQ(messages.back().entry(0).deck, 0u);
    EXPECT_EQ(messages.back().entry(0).delta, 0);
    EXPECT_EQ(messages.back().entry(0).touched, 1);
    EXPECT_EQ(messages.back().entry(0).speed, 0.0f) << "mode off";
}

TEST_F(JogControl, MessageSpeedPerMode) {
    control.setHapticMode(0, 1);
    control.setHapticMode(1, 2);
    control.setPlatterSpeed(1, 0.0f);
    for (int i = 1; i <= 50; ++i) {
        step(uint16_t(i * 10));
    }
    const auto entry0 = messages.back().entry(0);
    const auto entry1 = messages.back().entry(1);
    EXPECT_NEAR(entry0.speed, control.renderer(0).jog().filteredVelocity(), 1e-6f);
    EXPECT_NEAR(entry0.speed, 10.0 / 2880 / 0.002, 0.05) << "settled filtered velocity";
    EXPECT_EQ(entry1.speed, 0.0f) << "platter speed 0: no ratio";
    control.setPlatterSpeed(1, 33.333332f);
    step(510);
    EXPECT_NEAR(messages.back().entry(1).speed, control.renderer(1).turntable().measuredSpeed() / 0.5555556f, 1e-5f);
}

// ------------------------------------------------------------------------------------------------------------
// Throws, indicators, tension

TEST_F(JogControl, BackwardReleaseHandsTheTorqueToInertiaUntilTheSpinIsOver) {
    control.setHapticMode(0, 1);
    control.setMotorOn(0, true);
    control.setTickCount(0, 16);
    InertiaRenderer reference(500.0f);
    double position = 1440;
    auto advance = [&](double revPerSecond, bool touched) {
        position += revPerSecond * 2880 * 0.002;
        step(uint16_t(std::lround(std::fmod(position + 2880 * 100, 2880.0)) % 2880), touched);
        const auto& m = control.motion(0);
        reference.update({m.timestamp, m.rawPosition, m.position, m.velocity, m.acceleration, m.touched});
    };
    for (int i = 0; i < 40; ++i) {
        advance(-3.0, true);
    }
    EXPECT_EQ(control.renderer(0).jog().throwState(), 0);
    advance(-3.0, false);
    EXPECT_EQ(control.renderer(0).jog().throwState(), 1);
    double v = -3.0;
    int reportsInThrow = 0;
    while (control.renderer(0).jog().throwState() == 1 && reportsInThrow < 1000) {
        EXPECT_EQ(control.lastTorque(0), reference.output()) << "report " << reportsInThrow;
        v = std::min(0.0, v + 0.03);
        advance(v, false);
        ++reportsInThrow;
    }
    EXPECT_EQ(control.renderer(0).jog().throwState(), 0);
    EXPECT_GT(control.motion(0).velocity, -0.15f) << "over only once the spin has nearly stopped";
    EXPECT_GT(reportsInThrow, 80);
}

TEST_F(JogControl, TurntableThrowAndReleasedPlatterTakeEffectAtTheNextReport) {
    control.setHapticMode(1, 2);
    control.setMotorOn(1, true);
    double position = 0;
    auto advance = [&](double revPerSecond, bool touched) {
        position = std::fmod(position + revPerSecond * 2880 * 0.002 + 2880, 2880.0);
        step(uint16_t(position), touched);
    };
    for (int i = 0; i < 40; ++i) {
        advance(-3.0, true);
    }
    advance(-3.0, false);
    EXPECT_EQ(control.renderer(1).turntable().throwMode(), 1) << "thrown backwards";
    for (int i = 0; i < 20; ++i) {
        advance(0.0, false);
    }
    EXPECT_EQ(control.renderer(1).turntable().throwMode(), 0) << "the spin is over";

    control.releasePlatter(1);
    EXPECT_EQ(control.renderer(1).turntable().throwMode(), 0) << "posted, not yet applied";
    advance(0.5555556, false);
    EXPECT_EQ(control.renderer(1).turntable().throwMode(), 2);
    EXPECT_GT(control.renderer(1).turntable().admittance().platterSpeed(), 0.5f);
    advance(0.5555556, true);
    EXPECT_EQ(control.renderer(1).turntable().throwMode(), 0) << "touched: back to the motor";

    control.setPlayPosition(1, 0.7f);
    EXPECT_NE(control.renderer(1).turntable().timeline().integratedPosition(), 0.7f);
    advance(0.0, false);
    EXPECT_NEAR(control.renderer(1).turntable().timeline().integratedPosition(), 0.7f, 1e-3f);
    EXPECT_NEAR(control.renderer(1).jog().timeline().integratedPosition(), 0.7f, 1e-3f) << "both timelines";
}

TEST_F(JogControl, IndicatorSpinsThreeCountsPerReportInJogMode) {
    control.setHapticMode(0, 1);
    control.setMotorOn(0, true);
    for (int i = 1; i <= 5; ++i) {
        step(500);
        EXPECT_EQ(control.indicatorPosition(0), 3 * i) << "report " << i;
    }
    EXPECT_EQ(control.indicatorPosition(1), 500u) << "deck 1 follows its wheel: 0 + 500 at the first report";
    step(510, true);
    EXPECT_EQ(control.indicatorPosition(0), 15 + 10) << "touched: follows the wheel";
}

TEST_F(JogControl, IndicatorsAtMostOnePer20Ms) {
    for (int i = 0; i < 50; ++i) {
        step(uint16_t(i));
    }
    // 100 ms: the first report, then every tenth.
    EXPECT_EQ(ofId(0x32).size(), 2u * 5);
    timeNs -= 3'600'000'000'000; // the clock jumps back an hour
    step(60);
    EXPECT_EQ(ofId(0x32).size(), 2u * 6) << "due at once after a backward jump";
    step(61);
    EXPECT_EQ(ofId(0x32).size(), 2u * 6);
}

TEST_F(JogControl, TensionLimitsAndAdjustingDeck) {
    control.setTension(2.0f);
    EXPECT_EQ(control.getTension(), 1.1f);
    control.setTension(-5.0f);
    EXPECT_EQ(control.getTension(), -0.09f);
    control.setTension(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(control.getTension(), -0.09f);
    control.setTension(0.0f);

    control.setTensionAdjust(0, true);
    EXPECT_EQ(control.tensionAdjustDeck(), 0);
    for (int i = 1; i <= 100; ++i) {
        step(uint16_t(i * 20));
    }
    const float c = control.renderer(0).jog().damping().coefficient();
    EXPECT_GT(c, 0.0f) << "turning forward raises the tension";
    EXPECT_EQ(control.getTension(), c) << "copied to deck 1";
    EXPECT_EQ(control.lastTorque(0), 0.0f) << "no torque while adjusting (tension at rest: no damping yet)";
    control.setTensionAdjust(1, true);
    EXPECT_FALSE(control.renderer(0).jog().tensionAdjust());
    EXPECT_TRUE(control.renderer(1).jog().tensionAdjust());
    control.setTensionAdjust(1, false);
    EXPECT_EQ(control.tensionAdjustDeck(), -1);
    EXPECT_FALSE(control.renderer(1).jog().tensionAdjust());
}

TEST_F(JogControl, SettersCheckDeckAndValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(control.setHapticMode(2, 1));
    EXPECT_FALSE(control.setMotorOn(-1, true));
    EXPECT_FALSE(control.setPlatterSpeed(0, nan));
    EXPECT_FALSE(control.setTargetSpeed(0, inf));
    EXPECT_FALSE(control.setPlayPosition(0, -inf));
    EXPECT_FALSE(control.setTimelineScale(1, nan));
    EXPECT_TRUE(control.setPlatterSpeed(0, 0.0f));
    EXPECT_EQ(control.renderer(0).turntable().timeline().strength(), 1.0f);
    EXPECT_TRUE(control.setPlatterSpeed(0, 45.0f));
    EXPECT_NEAR(control.renderer(0).turntable().nominalSpeed(), 0.75f, 1e-6f);
    EXPECT_EQ(control.renderer(0).turntable().timeline().speed(), 45.0f);
    EXPECT_NEAR(control.renderer(0).turntable().timeline().strength(), 33.333332f / 45.0f, 1e-6f);
    EXPECT_TRUE(control.setIndicatorMode(0, 2));
    step(0);
    const auto indicators = ofId(0x32);
    ASSERT_EQ(indicators.size(), 2u);
    EXPECT_EQ(indicators[0].at(1), 0);
    EXPECT_EQ(indicators[0].at(2), 3) << "type 2 gives mode byte 3";
    EXPECT_EQ(indicators[1].at(2), 0);

    // Markers: 12-byte records, the position in bytes 8-11; a partial record is left out.
    std::vector<uint8_t> records(12 * 2 + 5, 0);
    const float positions[] = {0.25f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(records.data() + 12 * i + 8, &positions[i], 4);
    }
    EXPECT_TRUE(control.setTimelineMarkers(1, records));
    const auto jogMarkers = control.renderer(1).jog().timeline().markers();
    ASSERT_TRUE(jogMarkers);
    EXPECT_EQ(*jogMarkers, (MarkerList{0.25f, 0.5f}));
    EXPECT_EQ(control.renderer(1).turntable().timeline().markers(), jogMarkers) << "one list for both";
}

TEST_F(JogControl, HostileReportsKeepTorqueFiniteAndInRange) {
    control.setHapticMode(0, 1);
    control.setHapticMode(1, 2);
    control.setMotorOn(0, true);
    control.setMotorOn(1, true);
    control.setTickCount(0, 64);
    control.setTimelineEnabled(1, true);
    control.setPlatterSpeed(1, 0.0f);
    control.setTargetSpeed(1, 1e30f);
    std::vector<uint8_t> many(12 * 10'000, 0);
    for (size_t i = 0; i < 10'000; ++i) {
        const float position = float(i) * 1e-4f;
        std::memcpy(many.data() + 12 * i + 8, &position, 4);
    }
    control.setTimelineMarkers(0, many);
    control.setTimelineMarkers(1, many);
    uint32_t t = 0xFFFF0000u;
    for (int i = 0; i < 400; ++i) {
        const uint16_t raw = (i % 3 == 0) ? 0xFFFF : uint16_t(i * 997);
        t += (i % 5 == 0) ? 0 : (i % 7 == 0 ? 1 : 3'000'000'000u);
        report({3, i % 4 == 0, t, raw}, {uint8_t(i % 9 == 0 ? 0 : 2), i % 6 == 0, t, raw});
        if (i == 200) {
            control.setTimelineMarkers(0, {});
            timeNs = -timeNs;
        }
        for (size_t deck = 0; deck < 2; ++deck) {
            ASSERT_TRUE(std::isfinite(control.lastTorque(deck))) << i;
            ASSERT_LE(std::fabs(control.lastTorque(deck)), 1.0f) << i;
        }
    }
    for (const auto& torque : ofId(0x31)) {
        for (const size_t high : {5u, 10u}) {
            EXPECT_LE(torque[high - 1] | (torque[high] << 8), 60000);
        }
    }
}

} // namespace
} // namespace OV::QHL2::Testing

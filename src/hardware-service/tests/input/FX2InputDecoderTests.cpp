#include "InputTestSupport.h"

#include "input/FX2InputDecoders.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using OV::QHL2::Testing::Bytes;

namespace {

class FakeS4MK1Controls : public S4MK1Controls {
public:
    uint32_t footswitchMode() const override { return mode; }
    void switchMode() override { ++switches; }
    uint32_t mode = 0;
    int switches = 0;
};

// One FX2 model's input side.
struct FX2Input {
    explicit FX2Input(const char* model)
        : layout(findFX2InputLayout(model)), input(layout != nullptr ? layout->counts : InputCounts{}, 9) {}
    bool controls(const Bytes& payload, uint64_t stamp = 0) {
        InputContext context = input.context();
        return decodeFX2Controls(*layout, context, payload.span(), stamp, &s4, &s4Controls);
    }
    bool analog(const Bytes& payload, uint64_t stamp = 0) {
        InputContext context = input.context();
        return decodeFX2Analog(*layout, context, payload.span(), stamp);
    }
    const std::vector<std::string>& lines() const { return input.sink.lines; }

    const FX2InputLayout* layout;
    OV::QHL2::Testing::InputFixture input;
    S4MK1InputState s4;
    FakeS4MK1Controls s4Controls;
};

// --- Zeffa ---

struct CounterCase {
    const char* name;
    uint8_t from;
    uint8_t to;
    const char* expected;
};

class ZeffaCounterTest : public ::testing::TestWithParam<CounterCase> {};

TEST_P(ZeffaCounterTest, CounterStepsAreReversed) {
    const CounterCase& c = GetParam();
    FX2Input zeffa("Zeffa1Dirix");
    ASSERT_NE(zeffa.layout, nullptr);
    ASSERT_TRUE(zeffa.controls(Bytes(5).set(4, c.from)));
    ASSERT_TRUE(zeffa.controls(Bytes(5).set(4, c.to)));
    EXPECT_EQ(zeffa.lines(), std::vector<std::string>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Counters, ZeffaCounterTest,
                         ::testing::Values(CounterCase{"TwoUp", 10, 12, "wN 0:-2"},
                                           CounterCase{"OverTheTop", 250, 3, "wN 0:-9"},
                                           CounterCase{"BackOverTheTop", 3, 250, "wN 0:+9"},
                                           CounterCase{"HalfWay", 0, 128, "wN 0:-128"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZeffaControlsTest, FirstEventOnlyStoresTheCounter) {
    FX2Input zeffa("Zeffa2Dirix");
    ASSERT_NE(zeffa.layout, nullptr);
    EXPECT_EQ(zeffa.layout->counts.pedals, 4u);
    zeffa.controls(Bytes(5).set(0, 0x01).set(4, 7));
    EXPECT_TRUE(zeffa.lines().empty()) << "buttons of the first event are not decoded";
    zeffa.controls(Bytes(5).set(0, 0x01).set(3, 0x80).set(4, 7));
    EXPECT_EQ(zeffa.lines(), (std::vector<std::string>{"sN 0:1 31:1"}));
}

TEST(ZeffaControlsTest, ShortPayloadIsDroppedWithADeviceError) {
    OV::QHL2::Testing::TraceCapture trace({});
    FX2Input zeffa("Zeffa1Dirix");
    EXPECT_FALSE(zeffa.controls(Bytes(4)));
    EXPECT_EQ(trace.text(), "Device: Zeffa1Dirix: control event of 4 bytes dropped (5 expected)\n");
}

TEST(ZeffaControlsTest, PedalsAreBigEndian) {
    FX2Input zeffa("Zeffa1Dirix");
    zeffa.analog(Bytes(6).be16(2, 0));
    zeffa.analog(Bytes(6).be16(2, 4095));
    EXPECT_EQ(zeffa.lines(), std::vector<std::string>{"pN 1:1.0000"});
    EXPECT_FALSE(zeffa.analog(Bytes(5))) << "three pedals need six bytes";
}

TEST(ZeffaControlsTest, EndlessKnobsReadTheirWiperChannels) {
    FX2Input zeffa("Zeffa1Dirix");
    ASSERT_EQ(zeffa.layout->erpChannels.size(), 8u);
    EXPECT_EQ(zeffa.layout->erpChannels[0], (WiperChannels{7, 5}));
    InputContext context = zeffa.input.context();
    EXPECT_FALSE(decodeFX2ERPs(*zeffa.layout, context, Bytes(15).span(), 0)) << "channel 15 lies past the payload";
    EXPECT_TRUE(decodeFX2ERPs(*zeffa.layout, context, Bytes(16).span(), 0));
}

// --- Tolvo 2 ---

TEST(Tolvo2ButtonsTest, ActiveLowBitsMapToTheirIndices) {
    FX2Input tolvo("TolvoControl2");
    ASSERT_NE(tolvo.layout, nullptr);
    tolvo.controls(Bytes(1).set(0, 0x7F));
    EXPECT_TRUE(tolvo.lines().empty()) << "all bits set: every button released";
    tolvo.controls(Bytes(1).set(0, 0x7F & ~0x01 & ~0x08 & ~0x40));
    tolvo.controls(Bytes(1).set(0, 0x7F & ~0x40));
    EXPECT_EQ(tolvo.lines(), (std::vector<std::string>{"sN 0:1 4:1 8:1", "sN 0:0 4:0"}));
}

// --- S4 MK1 ---

Bytes s4Controls() {
    return Bytes(32);
}

// Button i of the S4 MK1's control event.
Bytes& s4Button(Bytes& payload, uint32_t i, bool on = true) {
    return payload.bit(4 + i / 8, i % 8, on);
}

TEST(S4MK1ControlsTest, FirstEventReportsNoEncoderOrJog) {
    FX2Input s4("SpindraDirixS4MK1");
    ASSERT_NE(s4.layout, nullptr);
    Bytes first = s4Controls();
    first.set(16 + 3, 0x03).set(16 + 4, 0x50).set(16 + 8, 0x03).set(16 + 9, 0xFC); // encoders 3-5; jog 0 at 1020
    s4.controls(first);
    EXPECT_TRUE(s4.lines().empty());
    Bytes second = s4Controls();
    second.set(16 + 3, 0x14).set(16 + 4, 0x60).set(16 + 8, 2 << 2).set(16 + 9, 0x04).set(16 + 11, 9);
    s4.controls(second);
    // Encoder 3 reads the low nibble of its byte (3 -> 4), encoder 4 the high nibble of the next (5 -> 6); jog 0
    // wraps 1020 -> 4 with the flag of bit 4 in the encoder 3's byte.
    EXPECT_EQ(s4.lines(), (std::vector<std::string>{"wN 3:+1 4:+1", "jN 12 t=131081 c=+8 k=1 f=0"}));
}

TEST(S4MK1ControlsTest, ModeCombinationSwitchesAndIsNotReported) {
    FX2Input s4("SpindraDirixS4MK1");
    Bytes held = s4Controls();
    s4Button(held, 1);
    s4.controls(held);
    Bytes both = held;
    s4Button(both, 28);
    s4.controls(both);
    EXPECT_EQ(s4.s4Controls.switches, 1);
    EXPECT_EQ(s4.lines(), std::vector<std::string>{"sN 1:1"}) << "the press of 28 is not reported";
}

struct SuppressionCase {
    const char* name;
    uint32_t revision;
    uint64_t gapMs;
    bool reported;
};

class S4MK1SuppressionTest : public ::testing::TestWithParam<SuppressionCase> {};

TEST_P(S4MK1SuppressionTest, SecondPressSoonAfterTheFirst) {
    const SuppressionCase& c = GetParam();
    FX2Input s4("SpindraDirixS4MK1");
    s4.s4.start(c.revision);
    const uint64_t ms = 1'000'000;
    Bytes pressed = s4Controls();
    s4Button(pressed, 5);
    s4.controls(pressed, 1000 * ms);
    s4.controls(s4Controls(), 1010 * ms);
    s4.controls(pressed, (1000 + c.gapMs) * ms);
    std::vector<std::string> expected{"sN 5:1", "sN 5:0"};
    if (c.reported) {
        expected.push_back("sN 5:1");
    }
    EXPECT_EQ(s4.lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Revisions, S4MK1SuppressionTest,
                         ::testing::Values(SuppressionCase{"Revision8Within50ms", 8, 30, false},
                                           SuppressionCase{"Revision8After50ms", 8, 50, true},
                                           SuppressionCase{"Revision9Within50ms", 9, 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(S4MK1ControlsTest, SuppressionEndsWithTheInputReset) {
    FX2Input s4("SpindraDirixS4MK1");
    s4.s4.start(3);
    EXPECT_TRUE(s4.s4.suppressesPresses());
    s4.s4.reset();
    EXPECT_FALSE(s4.s4.suppressesPresses());
}

TEST(S4MK1ControlsTest, FootswitchArrivingIsNotifiedBeforeItIsReported) {
    FX2Input s4("SpindraDirixS4MK1");
    Bytes plugged = s4Controls();
    plugged.bit(3, 3).bit(3, 2);
    s4.controls(plugged);
    EXPECT_EQ(s4.lines(), std::vector<std::string>{"VNf FS  =1"});
    s4.controls(plugged);
    EXPECT_EQ(s4.lines(), (std::vector<std::string>{"VNf FS  =1", "sN 80:1"}));
}

TEST(S4MK1ControlsTest, FootswitchModeReadsTheOtherBit) {
    FX2Input s4("SpindraDirixS4MK1");
    s4.s4Controls.mode = 1;
    Bytes plugged = s4Controls();
    plugged.bit(3, 3);
    s4.controls(plugged);
    plugged.bit(3, 2);
    s4.controls(plugged);
    EXPECT_EQ(s4.lines(), std::vector<std::string>{"VNf FS  =1"}) << "mode 1 ignores bit 2";
    plugged.bit(3, 1);
    s4.controls(plugged);
    EXPECT_EQ(s4.lines().back(), "sN 80:1");
}

TEST(S4MK1ControlsTest, DetectorsPhonoSwitchesAndIgnoredButtons) {
    FX2Input s4("SpindraDirixS4MK1");
    Bytes payload = s4Controls();
    payload.bit(3, 0).bit(3, 4);
    for (uint32_t ignored : {20u, 37u, 44u, 64u, 81u, 88u}) {
        s4Button(payload, ignored);
    }
    s4Button(payload, 87);
    s4Button(payload, 90);
    s4.controls(payload);
    EXPECT_EQ(s4.lines(), (std::vector<std::string>{"VNf DCIn=1", "VNf MIC =1", "VNf PhnB=1", "sN 90:1"}));
}

TEST(S4MK1AnalogTest, GroupHeadersAreSkippedAndJogTopsAreButtons) {
    FX2Input s4("SpindraDirixS4MK1");
    s4.input.state.jogTops()[0].setCalibration(1000, 1300, 0);
    const auto channelAt = [](uint32_t c) { return 2 * (c / 7 + 1) + 2 * c; };
    Bytes first(92);
    first.be16(channelAt(14), 1000);
    s4.analog(first);
    Bytes second(92);
    second.be16(channelAt(14), 1200).be16(channelAt(0), 2048).be16(channelAt(39), 4095);
    s4.analog(second);
    EXPECT_EQ(s4.lines(), (std::vector<std::string>{"sN 81:1", "eN 0:0.5000 39:1.0000"}));
    EXPECT_FALSE(s4.analog(Bytes(91)));
}

// --- the others ---

TEST(FX2ControlsTest, X1MK1EncodersThenButtons) {
    FX2Input x1("SpindraDirixX1MK1");
    ASSERT_NE(x1.layout, nullptr);
    x1.controls(Bytes(7).set(5, 0x21));
    x1.controls(Bytes(7).set(5, 0x22).bit(4, 7));
    EXPECT_EQ(x1.lines(), (std::vector<std::string>{"wN 0:+1", "sN 39:1"}));
    x1.analog(Bytes(16));
    x1.analog(Bytes(16).be16(14, 4095));
    EXPECT_EQ(x1.lines().back(), "eN 7:1.0000");
}

TEST(FX2ControlsTest, BrakkaMK1PadsFromByteFour) {
    FX2Input mk1("BrakkaMK1");
    ASSERT_NE(mk1.layout, nullptr);
    InputContext context = mk1.input.context();
    Bytes payload(68);
    payload.le16(4, 0x0123).le16(66, 0xF456);
    EXPECT_TRUE(decodeFX2Pads(*mk1.layout, context, payload.span(), 9));
    ASSERT_EQ(mk1.input.sink.padFrames.size(), 1u);
    EXPECT_EQ(mk1.input.sink.padFrames[0][0], 0x0123);
    EXPECT_EQ(mk1.input.sink.padFrames[0][31], 0xF456);
    EXPECT_FALSE(decodeFX2Pads(*mk1.layout, context, Bytes(67).span(), 9));
    EXPECT_EQ(mk1.layout->erpChannels.size(), 11u);
    EXPECT_EQ(mk1.layout->erpChannels[0], (WiperChannels{16, 17}));
}

TEST(FX2ControlsTest, AudioDirix1AndTolvo3UsePlainButtons) {
    for (const char* model : {"AudioDirix1", "TolvoControl3"}) {
        FX2Input device(model);
        ASSERT_NE(device.layout, nullptr) << model;
        device.controls(Bytes(2).set(0, 0x09));
        EXPECT_EQ(device.lines(), std::vector<std::string>{"sN 0:1 3:1"}) << model;
    }
}

} // namespace

#include "OV/TestSupport/Devices/DeviceEventLog.h"

#include "devices/ControlHandlers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace OV::QHL2::Testing {
namespace {

// One handler fed a first report (which initialises it) and a second one; what the second sends.
struct StepCase {
    std::string name;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    std::vector<EventKey> expected; // value events only, begin and end left out
};

std::vector<EventKey> valueEvents(ControlHandler& handler, EventLog& log, const std::vector<uint8_t>& payload) {
    handler.handle(ReportPayload(payload), 0);
    std::vector<EventKey> result;
    for (const auto& event : log.take()) {
        if (event.type != kBeginEvent && event.type != kEndEvent) {
            result.push_back({event.type, event.index, event.value});
        }
    }
    return result;
}

std::string stepCaseName(const ::testing::TestParamInfo<StepCase>& info) {
    return info.param.name;
}

class EncoderSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(EncoderSteps, SendTheWrappedStep) {
    EventLog log;
    EncoderHandler handler(2, log.callback(), 10);
    EXPECT_TRUE(valueEvents(handler, log, GetParam().first).empty()) << "the first report only stores";
    EXPECT_EQ(valueEvents(handler, log, GetParam().second), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Nibbles, EncoderSteps,
    ::testing::Values(StepCase{"From15To0IsPlus1", {0x0F}, {0x00}, {{kEncoderEvent, 10, 1}}},
                      StepCase{"From0To15IsMinus1", {0x00}, {0x0F}, {{kEncoderEvent, 10, uint32_t(-1)}}},
                      StepCase{"From0To8IsPlus8", {0x00}, {0x08}, {{kEncoderEvent, 10, 8}}},
                      StepCase{"From8To0IsPlus8", {0x08}, {0x00}, {{kEncoderEvent, 10, 8}}},
                      StepCase{"From0To9IsMinus7", {0x00}, {0x09}, {{kEncoderEvent, 10, uint32_t(-7)}}},
                      StepCase{"HighNibbleIsTheSecondEncoder", {0x30}, {0x50}, {{kEncoderEvent, 11, 2}}},
                      StepCase{"UnchangedSendsNothing", {0x35}, {0x35}, {}}),
    stepCaseName);

class ERPSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ERPSteps, SendTheWrappedChange) {
    EventLog log;
    ERPHandler handler(1, log.callback(), 3);
    EXPECT_TRUE(valueEvents(handler, log, GetParam().first).empty());
    EXPECT_EQ(valueEvents(handler, log, GetParam().second), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ERPSteps,
    ::testing::Values(
        // 990 = 0x03DE, 10 = 0x000A
        StepCase{"From990To10IsPlus0_02", {0xDE, 0x03}, {0x0A, 0x00}, {{kERPEvent, 3, fl(float(20 * 0.001))}}},
        StepCase{"From10To990IsMinus0_02", {0x0A, 0x00}, {0xDE, 0x03}, {{kERPEvent, 3, fl(float(-20 * 0.001))}}},
        StepCase{"StepOf500IsPlus0_5", {0x00, 0x00}, {0xF4, 0x01}, {{kERPEvent, 3, fl(0.5f)}}},
        StepCase{"StepOfMinus500IsMinus0_5", {0xF4, 0x01}, {0x00, 0x00}, {{kERPEvent, 3, fl(-0.5f)}}},
        StepCase{"Unchanged", {0x10, 0x00}, {0x10, 0x00}, {}}),
    stepCaseName);

class AnalogSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AnalogSteps, SendThePositionOverRangeMinusOne) {
    EventLog log;
    AnalogControlHandler handler(1, 4095, kFaderEvent, log.callback(), 2);
    EXPECT_TRUE(valueEvents(handler, log, GetParam().first).empty());
    EXPECT_EQ(valueEvents(handler, log, GetParam().second), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, AnalogSteps,
    ::testing::Values(StepCase{"Word5000IsLimitedTo4094And1_0", {0, 0}, {0x88, 0x13}, {{kFaderEvent, 2, fl(1.0f)}}},
                      StepCase{"Word4095Is1_0", {0, 0}, {0xFF, 0x0F}, {{kFaderEvent, 2, fl(1.0f)}}},
                      StepCase{"Word2047IsHalf", {0, 0}, {0xFF, 0x07}, {{kFaderEvent, 2, fl(2047.0f / 4094.0f)}}},
                      // 5000 and 4095 both limit to 4094: no change
                      StepCase{"LimitedValuesCompareEqual", {0x88, 0x13}, {0xFF, 0x0F}, {}}),
    stepCaseName);

class JogSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(JogSteps, SendTheWrappedDelta) {
    EventLog log;
    JogwheelHandler handler(1, log.callback());
    EXPECT_TRUE(valueEvents(handler, log, GetParam().first).empty());
    EXPECT_EQ(valueEvents(handler, log, GetParam().second), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, JogSteps,
    ::testing::Values(StepCase{"Plus512IsPlus512", {0, 0, 0, 0}, {0x00, 0x02, 0, 0}, {{kJogwheelEvent, 0, 512}}},
                      StepCase{
                          "Plus513IsMinus511", {0, 0, 0, 0}, {0x01, 0x02, 0, 0}, {{kJogwheelEvent, 0, uint32_t(-511)}}},
                      StepCase{"From1023To0IsPlus1", {0xFF, 0x03, 0, 0}, {0x00, 0x00, 0, 0}, {{kJogwheelEvent, 0, 1}}},
                      StepCase{"TimeStampAloneSendsNothing", {0x05, 0x00, 0, 0}, {0x05, 0xFC, 0xFF, 0xFF}, {}}),
    stepCaseName);

TEST(JogwheelHandler, EventCarriesTheTimeStampAsAux) {
    EventLog log;
    JogwheelHandler handler(2, log.callback());
    const std::vector<uint8_t> first(8, 0);
    handler.handle(ReportPayload(first), 0);
    // wheel 1: position 3, b1 bits 2-7 = 5, b2 = 0x34, b3 = 0x12
    const std::vector<uint8_t> second = {0, 0, 0, 0, 0x03, 5 << 2, 0x34, 0x12};
    handler.handle(ReportPayload(second), 0);
    const auto events = log.ofType(kJogwheelEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].index, 1u);
    EXPECT_EQ(events[0].intValue(), 3);
    EXPECT_EQ(events[0].aux, (0x12u * 256 + 0x34) * 64 + 5);
    EXPECT_EQ(events[0].tag, 0);
}

TEST(ButtonHandler, ReportsEveryChangedBitWithItsIndexAndFramesWithItsKind) {
    EventLog log;
    ButtonHandler handler(10, log.callback(), 100);
    const std::vector<uint8_t> payload = {0x00, 0x81, 0x02}; // offset 1: buttons 0 and 7, then 9
    handler.begin();
    handler.handle(ReportPayload(payload), 1);
    handler.end();
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kBeginEvent, 0, kButtonEvent},
                                                       {kButtonEvent, 100, 1},
                                                       {kButtonEvent, 107, 1},
                                                       {kButtonEvent, 109, 1},
                                                       {kEndEvent, 0, kButtonEvent}}));
    const std::vector<uint8_t> released = {0x00, 0x01, 0x00};
    handler.handle(ReportPayload(released), 1);
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kButtonEvent, 107, 0}, {kButtonEvent, 109, 0}}));
}

TEST(TouchstripHandler, FirstWordAloneSendsNothingAndGoesAlongAsAux) {
    EventLog log;
    TouchstripHandler handler(1, log.callback(), 4);
    handler.handle(ReportPayload(std::vector<uint8_t>{0x11, 0x00, 0, 0, 0, 0}), 0);
    EXPECT_TRUE(log.take().empty()) << "(0, 0) is the rest state";
    handler.handle(ReportPayload(std::vector<uint8_t>{0x22, 0x00, 0x34, 0x12, 0x02, 0x00}), 0);
    auto events = log.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(kTouchstripEvent));
    EXPECT_EQ(events[0].index, 4u);
    EXPECT_EQ(events[0].pairValue(), (std::pair<uint16_t, uint16_t>{0x1234, 2}));
    EXPECT_EQ(events[0].aux, 0x22u);
}

TEST(ControlHandlerReset, FirstReportAfterResetIsSilentButForButtonsAndStrips) {
    EventLog log;
    ButtonHandler buttons(8, log.callback());
    EncoderHandler encoders(2, log.callback());
    ERPHandler erps(1, log.callback());
    PotiHandler potis(1, 4095, log.callback());
    JogwheelHandler jogs(1, log.callback());
    ControlHandler* all[] = {&buttons, &encoders, &erps, &potis, &jogs};
    const std::vector<uint8_t> before(8, 0x00);
    const std::vector<uint8_t> held(8, 0x01);
    for (auto* handler : all) {
        handler->handle(ReportPayload(before), 0);
        handler->resetState();
    }
    log.take();
    for (auto* handler : all) {
        handler->handle(ReportPayload(held), 0);
    }
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kButtonEvent, 0, 1}}))
        << "only the held button is reported; the other controls only store their first value";
}

TEST(AnalogControlHandler, ResendValuesSkipsUnreadControlsButKeepsTheirIndices) {
    EventLog log;
    PotiHandler handler(3, 4095, log.callback(), 5);
    handler.resendValues();
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kBeginEvent, 0, kPotiEvent}, {kEndEvent, 0, kPotiEvent}}))
        << "before any report only begin and end";
    handler.handle(ReportPayload(std::vector<uint8_t>{0xFE, 0x0F, 0, 0, 0, 0}), 0);
    handler.resendValues();
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kBeginEvent, 0, kPotiEvent},
                                                       {kPotiEvent, 5, fl(1.0f)},
                                                       {kPotiEvent, 6, fl(0.0f)},
                                                       {kPotiEvent, 7, fl(0.0f)},
                                                       {kEndEvent, 0, kPotiEvent}}));
}

TEST(ControlHandlerWithState, WithoutCallbackStatesStillChange) {
    ButtonHandler handler(3);
    handler.begin();
    handler.handle(ReportPayload(std::vector<uint8_t>{0x05}), 0);
    handler.end();
    EXPECT_TRUE(handler.state(0));
    EXPECT_FALSE(handler.state(1));
    EXPECT_TRUE(handler.state(2));
    EventLog log;
    handler.setEventCallback(log.callback());
    handler.handle(ReportPayload(std::vector<uint8_t>{0x05}), 0);
    EXPECT_TRUE(log.take().empty()) << "the states were kept without a callback";
}

TEST(AnalogControlHandler, AnyOtherKindIsSentAsGiven) {
    EventLog log;
    AnalogControlHandler handler(1, 4095, 9, log.callback());
    handler.handle(ReportPayload(std::vector<uint8_t>{0, 0}), 0);
    handler.handle(ReportPayload(std::vector<uint8_t>{0xFE, 0x0F}), 0);
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{9, 0, fl(1.0f)}}));
}

} // namespace
} // namespace OV::QHL2::Testing

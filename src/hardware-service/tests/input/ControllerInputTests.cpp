#include "InputTestSupport.h"

#include "input/ControllerInput.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using OV::QHL2::Testing::Bytes;

namespace {

struct HIDInput {
    explicit HIDInput(const char* model) : input(*findInputLayout(model), tolerance, sink) {}
    OV::QHL2::Testing::FixedNoiseTolerance tolerance;
    OV::QHL2::Testing::RecordingSink sink;
    HIDReportInput input;
};

TEST(HIDReportInputTest, PollReadsEveryReportAndSkipsOnesThatFail) {
    HIDInput d2("SpindraDirixD2");
    std::vector<int> asked;
    d2.input.poll(
        [&](std::span<uint8_t> report) {
            asked.push_back(report[0]);
            if (report[0] == 0x01) {
                EXPECT_EQ(report.size(), 17u);
                return false;
            }
            EXPECT_EQ(report.size(), 25u);
            report[9] = 0x00;
            report[10] = 0x08; // potentiometer 0 at 2048
            return true;
        },
        5);
    EXPECT_EQ(asked, (std::vector<int>{0x01, 0x02}));
    EXPECT_TRUE(d2.sink.lines.empty()) << "a first potentiometer value is stored, not reported";
    d2.input.poll([](std::span<uint8_t> report) { return report[0] == 0x01 && (report[2] = 0x01, true); }, 6);
    EXPECT_EQ(d2.sink.lines, std::vector<std::string>{"sN 0:1"}) << "a button already held shows in the poll";
}

TEST(HIDReportInputTest, ResetReportsHeldButtonsAgain) {
    HIDInput quill("BrakkaQuillMK1");
    const Bytes held = Bytes(6, 0x01).bit(1, 2);
    quill.input.decode(held.span(), 1);
    quill.input.reset();
    quill.input.decode(held.span(), 2);
    EXPECT_EQ(quill.sink.lines, (std::vector<std::string>{"sN 2:1", "sN 2:1"}));
    EXPECT_TRUE(quill.input.withInput([](InputState& state) { return state.button(2); }));
}

struct CommandCase {
    const char* name;
    uint8_t kind;
    uint8_t flag;
    int code; // -1: nothing sent
};

class DeviceCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DeviceCommandTest, KindsBecomeCommandCodes) {
    const CommandCase& c = GetParam();
    std::array<uint8_t, 32> data;
    data.fill(0xEE);
    const bool sent = deviceCommandData(c.kind, 0x42, c.flag, data);
    ASSERT_EQ(sent, c.code >= 0);
    if (!sent) {
        return;
    }
    std::array<uint8_t, 32> expected{};
    expected[1] = uint8_t(c.code);
    expected[2] = 0x42;
    expected[3] = c.flag;
    EXPECT_EQ(data, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceCommandTest,
                         ::testing::Values(CommandCase{"One", 1, 0, 0x11}, CommandCase{"Two", 2, 0, 0x12},
                                           CommandCase{"Three", 3, 1, 0x13}, CommandCase{"SixteenFlagged", 16, 1, 0x10},
                                           CommandCase{"SixteenPlain", 16, 0, 0x14},
                                           CommandCase{"TwentyOne", 21, 0, 0x15}, CommandCase{"TwentyTwo", 22, 7, 0x16},
                                           CommandCase{"Zero", 0, 0, -1}, CommandCase{"Four", 4, 0, -1},
                                           CommandCase{"Seventeen", 17, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FX2EventInputTest, EventsDecodeUnderTheModelsLayout) {
    OV::QHL2::Testing::FixedNoiseTolerance tolerance;
    OV::QHL2::Testing::RecordingSink sink;
    FX2EventInput tolvo(*findFX2InputLayout("TolvoControl3"), tolerance, sink);
    tolvo.onControls(Bytes(2).set(1, 0x01).span(), 0);
    tolvo.onAnalog(Bytes(6).span(), 0);
    tolvo.onAnalog(Bytes(6).be16(4, 4095).span(), 0);
    tolvo.onERPs(Bytes(2).span(), 0);
    tolvo.onPads(Bytes(68).span(), 0);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"sN 8:1", "pN 2:1.0000"}));
    EXPECT_TRUE(sink.padFrames.empty());
}

TEST(HIDReportInputTest, TryPollStepsAsideWhileAnotherThreadDecodes) {
    HIDInput quill("BrakkaQuillMK1");
    const auto pressed = [](std::span<uint8_t> report) {
        if (report[0] == 0x01) {
            report[1] = 0x01;
        }
        return true;
    };
    // The input thread holds the input mutex (here: inside a calibration command); a focus change must not wait.
    bool polled = true;
    quill.input.withInput([&](InputState&) {
        std::thread focusChange([&] { polled = quill.input.tryPoll(pressed, 1); });
        focusChange.join();
        return 0;
    });
    EXPECT_FALSE(polled);
    EXPECT_TRUE(quill.sink.lines.empty());
    EXPECT_TRUE(quill.input.tryPoll(pressed, 2));
    EXPECT_EQ(quill.sink.lines, std::vector<std::string>{"sN 0:1"});
}

// A sink whose button operation reaches back into the input side, as a focus change on the input thread does.
class ReentrantSink : public OV::QHL2::Testing::RecordingSink {
public:
    void handleButtons(Message& message) override {
        OV::QHL2::Testing::RecordingSink::handleButtons(message);
        if (input != nullptr) {
            polledInside = input->tryPoll([](std::span<uint8_t>) { return true; }, 0);
            settingReached = input->withInput([](InputState& state) { return state.counts().buttons; }) != 0;
        }
    }
    HIDReportInput* input = nullptr;
    bool polledInside = true;
    bool settingReached = false;
};

TEST(HIDReportInputTest, TheInputThreadMayReachItsSettingsButNotPollInsideADecode) {
    OV::QHL2::Testing::FixedNoiseTolerance tolerance;
    ReentrantSink sink;
    HIDReportInput input(*findInputLayout("BrakkaQuillMK1"), tolerance, sink);
    sink.input = &input;
    input.decode(Bytes(6, 0x01).bit(1, 0).span(), 1);
    EXPECT_FALSE(sink.polledInside) << "a poll would overwrite the message being handed on";
    EXPECT_TRUE(sink.settingReached);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"sN 0:1"});
}

} // namespace

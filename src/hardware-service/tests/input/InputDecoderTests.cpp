/*
 * Feeds hand-built bytes to the field decoders and compares what reaches a recording sink, either
 * as short text lines or as kept messages. Each fixture is built from the control counts under
 * test and hands out a context that ties the stored state to that sink. Position decoders report
 * differences against the stored state, so those tests decode a starting value first and the value
 * of interest second. The closing test instead runs whole reports of every layout and counts the
 * allocations made meanwhile.
 */
#include "InputTestSupport.h"

#include "OV/TestSupport/AllocationCounter.h"

#include "input/InputDecoders.h"
#include "input/InputLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using OV::QHL2::Testing::Bytes;

namespace {

// One move between two raw positions and the signed step expected for it, shared by the encoder
// and the jogwheel tests.
struct StepCase {
    const char* name;
    int from;
    int to;
    int expected;
};

class EncoderStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(EncoderStepTest, NibbleChangesWrapAtSixteen) {
    const StepCase& c = GetParam();
    InputCounts counts;
    counts.encoders = 2;
    OV::QHL2::Testing::InputFixture input(counts);
    InputContext context = input.context();
    // Encoder 1 sits in the high nibble and moves the same way.
    decodeEncoders(context, Bytes(1).set(0, uint8_t(c.from | c.from << 4)).span(), 0);
    EXPECT_TRUE(input.sink.lines.empty()) << "the first value is only stored";
    // Both nibbles leave the stored value together, so one line must carry the same step for both
    // encoders.
    decodeEncoders(context, Bytes(1).set(0, uint8_t(c.to | c.to << 4)).span(), 0);
    char expected[40];
    std::snprintf(expected, sizeof expected, "wN 0:%+d 1:%+d", c.expected, c.expected);
    EXPECT_EQ(input.sink.lines, std::vector<std::string>{expected});
}

// The step is the difference modulo 16, brought into -7 to +8: 15 to 0 is -15, hence +1, and 0 to
// 15 is -1. Half a turn has no direction of its own, so 3 to 11 and 11 to 3 both come out as +8.
INSTANTIATE_TEST_SUITE_P(Steps, EncoderStepTest,
                         ::testing::Values(StepCase{"FifteenToZero", 15, 0, 1}, StepCase{"ZeroToFifteen", 0, 15, -1},
                                           StepCase{"ThreeToEleven", 3, 11, 8}, StepCase{"ElevenToThree", 11, 3, 8},
                                           StepCase{"SevenBack", 9, 2, -7}),
                         [](const auto& info) { return std::string(info.param.name); });

class JogStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(JogStepTest, TenBitPositionsWrapAt1024) {
    const StepCase& c = GetParam();
    InputCounts counts;
    counts.jogwheels = 1;
    OV::QHL2::Testing::InputFixture input(counts);
    InputContext context = input.context();
    // The position is little-endian: 1020 is 0x3FC and becomes the bytes 0xFC and 0x03. The bits
    // above the ten position bits stay zero, which keeps t at 0 in the expected line.
    const auto group = [](int position) { return Bytes(4).set(0, uint8_t(position)).set(1, uint8_t(position >> 8)); };
    decodeJogwheels(context, group(c.from).span(), 0, 0);
    decodeJogwheels(context, group(c.to).span(), 0, 0);
    char expected[48];
    std::snprintf(expected, sizeof expected, "jN 0 t=0 c=%+d k=0 f=0", c.expected);
    // The whole list is compared, so a line sent for the starting position would fail the test as
    // well.
    EXPECT_EQ(input.sink.lines, std::vector<std::string>{expected});
}

// Differences wrap at 1024: 1020 to 4 is -1016, and adding 1024 gives +8. Exactly half a turn
// counts as forward, +512.
INSTANTIATE_TEST_SUITE_P(Steps, JogStepTest,
                         ::testing::Values(StepCase{"ForwardOverTheTop", 1020, 4, 8},
                                           StepCase{"BackwardOverTheTop", 4, 1020, -8},
                                           StepCase{"HalfATurn", 0, 512, 512}, StepCase{"Small", 100, 97, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A button message holds at most 128 entries, while 176 buttons change here. The state takes over
// all 176 at once, so a later identical report does not catch up on the 48 that were left out.
TEST(InputDecoderTest, ButtonChangesPastTheMessageMaximumAreStoredUnreported) {
    InputCounts counts;
    counts.buttons = 176;
    OV::QHL2::Testing::InputFixture input(counts);
    input.sink.keepMessages = true;
    InputContext context = input.context();
    // 22 bytes of eight bits cover the 176 buttons exactly.
    std::vector<uint8_t> allPressed(22, 0xFF);
    decodeButtons(context, allPressed, 0);
    ASSERT_EQ(input.sink.messages.size(), 1u);
    const EventListReader list(input.sink.messages[0]);
    ASSERT_EQ(list.count(), 128u);
    EXPECT_EQ(list.index(0), 0u);
    EXPECT_EQ(list.index(127), 127u);
    EXPECT_EQ(input.sink.messages[0].requestSize(), 16u + 128u * 8u);
    EXPECT_TRUE(input.state.button(175)) << "stored although not reported";
    decodeButtons(context, allPressed, 0);
    EXPECT_EQ(input.sink.messages.size(), 1u) << "nothing changed, nothing sent";
}

TEST(InputDecoderTest, ButtonMessageCarriesStampAndLayout) {
    InputCounts counts;
    counts.buttons = 16;
    OV::QHL2::Testing::InputFixture input(counts);
    input.sink.keepMessages = true;
    InputContext context = input.context();
    // 0x81 in byte 1 sets its bits 0 and 7, which are buttons 8 and 15. The two halves of the
    // stamp differ, so swapped words would show.
    decodeButtons(context, Bytes(2).set(1, 0x81).span(), 0x0000000123456789ull);
    ASSERT_EQ(input.sink.messages.size(), 1u);
    const Message& message = input.sink.messages[0];
    EXPECT_EQ(message.id(), makeMessageId(Codes::ButtonEvents));
    EXPECT_EQ(message.replyOffset(), 16u);
    EXPECT_EQ(message.replySize(), 0u);
    // The upper half of the stamp comes first, then the lower half at 20, the entry count at 24
    // and the entries from 28 on, 8 bytes apart.
    EXPECT_EQ(message.word(16), 0x1u);
    EXPECT_EQ(message.word(20), 0x23456789u);
    EXPECT_EQ(message.word(24), 2u);
    EXPECT_EQ(message.word(28), 8u);
    EXPECT_EQ(message.word(32), 1u) << "state byte then zero padding";
    EXPECT_EQ(message.word(36), 15u);
    // 16 bytes besides the entries, plus two entries of 8.
    EXPECT_EQ(message.requestSize(), 32u);
    EXPECT_TRUE(input.sink.viaButtons[0]) << "buttons go to the device-local button functions";
}

TEST(InputDecoderTest, PadRecordOfAnUnknownKindTravelsWithoutValue) {
    InputCounts counts;
    OV::QHL2::Testing::InputFixture input(counts);
    InputContext context = input.context();
    // A pad record is three bytes: the pad number, then the kind in the upper nibble with a 12-bit
    // value after it. 0x7F 0xFF is kind 7 with value 0xFFF, yet the line must show 0.0000.
    decodePads(context, Bytes(4, 0x28).set(1, 3).set(2, 0x7F).set(3, 0xFF).span(), 0);
    EXPECT_EQ(input.sink.lines, std::vector<std::string>{"PN 3/7/0.0000"});
}

TEST(InputDecoderTest, MoreThanThirtyTwoPadRecordsKeepTheFirstThirtyTwo) {
    InputCounts counts;
    OV::QHL2::Testing::InputFixture input(counts);
    input.sink.keepMessages = true;
    InputContext context = input.context();
    // One id byte and 40 records of three bytes, eight records more than a message takes.
    Bytes report(1 + 3 * 40, 0x28);
    for (int r = 0; r < 40; ++r) {
        // The nonzero kind and value matter for pad 0: three zero bytes end the record list, so r
        // = 0 without them would stop the decoder at once.
        report.set(1 + 3 * r, uint8_t(r % 16)).set(2 + 3 * r, 0x10).set(3 + 3 * r, 1);
    }
    decodePads(context, report.span(), 0);
    ASSERT_EQ(input.sink.messages.size(), 1u);
    EXPECT_EQ(EventListReader(input.sink.messages[0]).count(), 32u);
}

TEST(InputDecoderTest, TouchStripReportsOnlyPositionChanges) {
    InputCounts counts;
    counts.touchstrips = 2;
    OV::QHL2::Testing::InputFixture input(counts);
    InputContext context = input.context();
    // A strip takes six bytes, a leading word and two positions. Only the leading words change
    // here, at 0 for strip 0 and at 6 for strip 1.
    decodeTouchstrips(context, Bytes(12).le16(0, 5).le16(6, 9).span(), 0);
    EXPECT_TRUE(input.sink.lines.empty()) << "first words alone";
    // Strip 1 gets new positions at 8 and 10 while its leading word drops to 0, and the line
    // carries that word along. Strip 0 has not moved and stays out.
    decodeTouchstrips(context, Bytes(12).le16(0, 5).le16(8, 0x1234).le16(10, 0xFFFF).span(), 0);
    EXPECT_EQ(input.sink.lines, std::vector<std::string>{"tN 1 a=0 (1234,ffff)"});
}

TEST(InputDecoderTest, ResetForgetsPositionsAndReleasesButtons) {
    const ModelInputLayout* layout = findInputLayout("BrakkaMK2");
    ASSERT_NE(layout, nullptr);
    OV::QHL2::Testing::InputFixture input(layout->counts);
    InputContext context = input.context();
    decodeInputReport(*layout, context, Bytes(25, 1).bit(1, 0).set(8, 4).span(), 0);
    // Without the reset the next report would give encoder step 4 to 9 as +5 and say nothing of
    // the button that is still held.
    input.state.reset();
    input.sink.lines.clear();
    decodeInputReport(*layout, context, Bytes(25, 1).bit(1, 0).set(8, 9).span(), 0);
    EXPECT_EQ(input.sink.lines, std::vector<std::string>{"sN 0:1"})
        << "the held button is reported again; the encoder only initialises";
}

TEST(InputDecoderTest, FieldsShorterThanTheCountsReadOnlyWhatIsThere) {
    InputCounts counts;
    counts.buttons = 64;
    counts.encoders = 8;
    counts.erps = 8;
    counts.potis = 8;
    counts.jogwheels = 2;
    counts.touchstrips = 2;
    counts.pedals = 4;
    OV::QHL2::Testing::InputFixture input(counts);
    InputContext context = input.context();
    const Bytes one = Bytes(1).set(0, 0xFF);
    // The second pass gives the decoders that merely store a first value something to compare
    // with.
    for (int i = 0; i < 2; ++i) {
        decodeButtons(context, one.span(), 0);
        decodeEncoders(context, one.span(), 0);
        decodeERPs(context, one.span(), 0);
        decodePotis(context, one.span(), 0);
        decodeJogwheels(context, one.span(), 0, 0);
        decodeTouchstrips(context, one.span(), 0);
        decodePedals(context, one.span(), 0, true);
        decodePads(context, one.span(), 0);
        forwardPadFrame(context, one.span(), 0);
        unpackStudioPads(context, one.span(), 0);
    }
    // One byte holds eight buttons, reported in the first pass only. Encoders 0 and 1 stay at 15,
    // and a two-byte value never becomes complete.
    EXPECT_EQ(input.sink.lines, std::vector<std::string>{"sN 0:1 1:1 2:1 3:1 4:1 5:1 6:1 7:1"});
}

// --- the report path allocates nothing ---

// Counts what it is handed and keeps nothing.
class CountingSink : public InputEventSink {
public:
    void handleButtons(Message&) override { ++messages; }
    void handleEvents(EventKind, Message&) override { ++messages; }
    void sendToAllClients(Message&) override { ++messages; }
    void processPadData(std::span<const uint16_t, kPadFrameWords>, uint64_t) override { ++messages; }
    // With false the Studio pad reports would be skipped and their unpacking not measured.
    bool hasActiveFocusClient() const override { return true; }
    std::size_t messages = 0;
};

TEST(InputAllocationTest, DecodingReportsAllocatesNothing) {
    std::size_t allocations = 0;
    std::size_t handedOn = 0;
    for (const ModelInputLayout& layout : inputLayouts()) {
        OV::QHL2::Testing::FixedNoiseTolerance tolerance;
        InputState state(layout.counts, tolerance);
        EventMessages messages;
        CountingSink sink;
        InputContext context{state, messages, sink};
        std::vector<std::vector<uint8_t>> reports;
        // Zeros and 0x5A follow each other in every round, so controls keep changing and messages
        // keep being built. Identical reports would soon leave nothing to send.
        for (int phase = 0; phase < 2; ++phase) {
            for (const ReportLayout& report : layout.reports) {
                std::vector<uint8_t> bytes(report.length, phase == 0 ? 0x00 : 0x5A);
                // The fill pattern also covers byte 0, which has to hold the id that selects the
                // report's steps.
                bytes[0] = report.id;
                reports.push_back(bytes);
            }
        }
        // Counting starts after the state and the report vectors have made their own allocations.
        OV::TestSupport::AllocationCounter counter;
        for (int round = 0; round < 50; ++round) {
            for (const auto& report : reports) {
                decodeInputReport(layout, context, report, uint64_t(round));
            }
        }
        allocations += counter.count();
        handedOn += sink.messages;
    }
    EXPECT_EQ(allocations, 0u);
    // Decoding nothing would also allocate nothing, so a minimum number of deliveries is required.
    EXPECT_GT(handedOn, 1000u);
}

} // namespace

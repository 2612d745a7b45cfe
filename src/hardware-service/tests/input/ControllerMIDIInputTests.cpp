#include "input/ControllerMIDIInput.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

namespace {

constexpr uint32_t kApp = makeFourCC('A', 'P', 'P', ' ');
constexpr uint32_t kMIDI = makeFourCC('M', 'I', 'D', 'I');
constexpr uint32_t kMidiClient = makeFourCC('M', 'i', 'd', 'i');
constexpr uint32_t kMappingClient = makeFourCC('S', 'M', 'a', 'p');
constexpr uint32_t kEditorClient = makeFourCC('p', 'r', 'm', 'y');

struct Sent {
    uint64_t client;
    Message message;
};

class FakeOwner : public MIDIInputOwner {
public:
    MIDIFocus midiFocus() const override { return focus; }
    uint64_t transportClient() const override { return transport; }
    uint32_t deviceMode() const override { return mode; }
    void sendToClient(uint64_t clientId, Message& message) override { sent.push_back({clientId, message}); }
    void setTransportLED(uint32_t index, uint8_t value) override { leds[index] = value; }
    void flushTransportLEDs() override { ++flushes; }

    MIDIFocus focus;
    std::map<uint32_t, uint8_t> leds;
    uint64_t transport = 0;
    uint32_t mode = kApp;
    std::vector<Sent> sent;
    int flushes = 0;
};

std::vector<uint32_t> wordsOf(const Message& message) {
    std::vector<uint32_t> words;
    const std::size_t count = MidiFrame::usableCount(message);
    for (std::size_t i = 0; i < count; ++i) {
        words.push_back(message.word(MidiFrame::kWordsOffset + 4 * i));
    }
    return words;
}

std::span<const uint8_t> bytesOf(const std::vector<uint8_t>& bytes) {
    return bytes;
}

TEST(ControllerMIDIInputTest, ShortMessagesThenEachSysExInItsOwnMessage) {
    FakeOwner owner;
    owner.focus = {7, kEditorClient, 0x3};
    ControllerMIDIInput input(owner, 1, 1);
    const std::vector<uint8_t> bytes{0x90, 60, 100, 62, 0, 0xF0, 0x41, 0x10, 0x20, 0xF7};
    input.onMIDIInput(1, 0, bytesOf(bytes), 0x1234);
    ASSERT_EQ(owner.sent.size(), 2u);
    const Message& shortMessages = owner.sent[0].message;
    EXPECT_EQ(owner.sent[0].client, 7u);
    EXPECT_EQ(shortMessages.code(), Codes::Midi);
    EXPECT_EQ(shortMessages.byteAt(MidiFrame::kPortOffset), 1);
    EXPECT_EQ(shortMessages.timestamp(), 0x1234);
    // The second note rides on running status.
    EXPECT_EQ(wordsOf(shortMessages), (std::vector<uint32_t>{0x00643C90, 0x00003E90}));
    const Message& sysEx = owner.sent[1].message;
    const std::vector<uint32_t> sysExWords = wordsOf(sysEx);
    ASSERT_GE(sysExWords.size(), 3u);
    EXPECT_EQ(sysExWords[1], 3u) << "two data bytes and the closing 0xF7";
}

TEST(ControllerMIDIInputTest, WithoutAFocusClientNothingIsSentButRunningStatusIsKept) {
    FakeOwner owner;
    ControllerMIDIInput input(owner, 1, 0);
    input.onMIDIInput(1, 0, bytesOf({0xB0, 14, 1}), 0);
    EXPECT_TRUE(owner.sent.empty());
    owner.focus = {3, kEditorClient, 0x1};
    input.onMIDIInput(1, 0, bytesOf({14, 2}), 0);
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(wordsOf(owner.sent[0].message), std::vector<uint32_t>{0x00020EB0});
}

struct ForwardCase {
    const char* name;
    uint32_t mode;
    MIDIFocus focus;
    uint8_t kind;
    bool forwarded;
};

class FX2MIDIForwardTest : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(FX2MIDIForwardTest, ForwardsOnlyInMIDIModeToTheRightClient) {
    const ForwardCase& c = GetParam();
    FakeOwner owner;
    owner.mode = c.mode;
    owner.focus = c.focus;
    ControllerMIDIInput input(owner, 1, 1);
    const std::vector<uint8_t> packet{0, 3, 0x90, 64, 90};
    input.onFX2MIDIInput(c.kind, packet, 5, false);
    EXPECT_EQ(owner.sent.size(), c.forwarded ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FX2MIDIForwardTest,
    ::testing::Values(ForwardCase{"AppModeNever", kApp, {5, kMidiClient, 3}, 1, false},
                      ForwardCase{"MidiClientWantingThePort", kMIDI, {5, kMidiClient, 1}, 1, true},
                      ForwardCase{"MidiClientNotWantingThePort", kMIDI, {5, kMidiClient, 2}, 1, false},
                      ForwardCase{"EditorInMidiMode", kMIDI, {5, kEditorClient, 3}, 2, false},
                      ForwardCase{"MappingClientSecondPort", kMIDI, {5, kMappingClient, 0}, 2, true},
                      ForwardCase{"MappingClientFirstPort", kMIDI, {5, kMappingClient, 3}, 1, false},
                      ForwardCase{"NoFocusClient", kMIDI, {0, kMidiClient, 3}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerMIDIInputTest, FX2PacketsAreCheckedAndIgnoredWithAnOwnMIDIDevice) {
    FakeOwner owner;
    owner.mode = kMIDI;
    owner.focus = {5, kMidiClient, 3};
    ControllerMIDIInput input(owner, 1, 1);
    input.onFX2MIDIInput(1, std::vector<uint8_t>{0, 3, 0x90, 64, 90}, 0, true);
    input.onFX2MIDIInput(1, std::vector<uint8_t>{1, 3, 0x90, 64, 90}, 0, false); // no kind-1 port 1
    input.onFX2MIDIInput(3, std::vector<uint8_t>{0, 3, 0x90, 64, 90}, 0, false); // no such kind
    input.onFX2MIDIInput(1, std::vector<uint8_t>{0}, 0, false);
    EXPECT_TRUE(owner.sent.empty());
    // A count past the bytes received reads only what is there.
    input.onFX2MIDIInput(1, std::vector<uint8_t>{0, 61, 0x80, 64, 0}, 0, false);
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(wordsOf(owner.sent[0].message), std::vector<uint32_t>{0x00004080});
}

TEST(ControllerMIDIInputTest, PortsBeyondTheControllersAreIgnored) {
    FakeOwner owner;
    owner.focus = {5, kEditorClient, 3};
    ControllerMIDIInput input(owner, 1, 1);
    EXPECT_EQ(input.parserCount(), 2u);
    input.onMIDIInput(1, 1, bytesOf({0x90, 1, 1}), 0);
    input.onMIDIInput(2, 1, bytesOf({0x90, 1, 1}), 0);
    input.onMIDIInput(0, 0, bytesOf({0x90, 1, 1}), 0);
    EXPECT_TRUE(owner.sent.empty());
    input.onMIDIInput(2, 0, bytesOf({0x90, 1, 1}), 0);
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(owner.sent[0].message.byteAt(MidiFrame::kPortOffset), 2);
}

struct TransportCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint8_t bits;
};

class TransportFeedbackTest : public ::testing::TestWithParam<TransportCase> {};

// The bits reach LEDs 3-8 of the LED output (bit n at LED 3 + n), lit at the full value.
TEST_P(TransportFeedbackTest, NotesSetTheTransportLEDs) {
    FakeOwner owner;
    ControllerMIDIInput input(owner, 1, 1);
    input.onTransportMIDIInput(2, 0, GetParam().bytes, 0);
    EXPECT_EQ(input.transportLEDBits(), GetParam().bits);
    if (GetParam().bits == 0 && owner.leds.empty())
        return; // nothing ever changed: nothing written
    ASSERT_EQ(owner.leds.size(), 6u);
    for (uint32_t bit = 0; bit < 6; ++bit)
        EXPECT_EQ(owner.leds[3 + bit], (GetParam().bits >> bit) & 1 ? 228 : 0) << "bit " << bit;
}

INSTANTIATE_TEST_SUITE_P(
    Notes, TransportFeedbackTest,
    ::testing::Values(TransportCase{"NoteOffWithHighVelocityTurnsOn", {0x80, 93, 100}, 0x20},
                      TransportCase{"NoteOnWithZeroVelocityTurnsOff", {0x90, 93, 100, 93, 0}, 0x00},
                      TransportCase{"AnyChannel", {0x9F, 86, 64}, 0x01},
                      TransportCase{"BelowSixtyFourIsOff", {0x90, 91, 127, 0x90, 91, 63}, 0x00},
                      TransportCase{"AllSix", {0x90, 86, 127, 91, 127, 92, 127, 94, 127, 95, 127, 93, 127}, 0x3F},
                      TransportCase{"OtherNotesChangeNothing", {0x90, 87, 127, 0xB0, 93, 127}, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransportFeedbackTest, ChangesFlushAndGoToTheTransportClient) {
    OV::QHL2::Testing::TraceCapture trace({"Transport"});
    FakeOwner owner;
    owner.transport = 11;
    ControllerMIDIInput input(owner, 0, 1);
    input.onTransportMIDIInput(1, 0, std::vector<uint8_t>{0x90, 93, 100}, 0);
    EXPECT_EQ(input.transportLEDBits(), 0u) << "kind-1 input is ignored";
    input.onTransportMIDIInput(2, 0, std::vector<uint8_t>{0x90, 93, 100}, 0);
    EXPECT_EQ(owner.flushes, 1);
    EXPECT_TRUE(input.takeTransportLEDsChanged());
    EXPECT_FALSE(input.takeTransportLEDsChanged());
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(owner.sent[0].client, 11u);
    EXPECT_EQ(trace.text(), "Transport: received MIDI feedback for LED 8 (100)\n");
    input.resetTransportLEDs();
    EXPECT_EQ(input.transportLEDBits(), 0u);
    EXPECT_TRUE(input.takeTransportLEDsChanged());
}

} // namespace

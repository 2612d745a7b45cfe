#include "midi/MIDIParser.h"

#include "core/ServerTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace OV::QHL2;

namespace {

std::string hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof(digits), i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

std::vector<uint8_t> bytesOf(const std::string& hexText) {
    std::vector<uint8_t> bytes;
    std::istringstream in(hexText);
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(uint8_t(value));
    }
    return bytes;
}

// A parser whose deliveries are written down as text: "E 90 3C 64 00" for an event, "S 410000: 01 02" for a
// system-exclusive message.
struct Recorder {
    explicit Recorder(uint32_t mask = 0) : parser(mask) {
        parser.setCallbacks([this](const MIDI::Event& e) { seen.push_back("E " + hex(e.bytes.data(), 4)); },
                            [this](const MIDI::SysEx& s) {
                                char id[16];
                                std::snprintf(id, sizeof(id), "S %06X:", s.manufacturerId);
                                seen.push_back(std::string(id) + (s.data.empty() ? "" : " ") +
                                               hex(s.data.data(), s.data.size()));
                            });
    }
    MIDIParser parser;
    std::vector<std::string> seen;
};

// The parser's whole state, for comparing two parsers.
std::string stateOf(const MIDIParser& parser) {
    return hex(parser.currentEvent().bytes.data(), 4) + " p" + std::to_string(parser.position()) + " r" +
           std::to_string(parser.remaining()) + " id" + std::to_string(parser.sysEx().manufacturerId) + " d[" +
           hex(parser.sysEx().data.data(), parser.sysEx().data.size()) + "]";
}

struct ParseCase {
    const char* name;
    const char* input;
    uint32_t mask;
    std::vector<std::string> expected;
};

class MIDIParserCaseTest : public ::testing::TestWithParam<ParseCase> {};

// Each case three ways: all bytes in one call, one byte per call (the same deliveries), and with the deliver flag
// clear (no delivery, the same state afterwards).
TEST_P(MIDIParserCaseTest, DeliversTheMessagesWholeOrByteByByteAndKeepsStepWithoutDelivering) {
    const ParseCase& c = GetParam();
    const std::vector<uint8_t> input = bytesOf(c.input);

    Recorder whole(c.mask);
    whole.parser.parse(input.data(), input.size(), true);
    EXPECT_EQ(whole.seen, c.expected);

    Recorder split(c.mask);
    for (const uint8_t byte : input) {
        split.parser.parse(&byte, 1, true);
    }
    EXPECT_EQ(split.seen, c.expected);
    EXPECT_EQ(stateOf(split.parser), stateOf(whole.parser));

    Recorder quiet(c.mask);
    quiet.parser.parse(input.data(), input.size(), false);
    EXPECT_TRUE(quiet.seen.empty());
    EXPECT_EQ(stateOf(quiet.parser), stateOf(whole.parser));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MIDIParserCaseTest,
    ::testing::Values(
        ParseCase{"RunningStatusNotes", "90 3C 64 3E 64", 0, {"E 90 3C 64 00", "E 90 3E 64 00"}},
        ParseCase{"RunningStatusProgramChanges", "C0 05 06", 0, {"E C0 05 00 00", "E C0 06 00 00"}},
        ParseCase{"UnusedDataBytesKeepEarlierValues", "90 3C 64 C0 05", 0, {"E 90 3C 64 00", "E C0 05 64 00"}},
        ParseCase{"OneByteManufacturerId", "F0 41 01 02 F7", 0, {"S 410000: 01 02"}},
        ParseCase{"ThreeByteManufacturerId", "F0 00 21 09 01 F7", 0, {"S 002109: 01"}},
        ParseCase{"SysExWithoutId", "F0 F7", 0, {}}, ParseCase{"SysExWithPartOfAThreeByteId", "F0 00 21 F7", 0, {}},
        ParseCase{"SysExWithIdAndNoData", "F0 41 F7", 0, {"S 410000:"}},
        ParseCase{"StatusByteCancelsSysEx", "F0 41 01 90 3C 64", 0, {"E 90 3C 64 00"}},
        ParseCase{"RealTimeInsideSysEx", "F0 41 01 F8 02 F7", 0, {"E F8 00 00 00", "S 410000: 01 02"}},
        ParseCase{
            "RealTimeKeepsRunningStatus", "90 3C FA 64 3E 64", 0, {"E FA 00 00 00", "E 90 3C 64 00", "E 90 3E 64 00"}},
        ParseCase{"UndefinedRealTimeNeverDelivered", "FD FE FF", 0, {"E FE 00 00 00", "E FF 00 00 00"}},
        ParseCase{"MaskedRealTime", "F8 FA", 1u << 8, {"E FA 00 00 00"}},
        ParseCase{"MaskedSongPositionEndsRunningStatus",
                  "90 3C 64 F2 3E 64 90 40 7F",
                  1u << 2,
                  {"E 90 3C 64 00", "E 90 40 7F 00"}},
        ParseCase{"SongPositionThenStrayData", "F2 01 02 03 04", 0, {"E F2 01 02 00"}},
        ParseCase{"SongSelectAndTimeCode", "F3 05 F1 23", 0, {"E F3 05 00 00", "E F1 23 00 00"}},
        ParseCase{"TuneRequestAtOnce", "F6 01", 0, {"E F6 00 00 00"}},
        ParseCase{"MaskedTuneRequest", "F6", 1u << 6, {}},
        ParseCase{"UndefinedSystemCommonEndsRunningStatus", "90 3C 64 F4 3E 64", 0, {"E 90 3C 64 00"}},
        ParseCase{"MaskBit7HoldsBackSysEx", "F0 41 01 F7 F6", 1u << 7, {"E F6 00 00 00"}},
        ParseCase{"ChannelStatusIgnoresTheMask", "B0 07 64", 0xFFFF, {"E B0 07 64 00"}},
        ParseCase{"StrayDataWithoutStatus", "3C 64 7F", 0, {}},
        ParseCase{"SysExEndOutsideSysEx", "90 3C 64 F7 3E 64", 0, {"E 90 3C 64 00"}},
        ParseCase{"NewSysExCancelsTheOpenOne", "F0 41 01 F0 42 02 F7", 0, {"S 420000: 02"}},
        ParseCase{"PitchBendTwoDataBytes", "E0 00 40 7F 7F", 0, {"E E0 00 40 00", "E E0 7F 7F 00"}},
        ParseCase{"StatusChangesBetweenRunsOfMessages",
                  "90 3C 64 3E 64 80 3C 00 B0 07 64 0A 40 C0 05 06 E0 00 40",
                  0,
                  {"E 90 3C 64 00", "E 90 3E 64 00", "E 80 3C 00 00", "E B0 07 64 00", "E B0 0A 40 00", "E C0 05 40 00",
                   "E C0 06 40 00", "E E0 00 40 00"}},
        ParseCase{"MessageCutShortByANewStatus", "90 3C 64 3E 90 40 7F 41", 0, {"E 90 3C 64 00", "E 90 40 7F 00"}},
        ParseCase{"StatusAtTheEndWaitsForItsData", "90 3C 64 80", 0, {"E 90 3C 64 00"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(MIDIParserTest, SysExTooLongIsDroppedWholeAndTheParserWaitsForTheNextStatus) {
    for (const size_t length : {MIDIParser::kMaxSysExLength, MIDIParser::kMaxSysExLength + 1, size_t(1) << 20}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> stream = {0xF0, 0x41};
        stream.resize(2 + length, 0x11);
        for (const uint8_t tail : {0xF7, 0x90, 0x3C, 0x64}) {
            stream.push_back(tail);
        }
        size_t sysExLength = 0;
        size_t sysExCount = 0;
        std::vector<MIDI::Event> events;
        MIDIParser parser;
        parser.setCallbacks([&](const MIDI::Event& e) { events.push_back(e); },
                            [&](const MIDI::SysEx& s) {
                                ++sysExCount;
                                sysExLength = s.data.size();
                            });
        // In slices of 1000 bytes, as a device delivers them.
        for (size_t at = 0; at < stream.size(); at += 1000) {
            parser.parse(stream.data() + at, std::min<size_t>(1000, stream.size() - at), true);
        }
        const bool fits = length <= MIDIParser::kMaxSysExLength;
        EXPECT_EQ(sysExCount, fits ? 1u : 0u);
        EXPECT_EQ(sysExLength, fits ? length : 0u);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].status(), 0x90);
        EXPECT_LE(parser.sysEx().data.capacity(), 2 * MIDIParser::kMaxSysExLength);
    }
}

TEST(MIDIParserTest, ResetForgetsTheOpenMessageAndTheRunningStatus) {
    Recorder r;
    const std::vector<uint8_t> first = bytesOf("90 3C 64 F0 41 01");
    r.parser.parse(first.data(), first.size(), true);
    r.parser.reset();
    EXPECT_EQ(stateOf(r.parser), "00 00 00 00 p0 r0 id4259840 d[]");
    const std::vector<uint8_t> second = bytesOf("02 F7 3E 64");
    r.parser.parse(second.data(), second.size(), true);
    EXPECT_EQ(r.seen, std::vector<std::string>{"E 90 3C 64 00"});
}

TEST(MIDIParserTest, CancelledSysExIsTracedWhenTheCategoryIsEnabled) {
    auto& trace = SERVER::TraceSettings::instance();
    trace.reset();
    const std::string log = ::testing::TempDir() + "/midiparser-trace-" + std::to_string(::getpid()) + ".log";
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, SERVER::TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    const std::vector<uint8_t> input = bytesOf("F0 41 01 90 3C 64");

    MIDIParser quietCategory;
    quietCategory.parse(input.data(), input.size(), true);
    trace.addTraceCategory("MIDIParser");
    MIDIParser parser;
    parser.parse(input.data(), input.size(), true);

    trace.closeLogFile();
    trace.reset();
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(log.c_str());
    EXPECT_EQ(text.str(), "MIDIParser: Cancelled invalid SysEx message.\n");
}

TEST(MIDIParserTest, RandomStreamsKeepTheSameStateWithAndWithoutDeliveryAndInAnySlicing) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> stream(1 + random() % 600);
        for (uint8_t& byte : stream) {
            // Mostly data bytes, like real traffic, with status bytes of every kind.
            byte = (random() % 4 == 0) ? uint8_t(0x80 + random() % 0x80) : uint8_t(random() % 0x80);
        }
        const uint32_t mask = (round % 3 == 0) ? uint32_t(random()) & 0xFFFF : 0;
        Recorder whole(mask);
        whole.parser.parse(stream.data(), stream.size(), true);
        Recorder sliced(mask);
        Recorder quiet(mask);
        for (size_t at = 0; at < stream.size();) {
            const size_t slice = std::min<size_t>(1 + random() % 7, stream.size() - at);
            sliced.parser.parse(stream.data() + at, slice, true);
            quiet.parser.parse(stream.data() + at, slice, false);
            at += slice;
        }
        ASSERT_EQ(sliced.seen, whole.seen) << hex(stream.data(), stream.size());
        ASSERT_EQ(stateOf(sliced.parser), stateOf(whole.parser));
        ASSERT_TRUE(quiet.seen.empty());
        ASSERT_EQ(stateOf(quiet.parser), stateOf(whole.parser));
    }
}

} // namespace

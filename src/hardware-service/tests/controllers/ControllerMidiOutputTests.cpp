// MIDI from clients and in-service senders to the device: the message lengths by status byte, the packing of short
// messages and system-exclusive runs into packets of at most 61 bytes, what is dropped (no device, no port, short or
// overcounted requests) and the send-time trace.

#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Timestamp.h"
#include "ServerTestSupport.h"
#include "midi/BMIDIDevice.h"
#include "midi/MidiPacking.h"

#include "platform/midi/MidiLoopback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Packet = std::vector<uint8_t>;

// A controller whose MIDI packets are recorded.
class MidiController : public ControllerBase {
public:
    // No device is opened here, so the ports and the connected state are set by hand; with either
    // missing, each send would be dropped.
    MidiController() : ControllerBase("Midi Box", 0, kHID) {
        setMIDIPortCounts(1, 1);
        setConnected(true);
    }
    using ControllerBase::setConnected;
    using ControllerBase::setMIDIPortCounts;

    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> packet) override {
        // The span does not own its bytes, so they are copied. Tests clear packets between sends
        // but not ports, so after a clear the two lists no longer match index by index.
        packets.emplace_back(packet.begin(), packet.end());
        ports.push_back(port);
        return true;
    }
    std::vector<Packet> packets;
    std::vector<uint32_t> ports;
};

// An 'MS' request as the clients build it.
Message midiRequest(const std::vector<uint32_t>& words, uint8_t port = 1, uint32_t flags = 0x5A) {
    // The flags return as the first byte of each packet, which is why the default 0x5A is also the
    // value that joined is asked to check.
    return Message::newMidiWords(Timestamp::now(), port, flags, words);
}

uint32_t shortWord(uint8_t status, uint8_t first = 0, uint8_t second = 0) {
    // The status byte is the lowest one: shortWord(0x90, 60, 100) gives 0x00643C90.
    return uint32_t(status) | (uint32_t(first) << 8) | (uint32_t(second) << 16);
}

// The MIDI bytes of a list of packets, after checking each packet's frame.
Packet joined(const std::vector<Packet>& packets, uint8_t flags) {
    Packet bytes;
    for (const Packet& packet : packets) {
        // A frame is the flags byte, the count of MIDI bytes and then those bytes. With at least
        // one and at most 61 of them, a packet is 3 to 63 bytes long.
        EXPECT_GE(packet.size(), 3u);
        EXPECT_EQ(packet[0], flags);
        EXPECT_EQ(packet[1], packet.size() - 2);
        EXPECT_LE(packet[1], 61u);
        bytes.insert(bytes.end(), packet.begin() + 2, packet.end());
    }
    return bytes;
}

TEST(MidiMessageLengthTest, FollowsTheStatusByte) {
    // For channel messages the low four bits do not matter: 0x80 and 0x9F both give 3. A data byte
    // such as 0x7F, the undefined 0xF4 and the start byte 0xF0 count as one byte; the rest of a
    // system-exclusive run is not covered by this length.
    const struct {
        uint8_t status;
        uint32_t length;
    } cases[] = {{0x80, 3}, {0x9F, 3}, {0xA3, 3}, {0xB0, 3}, {0xEF, 3}, {0xF2, 3}, {0xC5, 2}, {0xD0, 2}, {0xF1, 2},
                 {0xF3, 2}, {0xF0, 1}, {0xF6, 1}, {0xF7, 1}, {0xF8, 1}, {0xFF, 1}, {0x00, 1}, {0x7F, 1}, {0xF4, 1}};
    for (const auto& c : cases) {
        // The cast to int makes the stream print a number, here in hex, instead of a character.
        EXPECT_EQ(midiMessageLength(c.status), c.length) << std::hex << int(c.status);
    }
}

class MidiOutputTest : public ::testing::Test {
protected:
    Testing::ServerEnvironment m_environment;
    MidiController m_controller;
};

TEST_F(MidiOutputTest, OneSysExOfTenBytesIsOnePacket) {
    // Start word: 0xF0 and a one-byte id 0x41; the length word; three data words (10 bytes).
    Message message = midiRequest({0x000041F0, 10, 0x04030201, 0x08070605, 0xEEEE0A09}, 1, 0x27);
    EXPECT_TRUE(m_controller.handleClientMessage(1, message));
    ASSERT_EQ(m_controller.packets.size(), 1u);
    // Words are read from the lowest byte up, so 0x04030201 gives 1, 2, 3, 4. The length of 10
    // ends the run after 9 and 10 in the last word, and its two 0xEE bytes are not sent. With
    // 0xF0, the id and the added 0xF7 the count is 1 + 1 + 10 + 1 = 13.
    EXPECT_EQ(m_controller.packets[0], (Packet{0x27, 13, 0xF0, 0x41, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7}));
    EXPECT_EQ(m_controller.ports, std::vector<uint32_t>{1});
}

TEST_F(MidiOutputTest, SysExForms) {
    // A zero byte after 0xF0 marks a three-byte id: 0x332100F0 gives F0 00 21 33. A run that ends
    // before its announced length sends the bytes it has and gets no closing 0xF7. The length of
    // all ones must act just like 100, although rounding it up to whole words in 32 bits would
    // wrap (0xFFFFFFFF + 3 is 2).
    const struct {
        const char* name;
        std::vector<uint32_t> words;
        Packet expected;
    } cases[] = {
        {"three-byte id", {0x332100F0, 4, 0x0D0C0B0A}, {0xF0, 0x00, 0x21, 0x33, 0x0A, 0x0B, 0x0C, 0x0D, 0xF7}},
        {"empty run still closes", {0x000041F0, 0, shortWord(0x90, 60, 100)}, {0xF0, 0x41, 0xF7, 0x90, 60, 100}},
        {"run then a note", {0x000041F0, 1, 0x00000055, shortWord(0xC2, 7)}, {0xF0, 0x41, 0x55, 0xF7, 0xC2, 7}},
        {"run cut off by the word count", {0x000041F0, 100, 0x04030201}, {0xF0, 0x41, 1, 2, 3, 4}},
        {"length word of all ones", {0x000041F0, 0xFFFFFFFF, 0x04030201}, {0xF0, 0x41, 1, 2, 3, 4}},
        {"real-time and data bytes", {0xF8, 0x7F, shortWord(0xF2, 1, 2)}, {0xF8, 0x7F, 0xF2, 1, 2}},
    };
    for (const auto& c : cases) {
        // Each form is judged by its own packets, so those of the form before are dropped first.
        m_controller.packets.clear();
        Message message = midiRequest(c.words, 2, 0);
        EXPECT_TRUE(m_controller.handleClientMessage(1, message)) << c.name;
        EXPECT_EQ(joined(m_controller.packets, 0), c.expected) << c.name;
    }
}

TEST_F(MidiOutputTest, ManyNotesFillPacketsOfSixtyOneBytes) {
    std::vector<uint32_t> notes;
    Packet expected;
    for (uint32_t i = 0; i < 130; ++i) {
        // The modulo keeps the note a data byte below 0x80 when i reaches 128.
        notes.push_back(shortWord(0x90, uint8_t(i % 128), 0x40));
        expected.insert(expected.end(), {0x90, uint8_t(i % 128), 0x40});
    }
    Message message = midiRequest(notes, 1, 0x11);
    EXPECT_TRUE(m_controller.handleClientMessage(1, message));
    // 130 notes are 390 bytes, which is 6 x 61 + 24: six full packets of 63 bytes with their frame
    // and a last one of 26. As 61 is 20 x 3 + 1, the first packet ends with the status byte of
    // note 21, and its two data bytes open the second.
    ASSERT_EQ(m_controller.packets.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_controller.packets[i].size(), 63u) << i;
    }
    EXPECT_EQ(m_controller.packets[6].size(), 26u);
    EXPECT_EQ(joined(m_controller.packets, 0x11), expected) << "a message split across two packets keeps its bytes";
}

TEST_F(MidiOutputTest, WhatIsDroppedStillAnswersTrue) {
    // The answer is true whether or not anything went out, so only the number of packets tells a
    // sent request from a dropped one.
    const auto sendFresh = [&](Message message) {
        m_controller.packets.clear();
        EXPECT_TRUE(m_controller.handleClientMessage(1, message));
        return m_controller.packets.size();
    };
    const uint32_t note = shortWord(0x90, 60, 1);
    // The same note has to get through once first; otherwise the zero counts below would prove
    // nothing.
    EXPECT_EQ(sendFresh(midiRequest({note})), 1u);

    Message noCount = midiRequest({note});
    noCount.setRequestSize(19); // below 24: the word count is not there
    EXPECT_EQ(sendFresh(noCount), 0u);

    Message overcounted = midiRequest({note, note});
    overcounted.setWord(MidiFrame::kCountOffset, 0xFFFFFFFF);
    m_controller.packets.clear();
    EXPECT_TRUE(m_controller.handleClientMessage(1, overcounted));
    EXPECT_EQ(joined(m_controller.packets, 0x5A), (Packet{0x90, 60, 1, 0x90, 60, 1})) << "two words were received";

    Message cutShort = midiRequest({note, note, note});
    // Three words are 12 bytes and 11 are left. Only the two whole words are used, which makes 6
    // MIDI bytes.
    cutShort.setRequestSize(cutShort.requestSize() - 1); // the last word arrived in part
    m_controller.packets.clear();
    EXPECT_TRUE(m_controller.handleClientMessage(1, cutShort));
    EXPECT_EQ(joined(m_controller.packets, 0x5A).size(), 6u);

    // A request without words makes no packet at all, not even an empty frame.
    EXPECT_EQ(sendFresh(midiRequest({})), 0u);

    m_controller.setMIDIPortCounts(1, 0);
    EXPECT_EQ(sendFresh(midiRequest({note})), 0u) << "no output port";
    // The output port is restored before the device is disconnected, so that the last drop has one
    // cause only.
    m_controller.setMIDIPortCounts(1, 1);
    m_controller.setConnected(false);
    EXPECT_EQ(sendFresh(midiRequest({note})), 0u) << "no device";
}

TEST_F(MidiOutputTest, InServiceSendersPackTheSameWay) {
    // The arguments after the word are the port and the flags. In the packet below, the first 3 is
    // therefore the flags byte and the second the count of MIDI bytes.
    EXPECT_TRUE(m_controller.sendShortMidi(shortWord(0xB0, 7, 100), 2, 3));
    ASSERT_EQ(m_controller.packets.size(), 1u);
    EXPECT_EQ(m_controller.packets[0], (Packet{3, 3, 0xB0, 7, 100}));
    EXPECT_EQ(m_controller.ports, std::vector<uint32_t>{2});

    m_controller.packets.clear();
    // The three words carry 2, 3 and 1 MIDI bytes by their status bytes; the unused upper bytes
    // are not sent.
    const std::vector<uint32_t> words{shortWord(0xC0, 5), shortWord(0x80, 60, 0), 0xFE};
    EXPECT_TRUE(m_controller.sendMidiWords(words, 1, 0));
    EXPECT_EQ(joined(m_controller.packets, 0), (Packet{0xC0, 5, 0x80, 60, 0, 0xFE}));

    m_controller.packets.clear();
    SysExRecord sysex;
    sysex.manufacturerId = 0x00002109; // three-byte id 00 21 09
    for (int i = 0; i < 100; ++i) {
        sysex.data.push_back(uint8_t(i));
    }
    // The closing 0xF7 belongs to the record's data here. The sender adds none, unlike a client's
    // run, which is closed for it.
    sysex.data.push_back(0xF7);
    EXPECT_TRUE(m_controller.sendMidiBytes(sysex, 1, 0));
    // Four bytes of start and id, 100 data bytes and the 0xF7 make 105, so one packet of 61 and
    // one of 44.
    ASSERT_EQ(m_controller.packets.size(), 2u);
    EXPECT_EQ(m_controller.packets[0].size(), 63u);
    Packet expected{0xF0, 0x00, 0x21, 0x09};
    expected.insert(expected.end(), sysex.data.begin(), sysex.data.end());
    EXPECT_EQ(joined(m_controller.packets, 0), expected);

    m_controller.packets.clear();
    // In-service senders return false when nothing is sent, whereas a client's request in the same
    // state is still answered with true.
    EXPECT_FALSE(m_controller.sendMidiBytes(SysExRecord{}, 1, 0)) << "an invalid id sends nothing";
    m_controller.setConnected(false);
    EXPECT_FALSE(m_controller.sendShortMidi(shortWord(0x90, 1, 1), 1, 0));
    EXPECT_TRUE(m_controller.packets.empty());
}

TEST_F(MidiOutputTest, SendTimeIsTracedOnlyPastTheThreshold) {
    const std::string log = m_environment.path("state") + "/timing.log";
    auto& trace = TraceSettings::instance();
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    trace.addTraceCategory("Debug");
    m_controller.setTraceWord(QHL2::ControllerBase::kTraceIpc);
    // The times below are chosen around this default of 5 ms: 3 ms lies under it and 7 ms over it.
    ASSERT_EQ(m_controller.eventThresholdMs(), 5.0);

    const int64_t now = Timestamp::now();
    // The times are in nanoseconds. This send began 3 ms ago and must leave no line; the next
    // began 7 ms ago and must leave one, so with the late request two lines are expected.
    m_controller.logMIDISendTiming(1, now - 3'000'000, now - 1'000'000);
    m_controller.logMIDISendTiming(2, now - 7'000'000, now - 1'000'000);
    // Through a request whose client stamp lies 7 ms back.
    Message late = midiRequest({shortWord(0x90, 1, 1)});
    // Moving the stamp back makes the request late without having to wait.
    late.setTimestamp(Timestamp::now() - 7'000'000);
    EXPECT_TRUE(m_controller.handleClientMessage(1, late));
    trace.closeLogFile();

    std::ifstream file(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 tests for a prefix. The measured times differ from run to run, so only
    // the labels around them are compared.
    EXPECT_EQ(lines[0].rfind("Debug: MIDI Send(Ext): ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(", Proc.: "), std::string::npos);
    EXPECT_NE(lines[0].find(", Total: "), std::string::npos);
    EXPECT_EQ(lines[1].rfind("Debug: MIDI Send(Int): ", 0), 0u) << lines[1];
}

// --- what another program reads from the device's port ---

constexpr const char* kPython = "/usr/bin/python3";
// The reader script looks for this name in the socket's path, and its space is why the command
// line puts it in quotes.
constexpr const char* kPortName = "Midi Box";

// Reads the given number of frames from the port, joins their bytes and prints each message mido finds in them, in
// hex, one a line.
constexpr const char* kMidoReader = R"(
import glob, os, socket, struct, sys
from mido.tokenizer import Tokenizer
path = [p for p in glob.glob(os.path.join(os.environ['OV_PIPE_DIR'], '*.midiport')) if sys.argv[1] in p][0]
s = socket.socket(socket.AF_UNIX)
s.connect(path)
f = s.makefile('rb')
data = b''
for _ in range(int(sys.argv[2])):
    n = struct.unpack('<I', f.read(4))[0]
    data += f.read(n)
for message in Tokenizer(data):
    print(bytes(message).hex(), flush=True)
)";

// A controller whose packets go out on a virtual port of the loopback bus, as the HID models' do.
class PortController : public MidiController {
public:
    explicit PortController(Platform::MidiBus& bus) : m_port(kPortName, &bus) {}
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> packet) override {
        // The packets are still recorded, so the test can count them besides comparing what the
        // reader got.
        MidiController::sendToMIDIPort(port, packet);
        m_port.send(uint8_t(port), packet);
        return true;
    }
    BMIDIDevice& port() { return m_port; }

private:
    BMIDIDevice m_port;
};

std::string hexOf(std::span<const uint8_t> bytes) {
    std::string text;
    // Two hex digits and the terminating zero.
    char digits[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

TEST_F(MidiOutputTest, AnotherProgramReadsTheMessagesSentWithMido) {
    // The status is also nonzero when the interpreter itself is missing, so either lack skips the
    // test.
    if (std::system((std::string(kPython) + " -c 'import mido' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "python3 with mido is not installed (Debian package python3-mido)";
    }
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_environment.pipes(),
                                   *Platform::loopbackPortPipeName(BMIDIDevice::kBusName, kPortName));
    // Declared before the controller, whose port holds a pointer to it, so that it is destroyed
    // after the port.
    Platform::LoopbackMidiBus bus;
    PortController controller(bus);
    // The port has to be open before the reader starts, because the script searches for the socket
    // just once and fails when it finds none.
    ASSERT_TRUE(controller.port().open(USBDeviceInfo{}));

    // 130 notes, a program change, one system-exclusive block of ten bytes and a pitch bend.
    std::vector<uint32_t> words;
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < 130; ++i) {
        // The velocity runs from 1 to 127, so it stays a data byte and is never 0.
        words.push_back(shortWord(uint8_t(0x90 | (i % 16)), uint8_t(i % 128), uint8_t(1 + i % 127)));
        const uint8_t bytes[] = {uint8_t(0x90 | (i % 16)), uint8_t(i % 128), uint8_t(1 + i % 127)};
        expected.push_back(hexOf(bytes));
    }
    words.push_back(shortWord(0xC3, 42));
    expected.push_back("c32a");
    for (const uint32_t word : {0x000041F0u, 10u, 0x04030201u, 0x08070605u, 0x00000A09u}) {
        words.push_back(word);
    }
    expected.push_back("f0410102030405060708090af7");
    words.push_back(shortWord(0xE0, 0x00, 0x40));
    expected.push_back("e00040");
    Message message = midiRequest(words, 1, 0);

    const std::string script = m_environment.path("state") + "/mido_reader.py";
    // The temporary stream is destroyed at the end of the statement, which writes the script out
    // before the interpreter opens it.
    std::ofstream(script) << kMidoReader;
    // 130 x 3 + 2 + 13 + 3 = 408 bytes: six packets of 61 and one of 42.
    const std::string command = std::string(kPython) + " " + script + " '" + kPortName + "' 7";
    FILE* reader = ::popen(command.c_str(), "r");
    ASSERT_NE(reader, nullptr);
    const int index = bus.portIndexByName(BMIDIDevice::kBusName, kPortName);
    // Sending waits until the bus counts the reader, because the new process takes some time to
    // start and connect.
    const bool listening = Testing::waitUntil([&] { return bus.readerCount(index) == 1; });
    if (listening) {
        EXPECT_TRUE(controller.handleClientMessage(1, message));
    }
    std::vector<std::string> lines;
    char buffer[256];
    // The longest line is the system-exclusive message with 13 bytes, or 26 digits, so each line
    // fits the buffer. The loop ends when the reader exits and closes its output.
    while (std::fgets(buffer, sizeof buffer, reader) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // Closed before the assertion on listening, which would leave the test early and the child
    // process uncollected.
    EXPECT_EQ(::pclose(reader), 0);
    ASSERT_TRUE(listening) << "the reader never connected";
    EXPECT_EQ(controller.packets.size(), 7u);
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace OV::QHL2::SERVER

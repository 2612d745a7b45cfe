/*
 * Feeds hand-built messages straight into a device proxy's dispatcher and compares three things
 * with what is expected: the return value, the calls the callback wrote down and the reply left in
 * the message. The fixture's proxy stays unlinked, so dispatch runs on the test's own thread and
 * nothing has to be waited for. The table-driven tests send their cases through one proxy and
 * clear the callback before each. The timing test also reads the library's log back from a
 * temporary file. The last test uses a proxy of its own that was never given a callback.
 */
#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/Timestamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

// A proxy whose attach failed (nothing listens at its port): its callback is set, it is not linked, and its
// dispatcher can be fed messages directly.
class DeviceProxyDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The attach has to fail here, yet it leaves the callback set. Without a callback the
        // dispatcher refuses messages, as the last test shows.
        ASSERT_FALSE(proxy.attach("Device", FourCC::EditorApplication, FourCC::MidiClient, &callback));
        ASSERT_FALSE(proxy.isConnected());
    }

    // Members are built in this order and destroyed in reverse, so the pipe folder is in place
    // before the proxy exists and goes after it.
    IPCTesting::PipeFolderScope pipes;
    TestController proxy{"NoServerAtThisPort"};
    RecordingCallback callback;
};

// The message is kept by value and stays writable, because a handler may write its reply into it.
struct DispatchCase {
    const char* what;
    Message message;
    // Handled does not imply a call: an event message with a count but no whole entry is handled
    // and reports nothing.
    bool handled;
    std::vector<std::string> calls;
};

// Captures the hardware library's log in a temporary file while it lives.
class LogCapture {
public:
    // Output and level are set through free functions and so apply beyond this object; two
    // captures alive at once would disturb each other.
    explicit LogCapture(unsigned level) : m_file(std::tmpfile()) {
        setLogOutput(2, m_file);
        setLogLevel(level);
        initLogChannels();
    }
    // The log is pointed elsewhere before the file is closed, since writing to a closed stream is
    // undefined. Fixed values are put back, not the ones found at construction.
    ~LogCapture() {
        setLogOutput(0);
        setLogLevel(2);
        std::fclose(m_file);
    }
    // Flushing brings buffered log lines into the file before it is read from the start. Reading
    // on until fread returns 0 leaves the position at the end, so later log lines are appended,
    // and C permits a write directly after a read that met the end of the file.
    std::string text() const {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string all;
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            all.append(buffer, n);
        return all;
    }
    // The search resumes one character behind each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    int count(const std::string& needle) const {
        const std::string all = text();
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
            ++n;
        return n;
    }

private:
    std::FILE* m_file;
};

// Builds 32 bytes: the index word, then A0 to BB. No two filler bytes are alike, so an entry read
// at a shifted offset would show in the hex text.
Bytes touchEntry(uint32_t index) {
    Bytes b;
    b.u32(index);
    for (uint8_t i = 0; i < 28; ++i)
        b.u8({uint8_t(0xA0 + i)});
    return b;
}

TEST_F(DeviceProxyDispatch, EventsReachTheEntryOperationsInOrder) {
    // The dump includes the index word, because the callback gets the whole entry as well as the
    // index on its own.
    const std::string touchHex = hexBytes(touchEntry(2).get());
    std::vector<DispatchCase> cases;
    // A button entry takes 8 bytes: the index, one state byte and three more bytes. The 9s in the
    // second entry show that those three do not affect the reported state.
    cases.push_back({"buttons",
                     eventMessage(Codes::ButtonEvents, 2, Bytes().u32(3).u8({1, 0, 0, 0}).u32(4).u8({0, 9, 9, 9})),
                     true,
                     {"button 3 1", "button 4 0"}});
    cases.push_back({"pedals", eventMessage(Codes::PedalEvents, 1, Bytes().u32(0).f32(0.5f)), true, {"pedal 0 0.5"}});
    cases.push_back({"encoders",
                     eventMessage(Codes::EncoderEvents, 2, Bytes().u32(5).f32(-0.25f).u32(6).f32(1.0f)),
                     true,
                     {"encoder 5 -0.25", "encoder 6 1"}});
    cases.push_back({"wheels", eventMessage(Codes::WheelEvents, 1, Bytes().u32(1).u32(8191)), true, {"wheel 1 8191"}});
    // Four words make a 16-byte entry. The words are little-endian, so 0x04030201 shows up as
    // 01020304 in the expected text.
    cases.push_back({"jog wheels",
                     eventMessage(Codes::JogwheelEvents, 1, Bytes().u32(7).u32(0x04030201).u32(5).u32(6)),
                     true,
                     {"jog 7 07000000010203040500000006000000"}});
    cases.push_back(
        {"pads", eventMessage(Codes::PadEvents, 1, Bytes().u32(12).u32(127).f32(0.75f)), true, {"pad 12 127 0.75"}});
    cases.push_back(
        {"touch strips", eventMessage(Codes::TouchstripEvents, 1, touchEntry(2)), true, {"touch 2 " + touchHex}});
    // Three entries are announced but 8 + 7 = 15 bytes follow. At 8 bytes an entry that is one
    // whole entry, and the 7 bytes left over are dropped.
    cases.push_back({"more announced than received: only whole entries are read",
                     eventMessage(Codes::ButtonEvents, 3, Bytes().u32(1).u8({1, 0, 0, 0}).u32(2).u8({1, 0, 0})),
                     true,
                     {"button 1 1"}});
    cases.push_back({"fewer announced than received",
                     eventMessage(Codes::WheelEvents, 1, Bytes().u32(1).u32(10).u32(2).u32(20)),
                     true,
                     {"wheel 1 10"}});
    // The number of entries read is bounded by the bytes received, so a count of 0xFFFFFFFF with
    // nothing behind it ends at zero entries and still counts as handled.
    cases.push_back({"a huge count with no entries", eventMessage(Codes::PadEvents, 0xFFFFFFFF, Bytes()), true, {}});
    cases.push_back({"no count word", received(Codes::EncoderEvents, Bytes().u32(0).u32(0).get()), false, {}});
    cases.push_back({"values, unsigned",
                     received(Codes::ValueChangedU, Bytes().u32(FourCC::Keys).u32(7).get()),
                     true,
                     {"valueU Keys 7"}});
    cases.push_back({"values, float",
                     received(Codes::ValueChangedF, Bytes().u32(FourCC::FUsr).f32(2.5f).get()),
                     true,
                     {"valueF FUsr 2.5"}});
    cases.push_back({"value without its value word", received(Codes::ValueChangedU, Bytes().u32(1).get()), false, {}});
    cases.push_back({"device on", received(Codes::DeviceState, Bytes().u32(FourCC::True).get()), true, {"device on"}});
    // The state is compared with the word FourCC::True, not tested for being nonzero, so 1 means
    // off.
    cases.push_back(
        {"device off for any other word", received(Codes::DeviceState, Bytes().u32(1).get()), true, {"device off"}});
    cases.push_back({"focus on", received(Codes::FocusState, Bytes().u32(FourCC::True).get()), true, {"focus on"}});
    cases.push_back({"focus off", received(Codes::FocusState, Bytes().u32(0).get()), true, {"focus off"}});
    // The byte passed on is the one behind the first 12 payload bytes; 0x42 is 66 in decimal.
    cases.push_back(
        {"RN passes its byte", received(Codes::RNMessage, Bytes().fill(12, 0).u8({0x42}).get()), true, {"rn 66"}});
    // The version is changed after the message is built, hence the lambda that is called on the
    // spot.
    cases.push_back({"protocol-2 events are dispatched alike",
                     [] {
                         Message m = eventMessage(Codes::ButtonEvents, 1, Bytes().u32(9).u8({1, 0, 0, 0}));
                         m.setVersion(2);
                         return m;
                     }(),
                     true,
                     {"button 9 1"}});
    cases.push_back({"unknown code", received(makeCode('X', 'y', 'z'), Bytes().u32(0).get()), false, {}});
    cases.push_back({"unknown trace code", received(makeCode('#', 'q', '?'), Bytes().u32(0).u32(0).get()), false, {}});
    cases.push_back({"a request code of the client side", received(Codes::GetValueU, Bytes().u32(0).get()), false, {}});
    // The request size counts from the code word on, so 3 means that not even the code arrived
    // whole. The record still holds the code and the state word, so the refusal has to come from
    // the size.
    cases.push_back({"fewer than 4 bytes",
                     [] {
                         Message m = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
                         m.setRequestSize(3);
                         return m;
                     }(),
                     false,
                     {}});

    // One proxy serves all cases, so the calls are cleared each time. None of these messages is
    // answered, whether handled or refused, hence the reply size of 0 throughout.
    for (DispatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        callback.clear();
        EXPECT_EQ(proxy.handleMessage(0, c.message), c.handled);
        EXPECT_EQ(callback.calls(), c.calls);
        EXPECT_EQ(c.message.replySize(), 0u);
    }
}

TEST_F(DeviceProxyDispatch, DeviceAndFocusStatesFollowTheLastReport) {
    // The state has three values: -1 before any report, then 1 for on and 0 for off.
    EXPECT_EQ(proxy.deviceState(), -1);
    Message on = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
    Message off = received(Codes::DeviceState, Bytes().u32(0).get());
    Message focus = received(Codes::FocusState, Bytes().u32(FourCC::True).get());
    ASSERT_TRUE(proxy.handleMessage(0, on));
    EXPECT_EQ(proxy.deviceState(), 1);
    ASSERT_TRUE(proxy.handleMessage(0, off));
    EXPECT_EQ(proxy.deviceState(), 0);
    // Focus is kept apart from the device state: it is taken over although the last report said
    // the device is off.
    ASSERT_TRUE(proxy.handleMessage(0, focus));
    EXPECT_TRUE(proxy.hasFocus());
    // Detaching a proxy that never linked: the callback hears of it, nothing is sent, the proxy stays unlinked.
    callback.clear();
    proxy.detach();
    // The device was already reported off, yet detaching says so again. The lost focus is not
    // announced; it shows only in hasFocus().
    EXPECT_EQ(callback.calls(), std::vector<std::string>{"device off"});
    EXPECT_EQ(proxy.deviceState(), -1);
    EXPECT_FALSE(proxy.hasFocus());
    EXPECT_FALSE(proxy.isConnected());
}

TEST_F(DeviceProxyDispatch, MidiInSplitsShortMessagesAndSystemExclusiveBlocks) {
    struct MidiCase {
        const char* what;
        Message message;
        std::vector<std::string> calls;
    };
    // The status byte is the lowest byte of a short word and the data bytes follow upwards:
    // 0x007F3C90 is status 90, note 3C, velocity 7F.
    const uint32_t noteOn = 0x007F3C90;
    const uint32_t noteOff = 0x00003C80;
    const uint32_t cc = 0x00400BB0;
    std::vector<MidiCase> cases;
    // A word whose low byte is F0 starts a block: its upper three bytes are the id, and the next
    // word is the length in bytes. Data fills whole words, so 5 bytes take two words and the walk
    // goes on at the third. The block splits the short words into two runs, which keeps the order
    // of the stream.
    cases.push_back({"two short words, five system-exclusive bytes, one short word",
                     midiMessage(3, 7, {noteOn, noteOff, 0x332211F0, 5, 0x04030201, 0x000000F7, cc}),
                     {"midi 3 [007F3C90 00003C80]", "sysex 3 112233 01020304F7", "midi 3 [00400BB0]"}});
    // All three id bytes are reported even if two are zero. The length of 2 takes 10 and F7 from
    // the data word and leaves its upper half out.
    cases.push_back(
        {"a one-byte manufacturer id", midiMessage(0, 3, {0x000041F0, 2, 0x0000F710}), {"sysex 0 410000 10F7"}});
    cases.push_back({"a block first: no empty run of short messages",
                     midiMessage(1, 4, {0x332211F0, 1, 0xF7, noteOn}),
                     {"sysex 1 112233 F7", "midi 1 [007F3C90]"}});
    // Length 0 takes up no data word, so the word right behind the length is a short message
    // again. The expected text ends in a space because no data follows the id.
    cases.push_back(
        {"an empty block", midiMessage(1, 3, {0x332211F0, 0, noteOn}), {"sysex 1 112233 ", "midi 1 [007F3C90]"}});
    // Nine bytes need three words and one is left. The run gathered before the block is still
    // delivered, the block is not.
    cases.push_back({"a block reaching past the words ends the walk",
                     midiMessage(2, 4, {noteOn, 0x332211F0, 9, 0x04030201}),
                     {"midi 2 [007F3C90]"}});
    // Rounding this length up to words in 32 bits would wrap: 0xFFFFFFFF + 3 gives 2, which is
    // zero words, and the block would seem to fit. The empty call list rules that out.
    cases.push_back({"a huge block length ends the walk", midiMessage(2, 3, {0x332211F0, 0xFFFFFFFF, 0}), {}});
    cases.push_back(
        {"a header as the last word ends the walk", midiMessage(2, 2, {noteOn, 0x000000F0}), {"midi 2 [007F3C90]"}});
    // The walk covers the smaller of the announced and the received word count; the case after
    // this one has them the other way round.
    cases.push_back({"a count past the received words reads only those",
                     midiMessage(4, 1000, {noteOn, cc}),
                     {"midi 4 [007F3C90 00400BB0]"}});
    cases.push_back({"a count short of the received words", midiMessage(4, 1, {noteOn, cc}), {"midi 4 [007F3C90]"}});
    // Twelve bytes are three words, which the announced total of 5 has room for. The block is
    // dropped because the limit is what was received, here one data word.
    cases.push_back(
        {"a block whose announced words were not received", midiMessage(4, 5, {0x332211F0, 12, 0x04030201}), {}});
    cases.push_back({"no words", midiMessage(4, 0, {}), {}});

    for (MidiCase& c : cases) {
        SCOPED_TRACE(c.what);
        callback.clear();
        // A walk that ends early still counts as handled, even if nothing was reported.
        EXPECT_TRUE(proxy.handleMessage(0, c.message));
        EXPECT_EQ(callback.calls(), c.calls);
    }

    // The payload stops before the word count. A count of 0 is handled, a missing one is refused.
    Message truncated = received(Codes::Midi, Bytes().u32(0).u32(0).u32(1).get());
    EXPECT_FALSE(proxy.handleMessage(0, truncated)) << "no word count";
}

TEST_F(DeviceProxyDispatch, ClientPropertiesAreReadAndSetByTheServer) {
    // The request ends at record offset 16, so the 4-byte reply at offset 20 lies behind it and
    // leaves the request bytes alone.
    auto ask = [&](uint32_t code) {
        Message m = received(code, {});
        EXPECT_TRUE(proxy.handleMessage(0, m));
        EXPECT_EQ(m.replyOffset(), 20u);
        EXPECT_EQ(m.replySize(), 4u);
        return m.word(20);
    };
    // The value travels in the second payload word, behind a zero word, and setting it yields no
    // reply.
    auto set = [&](uint32_t code, uint32_t value) {
        Message m = received(code, Bytes().u32(0).u32(value).get());
        EXPECT_TRUE(proxy.handleMessage(0, m));
        EXPECT_EQ(m.replySize(), 0u);
    };
    // These are the values a new proxy starts with: trace word 0 and a threshold of 5 ms.
    EXPECT_EQ(ask(Codes::GetTraceWord), 0u);
    EXPECT_EQ(ask(Codes::GetEventThreshold), 5u);
    set(Codes::SetEventThreshold, 12);
    EXPECT_EQ(ask(Codes::GetEventThreshold), 12u);
    EXPECT_DOUBLE_EQ(proxy.eventThresholdMs(), 12.0);
    set(Codes::SetTraceWord, ControllerBase::kTraceIpc);
    EXPECT_EQ(ask(Codes::GetTraceWord), ControllerBase::kTraceIpc);
    EXPECT_TRUE(proxy.isTracing());
    set(Codes::SetTraceWord, makeFourCC('n', 'o', 'n', 'e'));
    // The word just set is nonzero but tracing is off, so isTracing() looks for particular words
    // and not merely for a nonzero one.
    EXPECT_FALSE(proxy.isTracing());

    // A set request that ends before its value is refused and leaves the earlier threshold of 12
    // in force.
    Message shortSet = received(Codes::SetEventThreshold, Bytes().u32(0).get());
    EXPECT_FALSE(proxy.handleMessage(0, shortSet)) << "no value word";
    EXPECT_DOUBLE_EQ(proxy.eventThresholdMs(), 12.0);
}

TEST_F(DeviceProxyDispatch, EventTimingIsLoggedFromTheThresholdOnWhileTracing) {
    LogCapture log(1);
    // The stamp is in nanoseconds on the clock of Timestamp::now(); how far it lies in the past is
    // the delay that gets measured.
    auto pressAt = [&](int64_t stamp) {
        Message m = eventMessage(Codes::ButtonEvents, 1, Bytes().u32(1).u8({1, 0, 0, 0}), stamp);
        EXPECT_TRUE(proxy.handleMessage(0, m));
    };
    const int64_t longAgo = 50'000'000; // 50 ms
    // Trace word 0: no measurement at all.
    pressAt(Timestamp::now() - longAgo);
    EXPECT_EQ(log.count("Event Trans."), 0);

    Message threshold = received(Codes::SetEventThreshold, Bytes().u32(0).u32(12).get());
    ASSERT_TRUE(proxy.handleMessage(0, threshold));
    // Either trace word turns the measurement on. Each round sends one late and one fresh event,
    // so each should add one line to the log.
    for (uint32_t word : {ControllerBase::kTraceIpc, ControllerBase::kTraceAll}) {
        proxy.setTraceWord(word);
        pressAt(Timestamp::now() - longAgo); // past 12 ms: logged
        pressAt(Timestamp::now());           // well below 12 ms: not logged
    }
    // The file is not emptied between rounds, so the counts add up: one late event for each of the
    // two trace words, and none from the press made before tracing was on.
    EXPECT_EQ(log.count("Debug: Event Trans.: "), 2) << log.text();
    EXPECT_EQ(log.count(", Proc.: "), 2);
    EXPECT_EQ(log.count(" ms\n"), 2) << log.text(); // the total of about 50 ms is written in milliseconds

    Message ping = received(Codes::PingAnswer, Bytes().u32(0).u32(0).get());
    // This stamp is 2 ms old, below the 12 ms threshold, and the ping is logged all the same: the
    // threshold does not apply to ping answers.
    ping.setTimestamp(Timestamp::now() - 2'000'000);
    EXPECT_TRUE(proxy.handleMessage(0, ping));
    EXPECT_EQ(log.count("Debug: Ping took "), 1) << log.text();
}

TEST_F(DeviceProxyDispatch, RequestsFailWhileUnlinkedAndLeaveTheirOutputs) {
    // The outputs start with recognisable values, so a failing request that wrote to them would be
    // noticed.
    uint32_t word = 77;
    float value = 1.5f;
    std::string text = "unchanged";
    uint8_t unit = 0;
    EXPECT_FALSE(proxy.getValueU(FourCC::ClientCount, word));
    EXPECT_FALSE(proxy.getValueF(FourCC::Keys, value));
    EXPECT_FALSE(proxy.getServiceVersion(word));
    EXPECT_FALSE(proxy.getHardwareRevision(word));
    EXPECT_FALSE(proxy.getFirmwareVersion(word));
    EXPECT_FALSE(proxy.getDriverVersion(text));
    EXPECT_FALSE(proxy.getSerialNumber(text));
    EXPECT_EQ(word, 77u);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(proxy.getUnitNumber(unit));
    // The unit number is the exception: a failed request overwrites it with 255. It starts at 0 so
    // that the write can be seen.
    EXPECT_EQ(unit, 255);
    EXPECT_FALSE(proxy.setValueU(FourCC::FUsr, 1));
    EXPECT_FALSE(proxy.setHostTransportControl(true));
    // The remembered flag follows a successful send; the failed call just above has not switched
    // it on.
    EXPECT_FALSE(proxy.hostTransportControl());
    EXPECT_FALSE(proxy.sendShortMidi(0x90, 0, 0));
    EXPECT_FALSE(proxy.setInstanceName("Editor"));
    // The failed attach leaves the connection's error text.
    EXPECT_FALSE(proxy.getErrorText().empty());
}

// With no callback the message is refused before it changes anything, so the device state stays at
// -1. No attach was tried either, hence the empty error text.
TEST(DeviceProxyDispatchWithoutCallback, IsNotHandled) {
    TestController proxy("NoServerAtThisPort");
    Message m = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
    EXPECT_FALSE(proxy.handleMessage(0, m));
    EXPECT_EQ(proxy.deviceState(), -1);
    EXPECT_EQ(proxy.getErrorText(), "");
}

} // namespace

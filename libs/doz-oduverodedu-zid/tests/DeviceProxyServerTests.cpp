/*
 * Links device proxies to a test hardware server over pipes in a temporary folder and checks both
 * ends: which messages the server received and what the callback was told. A test first fills the
 * table of answers, then attaches, which also uses up the first "device on" report. Requests go
 * out on the request pipe or the MIDI pipe and are read back with receivedOn; notifications come
 * in on the proxy's receive thread, so tests wait for calls before they compare them. The later
 * tests deal with how a link ends: by detaching, by a lost server, by a rejected attach or by
 * destroying the proxy, also while a callback is still running.
 */
#include "DeviceProxyServerSupport.h"
#include "HeldDispatch.h"
#include "OV/TestSupport/DeviceProxyRecorder.h"

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/Timestamp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

// The server, the proxies and the separately made connections find each other by this name, so
// they all have to use the same one.
constexpr const char* kMainPort = "ProxyTestMain";

class DeviceProxyServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The path of a local socket has a small fixed limit, so a deep temporary folder skips the
        // test instead of failing it.
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        // A request is looked up by its code. Returning false tells the server that the test has
        // no answer of its own for it. The handler is installed before the server starts, so no
        // request can arrive ahead of it.
        server.setRequestHandler([this](Message& m) {
            auto it = answers.find(m.code());
            if (it == answers.end())
                return false;
            it->second(m);
            return true;
        });
        ASSERT_TRUE(server.start());
    }

    // Attaches; the server then reports the device running, as servers do right after the confirmation.
    void attach() {
        // A failed assertion in here leaves this helper but not the test that called it, which
        // then runs on without a link.
        ASSERT_TRUE(proxy.attach("Dirix S8 #1", FourCC::EditorApplication, FourCC::MidiClient, &callback));
        ASSERT_TRUE(proxy.isConnected());
        // The report arrives on the receive thread. Waiting for it and clearing it here lets each
        // test count its calls from zero; otherwise it could turn up late in the middle of the
        // expected ones.
        ASSERT_TRUE(callback.waitForCalls(1));
        ASSERT_EQ(callback.calls(), std::vector<std::string>{"device on"});
        callback.clear();
    }

    // The folder comes first because the server and the proxy open their pipes in it; being
    // destroyed last, it outlives both.
    IPCTesting::PipeFolderScope pipes;
    // The server's handler reads this map without a lock. Standing before the server, the map is
    // also destroyed after it.
    std::map<uint32_t, std::function<void(Message&)>> answers; // filled by a test before it attaches
    IPCTesting::TestHardwareServer server{serverOptions(kMainPort)};
    RecordingCallback callback; // outlives the proxy, whose receive thread calls it until detached
    // The second argument is the id that the attach request carries in its first payload word.
    TestController proxy{kMainPort, 0x1234};
};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Takes the message by value, so that the result of a builder can be stamped within one
// expression.
Message withStamp(Message message, int64_t stamp) {
    message.setTimestamp(stamp);
    return message;
}

TEST_F(DeviceProxyServer, AttachSendsTheDeviceRequestAndOpensTheMidiPipe) {
    attach();
    // The payload starts at offset 16 with the proxy's id, followed by the two words given to
    // attach(). The name starts at 32, behind its length word at 28.
    const Message request = lastAttachRequest(server);
    EXPECT_EQ(request.code(), Codes::AttachDevice);
    EXPECT_EQ(request.version(), kProtocolVersion);
    EXPECT_EQ(request.word(16), 0x1234u);
    EXPECT_EQ(request.word(20), FourCC::EditorApplication);
    EXPECT_EQ(request.word(24), FourCC::MidiClient);
    EXPECT_EQ(request.textAt(32, 1024), "Dirix S8 #1");

    // Short messages go on the MIDI pipe, everything else on the request pipe.
    ASSERT_TRUE(proxy.sendShortMidi(0x7F3C90, 1, 2));
    ASSERT_TRUE(server.waitFor(Codes::Midi));
    // Pipes are matched by the end of their name, and "RequestMidi" does not end in "Request", so
    // the two suffixes keep the traffic apart.
    const auto midi = receivedOn(server, "RequestMidi");
    ASSERT_EQ(midi.size(), 1u);
    // A MIDI request takes 24 bytes from its code word up to the first MIDI word and 4 more for
    // each word: 24 + 4 = 28. Behind the 12-byte record header this puts the first word at offset
    // 36.
    EXPECT_EQ(midi[0].requestSize(), 28u);
    EXPECT_EQ(midi[0].word(36), 0x7F3C90u);

    // A second attach while linked is refused and leaves the connection given alone.
    auto other = std::make_shared<IPCConnection>(kMainPort);
    // The refusal comes before the passed connection is used: it stays unconnected, and the
    // existing link is not disturbed.
    EXPECT_FALSE(proxy.attach("Dirix S8 #1", FourCC::EditorApplication, FourCC::MidiClient, &callback, other));
    EXPECT_FALSE(other->isConnected());
    EXPECT_TRUE(proxy.isConnected());
}

TEST_F(DeviceProxyServer, NotificationsReachTheCallbackInOrder) {
    attach();
    Bytes touch;
    touch.u32(1).fill(28, 0x5A);
    std::vector<Message> script;
    // The device was already reported on during the attach. A repeated report reaches the callback
    // again instead of being swallowed.
    script.push_back(received(Codes::DeviceState, Bytes().u32(FourCC::True).get()));
    script.push_back(received(Codes::FocusState, Bytes().u32(FourCC::True).get()));
    script.push_back(eventMessage(Codes::ButtonEvents, 2, Bytes().u32(10).u8({1, 0, 0, 0}).u32(11).u8({0, 0, 0, 0})));
    script.push_back(eventMessage(Codes::PedalEvents, 1, Bytes().u32(0).f32(0.25f)));
    script.push_back(eventMessage(Codes::EncoderEvents, 1, Bytes().u32(3).f32(-1.0f)));
    script.push_back(eventMessage(Codes::WheelEvents, 1, Bytes().u32(0).u32(16383)));
    script.push_back(eventMessage(Codes::JogwheelEvents, 1, Bytes().u32(1).fill(12, 0xEE)));
    script.push_back(eventMessage(Codes::PadEvents, 2, Bytes().u32(4).u32(100).f32(0.5f).u32(5).u32(0).f32(0.0f)));
    script.push_back(eventMessage(Codes::TouchstripEvents, 1, touch));
    // Eight words become three calls: two short messages, a block made of header, length and two
    // data words, and the last two words as another run.
    script.push_back(midiMessage(2, 8, {0x007F3C90, 0x00003C80, 0x332211F0, 5, 0x04030201, 0xF7, 0x00400BB0, 0xFE}));
    script.push_back(received(Codes::ValueChangedU, Bytes().u32(FourCC::ClientCount).u32(2).get()));
    script.push_back(received(Codes::ValueChangedF, Bytes().u32(FourCC::Keys).f32(0.125f).get()));
    script.push_back(received(Codes::RNMessage, Bytes().fill(12, 0).u8({7}).get()));
    script.push_back(received(Codes::FocusState, Bytes().u32(0).get()));
    script.push_back(received(Codes::DeviceState, Bytes().u32(0).get()));
    // All notifications are sent before any result is looked at, so the order of the calls has to
    // come from the dispatch and not from the test's waiting.
    for (Message& m : script)
        ASSERT_TRUE(server.notify(m));

    // The 15 messages give 19 calls: the button and pad messages hold two entries each, and the
    // MIDI message splits into three parts.
    const std::vector<std::string> expected{
        "device on",
        "focus on",
        "button 10 1",
        "button 11 0",
        "pedal 0 0.25",
        "encoder 3 -1",
        "wheel 0 16383",
        "jog 1 01000000EEEEEEEEEEEEEEEEEEEEEEEE",
        "pad 4 100 0.5",
        "pad 5 0 0",
        "touch 1 01000000" + repeated("5A", 28),
        "midi 2 [007F3C90 00003C80]",
        "sysex 2 112233 01020304F7",
        "midi 2 [00400BB0 000000FE]",
        "valueU #Cln 2",
        "valueF Keys 0.125",
        "rn 7",
        "focus off",
        "device off",
    };
    // Waiting for the full number of calls matters, because a comparison made earlier could see
    // just the first few of them.
    ASSERT_TRUE(callback.waitForCalls(expected.size()));
    EXPECT_EQ(callback.calls(), expected);
    // The state is 0 and not -1: the device was reported off, but the proxy is still linked.
    EXPECT_EQ(proxy.deviceState(), 0);
    EXPECT_FALSE(proxy.hasFocus());
}

TEST_F(DeviceProxyServer, PingAndClientPropertiesAreAnsweredOverThePipes) {
    attach();
    // All eight bytes differ, so swapped halves or a wrong byte order would show in the answer.
    const int64_t stamp = 0x0123456789ABCDEF;
    Message ping = withStamp(received(Codes::PingRequest, Bytes().u32(0).u32(0).get()), stamp);
    ASSERT_TRUE(server.notify(ping));
    ASSERT_TRUE(server.waitFor(Codes::PingAnswer));
    const auto answers = receivedOn(server, "Request");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code(), Codes::PingAnswer);
    // Twelve bytes are the code and two stamp words. The stamp comes back with its upper half
    // first: 01234567 at offset 16, 89ABCDEF at 20.
    EXPECT_EQ(answers[0].requestSize(), 12u);
    EXPECT_EQ(answers[0].word(16), 0x01234567u);
    EXPECT_EQ(answers[0].word(20), 0x89ABCDEFu);

    Message setThreshold = received(Codes::SetEventThreshold, Bytes().u32(0).u32(12).get());
    ASSERT_TRUE(server.notify(setThreshold));
    Message getThreshold = received(Codes::GetEventThreshold, {});
    // The sender says beforehand where the reply goes. The request ends at 16, so the record has
    // to grow to 24 bytes to hold 4 bytes at offset 20.
    getThreshold.setReply(20, 4);
    getThreshold.ensureRecordSize(24); // room for the reply
    ASSERT_TRUE(server.notify(getThreshold));
    // The reply is in the same message once notify() returns, so there is nothing to wait for.
    EXPECT_EQ(getThreshold.word(20), 12u);
}

TEST_F(DeviceProxyServer, RequestsCarryTheirPayloadsAndReadTheirReplies) {
    // The reply goes behind the id at offset 16. Since 3 is returned for ClientCount and 0 for any
    // other id, the value read later also proves that the right id was sent.
    answers.emplace(Codes::GetValueU, [](Message& m) {
        m.setWord(20, m.word(16) == FourCC::ClientCount ? 3 : 0);
        m.setReply(20, 4);
    });
    answers.emplace(Codes::GetValueF, [](Message& m) {
        m.setFloat(20, 0.75f);
        m.setReply(20, 4);
    });
    // A request without arguments ends at offset 16, and its reply starts right there.
    answers.emplace(Codes::GetHostTransportControl, [](Message& m) {
        m.setWord(16, FourCC::True);
        m.setReply(16, 4);
    });
    // The reply holds two words; getServiceVersion() hands out the first, 0x00020802.
    answers.emplace(Codes::ServiceVersion, [](Message& m) {
        m.setWord(16, 0x00020802);
        m.setWord(20, 3);
        m.setReply(16, 8);
    });
    answers.emplace(Codes::HardwareRevision, [](Message& m) {
        m.setWord(16, 0x11);
        m.setReply(16, 4);
    });
    answers.emplace(Codes::FirmwareVersion, [](Message& m) {
        m.setWord(16, 0x0204);
        m.setReply(16, 4);
    });
    answers.emplace(Codes::DriverVersion, [](Message& m) { m.setReplyStringUTF8("2.8.1"); });
    answers.emplace(Codes::SerialNumber, [](Message& m) { m.setReplyStringUTF8("SN-0042"); });
    // The answers have to be complete before this point, because from here on the server may look
    // them up.
    attach();

    uint32_t word = 0;
    float value = 0;
    std::string text;
    ASSERT_TRUE(proxy.getValueU(FourCC::ClientCount, word));
    EXPECT_EQ(word, 3u);
    ASSERT_TRUE(proxy.getValueF(FourCC::Keys, value));
    EXPECT_EQ(value, 0.75f);
    EXPECT_TRUE(proxy.getHostTransportControl());
    ASSERT_TRUE(proxy.getServiceVersion(word));
    EXPECT_EQ(word, 0x00020802u);
    ASSERT_TRUE(proxy.getHardwareRevision(word));
    EXPECT_EQ(word, 0x11u);
    ASSERT_TRUE(proxy.getFirmwareVersion(word));
    EXPECT_EQ(word, 0x0204u);
    ASSERT_TRUE(proxy.getDriverVersion(text));
    EXPECT_EQ(text, "2.8.1");
    ASSERT_TRUE(proxy.getSerialNumber(text));
    EXPECT_EQ(text, "SN-0042");

    EXPECT_TRUE(proxy.setValueU(FourCC::FUsr, 1));
    EXPECT_TRUE(proxy.setValueF(FourCC::Keys, 0.5f));
    EXPECT_TRUE(proxy.setDeviceMode(FourCC::App));
    EXPECT_TRUE(proxy.sendDsAt());
    EXPECT_TRUE(proxy.setMidiUsage(2));
    EXPECT_TRUE(proxy.setHostTransportControl(true));
    // This reads back the flag that the successful send before it has set, unlike
    // getHostTransportControl(), which asks the server.
    EXPECT_TRUE(proxy.hostTransportControl());
    EXPECT_TRUE(proxy.requestEncoderValues());
    EXPECT_TRUE(proxy.setClientMode(FourCC::Start));
    // An empty name is refused without sending anything; the exact number of requests checked
    // further down would reveal a stray one.
    EXPECT_FALSE(proxy.setInstanceName(""));
    EXPECT_TRUE(proxy.setInstanceName("Assignery"));
    // The name is the last request on its pipe, so once it has arrived all the earlier ones are
    // there too.
    ASSERT_TRUE(server.waitFor(Codes::ClientName));

    // One row for each request, with the size counted from the code word and the first two payload
    // words at offsets 16 and 20.
    struct Expected {
        uint32_t code;
        uint32_t requestSize;
        uint32_t word16;
        uint32_t word20;
    };
    const uint32_t halfBits = 0x3F000000; // 0.5f
    // The rows stand in the order of the calls above. The client name follows as one further
    // request and is checked separately, since it carries text.
    const Expected expected[] = {
        {Codes::GetValueU, 8, FourCC::ClientCount, 3},
        {Codes::GetValueF, 8, FourCC::Keys, 0x3F400000},
        {Codes::GetHostTransportControl, 4, FourCC::True, 0},
        {Codes::ServiceVersion, 4, 0x00020802, 3},
        {Codes::HardwareRevision, 4, 0x11, 0},
        {Codes::FirmwareVersion, 4, 0x0204, 0},
        {Codes::DriverVersion, 4, 0, 0},
        {Codes::SerialNumber, 4, 0, 0},
        {Codes::SetValueU, 12, FourCC::FUsr, 1},
        {Codes::SetValueF, 12, FourCC::Keys, halfBits},
        {Codes::DeviceMode, 12, 0, FourCC::App},
        {Codes::StoreDeviceSettings, 8, 0, 0},
        {Codes::MidiUsage, 8, 2, 0},
        {Codes::SetHostTransportControl, 8, FourCC::True, 0},
        {Codes::RequestEncoderValues, 8, 0xFFFFFFFF, 0},
        {Codes::ClientMode, 8, FourCC::Start, 0},
    };
    const auto requests = receivedOn(server, "Request");
    // This has to be an assertion that ends the test, because the loop below indexes the requests
    // by the rows of the table.
    ASSERT_EQ(requests.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        // A code is made of three characters; the shift moves them into the upper bytes of a
        // four-character word so that they can be printed.
        SCOPED_TRACE(fourCCText(expected[i].code << 8));
        EXPECT_EQ(requests[i].code(), expected[i].code);
        EXPECT_EQ(requests[i].requestSize(), expected[i].requestSize);
        // Words are compared as far as the request reaches: 8 bytes cover offset 16, 12 bytes
        // cover offset 20. Values beyond that, such as the 3 in the GetValueU row, are not
        // compared.
        if (expected[i].requestSize >= 8) {
            EXPECT_EQ(requests[i].word(16), expected[i].word16);
        }
        if (expected[i].requestSize >= 12) {
            EXPECT_EQ(requests[i].word(20), expected[i].word20);
        }
    }
    EXPECT_EQ(requests.back().code(), Codes::ClientName);
    EXPECT_EQ(requests.back().stringField(), "Assignery");

    const uint32_t words[] = {0x90, 0x80, 0xB0};
    EXPECT_FALSE(proxy.sendMidiWords({}, 0, 0)) << "an empty list sends nothing";
    EXPECT_TRUE(proxy.sendMidiWords(words, 3, 9));
    EXPECT_TRUE(proxy.sendMidiBytes(SysExRecord{0x002233, {1, 2, 3, 0xF7}}, 3, 9));
    // Both messages have to be in before the list is read, since the checks below use its first
    // and second element.
    ASSERT_TRUE(server.waitFor(Codes::Midi, 2));
    const auto midi = receivedOn(server, "RequestMidi");
    ASSERT_EQ(midi.size(), 2u);
    // The second argument of the send ends up in the byte at 24, the third in the word at 28 and
    // the number of MIDI words in the word at 32.
    EXPECT_EQ(midi[0].requestSize(), 24u + 12u);
    EXPECT_EQ(midi[0].word(32), 3u);
    EXPECT_EQ(midi[0].byteAt(24), 3);
    EXPECT_EQ(midi[0].word(28), 9u);
    EXPECT_EQ(midi[1].requestSize(), 24u + 4u * 3u); // header word, length word, one data word
    // The block's header word is at 36 and its length at 40. The length counts bytes, so it is 4
    // although the data fills a single word.
    EXPECT_EQ(midi[1].word(40), 4u);
}

TEST_F(DeviceProxyServer, DetachTellsTheCallbackAndTheServer) {
    attach();
    Message on = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
    ASSERT_TRUE(server.notify(on));
    ASSERT_TRUE(callback.waitForCalls(1));
    proxy.detach();
    // No wait is needed: the callback has heard "device off" by the time detach() returns.
    EXPECT_EQ(callback.calls(), (std::vector<std::string>{"device on", "device off"}));
    EXPECT_EQ(proxy.deviceState(), -1);
    EXPECT_FALSE(proxy.isConnected());
    // The server learns of the detach through a message of its own, which takes time to arrive. It
    // is the last one on the request pipe and consists of the code alone, hence 4 bytes.
    ASSERT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_EQ(receivedOn(server, "Request").back().requestSize(), 4u);
    uint32_t word = 0;
    EXPECT_FALSE(proxy.getValueU(FourCC::Keys, word));
}

TEST_F(DeviceProxyServer, AServerThatGoesAwayIsNoticedOnTheNextSend) {
    attach();
    Message on = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
    ASSERT_TRUE(server.notify(on));
    ASSERT_TRUE(callback.waitForCalls(1));
    EXPECT_EQ(proxy.deviceState(), 1);
    server.stop();
    // The first write after the peer closed may still be taken by the socket; a following one finds it broken.
    bool failed = false;
    // At most 20 sends are tried with 20 ms between them, so a proxy that never notices the loss
    // fails the test instead of hanging it.
    for (int i = 0; i < 20 && !failed; ++i) {
        failed = !proxy.setValueU(FourCC::Keys, 1);
        if (!failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(failed);
    // The failed send itself drops the link and resets the device state and the focus, without a
    // call to detach().
    EXPECT_FALSE(proxy.isConnected());
    EXPECT_EQ(proxy.deviceState(), -1);
    EXPECT_FALSE(proxy.hasFocus());
    EXPECT_EQ(callback.calls(), std::vector<std::string>{"device on"}) << "the drop is not told to the callback";
}

TEST_F(DeviceProxyServer, ARejectedAttachLeavesTheServersError) {
    server.stop();
    // The attach status is FourCC::True by default, which accepts the client; an error code in its
    // place makes the server turn the attach down.
    IPCTesting::TestHardwareServer rejecting(serverOptions("ProxyRejectingServer", 3, ErrorCode::UnknownController));
    ASSERT_TRUE(rejecting.start());
    TestController proxy("ProxyRejectingServer");
    EXPECT_FALSE(proxy.attach("Dirix S8 #1", FourCC::EditorApplication, FourCC::Primary, &callback));
    EXPECT_FALSE(proxy.isConnected());
    // The proxy keeps the text that belongs to the server's error code, so the caller can tell a
    // rejection from a server that is not there.
    EXPECT_EQ(proxy.getErrorText(), IPCConnection::errorText(ErrorCode::UnknownController));
}

TEST_F(DeviceProxyServer, ADestroyedProxyClosesTheSharedConnectionItLinked) {
    auto shared = std::make_shared<IPCConnection>(kMainPort);
    {
        TestController linked(kMainPort, 0x77);
        ASSERT_TRUE(linked.attach("Dirix", FourCC::EditorApplication, FourCC::Primary, &callback, shared));
        ASSERT_TRUE(shared->isConnected());
        // The first report has to be consumed before the proxy goes, or it would be taken for a
        // call made after its destruction.
        ASSERT_TRUE(callback.waitForCalls(1));
        callback.clear();
    }
    // The test still holds the connection, so it was closed by the proxy's destructor and not by
    // the last reference going away.
    EXPECT_FALSE(shared->isConnected());
    // The server's notifications can no longer reach the destroyed proxy.
    Message on = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
    // The result is not checked, because the link may be gone already. The pause after it gives a
    // stray call time to show up.
    server.notify(on);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(callback.calls().empty());
}

// A receiver whose "device on" holds the receive thread, sending through the proxy as a map handler does, until the
// test lets it go.
class HeldReceiver final : public ControllerCallback {
public:
    explicit HeldReceiver(Controller& proxy) : m_proxy(proxy) {}
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onConnectionStateChanged(bool) override {}
    void onDeviceStateChanged(bool running) override {
        // Detaching reports "device off" to the receiver too; that call has to pass through
        // without being held, or the detach would block on it.
        if (!running)
            return;
        held.holdUntilReleased();
        // The send happens inside the dispatch, while the owner may already be setting the
        // receiver aside. The dispatch is marked as left after it, so the send counts as part of
        // the time the owner has to wait for.
        m_proxy.setValueU(FourCC::Keys, 1);
        held.leave();
    }
    HeldDispatch held;

private:
    Controller& m_proxy;
};

// The owner of a receiver sets it aside (or detaches the proxy) and then frees it: the call must not return while a
// message is still being dispatched to the receiver on the receive thread. The connection is also held by someone
// else, as it is while a callback sends through it, so that nothing joins the receive thread on the way.
TEST_F(DeviceProxyServer, TheReceiverSetAsideOrDetachedIsNotRunningWhenTheCallReturns) {
    // Clearing the callback and detaching are two separate ways to let go of a receiver, and both
    // have to give the same guarantee.
    const struct {
        const char* name;
        std::function<void(Controller&)> setAside;
    } ways[] = {
        {"callback cleared", [](Controller& linked) { linked.setCallback(nullptr); }},
        {"detached", [](Controller& linked) { linked.detach(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto shared = std::make_shared<IPCConnection>(kMainPort);
        TestController linked(kMainPort, 0x77);
        // The receiver stands behind the proxy and is therefore freed first. That is allowed
        // because it has been set aside by the end of the loop body.
        HeldReceiver receiver(linked);
        ASSERT_TRUE(linked.attach("Dirix", FourCC::EditorApplication, FourCC::Primary, &receiver, shared));
        // The receiver must already be inside its callback when the owner acts; otherwise there
        // would be no dispatch to wait for.
        ASSERT_TRUE(receiver.held.waitUntilEntered()) << "the server reports the device running after the attach";
        expectTheOwnerWaitsForTheDispatch(receiver.held, [&] { way.setAside(linked); });
        // After either way the test's own reference still keeps the connection, so it is closed
        // here before the receiver and the proxy are destroyed.
        shared->close();
    }
}

// A proxy detached and destroyed while its connection lives on (held elsewhere): a message that still arrives on it
// reaches neither the freed proxy nor its former receiver.
TEST_F(DeviceProxyServer, ADestroyedProxyDispatchesNothingFromAConnectionThatLivesOn) {
    auto shared = std::make_shared<IPCConnection>(kMainPort);
    {
        auto linked = std::make_unique<TestController>(kMainPort, 0x77);
        ASSERT_TRUE(linked->attach("Dirix", FourCC::EditorApplication, FourCC::Primary, &callback, shared));
        ASSERT_TRUE(callback.waitForCalls(1));
        // Detaching reports "device off" once more, so the calls are cleared after it and not
        // before.
        linked->detach();
        callback.clear();
    }
    ASSERT_TRUE(shared->isConnected()) << "the connection was released, not closed";
    Message on = received(Codes::DeviceState, Bytes().u32(FourCC::True).get());
    // The server can still deliver the message, as the connection is open; it just finds no
    // receiver behind it.
    ASSERT_TRUE(server.notify(on));
    // Running into the 200 ms limit is the expected result here: the wait returns false because no
    // call came.
    EXPECT_FALSE(callback.waitForCalls(1, std::chrono::milliseconds(200)));
    shared->close();
}

TEST(DeviceProxyOldServer, AttachNameTravelsAsUtf16WithVersion2) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    IPCTesting::TestHardwareServer server(serverOptions("ProxyOldServer", 2));
    ASSERT_TRUE(server.start());
    RecordingCallback callback;
    TestController proxy("ProxyOldServer");
    // The bytes C3 BC are one letter in UTF-8, which shows whether the name is really converted
    // and not just widened byte by byte.
    ASSERT_TRUE(proxy.attach("Dirix \xC3\xBC", FourCC::EditorApplication, FourCC::Primary, &callback));
    const Message request = lastAttachRequest(server);
    EXPECT_EQ(request.code(), Codes::AttachDevice);
    // The request carries the server's version 2 instead of the proxy's own kProtocolVersion.
    EXPECT_EQ(request.version(), 2);
    EXPECT_EQ(request.textUTF16At(32, 1024), "Dirix \xC3\xBC");
    // The name has seven UTF-16 units, five letters, a space and the accented letter, and the NUL
    // makes eight. Counted in UTF-8 bytes it would be nine.
    EXPECT_EQ(request.word(28), 8u); // units with the NUL
}

} // namespace

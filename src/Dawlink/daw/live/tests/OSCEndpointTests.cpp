// The OSC endpoint over real sockets on 127.0.0.1: what the receiving end queues and hands over, what it logs,
// its limits, and the sending end.

#include "LiveTestSupport.h"

#include "OV/dawcontrol/live/OSCDatagramReader.h"
#include "OV/dawcontrol/live/OSCEndpoint.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::live {
namespace {

using testing::describe;
using testing::oscMessage;
using testing::Packet;
using testing::UdpPeer;
using namespace std::chrono_literals;

// Threads of this process named "OSCClient".
int receiveThreads() {
    // Linux only: the kernel lists one directory per thread under /proc/self/task, with the
    // thread's name in its comm file. A thread that ends between the listing and the read leaves
    // name empty and is not counted.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "OSCClient" ? 1 : 0;
    }
    return count;
}

// A port of 127.0.0.1 that a socket could bind a moment ago.
uint16_t freePort() {
    // The temporary peer lives only until the end of this statement, so the port is released again
    // before the caller gets it, and another socket may take it first.
    return UdpPeer().port();
}

// Opens the endpoint on a free port; 0 when twenty tries found none.
uint16_t openOnFreePort(OSCClient& client) {
    // Each try asks for a new port, because the one from freePort() can be taken before open()
    // binds it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const uint16_t port = freePort();
        if (client.open(port))
            return port;
    }
    return 0;
}

// Polls, since a new thread may not show up under its name at once. The count covers the whole
// process, so inside OSCClientTest the fixture's own endpoint is already one.
bool receiveThreadsBecome(int count) {
    return TestSupport::waitUntil([count] { return receiveThreads() == count; }, 10s);
}

// Gives each test an open endpoint and a peer that sends to it. Datagrams are queued on the
// receive thread, and the handler runs only when the test calls process(), so a test decides when
// the queue is drained.
class OSCClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_port = openOnFreePort(m_client);
        ASSERT_NE(m_port, 0);
    }

    // Sends the datagram and waits until the receive thread has taken it.
    void deliver(const std::string& bytes) {
        // Read before sending: the receive thread may count the arrival before sendTo() returns,
        // and a later read would then wait for an arrival that never comes.
        const int before = m_arrivals.load();
        m_peer.sendTo(m_port, bytes);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return m_arrivals.load() > before; }, 10s));
    }

    // Runs one drain and returns what that drain alone handed over. A single call takes at most
    // kDatagramsPerDrain datagrams, so a longer queue needs several calls.
    std::vector<std::string> process() {
        m_handled.clear();
        m_client.processOscPackets();
        return m_handled;
    }

    // Needs no lock, as the handler fills it on the thread that drains. It and m_arrivals stand
    // before m_client so that they outlive it: the client's destructor joins the receive thread,
    // whose callback still uses the counter.
    std::vector<std::string> m_handled;
    // Atomic because the receive thread raises it while the test thread polls it in deliver().
    std::atomic<int> m_arrivals{0};
    OSCClient m_client{[this](const osc::ReceivedMessage& message) { m_handled.push_back(describe(message)); },
                       [this] { ++m_arrivals; }};
    uint16_t m_port = 0;
    UdpPeer m_peer;
};

TEST_F(OSCClientTest, MessagesReachTheHandlerOnTheDrainingThreadInArrivalOrder) {
    EXPECT_TRUE(process().empty()) << "an empty queue calls nothing";
    deliver((Packet("/live/play") << osc::int32(2)).message());
    deliver((Packet("/live/meter") << osc::int32(1) << osc::int32(0) << osc::int32(1) << 0.5f).message());
    // describe() writes the address, then each argument as its type letter and value, so the int32
    // 2 becomes "i2".
    EXPECT_EQ(process(), (std::vector<std::string>{"/live/play i2", "/live/meter i1 i0 i1 f0.5"}));
    EXPECT_TRUE(process().empty());
}

TEST_F(OSCClientTest, MalformedDatagramsAreLoggedOncePerBurstAndHandNothingOver) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    // A UDP datagram may have no bytes at all. It still arrives and is queued, and is only refused
    // when the drain parses it.
    deliver("");
    deliver("abcdef");
    deliver(oscMessage("/script/pong"));
    EXPECT_EQ(process(), std::vector<std::string>{"/script/pong"}) << "the next datagram is handled normally";
    const std::string first =
        "Dlnk.osc: OSCClient::processOscPackets(): osc::Exception zero length elements not permitted\n";
    // The empty datagram opened the burst and got the line. "abcdef", refused in the same drain,
    // is only counted, and the valid message after it does not end the burst.
    EXPECT_EQ(trace.text(), first) << "the burst's first datagram only";
    // A quiet second ends the burst with the count of the rest.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // Keeps draining the empty queue, since it is in these idle drains that the log can
            // notice that the second has passed.
            static_cast<void>(process());
            return trace.text() != first;
        },
        10s));
    EXPECT_EQ(trace.text(), first + "Dlnk.osc: OSCClient::processOscPackets(): further datagrams dropped in that "
                                    "burst: 1\n");
}

// "#bundle", a time tag, the first element's size and a message of 20 bytes behind it: with -4, the 40-byte
// datagram that used to hold the receiver in place.
std::string bundleWithElementSize(int32_t size) {
    // The length is given because the literal holds zero bytes. The 16 bytes are "#bundle" with
    // its terminator and the eight-byte time tag 1, which OSC defines as "immediately".
    std::string bytes("#bundle\0\0\0\0\0\0\0\0\1", 16);
    // OSC sizes are big-endian, so the highest byte goes first: 20 becomes 00 00 00 14 and -4
    // becomes FF FF FF FC.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(char(uint32_t(size) >> shift & 0xFF));
    return bytes + oscMessage("/script/pong");
}

TEST_F(OSCClientTest, ABundleThatWalksBackOrInPlaceIsDroppedAndTheNextDatagramIsHandled) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    // 16 header bytes, 4 of size and 20 of message. The message is "/script/pong" padded to 16,
    // plus 4 for its empty type tag string.
    ASSERT_EQ(bundleWithElementSize(-4).size(), 40u);
    // A walk advances by the 4-byte size field plus the size. With -4 that is no movement at all,
    // and with -8 it is 4 bytes back.
    deliver(bundleWithElementSize(-4));
    deliver(bundleWithElementSize(-8));
    deliver(oscMessage("/script/pong"));
    // The drain runs on a thread of its own, so that a walk that never ends fails here instead of hanging; the thread
    // is joined once it answered, and a drain that never does ends the process.
    std::promise<std::vector<std::string>> handled;
    std::future<std::vector<std::string>> result = handled.get_future();
    std::thread drain([this, &handled] { handled.set_value(process()); });
    if (result.wait_for(10s) != std::future_status::ready) {
        std::fprintf(stderr, "the drain did not return within 10 s\n");
        std::abort(); // the drain still runs on the fixture
    }
    drain.join();
    // The good datagram was queued behind both bad ones, so getting it shows that each refusal
    // ended only its own datagram.
    EXPECT_EQ(result.get(), std::vector<std::string>{"/script/pong"});
    // One line for two bad bundles: the second falls into the burst the first one opened.
    EXPECT_EQ(trace.text(), "Dlnk.osc: OSCClient::processOscPackets(): osc::Exception bundle element size not "
                            "positive\n");
}

// What readOscDatagram hands over, or the reason it throws, for each shape of datagram.
struct DatagramCase {
    // Becomes part of the gtest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string bytes;
    // The expected messages in order, in the form describe() gives. Empty for each case that
    // throws.
    std::vector<std::string> handled;
    const char* failure; // nullptr: no exception
};

std::vector<DatagramCase> datagramCases() {
    Packet two;
    two.stream() << osc::BeginBundleImmediate << osc::BeginMessage("/a") << osc::EndMessage << osc::BeginMessage("/b")
                 << osc::int32(7) << osc::EndMessage << osc::EndBundle;
    Packet nested;
    nested.stream() << osc::BeginBundleImmediate << osc::BeginBundleImmediate << osc::BeginMessage("/inner")
                    << osc::EndMessage << osc::EndBundle << osc::BeginMessage("/outer") << osc::EndMessage
                    << osc::EndBundle;
    std::string nestedWalkingBack = nested.bytes(); // the nested bundle's own element size is -4: never entered
    // Offset 36 is the outer header (16), the outer element's size (4) and the nested header (16).
    // The outer sizes stay intact, so the walk steps over the nested bundle and still finds
    // "/outer".
    nestedWalkingBack.replace(36, 4, std::string("\xff\xff\xff\xfc", 4));
    // The first element is whole, but the second claims 64 bytes and has 4. The case expects
    // nothing handed over, so the sizes of all elements have to be checked before the first
    // message is delivered.
    const std::string laterPastTheEnd = bundleWithElementSize(20) + std::string("\0\0\0\x40", 4) + "abcd";
    // A header and time tag with no elements is a valid bundle. Two more bytes, as in
    // CutInsideASizeField, make 18, and the length is refused as not a multiple of four.
    const std::string empty = std::string("#bundle\0", 8) + std::string(8, '\0');
    return {
        {"Message", oscMessage("/live/play"), {"/live/play"}, nullptr},
        {"Bundle", two.bytes(), {"/a", "/b i7"}, nullptr},
        {"EmptyBundle", empty, {}, nullptr},
        {"NestedBundleSkipped", nested.bytes(), {"/outer"}, nullptr},
        {"NestedBundleWalkingBackSkipped", nestedWalkingBack, {"/outer"}, nullptr},
        {"ElementSizeMinusFour", bundleWithElementSize(-4), {}, "bundle element size not positive"},
        {"ElementSizeMinusEight", bundleWithElementSize(-8), {}, "bundle element size not positive"},
        {"ElementSizeMostNegative", bundleWithElementSize(INT32_MIN), {}, "bundle element size not positive"},
        {"ElementSizeZero", bundleWithElementSize(0), {}, "bundle element size not positive"},
        {"ElementSizeNotAMultipleOfFour", bundleWithElementSize(6), {}, "bundle element size not a multiple of four"},
        {"ElementPastTheEnd", bundleWithElementSize(64), {}, "bundle element past the end of the datagram"},
        {"WholeElement", bundleWithElementSize(20), {"/script/pong"}, nullptr},
        {"LaterElementPastTheEnd", laterPastTheEnd, {}, "bundle element past the end of the datagram"},
        {"CutInsideASizeField", empty + std::string(2, '\0'), {}, "element size must be multiple of four"},
        {"HeaderCutShort", std::string("#bundle\0", 8), {}, "packet too short for bundle"},
        {"NotABundleTag", std::string("#bungle\0", 8) + std::string(8, '\0'), {}, "bad bundle address pattern"},
        {"EmptyDatagram", "", {}, "zero length elements not permitted"},
        {"OddLength", "abcdef", {}, "element size must be multiple of four"},
    };
}

class ReadOscDatagramTest : public ::testing::TestWithParam<DatagramCase> {};

TEST_P(ReadOscDatagramTest, HandsOverTheMessagesOrThrowsBeforeAny) {
    const DatagramCase& datagram = GetParam();
    // Declared outside the try so that a message handed over before a throw stays recorded and
    // fails the comparison with the empty list.
    std::vector<std::string> handled;
    std::string failure;
    try {
        readOscDatagram(datagram.bytes.data(), datagram.bytes.size(),
                        [&](const osc::ReceivedMessage& message) { handled.push_back(describe(message)); });
    } catch (const osc::Exception& exception) {
        failure = exception.what();
    }
    EXPECT_EQ(handled, datagram.handled);
    // An empty string stands for no exception. The null pointer must be replaced before the
    // comparison, because a std::string cannot be compared with a null char pointer.
    EXPECT_EQ(failure, datagram.failure != nullptr ? datagram.failure : "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReadOscDatagramTest, ::testing::ValuesIn(datagramCases()),
                         [](const ::testing::TestParamInfo<DatagramCase>& info) { return info.param.name; });

TEST(DroppedDatagramLogTest, OneLineABurstAndTheCountOnceAQuietSecondHasPassed) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    DroppedDatagramLog log("Dlnk.osc", "where");
    // The times are passed in, so the test covers over ten seconds of traffic without sleeping.
    const DroppedDatagramLog::Clock::time_point start{};
    // The drops lie 10 ms apart, the last at 9990 ms. What keeps a burst open is the gap since the
    // latest drop, not the time since the first.
    for (int index = 0; index < 1000; ++index)
        log.dropped("osc::Exception", index == 0 ? "first" : "later", start + index * 10ms);
    // 999 ms after the last drop is still too early, so the count must not appear yet.
    log.idle(start + 999 * 10ms + 999ms);
    EXPECT_EQ(trace.text(), "Dlnk.osc: where: osc::Exception first\n") << "a flood over ten seconds is one burst";
    // Exactly one second of quiet is enough. Of the 1000 drops the first had its own line, which
    // leaves 999 to report.
    log.idle(start + 999 * 10ms + 1s);
    log.dropped("osc::Exception", "next burst", start + 999 * 10ms + 1s + 1ms);
    // The gap since the previous drop is 1999 ms, so dropped() closes the old burst by itself,
    // with no idle() call between.
    log.dropped("osc::Exception", "unsaid", start + 999 * 10ms + 3s); // ends the second burst and opens a third
    EXPECT_EQ(trace.text(), "Dlnk.osc: where: osc::Exception first\n"
                            "Dlnk.osc: where: further datagrams dropped in that burst: 999\n"
                            "Dlnk.osc: where: osc::Exception next burst\n"
                            "Dlnk.osc: where: osc::Exception unsaid\n")
        << "a burst of one has no count";
}

TEST_F(OSCClientTest, ABundleHandsOverItsOwnMessagesInOrderAndSkipsNestedBundles) {
    Packet bundle;
    bundle.stream() << osc::BeginBundleImmediate << osc::BeginMessage("/first") << osc::int32(1) << osc::EndMessage
                    << osc::BeginBundleImmediate << osc::BeginMessage("/nested/a") << osc::EndMessage
                    << osc::BeginMessage("/nested/b") << osc::EndMessage << osc::EndBundle << osc::BeginMessage("/last")
                    << osc::EndMessage << osc::EndBundle;
    deliver(bundle.bytes());
    // The nested bundle is stepped over as a whole, and the walk goes on with the element behind
    // it.
    EXPECT_EQ(process(), (std::vector<std::string>{"/first i1", "/last"}));
}

TEST_F(OSCClientTest, AMalformedElementEndsItsBundleAfterTheMessagesBeforeIt) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    Packet bundle;
    bundle.stream() << osc::BeginBundleImmediate << osc::BeginMessage("/first") << osc::EndMessage
                    << osc::BeginMessage("/second") << osc::EndMessage << osc::BeginMessage("/third") << osc::EndMessage
                    << osc::EndBundle;
    std::string bytes = bundle.bytes();
    // The second element's address loses its terminator: "/second" then the type tags' comma.
    const std::size_t second = bytes.find("/second");
    // Both replacements keep the length, so each element size still fits and the size check
    // passes. The fault shows only when "/second" is parsed, after "/first" has been handed over;
    // "/third" is never reached.
    bytes.replace(second, 8, "/secondX");
    bytes.replace(second + 8, 4, "XXXX");
    deliver(bytes);
    EXPECT_EQ(process(), std::vector<std::string>{"/first"});
    const std::string text = trace.text();
    const std::string line = "Dlnk.osc: OSCClient::processOscPackets(): osc::Exception ";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // Searches again from one character past the first match, so a second log line would be found.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "one line: " << text;
}

TEST_F(OSCClientTest, A257thWaitingDatagramIsDroppedAndTheQueueTakesMoreOnceDrained) {
    // deliver() waits for each arrival, which fixes the order. The arrival callback has to run for
    // the dropped datagram too, or the 257th deliver() would time out.
    for (int index = 0; index < 257; ++index)
        deliver((Packet("/n") << osc::int32(index)).message());
    std::vector<std::string> handled;
    // Four drains of 64 empty a full queue of 256.
    for (int drain = 0; drain < 4; ++drain) {
        const std::vector<std::string> some = process();
        EXPECT_EQ(some.size(), OSCClient::kDatagramsPerDrain) << "one drain hands over 64 datagrams at most";
        handled.insert(handled.end(), some.begin(), some.end());
    }
    EXPECT_TRUE(process().empty());
    ASSERT_EQ(handled.size(), 256u);
    EXPECT_EQ(handled.front(), "/n i0");
    // The newest datagram is the one dropped: "/n i256" is missing and the older ones are kept.
    EXPECT_EQ(handled.back(), "/n i255");
    deliver(oscMessage("/again"));
    EXPECT_EQ(process(), std::vector<std::string>{"/again"});
}

TEST_F(OSCClientTest, ADatagramOver16KiBIsHandledAsItsFirst16384Bytes) {
    // A bundle whose first element ends exactly at byte 16384 and whose second lies beyond it.
    std::vector<char> buffer(32768);
    osc::OutboundPacketStream stream(buffer.data(), buffer.size());
    // 16 header bytes, 4 of element size, 4 of address, 4 of type tags and 4 of blob size make 32;
    // with 16352 of blob the element ends at 16384.
    const std::vector<char> firstBlob(16352, 'a');
    // The second element takes 16 + 3600 = 3616 bytes, which brings the datagram to 20000.
    const std::vector<char> secondBlob(3600, 'b');
    stream << osc::BeginBundleImmediate << osc::BeginMessage("/a")
           << osc::Blob(firstBlob.data(), osc::osc_bundle_element_size_t(firstBlob.size())) << osc::EndMessage
           << osc::BeginMessage("/b") << osc::Blob(secondBlob.data(), osc::osc_bundle_element_size_t(secondBlob.size()))
           << osc::EndMessage << osc::EndBundle;
    ASSERT_EQ(stream.Size(), 20000u);
    deliver(std::string(stream.Data(), stream.Size()));
    // The cut falls on an element boundary, so what remains is a well-formed bundle with one
    // message and nothing is refused. A cut inside an element would fail the size check.
    EXPECT_EQ(process(), std::vector<std::string>{"/a b"});
}

TEST_F(OSCClientTest, AnExceptionOutOfTheHandlerIsLoggedAndTheNextDatagramIsHandled) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    OSCClient throwing(
        [](const osc::ReceivedMessage& message) {
            // Reading an argument from a message that has none makes oscpack throw, here from
            // inside the handler.
            osc::int32 value = 0;
            message.ArgumentStream() >> value;
        },
        {});
    const uint16_t port = openOnFreePort(throwing);
    ASSERT_NE(port, 0);
    // Sent directly, as deliver() addresses the fixture's own endpoint and waits on its counter.
    m_peer.sendTo(port, oscMessage("/no/arguments"));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // This endpoint has no arrival callback to wait for, so the drain is repeated until
            // the line appears. The exception must stay inside processOscPackets(), or it would
            // end the test here.
            throwing.processOscPackets();
            return trace.text().find("osc::Exception missing argument") != std::string::npos;
        },
        10s))
        << trace.text();
}

TEST_F(OSCClientTest, ASecondOpenIsRefusedAndKeepsTheFirstSocketAndThread) {
    // Refused for the port it already holds and, on the next line, for a free one: being open is
    // reason enough.
    EXPECT_FALSE(m_client.open(m_port));
    EXPECT_FALSE(m_client.open(freePort()));
    EXPECT_TRUE(receiveThreadsBecome(1));
    deliver(oscMessage("/still/here"));
    EXPECT_EQ(process(), std::vector<std::string>{"/still/here"});
}

TEST_F(OSCClientTest, APortTakenByAnotherSocketCannotBeOpenedAndIsLogged) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    OSCClient second([](const osc::ReceivedMessage&) {}, {});
    // The fixture's endpoint holds m_port, so the bind fails.
    EXPECT_FALSE(second.open(m_port));
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(receiveThreadsBecome(1)) << "no thread for the refused endpoint";
    // Only the start of the line up to the port is compared; the text after it is left open.
    EXPECT_NE(trace.text().find("Dlnk.osc: OSCClient::open(): 127.0.0.1:" + std::to_string(m_port)), std::string::npos)
        << trace.text();
}

TEST(OSCClientLifetimeTest, DestroyingAnOpenEndpointJoinsItsThreadAndDiscardsWhatIsQueued) {
    // The counters stand outside the block because they are read or may be written until the
    // client's destructor has finished.
    std::atomic<int> arrivals{0};
    int handled = 0;
    {
        OSCClient client([&](const osc::ReceivedMessage&) { ++handled; }, [&] { ++arrivals; });
        const uint16_t port = openOnFreePort(client);
        ASSERT_NE(port, 0);
        EXPECT_TRUE(receiveThreadsBecome(1));
        UdpPeer peer;
        peer.sendTo(port, oscMessage("/queued"));
        // Makes sure the datagram is really queued. Without this wait, a handled count of 0 would
        // prove nothing about discarding.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return arrivals.load() == 1; }, 10s));
    }
    // Read once, without polling: the thread has to be gone when the destructor returns.
    EXPECT_EQ(receiveThreads(), 0) << "joined by the destructor";
    EXPECT_EQ(handled, 0);
}

TEST(OSCSenderTest, SendsEachPacketToEveryDestinationTheOwnerNames) {
    UdpPeer first;
    UdpPeer second;
    // The owner is given a send function and calls it once per destination, so the sender itself
    // keeps no list.
    OSCSender sender([&](const OSCSender::SendFunction& send) {
        send(OSCSender::Endpoint(boost::asio::ip::address_v4::loopback(), first.port()));
        send(OSCSender::Endpoint(boost::asio::ip::address_v4::loopback(), second.port()));
    });
    sender.sendAddress("/script/ping");
    Packet withArguments("/live/volume");
    withArguments << osc::int32(4) << osc::int32(0) << 0.25f;
    // The message has to be closed before its stream is sent.
    withArguments.stream() << osc::EndMessage;
    sender.send(withArguments.stream());
    for (UdpPeer* peer : {&first, &second}) {
        // Each peer gets its own copy of both packets, in the order they were sent.
        EXPECT_EQ(peer->receiveText(), "/script/ping");
        EXPECT_EQ(peer->receiveText(), "/live/volume i4 i0 f0.25");
    }
}

TEST(OSCSenderTest, TheLoopbackDestinationIsTheOnePort) {
    UdpPeer peer;
    OSCSender sender(loopbackDestination(peer.port()));
    sender.sendAddress("/script/init");
    EXPECT_EQ(peer.receiveText(), "/script/init");
}

TEST(OSCDatagramTest, ACopyTakesAtMost16KiB) {
    OSCDatagram datagram;
    const std::string bytes(20000, 'x');
    datagram.assign(bytes.data(), bytes.size());
    EXPECT_EQ(datagram.length, 16384u);
    // Sets a length of 1048576 by hand, which assign() would never leave. Copying must limit it
    // again, or it would read far past the 16384-byte slot.
    datagram.length = 1u << 20; // a length past the slot: the copy still stops at its end
    const OSCDatagram copy = datagram;
    EXPECT_EQ(copy.length, 16384u);
    EXPECT_EQ(std::string(copy.data.data(), 4), "xxxx");
}

} // namespace
} // namespace OV::dawcontrol::live

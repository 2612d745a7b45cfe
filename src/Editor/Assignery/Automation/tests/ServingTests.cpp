// The automation server at its sockets, polled as the editor's UI tick polls it: the addresses it listens on, the
// order in which requests run (never one inside another's modal loop), a multicall's bounds and the slots of the
// connections. The clients are plain sockets of this test on threads of its own.

#include "OV/Automation/RobotServer.h"

#include "anyrpc/Method.h"
#include "anyrpc/XmlHttpServer.h"
#include "anyrpc/XmlRpc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ov::robot {
namespace {

using anyrpc::Value;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A socket of this test, closed when it goes.
class Socket {
public:
    // A family the machine lacks leaves -1 here. connect and bind then fail on it, and the
    // destructor skips the close.
    explicit Socket(int family) : m_fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // The source is left with -1, so its destructor does not close the descriptor that moved on.
    // The vector in the idle connection test needs this when it grows.
    Socket(Socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

    int fd() const { return m_fd; }

    bool connectTo(const char* address, uint16_t port) {
        // A colon occurs just in IPv6 addresses and picks the address structure. The socket must
        // have been made with the matching family.
        if (std::strchr(address, ':') != nullptr) {
            sockaddr_in6 to{};
            to.sin6_family = AF_INET6;
            to.sin6_port = htons(port);
            ::inet_pton(AF_INET6, address, &to.sin6_addr);
            return ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }

    // Binds and listens at ::1 on the port (0: any), as another program squatting the address would.
    bool listenAtIpv6Loopback(uint16_t port) {
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 at{};
        at.sin6_family = AF_INET6;
        at.sin6_port = htons(port);
        at.sin6_addr = in6addr_loopback;
        return ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(m_fd, 4) == 0;
    }

    uint16_t localPort() const {
        // sockaddr_storage is large enough for either family; ss_family then tells which structure
        // was filled in.
        sockaddr_storage at{};
        socklen_t size = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size);
        return at.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&at)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&at)->sin_port);
    }

    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. The result is ignored because the tests judge by the reply.
    void sendText(const std::string& text) { (void)::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL); }

    // Everything until the server closes the connection or the time has passed.
    std::string receiveAll(std::chrono::milliseconds limit) {
        // Splits the limit into seconds and microseconds: 1500 ms gives 1 and 500000. The system
        // applies it to each recv on its own, so arriving data starts the wait anew.
        const timeval timeout{static_cast<time_t>(limit.count() / 1000),
                              static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string received;
        char buffer[65536];
        ssize_t got;
        // recv gives 0 when the server closes and -1 on a timeout or error. Both end the loop and
        // keep what has arrived so far.
        while ((got = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, static_cast<size_t>(got));
        return received;
    }

private:
    int m_fd;
};

std::string callBody(const std::string& method, const std::vector<Value>& params) {
    std::string body = "<methodCall><methodName>" + method + "</methodName><params>";
    for (const Value& param : params) {
        // Encodes a parameter with the production writer and keeps just its "<param>" element,
        // which has the same form in a call.
        const std::string response = anyrpc::writeResponse(param);
        const size_t begin = response.find("<param>");
        body += response.substr(begin, response.find("</params>") - begin);
    }
    return body + "</params></methodCall>";
}

std::string post(const std::string& body) {
    // "Connection: close" matters: receiveAll reads until the server closes, so a connection kept
    // open would hold each client until its timeout.
    return "POST /RPC2 HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string runKeywordBody(const std::string& name) {
    return callBody("run_keyword", {Value::string(name), Value::array()});
}

// A client on a thread of its own: sends one request and keeps the whole reply (empty when none came in time).
class Client {
public:
    // The address is kept as a bare pointer that the thread uses later, so it must outlive the
    // client. The callers here pass string literals.
    Client(uint16_t port, std::string request, const char* address = "127.0.0.1")
        : m_thread([this, port, request = std::move(request), address] {
              Socket socket(std::strchr(address, ':') != nullptr ? AF_INET6 : AF_INET);
              if (!socket.connectTo(address, port)) {
                  // A failed connection counts as done with an empty reply. The test then fails on
                  // the missing text at once and does not wait for a deadline.
                  m_done.store(true);
                  return;
              }
              socket.sendText(request);
              std::string reply = socket.receiveAll(60s);
              {
                  const std::lock_guard lock(m_mutex);
                  m_reply = std::move(reply);
              }
              // Set after the reply is stored, so a thread that sees done() as true finds the
              // whole reply.
              m_done.store(true);
          }) {}
    // Blocks until the thread has finished. If the test gives up early and no longer polls, this
    // can last until the 60 s receive limit.
    ~Client() { m_thread.join(); }

    bool done() const { return m_done.load(); }
    std::string reply() {
        const std::lock_guard lock(m_mutex);
        return m_reply;
    }

private:
    std::mutex m_mutex;
    std::string m_reply;
    std::atomic<bool> m_done{false};
    std::thread m_thread; // last: it starts once the members above exist
};

class Serving : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.keywordBuilder()
            .create("test.echo")
            .setArguments("Answer the text", {"text"})
            .addKeyword({"string"},
                        [](Value& arguments) { return stringResultToRpcValue(argumentText(arguments, 0)); });
        // Port 0 takes a free port; the clients learn it from m_server.port().
        m_server.bind(0);
    }

    // Polls as the UI tick does until the condition holds or the deadline passes.
    bool pollUntil(const std::function<bool()>& condition, std::chrono::seconds limit = 30s) {
        // The deadline is looked at between polls, and a poll that runs a keyword may take longer
        // than its 16 ms.
        const auto deadline = Clock::now() + limit;
        while (!condition() && Clock::now() < deadline)
            m_server.poll(16);
        // Asks once more, so a condition that the last poll made true still counts after the
        // deadline.
        return condition();
    }

    void addKeyword(const std::string& name, detail::handler handler) {
        m_server.keywordBuilder().create(name).setArguments("Test", {}).addKeyword({}, std::move(handler));
    }

    RobotServer m_server;
};

// Tries a real bind and listen, since a machine may support IPv6 sockets and still have no ::1.
// The probe closes on return.
bool hasIpv6Loopback() {
    Socket probe(AF_INET6);
    return probe.fd() >= 0 && probe.listenAtIpv6Loopback(0);
}

TEST(ServingAddresses, BothLoopbackAddressesAnswerAndASquatterAtIpv6IsSaidAndNothingListens) {
    if (!hasIpv6Loopback())
        GTEST_SKIP() << "this machine has no ::1";
    RobotServer server;
    server.keywordBuilder()
        .create("test.echo")
        .setArguments("Echo", {"text"})
        .addKeyword({"string"}, [](Value& arguments) { return stringResultToRpcValue(argumentText(arguments, 0)); });
    server.bind(0);
    for (const char* address : {"127.0.0.1", "::1"}) {
        // The client is local to the loop, so its thread is joined before the next address is
        // tried.
        Client client(
            server.port(),
            post(callBody("run_keyword", {Value::string("test.echo"), Value::array({Value::string(address)})})),
            address);
        const auto deadline = Clock::now() + 30s;
        while (!client.done() && Clock::now() < deadline)
            server.poll(16);
        // The keyword echoes the address it was called through, so the reply proves which of the
        // two connections was served.
        EXPECT_NE(client.reply().find(std::string("<string>") + address + "</string>"), std::string::npos) << address;
    }

    // Another program took [::1] at a port: the editor must not take 127.0.0.1 alone and leave [::1] to it.
    Socket squatter(AF_INET6);
    // The system picks the port for the squatter, and the server is then asked for that same one.
    ASSERT_TRUE(squatter.listenAtIpv6Loopback(0));
    const uint16_t port = squatter.localPort();
    RobotServer squatted;
    try {
        squatted.bind(port);
        FAIL() << "bound beside a squatter at [::1]:" << port;
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "can't bind to port for robotframework on ::1");
    }
    // The refused server still exists at this point, so its destructor has not cleaned up yet: the
    // failed bind itself must have left no listener on 127.0.0.1.
    Socket probe(AF_INET);
    EXPECT_FALSE(probe.connectTo("127.0.0.1", port)) << "127.0.0.1 listens although ::1 was refused";
}

TEST_F(Serving, ARequestArrivingDuringAModalLoopRunsAfterItAndAnOverdueOneIsAnsweredBusy) {
    std::vector<std::string> order;
    // Empty until a keyword starts the client, and declared out here so that the client outlives
    // the handler that made it.
    std::optional<Client> second;
    addKeyword("test.modal", [&](Value&) {
        order.push_back("modal begins");
        // The keyword's dialog runs its own loop, whose ticks poll the server; another robot calls meanwhile.
        second.emplace(m_server.port(), post(runKeywordBody("test.second")));
        // These nested polls give the second request time to arrive. Were one of them to run it,
        // "second" would stand between the two modal entries.
        for (int tick = 0; tick < 30; ++tick)
            m_server.poll(16);
        order.push_back("modal ends");
        return stringResultToRpcValue("1");
    });
    addKeyword("test.second", [&](Value&) {
        order.push_back("second");
        return stringResultToRpcValue("2");
    });
    Client first(m_server.port(), post(runKeywordBody("test.modal")));
    // Tests that second holds a client before asking it, since it stays empty until the modal
    // keyword has begun.
    ASSERT_TRUE(pollUntil([&] { return first.done() && second && second->done(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"modal begins", "modal ends", "second"}));
    EXPECT_NE(first.reply().find("<string>1</string>"), std::string::npos) << first.reply();
    EXPECT_NE(second->reply().find("<string>2</string>"), std::string::npos) << second->reply();

    // A loop that outlasts the wait: the waiting request is answered with a fault, and never runs.
    m_server.httpServer().setRequestWait(100ms);
    order.clear();
    // Joins the earlier client's thread. With the order cleared as well, a later entry can come
    // only from the request that must not run.
    second.reset();
    addKeyword("test.long.modal", [&](Value&) {
        second.emplace(m_server.port(), post(runKeywordBody("test.second")));
        // The loop ends once the waiting client has its reply, so that reply has to come from the
        // nested polls. The 30 s cap keeps a failure from hanging the test.
        const auto until = Clock::now() + 30s;
        while (!second->done() && Clock::now() < until)
            m_server.poll(16);
        return stringResultToRpcValue("1");
    });
    Client third(m_server.port(), post(runKeywordBody("test.long.modal")));
    ASSERT_TRUE(pollUntil([&] { return third.done(); }));
    ASSERT_TRUE(second && second->done());
    EXPECT_NE(second->reply().find("Server busy: another request is still being answered"), std::string::npos)
        << second->reply();
    EXPECT_TRUE(order.empty()) << "the waiting keyword ran after all";
}

TEST_F(Serving, AMulticallIsBoundedInCallsAndAnswerAndSpreadsItsCallsOverTheTicks) {
    const auto calls = [](size_t count, const std::string& keyword, const std::string& argument) {
        // Builds the given number of equal run_keyword calls. The keywords registered below
        // declare no arguments, so the one sent to them is surplus.
        Value::Array list;
        for (size_t i = 0; i < count; ++i)
            list.push_back(Value::map(
                {{"methodName", Value::string("run_keyword")},
                 {"params", Value::array({Value::string(keyword), Value::array({Value::string(argument)})})}}));
        return Value::array(std::move(list));
    };
    const auto multicall = [&](const Value& list) {
        Client client(m_server.port(), post(callBody("system.multicall", {list})));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // string.
        EXPECT_TRUE(pollUntil([&] { return client.done(); }));
        return client.reply();
    };
    const size_t limit = anyrpc::MultiCallRun::kMaxCalls;
    // Tries both sides of the limit: 65 calls are refused as a whole, 64 are answered. The
    // expected text spells out 64, so changing kMaxCalls means changing it too.
    EXPECT_NE(multicall(calls(limit + 1, "test.echo", "x")).find("takes at most 64 calls"), std::string::npos);
    EXPECT_NE(multicall(calls(limit, "test.echo", "x")).find("<name>status</name>"), std::string::npos);
    // Eleven answers of 100 000 bytes would be 1.1 MB.
    addKeyword("test.big", [](Value&) { return stringResultToRpcValue(std::string(100000, 'b')); });
    // Eleven calls are well under the limit of 64, so here the size of the answer alone can cause
    // the refusal.
    EXPECT_NE(multicall(calls(11, "test.big", "")).find("Answer too large"), std::string::npos);

    // Calls of 5 ms each: a tick of 16 ms runs at most four of them and then one more, never all 64.
    int tick = 0;
    std::vector<int> ticksOfCalls;
    addKeyword("test.work", [&](Value&) {
        // Notes the tick in which the call ran; the polling loop below raises the number before
        // each poll.
        ticksOfCalls.push_back(tick);
        const auto until = Clock::now() + 5ms;
        // Spins for at least 5 ms, so calls start no sooner than 0, 5, 10 and 15 ms into a tick.
        // Four fit into 16 ms, and the check allows one more.
        while (Clock::now() < until) {
        }
        return stringResultToRpcValue("done");
    });
    Client client(m_server.port(), post(callBody("system.multicall", {calls(limit, "test.work", "")})));
    // The loop is written out because pollUntil could not count the ticks. The 64 calls need at
    // least 320 ms in total.
    const auto deadline = Clock::now() + 60s;
    while (!client.done() && Clock::now() < deadline) {
        ++tick;
        m_server.poll(16);
    }
    // Each call must have run exactly once in total; without this check, too few calls would also
    // pass the limit per tick.
    ASSERT_EQ(ticksOfCalls.size(), limit);
    std::map<int, int> callsPerTick;
    for (const int at : ticksOfCalls)
        ++callsPerTick[at];
    for (const auto& [at, count] : callsPerTick)
        EXPECT_LE(count, 5) << "tick " << at;
    EXPECT_NE(client.reply().find("<string>done</string>"), std::string::npos);
}

TEST_F(Serving, IdleAndDrippingConnectionsOfOneClientNeverShutAnotherOut) {
    // Keeps the connections open until the test ends, so the server cannot regain a slot through a
    // client leaving.
    std::vector<Socket> held;
    for (size_t i = 0; i < anyrpc::XmlHttpServer::kMaxConnections; ++i) {
        held.emplace_back(AF_INET);
        ASSERT_TRUE(held.back().connectTo("127.0.0.1", m_server.port()));
        m_server.poll(16); // accepted before the listen backlog fills
        // Every second connection sends headers without the blank line that ends them, and the
        // others stay silent. Both kinds of unfinished client then fill the server's slots.
        if (i % 2 == 1)
            held.back().sendText("POST /RPC2 HTTP/1.1\r\nHost: x\r\n"); // a request that drips and never ends
    }
    for (int tick = 0; tick < 10; ++tick)
        m_server.poll(16);
    // Repeated with a fresh client each time, because one success would not show that the next
    // newcomer gets in as well.
    for (int round = 0; round < 3; ++round) {
        Client other(m_server.port(),
                     post(callBody("run_keyword", {Value::string("test.echo"), Value::array({Value::string("in")})})));
        const auto started = Clock::now();
        ASSERT_TRUE(pollUntil([&] { return other.done(); }));
        // Stricter than pollUntil's 30 s: the newcomer has to be served promptly, not merely at
        // some time.
        EXPECT_LT(Clock::now() - started, 10s) << "round " << round;
        EXPECT_NE(other.reply().find("<string>in</string>"), std::string::npos) << "round " << round;
    }
}

} // namespace
} // namespace ov::robot

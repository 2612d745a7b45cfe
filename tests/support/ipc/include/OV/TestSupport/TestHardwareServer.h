#pragma once

// A small hardware server for tests, made of the library's own port classes: a listening main port that answers
// 'SgV' and attach requests, one request pipe per client (plus the MIDI pipe for 'Midi' clients), and a send port
// on the client's notification pipe once the client confirmed with '@C'.

#include "OV/QHL2/AgentDevices.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV::QHL2::IPCTesting {

// The exit statuses of "ovipc_testserver call": a refusal is told apart from a socket this user cannot reach.
inline constexpr int kCallAnswered = 0;
inline constexpr int kCallRefused = 1;         // the socket was reached, but no answer came
inline constexpr int kCallPortUnreachable = 3; // this user cannot connect to the port's socket (missing, no rights)

struct TestServerOptions {
    std::string mainPortName = kHardwareServicePortName;
    uint32_t serviceVersion = 0x00020802;
    // 3 answers the protocol word to a version-3 'SgV'; 2 answers the version word alone, like an older server.
    uint32_t protocol = 3;
    // The status of the attach reply: 'true' or an error code.
    uint32_t attachStatus = FourCC::True;
    // Whether '@C' is answered 'true'.
    bool confirm = true;
    // The notification pipe name is the request base name + this.
    std::string notificationSuffix = "Notification";
};

// The options of a server in the place of the service that a proxy of the product attaches at: the agent's main
// port for the agent's products, Devicehost's for every other.
inline TestServerOptions serviceOptionsFor(uint16_t productId) {
    TestServerOptions options;
    if (isAgentProduct(productId))
        options.mainPortName = agentPortName();
    return options;
}

// A received message as the server saw it: the pipe it came on and its bytes from the id on.
struct ReceivedMessage {
    std::string pipe;
    uint32_t id = 0;
    std::vector<uint8_t> wire;
    uint32_t code() const { return codeOf(id); }
    uint8_t version() const { return versionOf(id); }
    // The message as a record again (header rebuilt, requestSize = wire size).
    Message record() const;
};

class TestHardwareServer {
public:
    explicit TestHardwareServer(TestServerOptions options = {});
    ~TestHardwareServer();
    TestHardwareServer(const TestHardwareServer&) = delete;
    TestHardwareServer& operator=(const TestHardwareServer&) = delete;

    bool start();
    void stop();

    // Extra answers for a client's requests: called before the built-in ones; true when it answered.
    void setRequestHandler(std::function<bool(Message&)> handler);

    std::vector<ReceivedMessage> received() const;
    size_t countOf(uint32_t code) const;
    // The subject and value words (offsets 16 and 20) of each received message of the code, in order: what a
    // setting request such as 'dsB' (screen, brightness) asked for.
    std::vector<std::pair<uint32_t, uint32_t>> subjectsAndValues(uint32_t code) const;
    // Waits until at least count messages of the code arrived.
    bool waitFor(uint32_t code, size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Sends a message to the client's notification pipe (the last confirmed client).
    bool notify(Message& message);
    // The name of the last client's request pipe, empty before an attach.
    std::string requestPipeName() const;

private:
    bool onMainMessage(Message& message);
    bool onRequest(const std::string& pipe, Message& message);
    void record(const std::string& pipe, const Message& message);

    TestServerOptions m_options;
    std::shared_ptr<MessageReceivePort> m_mainPort;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<ReceivedMessage> m_received;
    std::vector<std::shared_ptr<MessageReceivePort>> m_requestPorts;
    std::shared_ptr<MessageSendPort> m_notificationPort;
    std::string m_requestPipeName;
    std::function<bool(Message&)> m_requestHandler;
    int m_serial = 0;
};

} // namespace OV::QHL2::IPCTesting

#pragma once

// Shared pieces of the hardware-server tests: private folders for pipes, settings and logs; a controller, a
// connection and a device manager that record what the server does with them.

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"
#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/VAR1/DeviceManager.h"
#include "core/ServerTrace.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/OtherUser.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER::Testing {

using IPCTesting::TempFolder;
using IPCTesting::waitUntil;

// Points the pipe folder, the settings and the user's state and configuration folders at a private folder, and
// puts the trace settings back to their start state, for the life of the object. The folder lies where the user
// "nobody" can reach it, for the tests that let another user at the pipes.
class ServerEnvironment {
public:
    ServerEnvironment() : m_root(OV::TestSupport::sharedTemporaryFolder()) {
        std::filesystem::permissions(m_root.path(), std::filesystem::perms(0755));
        for (const char* sub : {"pipes", "settings", "state", "config"}) {
            std::filesystem::create_directories(path(sub));
        }
        std::filesystem::permissions(path("pipes"), std::filesystem::perms::owner_all);
        ::setenv("OV_PIPE_DIR", path("pipes").c_str(), 1);
        ::setenv("OV_SETTINGS_DIR", path("settings").c_str(), 1);
        ::setenv("XDG_STATE_HOME", path("state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        TraceSettings::instance().reset();
    }
    ~ServerEnvironment() {
        TraceSettings::instance().reset();
        for (const char* name : {"OV_PIPE_DIR", "OV_SETTINGS_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            ::unsetenv(name);
        }
    }
    ServerEnvironment(const ServerEnvironment&) = delete;
    ServerEnvironment& operator=(const ServerEnvironment&) = delete;

    std::string path(const std::string& sub) const { return m_root.path() + "/" + sub; }
    std::string pipes() const { return path("pipes"); }
    // The socket of the pipe, where the servers put it (a name too long for the folder is shortened).
    std::string socket(const std::string& name) const { return OV::TestSupport::socketPath(pipes(), name); }
    std::string logFolder() const { return path("state") + "/Orvanta/logs"; }

private:
    TempFolder m_root;
};

class TestController : public ControllerBase {
public:
    explicit TestController(std::string name, uint32_t requestBufferSize = 0)
        : ControllerBase(std::move(name), requestBufferSize) {}

    using ControllerBase::setDevicePresent;

    bool handleClientMessage(uint64_t clientId, Message& request) override {
        {
            std::lock_guard lock(m_mutex);
            m_handled.push_back(request.code());
        }
        if (m_onRequest) {
            m_onRequest(request);
        }
        return ControllerBase::handleClientMessage(clientId, request);
    }
    // Runs for every request the controller gets, before the base handles it.
    void setOnRequest(std::function<void(const Message&)> hook) { m_onRequest = std::move(hook); }
    void onClientRemoved(uint64_t clientId) override {
        std::lock_guard lock(m_mutex);
        m_removed.push_back(clientId);
    }
    void onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties) override {
        std::lock_guard lock(m_mutex);
        m_changes.emplace_back(clientId, properties);
    }
    bool getSerialString(std::string& serial) const override {
        serial = m_serial;
        return !m_serial.empty();
    }

    void setSerial(std::string serial) { m_serial = std::move(serial); }
    std::vector<uint32_t> handled() const {
        std::lock_guard lock(m_mutex);
        return m_handled;
    }
    std::vector<uint64_t> removed() const {
        std::lock_guard lock(m_mutex);
        return m_removed;
    }
    std::vector<std::pair<uint64_t, ClientProperties>> changes() const {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_handled;
    std::vector<uint64_t> m_removed;
    std::vector<std::pair<uint64_t, ClientProperties>> m_changes;
    std::string m_serial;
    std::function<void(const Message&)> m_onRequest;
};

// A connection without pipes that keeps what is sent to it; connected from the start.
class RecordingConnection : public Connection {
public:
    explicit RecordingConnection(std::string name = "recording") : m_name(std::move(name)) {}

    bool openReceivePorts(Message&, MessageHandler, MessageHandler, uint32_t) override { return true; }
    bool connect(Message&, DropCallback) override { return true; }
    bool isConnected() const override { return true; }
    void close() override {}
    bool write(Message& message) override {
        std::lock_guard lock(m_mutex);
        m_sent.push_back(message);
        return true;
    }
    void onConnectionDropped() override {}
    void setReceiver(MessageHandler handler) override { m_receiver = std::move(handler); }
    std::string name() const override { return m_name; }

    std::vector<Message> sent() const {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    std::vector<uint32_t> sentCodes() const {
        std::vector<uint32_t> codes;
        for (const Message& message : sent()) {
            codes.push_back(message.code());
        }
        return codes;
    }
    // A request arriving over this connection, as the in-process delivery hands it to the server.
    bool deliver(Message& request) { return m_receiver && m_receiver(0, request); }

private:
    const std::string m_name;
    mutable std::mutex m_mutex;
    std::vector<Message> m_sent;
    MessageHandler m_receiver;
};

// Serves the device types it was given controllers for; other types may have a forward port.
class TestDeviceManager : public VAR1::DeviceManager {
public:
    void addController(uint32_t deviceType, std::shared_ptr<ControllerBase> controller) {
        m_controllers[deviceType] = std::move(controller);
    }
    void ownWithoutDevice(uint32_t deviceType) { m_controllers[deviceType] = nullptr; }
    void setForwardPort(uint32_t deviceType, std::string port) { m_forwardPorts[deviceType] = std::move(port); }

    bool isOwnedDeviceType(uint32_t deviceType) override { return m_controllers.count(deviceType) != 0; }
    void forEachDeviceOfType(uint32_t deviceType, Connection&) override {
        std::lock_guard lock(m_mutex);
        m_listedTypes.push_back(deviceType);
    }
    bool forwardPortOf(uint32_t deviceType, std::string& portName) override {
        const auto found = m_forwardPorts.find(deviceType);
        if (found == m_forwardPorts.end()) {
            return false;
        }
        portName = found->second;
        return true;
    }
    std::shared_ptr<ControllerBase> findDevice(const Message& request) override {
        ++m_findDeviceCalls;
        if (m_onFindDevice) {
            m_onFindDevice(); // a unit slow to open holds its class while the attach looks for it
        }
        const auto found = m_controllers.find(request.word(16));
        return found == m_controllers.end() ? nullptr : found->second;
    }
    void onDeviceInterfaceEvent(bool arrival, const std::string& classGuid, const std::string& path) override {
        std::lock_guard lock(m_mutex);
        m_deviceEvents.push_back((arrival ? "+" : "-") + classGuid + " " + path);
    }
    void shutdown() override { ++m_shutdowns; }

    // Runs in every findDevice, before the lookup; set before any request comes.
    void setOnFindDevice(std::function<void()> hook) { m_onFindDevice = std::move(hook); }
    int findDeviceCalls() const { return m_findDeviceCalls.load(); }
    int shutdowns() const { return m_shutdowns.load(); }
    std::vector<uint32_t> listedTypes() const {
        std::lock_guard lock(m_mutex);
        return m_listedTypes;
    }
    std::vector<std::string> deviceEvents() const {
        std::lock_guard lock(m_mutex);
        return m_deviceEvents;
    }

private:
    std::map<uint32_t, std::shared_ptr<ControllerBase>> m_controllers;
    std::map<uint32_t, std::string> m_forwardPorts;
    std::atomic<int> m_findDeviceCalls{0};
    std::function<void()> m_onFindDevice;
    std::atomic<int> m_shutdowns{0};
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_listedTypes;
    std::vector<std::string> m_deviceEvents;
};

// The threads of this process, counted so that two counts compare the process's own threads: a runtime may start
// a helper thread of its own when the first thread is created (the thread sanitizer does), so one short thread is
// run before the first count.
inline size_t processThreadCount() {
    static const bool runtimeThreadsStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)runtimeThreadsStarted;
    return size_t(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// The thread count once threads that were ending have gone (a connection just answered may still be closing its
// thread): two counts 50 ms apart that agree, or the last count after two seconds.
inline size_t settledThreadCount() {
    size_t count = processThreadCount();
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const size_t next = processThreadCount();
        if (next == count) {
            break;
        }
        count = next;
    }
    return count;
}

// The descriptors this process has open.
inline size_t openDescriptorCount() {
    return size_t(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The service program, as built beside the tests.
inline std::string devicehostProgram() {
    return std::string(OV_TEST_BIN_DIR) + "/devicehost";
}

// The version query of the client library at the main port: true when the service answered as Devicehost does,
// with its version word and protocol 3.
inline bool answersAsDevicehost() {
    QHL2::IPCConnection connection;
    uint32_t version = 0;
    uint32_t protocol = 0;
    return connection.queryServiceVersion(version, protocol) && version == 0x20802 && protocol == 3;
}

// A request record with the code and protocol version, the request size and the words from offset 16.
inline Message request(uint32_t code, std::vector<uint32_t> words = {}, uint8_t version = kProtocolVersion) {
    Message message(code, Message::kAttachRecordSize);
    message.setVersion(version);
    for (size_t i = 0; i < words.size(); ++i) {
        message.setWord(16 + 4 * i, words[i]);
    }
    message.setRequestSize(uint32_t(4 + 4 * words.size()));
    message.setReply(0, 0);
    return message;
}

// A request with a zero-terminated 8-bit text at 28 (count at 24), as the string messages carry it.
inline Message textRequest(uint32_t code, const std::string& text, uint8_t version = kProtocolVersion) {
    Message message;
    message.initWithString(code, text);
    message.setVersion(version);
    message.setReply(0, 0);
    return message;
}

} // namespace OV::QHL2::SERVER::Testing

#pragma once

// A model proxy attached to the recording test server in a private pipe folder, with the device's focus, so that
// its LED flushes and screen uploads go out and can be read back byte for byte.

#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

// Bytes as a hex text, for readable comparisons.
inline std::string hex(const std::vector<uint8_t>& bytes) {
    return hexBytes(bytes);
}

inline void appendLE32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

template <class Model> class AttachedModel {
public:
    // The server answers at the model's main port: the hardware service's, or the agent's.
    explicit AttachedModel(bool throughAgent = false)
        : m_server(options(throughAgent ? agentPortName() : std::string(kHardwareServicePortName))) {
        m_server.setRequestHandler([this](Message& message) { return answer(message); });
    }

    // Attaches and waits for the device report; with focus, also gives the client the device's focus. Skips the test
    // where the pipe folder has no room for a socket: call it with OV_ASSERT_SET_UP.
    void attach(bool withFocus = true) {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path());
        ASSERT_TRUE(m_server.start());
        ASSERT_TRUE(proxy.attach("Test device", FourCC::EditorApplication, FourCC::Primary, &callback));
        ASSERT_TRUE(callback.waitForCalls(1));
        if (withFocus) {
            Message focus(Codes::FocusState);
            focus.setRequestSize(8);
            focus.setWord(16, FourCC::True);
            ASSERT_TRUE(m_server.notify(focus));
            ASSERT_TRUE(IPCTesting::waitUntil([this] { return proxy.hasFocus(); }));
        }
    }

    // What the server answers to 'dsD': 'true' unless told otherwise.
    void setDisplayAnswer(uint32_t word) { m_displayAnswer.store(word); }
    // Extra answers for a test: called first; true when it answered.
    void setAnswer(std::function<bool(Message&)> answer) { m_extra = std::move(answer); }

    // The wire bytes (from the id on) of every message of the code on the request pipe, in arrival order.
    std::vector<std::vector<uint8_t>> sent(uint32_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& message : m_server.received()) {
            if (message.code() == code)
                out.push_back(message.wire);
        }
        return out;
    }
    std::vector<Message> sentRecords(uint32_t code) const {
        std::vector<Message> out;
        for (const auto& message : m_server.received()) {
            if (message.code() == code)
                out.push_back(message.record());
        }
        return out;
    }
    size_t countOf(uint32_t code) const { return m_server.countOf(code); }
    bool waitFor(uint32_t code, size_t count = 1) const { return m_server.waitFor(code, count); }
    IPCTesting::TestHardwareServer& server() { return m_server; }

private:
    static IPCTesting::TestServerOptions options(std::string port) {
        IPCTesting::TestServerOptions options;
        options.mainPortName = std::move(port);
        return options;
    }

    bool answer(Message& message) {
        if (m_extra && m_extra(message))
            return true;
        if (message.code() == Codes::DisplayData) {
            message.setWord(16, m_displayAnswer.load());
            message.setReply(16, 4);
            return true;
        }
        return false;
    }

    // Set before attach: the server's threads read them.
    IPCTesting::PipeFolderScope m_pipes;
    std::atomic<uint32_t> m_displayAnswer{FourCC::True};
    std::function<bool(Message&)> m_extra;
    IPCTesting::TestHardwareServer m_server;

public:
    // The proxy goes first, then the callback it calls, then the server.
    RecordingCallback callback;
    Model proxy;
};

} // namespace OV::QHL2::Testing

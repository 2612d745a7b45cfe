#pragma once

// A family's editor controller whose unit's proxy is attached to the recording test server in a private pipe
// folder, with the model connected and (unless told otherwise) the service's focus, as an arrival leaves it. The
// server answers device value reads ('Vgu'), the start mode ('Dgs') and the jog-wheel calibration state ('jgO') as
// the test sets them; what the proxy sent is read back per code.

#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::QHL2::Testing {

template <class FamilyController> class AttachedFamilyUnit {
public:
    using Proxy = typename FamilyController::InstanceType::ControllerType;

    AttachedFamilyUnit() {
        server.setRequestHandler([this](Message& message) { return answer(message); });
    }

    // Skips the test where the pipe folder has no room for a socket: call it with OV_ASSERT_SET_UP.
    void attach(bool withFocus = true) {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path());
        ASSERT_TRUE(server.start());
        auto proxy = std::make_unique<Proxy>();
        ASSERT_TRUE(proxy->attach("DEV", FourCC::EditorApplication, FourCC::MidiClient, &callback));
        ASSERT_TRUE(callback.waitForCalls(1));
        Proxy* attached = proxy.get();
        model().setController(std::move(proxy));
        model().setConnected(true);
        if (withFocus) {
            Message focus(Codes::FocusState);
            focus.setRequestSize(8);
            focus.setWord(WordFrame::kStatusOffset, FourCC::True);
            ASSERT_TRUE(server.notify(focus));
            ASSERT_TRUE(IPCTesting::waitUntil([attached] { return attached->hasFocus(); }));
        }
    }

    typename FamilyController::InstanceType& model() {
        return static_cast<typename FamilyController::InstanceType&>(*controller.getModel());
    }

    // The answers; a read of a value without one fails, and the jog-wheel state without one is not answered.
    void setValue(uint32_t code, uint32_t value) {
        std::lock_guard lock(m_mutex);
        m_values[code] = value;
    }
    void clearValue(uint32_t code) {
        std::lock_guard lock(m_mutex);
        m_values.erase(code);
    }
    void setJogwheelState(std::optional<uint32_t> state) {
        std::lock_guard lock(m_mutex);
        m_jogwheelState = state;
    }
    void setStartsInMidiMode(bool midi) {
        std::lock_guard lock(m_mutex);
        m_startsInMidi = midi;
    }

    // Every message the proxy sent on its request pipe after the attach, in order.
    std::vector<IPCTesting::ReceivedMessage> requests() const {
        std::vector<IPCTesting::ReceivedMessage> out;
        for (const auto& message : server.received()) {
            if (message.pipe == server.requestPipeName() && message.code() != Codes::ConfirmConnection)
                out.push_back(message);
        }
        return out;
    }
    std::vector<IPCTesting::ReceivedMessage> sent(uint32_t code) const {
        std::vector<IPCTesting::ReceivedMessage> out;
        for (const auto& message : requests()) {
            if (message.code() == code)
                out.push_back(message);
        }
        return out;
    }

private:
    bool answer(Message& message) {
        std::lock_guard lock(m_mutex);
        switch (message.code()) {
        case Codes::GetValueU: {
            const auto found = m_values.find(message.word(WordFrame::kSubjectOffset));
            if (found == m_values.end()) {
                // An answer without the value word: the read fails.
                message.setReply(WordFrame::kValueOffset, 0);
                return true;
            }
            message.setWord(WordFrame::kValueOffset, found->second);
            message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
            return true;
        }
        case Codes::GetJogwheelCalibration:
            if (!m_jogwheelState)
                return false;
            message.setWord(WordFrame::kValueOffset, *m_jogwheelState);
            message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
            return true;
        case Codes::GetStartMode:
            message.setWord(WordFrame::kValueOffset, m_startsInMidi ? FourCC::MIDI : FourCC::App);
            message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
            return true;
        default:
            return false;
        }
    }

    IPCTesting::PipeFolderScope m_pipes;
    std::mutex m_mutex;
    std::map<uint32_t, uint32_t> m_values;
    std::optional<uint32_t> m_jogwheelState;
    bool m_startsInMidi = false;

public:
    IPCTesting::TestHardwareServer server;
    // The controller (with its model and proxy) goes first, then the callback the proxy calls, then the server.
    RecordingCallback callback;
    FamilyController controller;
};

} // namespace OV::QHL2::Testing

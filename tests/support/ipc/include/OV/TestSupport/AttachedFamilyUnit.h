#pragma once

// A family's editor controller whose unit's proxy is attached to the recording test server in a private pipe
// folder, with the model connected and (unless told otherwise) the service's focus, as an arrival leaves it. The
// server answers device value reads ('Vgu'), the start mode ('Dgs'), the jog-wheel calibration state ('jgO') and
// the screens' settings ('dgB', 'dgC', 'dgI') as the test sets them, the unit's versions and serial number as those
// of a unit without them, and screen pictures as taken; what the proxy sent is read back per code.

#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include "OV/QHL2/Connection.h"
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
        // Through a connection to the server's port (the default options'): the proxies of the families the agent
        // serves attach at the agent's port of their own accord.
        ASSERT_TRUE(proxy->attach("DEV", FourCC::EditorApplication, FourCC::MidiClient, &callback,
                                  std::make_shared<IPCConnection>(kHardwareServicePortName)));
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
    // What a read of a value without its own answer gets; none (at first): the read fails, once the proxy's
    // reply time-out has passed. The section families' map handlers read device values of their own as the proxy
    // arrives.
    void setUnsetValueAnswer(std::optional<uint32_t> value) {
        std::lock_guard lock(m_mutex);
        m_unsetValueAnswer = value;
    }
    void clearValue(uint32_t code) {
        std::lock_guard lock(m_mutex);
        m_values.erase(code);
    }
    void setJogwheelState(std::optional<uint32_t> state) {
        std::lock_guard lock(m_mutex);
        m_jogwheelState = state;
    }
    // The brightness 'dgB' answers for screen 0; without one, for another screen and for the screens' other
    // settings the answer is 0.
    void setDisplayBrightness(std::optional<uint32_t> brightness) {
        std::lock_guard lock(m_mutex);
        m_displayBrightness = brightness;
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
            if (found == m_values.end() && m_unsetValueAnswer) {
                message.setWord(WordFrame::kValueOffset, *m_unsetValueAnswer);
                message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
                return true;
            }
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
        case Codes::GetDisplayBrightness:
        case Codes::GetDisplayContrast:
        case Codes::GetDisplayInversion: {
            // The screens' settings, which the map handlers of the families with screens also read as the proxy
            // arrives: 0 unless the test set screen 0's brightness.
            const bool brightness = message.code() == Codes::GetDisplayBrightness &&
                                    message.word(WordFrame::kSubjectOffset) == 0 && m_displayBrightness;
            message.setWord(WordFrame::kValueOffset, brightness ? *m_displayBrightness : 0);
            message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
            return true;
        }
        case Codes::FirmwareVersion:
            // The unit's versions and serial number, which the map handlers' screen threads read as they start:
            // version 0 and empty texts.
            message.setWord(WordFrame::kSubjectOffset, 0);
            message.setReply(WordFrame::kSubjectOffset, WordFrame::kWordSize);
            return true;
        case Codes::DisplayData:
            // A screen picture, which those threads send as they draw: taken.
            message.setWord(WordFrame::kStatusOffset, FourCC::True);
            message.setReply(WordFrame::kStatusOffset, WordFrame::kWordSize);
            return true;
        case Codes::DriverVersion:
        case Codes::SerialNumber:
            message.setReplyStringUTF8("");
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
    std::optional<uint32_t> m_displayBrightness;
    std::optional<uint32_t> m_unsetValueAnswer;
    bool m_startsInMidi = false;

public:
    IPCTesting::TestHardwareServer server;
    // The controller (with its model and proxy) goes first, then the callback the proxy calls, then the server.
    RecordingCallback callback;
    FamilyController controller;
};

} // namespace OV::QHL2::Testing

/*
 * Links a DAW server to its in-process client in both directions. Towards the client,
 * connectClient finds and remembers its id, and sendToClient uses that id to address messages
 * through the controller handle. On the client's side, dispatchControllerMessage turns a received
 * message into one callback call by its code. Payload words that the dispatch reads itself are
 * checked against the request size first; event and MIDI messages are passed on whole, leaving
 * their contents to the callback.
 */
#include "OV/dawcontrol/DawControlServer.h"

#include "OV/dawcontrol/ControllerHandle.h"

#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/Timestamp.h"

#include <string>

namespace OV::dawcontrol {

namespace {

using QHL2::Message;
using QHL2::PingFrame;
using QHL2::WordFrame;
namespace Codes = QHL2::Codes;

constexpr const char* kControllerTraceCategory = "+QHL.Controller";

// The message carries the bytes up to the record offset end.
bool carriesUpTo(const Message& message, std::size_t end) {
    return message.requestSize() >= QHL2::RecordFrame::requestSizeTo(end);
}

int64_t pingStamp(const Message& message) {
    // Both halves are widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    const uint64_t high = message.word(PingFrame::kTimestampHighOffset);
    const uint64_t low = message.word(PingFrame::kTimestampLowOffset);
    return int64_t(high << 32 | low);
}

void tracePingRoundTrip(const Message& answer) {
    // Checked first so that no duration is computed or formatted while the category is off.
    if (!QHL2::SERVER::TraceSettings::instance().isEnabled(QHL2::SERVER::kTraceInfo, kControllerTraceCategory)) {
        return;
    }
    std::string took;
    QHL2::Timestamp::formatDuration(QHL2::Timestamp::now() - pingStamp(answer), took, QHL2::Timestamp::Automatic, 2);
    QHL2::SERVER::serverLogPrint(QHL2::SERVER::kTraceInfo, "%s: Ping took %s\n", kControllerTraceCategory,
                                 took.c_str());
}

} // namespace

DawControlServer::DawControlServer(IControllerHandle& handle) : m_handle(handle) {}

DawControlServer::~DawControlServer() = default;

void DawControlServer::connectClient() {
    const uint64_t clientId = registerClient();
    // Without a client the previously stored id stays as it was; only a found client replaces it.
    if (clientId == 0) {
        return;
    }
    // Stored before the focus check, so sendToClient reaches the client even when the device state
    // below is not sent.
    setClientId(clientId);
    if (m_handle.focusClientId() == clientId) {
        return;
    }
    Message deviceState(Codes::DeviceState);
    deviceState.setWord(WordFrame::kStatusOffset, m_handle.isDeviceOpen() ? QHL2::FourCC::True : 0);
    deviceState.setRequestSize(WordFrame::kSubjectSize);
    m_handle.sendToClients(deviceState, clientId, 0);
}

void DawControlServer::sendToClient(Message& message) {
    // Loaded once into a local: the id tested against 0 is then the id used, even if another
    // thread clears the member in between.
    const uint64_t clientId = m_clientId.load();
    if (clientId == 0) {
        return; // an id of 0 would address every client of the keyboard
    }
    m_handle.sendToClients(message, clientId, 0);
}

bool dispatchControllerMessage(QHL2::SERVER::InternalClient& client, QHL2::ControllerCallback& callback,
                               Message& message) {
    switch (message.code()) {
    case Codes::ButtonEvents:
        callback.onButtonEvents(message);
        break;
    case Codes::PedalEvents:
        callback.onPedalEvents(message);
        break;
    case Codes::EncoderEvents:
        callback.onEncoderEvents(message);
        break;
    case Codes::WheelEvents:
        callback.onWheelEvents(message);
        break;
    case Codes::JogwheelEvents:
        callback.onJogwheelEvents(message);
        break;
    case Codes::PadEvents:
        callback.onPadEvents(message);
        break;
    case Codes::TouchstripEvents:
        callback.onTouchstripEvents(message);
        break;
    case Codes::Midi:
        callback.onMidiIn(message);
        break;
    case Codes::ValueChangedU:
        // The size must reach the end of the value word; a shorter message is dropped without a
        // callback, so no missing word is passed on as a value.
        if (carriesUpTo(message, WordFrame::kValueOffset + WordFrame::kWordSize)) {
            callback.onValueChangedU(message.word(WordFrame::kSubjectOffset), message.word(WordFrame::kValueOffset));
        }
        break;
    case Codes::ValueChangedF:
        if (carriesUpTo(message, WordFrame::kValueOffset + WordFrame::kWordSize)) {
            // Same layout as the unsigned case, but the value word is read as a float.
            callback.onValueChangedF(message.word(WordFrame::kSubjectOffset), message.floatAt(WordFrame::kValueOffset));
        }
        break;
    case Codes::DeviceState:
        if (carriesUpTo(message, WordFrame::kStatusOffset + WordFrame::kWordSize)) {
            callback.onDeviceStateChanged(message.isTrue());
        }
        break;
    case Codes::FocusState:
        // A focus message arrives at the callback as a connection change: for the callback, being
        // connected means holding the keyboard's focus.
        if (carriesUpTo(message, WordFrame::kStatusOffset + WordFrame::kWordSize)) {
            callback.onConnectionStateChanged(message.isTrue());
        }
        break;
    case Codes::PingRequest:
        if (carriesUpTo(message, PingFrame::kTimestampLowOffset + WordFrame::kWordSize)) {
            // The answer is built from the request, so the stamp goes back unchanged and the side
            // that sent the ping can subtract it from its own clock, as tracePingRoundTrip does
            // here for answers to this side.
            Message answer = Message::newPingAnswer(message);
            static_cast<void>(client.sendToServer(answer)); // a client no longer connected answers nothing
        }
        break;
    case Codes::PingAnswer:
        if (carriesUpTo(message, PingFrame::kTimestampLowOffset + WordFrame::kWordSize)) {
            tracePingRoundTrip(message);
        }
        break;
    default:
        break; // not for the DAW clients
    }
    return false;
}

} // namespace OV::dawcontrol

#include "OV/Voicebridge/VoicebridgeApp.h"

#include "OV/GP/StringUtils.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/MessageCodes.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <csignal>
#include <cstdio>

namespace OV {

namespace {

// Where the text of an 'Az' message starts, counted from the record's start (the wire's offset 16 behind the
// 12-byte local header): the string field's characters.
constexpr std::size_t kSpeechTextOffset = QHL2::Message::kStringOffset;

} // namespace

VoicebridgeApp::VoicebridgeApp()
    : VoicebridgeApp(QHL2::agentPortName(), std::make_unique<hwcommon::accessibility::NativeSpeechSynthesizer>()) {}

VoicebridgeApp::VoicebridgeApp(std::string portName,
                               std::unique_ptr<hwcommon::accessibility::NativeSpeechSynthesizerInterface> synthesizer)
    : m_engine(m_loop, std::move(synthesizer)), m_stopSignals(m_loop) {
    m_speechListener.connect([this](const std::string& text) { onSpeechText(text); });
    m_connection.emplace(
        m_loop, std::move(portName), [] { return makeConnectRequest(); },
        [this](QHL2::Message& message) { return onMessage(message); }, [] {});
}

VoicebridgeApp::~VoicebridgeApp() {
    m_connection.reset();
}

int VoicebridgeApp::run() {
    auto work = boost::asio::make_work_guard(m_loop);
    boost::system::error_code error;
    m_loop.run(error);
    work.reset();
    if (error) {
        // The exit status is 0 or 1; the cause goes to standard error, which the service manager logs.
        std::fprintf(stderr, "voicebridge: the event loop failed: %s\n", error.message().c_str());
        return 1;
    }
    return 0;
}

void VoicebridgeApp::onSignal(int signal) {
    if (signal == SIGINT || signal == SIGTERM)
        m_loop.stop();
}

void VoicebridgeApp::handleStopSignals() {
    m_stopSignals.add(SIGINT);
    m_stopSignals.add(SIGTERM);
    m_stopSignals.async_wait([this](const boost::system::error_code& error, int signal) {
        if (!error)
            onSignal(signal);
    });
}

bool VoicebridgeApp::onMessage(QHL2::Message& message) {
    if (message.code() != QHL2::Codes::SpeechText)
        return false;
    // The text runs to its NUL, and never past the bytes that arrived.
    const std::size_t received = QHL2::Message::kIdOffset + message.requestSize();
    const std::size_t limit = received > kSpeechTextOffset ? received - kSpeechTextOffset : 0;
    m_speechListener(message.textAt(kSpeechTextOffset, limit));
    return false;
}

void VoicebridgeApp::onSpeechText(const std::string& text) {
    boost::asio::dispatch(m_loop, [this, text] { m_engine.speak(GP::toWide(text), {}); });
}

QHL2::Message VoicebridgeApp::makeConnectRequest() {
    QHL2::Message request;
    request.initAttachRequest(QHL2::Codes::AccessibilityAttach, 0, 0, QHL2::FourCC::Primary);
    return request;
}

} // namespace OV

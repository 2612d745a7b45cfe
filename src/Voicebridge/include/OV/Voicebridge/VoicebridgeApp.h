#pragma once

// The speech companion: an accessibility client of the agent's main port that speaks every text the agent sends
// ('Az', its UTF-8 text in the string field). It connects once at its start; without the agent, or after the
// agent went, it stays idle until it is stopped. SIGINT and SIGTERM stop its event loop.

#include "OV/GP/Signal.h"
#include "OV/Voicebridge/ServiceConnection.h"
#include "OV/Voicebridge/SpeechSynthesizerEngine.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <memory>
#include <optional>
#include <string>

namespace OV {

class VoicebridgeApp {
public:
    // The port name: the agent's main port.
    VoicebridgeApp();
    // With another port and voice (tests).
    VoicebridgeApp(std::string portName,
                   std::unique_ptr<hwcommon::accessibility::NativeSpeechSynthesizerInterface> synthesizer);
    ~VoicebridgeApp();
    VoicebridgeApp(const VoicebridgeApp&) = delete;
    VoicebridgeApp& operator=(const VoicebridgeApp&) = delete;

    // Runs the event loop until it is stopped: 0, or 1 when the loop failed (the cause written to standard error).
    int run();
    // SIGINT and SIGTERM stop the loop (run then returns); other signals do nothing.
    void onSignal(int signal);
    // Delivers SIGINT and SIGTERM to onSignal through the event loop.
    void handleStopSignals();

    // A message from the agent, on the connection's receive thread: an 'Az' text goes to the speech listeners.
    // Never answers.
    bool onMessage(QHL2::Message& message);
    // The speech listener: the text is spoken from the event loop's thread.
    void onSpeechText(const std::string& text);
    // The accessibility client's connect request 'Au'.
    static QHL2::Message makeConnectRequest();

    bool isConnected() const { return m_connection && m_connection->isConnected(); }

private:
    // The connection is made last, once the speech listener is connected, so that no text that arrives at once is
    // lost; it goes first, with its receive thread, before the listeners and the engine it delivers to.
    boost::asio::io_context m_loop;
    GP::Signal<void(const std::string&)> m_speechListener;
    SpeechSynthesizerEngine m_engine;
    boost::asio::signal_set m_stopSignals;
    std::optional<ServiceConnection> m_connection;
};

} // namespace OV

#pragma once

// Turns received texts into speech: at most one utterance waits, spoken 300 ms after it was asked for; a newer,
// different text replaces one not yet spoken, the same text again changes nothing; a voice that refuses gets 20
// attempts 300 ms apart before the text is dropped without a word. Lives on the event loop and is used only from
// the thread that runs it.

#include "OV/Voicebridge/NativeSpeechSynthesizer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace OV {

class SpeechSynthesizerEngine {
public:
    static constexpr std::chrono::milliseconds kDelay{300};
    static constexpr int32_t kMaxAttempts = 20;

    // With the platform's voice.
    explicit SpeechSynthesizerEngine(boost::asio::io_context& loop);
    // With the given voice (tests).
    SpeechSynthesizerEngine(boost::asio::io_context& loop,
                            std::unique_ptr<hwcommon::accessibility::NativeSpeechSynthesizerInterface> synthesizer);
    // Drops the pending texts and the wait; a waiting completion runs without effect.
    ~SpeechSynthesizerEngine();
    SpeechSynthesizerEngine(const SpeechSynthesizerEngine&) = delete;
    SpeechSynthesizerEngine& operator=(const SpeechSynthesizerEngine&) = delete;

    // Asks for the text to be spoken; the fallback text is spoken in its place from the second attempt on when it
    // is not empty.
    void speak(const std::u16string& text, const std::u16string& fallbackText);

private:
    struct PendingUtterance {
        std::u16string text;
        std::u16string fallbackText;
        int32_t attempts = 0;
    };

    void scheduleAttempt();
    void onTimer(const boost::system::error_code& error);

    std::unique_ptr<hwcommon::accessibility::NativeSpeechSynthesizerInterface> m_synthesizer;
    boost::asio::steady_timer m_timer;
    PendingUtterance m_pending;
    // Shared with the timer's completions: cleared at destruction, so that a completion the loop still holds after
    // the engine is gone does nothing.
    std::shared_ptr<bool> m_alive;
};

} // namespace OV

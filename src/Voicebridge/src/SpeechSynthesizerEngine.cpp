/*
 * One pending slot and one timer carry the whole engine: speak() fills the slot and starts the
 * wait, onTimer() offers the text to the voice, then either waits again or clears the slot. An
 * empty pending text means that nothing waits, which is why a text already spoken is accepted
 * again.
 */
#include "OV/Voicebridge/SpeechSynthesizerEngine.h"

#include <boost/asio/error.hpp>

#include <cstdio>

namespace OV {

SpeechSynthesizerEngine::SpeechSynthesizerEngine(boost::asio::io_context& loop)
    : SpeechSynthesizerEngine(loop, std::make_unique<hwcommon::accessibility::NativeSpeechSynthesizer>()) {}

SpeechSynthesizerEngine::SpeechSynthesizerEngine(
    boost::asio::io_context& loop,
    std::unique_ptr<hwcommon::accessibility::NativeSpeechSynthesizerInterface> synthesizer)
    : m_synthesizer(std::move(synthesizer)), m_timer(loop), m_alive(std::make_shared<bool>(true)) {}

SpeechSynthesizerEngine::~SpeechSynthesizerEngine() {
    m_pending = {};
    m_alive.reset();
    m_timer.cancel();
}

void SpeechSynthesizerEngine::speak(const std::u16string& text, const std::u16string& fallbackText) {
    if (text.empty() || text == m_pending.text)
        return;
    m_timer.cancel();
    // The count starts over with the text: one that replaces a text refused 19 times still gets
    // all its attempts.
    m_pending = {text, fallbackText, 0};
    scheduleAttempt();
}

void SpeechSynthesizerEngine::scheduleAttempt() {
    using Clock = boost::asio::steady_timer::clock_type;
    const Clock::time_point now = Clock::now();
    // Saturates at the clock's end instead of overflowing.
    const Clock::time_point expiry =
        now > Clock::time_point::max() - kDelay ? Clock::time_point::max() : now + Clock::duration(kDelay);
    m_timer.expires_at(expiry); // cancels a wait in progress
    m_timer.async_wait([this, alive = std::weak_ptr<bool>(m_alive)](const boost::system::error_code& error) {
        if (!alive.expired())
            onTimer(error);
    });
}

void SpeechSynthesizerEngine::onTimer(const boost::system::error_code& error) {
    if (error == boost::asio::error::operation_aborted)
        return; // a newer text or the engine's end cancelled the wait
    if (error) {
        std::fprintf(stderr, "SpeechSynthesizerEngine: timer error %s\n", error.message().c_str());
        return;
    }
    // This refers into m_pending, so the slot may be cleared only after the voice has returned.
    const std::u16string& words =
        m_pending.attempts > 0 && !m_pending.fallbackText.empty() ? m_pending.fallbackText : m_pending.text;
    if (!m_synthesizer->speak(words)) {
        // The count rises before it is compared: refusals 1 to 19 start another wait, the 20th
        // makes 20 < 20 false and falls through to the clearing, as an accepted text does.
        if (++m_pending.attempts < kMaxAttempts) {
            scheduleAttempt();
            return;
        }
    }
    m_pending = {};
}

} // namespace OV

/*
 * Gates spoken text by a flag that is read from the registry once, at construction. Text that
 * passes goes through speakText to the process's speech service, and is dropped if there is none
 * at that moment. The flag has no lock, so calls on one object must not overlap a toggle on
 * another thread.
 */
#include "OV/dawcontrol/accessibility/SpeechAssistance.h"

#include "AgentLog.h"

#include "OV/dawcontrol/accessibility/SpeechService.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

namespace OV::dawcontrol::accessibility {

ISpeechAssistance::~ISpeechAssistance() = default;

SpeechAssistance::SpeechAssistance() {
    int32_t stored = 0;
    m_enabled = GP::registryGetInt(kAccessibilityEnabledSetting, 0, stored, GP::kRegistryScopeMachine) && stored != 0;
}

void SpeechAssistance::toggle() {
    const bool wasEnabled = m_enabled;
    m_enabled = !wasEnabled;
    if (GP::Status stored =
            GP::registryStoreInt(kAccessibilityEnabledSetting, m_enabled ? 1 : 0, GP::kRegistryScopeMachine);
        !stored) {
        serverTrace(QHL2::SERVER::kTraceWarning, detail::kAgentLogChannel,
                    "%s: SpeechAssistance::toggle(): the setting %s could not be stored: %s\n",
                    kAccessibilityEnabledSetting, stored.error().message().c_str());
    }
    // Goes past speak, which would swallow the announcement once the switch is off.
    speakText(std::string("Accessibility ") + (wasEnabled ? "Off" : "On"));
}

void SpeechAssistance::speakResult(std::future<std::string> text) {
    std::future<std::string> released = std::move(text); // gone on every way out
    if (!m_enabled) {
        return;
    }
    // Tested after the switch, so a future without a state throws only while speech is on.
    if (!released.valid()) {
        throw std::future_error(std::future_errc::no_state);
    }
    // Blocks the calling thread until the text is ready; an exception stored in the future is
    // rethrown here and nothing is spoken.
    speakText(released.get());
}

void SpeechAssistance::speak(const std::string& text) {
    if (m_enabled) {
        speakText(text);
    }
}

} // namespace OV::dawcontrol::accessibility

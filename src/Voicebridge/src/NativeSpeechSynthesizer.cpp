#include "OV/Voicebridge/NativeSpeechSynthesizer.h"

#include "OV/GP/Registry.h"
#include "OV/GP/StringUtils.h"

#include "platform/speech/SpeechVoice.h"

#include <cmath>
#include <limits>

namespace OV::hwcommon::accessibility {

namespace {

// The WAV file each utterance is written to instead of the sound device; empty when none is set.
std::string speechOutputFile() {
    std::string file;
    GP::registryGetString("SpeechOutputFile", "", file, GP::kRegistryScopeUserThenMachine);
    return file;
}

// Volume x 100 truncated toward zero. Not-a-number counts as 0, and values past the integers' range stop at its
// ends (converting them would be undefined).
int percentOf(float volume) {
    if (std::isnan(volume))
        return 0;
    const float percent = std::trunc(volume * 100.0f);
    if (percent >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (percent <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(percent);
}

} // namespace

NativeSpeechSynthesizer::NativeSpeechSynthesizer() = default;

NativeSpeechSynthesizer::~NativeSpeechSynthesizer() = default;

void NativeSpeechSynthesizer::ensureVoice() {
    if (m_holder)
        return;
    m_holder = std::make_unique<VoiceHolder>();
    m_holder->voice = Platform::SpeechVoice::create({speechOutputFile()});
}

bool NativeSpeechSynthesizer::speak(const std::u16string& text) {
    ensureVoice();
    return m_holder->voice && m_holder->voice->speak(GP::wideToUtf8(text));
}

void NativeSpeechSynthesizer::stop() {
    ensureVoice();
    if (m_holder->voice)
        m_holder->voice->stop();
}

void NativeSpeechSynthesizer::setVolume(float volume) {
    ensureVoice();
    if (m_holder->voice)
        m_holder->voice->setVolume(percentOf(volume));
}

float NativeSpeechSynthesizer::getVolume() {
    ensureVoice();
    return m_holder->voice ? float(m_holder->voice->volume()) * 0.01f : 0.0f;
}

} // namespace OV::hwcommon::accessibility

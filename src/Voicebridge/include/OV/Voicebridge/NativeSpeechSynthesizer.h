#pragma once

// The voice behind the speech engine: a small interface, and its one implementation over the platform's speech
// voice. The voice is made on first use, once: when it cannot be made (no sound device, no synthesizer data), every
// operation of this object does nothing (speak answers false) for its whole life.

#include <memory>
#include <string>

namespace OV::Platform {
class SpeechVoice;
}

namespace OV::hwcommon::accessibility {

class NativeSpeechSynthesizerInterface {
public:
    virtual ~NativeSpeechSynthesizerInterface() = default;
    // Starts speaking the text, cutting off what is being spoken; true when the voice accepted it.
    virtual bool speak(const std::u16string& text) = 0;
    // Stops what is being spoken and drops what is queued.
    virtual void stop() = 0;
    // Volume from 0 to 1.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() = 0;
};

// Speaks aloud, or into the WAV file that the setting "SpeechOutputFile" (the user's, else the machine's) names.
class NativeSpeechSynthesizer final : public NativeSpeechSynthesizerInterface {
public:
    NativeSpeechSynthesizer();
    ~NativeSpeechSynthesizer() override;
    NativeSpeechSynthesizer(const NativeSpeechSynthesizer&) = delete;
    NativeSpeechSynthesizer& operator=(const NativeSpeechSynthesizer&) = delete;

    bool speak(const std::u16string& text) override;
    void stop() override;
    // Volume x 100, truncated toward zero (0.5 gives 50, 0.999 gives 99); not-a-number counts as 0.
    void setVolume(float volume) override;
    // The voice's volume x 0.01; 0 without a voice.
    float getVolume() override;

private:
    // The cell that holds the voice once it was asked for, with or without one.
    struct VoiceHolder {
        std::unique_ptr<Platform::SpeechVoice> voice;
    };
    // Makes the holder and tries to make the voice, once.
    void ensureVoice();

    std::unique_ptr<VoiceHolder> m_holder;
};

} // namespace OV::hwcommon::accessibility

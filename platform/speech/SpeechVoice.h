#pragma once

// The voice that speaks the speech companion's texts: espeak-ng with the voice, rate and pitch its own program
// speaks with when given no options. It speaks one text at a time on a thread of its own, and a new text cuts off
// the one being spoken, so a caller never waits for speech.
//
// It speaks aloud on the sound device (ALSA's "default" playback), or into a WAV file (22050 Hz, 16-bit mono PCM)
// per utterance: written to a temporary file beside the named one and renamed over it when the utterance is
// complete, so a reader sees a whole file or none; an utterance cut off by the next leaves no file.
//
// espeak-ng keeps process-wide state, so at most one voice exists at a time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/threads/OwnedThread.h"

namespace OV::Platform {

struct SpeechOutput {
    // Empty: speak aloud on the sound device. Otherwise each utterance becomes this WAV file.
    std::filesystem::path waveFile;
};

class SpeechVoice {
public:
    // The sample rate of every utterance.
    static constexpr int kSampleRate = 22050;

    // Null when no voice can be made: the synthesizer's data cannot be loaded, the sound device cannot be opened
    // when speaking aloud, or another voice exists.
    static std::unique_ptr<SpeechVoice> create(SpeechOutput output);
    // Cuts off what is being spoken and ends the speaking thread.
    ~SpeechVoice();
    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    // Starts speaking the UTF-8 text, cutting off the one being spoken; answers at once. False when the output
    // cannot take it: the WAV file's folder cannot hold a new file (missing, not writable).
    bool speak(std::string_view text);
    // Cuts off what is being spoken; nothing waits.
    void stop();
    // The loudness of the utterances that follow, in percent of the normal one (0 is silent).
    void setVolume(int percent);
    int volume() const { return m_volume.load(); }

    // Utterances completed so far (written to their file, or played to their end); for waits in tests.
    std::uint64_t completedUtterances() const { return m_completed.load(); }

private:
    struct Utterance;
    class SoundDevice;
    // Only create makes voices.
    struct CreationKey {};

public:
    SpeechVoice(CreationKey, SpeechOutput output, std::unique_ptr<SoundDevice> device);

private:
    void run();
    void sayInto(Utterance& utterance);

    const SpeechOutput m_output;
    std::unique_ptr<SoundDevice> m_device;
    std::atomic<int> m_volume{100};
    // Raised by every speak and stop: a synthesis of an older generation ends at its next block of samples.
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<std::uint64_t> m_completed{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<Utterance> m_next; // guarded by m_mutex
    bool m_quitting = false;           // guarded by m_mutex
    OwnedThread m_thread;
};

} // namespace OV::Platform

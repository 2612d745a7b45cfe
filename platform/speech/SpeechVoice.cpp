#include "platform/speech/SpeechVoice.h"

#include "platform/process/ReplacementFile.h"

#include <alsa/asoundlib.h>
#include <espeak-ng/speak_lib.h>

#include <functional>
#include <vector>

namespace OV::Platform {

namespace {

// The voice espeak-ng's program speaks with when given none.
constexpr const char* kDefaultVoice = "en";
// The playback latency asked of the sound device: small enough that a cut-off is heard at once.
constexpr unsigned int kPlaybackLatencyUs = 100000;

std::atomic<bool>& voiceExists() {
    static std::atomic<bool> exists{false};
    return exists;
}

// espeak-ng's data, loaded once per process in synchronous mode: the calling thread synthesises, and the samples
// come to the callback that speak names.
bool loadSynthesizer(t_espeak_callback* callback) {
    static const bool loaded = [callback] {
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) != SpeechVoice::kSampleRate)
            return false;
        espeak_SetSynthCallback(callback);
        return espeak_SetVoiceByName(kDefaultVoice) == EE_OK;
    }();
    return loaded;
}

void appendWord(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// The 44-byte header of a 16-bit mono PCM WAV file holding sampleCount samples.
std::vector<std::uint8_t> waveHeader(std::size_t sampleCount) {
    const auto dataBytes = std::uint32_t(sampleCount * 2);
    std::vector<std::uint8_t> header;
    header.reserve(44);
    for (char c : std::string_view("RIFF"))
        header.push_back(std::uint8_t(c));
    appendWord(header, 36 + dataBytes, 4);
    for (char c : std::string_view("WAVEfmt "))
        header.push_back(std::uint8_t(c));
    appendWord(header, 16, 4);                           // format block size
    appendWord(header, 1, 2);                            // PCM
    appendWord(header, 1, 2);                            // one channel
    appendWord(header, SpeechVoice::kSampleRate, 4);     // samples per second
    appendWord(header, SpeechVoice::kSampleRate * 2, 4); // bytes per second
    appendWord(header, 2, 2);                            // bytes per frame
    appendWord(header, 16, 2);                           // bits per sample
    for (char c : std::string_view("data"))
        header.push_back(std::uint8_t(c));
    appendWord(header, dataBytes, 4);
    return header;
}

} // namespace

// ALSA's default playback device, open for the voice's life.
class SpeechVoice::SoundDevice {
public:
    static std::unique_ptr<SoundDevice> open() {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return nullptr;
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                               kPlaybackLatencyUs) < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        return std::make_unique<SoundDevice>(pcm);
    }
    explicit SoundDevice(snd_pcm_t* pcm) : m_pcm(pcm) {}
    ~SoundDevice() { snd_pcm_close(m_pcm); }
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Plays the samples, waiting while the device's buffer is full; an underrun or a suspend is recovered from.
    void play(const short* samples, int count) {
        while (count > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, samples, snd_pcm_uframes_t(count));
            if (written < 0) {
                if (snd_pcm_recover(m_pcm, int(written), 1) < 0)
                    return;
                continue;
            }
            samples += written;
            count -= int(written);
        }
    }
    // Lets what was written play to its end.
    void finish() {
        snd_pcm_drain(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    // Drops what was written and not yet heard.
    void cut() {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }

private:
    snd_pcm_t* m_pcm;
};

// One text to say, with the file it goes into when the voice writes files.
struct SpeechVoice::Utterance {
    std::string text;
    std::uint64_t generation = 0;
    std::optional<ReplacementFile> file;
};

namespace {

// What one synthesis hands its callback through espeak-ng's user data.
struct Synthesis {
    const std::atomic<std::uint64_t>* generation;
    std::uint64_t ownGeneration;
    std::vector<std::int16_t>* samples; // the WAV file's samples, or null
    std::function<void(const short*, int)> play;
    bool cutOff = false;
};

int onSamples(short* wave, int count, espeak_EVENT* events) {
    auto* synthesis = events != nullptr ? static_cast<Synthesis*>(events->user_data) : nullptr;
    if (synthesis == nullptr)
        return 0;
    if (synthesis->generation->load() != synthesis->ownGeneration) {
        synthesis->cutOff = true;
        return 1; // ends the synthesis
    }
    if (wave == nullptr || count <= 0)
        return 0;
    if (synthesis->samples != nullptr)
        synthesis->samples->insert(synthesis->samples->end(), wave, wave + count);
    else
        synthesis->play(wave, count);
    return 0;
}

} // namespace

std::unique_ptr<SpeechVoice> SpeechVoice::create(SpeechOutput output) {
    if (voiceExists().exchange(true))
        return nullptr;
    std::unique_ptr<SoundDevice> device;
    if (!loadSynthesizer(&onSamples) || (output.waveFile.empty() && !(device = SoundDevice::open()))) {
        voiceExists().store(false);
        return nullptr;
    }
    return std::make_unique<SpeechVoice>(CreationKey{}, std::move(output), std::move(device));
}

SpeechVoice::SpeechVoice(CreationKey, SpeechOutput output, std::unique_ptr<SoundDevice> device)
    : m_output(std::move(output)), m_device(std::move(device)) {
    m_thread.start("Speech", [this] { run(); });
}

SpeechVoice::~SpeechVoice() {
    {
        std::lock_guard lock(m_mutex);
        m_quitting = true;
        m_next.reset();
        m_generation.fetch_add(1);
    }
    m_wake.notify_all();
    m_thread.join();
    voiceExists().store(false);
}

bool SpeechVoice::speak(std::string_view text) {
    auto utterance = std::make_unique<Utterance>();
    utterance->text = std::string(text);
    if (!m_output.waveFile.empty()) {
        GP::Expected<ReplacementFile> file = ReplacementFile::create(m_output.waveFile);
        if (!file)
            return false;
        utterance->file.emplace(std::move(*file));
    }
    {
        std::lock_guard lock(m_mutex);
        utterance->generation = m_generation.fetch_add(1) + 1;
        m_next = std::move(utterance); // an utterance not yet begun is dropped with its file
    }
    m_wake.notify_one();
    return true;
}

void SpeechVoice::stop() {
    std::lock_guard lock(m_mutex);
    m_generation.fetch_add(1);
    m_next.reset();
}

void SpeechVoice::setVolume(int percent) {
    m_volume.store(percent < 0 ? 0 : percent);
}

void SpeechVoice::run() {
    for (;;) {
        std::unique_ptr<Utterance> utterance;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quitting || m_next != nullptr; });
            if (m_quitting)
                return;
            utterance = std::move(m_next);
        }
        sayInto(*utterance);
    }
}

void SpeechVoice::sayInto(Utterance& utterance) {
    std::vector<std::int16_t> samples;
    Synthesis synthesis{&m_generation, utterance.generation, utterance.file ? &samples : nullptr,
                        [this](const short* wave, int count) { m_device->play(wave, count); }};
    espeak_SetParameter(espeakVOLUME, m_volume.load(), 0);
    const espeak_ERROR result = espeak_Synth(utterance.text.c_str(), utterance.text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, &synthesis);
    const bool complete = result == EE_OK && !synthesis.cutOff && m_generation.load() == utterance.generation;
    if (m_device) {
        if (complete)
            m_device->finish();
        else
            m_device->cut();
    } else if (complete) {
        const std::vector<std::uint8_t> header = waveHeader(samples.size());
        if (!utterance.file->write(header.data(), header.size()) ||
            !utterance.file->write(samples.data(), samples.size() * sizeof(std::int16_t)) || !utterance.file->commit())
            return;
    } else {
        return; // the file goes with the utterance
    }
    m_completed.fetch_add(1);
}

} // namespace OV::Platform

#include "platform/speech/SpeechVoice.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using OV::Platform::SpeechOutput;
using OV::Platform::SpeechVoice;
using namespace std::chrono_literals;

struct Wave {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t word(const std::vector<char>& bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes[offset + std::size_t(i)]);
    return value;
}

// The format and samples of a PCM WAV file, wherever its chunks lie.
Wave readWave(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wave wave;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return wave;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = word(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            wave.channels = int(word(bytes, body + 2, 2));
            wave.rate = int(word(bytes, body + 4, 4));
            wave.bits = int(word(bytes, body + 14, 2));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // espeak-ng's own program writes a data size it does not know yet: the samples run to the end.
            const std::size_t end =
                std::min<std::size_t>(bytes.size(), size == 0 || size == 0xFFFFFFFFu ? bytes.size() : body + size);
            for (std::size_t i = body; i + 1 < end; i += 2)
                wave.samples.push_back(std::int16_t(word(bytes, i, 2)));
            break;
        }
        at = body + size + (size & 1);
    }
    return wave;
}

class SpeechVoiceTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return m_folder.path() / name; }

    std::unique_ptr<SpeechVoice> voiceInto(const fs::path& wave) {
        auto voice = SpeechVoice::create({wave});
        if (!voice)
            ADD_FAILURE() << "no voice: espeak-ng's data (espeak-ng-data) is missing";
        return voice;
    }

    // The samples the espeak-ng program writes for the text without options.
    Wave reference(const std::string& text) {
        const fs::path out = file("reference.wav");
        if (OV::Platform::runProgram("/usr/bin/espeak-ng", {"-w", out.string(), text}).value_or(-1) != 0)
            return {};
        return readWave(out);
    }

    OV::TestSupport::ScratchFolder m_folder;
};

TEST_F(SpeechVoiceTest, AnUtteranceIsTheWaveFileEspeakNgsOwnProgramWritesForTheText) {
    if (!fs::exists("/usr/bin/espeak-ng"))
        GTEST_SKIP() << "the espeak-ng program is not installed: nothing to compare with";
    const fs::path out = file("spoken.wav");
    auto voice = voiceInto(out);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(voice->speak("Hello world"));
    ASSERT_TRUE(OV::TestSupport::waitUntil([&] { return voice->completedUtterances() == 1; }, 20s));

    const Wave spoken = readWave(out);
    EXPECT_EQ(spoken.channels, 1);
    EXPECT_EQ(spoken.rate, SpeechVoice::kSampleRate);
    EXPECT_EQ(spoken.bits, 16);
    const Wave expected = reference("Hello world");
    ASSERT_FALSE(expected.samples.empty());
    EXPECT_EQ(spoken.samples, expected.samples);
    EXPECT_TRUE(std::any_of(spoken.samples.begin(), spoken.samples.end(), [](std::int16_t s) { return s > 1000; }))
        << "silent";
    // Nothing but the utterance is left in the folder: the temporary file was renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), 2);
}

TEST_F(SpeechVoiceTest, ANewTextCutsOffTheOneBeingSpokenWhichLeavesNoFile) {
    const fs::path out = file("spoken.wav");
    auto voice = voiceInto(out);
    ASSERT_TRUE(voice);
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "This sentence is long enough to keep the voice busy for a while. ";
    ASSERT_TRUE(voice->speak(longText));
    voice->stop();
    ASSERT_TRUE(voice->speak("Short"));
    ASSERT_TRUE(OV::TestSupport::waitUntil([&] { return voice->completedUtterances() >= 1; }, 20s));
    EXPECT_EQ(voice->completedUtterances(), 1u);
    const Wave spoken = readWave(out);
    EXPECT_GT(spoken.samples.size(), 0u);
    EXPECT_LT(spoken.samples.size(), std::size_t(SpeechVoice::kSampleRate) * 3) << "the long text was written";
}

TEST_F(SpeechVoiceTest, AFolderThatCannotHoldTheFileRefusesTheTextAndOnlyOneVoiceExists) {
    auto voice = voiceInto(file("missing folder") / "spoken.wav");
    ASSERT_TRUE(voice);
    EXPECT_FALSE(voice->speak("Hello"));
    EXPECT_EQ(SpeechVoice::create({file("second.wav")}), nullptr);
    voice.reset();
    EXPECT_NE(SpeechVoice::create({file("second.wav")}), nullptr);
}

TEST_F(SpeechVoiceTest, VolumeIsKeptInPercentAndNeverBelowSilence) {
    auto voice = voiceInto(file("spoken.wav"));
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->volume(), 100);
    voice->setVolume(50);
    EXPECT_EQ(voice->volume(), 50);
    voice->setVolume(-3);
    EXPECT_EQ(voice->volume(), 0);
}

} // namespace

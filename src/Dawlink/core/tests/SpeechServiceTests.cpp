// Spoken feedback: the 'Az' message of a text (its frame, the cut of long texts), the speech thread's queue (order
// from several threads, failures, no service), and the keyboards' spoken-feedback switch with its setting.

#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/accessibility/SpeechService.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::accessibility {
namespace {

using namespace std::chrono_literals;
using QHL2::Message;
using QHL2::StringFrame;
using TestSupport::waitUntil;

// Follows a text from SpeechAssistance or speakText() through a SpeechService to a synthesizer
// that merely records it. The service speaks on its own thread, so a test waits for the expected
// number of texts, or releases the service to drain its queue, before it compares. A Spoken that a
// service writes to is declared before that service and so outlives its thread. The message format
// and the sender are tested apart from this, without any thread.
constexpr auto kDeadline = 10s;

// What the synthesizer was asked to speak, in order.
class Spoken {
public:
    void add(const std::string& text) {
        const std::lock_guard hold(m_mutex);
        m_texts.push_back(text);
    }
    std::vector<std::string> texts() const {
        const std::lock_guard hold(m_mutex);
        return m_texts;
    }
    // Waits for at least this many texts. A surplus text does not block the wait; comparing the
    // whole list afterwards reveals it if it has arrived.
    bool waitForCount(size_t count) const {
        return waitUntil([&] { return texts().size() >= count; }, kDeadline);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

class RecordingSynthesizer final : public SpeechSynthesizerInterface {
public:
    explicit RecordingSynthesizer(Spoken& spoken) : m_spoken(spoken) {}
    void speak(const std::string& text) override {
        // The text "fail" stands for a synthesizer error. It throws before recording, so it never
        // appears among the spoken texts.
        if (text == "fail") {
            throw std::runtime_error("no voice");
        }
        m_spoken.add(text);
    }

private:
    // Not owned: the service holds the synthesizer, and the record must live until its thread has
    // ended.
    Spoken& m_spoken;
};

struct FrameCase {
    const char* name;
    std::string text;
    uint32_t count;     // n: bytes with the terminating zero
    std::string spoken; // the bytes before the zero
};

class SpeechFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SpeechFrame, CarriesTheCountedTextInAZeroedField) {
    const FrameCase& given = GetParam();
    const Message message = makeSpeechMessage(given.text);
    EXPECT_EQ(message.id(), QHL2::makeMessageId(QHL2::Codes::SpeechText, 3));
    // The 16 bytes ahead of the text count too: "Page Mixer" has 10 characters, a count of 11 and
    // a request size of 27.
    EXPECT_EQ(message.requestSize(), 16 + given.count) << "the frame's byte count";
    EXPECT_EQ(message.replyOffset(), 16u);
    EXPECT_EQ(message.replySize(), 0u);
    EXPECT_EQ(message.word(StringFrame::kFirstWordOffset), 0u);
    EXPECT_EQ(message.word(StringFrame::kSecondWordOffset), 0u);
    EXPECT_EQ(message.word(StringFrame::kCountOffset), given.count);
    EXPECT_EQ(message.textAt(StringFrame::kTextOffset, StringFrame::kMaxCount), given.spoken);
    // Starts at the terminating zero and runs to the end of the field, so bytes left over behind a
    // short text are found. ASSERT stops at the first bad byte and spares hundreds of failures.
    for (size_t i = given.count - 1; i < StringFrame::kMaxCount; ++i) {
        ASSERT_EQ(message.byteAt(StringFrame::kTextOffset + i), 0) << "text field byte " << i;
    }
}

// A count of at most 512 leaves 511 bytes for the text. In the last case 509 bytes and the
// two-byte character fill exactly 511, so only the z is lost. In the case before it they would
// need 512, so the text ends at 510 and the count is 511.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpeechFrame,
    ::testing::Values(FrameCase{"Empty", "", 1, ""}, FrameCase{"Short", "Page Mixer", 11, "Page Mixer"},
                      FrameCase{"Longest", std::string(511, 'a'), 512, std::string(511, 'a')},
                      FrameCase{"SixHundredBytes", std::string(600, 'x'), 512, std::string(511, 'x')},
                      // 510 bytes and a two-byte character: the cut at 511 would split it, so it goes whole
                      FrameCase{"CutBeforeASplitCharacter", std::string(510, 'a') + "\xC3\xA9" + "z", 511,
                                std::string(510, 'a')},
                      FrameCase{"CutAfterAWholeCharacter", std::string(509, 'a') + "\xC3\xA9" + "z", 512,
                                std::string(509, 'a') + "\xC3\xA9"}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(ExternalSpeechSynthesizer, HandsEachTextsMessageToTheSenderAndRefusesWithoutOne) {
    std::vector<std::string> sent;
    // The sender runs inside speak() on the caller's thread, so the result can be compared without
    // waiting.
    ExternalSpeechSynthesizer synthesizer([&sent](Message& message) {
        sent.push_back(message.textAt(StringFrame::kTextOffset, StringFrame::kMaxCount));
    });
    synthesizer.speak("Octave Up");
    EXPECT_EQ(sent, std::vector<std::string>{"Octave Up"});
    // An empty sender is accepted at construction; the error comes with the first text.
    ExternalSpeechSynthesizer silent({});
    EXPECT_THROW(silent.speak("lost"), std::bad_function_call);
}

TEST(SpeechService, TextsFromTwoThreadsAreSpokenOnceEachInTheOrderTheyWereQueued) {
    Spoken spoken;
    SpeechService service(std::make_unique<RecordingSynthesizer>(spoken));
    std::mutex queueing;
    std::vector<std::string> queued;
    const auto speaker = [&](const std::string& prefix) {
        for (int i = 0; i < 50; ++i) {
            // One lock covers both the list and the service's queue. Without it the other thread
            // could slip in between the two calls, and the order in queued would no longer be the
            // order of speaking.
            const std::lock_guard hold(queueing);
            queued.push_back(prefix + std::to_string(i));
            service.speak(queued.back());
        }
    };
    std::thread left(speaker, "left ");
    std::thread right(speaker, "right ");
    left.join();
    right.join();
    ASSERT_TRUE(spoken.waitForCount(100));
    EXPECT_EQ(spoken.texts(), queued);
}

TEST(SpeechService, RunsOnTheSpeechThreadAndGoesOnAfterAFailingText) {
    QHL2::Testing::TraceCapture trace({});
    Spoken spoken;
    SpeechService service(std::make_unique<RecordingSynthesizer>(spoken));
    service.speak("fail");
    service.speak("after");
    // Only "after" is recorded, so one text is enough. The queue runs in order, so the failure
    // before it has been dealt with by then.
    ASSERT_TRUE(spoken.waitForCount(1));
    EXPECT_EQ(spoken.texts(), std::vector<std::string>{"after"});
    EXPECT_NE(trace.text().find("Dlnk: ExternalSpeechSynthesizer::speak(): no voice\n"), std::string::npos)
        << trace.text();
    // Asked from the test's thread, which is not the one that speaks.
    EXPECT_FALSE(service.isSpeechThread());
}

TEST(SpeechService, TheProcessServiceSpeaksWhileHeldAndNothingHappensWithoutOne) {
    speakText("nobody listens"); // no service: nothing, and no error
    Spoken spoken;
    {
        const std::shared_ptr<SpeechService> service =
            createSpeechService(std::make_unique<RecordingSynthesizer>(spoken));
        Spoken other;
        // While a service is held, a second call returns that same one. The text below therefore
        // reaches spoken and not other.
        EXPECT_EQ(createSpeechService(std::make_unique<RecordingSynthesizer>(other)), service)
            << "one service per process";
        speakText("Track 1");
        ASSERT_TRUE(spoken.waitForCount(1));
    }
    // The only holder went with the block, so this text finds no service and is dropped.
    speakText("after the service");
    EXPECT_EQ(spoken.texts(), std::vector<std::string>{"Track 1"});
}

class SpeechAssistanceTest : public ::testing::Test {
protected:
    SpeechAssistanceTest() { GP::setRegistryRoot("Dawlink"); }
    ~SpeechAssistanceTest() override { GP::shutdownRegistry(); }

    // The stored switch as a fresh reader finds it in the settings files; -1 when it is missing.
    static int32_t storedSwitch() {
        GP::shutdownRegistry();
        GP::setRegistryRoot("Dawlink");
        int32_t value = -1;
        return GP::registryGetInt(kAccessibilityEnabledSetting, -1, value, GP::kRegistryScopeMachine) ? value : -1;
    }

    // Members are built before the constructor body sets the registry root, and they go after the
    // destructor body has shut the registry down, so the settings folder is there for the whole
    // time between.
    Platform::Testing::SettingsTestFolder m_settings;
    Spoken m_spoken;
    // Declared last and so destroyed first: the speech thread ends while m_spoken still exists.
    std::shared_ptr<SpeechService> m_service = createSpeechService(std::make_unique<RecordingSynthesizer>(m_spoken));
};

TEST_F(SpeechAssistanceTest, AMissingSettingMeansOffAndOffSpeaksNothing) {
    SpeechAssistance assistance;
    EXPECT_FALSE(assistance.isEnabled());
    assistance.speak("quiet");
    // The result is ready before it is handed over, so its absence from the record comes from the
    // switch and not from a late value.
    std::promise<std::string> text;
    text.set_value("also quiet");
    assistance.speakResult(text.get_future());
    assistance.speakResult(std::future<std::string>{}); // no state, but off: nothing
    m_service.reset();                                  // joins the speech thread: everything queued was spoken
    EXPECT_TRUE(m_spoken.texts().empty());
    EXPECT_EQ(storedSwitch(), -1) << "construction and destruction store nothing";
}

TEST_F(SpeechAssistanceTest, TogglingTwiceFromOnAnnouncesOffThenOnAndStoresEachState) {
    // Stored before the object is made, because the switch is read at construction.
    ASSERT_TRUE(GP::registrySetInt(kAccessibilityEnabledSetting, 1, GP::kRegistryScopeMachine));
    SpeechAssistance assistance;
    EXPECT_TRUE(assistance.isEnabled());
    assistance.toggle();
    EXPECT_FALSE(assistance.isEnabled());
    EXPECT_EQ(storedSwitch(), 0);
    assistance.toggle();
    EXPECT_TRUE(assistance.isEnabled());
    EXPECT_EQ(storedSwitch(), 1);
    ASSERT_TRUE(m_spoken.waitForCount(2));
    // "Accessibility Off" is heard although the switch is off by then, so the announcement is
    // exempt from the silence that speak() keeps when off.
    EXPECT_EQ(m_spoken.texts(), (std::vector<std::string>{"Accessibility Off", "Accessibility On"}));
}

TEST_F(SpeechAssistanceTest, AKeyboardGoingAwayKeepsAnotherKeyboardsLaterToggle) {
    auto first = std::make_unique<SpeechAssistance>(); // off, as stored
    SpeechAssistance second;
    second.toggle(); // on
    // This object still believes the switch is off. If its destructor stored that state, it would
    // overwrite the 1 from the second keyboard.
    first.reset();
    EXPECT_EQ(storedSwitch(), 1);
}

TEST_F(SpeechAssistanceTest, ARefusedStoreIsLoggedAndTheToggleStillTakesEffect) {
    QHL2::Testing::TraceCapture trace({});
    {
        // The lock guards access to the registry's implementation and is released before the
        // objects below use the registry themselves.
        const std::lock_guard hold(GP::DETAIL::registryMutex());
        GP::DETAIL::getRegistryImpl()->setMachineReadOnly(true); // machine writes are refused from now on
    }
    SpeechAssistance assistance;
    assistance.toggle();
    EXPECT_TRUE(assistance.isEnabled());
    ASSERT_TRUE(m_spoken.waitForCount(1));
    EXPECT_EQ(m_spoken.texts(), std::vector<std::string>{"Accessibility On"});
    EXPECT_NE(
        trace.text().find("Dlnk: SpeechAssistance::toggle(): the setting AccessibilityEnabled could not be stored"),
        std::string::npos)
        << trace.text();
    EXPECT_EQ(storedSwitch(), -1);
}

TEST_F(SpeechAssistanceTest, WhenOnSpeaksTextsAndResultsAndRefusesAFutureWithoutState) {
    ASSERT_TRUE(GP::registrySetInt(kAccessibilityEnabledSetting, 7, GP::kRegistryScopeMachine));
    SpeechAssistance assistance;
    ASSERT_TRUE(assistance.isEnabled()) << "any value but 0 is on";
    assistance.speak("Octave Down");
    std::promise<std::string> later;
    // The value may arrive before or after speakResult() is called; either way it must be spoken
    // after "Octave Down". The join keeps the promise alive until the producer is done with it.
    std::thread producer([&later] { later.set_value("Instance Selection. Piano"); });
    assistance.speakResult(later.get_future());
    producer.join();
    // Written out instead of using EXPECT_THROW so that the error code can be checked. When the
    // switch is off, the same call does nothing.
    try {
        assistance.speakResult(std::future<std::string>{});
        ADD_FAILURE() << "a future without state is refused";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::no_state);
    }
    ASSERT_TRUE(m_spoken.waitForCount(2));
    EXPECT_EQ(m_spoken.texts(), (std::vector<std::string>{"Octave Down", "Instance Selection. Piano"}));
}

} // namespace
} // namespace OV::dawcontrol::accessibility

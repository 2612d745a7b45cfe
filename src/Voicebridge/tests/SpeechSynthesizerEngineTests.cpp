/*
 * Runs the engine on a loop in a thread of its own and checks from the test's thread what reached
 * the voice and when. Requests travel to the loop as posted handlers; the calls come back through
 * the recording voice, guarded by its mutex. Each test begins with start(), which makes the voice,
 * the engine and the thread, and TearDown() ends them in the reverse direction.
 */
#include "OV/Voicebridge/SpeechSynthesizerEngine.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A voice that records what it was asked to say and when, and refuses its first attempts as told.
class RecordingVoice final : public OV::hwcommon::accessibility::NativeSpeechSynthesizerInterface {
public:
    struct Call {
        std::u16string text;
        Clock::time_point at;
        bool accepted;
    };

    static constexpr int kRefuseAll = -1;

    explicit RecordingVoice(int refusals) : m_refusals(refusals) {}

    bool speak(const std::u16string& text) override {
        std::lock_guard lock(m_mutex);
        // A positive count refuses and drops by one per call until 0 accepts; kRefuseAll is
        // negative, so it is never counted down and refuses for ever.
        bool accepted = m_refusals == kRefuseAll ? false : m_refusals == 0;
        if (!accepted && m_refusals > 0)
            --m_refusals;
        m_calls.push_back({text, Clock::now(), accepted});
        m_changed.notify_all();
        return accepted;
    }
    void stop() override {}
    void setVolume(float) override {}
    float getVolume() override { return 1.0f; }

    // Returns a copy, since the loop's thread may add a call while the test reads.
    std::vector<Call> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool waitForCalls(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(m_mutex);
        // The condition looks at the size, not at the notification, so calls recorded before the
        // wait began count too; false means the timeout passed first.
        return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_calls;
    int m_refusals; // the attempts still to refuse, or kRefuseAll
};

// The engine on an event loop of its own thread, as the program runs it; requests reach it through the loop.
class EngineTest : public ::testing::Test {
protected:
    void start(int refusals = 0) {
        auto voice = std::make_unique<RecordingVoice>(refusals);
        // The engine takes ownership, so this plain pointer is valid only until TearDown()
        // destroys the engine.
        m_voice = voice.get();
        m_engine = std::make_unique<OV::SpeechSynthesizerEngine>(m_loop, std::move(voice));
        m_thread = std::thread([this] { m_loop.run(); });
    }
    void TearDown() override {
        // The engine may be used only from the loop's thread, so it is destroyed there. Once the
        // work guard is gone too, run() returns after this handler and the join can finish.
        boost::asio::post(m_loop, [this] { m_engine.reset(); });
        m_work.reset();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Asks for the text on the loop and answers when it was asked.
    Clock::time_point speak(const std::u16string& text) {
        std::promise<Clock::time_point> asked;
        // Capturing the locals by reference works because the caller blocks on the future until
        // the handler has set the value.
        boost::asio::post(m_loop, [&] {
            // Taken before the engine starts its wait, so the time from here to the call cannot
            // come out shorter than the delay.
            const Clock::time_point now = Clock::now();
            m_engine->speak(text, {});
            asked.set_value(now);
        });
        return asked.get_future().get();
    }
    // No further call comes within twice the delay: by then an utterance that was going to be spoken has been.
    bool noFurtherCall() const {
        return !m_voice->waitForCalls(m_voice->calls().size() + 1, 2 * OV::SpeechSynthesizerEngine::kDelay);
    }

    boost::asio::io_context m_loop;
    // Keeps run() from returning while no timer or handler is pending, as before the first
    // request.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work{m_loop.get_executor()};
    std::thread m_thread;
    std::unique_ptr<OV::SpeechSynthesizerEngine> m_engine;
    RecordingVoice* m_voice = nullptr;
};

TEST_F(EngineTest, ANewerTextReplacesOneNotYetSpokenAndIsSpokenTheDelayAfterItCame) {
    start();
    speak(u"first");
    std::this_thread::sleep_for(100ms);
    const Clock::time_point second = speak(u"second");
    ASSERT_TRUE(m_voice->waitForCalls(1, 5s));
    EXPECT_TRUE(noFurtherCall());
    const auto calls = m_voice->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"second");
    // Measured from the second request: had the first one's wait been kept, the call would come
    // about 200 ms after it and fail here.
    EXPECT_GE(calls[0].at - second, OV::SpeechSynthesizerEngine::kDelay);
}

TEST_F(EngineTest, TheSameTextAgainKeepsItsWaitAndAfterItWasSpokenIsSpokenAgain) {
    start();
    const Clock::time_point first = speak(u"again");
    std::this_thread::sleep_for(100ms);
    speak(u"again");
    ASSERT_TRUE(m_voice->waitForCalls(1, 5s));
    auto calls = m_voice->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GE(calls[0].at - first, OV::SpeechSynthesizerEngine::kDelay);
    // The repeat comes at least 100 ms after the first request, so a restarted wait would end at
    // 400 ms or later, outside this limit.
    EXPECT_LT(calls[0].at - first, OV::SpeechSynthesizerEngine::kDelay + 100ms)
        << "the second request restarted the wait";

    // The voice records its call before onTimer() clears the slot. This request is posted to the
    // same loop, so it runs after the clearing and is not mistaken for a repeat.
    speak(u"again");
    ASSERT_TRUE(m_voice->waitForCalls(2, 5s));
    EXPECT_TRUE(noFurtherCall());
    EXPECT_EQ(m_voice->calls().size(), 2u);
}

TEST_F(EngineTest, AnEmptyTextChangesNothingAndLeavesThePendingOne) {
    start();
    speak(u"kept");
    speak(u"");
    ASSERT_TRUE(m_voice->waitForCalls(1, 5s));
    EXPECT_TRUE(noFurtherCall());
    const auto calls = m_voice->calls();
    ASSERT_EQ(calls.size(), 1u);
    // Had the empty text taken the slot, the voice would have been given "" instead.
    EXPECT_EQ(calls[0].text, u"kept");
}

TEST_F(EngineTest, ARefusingVoiceGetsTwentyAttemptsTheDelayApartThenTheTextIsDroppedSilently) {
    start(RecordingVoice::kRefuseAll);
    testing::internal::CaptureStderr();
    speak(u"refused");
    // Twenty waits of 300 ms take about 6 s, well inside the timeout.
    ASSERT_TRUE(m_voice->waitForCalls(OV::SpeechSynthesizerEngine::kMaxAttempts, 30s));
    EXPECT_TRUE(noFurtherCall());
    // Read only after the quiet period, so that anything printed when the text is dropped would be
    // caught as well.
    const std::string errors = testing::internal::GetCapturedStderr();
    const auto calls = m_voice->calls();
    ASSERT_EQ(calls.size(), std::size_t(OV::SpeechSynthesizerEngine::kMaxAttempts));
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].at - calls[i - 1].at, OV::SpeechSynthesizerEngine::kDelay) << "attempt " << i;
    EXPECT_EQ(errors, "");
}

TEST_F(EngineTest, AVoiceThatAcceptsAtTheFifthAttemptSpeaksThenAndNoMore) {
    // Four refusals bring the voice's count to 0, so the fifth call, about 1.5 s after the
    // request, is the first accepted.
    start(4);
    speak(u"late");
    ASSERT_TRUE(m_voice->waitForCalls(5, 10s));
    EXPECT_TRUE(noFurtherCall());
    const auto calls = m_voice->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_TRUE(calls[4].accepted);
    EXPECT_EQ(calls[4].text, u"late");
}

} // namespace

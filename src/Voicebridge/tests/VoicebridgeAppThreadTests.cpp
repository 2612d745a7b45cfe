// The application in this process, its event loop on a thread of the test: texts the agent stand-in sends reach the
// voice from the connection's receive thread through the loop, in the order of their last word, while the loop runs
// and stops. Built instrumented for ThreadSanitizer too.

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/Voicebridge/VoicebridgeApp.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace OV::QHL2;
using namespace std::chrono_literals;

class ListeningVoice final : public OV::hwcommon::accessibility::NativeSpeechSynthesizerInterface {
public:
    bool speak(const std::u16string& text) override {
        std::lock_guard lock(m_mutex);
        m_spoken.push_back(text);
        return true;
    }
    void stop() override {}
    void setVolume(float) override {}
    float getVolume() override { return 1.0f; }
    std::vector<std::u16string> spoken() const {
        std::lock_guard lock(m_mutex);
        return m_spoken;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_spoken;
};

TEST(VoicebridgeAppThreads, TextsFromTheReceiveThreadReachTheVoiceThroughTheLoop) {
    IPCTesting::PipeFolderScope pipes;
    IPCTesting::TestServerOptions options;
    options.mainPortName = agentPortName();
    IPCTesting::TestHardwareServer agent(options);
    ASSERT_TRUE(agent.start());

    auto voice = std::make_unique<ListeningVoice>();
    ListeningVoice* listening = voice.get();
    auto app = std::make_unique<OV::VoicebridgeApp>(agentPortName(), std::move(voice));
    ASSERT_TRUE(app->isConnected());
    std::thread loop([&] { app->run(); });

    for (int round = 0; round < 20; ++round) {
        Message text;
        text.initWithString(Codes::SpeechText, "round " + std::to_string(round));
        ASSERT_TRUE(OV::TestSupport::waitUntil([&] { return agent.notify(text); }, 10s));
    }
    // Texts that arrive within the delay replace each other: the last one is spoken.
    EXPECT_TRUE(OV::TestSupport::waitUntil(
        [&] {
            const auto spoken = listening->spoken();
            return !spoken.empty() && spoken.back() == u"round 19";
        },
        10s));

    app->onSignal(SIGTERM);
    loop.join();
    app.reset();
    EXPECT_TRUE(agent.waitFor(Codes::Detach, 1, 5s));
}

} // namespace

#include "OV/BRAKKA/HOSTING/ScanEventLoop.h"

#include "OV/BRAKKA/Logger.h"
#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"
#include "OV/GP/StringUtils.h"
#include "OV/HOSTING/PluginDiscovery.h"
#include "OV/TestSupport/TestEffectControl.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "ScanSectionFixture.h"
#include "platform/library/SharedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace OV::BRAKKA::HOSTING;
using namespace std::chrono_literals;
using OV::BRAKKA::HOSTING::Testing::ScanSectionFixture;
using OV::BRKCOMMON::HOSTING::PluginCollection;

constexpr auto kHostDeadline = 20s;

// The hosting library's test effect, its control block reset to the plain effect: this reference to the file keeps
// the control block the one the scanner's plug-ins see.
class TestEffectFile {
public:
    TestEffectFile() {
        if (!m_library.open(path().string()))
            throw std::runtime_error(m_library.error());
        const auto reset = m_library.function<OV::HOSTING::TestEffect::Control* (*)()>("ovTestEffectReset");
        if (reset == nullptr)
            throw std::runtime_error("no ovTestEffectReset");
        control = reset();
    }
    static std::filesystem::path path() { return std::filesystem::path(OV_TEST_PLUGIN_DIR) / "TestEffect.so"; }

    OV::HOSTING::TestEffect::Control* control = nullptr;

private:
    OV::Platform::SharedLibrary m_library;
};

// The scanner's loop on this thread and a host on another, taking turns over one section in memory.
class ScanEventLoopTests : public ::testing::Test {
protected:
    ScanEventLoopTests() {
        OV::BRAKKA::Logger::enableDrain(true);
        OV::BRAKKA::Logger::drain();
        m_recorder = OV::BRAKKA::Logger::logSignal().connect(
            [this](const OV::BRAKKA::LoggerEntry& entry) { logged.push_back(entry); });
        polling.poll = 100us;
        // A host script that ended releases the scanner's wait after a result.
        polling.hostAlive = [this] { return !m_hostDone.load(); };
    }
    ~ScanEventLoopTests() override {
        if (m_host.joinable())
            m_host.join();
    }

    // Runs the host script beside the scanner's loop; the loop's result.
    bool serve(std::function<void()> host) {
        m_host = std::thread([this, host = std::move(host)] {
            host();
            m_hostDone = true;
        });
        ScanEventLoop loop(s.section(), polling);
        const bool result = loop.runScanEventLoop();
        m_loopDone = true;
        m_host.join();
        EXPECT_TRUE(m_hostDone) << "the host script did not finish";
        OV::BRAKKA::Logger::drain();
        return result;
    }

    // Host side: waits until the word reads one of the values; the value seen (0 after the deadline, or once the
    // scanner's loop ended without writing one of them).
    std::uint32_t await(std::initializer_list<std::uint32_t> values) const {
        std::uint32_t seen = 0;
        OV::TestSupport::waitUntil(
            [&] {
                if (m_loopDone)
                    return true;
                seen = s.state();
                for (const auto value : values)
                    if (seen == value)
                        return true;
                return false;
            },
            kHostDeadline);
        seen = s.state();
        for (const auto value : values)
            if (seen == value)
                return seen;
        return 0;
    }
    // A request and its result collection; releases the scanner with 3 afterwards... or not.
    std::uint32_t request(std::uint32_t state, const std::function<void()>& push) const {
        if (await({READY_STATE}) != READY_STATE)
            return 0;
        push();
        writeMediatorState(s.section(), state);
        return await({VALIDATE_RESULT_STATE, DISCOVER_RESULT_STATE, EXIT_STATE, TIMEOUT_STATE});
    }
    PluginCollection takeResult() const {
        std::string bytes;
        PluginCollection collection;
        EXPECT_TRUE(popMediatorString(s.section(), bytes));
        EXPECT_TRUE(readCollectionFromString(collection, bytes));
        writeMediatorState(s.section(), 0);
        return collection;
    }
    void end() const {
        if (await({READY_STATE}) == READY_STATE)
            writeMediatorState(s.section(), EXIT_STATE);
    }

    static std::string archive(const PluginCollection& collection) {
        return OV::BRKCOMMON::HOSTING::archivePluginCollection(collection);
    }

    static std::filesystem::path path() { return TestEffectFile::path(); }

    TestEffectFile effect;
    ScanSectionFixture s;
    MediatorPolling polling;
    std::vector<OV::BRAKKA::LoggerEntry> logged;

private:
    std::thread m_host;
    std::atomic<bool> m_hostDone{false};
    std::atomic<bool> m_loopDone{false};
    OV::GP::ScopedConnection m_recorder;
};

TEST_F(ScanEventLoopTests, DiscoversAFileAndValidatesTheFirstDescriptorByPath) {
    const auto discovered = OV::HOSTING::discoverPluginsInFile(path(), scannerHostIdentity());
    ASSERT_EQ(discovered.size(), 1u);
    // Two later paths that name no file: were they validated, the answer would not hold the effect's descriptor.
    PluginCollection three;
    three.insert(std::make_shared<OV::HOSTING::VST2PluginDescriptor>(std::filesystem::path("/~/b.so")));
    three.insert(discovered.front());
    three.insert(std::make_shared<OV::HOSTING::VST2PluginDescriptor>(std::filesystem::path("/~/c.so")));
    ASSERT_EQ((*three.begin())->path, path());

    PluginCollection found, validated;
    EXPECT_TRUE(serve([&] {
        if (request(DISCOVER_REQUEST_STATE, [&] { s.pushPath(path().string()); }) == DISCOVER_RESULT_STATE)
            found = takeResult();
        if (request(VALIDATE_REQUEST_STATE, [&] { pushMediatorString(s.section(), archive(three)); }) ==
            VALIDATE_RESULT_STATE)
            validated = takeResult();
        end();
    }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ((*found.begin())->name, discovered.front()->name);
    EXPECT_EQ((*found.begin())->path, path());
    ASSERT_EQ(validated.size(), 1u);
    EXPECT_EQ((*validated.begin())->path, path());
    EXPECT_EQ(s.state(), EXIT_STATE);
    EXPECT_EQ(s.top(), 0u);
}

TEST_F(ScanEventLoopTests, AVST3DescriptorComesBackFieldForFieldAndOtherFilesGiveEmptyCollections) {
    auto vst3 = std::make_shared<OV::HOSTING::VST3PluginDescriptor>();
    vst3->path = "/nowhere/Thing.vst3";
    vst3->name = "Thing";
    vst3->vendor = "Somebody";
    vst3->lastWriteTime = 1700000001;
    vst3->categoryFlags = 3;
    vst3->vendorVersion = 0x01020300;
    vst3->flagC = true;
    vst3->uid.cid[5] = 0x55;
    vst3->compatibleIds.push_back({});
    vst3->compatibleIds.back().cid[0] = 0x11;
    PluginCollection stored;
    stored.insert(vst3);

    std::string validated, readme;
    EXPECT_TRUE(serve([&] {
        if (request(VALIDATE_REQUEST_STATE, [&] { pushMediatorString(s.section(), archive(stored)); }) ==
            VALIDATE_RESULT_STATE) {
            popMediatorString(s.section(), validated);
            writeMediatorState(s.section(), 0);
        }
        if (request(DISCOVER_REQUEST_STATE, [&] { s.pushPath(path().parent_path().string() + "/readme"); }) ==
            DISCOVER_RESULT_STATE) {
            popMediatorString(s.section(), readme);
            writeMediatorState(s.section(), 0);
        }
        end();
    }));
    EXPECT_EQ(validated, archive(stored));
    EXPECT_EQ(readme, archive(PluginCollection{}));
}

TEST_F(ScanEventLoopTests, DiscardTakesAStringAndAnswersReady) {
    EXPECT_TRUE(serve([&] {
        await({READY_STATE});
        pushMediatorString(s.section(), "kept");
        pushMediatorString(s.section(), "dropped");
        writeMediatorState(s.section(), DISCARD_STRING_STATE);
        end();
    }));
    EXPECT_EQ(s.top(), 9u);
}

// Requests that end the exchange: the loop answers false and the host sees no result state.
struct FailedRequest {
    const char* name;
    std::uint32_t state;
    void (*push)(const ScanSectionFixture&);
};

const FailedRequest kFailedRequests[] = {
    {"DiscardFromAnEmptyStack", DISCARD_STRING_STATE, [](const ScanSectionFixture&) {}},
    {"DiscoverWithoutAPath", DISCOVER_REQUEST_STATE,
     [](const ScanSectionFixture& s) { pushMediatorString(s.section(), "/not/a/path/request.so"); }},
    {"DiscoverWithANonUtf8Path", DISCOVER_REQUEST_STATE, [](const ScanSectionFixture& s) { s.pushPath("/a\xFF.so"); }},
    {"ValidateWithoutAnArchive", VALIDATE_REQUEST_STATE,
     [](const ScanSectionFixture& s) { pushMediatorString(s.section(), "not an archive"); }},
    {"ValidateAnEmptyCollection", VALIDATE_REQUEST_STATE,
     [](const ScanSectionFixture& s) {
         pushMediatorString(s.section(), OV::BRKCOMMON::HOSTING::archivePluginCollection(PluginCollection{}));
     }},
    {"ValidateFromAnEmptyStack", VALIDATE_REQUEST_STATE, [](const ScanSectionFixture&) {}},
    {"StackTopBeyondTheDataArea", DISCOVER_REQUEST_STATE, [](const ScanSectionFixture& s) { s.setTop(102401); }},
};

class ScanEventLoopFailureTests : public ScanEventLoopTests, public ::testing::WithParamInterface<FailedRequest> {};

TEST_P(ScanEventLoopFailureTests, EndsTheExchange) {
    const FailedRequest& c = GetParam();
    std::uint32_t seen = 1;
    EXPECT_FALSE(serve([&] { seen = request(c.state, [&] { c.push(s); }); }));
    // The request value stays until the caller writes 10; no result state was written.
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(s.state(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Requests, ScanEventLoopFailureTests, ::testing::ValuesIn(kFailedRequests),
                         [](const ::testing::TestParamInfo<FailedRequest>& info) { return info.param.name; });

// An answer the stack cannot hold fails the request: 10, and no result state. Here the host left so much on the stack
// that the reason does not fit either: the stack stays as the host left it (the program's test sees the reason).
TEST_F(ScanEventLoopTests, AnAnswerThatDoesNotFitIsAnsweredAsFailed) {
    std::uint32_t seen = 1;
    EXPECT_FALSE(serve([&] {
        seen = request(DISCOVER_REQUEST_STATE, [&] {
            pushMediatorString(s.section(), std::string(102360, 'f'));
            s.pushPath("/nothing/readme");
        });
    }));
    EXPECT_EQ(seen, EXIT_STATE);
    EXPECT_EQ(s.state(), EXIT_STATE);
    EXPECT_EQ(s.top(), 102365u) << "the host's entry, and nothing pushed over it";
}

// The failure answer: the reason on the stack and 10; a reason longer than its bound is cut before a character.
TEST(ScanMediatorFailureAnswer, TheReasonGoesOnTheStackCutToItsBound) {
    ScanSectionFixture s;
    answerMediatorFailure(s.section(), "the plug-in failed");
    EXPECT_EQ(mediatorState(s.section()), EXIT_STATE);
    std::string reason;
    ASSERT_TRUE(popMediatorString(s.section(), reason));
    EXPECT_EQ(reason, "the plug-in failed");

    std::string longReason(kMaxFailureReasonBytes - 1, 'x');
    longReason += "\xC3\xA9 and more";
    answerMediatorFailure(s.section(), longReason);
    ASSERT_TRUE(popMediatorString(s.section(), reason));
    EXPECT_EQ(reason, std::string(kMaxFailureReasonBytes - 1, 'x'));
}

TEST_F(ScanEventLoopTests, AValueThatIsNoRequestIsLoggedAtError) {
    EXPECT_FALSE(serve([&] {
        await({READY_STATE});
        writeMediatorState(s.section(), 6);
    }));
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().level, OV::BRAKKA::LOG_ERROR);
    EXPECT_EQ(OV::GP::wideToUtf8(logged.back().message), "ScanEventLoop::dispatchEvent: unknown state 6");
    EXPECT_EQ(s.state(), 6u);
}

TEST_F(ScanEventLoopTests, ExitWrittenBeforeTheFirstReadyServesNothing) {
    writeMediatorState(s.section(), EXIT_STATE);
    s.pushPath(path().string());
    ScanEventLoop loop(s.section(), polling);
    EXPECT_TRUE(loop.runScanEventLoop());
    EXPECT_EQ(s.state(), EXIT_STATE);
    EXPECT_EQ(s.top(), 24u + std::uint32_t(path().string().size()) - 8u);
}

TEST_F(ScanEventLoopTests, ASilentHostMeetsTheIdleLimit) {
    // The limit counts polls: without a pause between them the 30000 pass at once.
    polling.poll = 0us;
    std::vector<std::uint32_t> states;
    EXPECT_FALSE(serve([&] {
        await({READY_STATE});
        states.push_back(await({TIMEOUT_STATE}));
    }));
    EXPECT_EQ(states, std::vector<std::uint32_t>{TIMEOUT_STATE});
}

TEST_F(ScanEventLoopTests, AHostThatGoesAwayReleasesTheWaitAfterAResult) {
    std::atomic<bool> hostGone{false};
    polling.hostAlive = [&] { return !hostGone.load(); };
    EXPECT_FALSE(serve([&] {
        if (request(DISCOVER_REQUEST_STATE, [&] { s.pushPath("/nothing/readme"); }) == DISCOVER_RESULT_STATE)
            hostGone = true;
    }));
    EXPECT_EQ(s.state(), DISCOVER_RESULT_STATE);
}

} // namespace

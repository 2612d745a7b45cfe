#include "AsyncHttpResult.h"
#include "ChildProcess.h"
#include "Json.h"
#include "OV/TestSupport/UretStandIn.h"
#include "UretTestSupport.h"

#include "OV/GP/Digest.h"

#include <condition_variable>

using namespace ov::uret;
using namespace ov::uret::testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The (success, text) pairs that event callbacks receive, in order.
class Outcomes {
public:
    // The callback holds a plain pointer to this object, which therefore has to outlive the last
    // call. The worker may make that call on its own thread, hence the mutex.
    Completion callback() {
        return [this](bool success, const std::string& text) {
            {
                const std::lock_guard lock(m_mutex);
                m_seen.emplace_back(success, text);
            }
            // Called after the lock is released, so the woken waiter does not have to wait for the
            // mutex again.
            m_changed.notify_all();
        };
    }
    // Returns a copy of all pairs so far. After a timeout that can be fewer than count, so callers
    // check the size before they index it; a timeout of 0ms gives the present state.
    std::vector<std::pair<bool, std::string>> waitFor(std::size_t count, std::chrono::milliseconds timeout = 30s) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_seen.size() >= count; });
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<bool, std::string>> m_seen;
};

// The upload body decoded as the service does: strip "ip=1&data=", base64, JSON text (members in sent order).
std::string decodedBody(const web::json::value& upload) {
    const std::string body = upload.at("body").as_string();
    const std::string prefix = "ip=1&data=";
    if (body.rfind(prefix, 0) != 0) {
        // A wrong prefix or invalid base64 gives an empty string, which makes the caller's
        // comparison fail with a readable message.
        return {};
    }
    const auto bytes = OV::GP::base64Decode(std::string_view(body).substr(prefix.size()));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// GoogleTest builds a new fixture for each test, so each gets a fresh server with no earlier
// requests.
class UploadTest : public UretTest {
protected:
    void SetUp() override {
        // The base class prepares the settings first, as the tests write to them right after this.
        // A skip in SetUp also keeps the test body from running.
        UretTest::SetUp();
        if (!m_standIn.started()) {
            GTEST_SKIP() << "the python3 stand-in server did not start";
        }
    }

    // The configuration server is the stand-in; its tracking.cfg sends uploads to `path` on it.
    void serveUploadsTo(const std::string& path, uint32_t version = 1) {
        // The stored location is a base address; the download adds /tracking.cfg to it. Both steps
        // have to come before the worker starts or init is called.
        writeText(kSharedKeyName, "uret-configuration-location", m_standIn.url());
        m_standIn.serveConfiguration(version, m_standIn.url(path));
    }

    // Each call sets the timings of the one shared worker, so calling it without an argument puts
    // the defaults back.
    Tracker& tracker(WorkerTimings timings = {}) {
        Tracker& tracker = Tracker::instance();
        tracker.worker().setTimings(timings);
        return tracker;
    }

    StandIn m_standIn;
};

TEST_F(UploadTest, QueuedEventsLeaveInBatchesOfFiftyInQueueOrder) {
    serveUploadsTo("/status/204");
    Tracker& uploads = tracker();
    for (int i = 0; i < 120; ++i) {
        // Names are numbered so that the order over all batches can be compared afterwards.
        Event event = makeEvent("E" + std::to_string(i), false);
        event.property("n") = Value(i);
        if (i == 0) {
            // Set in the order b, A, but expected as A, "Was cached", b, n, token: upper case
            // sorts before lower case.
            event.property("b") = Value("x");
            event.property("A") = Value(1.5);
        }
        ASSERT_TRUE(uploads.track(event, 0));
    }
    // Started after all 120 events are queued. An earlier start could send a first batch of fewer
    // than 50 and make the batch sizes depend on timing.
    uploads.worker().start();

    const auto posts = m_standIn.waitForUploads(3);
    ASSERT_EQ(posts.size(), 3u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        EXPECT_EQ(posts[i].at("path").as_string(), "/status/204");
        EXPECT_EQ(posts[i].at("content_type").as_string(), "text/plain; charset=utf-8");
        const auto batch = StandIn::eventNames(posts[i]);
        // 120 events make batches of 50, 50 and 20.
        EXPECT_EQ(batch.size(), i < 2 ? 50u : 20u);
        names.insert(names.end(), batch.begin(), batch.end());
    }
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(names[static_cast<std::size_t>(i)], "E" + std::to_string(i));
    }
    // Members in key order, "event" first; "token" added at upload, "Was cached" at queueing.
    const std::string expectedFirst = R"([{"event":"E0","properties":{"A":1.5,"Was cached":0,"b":"x","n":0,"token":")" +
                                      defaultProjectToken() + R"("}},{"event":"E1",)";
    EXPECT_EQ(decodedBody(posts[0]).substr(0, expectedFirst.size()), expectedFirst);
    // The worker fetched its configuration before the first upload.
    EXPECT_EQ(m_standIn.requests().front().at("path").as_string(), "/tracking.cfg");
}

TEST_F(UploadTest, StatusCodesOutside2xxFailTheUpload) {
    // A success passes on the server's reply as text, empty for 204 and "1" for 200; a failure
    // passes a fixed message instead of the reply.
    struct Case {
        const char* path;
        bool success;
        const char* text;
    };
    for (const Case& testCase : {Case{"/status/204", true, ""}, Case{"/status/200", true, "1"},
                                 Case{"/status/404", false, "HTTP status code not in 2xx range"},
                                 Case{"/status/500", false, "HTTP status code not in 2xx range"}}) {
        // The tracker would otherwise carry the address and state of the previous case into this
        // one.
        resetProcessState();
        serveUploadsTo(testCase.path);
        Outcomes outcomes;
        Tracker& uploads = tracker();
        ASSERT_TRUE(uploads.track(makeEvent("Probe", false), 0, outcomes.callback()));
        uploads.worker().start();
        const auto seen = outcomes.waitFor(1);
        ASSERT_EQ(seen.size(), 1u) << testCase.path;
        EXPECT_EQ(seen[0].first, testCase.success) << testCase.path;
        EXPECT_EQ(seen[0].second, testCase.text) << testCase.path;
        // Stops the tracker while outcomes still exists, since the tracked callback points to it.
        shutdown();
    }
}

TEST_F(UploadTest, FailedKeepEventsReturnBehindLaterOnesAndTheRetryDelayEndsAtATrack) {
    serveUploadsTo("/hang");
    Outcomes outcomes;
    WorkerTimings timings;
    timings.postWait = 60s; // the post fails when a stop cuts it; the retry delay stays at its 300 s
    Tracker& uploads = tracker(timings);
    for (const char* name : {"K1", "K2", "K3"}) {
        ASSERT_TRUE(uploads.track(makeEvent(name, true), 0, outcomes.callback()));
    }
    uploads.worker().start();
    // The post must have reached the server before L1 is tracked; otherwise L1 could leave in the
    // same batch.
    ASSERT_EQ(m_standIn.waitForUploads(1).size(), 1u);
    ASSERT_TRUE(uploads.track(makeEvent("L1", false), 0)); // queued while the post is in flight
    // The stop window of 50 ms ends long before the 60 s of postWait, so it is the stop that makes
    // the post fail.
    uploads.runStopSequence(Clock::now() + 50ms);

    const auto seen = outcomes.waitFor(3);
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [success, text] : seen) {
        EXPECT_FALSE(success);
        EXPECT_EQ(text, "Timeout expired");
    }
    // The queue holds L1, then the kept events without their token.
    auto queued = uploads.queue().takeFront(10);
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0].json.at("event").as_string(), "L1");
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(queued[i].json.at("event").as_string(), "K" + std::to_string(i));
        EXPECT_TRUE(queued[i].keep);
        // The callbacks have been answered with the failure already; a kept one would be called
        // again after the retry.
        EXPECT_FALSE(queued[i].callback);
        EXPECT_FALSE(queued[i].json.at("properties").has_field("token"));
    }
    for (auto& record : queued) {
        // In the order they were taken, so the queue is L1, K1, K2, K3 again before L2 joins it.
        uploads.queue().requeue(record.json);
    }

    // A new configuration takes effect on the worker's next pass; a track ends the 300 s delay of the failed post,
    // also one made before the restarted thread began to wait.
    writeText(kSharedKeyName, "uret-configuration", "2 " + m_standIn.url("/status/204"));
    uploads.worker().start();
    Outcomes later;
    ASSERT_TRUE(uploads.track(makeEvent("L2", false), 0, later.callback()));
    const auto answered = later.waitFor(1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(answered[0].first);
    // The hanging post counts as the first upload, so the retry is posts[1].
    const auto posts = m_standIn.waitForUploads(2);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(StandIn::eventNames(posts[1]), (std::vector<std::string>{"L1", "K1", "K2", "K3", "L2"}));
    for (const auto& event : posts[1].at("events").as_array()) {
        // The token was taken off when the events returned to the queue and has to be added again
        // for the new post.
        EXPECT_EQ(event.at("properties").at("token").as_string(), defaultProjectToken());
    }
    EXPECT_EQ(outcomes.waitFor(3, 0ms).size(), 3u); // each failed callback was called once
}

TEST_F(UploadTest, WithoutACachedConfigurationPostsGoToNothingAndTimeOut) {
    writeText(kSharedKeyName, "uret-configuration-location", m_standIn.url());
    m_standIn.serveConfiguration("not a configuration\n"); // downloads, stores nothing
    Outcomes outcomes;
    WorkerTimings timings;
    // Shortened so that the expected timeout comes after 300 ms and not after the default wait.
    timings.postWait = 300ms;
    Tracker& uploads = tracker(timings);
    ASSERT_TRUE(uploads.track(makeEvent("Lost", false), 0, outcomes.callback()));
    uploads.worker().start();
    const auto seen = outcomes.waitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].first);
    EXPECT_EQ(seen[0].second, "Timeout expired");
    EXPECT_TRUE(m_standIn.uploads().empty());
    EXPECT_EQ(readText(kSharedKeyName, "uret-configuration"), std::nullopt);
}

TEST_F(UploadTest, InitSendsTheStartEventWithCommonProperties) {
    serveUploadsTo("/status/204");
    init(kProduct, OV::GP::VersionNumber::fromInteger(10300004), Productive, true);
    // The flag is true while a run is in progress; one left true is how the next start notices an
    // abnormal end.
    EXPECT_EQ(readFlag(kProduct, "uret-init"), true);
    const auto posts = m_standIn.waitForUploads(1);
    ASSERT_EQ(posts.size(), 1u);
    const auto& start = posts[0].at("events").as_array().at(0);
    EXPECT_EQ(start.at("event").as_string(), "Application start");
    EXPECT_EQ(start.at("properties").at("Abnormal termination").as_integer(), 0);
    EXPECT_GE(start.at("properties").at("Time since app start (seconds)").as_integer(), 0);
    EXPECT_EQ(start.at("properties").at("Was cached").as_integer(), 0);

    // The end event is the tracker's own unless the editor takes it over.
    setEnabled(true);
    // Returns after the event has been answered, so the shutdown that follows does not cut it off.
    EXPECT_TRUE(trackAndWait(makeEvent("Work", false), 0, 30000));
    shutdown();
    EXPECT_EQ(readFlag(kProduct, "uret-init"), false);
    // Shut-down also gives up the product's key, and the name falls back to the shared one.
    EXPECT_EQ(productKeyName(), kSharedKeyName);
}

TEST_F(UploadTest, OptOutSendsOptOutAndRefusesTracksOptInSendsAgain) {
    serveUploadsTo("/status/204");
    init(kProduct, OV::GP::VersionNumber::fromInteger(10000000), Productive, true);
    ASSERT_TRUE(trackAndWait(makeEvent("Before", false), 0, 30000));
    ASSERT_TRUE(m_standIn.waitForEvent("Before"));
    // Allowing what is already allowed stores the choice and downloads nothing.
    const std::size_t requestsBefore = m_standIn.requests().size();
    setTransferAllowed(true);
    EXPECT_EQ(readFlag(kProduct, "uret-allow-transfer"), true);
    EXPECT_EQ(m_standIn.requests().size(), requestsBefore);

    const auto begun = Clock::now();
    // Returns after the worker has stopped, within a bounded time even if the "Opt out" event is
    // still on its way.
    setTransferAllowed(false);
    EXPECT_LT(Clock::now() - begun, 5s);
    EXPECT_FALSE(Tracker::instance().worker().isRunning());
    EXPECT_FALSE(isTransferAllowed());
    EXPECT_EQ(readAllowTransfer(), kAllowNo);
    EXPECT_EQ(readFlag(kProduct, "uret-allow-transfer"), false);
    const auto refused = Clock::now();
    EXPECT_FALSE(trackAndWait(makeEvent("Refused", false), 0, 30000));
    // The refusal must come at once and not after the 30000 passed as the wait.
    EXPECT_LT(Clock::now() - refused, 1s);

    setTransferAllowed(true);
    EXPECT_EQ(readFlag(kProduct, "uret-allow-transfer"), true);
    EXPECT_TRUE(trackAndWait(makeEvent("After", false), 0, 30000));
    ASSERT_TRUE(m_standIn.waitForEvent("After"));

    // Gathers the names of all uploads in the order sent, since events can be spread over several
    // batches.
    std::vector<std::string> sent;
    for (const auto& upload : m_standIn.uploads()) {
        for (const auto& name : StandIn::eventNames(upload)) {
            sent.push_back(name);
        }
    }
    // "Opt out" leaves in the stop window, or after the opt-in when the window was too short for it.
    const auto optOut = std::find(sent.begin(), sent.end(), "Opt out");
    const auto after = std::find(sent.begin(), sent.end(), "After");
    // Both iterators are checked against the end, so each event has to be found at least once;
    // their order is not compared.
    ASSERT_NE(optOut, sent.end());
    ASSERT_NE(after, sent.end());
    // A post cut at the end of the window may still have arrived: the kept event then goes out once more.
    EXPECT_GE(std::count(sent.begin(), sent.end(), "Opt out"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "Refused"), 0);
}

TEST_F(UploadTest, ShutdownReturnsLongBeforeTheSilentServiceWouldAnswer) {
    // A post that the service never answers: shut-down cuts it at the end of its window.
    serveUploadsTo("/hang");
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    // Makes sure a post is in flight; otherwise shutdown would have nothing to cut and the time
    // limit would prove little.
    ASSERT_EQ(m_standIn.waitForUploads(1).size(), 1u);
    auto begun = Clock::now();
    shutdown();
    EXPECT_LT(Clock::now() - begun, 3s);

    // A configuration server that never answers: the download is cancelled the same way.
    resetProcessState();
    writeText(kSharedKeyName, "uret-configuration-location", m_standIn.url("/hang"));
    // The requests of the first half are still in the list, so the wait below is for one more than
    // these.
    const std::size_t before = m_standIn.requests().size();
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    const auto requests = m_standIn.waitForRequests(before + 1);
    // Proves that the worker is inside the hanging download when shutdown is called.
    ASSERT_EQ(requests.back().at("path").as_string(), "/hang/tracking.cfg");
    begun = Clock::now();
    shutdown();
    EXPECT_LT(Clock::now() - begun, 3s);
}

TEST_F(UploadTest, HostileConfigurationDownloadsStoreNothing) {
    const std::string big(10 * 1024 * 1024, 'x');
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // 131 is odd, so 256 consecutive steps give each byte value once: 7, 138, 13 and so on.
        // The text thus holds zero bytes and line ends too.
        binary[i] = static_cast<char>(i * 131 + 7);
    }
    struct Case {
        const char* label;
        std::string location; // path on the stand-in
        std::string file;
    };
    const std::vector<Case> cases = {
        {"10 MB file", "", "Version=5\nTrackingServiceURL=http://a.example/" + big + "\n"},
        {"binary file", "", binary},
        {"URL with blanks", "", "Version=5\nTrackingServiceURL=http://a b.example/t\n"},
        {"other scheme", "", "Version=5\nTrackingServiceURL=ftp://a.example/t\n"},
        {"connection reset", "/reset", ""},
        {"endless reply", "/endless", ""},
    };
    for (const auto& testCase : cases) {
        resetProcessState();
        writeText(kSharedKeyName, "uret-configuration-location", m_standIn.url(testCase.location));
        m_standIn.serveConfiguration(testCase.file);
        // Shared with the callback, so the object stays alive even if the answer comes after this
        // loop has moved on.
        auto done = std::make_shared<AsyncHttpResult>();
        ASSERT_TRUE(Tracker::instance().fetchConfiguration([done](bool success) { done->complete(success, ""); }))
            << testCase.label;
        done->wait(60000);
        // Asks that the download ends, not that it fails: a transfer may succeed and its content
        // still be turned down. What counts is that nothing is stored.
        EXPECT_TRUE(done->isComplete()) << testCase.label;
        EXPECT_EQ(readText(kSharedKeyName, "uret-configuration"), std::nullopt) << testCase.label;
    }
}

TEST_F(UretTest, AStopWithoutARunningWorkerLeavesLaterStartsWorking) {
    // As when the user opts out while the first configuration download is still in flight.
    Worker& worker = Tracker::instance().worker();
    const auto now = Clock::now();
    // The stop request must not stay behind and end the worker's next start at once.
    worker.requestStop(now);
    worker.stop(now);
    worker.start();
    EXPECT_TRUE(worker.isRunning());
    worker.stop(Clock::now());
    EXPECT_FALSE(worker.isRunning());
}

TEST_F(UretTest, PermissionIsReadFromTheProductKeyThenShared) {
    struct Case {
        const char* label;
        // An empty optional means that the flag is not written at all, which differs from a stored
        // false.
        std::optional<bool> product;
        std::optional<bool> shared;
        int state;
    };
    const std::vector<Case> cases = {
        {"no value anywhere", std::nullopt, std::nullopt, kAllowUnset},
        {"shared says no", std::nullopt, false, kAllowNo},
        {"shared says yes", std::nullopt, true, kAllowYes},
        {"product wins over shared no", true, false, kAllowYes},
        {"product wins over shared yes", false, true, kAllowNo},
    };
    for (const auto& testCase : cases) {
        // A new settings folder for each case, so a flag of the previous case is not read by
        // mistake.
        OV::Platform::Testing::SettingsTestFolder folder;
        if (testCase.product) {
            writeFlag(kProduct, "uret-allow-transfer", *testCase.product);
        }
        if (testCase.shared) {
            writeFlag(kSharedKeyName, "uret-allow-transfer", *testCase.shared);
        }
        setProductKeyName(kProduct);
        // Forgets the permission already read; without it the first case's answer could hold for
        // the later ones.
        resetAllowState();
        EXPECT_EQ(readAllowTransfer(), testCase.state) << testCase.label;
        // An unset permission counts as allowed; kAllowNo alone forbids the transfer.
        EXPECT_EQ(isTransferAllowed(), testCase.state != kAllowNo) << testCase.label;
    }
}

TEST_F(UretTest, WithoutAConfigurationServerNothingIsQueuedAndNothingWaits) {
    // No location is written before this, so there is no server to ask, although the transfer
    // itself is allowed.
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    EXPECT_TRUE(isTransferAllowed());
    EXPECT_TRUE(Tracker::instance().queue().empty()); // not even the start event
    const auto begun = Clock::now();
    // Fails without using up the 30000; the limit of 2 s below covers this call and the shut-down
    // together.
    EXPECT_FALSE(trackAndWait(makeEvent("Nowhere", false), 0, 30000));
    EXPECT_FALSE(Tracker::instance().worker().isRunning());
    EXPECT_FALSE(shutdown());
    EXPECT_LT(Clock::now() - begun, 2s);
}

// Child role: a run that ends without shut-down and without static destruction, in the settings folder of the
// test that started it.
TEST(UretChild, DISABLED_InitThenKilled) {
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    // SIGKILL cannot be caught, so no exit handler or destructor runs and the flag set by init
    // stays true.
    std::raise(SIGKILL);
}

TEST_F(UretTest, AnAbnormalEndIsReportedByTheNextStart) {
    // The child shares this test's settings folder through OV_SETTINGS_DIR.
    const ChildOutcome child = runChildTest("UretChild.DISABLED_InitThenKilled");
    // A child that failed in another way would not have ended by this signal, and the checks below
    // would mean nothing.
    ASSERT_EQ(child.signal, SIGKILL);
    EXPECT_EQ(readFlag(kProduct, "uret-init"), true);

    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    // The new init has set the flag again for its own run, but the event reports the state found
    // before that.
    EXPECT_EQ(makeApplicationStartEvent().property("Abnormal termination"), Value(int64_t{1}));
    shutdown();
    EXPECT_EQ(readFlag(kProduct, "uret-init"), false);

    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    // The shutdown above cleared the flag, so a start after an orderly end reports 0.
    EXPECT_EQ(makeApplicationStartEvent().property("Abnormal termination"), Value(int64_t{0}));
}

// Child role: the second token, chosen by a Beta configuration, holds for the rest of the process.
TEST_F(UploadTest, DISABLED_ChildSecondTokenStaysForTheProcess) {
    serveUploadsTo("/status/204");
    init(kProduct, OV::GP::VersionNumber{}, Beta, true);
    // Waits until the Beta run has uploaded its start event, so the first post exists before the
    // flavour changes.
    ASSERT_EQ(m_standIn.waitForUploads(1).size(), 1u);
    shutdown();
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    // The count covers both runs: the second post comes from the Productive run and must still
    // carry the second token.
    const auto posts = m_standIn.waitForUploads(2);
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& post : posts) {
        EXPECT_EQ(post.at("events").at(0).at("properties").at("token").as_string(), secondProjectToken());
    }
}

TEST_F(UretTest, BetaAndTestFlavoursUploadWithTheSecondToken) {
    const ChildOutcome child = runChildTest("UploadTest.DISABLED_ChildSecondTokenStaysForTheProcess");
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);
}

} // namespace

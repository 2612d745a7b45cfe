#include "OV/TestSupport/UretStandIn.h"
#include "UretTestSupport.h"

#include <atomic>
#include <thread>

using namespace ov::uret;
using namespace ov::uret::testing;
using namespace std::chrono_literals;

// Several threads track while the worker posts, a stop sequence (as at opt-out) runs in the middle, and transfer
// comes back; then shut-down. Built once more under ThreadSanitizer (ovuret_tsan_tests).
TEST_F(UretTest, ThreadsTrackWhileTheWorkerPostsAndStopsRun) {
    StandIn standIn;
    if (!standIn.started()) {
        GTEST_SKIP() << "the python3 stand-in server did not start";
    }
    writeText(kSharedKeyName, "uret-configuration-location", standIn.url());
    standIn.serveConfiguration(1, standIn.url("/status/204"));
    setProperty("Common", Value("c"));
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    Tracker& tracker = Tracker::instance();

    std::atomic<int> queued{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                Event event = makeEvent("T" + std::to_string(t), false);
                event.property("i") = Value(i);
                if (tracker.track(event, t, [&answered](bool, const std::string&) { ++answered; })) {
                    ++queued;
                }
                if (i % 20 == 0) {
                    trackAndWait(makeEvent("Waited", false), 0, 50);
                }
            }
        });
    }
    tracker.runStopSequence(std::chrono::steady_clock::now() + 50ms);
    tracker.worker().start(); // a post cut by the stop leaves its retry delay, which the next track ends

    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(trackAndWait(makeEvent("Last", false), 0, 30000));
    EXPECT_GT(queued.load(), 0);
    shutdown();
    EXPECT_LE(answered.load(), queued.load());
}

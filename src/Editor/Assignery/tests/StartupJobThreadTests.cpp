// The start-up jobs over controllers of the test's own, on a clock the test moves: the progress while a template
// file is read, the join, the detail texts, the sort, and the wait for a device. Also built with ThreadSanitizer
// (ovassignery_tsan_tests), which then watches what the attach threads share with the UI thread.

#include "OV/Assignery/AssigneryStartupJob.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/UIA/ProgressIndicator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV;

namespace {

// Drives the start-up job by hand: a fake set of controllers holds each attach at a gate, a fake
// indicator keeps the texts, and a clock stands still until a test moves it. The job's isRunning
// is more than a query, since a call to it starts an attach, joins an ended one or finishes the
// job, so the number and order of calls matter in these tests. Attaches run on threads of the job
// while the test's thread plays the UI thread. The two meet in the fake controllers under one
// mutex, with one condition variable to let an attach end and another to report that it did.
constexpr int64_t kMillisecond = 1'000'000;

// Keeps each text it is given, repeats included, and lets each step through (mayStep is true). The
// list has no lock, so setText has to come from the thread that runs the test.
class RecordingIndicator : public UIA::ProgressIndicator {
public:
    void show() override {}
    void setText(const std::string& text) override { texts.push_back(text); }
    void setValue(uint32_t) override {}
    void close() override {}
    bool isVisible() const override { return true; }
    void setCancelHandler(std::function<void()>) override {}
    void setTitle(const std::string&) override {}
    void jobStarted() override {}
    void jobEnded() override {}
    bool mayStep(uint32_t, void*) override { return true; }

    std::vector<std::string> texts;
};

// Controllers whose attach waits until the test lets it go.
class GatedControllers : public StartupControllers {
public:
    struct Entry {
        std::string name;
        uint64_t templateSize = 0;
    };
    explicit GatedControllers(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    uint64_t controllerCount() const override { return m_entries.size(); }
    bool hasModel(uint64_t) const override { return true; }
    std::string displayName(uint64_t index) const override { return m_entries.at(index).name; }
    uint64_t templateFileSize(uint64_t index) const override { return m_entries.at(index).templateSize; }
    void attach(uint64_t index, uint32_t wrapValue) override {
        std::unique_lock lock(m_mutex);
        // Releases are counted, not just signalled: the attach passes once more releases were
        // given than attaches are recorded. With one release and none recorded the first passes (1
        // > 0) and the second waits (1 > 1 is false). A release given before the thread gets here
        // is therefore not lost.
        m_released.wait(lock, [&] { return m_open || m_releases > attached.size(); });
        // Recorded before the attach returns, so a waiter in releaseOne can wake while the job's
        // thread is still on its way out.
        attached.push_back({index, wrapValue, std::this_thread::get_id()});
        m_attachedChanged.notify_all();
    }
    void sortControllers() override { ++sorts; }
    void start() override { ++starts; }
    bool isAnyDeviceConnected() const override { return connected.load(); }
    void finishStartup() override { ++finishes; }

    // Lets the next attach end, and waits until it did.
    void releaseOne() {
        std::unique_lock lock(m_mutex);
        // Taken under the lock and before the release, so the wait below sees exactly the attach
        // that this release lets through. Without an attach under way or about to start, the wait
        // runs into its 20 seconds and fails.
        const size_t before = attached.size();
        ++m_releases;
        m_released.notify_all();
        ASSERT_TRUE(m_attachedChanged.wait_for(lock, std::chrono::seconds(20), [&] {
            return attached.size() > before;
        })) << "the attach thread did not run";
    }
    // Every attach ends at once from now on.
    void open() {
        std::lock_guard lock(m_mutex);
        // Stays set for the life of the object, so later attaches pass without a release.
        m_open = true;
        m_released.notify_all();
    }

    struct Attached {
        uint64_t index;
        uint32_t wrapValue;
        std::thread::id thread;
    };
    std::vector<Attached> attached; // under m_mutex while threads run
    // These three counters have no lock, unlike the attach records: the tests read them directly,
    // so the job has to make the counted calls on the thread that calls isRunning, not on an
    // attach thread.
    int sorts = 0;
    int starts = 0;
    int finishes = 0;
    std::atomic<bool> connected{false};

private:
    std::vector<Entry> m_entries;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::condition_variable m_attachedChanged;
    size_t m_releases = 0;
    bool m_open = false;
};

struct TestClock {
    // In nanoseconds: 5'000 times 1'000'000 is five seconds. As the clock does not start at zero,
    // times have to be taken as differences from a start.
    int64_t now = 5'000 * kMillisecond;
    AssigneryStartupJob::Clock clock() {
        // Reads the member through this at each call, so a change of now is seen at once. The
        // clock object must outlive the job and stay where it is.
        return [this] { return now; };
    }
};

} // namespace

TEST(AssigneryStartupJob, AReadTemplateFileMovesTheProgressByItsShareEvery100MsNeverPastTheNextController) {
    struct Case {
        const char* what;
        uint64_t size;
        // Completed after each further 100 ms while the thread runs.
        std::vector<double> progress;
    };
    // The expected shares fit 20 KiB for each 100 ms: 100 KiB gives five steps of 0.2, 10 / 20 =
    // 0.5 rounds up to one step and 9 / 20 = 0.45 rounds down to none. Without steps the first 100
    // ms already fill the controller's share, and further time adds nothing beyond 1.0.
    for (const Case& c :
         {Case{"5 KiB: no step of its own", 5 * 1024, {1.0, 1.0}},
          Case{"100 KiB: five steps", 100 * 1024, {0.2, 0.4, 0.6, 0.8, 1.0, 1.0, 1.0}},
          Case{"9 KiB rounds to no step", 9 * 1024, {1.0}}, Case{"10 KiB rounds to one step", 10 * 1024, {1.0, 1.0}}}) {
        SCOPED_TRACE(c.what);
        GatedControllers controllers({{"Brakka MK2", c.size}, {"Second", 0}});
        RecordingIndicator indicator;
        TestClock time;
        AssigneryStartupJob job(&indicator, controllers, 0, 2, 1, time.clock());

        EXPECT_TRUE(job.isRunning()) << "starts the first attach";
        EXPECT_TRUE(job.holdsAttachThread());
        EXPECT_EQ(job.currentIndex(), 0);
        // One millisecond short of a step. The loop then reads the progress at 199 ms, 299 ms and
        // so on, each time one step further.
        time.now += 99 * kMillisecond;
        EXPECT_TRUE(job.isRunning());
        EXPECT_DOUBLE_EQ(job.completed(), 0.0) << "less than 100 ms since the attach began";
        for (double expected : c.progress) {
            time.now += 100 * kMillisecond;
            EXPECT_TRUE(job.isRunning());
            // Compared with a tolerance because shares such as 3 * 0.2 have no exact binary value.
            EXPECT_NEAR(job.completed(), expected, 1e-9);
        }
        controllers.releaseOne();
        // The thread clears the busy size just after its attach: until then the job keeps animating. The call
        // that joins it does nothing else; the next one starts the next controller.
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                // The poll itself drives the job and stops at the very call that joined. One more
                // call would already start controller 1, and the check for index -1 below would
                // fail.
                EXPECT_TRUE(job.isRunning());
                return !job.holdsAttachThread();
            },
            std::chrono::seconds(20)))
            << "joins the ended thread";
        EXPECT_EQ(job.currentIndex(), -1);
        EXPECT_DOUBLE_EQ(job.completed(), 1.0);
        EXPECT_TRUE(job.isRunning());
        EXPECT_EQ(job.currentIndex(), 1);
        EXPECT_DOUBLE_EQ(job.completed(), 1.0);
        // The gate has to open before the wait, or the second attach would keep the job running
        // until the time limit.
        controllers.open();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !job.isRunning(); }, std::chrono::seconds(20)));
        EXPECT_DOUBLE_EQ(job.completed(), 2.0);
        EXPECT_EQ(job.currentIndex(), -1);
    }
}

TEST(AssigneryStartupJob, EachCallDoesOneStepTheEndedAttachWakesTheJobAndEachStepsTextIsShown) {
    std::vector<GatedControllers::Entry> entries;
    for (int i = 0; i < 8; ++i)
        entries.push_back({"Unit " + std::to_string(i), 0});
    entries[3].name = "Brakka MK2";
    GatedControllers controllers(entries);
    RecordingIndicator indicator;
    TestClock time;
    AssigneryStartupJob job(&indicator, controllers, 0, 8, 1, time.clock());
    // Atomic because the wake comes from the ending attach thread as well as from the job's own
    // call that joins.
    std::atomic<int> wakes{0};
    job.setWake([&] { ++wakes; });
    // As the timer job machinery does: a step after every call that goes on.
    const auto call = [&] {
        const bool running = job.isRunning();
        // The call that ends the job is not followed by a step, so it adds no text.
        if (running)
            job.step();
        return running;
    };
    job.step(); // as when the job starts
    for (int64_t index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(call()) << "starts the attach";
        EXPECT_TRUE(job.holdsAttachThread());
        EXPECT_EQ(job.currentIndex(), index);
        // The count before the release is the base for both wakes of this round: one when the
        // attach ends, one from the call that joins it.
        const int before = wakes.load();
        ASSERT_TRUE(call()) << "the attach has not ended: nothing to do, and the UI thread does not wait for it";
        EXPECT_EQ(job.currentIndex(), index);
        EXPECT_EQ(wakes.load(), before);
        controllers.releaseOne();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return wakes.load() > before; }, std::chrono::seconds(20)))
            << "the ended attach asks for the next call at once";
        ASSERT_TRUE(call()) << "joins";
        EXPECT_FALSE(job.holdsAttachThread()) << "the join is the whole step";
        EXPECT_EQ(job.currentIndex(), -1);
        EXPECT_DOUBLE_EQ(job.completed(), double(index + 1));
        EXPECT_EQ(wakes.load(), before + 2) << "after the join, the next attach may follow at once";
        EXPECT_EQ(controllers.sorts, 0) << "not before the last controller";
    }
    // Eight controllers take three calls each: start, wait, join. This 25th call finds nothing
    // left, sorts and answers false.
    EXPECT_FALSE(call()) << "the end";
    EXPECT_EQ(controllers.sorts, 1);
    EXPECT_FALSE(job.isRunning()) << "a further call";
    EXPECT_EQ(controllers.sorts, 1) << "the list is sorted once";

    // Every controller's text was shown, in order, with the share done before it.
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        char share[16];
        // Eight controllers make 100 / 8 = 12.5 percent each, so index 3 shows 37.50.
        std::snprintf(share, sizeof share, "%.2f", i * 12.5);
        expected.push_back("Loading " + entries[size_t(i)].name + " ... (total: " + share + " % done)");
    }
    EXPECT_EQ(expected[3], "Loading Brakka MK2 ... (total: 37.50 % done)");
    std::vector<std::string> shown;
    // A step follows the start, the wait and the join alike, so a text can come several times in a
    // row. Only neighbouring repeats are dropped; a text that came back later would still fail the
    // comparison.
    for (const std::string& text : indicator.texts) {
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
    }
    EXPECT_EQ(shown, expected);
    // Read without the lock, which is fine once the last attach thread is joined. The size is
    // asserted first because the loop indexes by it.
    ASSERT_EQ(controllers.attached.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(controllers.attached[i].index, i);
        EXPECT_EQ(controllers.attached[i].wrapValue, 1u);
        EXPECT_NE(controllers.attached[i].thread, std::this_thread::get_id()) << "on an attach thread";
    }
    EXPECT_EQ(controllers.starts, 0) << "the device link is the wait job's";
}

TEST(AssigneryStartupJob, TheWaitEndsThreeSecondsAfterItBeganOrAtTheFirstStepAfterADeviceAnswered) {
    struct Case {
        const char* what;
        int64_t connectAt; // ms after the wait began, -1 never
        int64_t endsAt;    // ms
    };
    // With steps at multiples of 40 ms, 3000 is itself a step (75 * 40), while a device at 1210 is
    // missed at 1200 and seen at 1240.
    for (const Case& c : {Case{"no device", -1, 3000}, Case{"a device at 1.21 s", 1210, 1240},
                          Case{"a device before the wait", 0, 0}}) {
        SCOPED_TRACE(c.what);
        GatedControllers controllers({});
        RecordingIndicator indicator;
        TestClock time;
        const int64_t began = time.now;
        AssigneryStartupJob job(&indicator, controllers, 1, 0, 0, time.clock());
        job.step();
        EXPECT_EQ(indicator.texts.back(), "Querying controllers ...");
        int64_t endedAt = -1;
        // Runs a second past the longest expected wait, so a job that does not end leaves endedAt
        // at -1 and fails the check instead of looping on.
        for (int64_t at = 0; at <= 4000; at += 40) {
            time.now = began + at * kMillisecond;
            // Steps come every 40 ms; a device answers in between.
            controllers.connected = c.connectAt >= 0 && at >= c.connectAt;
            // Asked after the clock and the device state are set, so a device that is there from
            // the start ends the wait at 0 ms.
            if (!job.isRunning()) {
                endedAt = at;
                break;
            }
            EXPECT_EQ(controllers.finishes, 0);
        }
        EXPECT_EQ(endedAt, c.endsAt);
        EXPECT_EQ(controllers.starts, 1) << "the device link starts once, with the wait";
        EXPECT_EQ(controllers.finishes, 1) << "the selection restored and the window shown";
    }
}

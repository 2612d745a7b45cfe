/*
 * Drives the application loop on the headless window system and checks the order of posted work,
 * timers, ticks, waits for other programs and the quit protocol. Work reaches the loop as posts,
 * timer callbacks or scripted window input, and a test usually returns from run() because one of
 * those callbacks calls requestQuit. guardLoop is set up before a loop is run. The headless window
 * system is shared by the tests, so scripted input and monitor changes have to be cleared again
 * before the next application starts.
 */
#include "../src/App/ApplicationDispatchWindow.h"
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/UIA/Application.h"
#include "OV/UIA/AsyncEventWindow.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowBase.h"

#include "platform/eventloop/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace OV::UIA {
namespace {

using Testing::guardLoop;
using Testing::RecordingApplication;
using Testing::TestModule;

using Testing::headless;

// The posters start before run(), so the queue takes work both before the loop turns and while it
// does. The bookkeeping needs no lock because the tasks, not the posting threads, change it.
TEST(ApplicationTests, PostsFromFourThreadsRunOnTheUIThreadInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kTasks = 10'000;
    RecordingApplication application;
    guardLoop(application, 60'000);
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<int> next(kThreads, 0); // touched on the UI thread only
    int done = 0;
    bool inOrder = true;
    bool onUIThread = true;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable moves on while the threads start.
        // Everything else is shared by reference and outlives the joins below.
        posters.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                application.postToUIThread([&, t, i] {
                    onUIThread = onUIThread && std::this_thread::get_id() == uiThread;
                    // next[t] holds the number of the task expected from thread t. If task 5 of a
                    // thread ran before its task 4, next would still be 4, and inOrder would turn
                    // false and stay false.
                    inOrder = inOrder && next[size_t(t)] == i;
                    next[size_t(t)] = i + 1;
                    // The quit is asked for by the last of the 40,000 tasks, whichever thread
                    // posted it. By then each post has been taken, so none can meet a loop that
                    // has already ended.
                    if (++done == kThreads * kTasks) {
                        application.requestQuit();
                    }
                });
            }
        });
    }
    EXPECT_EQ(application.run(), 0);
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(done, kThreads * kTasks);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(onUIThread);
}

// The outer task "a" and the task "b" are both queued before the loop starts. "c" is queued only
// while "a" runs, so it lands behind "b", and the log shows it was not run nested inside "a".
TEST(ApplicationTests, WorkPostedWhileTheQueueRunsWaitsForItsOwnTurn) {
    RecordingApplication application;
    guardLoop(application);
    std::vector<std::string> log;
    application.postToUIThread([&] {
        log.push_back("a");
        application.postToUIThread([&] {
            log.push_back("c");
            application.requestQuit();
        });
    });
    application.postToUIThread([&] { log.push_back("b"); });
    application.run();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ApplicationTests, TwoPostsMakeTwoWakesAndTheFirstRunsBoth) {
    auto loop = std::make_shared<Platform::EventLoop>();
    UIThreadQueue queue(loop);
    std::vector<int> ran;
    std::thread poster([&] {
        queue.post([&] { ran.push_back(1); });
        queue.post([&] { ran.push_back(2); });
    });
    // Joining first means both posts are in place before the loop is asked with a wait of 0. The
    // vector is written by runPending on this thread, so the poster never touches it.
    poster.join();
    ASSERT_EQ(loop->next(0), Platform::LoopEvent::Posted);
    queue.runPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // The second wake is still delivered although its work ran with the first one, so runPending
    // has to accept an empty queue. After it the loop has nothing more, which shows one wake for
    // each post.
    ASSERT_EQ(loop->next(0), Platform::LoopEvent::Posted);
    queue.runPending();
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(loop->next(0), std::nullopt);
}

// deliver answers false both while the window exists and after it is gone, because no target is
// registered for the code. The window is reached through static calls, so destroy is needed to
// leave none behind for later tests.
TEST(ApplicationTests, AsyncEventWindowHasNoTargets) {
    EXPECT_TRUE(AsyncEventWindow::create(false));
    EXPECT_TRUE(AsyncEventWindow::exists());
    EXPECT_FALSE(AsyncEventWindow::deliver(1200, 0));
    AsyncEventWindow::destroy();
    EXPECT_FALSE(AsyncEventWindow::exists());
    EXPECT_FALSE(AsyncEventWindow::deliver(1200, 0));
}

TEST(ApplicationTests, OneShotTimersFireOnceWithIdsFromZero) {
    RecordingApplication application;
    std::vector<std::string> log;
    // The first id is 0, so 0 names a real timer and cannot be used to mean "no timer".
    const uint64_t first = application.startTimer(0, [&] { log.push_back("zero"); });
    const uint64_t stopped = application.startTimer(5'000, [&] { log.push_back("stopped"); });
    // A negative delay is accepted and the timer still fires, as the log shows.
    const uint64_t chained = application.startTimer(-20, [&] {
        log.push_back("chained");
        // Timer work may start and stop timers.
        application.startTimer(10'000, [&] {
            log.push_back("inner");
            application.stopTimer(first); // fired long ago: nothing
            application.requestQuit();
        });
    });
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(stopped, 1u);
    EXPECT_EQ(chained, 2u);
    application.stopTimer(stopped);
    // Stopping an id that was never handed out does nothing.
    application.stopTimer(12345);
    // The guard comes after the id checks, so nothing it sets up can take one of the ids 0 to 2.
    guardLoop(application);
    application.run();
    // The three entries are "zero", "chained" and "inner". Only "inner" has a fixed place, since
    // it is started from within "chained"; the order of the first two is left open.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "inner");
    EXPECT_EQ(std::count(log.begin(), log.end(), "stopped"), 0);
}

// What the window system's waits for other programs (clipboard and drag data) turn the loop through.
TEST(ApplicationTests, WaitsForOtherProgramsTurnTheLoopUntilDoneTheirDeadlineOrAQuit) {
    using Clock = std::chrono::steady_clock;
    {
        RecordingApplication application;
        // The window system offers a turner while an application exists. run() is not called in
        // this test, so the timer and the post below can only be served by the turner itself.
        const Platform::LoopTurner turner = headless().loopTurner();
        ASSERT_TRUE(turner);
        bool fired = false;
        bool posted = false;
        application.startTimer(20'000, [&] { fired = true; });
        application.postToUIThread([&] { posted = true; });
        auto started = Clock::now();
        EXPECT_TRUE(turner([&] { return fired && posted; }, Clock::now() + std::chrono::seconds(5)));
        // The bound of two seconds lies well under the five second deadline, so passing it shows
        // that the condition ended the wait and not the deadline.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));

        // Nothing else happens: the deadline ends the wait.
        started = Clock::now();
        // The turner answers true at the deadline as well, although the condition never held. A
        // caller that needs to know whether its data came must look at its own state; false is the
        // answer when a quit cut the wait short.
        EXPECT_TRUE(turner([] { return false; }, Clock::now() + std::chrono::milliseconds(150)));
        // The deadline is computed after started is read, so the full 150 ms must have passed by
        // this clock.
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(150));
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));

        // A quit during the wait ends it early.
        application.startTimer(50'000, [&] { application.requestQuit(); });
        started = Clock::now();
        EXPECT_FALSE(turner([] { return false; }, Clock::now() + std::chrono::seconds(5)));
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
        EXPECT_TRUE(application.quitRequested());
    }
    // Once the application is gone, waits hold no turner of it.
    EXPECT_FALSE(headless().loopTurner());
}

// Counts ticks and ends the loop after a few.
class TickCounter : public EventTarget {
public:
    // Only a reference is kept, so the application must outlive the counter.
    explicit TickCounter(Application& application) : m_application(application) {}
    bool onEvent(uint32_t code, void*) override {
        // The code is compared first, so other events do not raise the count. Testing for exactly
        // 3 asks for the quit once.
        if (code == kTickEventCode && ++ticks == 3) {
            m_application.requestQuit();
        }
        return true;
    }
    int ticks = 0;

private:
    Application& m_application;
};

TEST(ApplicationTests, TheTickDrivesNodesThroughTheLoop) {
    RecordingApplication application;
    // A period of 0 is not taken as given: the period reads 40 afterwards.
    application.setTickPeriod(0);
    EXPECT_EQ(application.tickPeriod(), 40);
    application.setTickPeriod(10);
    EXPECT_EQ(application.tickPeriod(), 10);
    TickCounter counter(application);
    // From here on the period is fixed, because the manager has a node. The period must therefore
    // be chosen before the first target is added.
    application.eventTimerManager().addTarget(&counter, 0, -10);
    application.setTickPeriod(20); // a node exists: unchanged
    EXPECT_EQ(application.tickPeriod(), 10);
    guardLoop(application);
    application.run();
    // The count is exact: the quit asked for in the third tick ends the loop before a fourth is
    // delivered.
    EXPECT_EQ(counter.ticks, 3);
}

// A node that counts its ticks and never has work for the next one.
class IdleNode : public EventTarget, public TickDemand {
public:
    bool onEvent(uint32_t code, void*) override {
        ticks += code == kTickEventCode ? 1 : 0;
        return true;
    }
    // With this answer from its only node, the manager may pause after a tick.
    bool needsTick() const override { return false; }
    int ticks = 0;
};

TEST(ApplicationTests, AnIdleTickStopsTheLoopsTimerAndAnotherThreadsWakeBringsTheNextTick) {
    RecordingApplication application;
    guardLoop(application);
    // The loop belongs to the calling thread, so it has to be fetched here and not inside the
    // waking thread.
    const std::shared_ptr<Platform::EventLoop> loop = Platform::EventLoop::forCurrentThread();
    IdleNode idle;
    // The node is passed twice, first as the target that receives ticks and then as the TickDemand
    // that is asked whether another is needed. A target added without the latter, like TickCounter
    // above, keeps being ticked.
    application.eventTimerManager().addTarget(&idle, 0, -10, &idle);
    EXPECT_TRUE(loop->tickRunning());
    // Ends as soon as the condition holds, without a quit request, so the same application can run
    // a second modal loop below.
    application.runModalLoop([&] { return idle.ticks == 1; });
    EXPECT_TRUE(application.eventTimerManager().paused());
    EXPECT_FALSE(loop->tickRunning()) << "the idle loop has no timer left to wake it";
    // Another thread's wake reaches the loop as posted work; the loop resumes the tick, whose next grid point comes.
    std::thread([&] { application.eventTimerManager().wake(); }).join();
    // The timer was stopped after the first tick, so a count of 2 can only be reached if the wake
    // started it again.
    application.runModalLoop([&] { return idle.ticks == 2; });
    EXPECT_EQ(idle.ticks, 2);
    EXPECT_TRUE(application.eventTimerManager().paused()) << "idle again after that tick";
}

// The quit protocol: the quit command asks the quit query; a refusal keeps the program running, an allowed quit
// destroys the main window and ends the loop.
class QuitProtocolTests : public ::testing::Test {
protected:
    void SetUp() override {
        auto application = std::make_unique<RecordingApplication>();
        // The raw pointer is taken before the unique_ptr is moved from. It does not own the
        // application; it only lets the tests reach the recording members after registration.
        m_application = application.get();
        std::unique_ptr<IApplication> registered = std::move(application);
        ASSERT_TRUE(m_module.registerApplication(registered));
        ASSERT_TRUE(m_window.create("Assignery"));
        // Quit commands and close requests are scripted for this window, and destroying it as the
        // main window is what ends the program.
        m_application->setMainWindow(&m_window);
        guardLoop(*m_application);
    }

    void TearDown() override {
        // Nothing scripted here may reach the next test's application.
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        // Hands whatever is still queued to a sink that ignores it. A quit command posted by
        // requestQuit can be left over this way, because the loop may end before it is delivered.
        headless().dispatch(discard);
    }

    // Members are destroyed in reverse order, so the window goes before the module the application
    // is registered with.
    TestModule m_module;
    RecordingApplication* m_application = nullptr;
    StandaloneWindow m_window;
};

TEST_F(QuitProtocolTests, RefusedQuitCommandKeepsRunning) {
    m_application->allowQuit = false;
    headless().scriptCommand(m_window.nativeHandle(), kQuitCommandId);
    // The refused command does not end the loop, so a timer has to. It also checks, while the loop
    // is still running, that the refusal left both the window and the quit state alone.
    m_application->startTimer(50'000, [this] {
        EXPECT_FALSE(m_application->quitRequested());
        EXPECT_NE(m_window.nativeHandle(), 0u);
        // requestQuit ends the loop after the next message whatever the query answers.
        m_application->requestQuit();
    });
    m_application->run();
    EXPECT_TRUE(m_application->received(kQuitQueryEventCode));
    EXPECT_NE(m_window.nativeHandle(), 0u);
}

TEST_F(QuitProtocolTests, AllowedQuitCommandDestroysTheMainWindowAndEnds) {
    // The handle is saved first because the window reports 0 once destroyed, and the last check
    // asks the window system about the old handle.
    const uint64_t native = m_window.nativeHandle();
    headless().scriptCommand(native, kQuitCommandId);
    // Nothing here calls requestQuit directly: run returns because the allowed query destroys the
    // main window.
    m_application->run();
    EXPECT_TRUE(m_application->received(kQuitQueryEventCode));
    EXPECT_TRUE(m_application->quitRequested());
    EXPECT_EQ(m_window.nativeHandle(), 0u);
    EXPECT_EQ(m_application->mainWindow(), nullptr);
    EXPECT_FALSE(headless().exists(native));
}

TEST_F(QuitProtocolTests, RequestQuitPostsTheQuitCommandToTheMainWindow) {
    m_application->postToUIThread([this] { m_application->requestQuit(); });
    m_application->run();
    // The loop ended right after the posted work; the command it posted arrives on the next message.
    EXPECT_TRUE(m_application->quitRequested());
    EXPECT_FALSE(m_application->received(kQuitQueryEventCode));
    // A second run is possible after the quit was requested. It delivers the waiting command, and
    // only now is the quit query asked.
    m_application->run();
    EXPECT_TRUE(m_application->received(kQuitQueryEventCode));
}

TEST_F(QuitProtocolTests, CloseRequestAsksTheQuitQuery) {
    m_application->allowQuit = false;
    headless().scriptCloseRequest(m_window.nativeHandle());
    m_application->startTimer(50'000, [this] {
        EXPECT_NE(m_window.nativeHandle(), 0u); // refused: the window stays
        m_application->allowQuit = true;
        // The same request is made again with the answer changed, so the different outcome comes
        // from the query alone.
        headless().scriptCloseRequest(m_window.nativeHandle());
    });
    m_application->run();
    // Allowed: the window is destroyed, which asks the application to quit.
    EXPECT_EQ(m_window.nativeHandle(), 0u);
    EXPECT_TRUE(m_application->quitRequested());
}

TEST_F(QuitProtocolTests, DisplayChangesSuspendAndResumeReachTheApplication) {
    // The list already exists before the change, so the size of 2 checked below shows that a built
    // list is refreshed.
    EXPECT_TRUE(monitorListBuilt());
    // The two screens lie side by side: the second starts at x 1000, where the first ends, and
    // together they span the 2000 by 800 rectangle passed below.
    const std::vector<Platform::MonitorArea> two{{{0, 0, 1000, 800}, {0, 0, 1000, 780}},
                                                 {{1000, 0, 2000, 800}, {1000, 0, 2000, 800}}};
    headless().scriptDisplayChange(two, {0, 0, 2000, 800}, {0, 0, 2000, 780});
    headless().scriptSuspend();
    headless().scriptResume();
    // None of the three scripted events ends the loop, so the timer does it once they have been
    // delivered.
    m_application->startTimer(30'000, [this] { m_application->requestQuit(); });
    m_application->run();
    EXPECT_TRUE(m_application->received(kDisplayChangedEventCode));
    EXPECT_EQ(monitorList().size(), 2u);
    EXPECT_EQ(m_application->suspends, 1);
    EXPECT_EQ(m_application->resumes, 1);
    // Put the default screen back for the other tests.
    headless().setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080});
}

TEST(ApplicationTests, InitBuildsTheMonitorListAndExitForgetsIt) {
    RecordingApplication application;
    EXPECT_TRUE(application.init());
    EXPECT_TRUE(monitorListBuilt());
    EXPECT_FALSE(monitorList().empty());
    // exit clears the list as well as the built flag, so a later test starts without monitors from
    // this one.
    application.exit(true);
    EXPECT_FALSE(monitorListBuilt());
    EXPECT_TRUE(monitorList().empty());
    application.exit(true); // twice after a failed init is fine
}

TEST(ApplicationTests, PostsAfterTheApplicationIsGoneAreDropped) {
    std::shared_ptr<UIThreadQueue> queue;
    {
        RecordingApplication application;
        // The shared pointer keeps the queue object alive past the application, as a worker thread
        // holding it would.
        queue = application.uiThreadQueue();
    }
    // Starts as true so that the false checked below must come from post. The join makes the value
    // ready to read on this thread.
    bool accepted = true;
    std::thread([&] { accepted = queue->post([] {}); }).join();
    EXPECT_FALSE(accepted);
}

} // namespace
} // namespace OV::UIA

/*
 * Checks one scan run against a host that the test plays itself, first inside the test process and
 * then with the built program. The fixture names a shared memory section after the process id and
 * passes that name to the scanner through OV_SCAN_SECTION. A host thread then answers the scanner
 * by writing state words, while the scan runs on the test's own thread. The verdict comes from the
 * return value, the state word left in the section and the recorded log entries. The program tests
 * instead read the exit status and the log file, kept in a scratch state folder.
 */
#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

#include "OV/BRAKKA/Logger.h"
#include "OV/GP/StringUtils.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/UIA/EventTimerManager.h"
#include "ScanHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace OV::BRAKKA::HOSTING;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
namespace Layout = ScanSectionLayout;

// Counts in ticks of 100 ns since the system clock's epoch, so one second is 10,000,000 ticks. The
// timer test subtracts this from a log entry's time, so both must keep the same unit and epoch.
std::int64_t systemTicksNow() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The scan run in this process, with a section of its own name, and the log entries it makes.
class ScanRunTests : public ::testing::Test {
protected:
    ScanRunTests() {
        environment.set("OV_SCAN_SECTION", m_name);
        OV::BRAKKA::Logger::enableDrain(true);
        // Drained before the recorder is connected, so that entries left by an earlier test do not
        // show up in this one's lists.
        OV::BRAKKA::Logger::drain();
        m_recorder = OV::BRAKKA::Logger::logSignal().connect([this](const OV::BRAKKA::LoggerEntry& entry) {
            // The level guards only the text: an entry of another level still adds its time below,
            // so the two lists need not have the same length.
            if (entry.level == OV::BRAKKA::LOG_TRACE)
                traces.push_back(OV::GP::wideToUtf8(entry.message));
            times.push_back(entry.time);
        });
    }
    // A test can leave before runScan() has joined the host, and destroying a joinable std::thread
    // ends the whole process. The join comes before the members go, so the script never writes
    // into a section that is already gone.
    ~ScanRunTests() override {
        if (m_host.joinable())
            m_host.join();
    }

    // The name gets a leading slash here, while the environment variable carries it without one.
    // The pointer answered is good only as long as the fixture lives.
    std::uint8_t* createSection(std::uint32_t state) {
        EXPECT_TRUE(m_section.create("/" + m_name, Layout::kSectionSize));
        writeMediatorState(m_section.data(), state);
        return m_section.data();
    }
    // Call it once per run: assigning to a thread that is still joinable ends the process.
    void host(std::function<void()> script) { m_host = std::thread(std::move(script)); }
    bool runScan(FxcensusApplication& application, const MediatorPolling& polling = {}) {
        const bool result = HostFxcensusApp::run(application, polling);
        // The host is joined first so that its last write to the section is done, and the log is
        // drained after that, so the state word and the traces are both settled when the test
        // looks at them.
        if (m_host.joinable())
            m_host.join();
        OV::BRAKKA::Logger::drain();
        return result;
    }

    OV::TestSupport::ScopedEnvironment environment;
    std::vector<std::string> traces;
    std::vector<std::int64_t> times;

private:
    std::string m_name = "ov-fxcensus-test-" + std::to_string(::getpid());
    OV::Platform::SharedMemorySection m_section;
    std::thread m_host;
    // Declared last and so destroyed first, while the lists its lambda fills still exist.
    OV::GP::ScopedConnection m_recorder;
};

// No section is created here, so opening it fails. ElementsAre wants exactly these traces in this
// order, and the application must count as finished after a failed run too.
TEST_F(ScanRunTests, WithoutAHostTheRunLogsAndFinishes) {
    FxcensusApplication application;
    EXPECT_FALSE(runScan(application));
    EXPECT_THAT(traces, ElementsAre("HostFxcensusApp::run() called",
                                    "HostFxcensusApp::run() error: could not open shared memory",
                                    "could not access mediator object in shared memory",
                                    "HostFxcensusApp::run() closing shared memory"));
    EXPECT_EQ(application.runState(), FxcensusApplication::Finished);
}

TEST_F(ScanRunTests, ExitWrittenByTheHostEndsTheRunWithoutAFurtherWrite) {
    std::uint8_t* section = createSection(0);
    host([section] {
        // The word starts at 0, so READY can only come from the scanner. If it never comes, the
        // script still goes on after 20 s and writes its word.
        OV::TestSupport::waitUntil([&] { return mediatorStateIs(section, READY_STATE); }, 20s);
        writeMediatorState(section, EXIT_STATE);
    });
    FxcensusApplication application;
    EXPECT_TRUE(runScan(application));
    EXPECT_THAT(traces, ElementsAre("HostFxcensusApp::run() called", "HostFxcensusApp::run() opened shared memory",
                                    "HostFxcensusApp::run() entering event loop",
                                    "HostFxcensusApp::run() Event Loop successfully returned",
                                    "HostFxcensusApp::run() closing shared memory"));
    // The value alone does not show who wrote it; the exact trace list above does, as it has no
    // "entering: EXIT_STATE" line.
    EXPECT_EQ(mediatorState(section), EXIT_STATE);
}

TEST_F(ScanRunTests, AFailedLoopLeavesExitInTheStateWord) {
    std::uint8_t* section = createSection(0);
    host([section] {
        OV::TestSupport::waitUntil([&] { return mediatorStateIs(section, READY_STATE); }, 20s);
        // In place of a request the host writes 6, on which the loop returns false. run() then
        // replaces the 6 with EXIT itself, which the last check sees.
        writeMediatorState(section, 6);
    });
    FxcensusApplication application;
    EXPECT_FALSE(runScan(application));
    EXPECT_THAT(traces,
                ::testing::Contains("HostFxcensusApp::run() Event Loop returned false -> entering: EXIT_STATE"));
    EXPECT_EQ(mediatorState(section), EXIT_STATE);
}

TEST_F(ScanRunTests, ASilentHostMeetsTheIdleLimitAndThenExit) {
    // The scanner's 11 stands for no time before its 10 (the request loop's tests see the 11); the limit counts polls,
    // so without a pause between them the 30000 pass at once.
    std::uint8_t* section = createSection(0);
    MediatorPolling polling;
    polling.poll = 0us;
    FxcensusApplication application;
    EXPECT_FALSE(runScan(application, polling));
    EXPECT_THAT(traces,
                ::testing::Contains("HostFxcensusApp::run() Event Loop returned false -> entering: EXIT_STATE"));
    EXPECT_EQ(mediatorState(section), EXIT_STATE);
}

// A host that never takes its turn after a result: the scanner's wait ends after the idle limit too, and it writes 10.
TEST_F(ScanRunTests, AHostThatNeverReleasesAResultMeetsTheIdleLimit) {
    std::uint8_t* section = createSection(0);
    host([section] {
        OV::TestSupport::waitUntil([&] { return mediatorStateIs(section, READY_STATE); }, 20s);
        // The path goes on the stack before the state word changes, because the word is what hands
        // the turn to the scanner.
        Testing::pushPathRequest(section, "/nothing/readme");
        writeMediatorState(section, DISCOVER_REQUEST_STATE);
    });
    MediatorPolling polling;
    polling.poll = 100us; // 30000 polls: at least 3 s
    // The host always counts as alive, so only the idle limit can end the wait.
    polling.hostAlive = [] { return true; };
    FxcensusApplication application;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(runScan(application, polling));
    // 30000 polls of 100 us make 3 s. A shorter run would mean that the wait was given up for
    // another reason than the limit.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(mediatorState(section), EXIT_STATE);
    EXPECT_THAT(traces,
                ::testing::Contains("HostFxcensusApp::run() Event Loop returned false -> entering: EXIT_STATE"));
}

// The application on this thread's UI loop, registered by a bare module.
class ApplicationModule : public OV::UIA::AppModule {
public:
    // Unlike FxcensusMainModule, this sets no host watch and no memory limit on the application.
    bool init() override {
        std::unique_ptr<OV::UIA::IApplication> application = std::make_unique<FxcensusApplication>();
        return registerApplication(application);
    }
    void shutdown(bool) override { unregisterApplication(); }
};

TEST_F(ScanRunTests, TheFirstTickComes160MillisecondsAfterInitAndTheNextEndsTheLoop) {
    ApplicationModule module;
    // Taken before init(), so the time init() itself needs can only lengthen the measured delay,
    // not shorten it.
    const std::int64_t initTime = systemTicksNow();
    ASSERT_TRUE(module.init());
    auto* application = dynamic_cast<FxcensusApplication*>(module.application());
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->runState(), FxcensusApplication::TimerArmed);
    ASSERT_NE(application->scanTimer(), nullptr);
    EXPECT_EQ(application->scanTimer()->interval, 160);

    application->run();
    OV::BRAKKA::Logger::drain();
    EXPECT_EQ(application->runState(), FxcensusApplication::Finished);
    ASSERT_FALSE(times.empty());
    // Ten ticks make a microsecond: a difference of 1,600,000 ticks gives 160,000 us, which is 160
    // ms. The first recorded entry stands for the tick, so this holds only while nothing is logged
    // between init() and it.
    const auto firstTick = std::chrono::microseconds((times.front() - initTime) / 10);
    // A loaded machine delays the tick, never advances it.
    EXPECT_GE(firstTick, 150ms);
    EXPECT_LT(firstTick, 160ms + 10s);

    // Exit removes the timer once; a second exit only reaches the base.
    application->exit(true);
    EXPECT_EQ(application->scanTimer(), nullptr);
    application->exit(true);
    module.shutdown(true);
}

// The program itself, started as a host starts it.
TEST(FxcensusProgramTests, WithoutAHostItLogsAndEndsWithStatusZero) {
    OV::TestSupport::ScratchFolder state;
    OV::TestSupport::ScopedEnvironment environment;
    // Set before the program starts, since a child takes its environment at its start.
    environment.set("XDG_STATE_HOME", state.path().string())
        .set("OV_SCAN_SECTION", "ov-fxcensus-absent-" + std::to_string(::getpid()));
    OV::TestSupport::ProgramPeer program("", std::string(OV_TEST_BIN_DIR) + "/FxcensusApp", {});
    // A failed scan does not show in the status: main() returns 0 once the module has run, so the
    // log has to tell what happened.
    EXPECT_EQ(program.waitExit(60'000), 0);

    const auto logFile = state / "Orvanta" / "FxcensusApp" / "FxcensusApp.log";
    EXPECT_EQ(std::filesystem::status(logFile.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const std::string log = OV::TestSupport::readTextFile(logFile);
    for (const char* line :
         {"INFO  - Logfile created\r\n", "TRACE - HostFxcensusApp::run() called\r\n",
          "TRACE - HostFxcensusApp::run() error: could not open shared memory\r\n",
          "TRACE - could not access mediator object in shared memory\r\n",
          "TRACE - HostFxcensusApp::run() closing shared memory\r\n", "INFO  - ---------  Logfile close\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // A second run appends to the log.
    OV::TestSupport::ProgramPeer again("", std::string(OV_TEST_BIN_DIR) + "/FxcensusApp", {});
    EXPECT_EQ(again.waitExit(60'000), 0);
    const std::string appended = OV::TestSupport::readTextFile(logFile);
    // The old text must still be the start of the new one. The search below begins behind it, so
    // the "Logfile open" line can only come from the second run.
    EXPECT_EQ(appended.compare(0, log.size(), log), 0);
    EXPECT_NE(appended.find("INFO  - ---------  Logfile open\r\n", log.size()), std::string::npos);
}

// A host that ends while the scanner waits after a result: the scanner, handed to another parent, gives the wait up,
// writes 10 and ends. This process takes the orphan over (child subreaper), so it can see it end.
TEST(FxcensusProgramTests, AScannerWhoseHostEndsAfterAResultEndsToo) {
    OV::TestSupport::ScratchFolder state;
    const std::string name = "ov-fxcensus-orphan-" + std::to_string(::getpid());
    OV::TestSupport::ScopedEnvironment environment;
    environment.set("XDG_STATE_HOME", state.path().string()).set("OV_SCAN_SECTION", name);
    // Must be in force before the host ends, or the orphan would go to another process and could
    // not be waited for here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    OV::Platform::SharedMemorySection section;
    ASSERT_TRUE(section.create("/" + name, Layout::kSectionSize));
    std::uint8_t* words = section.data();
    const std::string program = std::string(OV_TEST_BIN_DIR) + "/FxcensusApp";

    std::atomic<pid_t> scanner{0};
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        // The host: starts the scanner, asks for a discovery and ends on the answer without releasing the scanner.
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(program.c_str(), "FxcensusApp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The host's status names the step that failed: 2 when the scanner never got ready, 3 when
        // no result came. _exit() keeps the forked copy from running the test process's exit
        // handlers.
        if (!OV::TestSupport::waitUntil([&] { return mediatorStateIs(words, READY_STATE); }, 60s))
            ::_exit(2);
        Testing::pushPathRequest(words, "/nothing/readme");
        writeMediatorState(words, DISCOVER_REQUEST_STATE);
        if (!OV::TestSupport::waitUntil([&] { return mediatorStateIs(words, DISCOVER_RESULT_STATE); }, 60s))
            ::_exit(3);
        ::_exit(0);
    }
    int status = -1;
    // The host is reaped here, so the wait for any child below cannot pick it up in place of the
    // scanner.
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The orphaned scanner is now this process's child.
    EXPECT_TRUE(OV::TestSupport::waitUntil(
        [&] {
            int scannerStatus = 0;
            const pid_t ended = ::waitpid(-1, &scannerStatus, WNOHANG);
            // Only status 0 counts, which shows that the scanner noticed the loss and ended on its
            // own; its watch would have ended it with 3. While it still runs, waitpid() answers 0
            // and the polling goes on.
            if (ended > 0 && WIFEXITED(scannerStatus) && WEXITSTATUS(scannerStatus) == 0)
                scanner = ended;
            return scanner != 0;
        },
        60s));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    // Read once the scanner has been reaped, so no later write of its own can change the word.
    EXPECT_EQ(mediatorState(words), EXIT_STATE);
    const std::string log = OV::TestSupport::readTextFile(state / "Orvanta" / "FxcensusApp" / "FxcensusApp.log");
    EXPECT_NE(log.find("HostFxcensusApp::run() Event Loop returned false -> entering: EXIT_STATE"), std::string::npos)
        << log;
}

} // namespace

// The scanner program against hostile plug-in files and a hostile host: each file is made in a private folder, the
// test is the host, and every scan ends within its deadline with a state word the host can read.

#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"
#include "OV/BRAKKA/HOSTING/ScanEventLoop.h"
#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"
#include "OV/GP/Registry.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "ScanHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace OV::BRAKKA::HOSTING;
using namespace std::chrono_literals;
namespace Layout = ScanSectionLayout;
using Clock = std::chrono::steady_clock;
using Testing::pushPathRequest;

// Generous for a loaded machine; a scan of these files takes milliseconds.
constexpr auto kScanDeadline = 60s;
// The scanner's peak memory for a hostile file, in kB; AddressSanitizer's shadow and quarantine add a few hundred MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakLimitKb = 600 * 1024;
#else
constexpr long kPeakLimitKb = 200 * 1024;
#endif
const std::string kProgram = std::string(OV_TEST_BIN_DIR) + "/FxcensusApp";
const std::filesystem::path kHostilePlugin = std::filesystem::path(OV_TEST_PLUGIN_DIR) / "HostilePlugin.so";

// A value of /proc/<pid>/status in kB; -1 when the process is gone.
long statusKb(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

// The test as the host of one scanner program: its section, its state folder and the scanner.
class HostileScanTests : public ::testing::Test {
protected:
    HostileScanTests() {
        m_environment.set("XDG_STATE_HOME", m_state.path().string()).set("OV_SCAN_SECTION", m_name);
        EXPECT_TRUE(m_section.create("/" + m_name, Layout::kSectionSize));
    }

    std::uint8_t* words() const { return m_section.data(); }
    std::filesystem::path folder() const { return m_files.path(); }
    std::string log() const {
        return OV::TestSupport::readTextFile(m_state.path() / "Orvanta" / "FxcensusApp" / "FxcensusApp.log");
    }

    // A copy of the hostile plug-in under the name, behaving as told.
    std::filesystem::path hostile(const std::string& behaviour, const std::string& name = "x.so") {
        m_environment.set("OV_HOSTILE_PLUGIN", behaviour);
        const auto file = folder() / name;
        std::filesystem::copy_file(kHostilePlugin, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

    // A scanner for a fresh exchange: the stack empty, the state word 0 (unless the test wrote 10 to end it first).
    void startScanner() {
        if (!mediatorStateIs(words(), EXIT_STATE) || m_scanner != nullptr) {
            writeMediatorState(words(), 0);
            const std::uint32_t empty = 0;
            std::memcpy(words() + Layout::kStackTopOffset, &empty, 4);
        }
        m_scanner = std::make_unique<OV::TestSupport::ProgramPeer>("", kProgram, std::vector<std::string>{});
    }

    // Starts the scanner and sends it a discover request for the file; answers the state word once the scanner
    // answered (8), gave up (10) or ended, and how long that took. The scanner's peak memory is kept.
    std::uint32_t discover(const std::filesystem::path& file) {
        startScanner();
        EXPECT_TRUE(OV::TestSupport::waitUntil([&] { return mediatorStateIs(words(), READY_STATE); }, kScanDeadline));
        pushPathRequest(words(), file.string());
        const auto start = Clock::now();
        writeMediatorState(words(), DISCOVER_REQUEST_STATE);
        const bool ended = OV::TestSupport::waitUntil(
            [&] {
                const long peak = statusKb(m_scanner->pid(), "VmHWM");
                m_peakKb = std::max(m_peakKb, peak);
                const std::uint32_t state = mediatorState(words());
                return state == DISCOVER_RESULT_STATE || state == EXIT_STATE || peak < 0;
            },
            kScanDeadline);
        m_took = Clock::now() - start;
        EXPECT_TRUE(ended) << "no answer within the deadline";
        return mediatorState(words());
    }

    // The answer's collection; the scanner is released and ends the exchange.
    OV::BRKCOMMON::HOSTING::PluginCollection answer() {
        std::string bytes;
        OV::BRKCOMMON::HOSTING::PluginCollection collection;
        EXPECT_TRUE(popMediatorString(words(), bytes));
        EXPECT_TRUE(readCollectionFromString(collection, bytes));
        writeMediatorState(words(), 0);
        EXPECT_TRUE(OV::TestSupport::waitUntil([&] { return mediatorStateIs(words(), READY_STATE); }, kScanDeadline));
        writeMediatorState(words(), EXIT_STATE);
        EXPECT_EQ(m_scanner->waitExit(60'000), 0);
        return collection;
    }

    int scannerExit() { return m_scanner->waitExit(60'000); }

    // The scanner's own setting of its memory limit, for the next scanner started.
    void setMemoryLimitMB(std::int32_t megabytes) {
        OV::GP::setRegistryRoot("FxcensusApp64");
        EXPECT_TRUE(OV::GP::registrySetInt(kMemoryLimitSetting, megabytes, OV::GP::kRegistryScopeUser));
        OV::GP::shutdownRegistry();
    }

    OV::Platform::Testing::SettingsTestFolder m_settings; // never the user's own settings
    OV::TestSupport::ScratchFolder m_state;
    OV::TestSupport::ScratchFolder m_files;
    OV::TestSupport::ScopedEnvironment m_environment;
    const std::string m_name = "ov-fxcensus-hostile-" + std::to_string(::getpid());
    OV::Platform::SharedMemorySection m_section;
    std::unique_ptr<OV::TestSupport::ProgramPeer> m_scanner;
    long m_peakKb = 0;
    Clock::duration m_took{};
};

// Files that are no plug-in a host can run: each is answered at once with an empty collection, and the scanner
// ends in order.
TEST_F(HostileScanTests, FilesThatAreNoPluginAreAnsweredEmpty) {
    struct Case {
        const char* what;
        std::function<std::filesystem::path()> make;
    };
    const Case cases[] = {
        {"a FIFO named x.so",
         [this] {
             const auto fifo = folder() / "fifo.so";
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         }},
        {"the first 2000 bytes of a plug-in",
         [this] {
             const auto cut = hostile("plain", "cut.so");
             std::filesystem::resize_file(cut, 2000);
             return cut;
         }},
        {"channel counts of 0x40000000 and 0x7fffffff", [this] { return hostile("wide"); }},
        {"a shell that answers only empty names", [this] { return hostile("empty-shell"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = c.make();
        ASSERT_EQ(discover(file), DISCOVER_RESULT_STATE);
        EXPECT_TRUE(answer().empty());
        EXPECT_LT(m_took, 20s);
        EXPECT_LT(m_peakKb, kPeakLimitKb) << "kB at the peak";
    }
}

TEST_F(HostileScanTests, AnEffectThatWritesPastItsNameBufferIsScanned) {
    ASSERT_EQ(discover(hostile("long-name")), DISCOVER_RESULT_STATE);
    const auto found = answer();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ((*found.begin())->name, "x");
}

// Results the section cannot hold are answered as failed: 10, and the reason on the stack and in the log; a shell that
// never ends its list is cut at its bound first.
TEST_F(HostileScanTests, ShellsTooLargeForTheSectionEndTheRequestWithAReason) {
    for (const char* behaviour : {"large-shell", "endless-shell"}) {
        SCOPED_TRACE(behaviour);
        ASSERT_EQ(discover(hostile(behaviour)), EXIT_STATE);
        EXPECT_EQ(scannerExit(), 0);
        std::string reason;
        ASSERT_TRUE(popMediatorString(words(), reason)) << "the host is told why";
        EXPECT_THAT(reason, ::testing::MatchesRegex("the result of [0-9]+ bytes does not fit the shared memory"));
        EXPECT_EQ(mediatorStackTop(words()), 0u);
        std::printf("[ figure ] %s: answered 10 after %lld ms, scanner peak %ld kB\n", behaviour,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(m_took).count()),
                    m_peakKb);
        EXPECT_LT(m_took, 20s);
        EXPECT_LT(m_peakKb, kPeakLimitKb) << "kB at the peak";
        EXPECT_NE(log().find("does not fit the shared memory: the request fails"), std::string::npos) << log();
    }
}

// A plug-in that takes more memory than the scanner's limit allows fails its request as a crash does, with the reason:
// 10 and the reason on the stack, the scanner ended with status 5, its peak near the limit, not at the plug-in's
// want.
TEST_F(HostileScanTests, APluginPastTheMemoryLimitFailsItsRequestWithTheReason) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory counts against the limit: the scanner runs without one here";
#endif
    setMemoryLimitMB(256);
    m_environment.set("OV_HOSTILE_PLUGIN_HOG_MB", "1024");
    ASSERT_EQ(discover(hostile("hog")), EXIT_STATE);
    EXPECT_EQ(scannerExit(), 5);
    std::string reason;
    ASSERT_TRUE(popMediatorString(words(), reason)) << "the host is told why";
    EXPECT_EQ(reason, "the plug-in passed the scanner's memory limit of 256 MB");
    std::printf("[ figure ] a plug-in taking 1024 MB under a 256 MB limit: answered 10 after %lld ms, scanner peak "
                "%ld kB\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(m_took).count()),
                m_peakKb);
    EXPECT_LT(m_peakKb, 300 * 1024) << "kB at the peak";

    // The default limit leaves room for a plug-in that takes what a real one does.
    setMemoryLimitMB(kDefaultMemoryLimitMB);
    m_environment.set("OV_HOSTILE_PLUGIN_HOG_MB", "256");
    ASSERT_EQ(discover(hostile("hog")), DISCOVER_RESULT_STATE);
    EXPECT_EQ(answer().size(), 1u);
}

// A plug-in that ends the process leaves the request in the state word: the host tells it from a finished exchange,
// which ends in 10.
TEST_F(HostileScanTests, APluginThatEndsTheProcessLeavesTheRequestInTheStateWord) {
    discover(hostile("exit"));
    EXPECT_EQ(scannerExit(), 0);
    EXPECT_EQ(mediatorState(words()), DISCOVER_REQUEST_STATE);
}

// A host that shrinks its section while the scanner waits: the scanner ends without touching the lost pages.
TEST_F(HostileScanTests, ASectionTheHostShrinksEndsTheScannerInOrder) {
    startScanner();
    ASSERT_TRUE(OV::TestSupport::waitUntil([&] { return mediatorStateIs(words(), READY_STATE); }, kScanDeadline));
    const int fd = ::shm_open(("/" + m_name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0); // the state word stays; the stack top is gone
    ::close(fd);
    EXPECT_EQ(scannerExit(), 0) << "128 stands for a signal";
    EXPECT_NE(log().find("the host shrank the shared memory"), std::string::npos) << log();
}

// The host ends while a plug-in holds the scanner in its entry point: the scanner is gone within a second. This
// process takes the orphan over (child subreaper), so it sees it end.
TEST_F(HostileScanTests, AScannerWhoseHostEndsWhileAPluginLoopsIsGoneWithinASecond) {
    const auto file = hostile("loop");
    const auto entered = folder() / "entered";
    m_environment.set("OV_HOSTILE_PLUGIN_ENTERED", entered.string());
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int scannerPid[2];
    ASSERT_EQ(::pipe(scannerPid), 0);
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(kProgram.c_str(), "FxcensusApp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        (void)!::write(scannerPid[1], &child, sizeof child);
        if (!OV::TestSupport::waitUntil([&] { return mediatorStateIs(words(), READY_STATE); }, 60s))
            ::_exit(2);
        pushPathRequest(words(), file.string());
        writeMediatorState(words(), DISCOVER_REQUEST_STATE);
        // The host ends once the plug-in holds the scanner in its entry point.
        ::_exit(OV::TestSupport::waitUntil([&] { return std::filesystem::exists(entered); }, 60s) ? 0 : 3);
    }
    ::close(scannerPid[1]);
    pid_t scanner = 0;
    ASSERT_EQ(::read(scannerPid[0], &scanner, sizeof scanner), ssize_t(sizeof scanner));
    ::close(scannerPid[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    const auto hostEnded = Clock::now();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int scannerStatus = 0;
    EXPECT_TRUE(
        OV::TestSupport::waitUntil([&] { return ::waitpid(scanner, &scannerStatus, WNOHANG) == scanner; }, 10s));
    const auto gone = Clock::now() - hostEnded;
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_LT(gone, 1s);
    EXPECT_TRUE(WIFEXITED(scannerStatus) && WEXITSTATUS(scannerStatus) != 0) << "ended by its watch, status 3";
    if (::waitpid(scanner, nullptr, WNOHANG) == 0) {
        ::kill(scanner, SIGKILL);
        ::waitpid(scanner, nullptr, 0);
    }
}

// A plug-in whose work passes the request's time limit: the expiry runs while the plug-in still holds the scanner's
// thread (the program writes 10 there and ends itself), and the request ends without an answer.
TEST_F(HostileScanTests, APluginPastTheRequestTimeLimitFailsItsRequest) {
    const auto file = hostile("slow");
    std::atomic<bool> expired{false};
    std::atomic<bool> pluginReturned{false};
    MediatorPolling polling;
    polling.poll = 100us;
    polling.hostAlive = [] { return true; };
    polling.requestTimeLimit = 200ms;
    polling.requestTimedOut = [&] {
        expired = true;
        EXPECT_FALSE(pluginReturned.load()) << "the expiry came while the plug-in ran";
        writeMediatorState(words(), EXIT_STATE);
    };
    std::thread host([&] {
        OV::TestSupport::waitUntil([&] { return mediatorStateIs(words(), READY_STATE); }, kScanDeadline);
        pushPathRequest(words(), file.string());
        writeMediatorState(words(), DISCOVER_REQUEST_STATE);
    });
    ScanEventLoop loop(words(), polling);
    const auto start = Clock::now();
    EXPECT_FALSE(loop.runScanEventLoop());
    pluginReturned = true;
    host.join();
    EXPECT_TRUE(expired.load());
    EXPECT_GE(Clock::now() - start, 1s) << "the loop waited for the plug-in to give its thread back";
    EXPECT_EQ(mediatorState(words()), EXIT_STATE);
    EXPECT_EQ(mediatorStackTop(words()), 0u) << "no answer was pushed";
}

// A link planted at the log's name: the scanner neither follows it nor writes to its target.
TEST_F(HostileScanTests, TheLogIsNeverWrittenThroughALinkAtItsName) {
    const auto logFolder = m_state.path() / "Orvanta" / "FxcensusApp";
    std::filesystem::create_directories(logFolder);
    std::filesystem::permissions(logFolder, std::filesystem::perms::owner_all);
    const auto target = folder() / "elsewhere.txt";
    { std::ofstream(target) << "kept\n"; }
    std::filesystem::create_symlink(target, logFolder / "FxcensusApp.log");
    writeMediatorState(words(), EXIT_STATE); // the host ends the exchange before it starts
    startScanner();
    EXPECT_EQ(scannerExit(), 0);
    EXPECT_EQ(OV::TestSupport::readTextFile(target), "kept\n");
    EXPECT_TRUE(std::filesystem::is_symlink(logFolder / "FxcensusApp.log"));
}

// A link planted at a folder on the way to the log (the log's own, or the maker's above it): the scanner runs without
// its log and writes nothing into the link's target.
TEST_F(HostileScanTests, TheLogIsNeverWrittenThroughALinkedFolder) {
    for (const char* linked : {"Orvanta/FxcensusApp", "Orvanta"}) {
        SCOPED_TRACE(linked);
        std::filesystem::remove_all(m_state.path() / "Orvanta");
        const auto link = m_state.path() / linked;
        std::filesystem::create_directories(link.parent_path());
        const auto target = folder() / "elsewhere";
        std::filesystem::remove_all(target);
        std::filesystem::create_directories(target / "FxcensusApp");
        std::filesystem::create_directory_symlink(target, link);
        m_scanner.reset();
        writeMediatorState(words(), EXIT_STATE); // the host ends the exchange before it starts
        startScanner();
        EXPECT_EQ(scannerExit(), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " was written through the link";
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

} // namespace

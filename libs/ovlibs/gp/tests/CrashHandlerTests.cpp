/*
 * Runs a separate helper program that crashes on purpose, then checks how it ended, what it wrote
 * to standard error and which files it left. runHelper gives the helper its own environment and
 * home, and returns its signal, output and announced thread ids. The tests use those ids to match
 * the thread recorded in the dump, which MinidumpReader decodes from raw offsets. The last tests
 * call the crash handler's functions directly, and those that install it do so in a child process.
 * Each test works in its own scratch folder, so file counts start from zero.
 */
#include "OV/GP/CrashHandler.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace OV::GP {
namespace {

namespace fs = std::filesystem;
using TestSupport::readTextFile;
using TestSupport::ScratchFolder;

const std::string kHelper = std::string(OV_TEST_BIN_DIR) + "/ovgp_crash_helper";

// When the helper could not be started this keeps its defaults: signal 0, empty texts and no
// workers. Tests therefore check the number of workers before they index the list.
struct HelperRun {
    int signal = 0; // the signal that ended it; 0 when it exited
    std::string output;
    std::string errors;
    std::vector<long> workers; // thread ids it announced
};

// Runs the crash helper with its state folder (and so its crash folder) inside `home`, message boxes on standard
// error, and the C locale.
HelperRun runHelper(const fs::path& home, const std::string& scenario, uint32_t mode, const std::string& name,
                    const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> environment;
    // Splits at the first '=', so a value may hold more of them: "A=b=c" gives the key "A" and the
    // value "b=c". An entry without '=' is dropped. The map keeps one value per name, so the
    // assignments below replace inherited values instead of adding duplicates.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Inherited settings for the display and the message box answer must not reach the helper, or
    // its behaviour would depend on the session the tests run in.
    environment.erase("DISPLAY");
    environment.erase("OV_MESSAGEBOX_ANSWER");
    environment["OV_MESSAGEBOX"] = "stderr";
    // crashLogFolder builds its path from the same "state" folder, so the two must change
    // together.
    environment["XDG_STATE_HOME"] = (home / "state").string();
    environment["HOME"] = home.string();
    // LC_ALL overrides the other locale variables. isDumpName relies on the date layout of this
    // locale.
    environment["LC_ALL"] = "C";
    // Under the address or thread sanitizer, faults go on to the system as they do in a normal build.
    const std::string systemHandlesFaults =
        "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
    environment["ASAN_OPTIONS"] = systemHandlesFaults;
    environment["TSAN_OPTIONS"] = systemHandlesFaults;
    // Applied last, so a test can replace any value set above, as the one that hides gcore does
    // with PATH.
    for (const auto& [key, value] : extra)
        environment[key] = value;
    std::vector<std::string> entries;
    for (const auto& [key, value] : environment)
        entries.push_back(key + "=" + value);
    // The pointers are taken after the list of strings is complete. Had they been taken while it
    // was still growing, a reallocation could have left them dangling. The strings must also stay
    // alive until posix_spawn has returned.
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string modeText = std::to_string(mode);
    // The program's own path is the first argument, which gives the helper the argc of 4 that it
    // insists on; with any other count it returns 2 without crashing.
    std::vector<std::string> arguments = {kHelper, scenario, modeText, name};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The output goes to files, not pipes, so the helper cannot block on a full pipe while this
    // process only waits for it. They lie outside the crash folder and so do not count as dumps.
    const fs::path outFile = home / "helper.out";
    const fs::path errFile = home / "helper.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    // The helper is started by its path without a search, so a test that replaces PATH does not
    // stop it from starting. posix_spawn returns the error number itself, which is why strerror
    // gets that result and not errno.
    const int error = posix_spawn(&child, kHelper.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    HelperRun run;
    if (error != 0) {
        ADD_FAILURE() << "could not start " << kHelper << ": " << std::strerror(error);
        return run;
    }
    int status = 0;
    // A signal arriving in this process can interrupt the wait; only that case is retried, and any
    // other error ends the loop.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.output = readTextFile(outFile);
    run.errors = readTextFile(errFile);
    std::istringstream lines(run.output);
    std::string word;
    long id = 0;
    // Reads pairs of a word and a number, so "worker 4711" adds 4711. Reading stops at the first
    // pair that does not parse.
    while (lines >> word >> id)
        if (word == "worker")
            run.workers.push_back(id);
    return run;
}

// A '/' in the name makes a further folder level here: "a/b" gives "crashes/a/b/Crashlogs".
fs::path crashLogFolder(const fs::path& home, const std::string& name) {
    return home / "state" / "Orvanta" / "crashes" / name / "Crashlogs";
}

// A missing folder gives an empty list, so tests that expect no dump need not care whether the
// folder was made. Directory iteration has no defined order; sorting puts "-full" before "-mini"
// for names that are otherwise equal.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// True for "<base> - 12_15_26 15_34_26<ending>": the C locale's date and the time, with '/' and ':' replaced.
bool isDumpName(const std::string& file, const std::string& base, const std::string& ending) {
    const std::string shape = "00_00_00 00_00_00";
    const std::string prefix = base + " - ";
    // The exact length is checked first, which keeps the index in the loop below within the name.
    // For "Assignery" and "-mini.ovcrash" it is 12 + 17 + 13 = 42 characters.
    if (file.size() != prefix.size() + shape.size() + ending.size() || !file.starts_with(prefix) ||
        !file.ends_with(ending))
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = file[prefix.size() + i];
        // A '0' in the shape accepts any digit, and other characters must match exactly. Ranges
        // are not checked, so a month of 99 would pass.
        if (shape[i] == '0' ? (c < '0' || c > '9') : c != shape[i])
            return false;
    }
    return true;
}

// A core of a process under the address or thread sanitizer holds its terabytes of shadow mappings.
bool fullDumpsPractical() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

// Begins with a space because the application name comes directly before it. Counting this text
// counts the messages shown.
const char* const kMessageStart = " has encountered a major problem and has been terminated.";

// Reads a minidump by the offsets the format defines, independently of the writer's own declarations.
class MinidumpReader {
public:
    explicit MinidumpReader(std::string bytes) : m_bytes(std::move(bytes)) {}

    // Copies the bytes because values in the file need not be aligned for their type. A read past
    // the end records a test failure and gives zero, so decoding goes on without touching memory
    // outside the buffer.
    template <typename T> T at(uint64_t offset) const {
        T value{};
        if (offset + sizeof(T) <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + offset, sizeof(T));
        else
            ADD_FAILURE() << "read past the end at " << offset;
        return value;
    }

    bool validHeader() const {
        // The size test comes first so that a short or empty file gives false instead of failures
        // from at(). The signature is the bytes "MDMP" read as a little-endian number. Only the
        // low half of the version word is compared, as the high half is left to the writer.
        return m_bytes.size() >= 32 && at<uint32_t>(0) == 0x504d444d && (at<uint32_t>(4) & 0xffff) == 0xa793;
    }

    // Stream type -> (size, offset).
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> streams() const {
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> found;
        const uint32_t count = at<uint32_t>(8);
        const uint32_t directory = at<uint32_t>(12);
        for (uint32_t i = 0; i < count; ++i) {
            // Directory entries are 12 bytes: type, size, offset. With the directory at 32, entry
            // 2 starts at 32 + 24 = 56. The index is widened to 64 bits so that a corrupt count
            // cannot wrap the offset round to a valid one.
            const uint64_t entry = directory + uint64_t(i) * 12;
            const uint32_t size = at<uint32_t>(entry + 4);
            const uint32_t rva = at<uint32_t>(entry + 8);
            // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions
            // that return void. If a type occurs twice, the later entry replaces the earlier one.
            EXPECT_LE(uint64_t(rva) + size, m_bytes.size()) << "stream " << at<uint32_t>(entry);
            found[at<uint32_t>(entry)] = {size, rva};
        }
        return found;
    }

    std::string utf8String(uint32_t rva) const {
        // The length counts bytes, not characters, and the UTF-16 units follow it directly. A
        // length of 10 therefore means five units, starting at rva + 4.
        const uint32_t length = at<uint32_t>(rva);
        std::string text;
        for (uint32_t i = 0; i < length / 2; ++i) {
            const auto unit = at<uint16_t>(rva + 4 + uint64_t(i) * 2);
            // Only ASCII is converted; each other unit becomes '?', so a surrogate pair gives two.
            // That is enough for the plain names the tests search for.
            if (unit < 0x80)
                text.push_back(char(unit));
            else
                text.push_back('?');
        }
        return text;
    }

    std::vector<std::string> moduleNames() const {
        std::vector<std::string> names;
        // Throws std::out_of_range when the dump has no module list.
        const uint32_t list = streams().at(4).second;
        const uint32_t count = at<uint32_t>(list);
        for (uint32_t i = 0; i < count; ++i)
            names.push_back(utf8String(at<uint32_t>(list + 4 + uint64_t(i) * 108 + 20)));
        return names;
    }

private:
    std::string m_bytes;
};

// The checks every crash minidump passes: the streams, the faulting thread with its registers and stack, and the
// modules naming the program.
void expectCrashMinidump(const fs::path& file, int signal, long faultingThread) {
    const MinidumpReader dump(readTextFile(file));
    ASSERT_TRUE(dump.validHeader());
    const auto streams = dump.streams();
    // The later lookups with at() would throw for a missing stream, so this must stop the function
    // first. A fatal failure returns from this function only, and the calling test goes on.
    for (uint32_t type : {3u, 4u, 5u, 6u, 7u})
        ASSERT_EQ(streams.count(type), 1u) << "stream type " << type;

    const uint32_t system = streams.at(7).second;
    EXPECT_EQ(dump.at<uint16_t>(system), 9) << "x86-64";
    EXPECT_EQ(dump.at<uint32_t>(system + 20), 0x8201u) << "Linux";
    EXPECT_NE(dump.utf8String(dump.at<uint32_t>(system + 24)).find("Linux"), std::string::npos);

    const uint32_t exception = streams.at(6).second;
    EXPECT_EQ(dump.at<uint32_t>(exception), uint32_t(faultingThread));
    EXPECT_EQ(dump.at<uint32_t>(exception + 8), uint32_t(signal));
    if (signal == SIGSEGV) {
        // The helper writes through the pointer 0x10, so that address must be the one recorded. An
        // abort has no such address, hence the condition.
        EXPECT_EQ(dump.at<uint64_t>(exception + 48), 0x10u) << "the faulting address";
    }
    const uint32_t context = dump.at<uint32_t>(exception + 164);
    // The registers are read at fixed offsets within the context, which hold only for the x86-64
    // layout of 1232 bytes.
    ASSERT_EQ(dump.at<uint32_t>(exception + 160), 1232u);
    const auto rsp = dump.at<uint64_t>(context + 152);
    const auto rip = dump.at<uint64_t>(context + 248);
    EXPECT_NE(rip, 0u);
    // The address stored in the exception record must agree with the instruction pointer in the
    // saved registers.
    EXPECT_EQ(dump.at<uint64_t>(exception + 24), rip);

    const uint32_t threads = streams.at(3).second;
    const uint32_t threadCount = dump.at<uint32_t>(threads);
    EXPECT_GE(threadCount, 2u) << "the main thread and the worker";
    bool found = false;
    for (uint32_t i = 0; i < threadCount; ++i) {
        const uint64_t thread = threads + 4 + uint64_t(i) * 48;
        // Thread records are 48 bytes long and follow the 4-byte count. Only the faulting thread
        // is examined further, wherever it stands in the list.
        if (dump.at<uint32_t>(thread) != uint32_t(faultingThread))
            continue;
        found = true;
        // The thread list and the exception must refer to the same saved registers, not to two
        // copies that could differ.
        EXPECT_EQ(dump.at<uint32_t>(thread + 44), context);
        const auto stackStart = dump.at<uint64_t>(thread + 24);
        const auto stackSize = dump.at<uint32_t>(thread + 32);
        EXPECT_LE(stackStart, rsp);
        // The stack range includes its start but not its end. A stack pointer equal to start +
        // size would mean that the bytes it points to were not saved.
        EXPECT_GT(stackStart + stackSize, rsp);
    }
    EXPECT_TRUE(found) << "the faulting thread is in the thread list";

    const uint32_t memory = streams.at(5).second;
    ASSERT_EQ(dump.at<uint32_t>(memory), 1u);
    EXPECT_LE(dump.at<uint64_t>(memory + 4), rsp);

    const auto modules = dump.moduleNames();
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                            [](const std::string& name) { return name.ends_with("/ovgp_crash_helper"); }));
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                            [](const std::string& name) { return name.find("libc.so") != std::string::npos; }));
}

TEST(CrashHandlerTest, AWorkerThreadFaultLeavesOneDumpAndOneMessage) {
    ScratchFolder home;
    const HelperRun run = runHelper(home.path(), "worker", kCrashDumpMini, "Assignery");
    EXPECT_EQ(run.signal, SIGSEGV) << "the process still ends by its fault";
    ASSERT_EQ(run.workers.size(), 1u);

    const fs::path folder = crashLogFolder(home.path(), "Assignery");
    const auto files = filesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isDumpName(files[0], "Assignery", "-mini.ovcrash")) << files[0];
    // Both permission checks compare for equality, so any access for the group or others fails the
    // test, not just a lack of access for the owner.
    EXPECT_EQ(fs::status(folder / files[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

    EXPECT_EQ(occurrences(run.errors, kMessageStart), 1u) << run.errors;
    EXPECT_NE(run.errors.find("[Assignery]\nAssignery has encountered"), std::string::npos) << run.errors;
    // The message must hold the full path of the file that was really written, on a line of its
    // own between blank lines.
    EXPECT_NE(run.errors.find("\n\n" + (folder / files[0]).string() + "\n\n"), std::string::npos) << run.errors;
    expectCrashMinidump(folder / files[0], SIGSEGV, run.workers[0]);
}

TEST(CrashHandlerTest, ADumpTheDiskHasNoRoomForLeavesNoFileToBeTakenForADump) {
    ScratchFolder home;
    // The helper ignores SIGXFSZ, so a write past its file size limit fails with an error instead
    // of ending the process. That is why SIGSEGV is still the expected signal.
    const HelperRun run = runHelper(home.path(), "full-disk", kCrashDumpMini, "Assignery");
    EXPECT_EQ(run.signal, SIGSEGV) << "the process still ends by its fault";
    const fs::path folder = crashLogFolder(home.path(), "Assignery");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{}) << "neither a torn dump nor its partial file";
}

TEST(CrashHandlerTest, TwoThreadsFaultingAtOnceLeaveOneDump) {
    // Which thread gets in first varies from run to run, so several rounds give a race more
    // chances to show. The helper's barrier lets both threads go together.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchFolder home;
        const HelperRun run = runHelper(home.path(), "two-workers", kCrashDumpMini, "Twice");
        EXPECT_EQ(run.signal, SIGSEGV);
        ASSERT_EQ(run.workers.size(), 2u);
        const fs::path folder = crashLogFolder(home.path(), "Twice");
        const auto files = filesIn(folder);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(occurrences(run.errors, kMessageStart), 1u) << run.errors;
        // The dump is whole, and names one of the two faulting threads.
        const MinidumpReader dump(readTextFile(folder / files[0]));
        ASSERT_TRUE(dump.validHeader());
        // Either thread may have won, so its id is taken from the start of the exception stream
        // and then used for the common checks.
        const auto thread = long(dump.at<uint32_t>(dump.streams().at(6).second));
        EXPECT_TRUE(thread == run.workers[0] || thread == run.workers[1]);
        expectCrashMinidump(folder / files[0], SIGSEGV, thread);
    }
}

TEST(CrashHandlerTest, AnEscapedExceptionLeavesADump) {
    ScratchFolder home;
    const HelperRun run = runHelper(home.path(), "terminate", kCrashDumpMini, "Thrower");
    // An exception that escapes a thread ends in std::terminate, which aborts by default, so the
    // signal is SIGABRT and not SIGSEGV.
    EXPECT_EQ(run.signal, SIGABRT);
    ASSERT_EQ(run.workers.size(), 1u);
    const auto files = filesIn(crashLogFolder(home.path(), "Thrower"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(occurrences(run.errors, kMessageStart), 1u);
    expectCrashMinidump(crashLogFolder(home.path(), "Thrower") / files[0], SIGABRT, run.workers[0]);
}

TEST(CrashHandlerTest, NoDumpAndNoMessageWithoutAnArmedHandler) {
    // "disabled" installs the handler and turns it off again, while "none" never installs it. Both
    // must end like a plain crash.
    for (const char* scenario : {"disabled", "none"}) {
        SCOPED_TRACE(scenario);
        ScratchFolder home;
        const HelperRun run = runHelper(home.path(), scenario, kCrashDumpMini, "Quiet");
        EXPECT_EQ(run.signal, SIGSEGV);
        EXPECT_TRUE(filesIn(crashLogFolder(home.path(), "Quiet")).empty());
        EXPECT_EQ(occurrences(run.errors, kMessageStart), 0u);
    }
}

TEST(CrashHandlerTest, DumpModesDecideTheFilesAndTheNamedOne) {
    // This looks in the PATH of the test process. Cases that hide gcore change only the helper's
    // PATH, pointing it at an empty folder.
    if (system("command -v gcore >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gcore (gdb) is not installed";
    if (!fullDumpsPractical())
        GTEST_SKIP() << "no full dumps under the address or thread sanitizer";
    ScratchFolder emptyPath;
    struct Case {
        uint32_t mode;
        bool hideGcore;
        // The endings must be listed in sorted order, because they are compared by index with the
        // sorted result of filesIn. `named` is the ending the message must show, even when that
        // file could not be written, as in the last case.
        std::vector<std::string> endings;
        std::string named;
    };
    const Case cases[] = {
        {kCrashDumpFull, false, {"-full.ovcrash"}, "-full.ovcrash"},
        {kCrashDumpMini | kCrashDumpFull, false, {"-full.ovcrash", "-mini.ovcrash"}, "-mini.ovcrash"},
        // Without gcore the full dump fails; the mini dump the message names is written all the same.
        {kCrashDumpMini | kCrashDumpFull, true, {"-mini.ovcrash"}, "-mini.ovcrash"},
        {kCrashDumpFull, true, {}, "-full.ovcrash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.hideGcore ? " without gcore" : ""));
        ScratchFolder home;
        std::map<std::string, std::string> extra;
        if (c.hideGcore)
            extra["PATH"] = emptyPath.path().string();
        const HelperRun run = runHelper(home.path(), "worker", c.mode, "Modes", extra);
        EXPECT_EQ(run.signal, SIGSEGV);
        const fs::path folder = crashLogFolder(home.path(), "Modes");
        const auto files = filesIn(folder);
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(files.size(), c.endings.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_TRUE(files[i].ends_with(c.endings[i])) << files[i];
            EXPECT_EQ(fs::status(folder / files[i]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        }
        EXPECT_EQ(occurrences(run.errors, kMessageStart), 1u);
        // Including the text that follows the path ties the ending to the named file, so the same
        // ending elsewhere in the output does not count.
        const std::size_t named = run.errors.find(c.named + "\n\nPlease provide");
        EXPECT_NE(named, std::string::npos) << run.errors;
    }
}

TEST(CrashHandlerTest, TheDebuggerOpensAFullDump) {
    if (system("command -v gcore >/dev/null 2>&1 && command -v gdb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdb is not installed";
    if (!fullDumpsPractical())
        GTEST_SKIP() << "no full dumps under the address or thread sanitizer";
    ScratchFolder home;
    const HelperRun run = runHelper(home.path(), "worker", kCrashDumpFull, "Full");
    ASSERT_EQ(run.workers.size(), 1u);
    const fs::path folder = crashLogFolder(home.path(), "Full");
    const auto files = filesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    const fs::path report = home / "gdb.out";
    // The quotes are needed because dump names contain spaces. -nx keeps personal gdb settings
    // from changing the output, and -batch makes gdb exit after the command.
    const std::string command = "gdb -nx -batch -ex 'info threads' '" + kHelper + "' '" + (folder / files[0]).string() +
                                "' >'" + report.string() + "' 2>&1";
    EXPECT_EQ(system(command.c_str()), 0);
    const std::string output = readTextFile(report);
    EXPECT_NE(output.find("Core was generated by"), std::string::npos) << output;
    // gdb shows the kernel's thread id as the LWP number, the same id the helper got from gettid
    // and printed.
    EXPECT_NE(output.find("LWP " + std::to_string(run.workers[0])), std::string::npos) << output;
}

// Install-time preparation, checked in a child process so that this process keeps its own signal handling.
TEST(CrashHandlerTest, InstallPreparesNamesFolderAndMessage) {
    ScratchFolder home;
    TestSupport::ScopedEnvironment environment;
    environment.set("XDG_STATE_HOME", (home / "state").string()).set("LC_ALL", "C");
    EXPECT_TRUE(TestSupport::runInChild([&home] {
        // The results are gathered in one bool because an expectation that failed in the child
        // would not be recorded in this process. After the first failure the && chains skip the
        // checks that follow.
        bool ok = preparedCrashDumpPath(kMiniDumpKindMini).empty();
        ok = ok && installCrashHandler("Ed:it/or", kCrashDumpMini);
        // In the folder path the '/' of the name separates two levels and the ':' stays, while in
        // the file name both become '_'.
        const fs::path folder = home / "state" / "Orvanta" / "crashes" / "Ed:it" / "or" / "Crashlogs";
        const std::string mini = preparedCrashDumpPath(kMiniDumpKindMini);
        const std::string full = preparedCrashDumpPath(kMiniDumpKindFull);
        ok = ok && fs::path(mini).parent_path() == folder && fs::is_directory(folder);
        ok = ok && isDumpName(fs::path(mini).filename().string(), "Ed_it_or", "-mini.ovcrash");
        // 13 is the length of "-mini.ovcrash". Both paths must be equal up to the ending, and so
        // carry the same time.
        ok = ok && full == mini.substr(0, mini.size() - 13) + "-full.ovcrash";
        ok = ok && preparedCrashMessage() ==
                       "Ed:it/or has encountered a major problem and has been terminated.\n\nA crashlog file has been "
                       "created at the following location:\n\n" +
                           mini +
                           "\n\nPlease provide this crashlog to the Orvanta technical support.\n\nThank you for your "
                           "cooperation!";

        // Installing again keeps the first preparation; after turning it off, a new one is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        ok = ok && installCrashHandler("Other", kCrashDumpFull) && preparedCrashDumpPath(kMiniDumpKindMini) == mini;
        // Turning the handler off returns the state it had before, so the first call reports armed
        // and the second disabled. && guarantees that order.
        ok = ok && disableCrashHandler() == CrashHandlerArmed && disableCrashHandler() == CrashHandlerDisabled;
        ok = ok && installCrashHandler("Ed:it/or", kCrashDumpFull);
        const std::string again = preparedCrashDumpPath(kMiniDumpKindFull);
        ok = ok && again != full && fs::path(again).parent_path() == folder;
        // Mode 2 alone names the full dump.
        ok = ok && preparedCrashMessage().find("\n\n" + again + "\n\n") != std::string::npos;
        disableCrashHandler();
        return ok;
    }));
}

TEST(CrashHandlerTest, InstallFailsWhenTheFolderCannotBeMade) {
    ScratchFolder home;
    // A plain file takes the place of the application's folder, so creating "Crashlogs" below it
    // must fail.
    TestSupport::writeTextFile(home / "state" / "Orvanta" / "crashes" / "Blocked", "a file where a folder belongs");
    TestSupport::ScopedEnvironment environment;
    environment.set("XDG_STATE_HOME", (home / "state").string());
    EXPECT_TRUE(TestSupport::runInChild([] {
        try {
            installCrashHandler("Blocked", kCrashDumpMini);
        } catch (const fs::filesystem_error&) {
            // A failed installation must leave no prepared path behind.
            return preparedCrashDumpPath(kMiniDumpKindMini).empty();
        }
        return false;
    }));
}

TEST(CrashHandlerTest, TheDumpCallbackTakesModulesAndThreadsOnly) {
    // Goes past both ends of the accepted range 0 to 4, so that a limit moved by one would be
    // noticed.
    for (int kind = -1; kind <= 8; ++kind)
        EXPECT_EQ(miniDumpCallback(kind), kind >= 0 && kind <= 4) << "callback kind " << kind;
}

TEST(CrashHandlerTest, WriteMiniDumpOnRequest) {
    ScratchFolder folder;
    const fs::path file = folder / "request-mini.ovcrash";
    // The null third argument means there is no exception to record, so the exception stream must
    // be absent below. The dump is of the running test program itself, as the module check shows.
    ASSERT_TRUE(writeMiniDump(file.string(), kMiniDumpKindMini, nullptr));
    const MinidumpReader dump(readTextFile(file));
    ASSERT_TRUE(dump.validHeader());
    const auto streams = dump.streams();
    EXPECT_EQ(streams.count(6), 0u) << "no exception without one";
    EXPECT_EQ(streams.count(3), 1u);
    EXPECT_EQ(dump.at<uint64_t>(24), 0x50u) << "the dump type flags";
    const auto modules = dump.moduleNames();
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                            [](const std::string& name) { return name.ends_with("/ovgp_tests"); }));

    // The missing parent folder is not created; the call reports failure instead. An unknown kind
    // is refused as well, and must not leave an empty file behind.
    EXPECT_FALSE(writeMiniDump((folder / "missing" / "x.ovcrash").string(), kMiniDumpKindMini, nullptr));
    EXPECT_FALSE(writeMiniDump((folder / "kind3.ovcrash").string(), 3, nullptr));
    EXPECT_FALSE(fs::exists(folder / "kind3.ovcrash"));
    // The link's target does not exist. Opening through the link would create it, so the check
    // that it is still absent shows that nothing was written there.
    fs::create_symlink(folder / "target", folder / "link.ovcrash");
    EXPECT_FALSE(writeMiniDump((folder / "link.ovcrash").string(), kMiniDumpKindMini, nullptr))
        << "a link planted under the dump's name is not followed";
    EXPECT_FALSE(fs::exists(folder / "target"));
}

} // namespace
} // namespace OV::GP

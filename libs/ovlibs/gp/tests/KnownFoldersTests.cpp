/*
 * Checks folder lookup, private folders and files, file locks, the module handle and thread
 * settings against the real Linux system. The fixture points the environment variables that name
 * folders into a scratch folder, so expected paths are known and the user's own folders stay out
 * of it. Steps that would change the identity, name or priority of the running test are done in a
 * child process or a short-lived thread. The lock test opens one file twice, which lets a single
 * process play both holder and competitor.
 */
#include "OV/GP/FileLocks.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/ThreadControl.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using OV::TestSupport::runInChild;
using OV::TestSupport::ScopedEnvironment;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

// A user with a home, a configured desktop folder and moved shared folders.
class KnownFoldersTest : public testing::Test {
protected:
    // The desktop folder is the one entry in user-dirs.dirs; documents, music and pictures are
    // left out so that their defaults below the home folder are tested too.
    void SetUp() override {
        fs::create_directories(home());
        writeTextFile(m_scratch / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        m_environment.set("HOME", home().string())
            .set("XDG_CONFIG_HOME", (m_scratch / "config").string())
            .set("XDG_STATE_HOME", (m_scratch / "state").string())
            .set("OV_PROGRAMDATA_DIR", (m_scratch / "programdata").string())
            .set("OV_PUBLIC_DOCUMENTS_DIR", (m_scratch / "public").string())
            .set("OV_COMMONFILES_DIR", (m_scratch / "common").string());
    }
    fs::path home() const { return m_scratch / "home"; }

    // Declared before m_environment and so destroyed after it: the variables hold paths inside
    // this folder.
    ScratchFolder m_scratch;
    ScopedEnvironment m_environment;
};

TEST_F(KnownFoldersTest, FoldersWithAndWithoutVendorElement) {
    struct Case {
        const char* name;
        // The folder functions share one signature, so a plain pointer lets the table call them in
        // turn.
        fs::path (*folder)();
        fs::path expected;
    };
    const Case cases[] = {
        {"desktop", OV::GP::desktopFolder, home() / "Schreibtisch"},
        {"documents", OV::GP::documentsFolder, home() / "Documents"},
        {"music", OV::GP::musicFolder, home() / "Music"},
        {"pictures", OV::GP::picturesFolder, home() / "Pictures"},
        {"common files", OV::GP::commonFilesFolder, m_scratch / "common"},
        {"vendor documents", OV::GP::knownFolderDocuments, home() / "Documents" / "Orvanta"},
        {"vendor program data", OV::GP::knownFolderProgramData, m_scratch / "programdata" / "Orvanta"},
        {"vendor public documents", OV::GP::knownFolderPublicDocuments, m_scratch / "public" / "Orvanta"},
        {"vendor common files", OV::GP::knownFolderCommonProgramFiles, m_scratch / "common" / "Orvanta"},
        {"home", OV::GP::homeFolder, home()},
    };
    // The functions are called here and not while the table is built, so the name can label a
    // failure.
    for (const auto& [name, folder, expected] : cases)
        EXPECT_EQ(folder(), expected) << name;
    EXPECT_EQ(OV::GP::knownFolderProgramData().filename(), "Orvanta");
    EXPECT_EQ(OV::GP::knownFolderPath(OV::GP::KnownFolderId::Profile), home());
    EXPECT_FALSE(fs::exists(home() / "Documents")) << "folders are named, not created";
}

TEST_F(KnownFoldersTest, TempFolderFromTmpdir) {
    m_environment.set("TMPDIR", m_scratch.path().string());
    EXPECT_EQ(OV::GP::tempFolder(), m_scratch.path());
    // "gone" is never created; a TMPDIR that names no existing folder gives way to /tmp.
    m_environment.set("TMPDIR", (m_scratch / "gone").string());
    EXPECT_EQ(OV::GP::tempFolder(), fs::path("/tmp"));
}

TEST_F(KnownFoldersTest, UserWithoutHomeRaisesFolderErrors) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to become a user without a password entry";
    // Without HOME the password entry is the remaining source for the home folder, and the user
    // chosen below has none.
    m_environment.unset("HOME");
    // Turns the outcome into text. Filesystem errors alone are caught; "no error" contains none of
    // the expected phrases, so a call that succeeds fails the check.
    const auto message = [](auto call) -> std::string {
        try {
            call();
        } catch (const fs::filesystem_error& error) {
            return error.what();
        }
        return "no error";
    };
    constexpr uid_t userWithoutEntry = 54321;
    // The work is done in a child under the other user id, so the test process keeps its rights
    // for the tests that follow.
    EXPECT_TRUE(runInChild(
        [&] {
            return message(OV::GP::homeFolder).find("Home folder cannot be inferred") != std::string::npos &&
                   message(OV::GP::documentsFolder).find("Could not retrieve known folder path") != std::string::npos &&
                   message(OV::GP::userLogFolder).find("Home folder cannot be inferred") != std::string::npos;
        },
        userWithoutEntry));
}

// lstat reports a link itself and not its target. The mask keeps the permission bits and the
// set-id and sticky bits. A missing path gives 0, which matches neither 0700 nor 0600.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(KnownFoldersTest, PrivateFoldersAreCreatedOwnerOnly) {
    const fs::path state = m_scratch / "state" / "Orvanta";
    // These calls create the folders as well as name them, so they must come before the modes are
    // read.
    EXPECT_EQ(OV::GP::userLogFolder(), state / "logs");
    EXPECT_EQ(OV::GP::userCrashFolder(), state / "crashes");
    EXPECT_EQ(OV::GP::userStateFolder(), state);
    // The vendor folder in between is checked along with its two children, since a parent open to
    // others would weaken both.
    for (const auto& folder : {state, state / "logs", state / "crashes"})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;

    // The file does not exist yet, so opening it for appending also creates it, and the mode read
    // below is the one given at creation.
    const int fd = OV::GP::openPrivateFile(state / "logs" / "trace.log", OV::GP::PrivateFileMode::Append);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(modeOf(state / "logs" / "trace.log"), 0600u);

    // Without the variable the path falls back to .local/state below the home folder.
    m_environment.unset("XDG_STATE_HOME");
    EXPECT_EQ(OV::GP::userLogFolder(), home() / ".local/state/Orvanta/logs");
}

TEST_F(KnownFoldersTest, PrivateFolderBehindALinkIsRefused) {
    fs::create_directories(m_scratch / "elsewhere");
    fs::create_directories(m_scratch / "state");
    // The link takes the place of the vendor folder, one level above the folder asked for, so
    // checking just the last path element would miss it.
    fs::create_directory_symlink(m_scratch / "elsewhere", m_scratch / "state" / "Orvanta");
    EXPECT_THROW(OV::GP::userCrashFolder(), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(m_scratch / "elsewhere" / "crashes")) << "nothing is made behind the link";
}

TEST(KnownFolders, LocksByDescriptorOrStream) {
    const ScratchFolder scratch;
    writeTextFile(scratch / "file", "x");
    // Locks belong to an open file, so two opens of one file compete like two processes.
    const int holder = open((scratch / "file").c_str(), O_RDWR | O_CLOEXEC);
    std::FILE* stream = std::fopen((scratch / "file").c_str(), "r");
    ASSERT_GE(holder, 0);
    ASSERT_NE(stream, nullptr);

    EXPECT_TRUE(OV::GP::tryLockFileExclusive(holder));
    // A descriptor of -1 means that the stream supplies the file.
    EXPECT_FALSE(OV::GP::tryLockFileExclusive(-1, stream)) << "held through the other descriptor";
    std::atomic<bool> unlocked = false;
    std::thread waiter([&] {
        const bool locked = OV::GP::lockFileExclusive(-1, stream);
        // The flag is set before the unlock, so a lock gained while it is still false was granted
        // too early.
        EXPECT_TRUE(locked && unlocked);
    });
    // Gives the waiter time to reach the blocking call. If it starts later the test still passes,
    // but then it has not shown any waiting.
    std::this_thread::sleep_for(100ms);
    unlocked = true;
    EXPECT_TRUE(OV::GP::unlockFile(holder));
    waiter.join();
    // The stream's open file still holds the lock the waiter took: it belongs to the open file,
    // and the end of the thread does not release it.
    EXPECT_FALSE(OV::GP::tryLockFileExclusive(holder));
    EXPECT_TRUE(OV::GP::unlockFile(-1, stream));
    EXPECT_TRUE(OV::GP::tryLockFileExclusive(holder));

    // Both arguments are written out because a call through a function pointer cannot use default
    // arguments.
    for (auto* call : {OV::GP::lockFileExclusive, OV::GP::tryLockFileExclusive, OV::GP::unlockFile})
        EXPECT_FALSE(call(-1, nullptr)) << "no descriptor and no stream";
    std::fclose(stream);
    close(holder);
}

TEST(KnownFolders, ModuleHandleIsThisProgramAndCached) {
    const auto& first = OV::GP::moduleHandle();
    EXPECT_NE(first.base, nullptr);
    EXPECT_EQ(fs::canonical(first.path), fs::canonical("/proc/self/exe"));
    // The same address shows that the second call answers the stored object and does not build a
    // new one.
    EXPECT_EQ(&OV::GP::moduleHandle(), &first);
}

// The kernel ends the name with a newline, which is removed so that callers can compare the bare
// name.
std::string ownThreadName() {
    std::string name = OV::TestSupport::readTextFile("/proc/thread-self/comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

TEST(KnownFolders, ThreadNameAndLowestPriority) {
    std::string name;
    int policy = -1;
    int nice = 0;
    testing::internal::CaptureStderr();
    // A thread of its own takes the name and priority, leaving the test's thread as it was. It is
    // joined at once, so the locals it fills can be read afterwards.
    std::thread([&] {
        OV::GP::setThreadName("InternConn receive thread");
        name = ownThreadName();
        OV::GP::setThreadPriorityLowest(OV::GP::currentThreadHandle());
        sched_param parameters{};
        pthread_getschedparam(pthread_self(), &policy, &parameters);
        // Linux keeps niceness per thread, so the kernel's thread id is asked for and not the
        // process id.
        nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Linux allows 15 characters and a terminator: "InternConn" (10), a space and "rece" (4). The
    // longer name is cut without a message on stderr.
    EXPECT_EQ(name, "InternConn rece");
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(nice, 5);
}

} // namespace

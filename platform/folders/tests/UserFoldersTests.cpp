/*
 * Tests the folder lookups and the private folder and file operations against real entries in
 * scratch folders. The lookup tests set environment variables or write a user-dirs.dirs file and
 * compare the resulting paths. The other tests prepare modes, links, FIFOs and foreign owners,
 * then check both the error and that the refused entry was left as it was. Parts that need a
 * foreign owner or another group run only for the super-user.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/OtherUser.h"
#include "OV/TestSupport/PrivateMachineFolders.h"
#include "platform/folders/FolderChain.h"
#include "platform/folders/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using OV::Platform::UserFolderKind;
using OV::TestSupport::ScopedEnvironment;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

// Looks at the entry itself and not at a link's target. A path that cannot be examined gives 0,
// which differs from every mode expected here.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// One text of the configuration file with the folder it must lead to. An empty expectedBelowHome
// stands for home itself, while a null one selects expectedAbsolute.
struct UserDirsCase {
    const char* name;
    const char* fileText;          // nullptr: no user-dirs.dirs at all
    const char* expectedBelowHome; // nullptr: the absolute path in expectedAbsolute
    const char* expectedAbsolute;
    // Lets the test framework show the case by its name in messages, not as raw bytes.
    friend void PrintTo(const UserDirsCase& c, std::ostream* out) { *out << c.name; }
};

class UserFoldersConfig : public testing::TestWithParam<UserDirsCase> {};

TEST_P(UserFoldersConfig, DocumentsFolderFromUserDirsFile) {
    const ScratchFolder scratch;
    // This folder is never made: the lookup works on names and must not depend on home being
    // there.
    const fs::path home = scratch / "home";
    const fs::path config = scratch / "config";
    fs::create_directories(config);
    if (GetParam().fileText != nullptr)
        writeTextFile(config / "user-dirs.dirs", GetParam().fileText);
    // Joining an empty path would add a trailing separator, and "home/" does not compare equal to
    // "home"; the empty case therefore takes home directly.
    const fs::path expected =
        GetParam().expectedBelowHome != nullptr
            ? (std::string(GetParam().expectedBelowHome).empty() ? home : home / GetParam().expectedBelowHome)
            : fs::path(GetParam().expectedAbsolute);
    EXPECT_EQ(OV::Platform::userFolder(UserFolderKind::Documents, home, config), expected);
}

// Entries that are relative, unquoted, unclosed, commented out or built on another variable must
// all lead to the default name, Documents. The escape case reads My \"Papers\" as My "Papers".
// With two lines for $HOME/A and $HOME/B the second one wins. The function at the end names each
// test after its case, where the framework would otherwise use a running number.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFoldersConfig,
    testing::Values(
        UserDirsCase{"NoFile", nullptr, "Documents", nullptr},
        UserDirsCase{"BelowHome", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "Papers", nullptr},
        UserDirsCase{"Absolute", "XDG_DOCUMENTS_DIR=\"/data/papers\"\n", nullptr, "/data/papers"},
        UserDirsCase{"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "", nullptr},
        UserDirsCase{"HomeWithSlash", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "", nullptr},
        UserDirsCase{"RelativeIsInvalid", "XDG_DOCUMENTS_DIR=\"Papers\"\n", "Documents", nullptr},
        UserDirsCase{"OtherVariableIsInvalid", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"\n", "Documents", nullptr},
        UserDirsCase{"Unquoted", "XDG_DOCUMENTS_DIR=$HOME/Papers\n", "Documents", nullptr},
        UserDirsCase{"UnclosedQuote", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\n", "Documents", nullptr},
        UserDirsCase{"Commented", "# XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "Documents", nullptr},
        UserDirsCase{"Escapes", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Papers\\\"\"\n", "My \"Papers\"", nullptr},
        UserDirsCase{"LastLineWins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "B", nullptr},
        UserDirsCase{"OtherKeyIgnored", "XDG_DOCUMENTS_DIR_X=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "Documents",
                     nullptr},
        UserDirsCase{"CarriageReturnsAndBlanks", "\r\n  XDG_DOCUMENTS_DIR=\"$HOME/Papers\"  \r\n", "Papers", nullptr}),
    [](const testing::TestParamInfo<UserDirsCase>& info) { return std::string(info.param.name); });

TEST(UserFolders, EachKindReadsItsOwnEntry) {
    const ScratchFolder scratch;
    const fs::path home = scratch / "home";
    // The scratch folder itself serves as the configuration folder. There is no line for
    // Documents, so the last check shows that a kind without an entry gets its default and not the
    // entry of another kind.
    writeTextFile(scratch / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                              "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(OV::Platform::userFolder(UserFolderKind::Desktop, home, scratch.path()), home / "Schreibtisch");
    EXPECT_EQ(OV::Platform::userFolder(UserFolderKind::Music, home, scratch.path()), home / "Musik");
    EXPECT_EQ(OV::Platform::userFolder(UserFolderKind::Pictures, home, scratch.path()), home / "Bilder");
    EXPECT_EQ(OV::Platform::userFolder(UserFolderKind::Documents, home, scratch.path()), home / "Documents");
}

TEST(UserFolders, HomeFromEnvironmentThenPasswordEntry) {
    ScopedEnvironment environment;
    environment.set("HOME", "/somewhere/else");
    EXPECT_EQ(OV::Platform::homeDirectory(), fs::path("/somewhere/else"));

    // An empty HOME and a missing one are separate inputs that must both lead to the password
    // entry.
    environment.set("HOME", "");
    // getpwuid answers storage that a later call may overwrite. The code under test uses
    // getpwuid_r with a buffer of its own, so the entry stays valid through both comparisons.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(OV::Platform::homeDirectory(), fs::path(entry->pw_dir));
    environment.unset("HOME");
    EXPECT_EQ(OV::Platform::homeDirectory(), fs::path(entry->pw_dir));
}

TEST(UserFolders, XdgBaseFoldersIgnoreRelativeValues) {
    ScopedEnvironment environment;
    const fs::path home = "/home/x";
    // Covers the three outcomes at once: a relative value is ignored, an absolute one is used, and
    // an unset one gives the default below home.
    environment.set("XDG_STATE_HOME", "relative/state").set("XDG_CONFIG_HOME", "/cfg").unset("XDG_DATA_HOME");
    EXPECT_EQ(OV::Platform::xdgStateHome(home), home / ".local/state");
    EXPECT_EQ(OV::Platform::xdgConfigHome(home), fs::path("/cfg"));
    EXPECT_EQ(OV::Platform::xdgDataHome(home), home / ".local/share");
}

TEST(UserFolders, SharedFoldersFollowTheirVariables) {
    ScopedEnvironment environment;
    // The machine that runs the tests may have these variables set, which would hide the default
    // checked next.
    environment.unset("OV_PROGRAMDATA_DIR").unset("OV_COMMONFILES_DIR");
    EXPECT_EQ(OV::Platform::programDataDirectory(), fs::path("/var/lib/orvanta"));
    environment.set("OV_PROGRAMDATA_DIR", "/tmp/pd").set("OV_COMMONFILES_DIR", "/tmp/cf");
    environment.set("OV_PUBLIC_DOCUMENTS_DIR", "/tmp/pub").set("OV_PROGRAMFILES_DIR", "/tmp/pf");
    EXPECT_EQ(OV::Platform::programDataDirectory(), fs::path("/tmp/pd"));
    EXPECT_EQ(OV::Platform::commonFilesDirectory(), fs::path("/tmp/cf"));
    EXPECT_EQ(OV::Platform::publicDocumentsDirectory(), fs::path("/tmp/pub"));
    EXPECT_EQ(OV::Platform::programFilesDirectory(), fs::path("/tmp/pf"));
}

// What the benchmarks run inside: every folder of the user's and the machine's moved below one root, which is gone
// afterwards with the variables restored.
TEST(UserFolders, PrivateMachineFoldersHoldEveryFolderOfTheSuite) {
    ScopedEnvironment outer;
    // One variable set and one unset beforehand, so that the checks after the block see both ways
    // of restoring: back to the old value and back to absent.
    outer.set("OV_PROGRAMDATA_DIR", "/machine/programdata").unset("XDG_RUNTIME_DIR");
    fs::path root;
    {
        const OV::TestSupport::PrivateMachineFolders folders;
        root = folders.root();
        // Compares the texts of the paths without looking at the disk. With the root /t/r, the
        // path /t/r/home gives "home" and is inside, while /t/x gives "../x" and is not. An empty
        // result means that no relative path exists.
        const auto inside = [&](const fs::path& path) {
            const auto relative = path.lexically_relative(root);
            return !relative.empty() && *relative.begin() != "..";
        };
        const auto home = OV::Platform::homeDirectory();
        ASSERT_TRUE(home.has_value());
        // A missing temporary folder is replaced by "/", which lies outside the root and so fails
        // the check below.
        for (const fs::path& folder :
             {*home, OV::Platform::xdgConfigHome(*home), OV::Platform::xdgStateHome(*home),
              OV::Platform::xdgDataHome(*home), OV::Platform::programDataDirectory(),
              OV::Platform::publicDocumentsDirectory(), OV::Platform::programFilesDirectory(),
              OV::Platform::commonFilesDirectory(), OV::Platform::temporaryDirectory().value_or("/"),
              fs::path(std::getenv("XDG_RUNTIME_DIR")), fs::path(std::getenv("OV_SETTINGS_DIR")),
              fs::path(std::getenv("OV_PIPE_DIR"))}) {
            EXPECT_TRUE(inside(folder)) << folder;
            EXPECT_TRUE(fs::is_directory(folder)) << folder;
        }
        EXPECT_EQ(modeOf(std::getenv("XDG_RUNTIME_DIR")), 0700u);
    }
    // The inner object has ended here, so its folders must be gone and the values set before the
    // block must be back.
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(OV::Platform::programDataDirectory(), fs::path("/machine/programdata"));
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

TEST(UserFolders, TemporaryFolderMustExist) {
    const ScratchFolder scratch;
    ScopedEnvironment environment;
    environment.set("TMPDIR", scratch.path().string() + "//");
    EXPECT_EQ(OV::Platform::temporaryDirectory(), scratch.path()) << "trailing separators are dropped";
    environment.set("TMPDIR", (scratch / "missing").string());
    // A missing folder, a plain file and a relative path each send the lookup on to its second
    // candidate, so this test relies on /tmp existing.
    EXPECT_EQ(OV::Platform::temporaryDirectory(), fs::path("/tmp"));
    writeTextFile(scratch / "file", "x");
    environment.set("TMPDIR", (scratch / "file").string());
    EXPECT_EQ(OV::Platform::temporaryDirectory(), fs::path("/tmp"));
    environment.set("TMPDIR", "relative");
    EXPECT_EQ(OV::Platform::temporaryDirectory(), fs::path("/tmp"));
}

TEST(PrivateFolders, CreatedWithParentsAsOwnerOnly) {
    const ScratchFolder scratch;
    // None of the three levels exists yet. The outermost is checked as well, because missing
    // parents must get the same mode as the folder itself.
    const fs::path folder = scratch / "a" / "b" / "c";
    ASSERT_TRUE(OV::Platform::makePrivateDirectory(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(scratch / "a"), 0700u);

    fs::permissions(folder, fs::perms(0755));
    EXPECT_TRUE(OV::Platform::makePrivateDirectory(folder)) << "an existing folder of the user is tightened";
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(PrivateFolders, RefusesLinksForeignFoldersAndRelativePaths) {
    const ScratchFolder scratch;
    fs::create_directory(scratch / "real");
    fs::create_directory_symlink(scratch / "real", scratch / "link");
    // mkdir reports the link as existing, which is accepted at that point; the open that follows
    // refuses it. The folder behind the link belongs to this user and would have passed the owner
    // check.
    EXPECT_FALSE(OV::Platform::makePrivateDirectory(scratch / "link"));
    EXPECT_EQ(OV::Platform::makePrivateDirectory("relative/folder").error(), std::errc::invalid_argument);
    writeTextFile(scratch / "file", "x");
    // The name is taken by a file, so the open that demands a folder fails. The error has to name
    // the path.
    const auto onAFile = OV::Platform::makePrivateDirectory(scratch / "file");
    ASSERT_FALSE(onAFile);
    EXPECT_NE(onAFile.error().text().find((scratch / "file").string()), std::string::npos) << onAFile.error().message();

    // The super-user may change any folder's mode, so here only the comparison of owners can cause
    // the refusal. Mode 0777 would become 0700 if the order of check and change were turned round.
    if (geteuid() == 0) {
        fs::create_directory(scratch / "foreign");
        ASSERT_EQ(chown((scratch / "foreign").c_str(), OV::TestSupport::NobodyId, OV::TestSupport::NobodyId), 0);
        fs::permissions(scratch / "foreign", fs::perms(0777));
        EXPECT_EQ(OV::Platform::makePrivateDirectory(scratch / "foreign").error(), std::errc::permission_denied);
        EXPECT_EQ(modeOf(scratch / "foreign"), 0777u) << "a folder of another user is left alone";
    }
}

TEST(PrivateFiles, CreatedOwnerOnlyTruncatedOrAppended) {
    const ScratchFolder scratch;
    const fs::path file = scratch / "log.txt";
    // The cases share one file and build on each other, so their order matters: "first" fills a
    // new file, "+more" extends it to ten bytes, and "new" must cut it down to three with nothing
    // of the old text left.
    for (const auto& [append, text, expected] :
         {std::tuple{false, "first", "first"}, std::tuple{true, "+more", "first+more"},
          std::tuple{false, "new", "new"}}) {
        {
            // The descriptor lives only in this block, so it is closed before the content is read
            // back.
            const auto opened = OV::Platform::openPrivateFile(file, append);
            ASSERT_TRUE(opened) << opened.error().message();
            const int fd = opened->get();
            EXPECT_EQ(write(fd, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
            EXPECT_TRUE((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
            // The flag is needed only while opening; left on, it would stay with the descriptor
            // during the caller's writes.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        }
        EXPECT_EQ(OV::TestSupport::readTextFile(file), expected);
        EXPECT_EQ(modeOf(file), 0600u);
    }
    fs::permissions(file, fs::perms(0644));
    // Opened for appending, so the mode is tightened without emptying the file.
    ASSERT_TRUE(OV::Platform::openPrivateFile(file, true));
    EXPECT_EQ(modeOf(file), 0600u) << "an existing file of the user is tightened";
}

TEST(PrivateFiles, RefusesLinksFifosAndForeignFiles) {
    const ScratchFolder scratch;
    writeTextFile(scratch / "target", "keep");
    fs::create_symlink(scratch / "target", scratch / "link");
    // The target is a regular file of this user and would be accepted under its own name, so the
    // link is the only reason to refuse.
    EXPECT_EQ(OV::Platform::openPrivateFile(scratch / "link", false).error().errorNumber(), ELOOP);
    EXPECT_EQ(OV::TestSupport::readTextFile(scratch / "target"), "keep") << "the link target is not truncated";

    // A mode other than 0600 makes a change through the second name visible at the end; with 0600
    // there would be nothing to tighten and nothing to see.
    fs::permissions(scratch / "target", fs::perms(0644));
    fs::create_hard_link(scratch / "target", scratch / "hard");
    // The two ways of opening could do different harm: without append the shared file would be
    // emptied, with append its mode would still be changed.
    for (const bool append : {false, true}) {
        EXPECT_EQ(OV::Platform::openPrivateFile(scratch / "hard", append).error().errorNumber(), EMLINK);
    }
    EXPECT_EQ(OV::TestSupport::readTextFile(scratch / "target"), "keep") << "a hard link's file is not truncated";
    EXPECT_EQ(modeOf(scratch / "target"), 0644u) << "nor its mode changed";

    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    // Nobody reads from this FIFO, and a blocking open for writing would wait until somebody does.
    // With O_NONBLOCK the open fails at once.
    EXPECT_FALSE(OV::Platform::openPrivateFile(scratch / "fifo", false)) << "must fail at once, not wait for a reader";

    // Only the file itself is created on demand, never the folder that should hold it.
    const auto missing = OV::Platform::openPrivateFile(scratch / "missing-folder" / "file", false);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_NE(missing.error().text().find("missing-folder"), std::string::npos) << missing.error().message();

    // Permission bits do not stop the super-user, so the refusal must come from the comparison of
    // owners.
    if (geteuid() == 0) {
        writeTextFile(scratch / "foreign", "theirs");
        ASSERT_EQ(chown((scratch / "foreign").c_str(), OV::TestSupport::NobodyId, OV::TestSupport::NobodyId), 0);
        EXPECT_EQ(OV::Platform::openPrivateFile(scratch / "foreign", true).error().errorNumber(), EACCES);
    }
}

// The folders below a trusted one: made private on the way, and never reached through a link, wherever it sits.
TEST(PrivateFiles, FoldersBelowTheTrustedOneAreNeverReachedThroughALink) {
    const ScratchFolder scratch;
    const fs::path base = scratch / "base";
    // The walk starts one level higher, in the scratch folder, so base is made by this call
    // together with the two folders below it.
    ASSERT_TRUE(OV::Platform::openFolderBelow(base.parent_path(), "base/maker/logs", true));
    EXPECT_EQ(modeOf(base / "maker"), 0700u);
    EXPECT_EQ(modeOf(base / "maker" / "logs"), 0700u);
    {
        const auto opened = OV::Platform::openPrivateFileBelow(base, "maker/logs/x.log", true);
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ(::write(opened->get(), "a", 1), 1);
    }
    EXPECT_EQ(OV::TestSupport::readTextFile(base / "maker" / "logs" / "x.log"), "a");

    // A logs folder waits behind the link, so for a link at maker or linked a walk that followed
    // it would find everything it needs and succeed.
    fs::create_directories(scratch / "elsewhere" / "logs");
    struct Case {
        const char* linked; // below base, a link to the folder elsewhere
        const char* file;
    };
    // The link sits at the last folder, at the first folder of a longer path, and under a name not
    // used before; the walk has to notice it at each place.
    for (const Case& c : {Case{"maker/logs", "maker/logs/x.log"}, Case{"maker", "maker/logs/x.log"},
                          Case{"linked", "linked/logs/x.log"}}) {
        SCOPED_TRACE(c.linked);
        // Clears what the previous case left. Removing a link takes away the link alone, so the
        // folder elsewhere survives for the next case.
        fs::remove_all(base / "maker");
        fs::remove_all(base / "linked");
        // Gives the link a folder to sit in: for maker/logs this makes maker again, for the other
        // two it finds base already there.
        fs::create_directories((base / c.linked).parent_path());
        fs::create_directory_symlink(scratch / "elsewhere", base / c.linked);
        const auto opened = OV::Platform::openPrivateFileBelow(base, c.file, true);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().errorNumber(), ELOOP);
        // The message must name the element that is the link, so for a link at maker it is
        // base/maker and not the deeper logs.
        EXPECT_NE(opened.error().text().find((base / c.linked).string() + " is a link"), std::string::npos)
            << opened.error().message();
        // With create, mkdirat reports the link as existing and the walk goes on to the open,
        // which must refuse it before logs is reached.
        const auto made = OV::Platform::openFolderBelow(base, fs::path(c.file).parent_path(), true);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().errorNumber(), ELOOP);
        EXPECT_TRUE(fs::is_empty(scratch / "elsewhere" / "logs")) << "nothing made or written through the link";
    }
    writeTextFile(base / "plain", "a file");
    // A file in the way must keep its own error: the second look finds no link, so ENOTDIR is
    // passed on and not turned into ELOOP.
    EXPECT_EQ(OV::Platform::openFolderBelow(base, "plain/logs", true).error().errorNumber(), ENOTDIR);
}

// Copies the name, since the storage behind getgrgid may be overwritten by a later lookup. A group
// without an entry gives nothing.
std::optional<std::string> groupNameOf(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry != nullptr ? std::optional<std::string>(entry->gr_name) : std::nullopt;
}

TEST(GroupWrite, SetsGroupAndSetgidModeNeverWorldWritable) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to hand the folder to another group";
    const auto nobodyGroup = groupNameOf(OV::TestSupport::NobodyId);
    ASSERT_TRUE(nobodyGroup);
    const ScratchFolder scratch;
    const fs::path folder = scratch / "shared";
    fs::create_directory(folder);
    // Starts wide open, so the result 02775 proves that write access for others is taken away and
    // not merely left out.
    fs::permissions(folder, fs::perms(0777));
    ASSERT_TRUE(OV::Platform::grantGroupWrite(folder, *nobodyGroup));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, OV::TestSupport::NobodyId);
    EXPECT_EQ(info.st_mode & 07777, 02775u);
}

TEST(GroupWrite, FailsCleanly) {
    const OV::TestSupport::SharedScratchFolder scratch; // the part without rights runs as another user
    const fs::path folder = scratch / "shared";
    fs::create_directory(folder);
    // This mode is the marker for the whole test: a refusal that had already reached fchmod would
    // leave 02775 behind.
    fs::permissions(folder, fs::perms(0750));
    // A group that surely exists, so that the two failures with it below come from the folder and
    // not from the group name.
    const auto ownGroup = groupNameOf(getegid());
    ASSERT_TRUE(ownGroup);

    // This name keeps to the allowed characters and fails in the lookup, while the next one fails
    // the name rule itself; both give the same error code.
    EXPECT_EQ(OV::Platform::grantGroupWrite(folder, "no-such-group-ov").error(), std::errc::invalid_argument);
    EXPECT_EQ(OV::Platform::grantGroupWrite(folder, "../etc").error(), std::errc::invalid_argument)
        << "not a group name";
    EXPECT_FALSE(OV::Platform::grantGroupWrite(scratch / "missing", *ownGroup));
    // The link leads to a folder that could be changed, and the mode check afterwards also shows
    // that nothing was done through it.
    fs::create_directory_symlink(folder, scratch / "link");
    EXPECT_FALSE(OV::Platform::grantGroupWrite(scratch / "link", *ownGroup));
    EXPECT_EQ(modeOf(folder), 0750u);

    // A missing group is never created, not even by the super-user.
    EXPECT_EQ(OV::Platform::grantGroupWrite(folder, "orvanta-test-missing").error(), std::errc::invalid_argument);
    // Looks the group up again afterwards to prove that the failed call did not add it.
    EXPECT_EQ(getgrnam("orvanta-test-missing"), nullptr);
    if (geteuid() == 0) {
        // Without rights a folder of someone else is not changed.
        ASSERT_EQ(chown(scratch.path().c_str(), OV::TestSupport::NobodyId, OV::TestSupport::NobodyId), 0);
        // The other user has to get as far as the shared folder, or the refusal below would say
        // nothing about that folder.
        fs::permissions(scratch.path(), fs::perms(0755));
        ASSERT_TRUE(OV::TestSupport::userCanReach(scratch.path())) << "nobody cannot enter " << scratch.path();
        // The child answers true when the call fails. The group root passes the name rule, so what
        // stands in the way is the folder: it still belongs to the super-user, and mode 0750 gives
        // others no access.
        EXPECT_TRUE(OV::TestSupport::runInChild([&] { return !OV::Platform::grantGroupWrite(folder, "root"); },
                                                OV::TestSupport::NobodyId));
        EXPECT_EQ(modeOf(folder), 0750u);
    }
}

} // namespace

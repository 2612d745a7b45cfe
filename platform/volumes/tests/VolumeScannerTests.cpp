/*
 * Checks the mount table parser, the volume scanner and the table watcher, partly on prepared text
 * and folders and partly on the running system. FakeFacts replaces the device questions where
 * classification and listing are tested, while SystemBlockDeviceFacts is tried on a prepared tree
 * and on real nodes. Tests that need a free loop device or a private mount namespace skip
 * themselves when the machine does not offer it. The watcher tests share waitForChange, which
 * joins poll and acknowledge the way a caller has to.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/volumes/MountTable.h"
#include "platform/volumes/MountTableWatcher.h"
#include "platform/volumes/VolumeScanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

using TestSupport::ScratchFolder;
using TestSupport::writeTextFile;

TEST(MountTableTest, ParsesFieldsEscapesAndOptionalFields) {
    // The doubled backslashes are C++ escapes; the parser sees \040, \134 and a final \04.
    const std::string text =
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 27 8:17 / /media/user/My\\040Stick rw,nosuid master:3 propagate_from:2 - vfat /dev/sdb1 rw\n"
        "41 27 0:44 /sub /srv/back\\134slash rw - btrfs /dev/sdc rw\n"
        "garbage line\n"
        "42 27 x:y / /bad rw - ext4 /dev/sdd rw\n"
        "43 27 0:50 / /no-separator rw ext4 /dev/sde rw\n"
        "44 27 0:51 / /trailing\\04 rw - tmpfs tmpfs rw"; // no final line feed, escape cut short
    const auto entries = parseMountInfo(text);
    // Three of the seven lines are dropped: one has too few fields, one has a device number that
    // is not numeric, and one lacks the "-".
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].major, 254u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fsType, "ext4");
    EXPECT_EQ(entries[0].source, "/dev/vda");
    EXPECT_EQ(entries[1].mountPoint, "/media/user/My Stick");
    EXPECT_EQ(entries[1].minor, 17u);
    EXPECT_EQ(entries[1].fsType, "vfat") << "optional fields before the separator are skipped";
    EXPECT_EQ(entries[2].root, "/sub");
    EXPECT_EQ(entries[2].mountPoint, "/srv/back\\slash");
    // Two digits are no complete escape, so the text stays as written.
    EXPECT_EQ(entries[3].mountPoint, "/trailing\\04");
}

TEST(MountTableTest, ReadsTheKernelTableAndTheInjectedOne) {
    const auto own = readMountTable("/proc/self/mountinfo");
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(std::any_of(own->begin(), own->end(), [](const MountEntry& e) { return e.mountPoint == "/"; }));
    EXPECT_FALSE(readMountTable("/nonexistent/mountinfo").has_value());

    TestSupport::ScopedEnvironment environment;
    // Unset first, so that a value from the surrounding environment cannot decide the result.
    environment.unset("OV_MOUNTINFO");
    EXPECT_EQ(mountInfoPath(), "/proc/self/mountinfo");
    environment.set("OV_MOUNTINFO", "/tmp/somewhere/mountinfo");
    EXPECT_EQ(mountInfoPath(), "/tmp/somewhere/mountinfo");
}

// Block-device answers by device number, as a table.
class FakeFacts : public BlockDeviceFacts {
public:
    // Holds the major and minor numbers that answer as removable; a number that is not in the set
    // answers false.
    std::set<std::pair<unsigned, unsigned>> removable;
    std::set<std::string> withoutMedium;

    bool isRemovable(unsigned major, unsigned minor) const override { return removable.count({major, minor}) != 0; }
    // Goes by the node's name alone and ignores the volume class, so the choice between the
    // optical and the size query is not covered through this fake.
    bool reportsNoMedium(const std::string& node, VolumeClass) const override { return withoutMedium.count(node) != 0; }
};

MountEntry entry(unsigned major, unsigned minor, std::string root, std::string mountPoint, std::string fsType,
                 std::string source) {
    return MountEntry{major, minor, std::move(root), std::move(mountPoint), std::move(fsType), std::move(source)};
}

TEST(VolumeScannerTest, ClassifiesMounts) {
    FakeFacts facts;
    // 8:17 is the only number flagged removable, so the other cases get their class from the type,
    // the major number or the Fixed fallback.
    facts.removable.insert({8, 17});
    struct Case {
        MountEntry mount;
        VolumeClass expected;
    };
    // The loop3 case is optical by its format although its major is 7, and the floppy case goes by
    // major 2 although it holds vfat. The last case has major 0 and a source outside /dev/, so no
    // block device is found and it ends as Fixed.
    const Case cases[] = {
        {entry(254, 0, "/", "/", "ext4", "/dev/vda"), VolumeClass::Fixed},
        {entry(8, 17, "/", "/media/stick", "vfat", "/dev/sdb1"), VolumeClass::Removable},
        {entry(11, 0, "/", "/media/cdrom", "udf", "/dev/sr0"), VolumeClass::Optical},
        {entry(7, 3, "/", "/mnt/image", "iso9660", "/dev/loop3"), VolumeClass::Optical},
        {entry(2, 0, "/", "/media/floppy", "vfat", "/dev/fd0"), VolumeClass::Floppy},
        {entry(0, 61, "/", "/net/home", "nfs4", "server:/home"), VolumeClass::Network},
        {entry(0, 62, "/", "/net/share", "cifs", "//server/share"), VolumeClass::Network},
        {entry(0, 63, "/", "/home/u/remote", "fuse.sshfs", "u@host:"), VolumeClass::Network},
        {entry(0, 64, "/", "/data", "xfs", "fakedisk"), VolumeClass::Fixed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyMount(c.mount, facts), c.expected) << c.mount.mountPoint;
}

TEST(VolumeScannerTest, ListsEachStoringFileSystemOnce) {
    FakeFacts facts;
    facts.removable.insert({8, 17});
    facts.withoutMedium = {"/dev/sr0"};
    // The rows are ordered to test the merging. For 0:44 the first row has the shorter root and
    // stays; for 8:1 the second row has it and takes over the place of /etc/hosts, so /boot comes
    // before the stick.
    const std::vector<MountEntry> table = {
        entry(0, 20, "/", "/proc", "proc", "proc"),
        entry(0, 21, "/", "/sys", "sysfs", "sysfs"),
        entry(0, 44, "/@", "/", "btrfs", "/dev/sda2"),
        entry(0, 23, "/", "/dev/shm", "tmpfs", "tmpfs"),
        entry(0, 44, "/@home", "/home", "btrfs", "/dev/sda2"),
        entry(8, 1, "/var/lib/x", "/etc/hosts", "ext4", "/dev/sda1"),
        entry(8, 1, "/", "/boot", "ext4", "/dev/sda1"),
        entry(8, 17, "/", "/media/stick", "vfat", "/dev/sdb1"),
        entry(11, 0, "/", "/media/cdrom", "iso9660", "/dev/sr0"),
        entry(0, 61, "/", "/net/home", "nfs4", "server:/home"),
    };
    const auto volumes = listVolumes(table, facts);
    std::vector<std::string> paths;
    for (const auto& volume : volumes)
        paths.push_back(volume.path);
    // Subvolumes and bind mounts of one file system count once, at the mount that shows most of it; a drive
    // without its medium is left out.
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/boot", "/media/stick", "/net/home"}));
    // Must hold before the indexed checks below, which would otherwise read past the end.
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[2].volumeClass, VolumeClass::Removable);
    EXPECT_EQ(volumes[3].volumeClass, VolumeClass::Network);
}

// A loop device with nothing attached is a drive without its medium; a node that cannot be opened keeps its volume.
TEST(VolumeScannerTest, SystemFactsAskTheDevice) {
    // With the default root the answers come from this machine's own /sys and /dev.
    const SystemBlockDeviceFacts facts;
    // The first path fails to open, and the second is refused for not starting with /dev/; both
    // answer false.
    EXPECT_FALSE(facts.reportsNoMedium("/nonexistent/sr0", VolumeClass::Optical));
    EXPECT_FALSE(facts.reportsNoMedium("not-a-device", VolumeClass::Removable));
    EXPECT_FALSE(facts.isRemovable(0, 0));
    std::string emptyLoop;
    // Takes the first of loop0 to loop7 that has a node and a size of 0 in sysfs. The node is
    // checked first, so the size file is read only for devices that exist.
    for (int i = 0; i < 8 && emptyLoop.empty(); ++i) {
        const std::string name = "loop" + std::to_string(i);
        if (std::filesystem::exists("/dev/" + name) &&
            TestSupport::readTextFile("/sys/block/" + name + "/size") == "0\n")
            emptyLoop = "/dev/" + name;
    }
    if (emptyLoop.empty())
        GTEST_SKIP() << "no loop device without a file attached";
    // Only a user who may open the node hears its answer (loop nodes are the super-user's and the group disk's).
    const int node = open(emptyLoop.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // reportsNoMedium answers false for a node it cannot open, so without this check missing
    // permission would look like a wrong answer.
    if (node < 0)
        GTEST_SKIP() << emptyLoop << " cannot be opened by this user: " << std::strerror(errno);
    close(node);
    // Any class but Optical leads to the size query, which is the one a loop device can answer.
    EXPECT_TRUE(facts.reportsNoMedium(emptyLoop, VolumeClass::Removable)) << emptyLoop;
}

// The removable flags of a stand-in tree: a partition's disk says it, a fixed disk does not.
TEST(VolumeScannerTest, SystemFactsReadTheFlagsBelowTheirRoot) {
    ScratchFolder root;
    TestSupport::writeTextFile(root / "sys/dev/block/8:16/removable", "1\n");
    TestSupport::writeTextFile(root / "sys/dev/block/8:16/8:17/dev", "8:17\n");
    // The link target is relative to the link's own folder. Going up from 8:17 therefore leads to
    // 8:16, where the flag "1" is; the partition's folder has only a dev file.
    std::filesystem::create_directory_symlink("8:16/8:17", root / "sys/dev/block/8:17");
    TestSupport::writeTextFile(root / "sys/dev/block/8:0/removable", "0\n");
    const SystemBlockDeviceFacts facts(root.path());
    EXPECT_TRUE(facts.isRemovable(8, 16));
    EXPECT_TRUE(facts.isRemovable(8, 17)) << "a partition answers with its disk's flag";
    // The file is present but holds "0", unlike 8:32, which has no folder at all; both must come
    // out as not removable.
    EXPECT_FALSE(facts.isRemovable(8, 0));
    EXPECT_FALSE(facts.isRemovable(8, 32)) << "no such device";
}

TEST(VolumeScannerTest, SpaceOfARealFileSystem) {
    ScratchFolder folder;
    const auto space = volumeSpace(folder.path().string());
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0u);
    // Other processes may change the free space at any time, so only relations that hold
    // regardless are checked.
    EXPECT_LE(space->freeBytes, space->totalBytes);
    EXPECT_FALSE(volumeSpace("/nonexistent/folder").has_value());
}

// Repeats poll as long as events arrive that do not concern the table. Each round starts the full
// timeout again, so the limit applies to the quiet time and not to the whole call. A timeout and a
// failed poll both give false.
bool waitForChange(MountTableWatcher& watcher, int milliseconds) {
    pollfd fd{watcher.fd(), watcher.events(), 0};
    while (::poll(&fd, 1, milliseconds) > 0) {
        if (watcher.acknowledge(fd.revents))
            return true;
    }
    return false;
}

TEST(MountTableWatcherTest, NoticesAnInjectedTableBeingReplaced) {
    ScratchFolder folder;
    const auto table = folder / "mountinfo";
    writeTextFile(table, "27 1 254:0 / / rw - ext4 /dev/vda rw\n");
    MountTableWatcher watcher(table.string());
    ASSERT_TRUE(watcher.valid());
    // Nothing has happened since the watch was set up; writing the table before that must not be
    // reported.
    EXPECT_FALSE(waitForChange(watcher, 50));

    // This wakes poll, but acknowledge finds a different name, empties the queue and returns
    // false.
    writeTextFile(folder / "unrelated", "x");
    EXPECT_FALSE(waitForChange(watcher, 100)) << "other files in the folder do not count";

    // Writing the new file reports only its own name; the rename then reports the table's name as
    // moved in, and that is what counts.
    writeTextFile(folder / "mountinfo.new", "27 1 254:0 / / rw - ext4 /dev/vda rw\n");
    std::filesystem::rename(folder / "mountinfo.new", table);
    EXPECT_TRUE(waitForChange(watcher, 2000));

    // Writing in place is the other way a table can change; the close after writing reports it,
    // even though the file is now empty.
    writeTextFile(table, "");
    EXPECT_TRUE(waitForChange(watcher, 2000));

    // The folder exists, but the constructor opens the table itself first, so a missing file gives
    // no watcher.
    EXPECT_FALSE(MountTableWatcher((folder / "missing").string()).valid());
}

// Mounting needs a private mount namespace; the check runs in a child so the test process keeps its own.
TEST(MountTableWatcherTest, NoticesARealMount) {
    ScratchFolder folder;
    // Tries the permission in a child of its own, so that a refusal skips the test and does not
    // count as a failure in the real run.
    const bool permitted = TestSupport::runInChild([] { return ::unshare(CLONE_NEWNS) == 0; });
    if (!permitted)
        GTEST_SKIP() << "no permission for a private mount namespace";
    const std::string target = folder.path().string();
    EXPECT_TRUE(TestSupport::runInChild([&target] {
        // A new namespace may still pass mounts on to the one it was copied from; making
        // everything below "/" private keeps the test mount inside the child.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        // Opened after unshare, because the table belongs to the mount namespace the process is in
        // when it opens the file.
        MountTableWatcher watcher("/proc/self/mountinfo");
        // POLLPRI shows that the table was recognized as the kernel's. The short wait makes sure
        // that no earlier change is pending and could pass for the mount below.
        if (!watcher.valid() || watcher.events() != POLLPRI || waitForChange(watcher, 50))
            return false;
        if (::mount("ovtest", target.c_str(), "tmpfs", 0, "size=64k") != 0)
            return false;
        // The result is kept so that the unmount happens either way; the unmount is then itself
        // the second change to be noticed.
        const bool sawMount = waitForChange(watcher, 2000);
        ::umount(target.c_str());
        return sawMount && waitForChange(watcher, 2000);
    }));
}

} // namespace
} // namespace OV::Platform

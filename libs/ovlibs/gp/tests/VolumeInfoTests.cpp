/*
 * Checks the list of mounted volumes against a mount table that each test writes itself, and the
 * free and total space against statvfs. The fixture points OV_MOUNTINFO at a file in a scratch
 * folder, and the tests then go through initialising, querying, change notices and shut-down. The
 * volume list is state shared by the whole process, so the fixture shuts it down after each test.
 */
#include "OV/GP/VolumeInfo.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

namespace OV::GP {
namespace {

using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;
using TestSupport::writeTextFile;

// A mount table of its own for each test, named by OV_MOUNTINFO.
class VolumeInfoTest : public ::testing::Test {
protected:
    // Only the name is set here; the file appears when a test calls writeTable.
    void SetUp() override { environment.set("OV_MOUNTINFO", (folder / "mountinfo").string()); }
    void TearDown() override { shutdownVolumeInfo(); }

    void writeTable(const std::string& text) { writeTextFile(folder / "mountinfo", text); }

    // Walks the indexes until volumeAt returns false, then checks that volumeCount agrees with the
    // number of records found.
    static std::vector<std::pair<std::string, int32_t>> listed() {
        std::vector<std::pair<std::string, int32_t>> volumes;
        VolumeRecord record;
        for (std::size_t i = 0; volumeAt(i, record); ++i)
            volumes.emplace_back(record.path, record.kind);
        EXPECT_EQ(volumes.size(), volumeCount());
        return volumes;
    }

    // Members are destroyed in reverse order, so environment goes before the folder its value
    // points into.
    ScratchFolder folder;
    ScopedEnvironment environment;
};

// Five mounts, of which four are listed: the proc entry is left out.
const char* const kTable = "21 27 0:20 / /proc rw - proc proc rw\n"
                           "27 1 0:90 / / rw - ext4 fakedisk rw\n"
                           "28 27 0:91 / /media/cdrom ro - iso9660 /nonexistent/sr0 ro\n"
                           "29 27 0:92 / /net/home rw - nfs4 server:/home rw\n"
                           "30 27 0:93 / /media/stick rw - vfat fakestick rw\n";

TEST_F(VolumeInfoTest, ListsTheVolumesOfTheMountTable) {
    writeTable(kTable);
    ASSERT_TRUE(initVolumeInfo());
    EXPECT_EQ(listed(), (std::vector<std::pair<std::string, int32_t>>{{"/", VolumeKindFixed},
                                                                      {"/media/cdrom", VolumeKindCdRom},
                                                                      {"/net/home", VolumeKindNetwork},
                                                                      {"/media/stick", VolumeKindFixed}}));
    // Index 4 is one past the last volume; the call must fail without touching the caller's path.
    VolumeRecord record{"unchanged", 7};
    EXPECT_FALSE(volumeAt(4, record));
    EXPECT_EQ(record.path, "unchanged");

    writeTable("21 27 0:20 / /proc rw - proc proc rw\n");
    EXPECT_FALSE(VolumeInfo::rescanInternal()) << "no volume left";
    EXPECT_EQ(volumeCount(), 0u);

    // The rescan fills the list even without initVolumeInfo. The second shut-down then finds
    // nothing initialised, so the four records stay.
    shutdownVolumeInfo();
    writeTable(kTable);
    EXPECT_TRUE(VolumeInfo::rescanInternal());
    shutdownVolumeInfo();
    EXPECT_EQ(volumeCount(), 4u) << "a list that is not initialised is left as it is";
}

TEST_F(VolumeInfoTest, ArrivalRescansAndRemovalDropsTheRecord) {
    writeTable(kTable);
    ASSERT_TRUE(initVolumeInfo());
    ASSERT_EQ(volumeCount(), 4u);

    // The first argument is true for a removal and false for an arrival.
    volumeChanged(true, VolumeRecord{"/MEDIA/STICK", VolumeKindUnknown});
    EXPECT_EQ(volumeCount(), 4u) << "mount points compare with their case";
    volumeChanged(true, VolumeRecord{"/media/stick", VolumeKindUnknown});
    EXPECT_EQ(volumeCount(), 3u);
    // Removing a volume that is already gone changes nothing.
    volumeChanged(true, VolumeRecord{"/media/stick", VolumeKindUnknown});
    EXPECT_EQ(volumeCount(), 3u);

    // Arrival reads the whole table again, so the new one and one that left unnoticed both show.
    writeTable(std::string(kTable) + "31 27 0:94 / /media/second rw - ext4 fakedisk2 rw\n");
    // The count goes from 3 to 5 because the stick is still in the table and comes back along with
    // the new volume.
    volumeChanged(false, VolumeRecord{"/media/second", VolumeKindUnknown});
    EXPECT_EQ(volumeCount(), 5u);
    EXPECT_EQ(listed().back(), (std::pair<std::string, int32_t>{"/media/second", VolumeKindFixed}));

    shutdownVolumeInfo();
    volumeChanged(false, VolumeRecord{"/media/second", VolumeKindUnknown});
    EXPECT_EQ(volumeCount(), 0u) << "changes are ignored after shut-down";
}

TEST_F(VolumeInfoTest, TheMountTableIsReadAtTheFirstUseNotAtStartUp) {
    writeTable("21 27 0:20 / /proc rw - proc proc rw\n");
    // Succeeds although the table holds no volume to list at this point, since it has not been
    // read yet.
    ASSERT_TRUE(initVolumeInfo());
    writeTable(kTable); // mounted after start-up, before anyone asked
    EXPECT_EQ(volumeCount(), 4u);

    shutdownVolumeInfo();
    ASSERT_TRUE(initVolumeInfo());
    // The removal is the first use here: the four volumes are read, then one is dropped. Were the
    // notice lost, a later read would list the stick again, as the table still names it.
    volumeChanged(true, VolumeRecord{"/media/stick", VolumeKindUnknown});
    EXPECT_EQ(volumeCount(), 3u) << "a removal before the first use still drops the volume";
}

TEST_F(VolumeInfoTest, FreeAndTotalSpace) {
    struct statvfs info {};
    ASSERT_EQ(::statvfs(folder.path().c_str(), &info), 0);
    const uint64_t unit = info.f_frsize;
    const VolumeRecord fixed{folder.path().string(), VolumeKindFixed};
    // Both sides are in kilobytes, statvfs counting blocks of f_frsize bytes. The tolerance of 64
    // * 1024 is thus 64 MiB; the total does not move and is compared exactly.
    const uint64_t free = volumeFreeKilobytes(fixed);
    // The file system is in use by others; its free space may move a little between the two looks.
    EXPECT_NEAR(double(free), double(uint64_t(info.f_bfree) * unit / 1024), 64.0 * 1024);
    EXPECT_EQ(volumeTotalKilobytes(fixed), uint64_t(info.f_blocks) * unit / 1024);

    struct Case {
        int32_t kind;
        bool freeAsked;
    };
    // The same real folder is used under each kind, so only the kind can make the free space 0.
    // CD-ROM and network volumes report 0 free but still give their total.
    for (const Case c : {Case{VolumeKindCdRom, false}, Case{VolumeKindNetwork, false}, Case{VolumeKindRemovable, true},
                         Case{VolumeKindUnknown, true}}) {
        const VolumeRecord record{folder.path().string(), c.kind};
        EXPECT_EQ(volumeFreeKilobytes(record) > 0, c.freeAsked) << "kind " << c.kind;
        EXPECT_GT(volumeTotalKilobytes(record), 0u) << "kind " << c.kind;
    }

    // When the path does not exist, both queries give 0 instead of raising an error.
    const VolumeRecord missing{(folder / "missing").string(), VolumeKindFixed};
    EXPECT_EQ(volumeFreeKilobytes(missing), 0u);
    EXPECT_EQ(volumeTotalKilobytes(missing), 0u);
}

} // namespace
} // namespace OV::GP

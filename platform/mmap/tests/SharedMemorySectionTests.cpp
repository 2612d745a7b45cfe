/*
 * Plays both sides of a shared section inside one process, with separate SharedMemorySection
 * objects as creator and opener. The tests follow bytes across the two views, the lifetime of the
 * name, and the refusals by size, mode, name and owner. Where a section must be altered from
 * outside the class, they open it a second time with shm_open and change it through that
 * descriptor.
 */
#include "platform/mmap/SharedMemorySection.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using OV::Platform::SharedMemorySection;

// The process id keeps test runs going on at the same time from colliding on a name.
std::string uniqueName(const char* what) {
    return "/ov-shm-test-" + std::to_string(::getpid()) + "-" + what;
}

TEST(SharedMemorySectionTests, CreatedSectionIsSharedWithAnOpenerAndRemovedWithItsCreator) {
    const std::string name = uniqueName("shared");
    {
        SharedMemorySection host;
        ASSERT_TRUE(host.create(name, 8192));
        host.data()[100] = 0x5A;
        SharedMemorySection guest;
        const auto opened = guest.openPrivate(name, 4096);
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ(guest.size(), 4096u);
        EXPECT_EQ(guest.data()[100], 0x5A);
        guest.data()[200] = 0xA5;
        EXPECT_EQ(host.data()[200], 0xA5);
        // The name is taken, so this create fails and records no created name; destroying the
        // object therefore leaves the host's section alone.
        SharedMemorySection second;
        const auto taken = second.create(name, 8192);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().errorNumber(), EEXIST);
        EXPECT_NE(taken.error().text().find(name), std::string::npos) << taken.error().message();
    }
    // The scope above has destroyed the host, which removed the name, so the open finds nothing.
    SharedMemorySection late;
    EXPECT_EQ(late.openPrivate(name, 4096).error().errorNumber(), ENOENT);
}

TEST(SharedMemorySectionTests, OpenRefusesSmallSectionsSharedAccessAndBadNames) {
    const std::string name = uniqueName("refused");
    SharedMemorySection host;
    ASSERT_TRUE(host.create(name, 4096));
    SharedMemorySection guest;
    EXPECT_EQ(guest.openPrivate(name, 4097).error().errorNumber(), EINVAL);
    EXPECT_FALSE(guest.isOpen());

    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // Group read, others read, and group read and write: a single bit outside the owner's is
    // enough for EACCES.
    for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0660)}) {
        ASSERT_EQ(::fchmod(fd, mode), 0);
        EXPECT_EQ(guest.openPrivate(name, 4096).error().errorNumber(), EACCES) << std::oct << mode;
    }
    // Success after restoring 0600 ties the refusals above to the mode alone.
    ASSERT_EQ(::fchmod(fd, 0600), 0);
    EXPECT_TRUE(guest.openPrivate(name, 4096));
    ::close(fd);

    // The last name has 256 bytes, one above the limit. The guest still holds a view when the loop
    // starts, and the first refused open releases it.
    for (const std::string& bad : {std::string(), std::string("/"), std::string("plain"), std::string("/a/b"),
                                   std::string("/") + std::string(255, 'x')}) {
        EXPECT_FALSE(SharedMemorySection::isValidName(bad)) << bad;
        EXPECT_EQ(guest.openPrivate(bad, 16).error().errorNumber(), EINVAL) << bad;
    }
}

TEST(SharedMemorySectionTests, OpenRefusesAnotherUsersSection) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a section to another user takes the super-user";
    const std::string name = uniqueName("foreign");
    SharedMemorySection host;
    ASSERT_TRUE(host.create(name, 4096));
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // The mode stays 0600, so only the owner check can refuse the section.
    ASSERT_EQ(::fchown(fd, OV::TestSupport::NobodyId, OV::TestSupport::NobodyId), 0);
    ::close(fd);
    SharedMemorySection guest;
    EXPECT_EQ(guest.openPrivate(name, 4096).error().errorNumber(), EACCES);
}

} // namespace

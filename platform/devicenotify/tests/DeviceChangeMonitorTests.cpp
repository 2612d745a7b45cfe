/*
 * Runs the udev monitor and the change monitor against the real system as far as it allows, with
 * an ordinary file standing in for the mount table. The tests cover quiet start-up, delivery of a
 * change, a prompt stop and silence afterwards.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/debugout/tests/StandardErrorCapture.h"
#include "platform/devicenotify/DeviceChangeMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace OV::Platform {
namespace {

using TestSupport::ScratchFolder;
using TestSupport::writeTextFile;

TEST(UdevMonitorTest, StartsQuietlyWhereUdevDoesNotRun) {
    // The same check that open makes, so the test knows which of the two outcomes to expect on
    // this machine.
    const bool udevRuns = ::access("/run/udev/control", F_OK) == 0;
    TestSupport::StandardErrorCapture capture;
    const auto monitor = UdevMonitor::open();
    EXPECT_EQ(capture.finish(), "");
    if (udevRuns) {
        ASSERT_NE(monitor, nullptr);
        EXPECT_GE(monitor->fd(), 0);
    } else {
        EXPECT_EQ(monitor, nullptr);
    }
}

TEST(DeviceChangeMonitorTest, ReportsMountTableChangesUntilDestroyed) {
    ScratchFolder folder;
    const auto table = folder / "mountinfo";
    writeTextFile(table, "27 1 0:90 / / rw - ext4 fakedisk rw\n");
    // Declared before the monitor, whose callback refers to it from another thread, and atomic for
    // the same reason.
    std::atomic<int> changes{0};
    auto monitor = DeviceChangeMonitor::start(table.string(), {[&changes] { ++changes; }, nullptr});
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(monitor->isMonitorThread());

    // Polls up to 500 times 10 ms, so about 5 seconds, and returns as soon as the count is
    // reached. Comparing with >= allows one rewrite of the file to be reported more than once.
    auto waitFor = [&changes](int count) {
        for (int i = 0; i < 500 && changes.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return changes.load() >= count;
    };
    writeTextFile(table, "27 1 0:90 / / rw - ext4 fakedisk rw\n28 27 0:91 / /media/x rw - ext4 other rw\n");
    EXPECT_TRUE(waitFor(1));

    const auto stopping = std::chrono::steady_clock::now();
    // Must return quickly although the thread sits in a poll without a timeout.
    monitor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1));
    // The thread is joined by now, so this count is final; the write and the pause below give a
    // stray callback the chance to show itself.
    const int seen = changes.load();
    writeTextFile(table, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(changes.load(), seen) << "nothing arrives after the monitor is gone";

    // A table that cannot be watched makes start fail, even with no callbacks given.
    EXPECT_EQ(DeviceChangeMonitor::start((folder / "missing").string(), {}), nullptr);
}

} // namespace
} // namespace OV::Platform

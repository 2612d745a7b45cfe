#include "OV/GP/DeviceNotifications.h"
#include "OV/GP/VolumeInfo.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace OV::GP {
namespace {

using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;
using TestSupport::writeTextFile;

// Records every call as a line; an optional action runs inside a chosen call.
class RecordingListener : public DeviceNotificationListener {
public:
    // The log, mutex and condition variable are held by reference and shared by all listeners of a
    // test, so the fixture that owns them must outlive the listeners.
    RecordingListener(std::string name, std::vector<std::string>& log, std::mutex& mutex,
                      std::condition_variable& changed)
        : m_name(std::move(name)), m_log(log), m_mutex(mutex), m_changed(changed) {}

    std::string actOn; // "change", "interface" or "volume"
    std::function<void()> action;

    void onDeviceChange(bool removed) override { record("change", removed, ""); }
    void onDeviceInterfaceChange(bool removed, const DeviceInterfaceBroadcast& broadcast) override {
        record("interface", removed, broadcast.devicePath);
    }
    void onVolumeChange(bool removed, std::string_view path) override { record("volume", removed, path); }

private:
    void record(const std::string& call, bool removed, std::string_view detail) {
        {
            // The lock covers only the new line and is released before the action runs. An action
            // that read the log or caused another recording would otherwise lock the same mutex
            // twice.
            std::lock_guard lock(m_mutex);
            m_log.push_back(m_name + " " + call + (removed ? " removed" : " arrived") +
                            (detail.empty() ? "" : " " + std::string(detail)));
        }
        m_changed.notify_all();
        // The line is already in the log at this point, so a listener that removes itself still
        // shows the call in which it did so. With `actOn` left empty no call matches and nothing
        // extra runs.
        if (call == actOn && action)
            action();
    }

    std::string m_name;
    std::vector<std::string>& m_log;
    std::mutex& m_mutex;
    std::condition_variable& m_changed;
};

class DeviceNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable and the table must both be in place before the start, which fails when it
        // finds no table.
        environment.set("OV_MOUNTINFO", (folder / "mountinfo").string());
        writeTable("27 1 0:90 / / rw - ext4 fakedisk rw\n");
        ASSERT_TRUE(startDeviceNotifications());
    }
    void TearDown() override {
        // Runs after every test, including those that never set up the volume list or have already
        // stopped the notifications, so both calls must cope with having nothing to do.
        shutdownVolumeInfo();
        stopDeviceNotifications();
    }

    void writeTable(const std::string& text) {
        // Writes a second file and renames it over the table. A rename within one folder replaces
        // the file in one step, so a reader sees the old table or the new one, never a
        // half-written one.
        writeTextFile(folder / "mountinfo.new", text);
        std::filesystem::rename(folder / "mountinfo.new", folder / "mountinfo");
    }

    std::unique_ptr<RecordingListener> listener(const std::string& name) {
        return std::make_unique<RecordingListener>(name, log, mutex, changed);
    }

    std::vector<std::string> takeLog() {
        std::lock_guard lock(mutex);
        return std::exchange(log, {});
    }

    // Waits until the log holds `count` lines.
    bool waitForLog(std::size_t count) {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so lines that arrived earlier count and a
        // spurious wake-up does no harm. Gives false if the lines do not come within five seconds.
        // The count is of lines since the last takeLog.
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return log.size() >= count; });
    }

    static DeviceChangeMessage interfaceMessage(bool removed, std::string path) {
        DeviceChangeMessage message;
        message.type = DeviceChangeMessage::Type::DeviceInterface;
        message.removed = removed;
        message.interface = {"{00000000-0000-0000-0000-000000000001}", std::move(path), "hidraw"};
        return message;
    }

    ScratchFolder folder;
    ScopedEnvironment environment;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by `mutex`, because changes to the mount table are delivered while the test's own
    // thread is waiting.
    std::vector<std::string> log;
};

TEST_F(DeviceNotificationTest, EachKindOfMessageReachesTheListenersInOrder) {
    auto a = listener("A");
    auto b = listener("B");
    addDeviceNotificationListener(a.get());
    addDeviceNotificationListener(b.get());

    // An interface message makes two calls, and A gets both before B gets its first.
    DeviceNotificationHelper::dispatch(interfaceMessage(false, "/dev/hidraw3"));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A change arrived", "A interface arrived /dev/hidraw3",
                                                   "B change arrived", "B interface arrived /dev/hidraw3"}));

    // Here the order is by path: every listener hears of /media/x before any hears of /media/y.
    // There is no general change call for volumes.
    DeviceChangeMessage volumes{DeviceChangeMessage::Type::Volume, true, {"/media/x", "/media/y"}, {}};
    DeviceNotificationHelper::dispatch(volumes);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A volume removed /media/x", "B volume removed /media/x",
                                                   "A volume removed /media/y", "B volume removed /media/y"}));

    DeviceNotificationHelper::dispatch(DeviceChangeMessage{DeviceChangeMessage::Type::Other, true, {}, {}});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A change removed", "B change removed"}));

    removeDeviceNotificationListener(a.get());
    DeviceNotificationHelper::dispatch(DeviceChangeMessage{DeviceChangeMessage::Type::Other, false, {}, {}});
    EXPECT_EQ(takeLog(), std::vector<std::string>{"B change arrived"});
}

TEST_F(DeviceNotificationTest, AListenerMayRemoveItselfWhileBeingCalled) {
    struct Case {
        // The call in which B removes itself. `expected` then lacks B's later calls from the same
        // message, while A and C must lose none: with "volume", B sees /m1 but not /m2.
        const char* removeIn;
        DeviceChangeMessage message;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"change",
         interfaceMessage(false, "/dev/x"),
         {"A change arrived", "A interface arrived /dev/x", "B change arrived", "C change arrived",
          "C interface arrived /dev/x"}},
        {"interface",
         interfaceMessage(true, "/dev/x"),
         {"A change removed", "A interface removed /dev/x", "B change removed", "B interface removed /dev/x",
          "C change removed", "C interface removed /dev/x"}},
        {"volume",
         DeviceChangeMessage{DeviceChangeMessage::Type::Volume, false, {"/m1", "/m2"}, {}},
         {"A volume arrived /m1", "B volume arrived /m1", "C volume arrived /m1", "A volume arrived /m2",
          "C volume arrived /m2"}},
        {"change",
         DeviceChangeMessage{DeviceChangeMessage::Type::Other, false, {}, {}},
         {"A change arrived", "B change arrived", "C change arrived"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removeIn);
        auto a = listener("A");
        auto b = listener("B");
        auto c3 = listener("C");
        b->actOn = c.removeIn;
        b->action = [&b] { removeDeviceNotificationListener(b.get()); };
        // Listeners are called in the order they were added, so B stands between A and C. A
        // removal that upset the iteration would show as a call to C that is skipped or repeated.
        for (auto* l : {a.get(), b.get(), c3.get()})
            addDeviceNotificationListener(l);
        DeviceNotificationHelper::dispatch(c.message);
        EXPECT_EQ(takeLog(), c.expected);
        // A second message shows that the removal lasts beyond the dispatch in which it happened.
        DeviceNotificationHelper::dispatch(DeviceChangeMessage{DeviceChangeMessage::Type::Other, true, {}, {}});
        EXPECT_EQ(takeLog(), (std::vector<std::string>{"A change removed", "C change removed"}));
        // A and C are destroyed at the end of each round and must be taken off the list before
        // that.
        removeDeviceNotificationListener(a.get());
        removeDeviceNotificationListener(c3.get());
    }
}

TEST_F(DeviceNotificationTest, AListenerMayRemoveTheOneAfterIt) {
    auto a = listener("A");
    auto b = listener("B");
    a->actOn = "change";
    // B is removed during A's first call, before its own turn has come, so it must get nothing at
    // all, while A still receives its second call.
    a->action = [&b] { removeDeviceNotificationListener(b.get()); };
    addDeviceNotificationListener(a.get());
    addDeviceNotificationListener(b.get());
    DeviceNotificationHelper::dispatch(interfaceMessage(false, "/dev/x"));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A change arrived", "A interface arrived /dev/x"}));
}

TEST_F(DeviceNotificationTest, NothingIsRegisteredOrDeliveredWhileStopped) {
    auto a = listener("A");
    addDeviceNotificationListener(a.get());
    stopDeviceNotifications();
    EXPECT_FALSE(DeviceNotificationHelper::isRunning());
    DeviceNotificationHelper::dispatch(interfaceMessage(false, "/dev/x"));
    // The log is read once, at the end, so it covers the message sent while stopped as well as the
    // one after the restart. A registration surviving from before the stop, or made during it,
    // would show there.
    addDeviceNotificationListener(a.get());
    ASSERT_TRUE(startDeviceNotifications());
    EXPECT_TRUE(startDeviceNotifications()) << "starting again while running";
    DeviceNotificationHelper::dispatch(interfaceMessage(false, "/dev/y"));
    EXPECT_TRUE(takeLog().empty()) << "stopping forgets the listeners; adding while stopped does nothing";
}

TEST_F(DeviceNotificationTest, StartFailsWithoutAMountTable) {
    // The fixture has already started the notifications, so they must be stopped first; starting
    // while running succeeds.
    stopDeviceNotifications();
    ScopedEnvironment missing;
    missing.set("OV_MOUNTINFO", (folder / "missing" / "mountinfo").string());
    EXPECT_FALSE(startDeviceNotifications());
    EXPECT_FALSE(DeviceNotificationHelper::isRunning());
}

TEST_F(DeviceNotificationTest, MountTableChangesReachTheListenersAndTheVolumeList) {
    ASSERT_TRUE(initVolumeInfo());
    ASSERT_EQ(volumeCount(), 1u);
    auto a = listener("A");
    addDeviceNotificationListener(a.get());

    // The table writes a space in a path as the octal escape \040, which must reach the listener
    // as a real space: "/media/My Disk".
    writeTable("27 1 0:90 / / rw - ext4 fakedisk rw\n"
               "30 27 0:93 / /media/stick rw - vfat fakestick rw\n"
               "31 27 0:94 / /media/My\\040Disk rw - ext4 fakedisk2 rw\n");
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"A volume arrived /media/stick", "A volume arrived /media/My Disk"}));
    // Read as soon as the lines are in, so the volume list must be up to date by the time the
    // listeners have been called.
    EXPECT_EQ(volumeCount(), 3u);

    // One table change both removes and adds a volume. The removal must be reported first, and the
    // unchanged "My Disk" must cause no call.
    writeTable("27 1 0:90 / / rw - ext4 fakedisk rw\n"
               "31 27 0:94 / /media/My\\040Disk rw - ext4 fakedisk2 rw\n"
               "32 27 0:95 / /media/third rw - ext4 fakedisk3 rw\n");
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A volume removed /media/stick", "A volume arrived /media/third"}));
    VolumeRecord record;
    std::vector<std::string> paths;
    // volumeAt returns false once the index is past the last volume, which ends the loop.
    for (std::size_t i = 0; volumeAt(i, record); ++i)
        paths.push_back(record.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/media/My Disk", "/media/third"}));
    removeDeviceNotificationListener(a.get());
}

} // namespace
} // namespace OV::GP

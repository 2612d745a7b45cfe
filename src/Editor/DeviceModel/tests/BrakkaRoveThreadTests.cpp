// The Brakka Rove's master under ThreadSanitizer: units arrive on the watcher thread, a second one for a taken unit
// waits and is promoted when the first leaves, while the UI thread replaces the instances-changed and
// instance-removed callbacks and asks for the free units.

#include "MultiUnitMasterTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "platform/threads/OwnedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace OV {
namespace BrakkaRoveThreadTesting {

using namespace EditorTesting;

class RoveMasterThreads : public MultiUnitMastersOf<BrakkaRoveMasterModel> {};

TEST_F(RoveMasterThreads, ArrivalsAndRemovalsRunWhileTheUiThreadReplacesTheCallbacks) {
    unitAnswer = 2;
    serialAnswer = "B";
    std::atomic<bool> done{false};
    Platform::OwnedThread watcher("DeviceWatcher", [&] {
        for (int round = 0; round < 2; ++round) {
            master->onDeviceAdded("A");
            master->onDeviceAdded("B");
            master->onDeviceRemoved("A");
            master->onDeviceRemoved("B");
        }
        done = true;
    });
    std::atomic<int> changes{0};
    std::atomic<int> removals{0};
    int uiRounds = 0;
    while (!done.load()) {
        master->setInstancesChangedCallback([&] { ++changes; });
        master->setInstanceCallback([&](uint32_t) { ++removals; });
        std::set<uint32_t> units;
        master->getFreeUnits(units);
        EXPECT_TRUE(units.contains(0));
        master->setInstancesChangedCallback({});
        master->setInstanceCallback({});
        ++uiRounds;
    }
    watcher.join();
    EXPECT_GT(uiRounds, 1);
    std::set<uint32_t> units;
    master->getFreeUnits(units);
    EXPECT_EQ(units, (std::set<uint32_t>{0, 1, 2, 3})) << "every unit left";
    EXPECT_TRUE(pending().empty());
}

} // namespace BrakkaRoveThreadTesting
} // namespace OV

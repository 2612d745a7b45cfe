// The masters of the families of several units against the recording test server: an arriving device is asked its
// unit number, named after it and bound to that unit's instance model; a device that does not tell its unit leaves
// nothing behind; a second device of a taken unit waits and takes the unit when it is freed; the free units that
// the device-name menu offers.

#include "MultiUnitMasterTestSupport.h"

#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/QHL2/Connection.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;

namespace {

using KeyboardMaster = PlenaraDirixMasterModel;
using KeyboardInstance = PlenaraDirixInstanceModel;

// Fixes the shared fixture to the four-unit keyboard family, so SetUp has already created and
// wired instance models 0 to 3 before a test body runs.
class MultiUnitMasters : public MultiUnitMastersOf<KeyboardMaster> {};

TEST_F(MultiUnitMasters, AnArrivalIsAskedItsUnitNamedAfterItAndAnnouncedByTheStartupWindow) {
    int unit = 0;
    for (const StartupWindowCase& c : kStartupWindowCases) {
        SCOPED_TRACE(c.when);
        manager.startedBefore(c.age);
        const std::string device = "K" + std::to_string(unit);
        // arrive() sets the unit answer before it announces the device, because the master asks
        // for the number during onDeviceAdded().
        const auto lines = arrive(device, unit);
        // The whole list is compared, so an extra, missing or reordered request fails. The
        // numbered name goes out before the client mode and the plain one after it: unit 0 at age
        // 1 s gives "#0" and "CC strt", unit 1 at 60 s gives "#1" and "CC inst".
        EXPECT_EQ(lines, (std::vector<std::string>{"@C", "Cg#", "IsN Assignery #" + std::to_string(unit), c.mode,
                                                   "IsN Assignery"}));
        EXPECT_EQ(boundTo(uint32_t(unit)), device);
        EXPECT_EQ(master->deviceUnits.at(device), uint32_t(unit));
        // The next case needs a free unit; a second device on unit 0 would wait instead of being
        // bound, and the count below would stay at 1.
        ++unit;
    }
    EXPECT_EQ(instancesChanged, 2);
}

TEST_F(MultiUnitMasters, ADeviceThatDoesNotTellItsUnitIsDetachedAndChangesNoTable) {
    // A negative answer makes the server's handler return false, which leaves the unit request
    // unanswered.
    unitAnswer = -1;
    master->onDeviceAdded("mute");
    // The wait also guards the next line, which calls back() on the recorded requests and needs at
    // least one.
    ASSERT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_EQ(describeAll(receivedOn(server, server.requestPipeName())).back(), "D-");
    // The tables are read directly under one lock. boundTo() and pending() take the same mutex, so
    // they are not called while it is held.
    std::lock_guard lock(master->masterMutex);
    EXPECT_TRUE(master->attachedDevices.empty());
    EXPECT_TRUE(master->deviceUnits.empty());
    EXPECT_TRUE(master->pendingDevices.empty());
    EXPECT_TRUE(master->pendingIds.empty());
    EXPECT_EQ(instancesChanged, 0);
}

TEST_F(MultiUnitMasters, ASecondDeviceOfATakenUnitWaitsAndTakesTheUnitUnderItsSerialWhenItIsFreed) {
    arrive("A", 0);
    arrive("B", 0);
    arrive("C", 0);
    EXPECT_EQ(boundTo(0), "A");
    EXPECT_EQ(pending(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 1u) << "posted once, when the first device waits";
    EXPECT_EQ(instancesChanged, 1);
    // Removing a waiting device takes it out of the queue and leaves A's binding alone.
    master->onDeviceRemoved("C");
    EXPECT_EQ(pending(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(instancesChanged, 1) << "B still waits";
    // This has to be set before A goes, since the hand-over reads the serial number while
    // onDeviceRemoved() runs. B is then bound under that serial, not under the name it arrived
    // with.
    serialAnswer = "B-serial";
    master->onDeviceRemoved("A");
    EXPECT_EQ(boundTo(0), "B-serial");
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(instancesChanged, 2) << "nothing waits any more";
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 1u);
}

TEST_F(MultiUnitMasters, AUnitNumberPastTheFamilysUnitsCountsAsTheFirstUnit) {
    // 255 lies outside 0 to 3, so the device is bound as unit 0 and is also told the name with
    // "#0".
    const auto lines = arrive("fresh", 255);
    EXPECT_EQ(boundTo(0), "fresh");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IsN Assignery #0"), lines.end());
    EXPECT_EQ(master->instances.size(), size_t(KeyboardMaster::kMaxUnitCount)) << "no instance of its own";
}

TEST_F(MultiUnitMasters, TheFreeUnitsAreTheFamilysUnitsLessTheBoundOnesAndEveryUnitsMenuAsksTheMaster) {
    auto freeUnits = [](IMultiControllerSupport& model) {
        std::set<uint32_t> units;
        model.getFreeUnits(units);
        return units;
    };
    EXPECT_EQ(freeUnits(*master), (std::set<uint32_t>{0, 1, 2, 3}));
    // addInstance() binds without an arrival, so the test picks the units itself: with 0 and 2
    // taken, 1 and 3 remain.
    master->addInstance(attachedProxy("zero"), "zero", 0);
    master->addInstance(attachedProxy("two"), "two", 2);
    EXPECT_EQ(freeUnits(*master), (std::set<uint32_t>{1, 3}));
    // Units 0 and 2 are asked as well: a bound unit's menu offers the same free set and does not
    // list its own number.
    for (uint32_t unit = 0; unit < 4; ++unit) {
        UnitRegistry* registry = master->getInstanceModel(unit)->getUnitRegistry();
        ASSERT_NE(registry, nullptr);
        std::set<uint32_t> offered;
        registry->collectUnits(offered);
        EXPECT_EQ(offered, (std::set<uint32_t>{1, 3})) << unit;
    }

    SpindraDirixD2MasterModel d2;
    EXPECT_EQ(freeUnits(d2), (std::set<uint32_t>{0, 1}));
    // Binding is what counts, not the connection: the D2's handler asks its screens of a connected proxy.
    d2.addInstance(std::make_unique<QHL2::Spindra::DirixD2::Controller>(), "d2", 1);
    EXPECT_EQ(freeUnits(d2), (std::set<uint32_t>{0}));

    // The missing registry does not mean an empty set: getFreeUnits() still reports unit 0 here.
    UnitTestMaster single;
    EXPECT_EQ(single.getUnitRegistry(), nullptr) << "a family of one unit has no unit to offer";
    EXPECT_EQ(freeUnits(single), (std::set<uint32_t>{0}));
}

} // namespace

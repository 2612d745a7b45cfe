// A family's master against the recording test server: devices arriving and leaving (bound, waiting, promoted
// under their serial number, detached), the conflict event and the two callbacks, the free units, the manager's
// registration, and the exact messages a promoted device's connection carries.

#include "UnitTestSupport.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "platform/threads/OwnedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;
using Clock = std::chrono::steady_clock;

namespace {

// What the master keeps of its devices, and what it told.
struct Bookkeeping {
    std::string bound;                // device bound to unit 0, empty when none
    std::vector<std::string> waiting; // waiting devices, longest waiting first
    // Taken from the events the listener holds, while the two fields below come from the fixture's
    // own callbacks.
    size_t conflicts = 0;
    int instancesChanged = 0;
    // Units in the order the callback named them: {0, 0} means unit 0 was reported twice, not two
    // units.
    std::vector<uint32_t> instanceCalls;
};

// Joins a master to a test server, a fake manager and a listener. Most tests bring devices in
// through arrive() or onDeviceAdded(), take them out through onDeviceRemoved(), and compare a
// bookkeeping() snapshot with the expected one.
class MasterModels : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        // Only the serial number request is answered here; false leaves the other messages to the
        // server. Both captured values are read at each request, so a test can change them after
        // its devices are attached.
        server.setRequestHandler([this](QHL2::Message& message) {
            if (message.code() != Codes::SerialNumber)
                return false;
            if (dropDuringSerialRequest) {
                // The port goes with the server: the request is answered as handled and never touched again.
                server.stop();
                return true;
            }
            message.setReplyStringUTF8(serialAnswer);
            return true;
        });
        ASSERT_TRUE(server.start());
        // The manager's attach sequence for the family's editor controller, unit 0.
        UnitTestInstance* unit0 = master->getInstanceModel(0);
        ASSERT_TRUE(unit0->initLinkedControls());
        unit0->setEventListener(&listener);
        unit0->setManager(&manager);
        unit0->attachMapHandler();
        // Both callbacks run on the thread that calls into the master and write plain members
        // without a lock, so a test may read the tallies only once that call has returned or its
        // thread is joined.
        master->setInstancesChangedCallback([this] { ++instancesChanged; });
        master->setInstanceCallback([this](uint32_t unit) { instanceCalls.push_back(unit); });
    }

    UnitTestInstance& unit0() { return *master->getInstanceModel(0); }

    // Reads the master's lists under its mutex, so that they belong to one moment, and checks on
    // each call that they agree. The callback tallies are not covered by that mutex.
    Bookkeeping bookkeeping() {
        std::lock_guard lock(master->masterMutex);
        Bookkeeping now;
        // A unit without an entry leaves the name empty, which is how the expected values write a
        // free unit.
        if (const auto bound = master->attachedDevices.find(&unit0()); bound != master->attachedDevices.end())
            now.bound = bound->second;
        // Several devices can wait for the same unit, and the comparison depends on order: {"B",
        // "C"} passes only if the iteration gives B, the longer waiting one, first.
        for (const auto& [unit, waiting] : master->pendingDevices)
            now.waiting.push_back(waiting.deviceName);
        now.conflicts = listener.countOf(DeviceConflictEvent::kType);
        now.instancesChanged = instancesChanged;
        now.instanceCalls = instanceCalls;
        // The lists agree with each other.
        EXPECT_EQ(master->deviceUnits.size(), now.bound.empty() ? 0u : 1u);
        // The size check above and this lookup together show that the one entry is the bound
        // device's and not one left over from a device that has gone.
        if (!now.bound.empty()) {
            EXPECT_EQ(master->deviceUnits.count(now.bound), 1u);
        }
        EXPECT_EQ(master->pendingIds.size(), now.waiting.size());
        return now;
    }

    // A proxy attached to the server as a new client, as an arrival would attach it (no pause).
    std::unique_ptr<UnitTestProxy> attachedProxy(const std::string& deviceName) {
        auto proxy = std::make_unique<UnitTestProxy>();
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The
        // null last argument means that the proxy starts without a callback; binding it to a unit
        // has to supply one.
        EXPECT_TRUE(proxy->attach(deviceName, FourCC::EditorApplication, FourCC::MidiClient, nullptr))
            << proxy->getErrorText();
        // Read straight after the attach, before another client attaches, so that the name belongs
        // to this proxy.
        clientPipes[deviceName].push_back(server.requestPipeName());
        return proxy;
    }
    // Skips onDeviceAdded() with its pause and its own attach. The proxy is attached before the
    // master sees the name, so even a device it already knows arrives with a second live
    // connection.
    void arrive(const std::string& deviceName) { master->addInstance(attachedProxy(deviceName), deviceName, 0); }
    // Takes the set by value because the master changes it in place; the caller's set stays as it
    // was.
    std::set<uint32_t> freeUnits(std::set<uint32_t> units) {
        master->getFreeUnits(units);
        return units;
    }

    // Declared before the server so that it is destroyed after it: the folder has to outlast the
    // sockets in it.
    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    // A plain string, so it must be set before the removal that leads to a promotion, and before
    // any thread that makes such removals starts.
    std::string serialAnswer;
    std::atomic<bool> dropDuringSerialRequest{false};
    FakeControllerManager manager;
    ApplyingListener listener;
    // Changed on the arrival thread, read by the test thread after the arrival returned.
    int instancesChanged = 0;
    std::vector<uint32_t> instanceCalls;
    // Device name -> the request pipes of its proxies, in attach order.
    std::map<std::string, std::vector<std::string>> clientPipes;
    // Declared last and so destroyed first, while the server, the manager and the listener it was
    // given still exist.
    std::unique_ptr<UnitTestMaster> master = std::make_unique<UnitTestMaster>();
};

// Compares field by field, so that a failure names the field that differs.
void expectBookkeeping(const Bookkeeping& actual, const Bookkeeping& expected) {
    EXPECT_EQ(actual.bound, expected.bound);
    EXPECT_EQ(actual.waiting, expected.waiting);
    EXPECT_EQ(actual.conflicts, expected.conflicts);
    EXPECT_EQ(actual.instancesChanged, expected.instancesChanged);
    EXPECT_EQ(actual.instanceCalls, expected.instanceCalls);
}

// One master goes through all the rows, so each row starts from the state the row before it left.
// The conflict count rises only when a device starts waiting while no other waits: B makes it 1, C
// leaves it, D makes it 2. The instances-changed count rises when an arrival is bound at once and
// when the last waiting device goes, by promotion or by leaving. The instance callback runs when
// the bound device leaves.
TEST_F(MasterModels, DevicesArriveAndLeaveByTheTable) {
    const struct Step {
        const char* action;
        std::string device;
        Bookkeeping after;
    } steps[] = {
        {"arrives", "A", {"A", {}, 0, 1, {}}},
        {"arrives", "B", {"A", {"B"}, 1, 1, {}}},
        {"arrives", "C", {"A", {"B", "C"}, 1, 1, {}}},
        {"arrives", "A", {"A", {"B", "C"}, 1, 1, {}}},     // bound already: nothing changes
        {"arrives", "C", {"A", {"B", "C"}, 1, 1, {}}},     // waiting already: nothing changes
        {"leaves", "nobody", {"A", {"B", "C"}, 1, 1, {}}}, // neither bound nor waiting
        {"leaves", "C", {"A", {"B"}, 1, 1, {}}},           // B still waits: no callback
        {"leaves", "A", {"B", {}, 1, 2, {0}}},             // B takes the unit under its serial number
        {"arrives", "D", {"B", {"D"}, 2, 2, {0}}},         // the first waiting device posts again
        {"leaves", "D", {"B", {}, 2, 3, {0}}},             // nothing waits any more
        {"leaves", "B", {"", {}, 2, 3, {0, 0}}},           // the unit is free
        {"arrives", "E", {"E", {}, 2, 4, {0, 0}}},         // and the next device is bound at once
    };
    // One fixed answer is enough because B is the only device the table promotes.
    serialAnswer = "B";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.device + " " + step.action);
        // Made a string first, since comparing two const char pointers would compare addresses.
        if (std::string(step.action) == "arrives")
            arrive(step.device);
        else
            master->onDeviceRemoved(step.device);
        expectBookkeeping(bookkeeping(), step.after);
    }
}

// The second A is a duplicate of the bound device and B leaves before it gets the unit. Neither
// proxy is of use to the master, and each must be detached, or the server would keep a client
// nobody owns.
TEST_F(MasterModels, ADeviceThatArrivesAgainOrLeavesWhileWaitingIsDetachedFromItsServer) {
    arrive("A");
    arrive("A");
    arrive("B");
    master->onDeviceRemoved("B");
    for (const std::string& pipe : {clientPipes["A"][1], clientPipes["B"][0]}) {
        // Waits for both detaches before either pipe is read, since they may arrive in either
        // order.
        ASSERT_TRUE(server.waitFor(Codes::Detach, 2));
        const auto onPipe = receivedOn(server, pipe);
        ASSERT_FALSE(onPipe.empty()) << pipe;
        EXPECT_EQ(onPipe.back().code(), Codes::Detach) << pipe;
    }
    EXPECT_TRUE(receivedOn(server, clientPipes["A"][0]).back().code() != Codes::Detach) << "the bound proxy stays";
    EXPECT_TRUE(hasConnectedController(unit0()));
}

TEST_F(MasterModels, APromotedDevicesConnectionCarriesTheSerialRequestThenTheClientModeThenTheEditorsName) {
    manager.startedBefore(std::chrono::minutes(1));
    arrive("A");
    arrive("B");
    serialAnswer = "B";
    // B's connection has already carried messages from its attach. Their number is kept so that
    // they can be cut off below and only the promotion's messages are compared.
    const size_t before = receivedOn(server, clientPipes["B"][0]).size();
    master->onDeviceRemoved("A");
    // Requests may still be on their way when the removal returns; the log is complete only after
    // this.
    ASSERT_TRUE(flushRequests(*unit0().getController()));
    auto onPipe = receivedOn(server, clientPipes["B"][0]);
    onPipe.erase(onPipe.begin(), onPipe.begin() + std::ptrdiff_t(before));
    std::vector<std::string> first3;
    // Only the first three messages and their order are fixed; what follows them is left open.
    for (const std::string& line : describeAll(onPipe))
        if (first3.size() < 3)
            first3.push_back(line);
    EXPECT_EQ(first3, (std::vector<std::string>{"CgS", "CC inst", "IsN Assignery"}));
    // B was attached without a callback, so the promotion itself must have connected it to the
    // unit's handler.
    EXPECT_EQ(unit0().getController()->callback(), &unit0().getMapHandler());
    EXPECT_TRUE(unit0().isConnected());
}

TEST_F(MasterModels, APromotionWhoseSerialRequestFailsLeavesTheDeviceWaitingAndTheUnitFree) {
    arrive("A");
    arrive("B");
    // Set only after both devices are attached, so that the server stops in the middle of B's
    // serial request and not earlier.
    dropDuringSerialRequest = true;
    master->onDeviceRemoved("A");
    // A's departure is reported through the instance callback, but the instances-changed count
    // stays at 1 because B still waits.
    expectBookkeeping(bookkeeping(), {"", {"B"}, 1, 1, {0}});
    // A waiting device does not take up a unit, so unit 0 counts as free although B is in the
    // queue.
    EXPECT_EQ(freeUnits({}), (std::set<uint32_t>{0}));
    EXPECT_FALSE(unit0().isConnected());
}

TEST_F(MasterModels, ARemovedBoundDeviceIsDetachedOnItsOwnThreadAndTheApplicationIsToldItLeft) {
    arrive("A");
    ASSERT_TRUE(unit0().isConnected()) << "the application applied the handler's device-on event";
    // Drops the events of the arrival, so that the search below sees only what the removal caused.
    listener.clear();
    const auto start = Clock::now();
    master->onDeviceRemoved("A");
    // The caller is held for at least this pause, although the detach runs on another thread.
    EXPECT_GE(Clock::now() - start, Model::kAsynchronousDetachPause);
    ASSERT_TRUE(server.waitFor(Codes::Detach));
    // The detach goes on after the removal has returned; the states below are settled only when it
    // has ended.
    EXPECT_TRUE(waitUntil([&] { return !unit0().getMapHandler().isDetaching(); }));
    EXPECT_FALSE(unit0().connected.load());
    EXPECT_FALSE(hasConnectedController(unit0()));
    // The service's own device-state report may cross the detach; the application hears last that it left.
    std::shared_ptr<AsynchronousEvent> lastChange;
    for (const auto& event : listener.events()) {
        if (event->type == DeviceChangeEvent::kType)
            lastChange = event;
    }
    ASSERT_NE(lastChange, nullptr);
    EXPECT_FALSE(static_cast<DeviceChangeEvent&>(*lastChange).connected);
}

TEST_F(MasterModels, ARemovedDeviceThatTheServiceReportedOffBeforeIsDetachedAllTheSame) {
    arrive("A");
    // Imitates the service's report that the device is off, which reaches the model without any
    // removal.
    QHL2::Message off(Codes::DeviceState);
    off.setRequestSize(8);
    off.setWord(16, 0);
    ASSERT_TRUE(server.notify(off));
    // The removal must find the model already not connected while its proxy is still attached.
    // Without this wait the test could pass by the ordinary path.
    ASSERT_TRUE(waitUntil([&] { return !unit0().isConnected(); })) << "the application applied the device-off event";
    master->onDeviceRemoved("A");
    ASSERT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_TRUE(waitUntil([&] { return !hasConnectedController(unit0()); }));
    // The off report does not run the instance callback; only the removal does.
    EXPECT_EQ(instanceCalls, (std::vector<uint32_t>{0}));
}

TEST_F(MasterModels, ADeviceThatCannotBeAttachedLeavesTheMasterAsItWasAndIsTriedAgainWithItsPause) {
    // The fixture's server has to give up its place before the refusing one can start in it.
    server.stop();
    QHL2::IPCTesting::TestHardwareServer refusing({.attachStatus = QHL2::ErrorCode::UnknownController});
    ASSERT_TRUE(refusing.start());
    // The second attempt shows that the first left nothing behind: had the name been kept as bound
    // or waiting, the device would count as known.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto start = Clock::now();
        master->onDeviceAdded("A");
        EXPECT_GE(Clock::now() - start, UnitTestMaster::kArrivalPause);
        expectBookkeeping(bookkeeping(), {"", {}, 0, 0, {}});
    }
    EXPECT_EQ(refusing.countOf(Codes::AttachDevice), 2u);
    EXPECT_TRUE(listener.events().empty());
}

TEST_F(MasterModels, AnArrivalAttachesItsOwnConnectionAsTheEditorsMidiClientAndBindsUnitZero) {
    const auto start = Clock::now();
    master->onDeviceAdded("A");
    const auto took = Clock::now() - start;
    EXPECT_GE(took, UnitTestMaster::kArrivalPause);
    expectBookkeeping(bookkeeping(), {"A", {}, 0, 1, {}});
    size_t attaches = 0;
    for (const auto& message : server.received()) {
        if (message.code() != Codes::AttachDevice)
            continue;
        ++attaches;
        // Words 20 and 24 of the record hold the two codes given to the attach.
        const QHL2::Message record = message.record();
        EXPECT_EQ(record.word(20), FourCC::EditorApplication);
        EXPECT_EQ(record.word(24), FourCC::MidiClient);
    }
    EXPECT_EQ(attaches, 1u);
    EXPECT_TRUE(std::filesystem::exists(pipes.socket(server.requestPipeName() + "Midi"))) << "the MIDI pipe";
    std::cout << "[ figure ] arrival to bound instance: "
              << std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0 << " ms\n";
}

// Unit 0 is added by the master even when the caller does not name it, and taken out while a
// device is bound to it: {1, 2} becomes {0, 1, 2} before A arrives and stays {1, 2} after.
TEST_F(MasterModels, FreeUnitsAreTheGivenOnesAndUnitZeroLessTheBoundOnes) {
    EXPECT_EQ(freeUnits({}), (std::set<uint32_t>{0}));
    EXPECT_EQ(freeUnits({1, 2}), (std::set<uint32_t>{0, 1, 2}));
    arrive("A");
    EXPECT_EQ(freeUnits({}), (std::set<uint32_t>{}));
    EXPECT_EQ(freeUnits({1, 2}), (std::set<uint32_t>{1, 2}));
    EXPECT_EQ(master->instances.size(), 1u) << "asking builds no instance model";
    std::set<uint32_t> throughInstance;
    unit0().getFreeUnits(throughInstance);
    EXPECT_TRUE(throughInstance.empty()) << "an instance asks its master";
}

TEST_F(MasterModels, FourInstancesRegisterTheMasterOnceAndReleasingUnregistersItOnce) {
    // SetUp registered through unit 0; three more units forward the same manager.
    for (uint32_t unit = 1; unit < 4; ++unit)
        master->getInstanceModel(unit)->setManager(&manager);
    EXPECT_EQ(manager.registrations, 1);
    EXPECT_EQ(manager.registered, (std::vector<IModel*>{master.get()}));
    EXPECT_EQ(master->getManager(), &manager);
    EXPECT_EQ(unit0().getManager(), nullptr) << "an instance keeps the default";

    // Releasing through one instance releases the master for all of them; the second call finds no
    // manager and must not unregister again.
    master->getInstanceModel(2)->releaseManager();
    master->releaseManager();
    EXPECT_EQ(manager.unregistrations, 1);
    EXPECT_TRUE(manager.registered.empty());
    EXPECT_EQ(master->getManager(), nullptr);

    // Setting null when there is no manager changes neither count.
    master->setManager(nullptr);
    EXPECT_EQ(manager.registrations, 1);
    EXPECT_EQ(manager.unregistrations, 1);
}

TEST_F(MasterModels, SetManagerFromSeveralThreadsAtOnceRegistersOnce) {
    // Removes the registration made in SetUp, so that the threads compete for a first one.
    master->releaseManager();
    FakeControllerManager other;
    std::atomic<int> ready{0};
    {
        std::vector<std::jthread> callers;
        for (uint32_t unit = 0; unit < 4; ++unit) {
            // Fetched on the test thread, so that only setManager() is contended. The pointer is
            // then captured by value because this variable ends with each pass of the loop.
            UnitTestInstance* instance = master->getInstanceModel(unit);
            callers.emplace_back([&, instance] {
                ++ready;
                // Spins until all four threads are here, to bring their calls as close together as
                // possible. The block's end joins them before the count is read.
                while (ready.load() < 4) {
                }
                instance->setManager(&other);
            });
        }
    }
    EXPECT_EQ(other.registrations, 1);
    // The other manager dies at the end of this test, before the master does, so the master must
    // let go of it here.
    master->releaseManager();
}

TEST_F(MasterModels, AnInstancesShutdownForgetsEveryDeviceButTheInstanceStays) {
    arrive("A");
    arrive("B");
    UnitTestInstance* before = &unit0();
    unit0().shutdown();
    // The bound and the waiting device are both forgotten, and neither callback runs for it: the
    // counts are still those of the two arrivals.
    expectBookkeeping(bookkeeping(), {"", {}, 1, 1, {}});
    EXPECT_TRUE(master->deviceUnits.empty());
    EXPECT_EQ(&unit0(), before);
    EXPECT_EQ(master->instances.size(), 1u);
    EXPECT_FALSE(unit0().getController()->isConnected()) << "the shutdown detached the bound proxy";
}

TEST_F(MasterModels, AClearedCallbackNoLongerRuns) {
    master->setInstancesChangedCallback({});
    master->setInstanceCallback({});
    arrive("A");
    master->onDeviceRemoved("A");
    expectBookkeeping(bookkeeping(), {"", {}, 0, 0, {}});
}

// In each round A is bound, B waits with one conflict, A's removal promotes B, and B's removal
// frees the unit. Three rounds therefore give three conflicts and an empty master, whatever the
// other thread does meanwhile.
TEST_F(MasterModels, ArrivalsAndRemovalsRunWhileTheUiThreadSetsCallbacksAsksForTheDeviceAndRebuildsAnotherFamily) {
    serialAnswer = "B";
    std::atomic<bool> done{false};
    Platform::OwnedThread watcher("DeviceWatcher", [&] {
        for (int round = 0; round < 3; ++round) {
            master->onDeviceAdded("A");
            master->onDeviceAdded("B");
            master->onDeviceRemoved("A");
            master->onDeviceRemoved("B");
        }
        done = true;
    });
    std::atomic<int> changes{0};
    std::atomic<int> unitCalls{0};
    int uiRounds = 0;
    while (!done.load()) {
        master->setInstancesChangedCallback([&] { ++changes; });
        master->setInstanceCallback([&](uint32_t) { ++unitCalls; });
        (void)hasConnectedController(unit0());
        {
            // Builds and destroys another family's controller while the watcher works, to show
            // that the two masters do not disturb each other.
            SpindraDirixZ2Controller other;
            EXPECT_EQ(other.getName(), "Spindra Dirix Z2");
        }
        (void)hasConnectedController(unit0());
        master->setInstancesChangedCallback({});
        master->setInstanceCallback({});
        ++uiRounds;
    }
    // Joined before the tallies are read. The two counters are declared after the thread and would
    // otherwise be destroyed before it.
    watcher.join();
    EXPECT_GT(uiRounds, 1);
    // Which callback is installed at a given moment depends on timing, so the two tallies are
    // compared with themselves; only the lists and the conflicts are really checked.
    expectBookkeeping(bookkeeping(), {"", {}, 3, instancesChanged, instanceCalls});
    // The shared master goes with the last controller of its family.
    EXPECT_EQ(SpindraDirixZ2Controller::sharedMaster, nullptr);
}

} // namespace

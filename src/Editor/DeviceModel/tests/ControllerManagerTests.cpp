// The controller manager: the 38 controllers in order and their groups, the selection and the device menu, the
// product names of file types, and the device link (registration, the watcher's hand-out, the service's state).

#include "OV/TestSupport/ManagerTestSupport.h"
#include "OV/TestSupport/ThreadWakeups.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/FamilyControllers.h"
#include "OV/QHL2/Connection.h"
#include "platform/pipes/PipeFolder.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/service/ServiceManagerControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

// Gives each test a manager that holds the 38 controllers but has neither attached its models nor
// started the device link. Tests that need attached models call attachModels themselves; those of
// the link use DeviceLinkTest.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = makeManager(probe);
        manager->createFamilyControllers();
        // Connected after the controllers are created, so the list holds the selection changes
        // from here on.
        manager->selectedControllerChanged.connect([this](int index) { notified.push_back(index); });
    }
    // The signal's handler writes to notified, which is declared after manager and would be
    // destroyed before it. Ending the manager here keeps the list alive for as long as the manager
    // can call the handler.
    void TearDown() override { manager.reset(); }

    // Takes the full name with its unit number, such as "Spindra Dirix X1 - 2". Asking for the
    // model builds it if it is not there yet, so a call is also the way to have a family built. A
    // misspelled name throws, which ends the test as a failure.
    Model& modelNamed(const std::string& name) {
        for (size_t i = 0; i < manager->getControllerCount(); ++i) {
            if (manager->getController(i)->getName() == name)
                return *manager->getController(i)->getModel();
        }
        throw std::runtime_error("no controller " + name);
    }
    std::string selectedName() const {
        return manager->getSelectedController() != nullptr ? manager->getSelectedController()->getName() : "<none>";
    }

    EditorWorld world;
    // Shared with the probe inside the manager: a test changes running or reads polls here while
    // the manager uses the same state.
    std::shared_ptr<FakeServiceProbe::State> probe = std::make_shared<FakeServiceProbe::State>();
    std::unique_ptr<ControllerManager> manager;
    std::vector<int> notified;
};

// A menu item as the device menu's widgets take the mark.
struct MenuItem {
    // The struct has no base class, so the manager's mark functions depend on nothing but a
    // setProperty of this shape.
    void setProperty(GP::InternedString name, const std::string& value) {
        properties[std::string(name.view())] = value;
    }
    // Asks whether the property was set at all and not what it holds, since an item that earns no
    // mark is expected to get no property. The value "true" is checked once, separately.
    bool marked() const { return properties.contains("isMarked"); }
    std::map<std::string, std::string, std::less<>> properties;
};

// A family of its own for each controller of the test: a family's controllers share the instance of a unit.
template <int N> struct WatchedFamily : UnitTestFamily { using UnitTestFamily::UnitTestFamily; };

// An editor controller that shows the main window and the picture makers it was given.
template <int N> struct Watching : SingleUnitController<WatchedFamily<N>, QHL2::Spindra::DirixZ1::Subscription, void> {
    void setMainWindow(IMainWindowServices* given) override { seen = given; }
    void setPictureMakers(const DevicePictureMakers* given) override { makers = given; }
    // Null until the manager hands the window over, so the tests can tell a controller that was
    // passed by from one that was served.
    IMainWindowServices* seen = nullptr;
    const DevicePictureMakers* makers = nullptr;
};

TEST_F(ManagerTest, TheThirtyEightControllersComeInTheFamilyTableOrderAndSortingKeepsIt) {
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Plenara Dirix S - 1", 1},
        {"Plenara Dirix S - 2", 1},
        {"Plenara Dirix S - 3", 1},
        {"Plenara Dirix S - 4", 1},
        {"Brakka Controller", 4},
        {"Brakka Controller MK2", 5},
        {"Brakka Controller MK3", 6},
        {"Brakka Quill", 7},
        {"Brakka Quill MK2", 8},
        {"Brakka Quill MK3", 9},
        {"Brakka Plus", 10},
        {"Brakka Studio", 11},
        {"Brakka Rove - 1", 12},
        {"Brakka Rove - 2", 12},
        {"Brakka Rove - 3", 12},
        {"Brakka Rove - 4", 12},
        {"Spindra Dirix D2 - 1", 14},
        {"Spindra Dirix D2 - 2", 14},
        {"Spindra Dirix F1 - 1", 15},
        {"Spindra Dirix F1 - 2", 15},
        {"Spindra Dirix F1 - 3", 15},
        {"Spindra Dirix F1 - 4", 15},
        {"Spindra Dirix S2", 16},
        {"Spindra Dirix S2 MK2", 17},
        {"Spindra Dirix S4", 18},
        {"Spindra Dirix S4 MK2", 19},
        {"Spindra Dirix S5", 20},
        {"Spindra Dirix S8", 21},
        {"Spindra Dirix X1 - 1", 22},
        {"Spindra Dirix X1 - 2", 22},
        {"Spindra Dirix X1 - 3", 22},
        {"Spindra Dirix X1 - 4", 22},
        {"Spindra Dirix X1 MK2 - 1", 23},
        {"Spindra Dirix X1 MK2 - 2", 23},
        {"Spindra Dirix X1 MK2 - 3", 23},
        {"Spindra Dirix X1 MK2 - 4", 23},
        {"Spindra Dirix Z1", 24},
        {"Spindra Dirix Z2", 25},
    };
    // Reads the kind through getModel(), which builds the models, so the whole list is built by
    // the first call. It is called before and after the sort to show that sorting moves nothing.
    const auto listed = [&] {
        std::vector<std::pair<std::string, uint32_t>> names;
        for (size_t i = 0; i < manager->getControllerCount(); ++i)
            names.emplace_back(manager->getController(i)->getName(), manager->getController(i)->getModel()->kind);
        return names;
    };
    ASSERT_EQ(listed(), expected);
    EXPECT_EQ(selectedName(), "Plenara Dirix S - 1");
    EXPECT_TRUE(notified.empty()) << "the first controller is selected silently";

    manager->sortControllers();
    EXPECT_EQ(listed(), expected);
    std::map<int, std::vector<uint32_t>> kinds;
    // The outer key is the group, the inner one the kind. Units of one family share a kind and
    // count once here: the four Rove units give a single 12 in group 1.
    for (const auto& [group, byKind] : manager->controllerGroups) {
        for (const auto& [kind, controllers] : byKind)
            kinds[group].push_back(kind);
    }
    EXPECT_EQ(kinds, (std::map<int, std::vector<uint32_t>>{
                         {0, {1}},
                         {1, {4, 5, 6, 7, 8, 9, 10, 11, 12}},
                         {2, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
                     }));
    const auto& rove = manager->controllerGroups.at(1).at(12);
    std::vector<std::string> roveOrder;
    for (IController* controller : rove)
        roveOrder.push_back(controller->getName());
    EXPECT_EQ(roveOrder,
              (std::vector<std::string>{"Brakka Rove - 1", "Brakka Rove - 2", "Brakka Rove - 3", "Brakka Rove - 4"}));
    EXPECT_EQ(modelNamed("Spindra Dirix Z2").controllerGroup, 2u);
    EXPECT_EQ(modelNamed("Brakka Studio").controllerGroup, 1u);
    EXPECT_EQ(modelNamed("Plenara Dirix S - 3").controllerGroup, 0u);
}

// Index 0 is already selected and 38 is one past the end, so neither call notifies. Index 5 and
// "Spindra Dirix X1 - 2", at 29, do. "Spindra Dirix X1" is a display name without a unit number,
// matches no controller's full name and leaves the selection at 29.
TEST_F(ManagerTest, SelectionNotifiesOnlyRealChanges) {
    manager->selectController(0);
    manager->selectController(manager->getControllerCount());
    EXPECT_TRUE(notified.empty());
    manager->selectController(5);
    manager->selectControllerByName("Spindra Dirix X1 - 2");
    manager->selectControllerByName("Spindra Dirix X1");
    EXPECT_EQ(notified, (std::vector<int>{5, 29}));
    EXPECT_EQ(manager->getSelectedModel(), &modelNamed("Spindra Dirix X1 - 2"));
    // A display name is shared by all units of its family, and the index found is that of the
    // first one: 28 for the X1, whose second unit is at 29. Case counts, as the next line shows.
    EXPECT_EQ(manager->indexOfDisplayName("Spindra Dirix X1"), 28);
    EXPECT_EQ(manager->indexOfDisplayName("spindra dirix x1"), -1);
    // Units count from 0: the Rove units start at index 12, so unit 2 is index 14, shown as
    // "Brakka Rove - 3". Unit 4 would be a fifth one and gives null.
    EXPECT_EQ(manager->findControllerByDisplayName("Brakka Rove", 2), manager->getController(14));
    EXPECT_EQ(manager->findControllerByDisplayName("Brakka Rove", 4), nullptr);
    EXPECT_EQ(manager->getController(38), nullptr);
}

TEST_F(ManagerTest, RestoringTheSelectionPrefersAConnectedDeviceThenTheSavedName) {
    // The rows in turn: with nothing connected the saved name wins; a saved device that is
    // connected wins over other connected ones; a saved device that is not connected gives way to
    // a connected one; of two connected devices the one earlier in the list is taken, index 11
    // before 36; an unknown name falls back to the first controller.
    const struct {
        const char* saved;
        std::vector<std::string> connected;
        const char* selected;
    } cases[] = {
        {"Spindra Dirix X1 - 2", {}, "Spindra Dirix X1 - 2"},
        {"Spindra Dirix X1 - 2", {"Spindra Dirix X1 - 2", "Brakka Studio"}, "Spindra Dirix X1 - 2"},
        {"Spindra Dirix X1 - 2", {"Brakka Studio"}, "Brakka Studio"},
        {"Spindra Dirix S5", {"Brakka Studio", "Spindra Dirix Z1"}, "Brakka Studio"},
        {"No such device", {}, "Plenara Dirix S - 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // Starts each case from "Plenara Dirix S - 4", which no row expects, so a restore that
        // changes nothing fails.
        manager->selectController(3);
        for (const std::string& name : c.connected)
            modelNamed(name).setConnected(true);
        manager->restoreSelectedController(c.saved);
        EXPECT_EQ(selectedName(), c.selected);
        // The cases share one manager, and a device left connected would win in the next case.
        for (const std::string& name : c.connected)
            modelNamed(name).setConnected(false);
    }
}

TEST_F(ManagerTest, MenuItemsAreMarkedWhenOneOfTheirDevicesIsConnected) {
    manager->sortControllers();
    modelNamed("Spindra Dirix F1 - 3").setConnected(true);
    EXPECT_TRUE(manager->isAnyDeviceConnected());
    MenuItem group2, group1, f1Kind, s2Kind, f1Third, f1First, unknown;
    manager->markGroupItem(group2, 2);
    manager->markGroupItem(group1, 1);
    manager->markKindItem(f1Kind, 2, 1); // kinds 14, 15, ...: the second is the F1
    manager->markKindItem(s2Kind, 2, 2);
    // The last number is the position among the units of the kind, from 0: 2 is "Spindra Dirix F1
    // - 3", the connected one. Position 4 lies past the four units and leaves its item without a
    // mark.
    manager->markControllerItem(f1Third, 2, 15, 2);
    manager->markControllerItem(f1First, 2, 15, 0);
    manager->markControllerItem(unknown, 2, 15, 4);
    EXPECT_TRUE(group2.marked());
    EXPECT_EQ(group2.properties.at("isMarked"), "true");
    EXPECT_FALSE(group1.marked());
    EXPECT_TRUE(f1Kind.marked());
    EXPECT_FALSE(s2Kind.marked());
    EXPECT_TRUE(f1Third.marked());
    EXPECT_FALSE(f1First.marked());
    EXPECT_FALSE(unknown.marked());
}

TEST_F(ManagerTest, AFileTypesProductNameFindsTheControllerThatEditsIt) {
    // The word "Template" may be missing, and a name with several units finds the first. The
    // longer name has to win: "Spindra Dirix S4 MK2 Template" must not stop at the S4. The Brakka
    // Plus and the Quill MK3 are in the controller list, yet their product names find nothing.
    const struct {
        const char* product;
        const char* controller; // nullptr: -1
    } cases[] = {
        {"Brakka Controller MK2 Template", "Brakka Controller MK2"},
        {"Brakka MK2 Template", "Brakka Controller MK2"},
        {"Brakka Template", "Brakka Controller"},
        {"Brakka Controller MK3 Template", "Brakka Controller MK3"},
        {"Brakka Quill Template", "Brakka Quill"},
        {"Brakka Quill MK2 Template", "Brakka Quill MK2"},
        {"Brakka Quill MK3", nullptr},
        {"Brakka Plus Template", nullptr},
        {"Brakka Studio Template", "Brakka Studio"},
        {"Brakka Rove Template", "Brakka Rove - 1"},
        {"Plenara Dirix Template", "Plenara Dirix S - 1"},
        {"Spindra Dirix S4 MK2 Template", "Spindra Dirix S4 MK2"},
        {"Spindra Dirix S4 Template", "Spindra Dirix S4"},
        {"Spindra Dirix X1 MK2", "Spindra Dirix X1 MK2 - 1"},
        {"Spindra Dirix X1", "Spindra Dirix X1 - 1"},
        {"Spindra Dirix Z2 Template", "Spindra Dirix Z2"},
        {"Spindra Dirix Q9 Template", nullptr},
        {"Spindra Dirix S", nullptr},
        {"Spindra Dirix", nullptr},
        {"spindra dirix S4", nullptr},
        {"Audio Dirix 1 Template", nullptr},
        {"Zeffa Template", nullptr},
        {"Chordane Template", nullptr},
        {"Brakka \xff Template", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // The index is looked up by name, so the table needs no numbers. A controller name that is
        // not in the list gives -2, which differs from the -1 of a failed lookup, so a typing
        // error in a row cannot pass as an expected miss.
        const int expected = c.controller == nullptr ? -1 : [&] {
            for (size_t i = 0; i < manager->getControllerCount(); ++i) {
                if (manager->getController(i)->getName() == c.controller)
                    return int(i);
            }
            return -2;
        }();
        EXPECT_EQ(getProductTypeName(c.product, *manager), expected);
    }
}

TEST_F(ManagerTest, AnAttachPassMigratesTheHistoryFilesAndRemovesTheirEmptiedFolder) {
    EditorWorld::writeFile(world.templatesFolder() / "a.qcb2", "<x/>");
    // One record of one UTF-16 unit, "q", as the older editor wrote it.
    EditorWorld::writeFile(world.historyFolder() / "Brakka Controller MK2.qfcnt", std::string("\x01\0\0\0q\0", 6));
    EditorTesting::RecordingListener listener;
    manager->attachModels(&listener);
    // The two families' attach runs as their models are first built.
    modelNamed("Brakka Controller MK2");
    modelNamed("Brakka Studio");
    // The name from the history file is now in the settings, with a comma after it.
    EXPECT_EQ(EditorWorld::setting("BrakkaControllerMK2FactoryContent"), "q,");
    EXPECT_EQ(EditorWorld::setting("BrakkaStudioFactoryContent"), "") << "a first run, with none of its templates";
    EXPECT_FALSE(std::filesystem::exists(world.historyFolder())) << "removed once emptied";
}

TEST_F(ManagerTest, AReleasedProxyIsLetGoByItsMapHandlerFirst) {
    EditorTesting::RecordingListener listener;
    manager->attachModels(&listener);
    for (size_t i = 0; i < manager->getControllerCount(); ++i) {
        Model& model = *manager->getController(i)->getModel();
        SCOPED_TRACE(manager->getController(i)->getName());
        ASSERT_NE(model.getController(), nullptr);
        // The two getters return different pointer types. The cast to the base class lets the
        // compiler adjust the address, so that the same object compares equal.
        EXPECT_EQ(model.getMapHandler().getController(), static_cast<QHL2::ControllerBase*>(model.getController()));
        model.releaseController();
        EXPECT_EQ(model.getController(), nullptr);
        EXPECT_EQ(model.getMapHandler().getController(), nullptr) << "the handler keeps no pointer to the freed proxy";
    }
}

TEST_F(ManagerTest, EveryControllerGetsTheMainWindowAndThePictureMakersAlsoWhenAddedLater) {
    // Its methods do nothing; the test compares its address.
    struct Window : IMainWindowServices {
        void showModelName(Model&) override {}
        void refreshListSelection() override {}
        void runMultiInstanceDialog(uint32_t, Model&, uint32_t) override {}
        void runPotiCalibrationDialog(const CalibrationSteps&) override {}
        void runJogwheelCalibrationDialog(const CalibrationSteps&) override {}
    } window;
    const DevicePictureMakers makers;
    auto early = std::make_unique<Watching<1>>();
    // Taken before the pointer is moved away. The manager owns the controller from then on, so
    // this plain pointer is good for as long as the manager lists it.
    Watching<1>* earlyView = early.get();
    EXPECT_FALSE(manager->addController(nullptr));
    ASSERT_TRUE(manager->addController(std::move(early)));
    manager->setMainWindow(&window);
    manager->setPictureMakers(&makers);
    EXPECT_EQ(earlyView->seen, &window);
    EXPECT_EQ(earlyView->makers, &makers);
    // Added after the window and the picture makers were set, so the manager has to remember both
    // and pass them on while adding.
    auto late = std::make_unique<Watching<2>>();
    Watching<2>* lateView = late.get();
    ASSERT_TRUE(manager->addController(std::move(late)));
    EXPECT_EQ(lateView->seen, &window);
    EXPECT_EQ(lateView->makers, &makers);
    EXPECT_FALSE(manager->addController(std::unique_ptr<IController>(lateView))) << "listed once";
    // 38 family controllers plus the early and the late one; the null and the repeated controller
    // were refused and do not count.
    EXPECT_EQ(manager->getControllerCount(), 40u);
}

// ---- the device link ----

// A master of the test family that records the device events the watcher hands it.
class RecordingMaster : public UnitTestFamily {
public:
    // record() takes the same mutex, which is not recursive, so it has to be called before this
    // method locks. The port is stored as it stands at the arrival, since a later
    // setServicePortName replaces it.
    void onDeviceAdded(const std::string& name) override {
        record("+" + name);
        std::lock_guard lock(m_mutex);
        m_arrivalPorts.push_back(m_port);
    }
    // Stores no port, so arrivalPorts() is shorter than events() once a removal has been recorded.
    void onDeviceRemoved(const std::string& name) override { record("-" + name); }
    void setServicePortName(std::string port) override {
        std::lock_guard lock(m_mutex);
        m_port = std::move(port);
    }
    // Returns a copy made under the lock, because the watcher may add an event while the test is
    // still comparing.
    std::vector<std::string> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // The service port the master held at each arrival.
    std::vector<std::string> arrivalPorts() const {
        std::lock_guard lock(m_mutex);
        return m_arrivalPorts;
    }
    // The thread that delivered the latest event. A test compares it with its own to show that the
    // hand-out happens elsewhere.
    std::thread::id lastThread() const {
        std::lock_guard lock(m_mutex);
        return m_thread;
    }

private:
    void record(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_thread = std::this_thread::get_id();
    }
    // Guards the four fields below, which the watcher writes and the test reads. It is mutable so
    // that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::thread::id m_thread;
    std::string m_port;
    std::vector<std::string> m_arrivalPorts;
};

// Starts with a manager that has no controllers; a test that needs the families creates them
// itself. Members are destroyed in reverse order, so the manager and its watcher end before the
// probe state, the world and the two masters they use.
class DeviceLinkTest : public ::testing::Test {
protected:
    // Before the manager, so that they outlive its watcher.
    RecordingMaster master, other;
    EditorWorld world;
    std::shared_ptr<FakeServiceProbe::State> probe = std::make_shared<FakeServiceProbe::State>();
    std::unique_ptr<ControllerManager> manager = makeManager(probe);
};

TEST_F(DeviceLinkTest, WithoutARegisteredModelNothingStartsAndNothingPolls) {
    // A status callback gives the link a reason to poll, so the silence below comes from the
    // missing model and not from a missing listener.
    manager->statusCallback = [](bool) {};
    manager->start();
    EXPECT_FALSE(manager->isWatcherRunning());
    EXPECT_FALSE(manager->hasHardwareSubscription());
    const int polls = probe->polls.load();
    EXPECT_EQ(polls, 1) << "start asks once";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(probe->polls.load(), polls);
    EXPECT_TRUE(manager->isWithinStartupWindow());
}

TEST_F(DeviceLinkTest, RecordsReachTheMasterOfTheirProductInOrderOnTheWatcher) {
    manager->registerModel(&master);
    manager->start();
    ASSERT_TRUE(manager->isWatcherRunning());
    EXPECT_TRUE(manager->hasHardwareSubscription()) << "kept although the service is not there";
    EXPECT_FALSE(manager->hasAgentSubscription()) << "an agent that is not there is dropped";
    // Registered for the same product as master but later, so it hears nothing until master is
    // unregistered; then record "C" goes to it.
    manager->registerModel(&other);
    const uint32_t product = master.getProductId();
    manager->onDeviceAdded(product, "A");
    manager->onDeviceRemoved(product, "A");
    manager->onDeviceAdded(product + 1, "elsewhere");
    manager->onDeviceAdded(product, "B");
    // Three events from four records: the one for product + 1 has no master. It was queued before
    // "B", so once "B" is recorded it has already been passed over.
    ASSERT_TRUE(waitUntil([&] { return master.events().size() == 3; }));
    EXPECT_EQ(master.events(), (std::vector<std::string>{"+A", "-A", "+B"}));
    EXPECT_TRUE(other.events().empty()) << "only the first master of the product";
    // The records were queued on this thread and must be handed out on another one.
    EXPECT_NE(master.lastThread(), std::this_thread::get_id());
    manager->unregisterModel(&master);
    manager->onDeviceAdded(product, "C");
    ASSERT_TRUE(waitUntil([&] { return other.events().size() == 1; }));
    EXPECT_TRUE(manager->stop());
    EXPECT_FALSE(manager->isWatcherRunning());
    EXPECT_TRUE(manager->registeredModels().empty());
}

TEST_F(DeviceLinkTest, AnArrivalReachesTheMasterWithThePortOfTheServiceThatAnnouncedIt) {
    manager->registerModel(&master);
    manager->start();
    ASSERT_TRUE(manager->isWatcherRunning());
    const uint32_t product = master.getProductId();
    manager->onDeviceAdded(product, "served", QHL2::kHardwareServicePortName);
    manager->onDeviceAdded(product, "by the agent", "OVAgentPort");
    manager->onDeviceRemoved(product, "served", QHL2::kHardwareServicePortName);
    manager->onDeviceAdded(product, "unnamed");
    ASSERT_TRUE(waitUntil([&] { return master.events().size() == 4; }));
    // Four events but three ports, since the removal adds none. The last arrival named no port and
    // must show an empty one, not the agent's port left from the arrival before it.
    EXPECT_EQ(master.arrivalPorts(),
              (std::vector<std::string>{QHL2::kHardwareServicePortName, "OVAgentPort", std::string()}));
    EXPECT_TRUE(manager->stop());
}

TEST_F(DeviceLinkTest, TheServiceStateIsReportedOnChangesOnly) {
    manager->registerModel(&master);
    // The callback runs on whichever thread notices the change, the watcher or the test through
    // checkServiceState, so the list needs a lock.
    std::mutex mutex;
    std::vector<bool> reports;
    manager->statusCallback = [&](bool running) {
        std::lock_guard lock(mutex);
        reports.push_back(running);
    };
    const auto reported = [&] {
        std::lock_guard lock(mutex);
        return reports;
    };
    manager->start();
    // Waits for the watcher's first poll, so that the unforced check below falls inside the
    // interval that this poll opened and is skipped.
    ASSERT_TRUE(waitUntil([&] { return probe->polls.load() >= 2; })) << "start's own and the watcher's first poll";
    probe->running = true;
    manager->checkServiceState(false);
    EXPECT_TRUE(reported().empty()) << "the watcher polled a moment ago";
    // True asks the probe at once, whatever the time since the last poll. The same call two lines
    // later finds the state unchanged and reports nothing.
    manager->checkServiceState(true);
    EXPECT_EQ(reported(), (std::vector<bool>{true}));
    manager->checkServiceState(true);
    probe->running = false;
    // No check is forced here: the watcher has to notice the stop at its next poll, due within 2.5
    // seconds, which the limit of 4 seconds leaves room for.
    ASSERT_TRUE(waitUntil([&] { return reported().size() == 2; }, std::chrono::seconds(4)));
    EXPECT_EQ(reported(), (std::vector<bool>{true, false}));
}

TEST_F(DeviceLinkTest, TheWatcherSleepsUntilARecordOrTheNextServicePollAndEndsAtOnce) {
    // Without a status callback it waits for records only; with one, until the next poll is due (2.5 s after the
    // last). Either way a record is handed out at once, and the end is never missed (a lost notice would hang the
    // join below for good).
    for (const bool withCallback : {false, true}) {
        SCOPED_TRACE(withCallback ? "with a status callback" : "without a status callback");
        // Local to the loop, so the manager has to be gone before the end of each round; otherwise
        // its watcher could call a master that no longer exists.
        RecordingMaster recorder;
        manager = makeManager(probe);
        ControllerManager* link = manager.get();
        if (withCallback)
            link->statusCallback = [](bool) {};
        link->registerModel(&recorder);
        link->start();
        std::optional<pid_t> watcher;
        // A started thread is not visible under its name at once, so the test waits for the name
        // and then for the sleep before it counts switches. Otherwise the work of starting up
        // would be counted too.
        ASSERT_TRUE(waitUntil([&] {
            watcher = TestSupport::threadNamed(::getpid(), "OvCtlMgrWatcher");
            return watcher.has_value();
        }));
        ASSERT_TRUE(waitUntil([&] { return TestSupport::threadSleeps(::getpid(), *watcher); }));
        // Well inside the poll interval: the watcher that woke every 200 ms switched five times here.
        const std::int64_t before = TestSupport::voluntarySwitches(::getpid(), *watcher);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_LE(TestSupport::voluntarySwitches(::getpid(), *watcher) - before, 2);
        const auto sent = std::chrono::steady_clock::now();
        link->onDeviceAdded(recorder.getProductId(), "A");
        ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == 1; }));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(150))
            << "handed out on the record's notice, not at the end of a wait";
        // The two rounds end the watcher in different ways: by an explicit stop() with the
        // callback, by the destructor alone without it.
        if (withCallback) {
            EXPECT_TRUE(link->stop());
        }
        manager.reset(); // the destructor ends a watcher that still waits
    }
}

// The callback runs on the watcher thread, where stop() would have to join the very thread it is
// called on. It must refuse with resource_deadlock_would_occur and leave the watcher running, so
// that the later stop() from the test's thread still works.
TEST_F(DeviceLinkTest, TheWatcherCannotStopItself) {
    manager->registerModel(&master);
    std::atomic<int> refusals{0};
    manager->statusCallback = [&](bool) {
        if (const OV::GP::Status stopped = manager->stop();
            !stopped && stopped.error() == std::errc::resource_deadlock_would_occur)
            ++refusals;
    };
    manager->start();
    // Set after start(), whose own poll runs on the test's thread. The change is then found by the
    // watcher, which makes the callback run where stopping is refused.
    probe->running = true;
    ASSERT_TRUE(waitUntil([&] { return refusals.load() == 1; }, std::chrono::seconds(4)));
    EXPECT_TRUE(manager->isWatcherRunning());
    EXPECT_TRUE(manager->stop());
    EXPECT_FALSE(manager->isWatcherRunning());
}

TEST_F(DeviceLinkTest, AttachingRegistersEachFamilyOnceAndShutdownForgetsTheSelection) {
    manager->createFamilyControllers();
    EditorTesting::RecordingListener listener;
    manager->attachModels(&listener);
    EXPECT_TRUE(manager->modelsAttached);
    // Every family's model, built as it is asked for.
    for (size_t i = 0; i < manager->getControllerCount(); ++i)
        manager->getController(i)->getModel();
    const std::vector<IModel*> masters = manager->registeredModels();
    // 38 controllers but 22 masters, as the units of a family share one: five families of four
    // units and one of two account for 16 of the difference.
    EXPECT_EQ(masters.size(), 22u);
    std::set<uint16_t> products;
    for (IModel* master : masters)
        products.insert(master->getProductId());
    // Records are matched to masters by product id, so two families with the same id would leave
    // one of them without its records.
    EXPECT_EQ(products.size(), 22u) << "each family's records find its own master";
    manager->attachModels(&listener);
    // Attaching everything again, or one controller by its index, must add no second registration.
    manager->attachModel(0, &listener);
    EXPECT_EQ(manager->registeredModels().size(), 22u);
    manager->shutdownModels();
    EXPECT_FALSE(manager->modelsAttached);
    EXPECT_EQ(manager->getSelectedModel(), nullptr);
    EXPECT_EQ(manager->serviceVersion.load(), 0u);
    manager->attachModels(&listener);
    EXPECT_EQ(manager->registeredModels().size(), 22u) << "masters do not register twice";
}

// A device link that builds a family on arrival: a product of no family is tried first, and the family's own unit
// arrives while that try runs. Its master is built by the second try and must still hear of the unit.
TEST(DeviceLinkArrivals, AUnitArrivingWhileTheWatcherTriesAProductOfNoFamilyIsServedOnceItsFamilyIsBuilt) {
    // Stands in for a manager that builds families on demand. Its overrides run on the watcher
    // thread, while the test's thread queues the arrivals.
    class BuildingMonitor : public ControllerSubscriptionMonitor {
    public:
        explicit BuildingMonitor(std::shared_ptr<FakeServiceProbe::State> probe, RecordingMaster& master)
            : ControllerSubscriptionMonitor(std::make_unique<FakeServiceProbe>(std::move(probe))), m_master(master) {}
        ~BuildingMonitor() override { (void)stop(); } // before the overrides the watcher calls go
        // The two latches fix the order of events: the watcher opens this one inside its first try
        // and then waits on the other until the test has queued the second unit. Without them the
        // unit might arrive before or after the try, and the case would be tested by luck.
        std::latch firstTryBegun{1};
        std::latch secondArrivalQueued{1};

    protected:
        bool buildsFamiliesOnArrival() const override { return true; }
        bool buildFamiliesFor(const std::vector<uint32_t>& products) override {
            // The first try asks for 0x7E57 alone, fails and returns false. The arrival queued
            // meanwhile must lead to a second try, which names the master's product and registers
            // it.
            if (std::find(products.begin(), products.end(), m_master.getProductId()) == products.end()) {
                firstTryBegun.count_down();
                secondArrivalQueued.wait();
                return false; // no family of that product
            }
            registerModel(&m_master);
            return true;
        }

    private:
        RecordingMaster& m_master;
    };

    RecordingMaster master;
    EditorWorld world;
    BuildingMonitor monitor(std::make_shared<FakeServiceProbe::State>(), master);
    monitor.start();
    ASSERT_TRUE(monitor.isWatcherRunning());
    monitor.onDeviceAdded(0x7E57, "nobody's unit");
    monitor.firstTryBegun.wait();
    // Called while the watcher is held inside buildFamiliesFor, so queueing must not wait for a
    // running build; if it did, both threads would wait for each other.
    monitor.onDeviceAdded(master.getProductId(), "A");
    monitor.secondArrivalQueued.count_down();
    ASSERT_TRUE(waitUntil([&] { return !master.events().empty(); })) << "the arrival was dropped";
    // Exactly one event: the unit is delivered once, although its master did not exist when it
    // arrived, and the unit of no family is not delivered.
    EXPECT_EQ(master.events(), std::vector<std::string>{"+A"});
    EXPECT_TRUE(monitor.stop());
}

// A family's models (master, instances, map handlers, templates) are built when its controller is selected or its
// unit arrives, the whole family at once, and attached as the list is; the list itself needs none of them.
TEST_F(DeviceLinkTest, AFamilyHoldsNoModelUntilItIsSelectedOrItsUnitArrives) {
    manager->createFamilyControllers();
    manager->sortControllers();
    EditorTesting::RecordingListener listener;
    manager->attachModels(&listener);
    std::vector<std::string> announced;
    manager->modelBuilt.connect([&](Model& model) { announced.push_back(model.getDisplayName()); });
    // Counts through builtModel(), which returns null for a family not built. getModel() would
    // build what is being counted.
    const auto builtCount = [&] {
        size_t built = 0;
        for (size_t i = 0; i < manager->getControllerCount(); ++i)
            built += manager->getController(i)->builtModel() != nullptr ? 1 : 0;
        return built;
    };
    ASSERT_EQ(manager->getControllerCount(), 38u);
    EXPECT_EQ(builtCount(), 0u);
    EXPECT_TRUE(manager->registeredModels().empty());
    EXPECT_EQ(BrakkaMK2Controller::sharedMaster, nullptr);
    EXPECT_EQ(BrakkaRoveController::sharedMaster, nullptr);
    EXPECT_NE(manager->indexOfDisplayName("Brakka Rove"), -1);
    EXPECT_NE(manager->findControllerByDisplayName("Brakka Rove", 3), nullptr);
    EXPECT_FALSE(manager->isAnyDeviceConnected());
    EXPECT_EQ(builtCount(), 0u) << "names, units and the menu's marks build nothing";

    // Selecting one unit of a family builds every unit's model, attached (the master registered once).
    manager->selectControllerByName("Brakka Rove - 3");
    ASSERT_NE(manager->getSelectedController()->builtModel(), nullptr);
    EXPECT_EQ(builtCount(), 4u);
    EXPECT_EQ(manager->registeredModels().size(), 1u);
    // Four equal texts, because each unit's model announces the display name, which has no unit
    // number.
    EXPECT_EQ(announced, std::vector<std::string>(4, "Brakka Rove"));
    EXPECT_EQ(manager->getSelectedModel()->getUnitIndex(), 2u);
    EXPECT_EQ(BrakkaMK2Controller::sharedMaster, nullptr);

    // A unit of another family arriving builds that family on the watcher; the UI thread hears of it when it asks.
    manager->start();
    ASSERT_TRUE(manager->isWatcherRunning());
    IController* mk2 = manager->findControllerByDisplayName("Brakka Controller MK2", 0);
    ASSERT_NE(mk2, nullptr);
    // Read from a controller made just for this line. Asking the manager's controller for its
    // model would build the family before the arrival does.
    const uint32_t mk2Product = QHL2::BrakkaMK2::Controller().modelProfile().productId;
    manager->onDeviceAdded(0x7E57, "nobody's unit");
    manager->onDeviceAdded(mk2Product, "OVSIM0001");
    // Waits for both signs, as the model and the registration of its master come about on the
    // watcher and the test could see one without the other.
    ASSERT_TRUE(waitUntil([&] { return mk2->builtModel() != nullptr && manager->registeredModels().size() == 2; }));
    // Four Rove units plus the one MK2.
    EXPECT_EQ(builtCount(), 5u) << "a product of no family builds nothing";
    // The MK2 is built but not yet announced. Handlers of modelBuilt run when the test's thread
    // calls announceBuiltModels(), not on the watcher that built it.
    EXPECT_EQ(announced.size(), 4u);
    // A visit of every model sees those announced now and each later one as it is announced: once each, the one
    // built on the watcher at its announcement only.
    std::vector<std::string> visited;
    // Declared after visited, so the connection ends before the list that its handler writes to.
    const GP::ScopedConnection visits(
        manager->forEachModel([&](Model& model) { visited.push_back(model.getDisplayName()); }));
    EXPECT_EQ(visited, std::vector<std::string>(4, "Brakka Rove"));
    manager->announceBuiltModels();
    EXPECT_EQ(announced.back(), "Brakka Controller MK2");
    EXPECT_EQ(announced.size(), 5u);
    EXPECT_EQ(visited.size(), 5u);
    EXPECT_EQ(visited.back(), "Brakka Controller MK2");
    EXPECT_TRUE(manager->stop());

    // What the controllers told without their models is what the models tell.
    for (size_t i = 0; i < manager->getControllerCount(); ++i) {
        IController& controller = *manager->getController(i);
        // Copied before getModel() builds the family, so that the last check of the loop compares
        // the name before and after the build.
        const std::string name = controller.getName();
        const Model& model = *controller.getModel();
        SCOPED_TRACE(name);
        EXPECT_EQ(controller.familyIndex(), model.kind);
        EXPECT_EQ(controller.unitIndex(), model.getUnitIndex());
        EXPECT_EQ(controller.getName(), name);
    }
    // And a list not built answers for the products as the built one's models do.
    std::set<uint32_t> products;
    for (size_t i = 0; i < manager->getControllerCount(); ++i)
        products.insert(manager->getController(i)->getModel()->getProductId());
    EXPECT_EQ(products.size(), 22u);
    // A second manager whose families stay unbuilt while those of the first are all built. The
    // loop puts each of the 22 products to all 38 controllers, 836 comparisons, and the two lists
    // are matched by display name and unit.
    ControllerManager fresh(std::make_unique<FakeServiceProbe>(probe));
    fresh.createFamilyControllers();
    for (size_t i = 0; i < fresh.getControllerCount(); ++i) {
        IController& unbuilt = *fresh.getController(i);
        IController& built = *manager->findControllerByDisplayName(unbuilt.getDisplayName(), unbuilt.unitIndex());
        SCOPED_TRACE(unbuilt.getName());
        for (const uint32_t product : products)
            EXPECT_EQ(unbuilt.handlesProduct(product), built.getModel()->handlesProduct(product)) << product;
        // Comes after the questions, to show that answering handlesProduct() did not build the
        // family.
        EXPECT_EQ(unbuilt.builtModel(), nullptr);
    }
}

// The first controller of the list is the selection until the start settles it, and builds no family meanwhile: the
// start settles on a unit, the stored selection or the first of the list, and only that family is built.
TEST_F(DeviceLinkTest, TheProvisionalSelectionBuildsNothingUntilTheStartSettlesIt) {
    // In the first row the restore settles on the controller that was provisional anyway, yet the
    // model appears only then. In the second it settles elsewhere, and the provisional family must
    // remain unbuilt.
    const struct {
        const char* saved;
        const char* selected;
        const char* unbuilt; // a family the start must not build
    } cases[] = {
        {"", "Plenara Dirix S - 1", "Spindra Dirix X1"},
        {"Spindra Dirix X1 - 2", "Spindra Dirix X1 - 2", "Plenara Dirix S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // A new manager for each case, since a family built in the first would spoil the check
        // that nothing is built.
        ControllerManager fresh(std::make_unique<FakeServiceProbe>(probe));
        fresh.createFamilyControllers();
        fresh.sortControllers();
        EditorTesting::RecordingListener listener;
        fresh.attachModels(&listener);
        ASSERT_NE(fresh.getSelectedController(), nullptr);
        EXPECT_EQ(fresh.getSelectedController()->getName(), "Plenara Dirix S - 1");
        EXPECT_FALSE(fresh.isSelectionSettled());
        EXPECT_EQ(fresh.getSelectedModel(), nullptr) << "the provisional selection is not built for the asking";
        EXPECT_EQ(fresh.getSelectedController()->builtModel(), nullptr);

        fresh.restoreSelectedController(c.saved);
        EXPECT_TRUE(fresh.isSelectionSettled());
        ASSERT_NE(fresh.getSelectedController(), nullptr);
        EXPECT_EQ(fresh.getSelectedController()->getName(), c.selected);
        ASSERT_NE(fresh.getSelectedModel(), nullptr) << "a settled selection builds its family";
        EXPECT_EQ(fresh.getSelectedModel(), fresh.getSelectedController()->builtModel());
        EXPECT_EQ(fresh.findControllerByDisplayName(c.unbuilt, 0)->builtModel(), nullptr);
    }
}

TEST_F(DeviceLinkTest, TheServiceVersionComesFromTheVersionQuery) {
    EXPECT_EQ(manager->serviceVersion.load(), 0u) << "no service";
    QHL2::IPCTesting::TestServerOptions options;
    options.serviceVersion = 0x00010503;
    // Has to run before the second manager is made: the version is already there when makeManager
    // returns, without a start(). The fixture's own manager was made before there was a server and
    // keeps 0.
    QHL2::IPCTesting::TestHardwareServer server(options);
    ASSERT_TRUE(server.start());
    const auto answered = makeManager(probe);
    EXPECT_EQ(answered->serviceVersion.load(), 0x10503u);
}

TEST_F(DeviceLinkTest, AnAgentThatAnswersNothingIsDropped) {
    // A socket at the agent's port that takes connections into its queue and never reads them.
    Platform::PipeListener silent;
    const auto path = Platform::pipeSocketPath(world.pipeFolder(), QHL2::agentPortName());
    ASSERT_TRUE(path.has_value());
    ASSERT_TRUE(silent.create(*path).ok());
    manager->registerModel(&master);
    const auto started = std::chrono::steady_clock::now();
    manager->start();
    EXPECT_FALSE(manager->hasAgentSubscription());
    EXPECT_TRUE(manager->hasHardwareSubscription());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "each call has its deadline";
    // Losing the agent must not end the link: the watcher still runs and hands out records.
    manager->onDeviceAdded(master.getProductId(), "still served");
    EXPECT_TRUE(waitUntil([&] { return master.events().size() == 1; }));
}

// Also run under ThreadSanitizer (the test EditorDeviceLinkThreadSanitizer): subscription threads queue while the
// watcher hands out, the service's state flips, and the UI thread selects, asks and finally stops the link.
TEST_F(DeviceLinkTest, ReceiveThreadsQueueWhileTheWatcherHandsOutAndTheUiThreadSelectsAndStops) {
    manager->createFamilyControllers();
    manager->sortControllers();
    manager->registerModel(&master);
    std::atomic<int> reports{0};
    manager->statusCallback = [&](bool) { ++reports; };
    manager->start();
    std::atomic<bool> running{true};
    std::vector<std::thread> receivers;
    for (int t = 0; t < 3; ++t) {
        receivers.emplace_back([&, t] {
            for (int i = 0; running.load(); ++i) {
                // Names such as "unit1-57" are used for one arrival and one removal, so the check
                // at the end can follow each unit by itself.
                const std::string name = "unit" + std::to_string(t) + "-" + std::to_string(i);
                manager->onDeviceAdded(master.getProductId(), name);
                manager->onDeviceRemoved(master.getProductId(), name);
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    for (size_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
        manager->selectController(i % manager->getControllerCount());
        manager->restoreSelectedController("Spindra Dirix X1 - 2");
        EXPECT_FALSE(manager->isAnyDeviceConnected());
        // Flips every 64 rounds: true for 0 to 63, false for 64 to 127, then true again. Round 0
        // also forces a check, so the first change is reported early on, however fast the loop
        // runs.
        probe->running = (i / 64) % 2 == 0;
        manager->checkServiceState(i % 128 == 0);
    }
    EXPECT_TRUE(waitUntil([&] { return master.events().size() > 100; }));
    // Stops the link while the receivers are still queueing, so records also come in during and
    // after the stop. The threads are joined before the manager is destroyed.
    EXPECT_TRUE(manager->stop());
    running = false;
    for (std::thread& receiver : receivers)
        receiver.join();
    EXPECT_FALSE(manager->isWatcherRunning());
    EXPECT_GT(reports.load(), 0);
    // Each receiver's records reached the master in the order it queued them.
    std::map<std::string, int> seen;
    for (const std::string& event : master.events()) {
        const std::string name = event.substr(1);
        const int step = event[0] == '+' ? 1 : 2;
        // seen starts at 0, so "+" needs 0 + 1 = 1 and "-" needs 1 + 1 = 2. A removal ahead of its
        // arrival compares 1 with 2 and fails, and so does a repeated event. An arrival whose
        // removal was not handed out before the stop passes.
        EXPECT_EQ(seen[name] + 1, step) << event;
        seen[name] = step;
    }
}

TEST_F(DeviceLinkTest, TheProcessManagerIsMadeOnFirstUseAndGoneAfterItsRelease) {
    ControllerManager& first = ControllerManager::getInstance();
    EXPECT_EQ(&ControllerManager::getInstance(), &first);
    first.createFamilyControllers();
    // The form with one argument looks the name up in the process's manager, so both sides have to
    // use the same instance.
    EXPECT_EQ(getProductTypeName("Brakka Studio Template"), first.indexOfDisplayName("Brakka Studio"));
    ControllerManager::releaseInstance();
    // A second release finds nothing to free and must do no harm.
    ControllerManager::releaseInstance();
    EXPECT_EQ(ControllerManager::getInstance().getControllerCount(), 0u) << "a new, empty manager";
    // The check above made a new instance, which would otherwise be left to the tests that follow.
    ControllerManager::releaseInstance();
}

TEST_F(DeviceLinkTest, ConnectionErrorsAreShownTogetherInOneMessage) {
    QHL2::IPCTesting::TestServerOptions options;
    // Makes the server refuse each attach with this code, which gives the models below an error to
    // report.
    options.attachStatus = QHL2::ErrorCode::UnknownController;
    QHL2::IPCTesting::TestHardwareServer server(options);
    ASSERT_TRUE(server.start());
    manager->createFamilyControllers();
    EditorTesting::RecordingListener listener;
    manager->attachModels(&listener);
    // The message goes to the standard error stream, so the test captures that. The first capture
    // shows that without an error nothing is written.
    testing::internal::CaptureStderr();
    manager->showConnectionErrors();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no errors, no message";
    for (const char* name : {"Brakka Studio", "Spindra Dirix S5"}) {
        Model& model = *manager->findControllerByDisplayName(name, 0)->getModel();
        EXPECT_FALSE(model.getController()->attach("OVSIM0001", QHL2::FourCC::EditorApplication,
                                                   QHL2::FourCC::MidiClient, nullptr));
    }
    // Begins after the failed attaches, so what they may write themselves is not taken for part of
    // the message.
    testing::internal::CaptureStderr();
    manager->showConnectionErrors();
    const std::string shown = testing::internal::GetCapturedStderr();
    const std::string text = QHL2::IPCConnection::errorText(QHL2::ErrorCode::UnknownController);
    // One line for each model, in list order: the Studio at index 11 before the S5 at 26. The
    // search allows for other text around the lines.
    EXPECT_NE(shown.find("Brakka Studio: " + text + "\nSpindra Dirix S5: " + text + "\n"), std::string::npos) << shown;
}

TEST(HardwareServiceProbes, TheUnitRunsWhenActiveOrActivatingAndThePortWhenItTakesConnections) {
    TestSupport::ScratchFolder folder(TestSupport::temporaryFolder(), "ovprobe");
    const std::filesystem::path systemctl = folder / "systemctl";
    // The last row prints "active" but exits with 1: the printed state counts only when the
    // command itself succeeded.
    const struct {
        const char* answer;
        int status;
        bool running;
    } cases[] = {
        {"active", 0, true},    {"activating", 0, true}, {"deactivating", 0, false},
        {"inactive", 0, false}, {"failed", 0, false},    {"active", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.status));
        // Answers `show --property=ActiveState --value Devicehost.service` as systemctl does.
        EditorWorld::writeFile(systemctl, std::string("#!/bin/sh\n[ \"$4\" = Devicehost.service ] || exit 9\necho ") +
                                              c.answer + "\nexit " + std::to_string(c.status) + "\n");
        // The file is written as plain text and needs the execute permission before it can be run
        // as a command.
        std::filesystem::permissions(systemctl, std::filesystem::perms::owner_all);
        const auto probe =
            makeServiceUnitProbe("Devicehost", std::make_unique<Platform::SystemctlControl>(systemctl.string()));
        EXPECT_EQ(probe->isHardwareServiceRunning(), c.running);
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    const auto port = makeMainPortProbe("OVHWMainHandler");
    EXPECT_FALSE(port->isHardwareServiceRunning()) << "no socket";
    // A socket file that outlived its server: the path exists, but connecting is refused. Checking
    // for the file alone would take the service for running.
    ASSERT_TRUE(TestSupport::makeStaleSocket(pipes.socket("OVHWMainHandler")));
    EXPECT_FALSE(port->isHardwareServiceRunning()) << "a socket nobody listens on";
    // Binding a Unix socket fails while its path exists, so the stale file goes before the server
    // starts.
    std::filesystem::remove(pipes.socket("OVHWMainHandler"));
    QHL2::IPCTesting::TestHardwareServer server;
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(port->isHardwareServiceRunning());
    // The probe has just connected, and that alone answers the question; a message from it would
    // show up at the server as a request.
    EXPECT_EQ(server.received().size(), 0u) << "the probe sends nothing";
}

} // namespace

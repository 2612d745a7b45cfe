// The instance models of a family's units: built once per unit by the master, a proxy installed with the editor's
// announcement (client mode by the start-up window, instance name) and bound to the map handler, the handler's
// notifications routed into the model's events, the listener shared with the master.

#include "UnitTestSupport.h"

#include "OV/QHL2/Models/Brakka.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;
using namespace std::chrono_literals;

namespace {

// Every test gets its own pipe folder, recording server, manager, listener and master, so units
// and messages counted in one test cannot come from another.
class InstanceModels : public ::testing::Test {
protected:
    void SetUp() override {
        // The socket path has to fit before the server is started on it; otherwise the test is
        // skipped instead of failing.
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        ASSERT_TRUE(server.start());
    }

    // The controller manager's attach sequence for one model.
    void attachToEditor(UnitTestInstance& model, IControllerManager* withManager) {
        // A fatal assertion ends only this helper, not the test that called it, so the tests run
        // it through OV_ASSERT_SET_UP. The manager is set after the links are made and before the
        // handler is attached.
        ASSERT_TRUE(model.initLinkedControls());
        model.setEventListener(&listener);
        model.setManager(withManager);
        model.attachMapHandler();
    }
    // A proxy of the family attached to the recording server as the editor's MIDI client, without a callback.
    std::unique_ptr<UnitTestProxy> attachedProxy(const std::string& deviceName) {
        // The function returns a value, so it cannot use a fatal assertion: a failed attach is
        // recorded with its error text and the proxy is still returned.
        auto proxy = std::make_unique<UnitTestProxy>();
        EXPECT_TRUE(proxy->attach(deviceName, FourCC::EditorApplication, FourCC::MidiClient, nullptr))
            << proxy->getErrorText();
        return proxy;
    }
    // The client-mode and instance-name messages on the last attached client's request pipe.
    std::vector<std::string> announcements() {
        // Messages are sent through a pipe, so a test flushes the proxy's requests before it reads
        // them here. Only the two announcement codes are kept, in the order received.
        std::vector<std::string> lines;
        for (const auto& message : receivedOn(server, server.requestPipeName())) {
            if (message.code() == Codes::ClientMode || message.code() == Codes::ClientName)
                lines.push_back(describe(message));
        }
        return lines;
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    FakeControllerManager manager;
    ApplyingListener listener;
    // Declared last and so destroyed first: the instance models hold plain pointers to the manager
    // and the listener, which must outlive them.
    std::unique_ptr<UnitTestMaster> master = std::make_unique<UnitTestMaster>();
};

TEST_F(InstanceModels, EachUnitHasOneModelBuiltOnFirstUseWithItsOwnHandlerAndProxy) {
    // Asking for a unit is what creates it, so the units 0, 7 and 100000 asked for below account
    // for the three entries counted at the end.
    UnitTestInstance* unit0 = master->getInstanceModel(0);
    ASSERT_NE(unit0, nullptr);
    EXPECT_EQ(master->getInstanceModel(0), unit0);
    UnitTestInstance* unit7 = master->getInstanceModel(7);
    EXPECT_NE(unit7, unit0);
    EXPECT_NE(&unit7->getMapHandler(), &unit0->getMapHandler());
    EXPECT_NE(unit7->getController(), unit0->getController());
    EXPECT_EQ(unit7->getUnitIndex(), 7u);
    EXPECT_EQ(unit0->getMaster(), static_cast<IMultiControllerSupport*>(master.get()));
    EXPECT_TRUE(unit0->releaseCallback);
    EXPECT_EQ(master->getInstanceModel(100000)->getUnitIndex(), 100000u) << "units are not bounded here";
    EXPECT_EQ(master->instances.size(), 3u);
}

TEST_F(InstanceModels, CallersThatAskForANewUnitTogetherGetTheSameModel) {
    constexpr int kCallers = 6;
    std::vector<UnitTestInstance*> answers(kCallers, nullptr);
    std::atomic<int> ready{0};
    {
        // The threads join when this block ends, so the answers are complete before they are
        // compared.
        std::vector<std::jthread> callers;
        for (int i = 0; i < kCallers; ++i) {
            callers.emplace_back([&, i] {
                ++ready;
                // Each caller spins until all six have started, which makes their first requests
                // for unit 3 overlap as closely as possible.
                while (ready.load() < kCallers) {
                }
                // Every thread writes only its own element of a vector sized beforehand, so the
                // answers need no lock.
                answers[size_t(i)] = master->getInstanceModel(3);
            });
        }
    }
    for (UnitTestInstance* answer : answers)
        EXPECT_EQ(answer, answers.front());
    // Equal answers alone would not show that the map holds just one entry and that it owns the
    // model handed out.
    EXPECT_EQ(master->instances.size(), 1u);
    EXPECT_EQ(master->instances.at(3).get(), answers.front());
}

TEST(StartupWindow, EndsStrictlyFiveSecondsAfterTheStart) {
    const StartupWindow window;
    // The end is exclusive: 4999999999 ns is one nanosecond short of five seconds and still
    // inside, 5 s exactly is outside. Times are computed from the start, so nothing waits.
    const struct {
        std::chrono::nanoseconds after;
        bool within;
    } cases[] = {{0ns, true}, {4900ms, true}, {4999999999ns, true}, {5s, false}, {10s, false}};
    for (const auto& c : cases)
        EXPECT_EQ(window.contains(window.start() + c.after), c.within) << c.after.count() << " ns after the start";
}

TEST_F(InstanceModels, AConnectedProxyAnnouncesTheClientModeOfTheStartupWindowAndTheEditorsName) {
    const struct {
        const char* name;
        std::chrono::nanoseconds managerAge; // negative: no manager
        std::vector<std::string> announced;
    } cases[] = {
        {"4.9 s after the start", 4900ms, {"CC strt", "IsN Assignery"}},
        {"5 s after the start", 5s, {"CC inst", "IsN Assignery"}},
        {"without a manager", -1ns, {"IsN Assignery"}},
    };
    // One model serves all cases, so each installation also replaces the proxy of the case before.
    // Every proxy attaches as a new client, which keeps the announcements of the cases apart.
    UnitTestInstance* model = master->getInstanceModel(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager and its age must be in place before the proxy is installed, because the
        // announcement is made during installation. Without a manager no client mode is sent, only
        // the name.
        model->setManager(c.managerAge < 0ns ? nullptr : &manager);
        manager.startedBefore(c.managerAge < 0ns ? 0ns : c.managerAge);
        auto proxy = attachedProxy(c.name);
        // Ownership moves into the model on the next line; the plain pointer is kept to check
        // which proxy ended up installed.
        UnitTestProxy* installed = proxy.get();
        model->setController(std::move(proxy));
        ASSERT_TRUE(flushRequests(*installed));
        EXPECT_EQ(announcements(), c.announced);
        EXPECT_EQ(model->getController(), installed);
        EXPECT_EQ(installed->callback(), &model->getMapHandler()) << "the proxy's events reach the map handler";
        EXPECT_EQ(model->getMapHandler().getController(), installed);
        EXPECT_TRUE(model->getMapHandler().getDeviceState()) << "the handler is attached as connected";
    }
}

TEST_F(InstanceModels, AnUnattachedProxyIsBoundToTheHandlerAsDisconnectedWithoutAMessage) {
    UnitTestInstance* model = master->getInstanceModel(0);
    OV_ASSERT_SET_UP(attachToEditor(*model, &manager));
    // An age of zero lies inside the start-up window, so a connected proxy would announce a client
    // mode here. The empty record at the end therefore comes from the proxy being unattached.
    manager.startedBefore(0ns);
    auto proxy = std::make_unique<UnitTestProxy>();
    UnitTestProxy* installed = proxy.get();
    model->setController(std::move(proxy));
    EXPECT_EQ(model->getController(), installed);
    EXPECT_EQ(installed->callback(), &model->getMapHandler());
    EXPECT_EQ(model->getMapHandler().getController(), installed);
    EXPECT_FALSE(model->getMapHandler().getDeviceState());
    EXPECT_TRUE(server.received().empty()) << "nothing reaches the service";
}

TEST_F(InstanceModels, ASecondProxyReplacesTheFirstWhichGoesOnceTheHandlerHoldsTheSecond) {
    UnitTestInstance* model = master->getInstanceModel(0);
    model->setController(attachedProxy("first"));
    // A weak pointer watches the first proxy without keeping it alive. It expires only when
    // neither the model nor anything else still shares ownership.
    std::weak_ptr<QHL2::Controller> first = model->getControllerShared();
    auto second = attachedProxy("second");
    UnitTestProxy* installed = second.get();
    model->setController(std::move(second));
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(model->getController(), installed);
    EXPECT_EQ(model->getMapHandler().getController(), installed);
}

TEST_F(InstanceModels, AProxyOfAnotherFamilyOrNoneLeavesTheModelAndItsHandlerWithoutOne) {
    UnitTestInstance* model = master->getInstanceModel(0);
    manager.startedBefore(0ns);
    model->setManager(&manager);
    std::vector<std::unique_ptr<QHL2::Controller>> offered;
    offered.push_back(std::make_unique<QHL2::BrakkaMK2::Controller>());
    offered.push_back(nullptr);
    for (auto& proxy : offered) {
        // Each round binds a usable proxy first, so the refused one has something to remove from
        // both the model and the handler.
        model->setController(attachedProxy("bound"));
        ASSERT_TRUE(flushRequests(*model->getController()));
        // The usable proxy has announced itself by now. The sum is the baseline that must not grow
        // when the foreign or null proxy is offered.
        const size_t announced = server.countOf(Codes::ClientMode) + server.countOf(Codes::ClientName);
        model->setController(std::move(proxy));
        EXPECT_EQ(model->getController(), nullptr);
        EXPECT_EQ(model->getMapHandler().getController(), nullptr) << "the handler keeps no pointer to a freed proxy";
        EXPECT_EQ(server.countOf(Codes::ClientMode) + server.countOf(Codes::ClientName), announced);
    }
}

TEST_F(InstanceModels, LinkingInstallsAFreshUnattachedProxyOnlyWhenTheFamilysLinksSucceed) {
    UnitTestInstance* model = master->getInstanceModel(0);
    model->setController(attachedProxy("attached"));
    QHL2::Controller* attached = model->getController();

    // The failing case runs first, while the attached proxy is still installed, to show that the
    // replacement depends on the links' result.
    model->linksSucceed = false;
    EXPECT_FALSE(model->initLinkedControls());
    EXPECT_EQ(model->getController(), attached) << "a failed link keeps the proxy";

    model->linksSucceed = true;
    EXPECT_TRUE(model->initLinkedControls());
    QHL2::Controller* fresh = model->getController();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, attached);
    EXPECT_FALSE(fresh->isConnected());
    EXPECT_EQ(model->getMapHandler().getController(), fresh);
    EXPECT_FALSE(model->getMapHandler().getDeviceState());
}

TEST_F(InstanceModels, AttachingTheHandlerRoutesItsEightNotificationsIntoTheModelsEventsOnceEach) {
    UnitTestInstance* model = master->getInstanceModel(0);
    // One entry is placed in the selection so that its removal by the attachment can be seen.
    model->currentSelection[0].emplace_back();
    int selectionSignals = 0;
    GP::ScopedConnection counting = model->selectionChanged.connect([&] { ++selectionSignals; });
    OV_ASSERT_SET_UP(attachToEditor(*model, &manager));
    EXPECT_TRUE(model->currentSelection[0].empty());
    EXPECT_EQ(selectionSignals, 0) << "emptied without a signal";
    EXPECT_EQ(model->defaultSelections, 1);

    // Attached again: every callback is replaced, not added to, and the default control is selected again.
    model->attachMapHandler();
    EXPECT_EQ(model->defaultSelections, 2);
    // Events from the two attachments are dropped, leaving only those of the single firing below.
    listener.clear();
    model->getMapHandler().fireEveryNotification();
    const auto events = listener.events();
    std::vector<int> types;
    for (const auto& event : events) {
        types.push_back(event->type);
        EXPECT_EQ(event->source, model);
    }
    // The order is that in which the handler fires, so type 5 follows 7. Callbacks added twice
    // would give sixteen events instead of eight.
    EXPECT_EQ(types, (std::vector<int>{1, 3, 4, 6, 7, 5, 8, 9}));
    ASSERT_EQ(events.size(), 8u);
    // The indexes follow the list above: position 2 is type 4, position 3 is type 6, position 4 is
    // type 7 and position 6 is type 8, and each cast relies on that.
    EXPECT_EQ(static_cast<PageChangeEvent&>(*events[2]).pageSet, 1u);
    EXPECT_EQ(static_cast<ControlTouchedEvent&>(*events[3]).controlId, 7u);
    EXPECT_EQ(static_cast<MidiActivityEvent&>(*events[4]).midiIn, 0x90u);
    EXPECT_EQ(static_cast<PropertyChangeEvent&>(*events[6]).property.value, 5u);
}

TEST_F(InstanceModels, TheListenerOfAnInstanceReachesTheMasterButTheMastersDoesNotReachTheInstances) {
    UnitTestInstance* model = master->getInstanceModel(0);
    RecordingListener other;
    model->setEventListener(&listener);
    // The listener was set on the instance alone, yet the master's own event reaches it.
    master->notifyDeviceConflict();
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 1u);

    // Replacing the master's listener leaves the instance with the one it had, so the next event
    // goes to the first listener and not to the new one.
    master->setEventListener(&other);
    model->notifyAssignmentChange();
    EXPECT_EQ(listener.countOf(AssignmentChangeEvent::kType), 1u);
    EXPECT_TRUE(other.events().empty());
}

} // namespace

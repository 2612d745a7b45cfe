// The editor controllers: the names of the 22 families and their units, the master that the controllers of a family
// share and the last one deletes, the multi-unit masters that let device events pass, and the unit change.

#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/QHL2/Connection.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace FourCC = OV::QHL2::FourCC;

namespace {

// A factory for a family whose controller takes no unit number. The table holds factories, not
// controllers, so that building the table creates no controller and no shared master.
template <class Controller> std::function<std::unique_ptr<IController>()> single() {
    return [] { return std::make_unique<Controller>(); };
}
// The same for a family with several units. The index is captured by value, since the returned
// function runs long after this call has ended.
template <class Controller> std::function<std::unique_ptr<IController>()> unit(uint32_t index) {
    return [index] { return std::make_unique<Controller>(index); };
}

// Units count from 0 but are shown from 1: the Brakka Rove made with unit 3 is named "Brakka Rove
// - 4". A family with a single unit has no number in its name. The kinds are not contiguous: 2, 3
// and 13 do not occur in the table.
TEST(EditorControllers, EveryFamilyNamesItselfItsPanelAndItsUnit) {
    const struct {
        std::function<std::unique_ptr<IController>()> make;
        const char* name;
        const char* panel;
        uint32_t kind;
        uint32_t unit;
        uint32_t units;
    } families[] = {
        {unit<PlenaraDirixController>(1), "Plenara Dirix S - 2", "PlenaraDirixSPanel", 1, 1, 4},
        {single<BrakkaController>(), "Brakka Controller", "BrakkaControllerPanel", 4, 0, 1},
        {single<BrakkaMK2Controller>(), "Brakka Controller MK2", "BrakkaControllerMK2Panel", 5, 0, 1},
        {single<BrakkaMK3StandardController>(), "Brakka Controller MK3", "BrakkaControllerMK3Panel", 6, 0, 1},
        {single<BrakkaQuillController>(), "Brakka Quill", "BrakkaQuillPanel", 7, 0, 1},
        {single<BrakkaQuillMK2Controller>(), "Brakka Quill MK2", "BrakkaQuillMK2Panel", 8, 0, 1},
        {single<BrakkaQuillMK3Controller>(), "Brakka Quill MK3", "BrakkaQuillMK3Panel", 9, 0, 1},
        {single<BrakkaMK3PlusController>(), "Brakka Plus", "BrakkaPlusPanel", 10, 0, 1},
        {single<BrakkaStudioController>(), "Brakka Studio", "BrakkaStudioPanel", 11, 0, 1},
        {unit<BrakkaRoveController>(3), "Brakka Rove - 4", "BrakkaRovePanel", 12, 3, 4},
        {unit<SpindraDirixD2Controller>(1), "Spindra Dirix D2 - 2", "SpindraDirixD2Panel", 14, 1, 2},
        {unit<SpindraDirixF1Controller>(0), "Spindra Dirix F1 - 1", "SpindraDirixF1Panel", 15, 0, 4},
        {single<SpindraDirixS2Controller>(), "Spindra Dirix S2", "SpindraDirixS2Panel", 16, 0, 1},
        {single<SpindraDirixS2MK2Controller>(), "Spindra Dirix S2 MK2", "SpindraDirixS2MK2Panel", 17, 0, 1},
        {single<SpindraDirixS4Controller>(), "Spindra Dirix S4", "SpindraDirixS4Panel", 18, 0, 1},
        {single<SpindraDirixS4MK2Controller>(), "Spindra Dirix S4 MK2", "SpindraDirixS4MK2Panel", 19, 0, 1},
        {single<SpindraDirixS5Controller>(), "Spindra Dirix S5", "SpindraDirixS5Panel", 20, 0, 1},
        {single<SpindraDirixS8Controller>(), "Spindra Dirix S8", "SpindraDirixS8Panel", 21, 0, 1},
        {unit<SpindraDirixX1Controller>(2), "Spindra Dirix X1 - 3", "SpindraDirixX1Panel", 22, 2, 4},
        {unit<SpindraDirixX1MK2Controller>(0), "Spindra Dirix X1 MK2 - 1", "SpindraDirixX1MK2Panel", 23, 0, 4},
        {single<SpindraDirixZ1Controller>(), "Spindra Dirix Z1", "SpindraDirixZ1Panel", 24, 0, 1},
        {single<SpindraDirixZ2Controller>(), "Spindra Dirix Z2", "SpindraDirixZ2Panel", 25, 0, 1},
    };
    for (const auto& family : families) {
        SCOPED_TRACE(family.name);
        // The controller lives for one pass of the loop. As the only one of its family here, it
        // takes the shared master with it when it goes, so each row starts with a master of its
        // own.
        const std::unique_ptr<IController> controller = family.make();
        EXPECT_EQ(controller->getName(), family.name);
        EXPECT_EQ(controller->getPanelName(), family.panel);
        Model* model = controller->getModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->kind, family.kind);
        EXPECT_EQ(model->getUnitIndex(), family.unit);
        EXPECT_EQ(model->getMaxUnitCount(), family.units);
        EXPECT_NE(model->getMaster(), nullptr);
        // The fresh proxy and the model state the device's id independently of each other. They
        // have to agree, or a model would hold a proxy for another product.
        EXPECT_EQ(model->getController()->deviceId(), model->getProductId());
        EXPECT_TRUE(controller->getWidget().expired());
        EXPECT_FALSE(controller->hasHeaderAction());
        EXPECT_FALSE(controller->isHeaderActionEnabled());
    }
}

// This test starts no server, so the attach that follows the arrival is expected to fail. Neither
// the unit table nor the list of waiting devices may keep the name, and the removal of a device
// that was never recorded must pass without effect.
TEST(EditorControllers, AMultiUnitMasterKeepsNothingOfADeviceItCannotAttach) {
    PlenaraDirixController keyboard(0);
    PlenaraDirixMasterModel& master = *PlenaraDirixController::sharedMaster;
    master.onDeviceAdded("KEYS1");
    master.onDeviceRemoved("KEYS1");
    EXPECT_TRUE(master.deviceUnits.empty());
    EXPECT_TRUE(master.pendingIds.empty());
    EXPECT_FALSE(hasConnectedController(*keyboard.getModel()));
}

// Brings a device of the controller's family in through the family's master, as the controller manager would.
template <class Controller> std::string arriveThroughMaster(const std::string& deviceName) {
    // The controller has to be declared before the lock. Locals are destroyed in reverse order, so
    // the mutex is released first and only then does the controller delete the master that owns
    // it. The result string is built before either happens. An empty result means that the master
    // did not record the device.
    Controller controller;
    Controller::sharedMaster->onDeviceAdded(deviceName);
    std::lock_guard lock(Controller::sharedMaster->masterMutex);
    return Controller::sharedMaster->deviceUnits.contains(deviceName) ? controller.getName() : std::string();
}

TEST(EditorControllers, TheAgentsFamiliesAttachTheirDevicesAtTheAgentsPort) {
    QHL2::IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    // The test server listens under the agent's port name in place of its usual main port, so only
    // families that attach at the agent's port find it.
    QHL2::IPCTesting::TestHardwareServer agent({.mainPortName = QHL2::agentPortName()});
    ASSERT_TRUE(agent.start());
    EXPECT_EQ(arriveThroughMaster<BrakkaMK3StandardController>("MK3"), "Brakka Controller MK3");
    EXPECT_EQ(arriveThroughMaster<BrakkaMK3PlusController>("PLUS"), "Brakka Plus");
    EXPECT_EQ(arriveThroughMaster<BrakkaQuillMK3Controller>("QUILL3"), "Brakka Quill MK3");
    // Three arrivals, each with its own short-lived controller and master, make exactly one attach
    // request each; a retry or a second attach would raise the count above 3.
    EXPECT_EQ(agent.countOf(QHL2::Codes::AttachDevice), 3u);
}

// The device's proxy may outlive the instance model that received its messages (a detach, a question or a message
// being dispatched still holds it): a destroyed model leaves the proxy with no receiver, so that nothing that still
// arrives reaches its freed map handler.
TEST(EditorControllers, ADestroyedControllersProxyNoLongerDeliversToItsMapHandler) {
    auto controller = std::make_unique<BrakkaMK3StandardController>();
    Model& instance = *controller->getModel();
    instance.setController(std::make_unique<QHL2::BrakkaMK3::Controller>());
    // This second owner stands for a detach or a dispatch still under way: it keeps the proxy
    // alive after the model has let go of it.
    const std::shared_ptr<QHL2::Controller> kept = instance.getControllerShared();
    ASSERT_NE(kept, nullptr);
    // Shows that the handler was the receiver beforehand; without this, the null callback at the
    // end would prove nothing.
    ASSERT_EQ(kept->callback(), &instance.getMapHandler());
    controller.reset();
    EXPECT_EQ(kept->callback(), nullptr);
}

// Declared but not defined: the controllers below need the widget only as a template argument, and
// these tests create no widget.
class TestWidget;

// A master that counts its destructions.
class CountingMaster final
    : public IMultiControllerMaster<CountingMaster, UnitTestFamily, UnitTestInstance,
                                    QHL2::Spindra::DirixZ1::Subscription, UnitTestProxy, FiringHandler> {
public:
    ~CountingMaster() override { ++destroyed; }
    // The count is static because it has to outlive the masters it counts. It also lasts from one
    // test to the next, so a test sets it to 0 before it starts counting.
    inline static int destroyed = 0;
};
using CountingController = MultiUnitController<CountingMaster, UnitTestInstance, TestWidget>;

// The reference count goes 2, 1, 0 as the controllers go. At 1 the master only drops the instance
// that left; at 0 it is deleted and the shared pointer emptied, so that the next controller makes
// a new master.
TEST(EditorControllers, TheLastControllerOfAFamilyDeletesItsMasterOnceAndTheNextOneStartsEmpty) {
    CountingMaster::destroyed = 0;
    FakeControllerManager manager;
    auto first = std::make_unique<CountingController>(0);
    auto second = std::make_unique<CountingController>(1);
    // A plain pointer, so that the test itself does not keep the master alive. It may be used only
    // until the second controller is reset.
    CountingMaster* shared = CountingController::sharedMaster.get();
    EXPECT_EQ(second->getModel()->getMaster(), shared);
    EXPECT_EQ(CountingController::masterRefCount, 2);
    // The manager is given to unit 1, whose controller is the last to go, so that it is still
    // known when the master is deleted.
    shared->getInstanceModel(1)->setManager(&manager);
    // The proxies are not attached to anything. The names "A" and "B" are enough to fill the
    // master's tables, so no server is needed.
    shared->addInstance(std::make_unique<UnitTestProxy>(), "A", 0);
    shared->addInstance(std::make_unique<UnitTestProxy>(), "B", 1);

    first.reset();
    EXPECT_EQ(CountingMaster::destroyed, 0);
    EXPECT_EQ(CountingController::sharedMaster.get(), shared);
    EXPECT_EQ(shared->instances.size(), 1u);
    EXPECT_FALSE(shared->deviceUnits.contains("A")) << "the dropped instance's device is forgotten with it";
    EXPECT_TRUE(shared->deviceUnits.contains("B"));

    second.reset();
    EXPECT_EQ(CountingMaster::destroyed, 1);
    EXPECT_EQ(CountingController::sharedMaster, nullptr);
    EXPECT_EQ(CountingController::masterRefCount, 0);
    EXPECT_EQ(manager.unregistrations, 1) << "a deleted master leaves the manager's list";
    EXPECT_TRUE(manager.registered.empty());

    CountingController again(0);
    // The new master is judged by its empty tables and not by its address, because the allocator
    // may hand out the old address again.
    CountingMaster* renewed = CountingController::sharedMaster.get();
    ASSERT_NE(renewed, nullptr);
    EXPECT_TRUE(renewed->deviceUnits.empty());
    EXPECT_TRUE(renewed->attachedDevices.empty());
    EXPECT_EQ(renewed->instances.size(), 1u);
    EXPECT_EQ(renewed->getManager(), nullptr);
    EXPECT_EQ(CountingMaster::destroyed, 1);
}

// An instance that writes the device properties it is given into the test's journal.
class JournalingInstance final : public ISingleControllerInstanceModel<UnitTestFamily, UnitTestProxy, FiringHandler> {
public:
    using ISingleControllerInstanceModel::ISingleControllerInstanceModel;
    // The unit change tests compare this text character by character, so a change of the wording
    // here has to be made there too. While no journal is set, the property is dropped without a
    // trace.
    void setDeviceProperty(const PropertyRecord& property) override {
        if (journal != nullptr)
            journal->push_back("property " + std::to_string(property.key) + " = " + std::to_string(property.value) +
                               " type " + std::to_string(property.type) + " flags " + std::to_string(property.flags));
    }
    std::vector<std::string>* journal = nullptr;
};

// The master creates the instances, so it has to name JournalingInstance as its instance class;
// the fixture's cast to that class relies on it.
class JournalingMaster final
    : public IMultiControllerMaster<JournalingMaster, UnitTestFamily, JournalingInstance,
                                    QHL2::Spindra::DirixZ1::Subscription, UnitTestProxy, FiringHandler> {};
using UnitChangeController = MultiUnitController<JournalingMaster, JournalingInstance, TestWidget>;

// The window writes into the same journal as the instance, which makes the order between window
// calls and property writes visible to the tests.
class JournalingWindow : public IMainWindowServices {
public:
    explicit JournalingWindow(std::vector<std::string>& journal) : m_journal(journal) {}
    void showModelName(Model& model) override {
        m_journal.push_back("show unit " + std::to_string(model.getUnitIndex()));
    }
    void refreshListSelection() override { m_journal.push_back("refresh"); }
    void runMultiInstanceDialog(uint32_t kind, Model& master, uint32_t unit) override {
        // A master has no master of its own, whereas an instance answers with the one it belongs
        // to. That tells which of the two the dialog was given.
        m_journal.push_back("dialog " + std::to_string(kind) + " unit " + std::to_string(unit) +
                            (master.getMaster() == nullptr ? " of a master" : " of an instance"));
    }
    void runPotiCalibrationDialog(const CalibrationSteps&) override { m_journal.push_back("pot wizard"); }
    void runJogwheelCalibrationDialog(const CalibrationSteps&) override { m_journal.push_back("jog wizard"); }

private:
    std::vector<std::string>& m_journal;
};

class UnitChange : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        ASSERT_TRUE(server.start());
        instance().journal = &journal;
        controller.setMainWindow(&window);
    }
    // The cast is unchecked. It holds because UnitChangeController is built over a master whose
    // instances are of this class.
    JournalingInstance& instance() { return static_cast<JournalingInstance&>(*controller.getModel()); }
    // The unit's device attached through the server, as an arrival leaves it.
    void connect() {
        auto proxy = std::make_unique<UnitTestProxy>();
        // The attach is given no callback, since these tests judge the journal and not the
        // messages of the device.
        ASSERT_TRUE(proxy->attach("DEV", FourCC::EditorApplication, FourCC::MidiClient, nullptr));
        instance().setController(std::move(proxy));
        // Set so that a test can see the unit change take the focus away.
        instance().setFocused(true);
        ASSERT_TRUE(hasConnectedController(instance()));
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    // The journal stands before the window and the controller, which both refer to it. Members are
    // destroyed in reverse order, so the controller goes first, while the window, the journal and
    // the server still exist.
    std::vector<std::string> journal;
    JournalingWindow window{journal};
    UnitChangeController controller{0};
};

// Each guard is tested alone: first another unit with an unconnected proxy, then a connected proxy
// with the unit it already has.
TEST_F(UnitChange, NothingHappensForTheCurrentUnitOrWithoutAConnectedDevice) {
    controller.changeUnit(2);
    EXPECT_TRUE(journal.empty()) << "the fresh proxy is not connected";
    OV_ASSERT_SET_UP(connect());
    QHL2::Controller* attached = instance().getController();
    controller.changeUnit(0);
    EXPECT_TRUE(journal.empty()) << "not even the dialog";
    EXPECT_EQ(instance().getController(), attached);
}

TEST_F(UnitChange, TheDeviceGetsTheNewNumberTheDialogRunsAndAFreshProxyReplacesTheAttachedOne) {
    OV_ASSERT_SET_UP(connect());
    QHL2::Controller* attached = instance().getController();
    controller.changeUnit(2);
    // For changeUnit(2) the window shows the new unit first, then the device gets 2 as its new
    // number. The dialog is run with the family's master and unit 0, the unit the controller still
    // has, and the list is refreshed last. The comparison covers the whole journal, so an extra or
    // misplaced step fails too.
    EXPECT_EQ(journal, (std::vector<std::string>{"show unit 2", "property 1231964484 = 2 type 1 flags 0",
                                                 "dialog 0 unit 0 of a master", "refresh"}));
    // Ties the number written out in the expected text to the constant the code uses.
    EXPECT_EQ(kUnitNumberPropertyKey, 1231964484u);
    EXPECT_EQ(controller.getModel(), &instance()) << "the controller stays on its unit";
    EXPECT_FALSE(instance().isFocused());
    QHL2::Controller* fresh = instance().getController();
    ASSERT_NE(fresh, nullptr);
    // The old pointer is only compared, never followed, because its proxy may already be
    // destroyed.
    EXPECT_NE(fresh, attached);
    EXPECT_FALSE(fresh->isConnected());
    // The map handler has to be moved to the new proxy together with the model, or it would go on
    // using the replaced one.
    EXPECT_EQ(instance().getMapHandler().getController(), fresh);
}

TEST_F(UnitChange, WithoutAMainWindowTheDeviceStillGetsItsNumberAndTheProxyIsReplaced) {
    // The three window steps drop out and the property write is all that remains in the journal;
    // the replacement of the proxy does not depend on the window.
    controller.setMainWindow(nullptr);
    OV_ASSERT_SET_UP(connect());
    controller.changeUnit(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"property 1231964484 = 1 type 1 flags 0"}));
    EXPECT_FALSE(hasConnectedController(instance()));
}

} // namespace

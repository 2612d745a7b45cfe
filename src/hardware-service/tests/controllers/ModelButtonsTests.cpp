// The models' own buttons before the focus client: mode switches by combination, the lock for applications, the
// direct-monitor button, what survives a unit's arrival of the held states, and the waits of the arrival steps.

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/RecordingClients.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "models/DJModels.h"
#include "models/DeviceButtons.h"
#include "models/GrooveBoxModels.h"
#include "models/OlderModels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Press = std::pair<uint32_t, bool>;

// Gives each test its own registry root and leaves every model's application lock cleared. The
// destructor body runs before m_environment is destroyed, so the registry is shut down while the
// environment still exists.
class ModelButtonsTest : public ::testing::Test {
protected:
    ModelButtonsTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ModelButtonsTest() override {
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue()) {
            // The flags are reached through the catalogue, not through a controller, so one set by
            // a test would still be set for the next.
            lockForAppFlag(model).store(false);
        }
    }

    Testing::ServerEnvironment m_environment;
};

// The button indices of the 'sN' messages that reached a client.
std::vector<uint32_t> forwardedButtons(Testing::RecordingClients& clients) {
    std::vector<uint32_t> buttons;
    // Taking the messages empties the record, so a later call sees just what came after. The
    // receiver and the pressed state are dropped; the order is kept.
    for (auto& [to, message] : clients.takeMessages()) {
        if (message.code() != Codes::ButtonEvents) {
            continue;
        }
        ButtonEventList events(message);
        for (size_t i = 0; i < events.count(); ++i) {
            buttons.push_back(events.index(i));
        }
    }
    return buttons;
}

// One row: the presses sent in a single message, the lock set beforehand, then the mode and the
// button indices expected afterwards. A button missing from forwarded was consumed by the model.
struct ButtonCase {
    const char* className;
    std::vector<Press> presses;
    bool lockedForApp;
    uint32_t modeAfter;
    std::vector<uint32_t> forwarded;
};

// GoogleTest finds this by argument type and prints the class name in place of the raw bytes of
// the struct.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.className;
}

class ModelButtonRulesTest : public ModelButtonsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ModelButtonRulesTest, TakeTheirButtonsAndPassTheRest) {
    const ButtonCase& c = GetParam();
    const std::shared_ptr<ControllerBase> controller = makeModelController(c.className);
    ASSERT_NE(controller, nullptr);
    lockForAppFlag(*findModel(c.className)).store(c.lockedForApp);
    Testing::RecordingClients clients;
    controller->setClientManager(&clients);
    // The application client gets the focus, which the locked case depends on; the MIDI client is
    // there as a second client beside it.
    const uint64_t app = clients.add(kClientPrimary, 1);
    clients.add(kClientMidi, 2);
    controller->changeFocus(app, false);
    // Throws away what the registration and focus change sent, so that the list below holds the
    // result of the presses alone.
    clients.takeMessages();

    Message events = ButtonEventList::make(77, c.presses);
    // The presses take effect in order within the one message. For the first row 39 is held and
    // passed on, 8 then switches to kModeMIDI and is taken out, and 5 still goes on: {39, 5}. In
    // the second row 8 comes without 39 and is passed on like any other button.
    controller->handleButtons(events);
    EXPECT_EQ(controller->focusControl().mode(), c.modeAfter);
    EXPECT_EQ(forwardedButtons(clients), c.forwarded);
    // clients is declared after the controller and so is destroyed first; the controller must let
    // go of its pointer before that.
    controller->setClientManager(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Families, ModelButtonRulesTest,
                         ::testing::Values(
                             // Groove box: shift is passed on, shift + mode switches and is taken out.
                             ButtonCase{"BrakkaMK2", {{39, true}, {8, true}, {5, true}}, false, kModeMIDI, {39, 5}},
                             ButtonCase{"BrakkaMK2", {{8, true}}, false, kModeApp, {8}},
                             // A press of one group while the other is held.
                             ButtonCase{"SpindraDirixS2MK1", {{31, true}, {39, true}}, false, kModeMIDI, {31}},
                             // Locked for an application that has the focus: the combination is an ordinary event.
                             ButtonCase{"SpindraDirixD2", {{23, true}, {55, true}}, true, kModeApp, {23, 55}},
                             ButtonCase{"SpindraDirixD2", {{23, true}, {55, true}}, false, kModeMIDI, {23}},
                             // No local buttons: everything goes on.
                             ButtonCase{"SpindraDirixS4MK1", {{31, true}, {39, true}}, false, kModeApp, {31, 39}},
                             ButtonCase{"TolvoControl2", {{0, true}}, false, kModeApp, {0}}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             // The index keeps the names unique, as GoogleTest requires: BrakkaMK2
                             // and SpindraDirixD2 each have two rows.
                             return std::string(info.param.className) + "_" + std::to_string(info.index);
                         });

TEST_F(ModelButtonsTest, DirectMonitorButtonTogglesItsBit) {
    AudioDirix1 model;
    Testing::RecordingClients clients;
    model.setClientManager(&clients);
    const uint32_t start = model.deviceButtons().directMonitor(); // the "DirectMonitor" setting, 3 when absent
    EXPECT_EQ(start, 3u);
    // The 3 here is a button index and has nothing to do with the starting value 3. No release is
    // sent between the two presses, so each press event toggles by itself.
    const Press press[] = {{3, true}};
    Message first = ButtonEventList::make(1, press);
    model.handleButtons(first);
    // 3 ^ 0x80 gives 0x83; the second press brings back 3, with the low bits untouched throughout.
    EXPECT_EQ(model.deviceButtons().directMonitor(), start ^ 0x80u);
    Message second = ButtonEventList::make(2, press);
    model.handleButtons(second);
    EXPECT_EQ(model.deviceButtons().directMonitor(), start);
    model.setClientManager(nullptr);
}

// --- held states across an arrival ---

struct HeldCase {
    const char* className;
    uint32_t button;
    // Whether the button still counts as held after resetInputState.
    bool survives;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.className << " " << c.button;
}

class HeldStateTest : public ModelButtonsTest, public ::testing::WithParamInterface<HeldCase> {};

// The model's button helper, reached through the class that carries it.
template <class Model> DeviceButtons* buttonsOf(ControllerBase& controller) {
    // The cast gives null for a controller of another class, which lets the caller below try one
    // class after another.
    auto* const model = dynamic_cast<Model*>(&controller);
    return model ? &model->deviceButtons() : nullptr;
}

// Tries the listed classes and returns the first helper found. A model added to the HeldStateTest
// rows needs its class in this list too, otherwise the result is null and the test stops at its
// assertion.
DeviceButtons* buttonsOf(ControllerBase& controller) {
    for (DeviceButtons* found :
         {buttonsOf<BrakkaMK2>(controller), buttonsOf<BrakkaQuillMK1>(controller), buttonsOf<BrakkaStudio>(controller),
          buttonsOf<SpindraDirixD2>(controller), buttonsOf<SpindraDirixS4MK2>(controller),
          buttonsOf<SpindraDirixS5>(controller), buttonsOf<SpindraDirixS8>(controller),
          buttonsOf<SpindraDirixX1MK2>(controller), buttonsOf<SpindraDirixZ2>(controller)}) {
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

TEST_P(HeldStateTest, SurvivesTheInputResetOnlyWhereTheModelKeepsIt) {
    const HeldCase& c = GetParam();
    const std::shared_ptr<ControllerBase> controller = makeModelController(c.className);
    ASSERT_NE(controller, nullptr);
    DeviceButtons* const buttons = buttonsOf(*controller);
    ASSERT_NE(buttons, nullptr);
    const Press press[] = {{c.button, true}};
    Message events = ButtonEventList::make(1, press);
    controller->handleButtons(events);
    // Without this check a button that was never recorded as held would pass the rows that expect
    // false.
    ASSERT_TRUE(buttons->isHeld(c.button));
    // No release is sent, so a state that is gone afterwards was cleared by the reset itself.
    controller->resetInputState();
    EXPECT_EQ(buttons->isHeld(c.button), c.survives);
}

// Survival is decided per button, not per model: SpindraDirixS5 loses 44 but keeps 68, and
// SpindraDirixS8 loses 87 but keeps 111.
INSTANTIATE_TEST_SUITE_P(Models, HeldStateTest,
                         ::testing::Values(HeldCase{"BrakkaMK2", 39, false}, HeldCase{"BrakkaStudio", 26, false},
                                           HeldCase{"BrakkaQuillMK1", 0, true}, HeldCase{"SpindraDirixD2", 23, true},
                                           HeldCase{"SpindraDirixZ2", 32, true},
                                           HeldCase{"SpindraDirixS4MK2", 48, false},
                                           HeldCase{"SpindraDirixS5", 44, false}, HeldCase{"SpindraDirixS5", 68, true},
                                           HeldCase{"SpindraDirixS8", 87, false}, HeldCase{"SpindraDirixS8", 111, true},
                                           HeldCase{"SpindraDirixX1MK2", 9, false}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                             return std::string(info.param.className) + "_" + std::to_string(info.param.button);
                         });

// --- the waits of the arrival steps ---

TEST_F(ModelButtonsTest, ArrivalWaitsGoThroughTheInjectedWait) {
    struct Case {
        const char* className;
        bool prepare; // the wait is in prepareDevice, else in startDevice
        // The expected waits in order; an empty list means that the step must not wait at all.
        std::vector<std::chrono::milliseconds> waits;
    } cases[] = {
        {"SpindraDirixS4MK1", true, {std::chrono::seconds(1)}},
        {"Zeffa1Dirix", false, {std::chrono::seconds(2)}},
        {"Zeffa2Dirix", false, {std::chrono::seconds(2)}},
        {"BrakkaMK1", false, {std::chrono::seconds(2)}},
        {"SpindraDirixX1MK1", false, {}},
        {"SpindraDirixS2MK1", true, {}},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<ControllerBase> controller = makeModelController(c.className);
        ASSERT_NE(controller, nullptr) << c.className;
        std::vector<std::chrono::milliseconds> waits;
        // Records the requested time and returns at once, so the test does not spend the seconds
        // it checks.
        controller->setDeviceWait([&](std::chrono::milliseconds time) { waits.push_back(time); });
        const auto started = std::chrono::steady_clock::now();
        if (c.prepare) {
            // The path names no unit and the result is ignored; what counts is the wait asked for
            // on the way.
            controller->prepareDevice("/no/such/unit");
        } else {
            controller->startDevice(); // no device is open: the start fails after its wait
        }
        // Compares number, order and length, so a repeated wait fails as well; seconds(2) is
        // stored as 2000 ms.
        EXPECT_EQ(waits, c.waits) << c.className;
        // The limit lies below the shortest expected wait of one second, so a model that really
        // slept instead of calling the injected function would be caught.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900)) << c.className;
    }
}

} // namespace
} // namespace OV::QHL2::SERVER

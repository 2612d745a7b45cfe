// The controller handle over stand-ins of the S-MK1, the V-OZ2 and the groove box MK3: the per-type answers
// (buttons, shift, pads, hold flags, velocity curve, pages), the DAW-layer LED bytes, and what reaches the client
// table (focus by name, sending, DAW clients, removal), the tick signal and the device.

#include "StandInControllers.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"

#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <gtest/gtest.h>

namespace OV::dawcontrol {
namespace {

using namespace standins;
using QHL2::makeFourCC;

constexpr uint32_t kOvPD = makeFourCC('O', 'v', 'P', 'D');
constexpr uint32_t kODPD = makeFourCC('O', 'D', 'P', 'D');
constexpr uint32_t kLED = 12;

template <class Controller> class HandleOfEveryType : public ::testing::Test {
protected:
    HandledStandIn<Controller> m_standIn;
};

using AllTypes = ::testing::Types<StandInS_MK1, StandInS_MK2, StandInBrakkaMK3>;
TYPED_TEST_SUITE(HandleOfEveryType, AllTypes);

TYPED_TEST(HandleOfEveryType, ButtonsAtOrAboveTheModelsCountAreNeverPressed) {
    auto& controller = *this->m_standIn.controller;
    IControllerHandle& handle = this->m_standIn.handle;
    const uint32_t count = TypeParam::kButtonCount;
    controller.pressed.set(count - 1);
    controller.pressed.set(count);
    EXPECT_TRUE(handle.isButtonPressed(count - 1));
    EXPECT_FALSE(handle.isButtonPressed(count)) << "the device reports it, the model has no such button";
    EXPECT_FALSE(handle.isButtonPressed(1000));
    EXPECT_FALSE(handle.isShiftPressed());
    controller.pressed.set(TypeParam::kShiftButton);
    EXPECT_TRUE(handle.isShiftPressed());
    EXPECT_EQ(handle.controllerType(), TypeParam::kControllerType);
}

TYPED_TEST(HandleOfEveryType, DeviceQueriesReachTheController) {
    auto& controller = *this->m_standIn.controller;
    IControllerHandle& handle = this->m_standIn.handle;
    controller.firmware = 0x0123;
    controller.serial = "A1B2C3";
    EXPECT_EQ(handle.firmwareVersionText(), "1.2.3");
    EXPECT_EQ(handle.serialNumberText(), "A1B2C3");
    handle.setDisplayBrightness(140);
    EXPECT_EQ(handle.displayBrightness(), 100u);
    handle.loadDeviceSettings();
    handle.saveDeviceSettings();
    EXPECT_EQ(controller.userDataReads, 1);
    EXPECT_EQ(controller.userDataStores, 1);
    EXPECT_FALSE(handle.isDeviceOpen());
    controller.open();
    EXPECT_TRUE(handle.isDeviceOpen());
    handle.flushLeds(true);
    EXPECT_EQ(controller.flushes, std::vector<bool>{true});
    handle.switchToMidiMode();
    EXPECT_EQ(controller.modes, (std::vector<std::pair<uint32_t, bool>>{{QHL2::FourCC::MIDI, false}}));
    EXPECT_EQ(handle.pluginClient(), 0u);
    handle.setPluginClient(0x1001);
    EXPECT_EQ(handle.pluginClient(), 0x1001u);
}

TYPED_TEST(HandleOfEveryType, TheTickConnectionCallsUntilDisconnected) {
    auto& controller = *this->m_standIn.controller;
    int calls = 0;
    GP::Connection connection = this->m_standIn.handle.connectTick([&calls] { ++calls; });
    controller.tick();
    connection.disconnect();
    controller.tick();
    EXPECT_EQ(calls, 1);
}

TYPED_TEST(HandleOfEveryType, FocusByNameTakesTheFirstKeyboardApplicationInstanceOfThatName) {
    auto& standIn = this->m_standIn;
    IControllerHandle& handle = standIn.handle;
    standIn.clients.add(applicationClient("Keys 1", kOvPD, 0));                          // not an instance
    standIn.clients.add(applicationClient("Keys 1", makeFourCC('O', 'v', 'M', 'M'), 1)); // another application
    const uint64_t wanted = standIn.clients.add(applicationClient("Keys 1 Studio", kODPD, 1));
    standIn.clients.add(applicationClient("Keys 1", kOvPD, 1));
    EXPECT_FALSE(handle.focusClientMatching("Keys 2"));
    EXPECT_FALSE(handle.focusClientMatching("Keys 1 S")) << "only the first six characters are compared";
    EXPECT_EQ(handle.focusClientId(), 0u);
    ASSERT_TRUE(handle.focusClientMatching("Keys 1"));
    EXPECT_EQ(standIn.clients.movedToFront, std::vector<uint64_t>{wanted});
    EXPECT_EQ(handle.focusClientId(), wanted);
    const auto focus = standIn.clients.sentOf(QHL2::Codes::FocusState);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].onlyId, wanted);
    EXPECT_EQ(focus[0].firstWord, QHL2::FourCC::True);
}

TYPED_TEST(HandleOfEveryType, ClientsAreAddressedFoundAttachedAndRemovedThroughTheClientTable) {
    auto& standIn = this->m_standIn;
    IControllerHandle& handle = standIn.handle;
    const uint64_t daw = standIn.clients.add(applicationClient("Cubase", makeFourCC('C', 'u', 'b', 's'), 0));
    EXPECT_EQ(handle.findClientId([](const ClientProperties& p) { return p.owner == makeFourCC('C', 'u', 'b', 's'); }),
              daw);
    EXPECT_EQ(handle.findClientId([](const ClientProperties&) { return false; }), 0u);
    Message message(QHL2::Codes::DeviceState);
    handle.sendToClients(message, daw, 0x1234);
    EXPECT_EQ(standIn.clients.sent,
              (std::vector<RecordingClientTable::Sent>{{QHL2::Codes::DeviceState, 0, daw, 0x1234}}));
    handle.removeClient(daw);
    EXPECT_EQ(standIn.clients.removed, std::vector<uint64_t>{daw});

    class DawClient final : public QHL2::SERVER::InternalClient {
    public:
        DawClient() : InternalClient(makeFourCC('L', 'i', 'v', 'e'), makeFourCC('D', 'A', 'W', 'c'), "Live") {}
        void handleMessage(Message&) override {}
    };
    handle.setDawClient(std::make_shared<DawClient>());
    ASSERT_EQ(standIn.clients.attached.size(), 1u);
    EXPECT_EQ(standIn.clients.attached[0].name, "Live");

    standIn.controller->setClientManager(nullptr); // the hardware server let the client table go
    handle.setDawClient(std::make_shared<DawClient>());
    handle.removeClient(daw);
    handle.sendToClients(message, daw, 0);
    EXPECT_EQ(handle.findClientId([](const ClientProperties&) { return true; }), 0u);
    EXPECT_EQ(standIn.clients.attached.size(), 1u);
    EXPECT_EQ(standIn.clients.removed.size(), 1u);
    EXPECT_EQ(standIn.clients.sent.size(), 1u);
}

TEST(FirmwareVersionText, ThreeNibblesJoinedByDotsAndHigherBitsIgnored) {
    EXPECT_EQ(firmwareVersionText(0x0123), "1.2.3");
    EXPECT_EQ(firmwareVersionText(0x0AF0), "10.15.0");
    EXPECT_EQ(firmwareVersionText(0xFFFF0456), "4.5.6");
    EXPECT_EQ(firmwareVersionText(0), "0.0.0");
}

// The DAW-layer LED operations of the two models that keep their DAW layer as bytes.
template <class Controller> class LayeredLedHandle : public ::testing::Test {
protected:
    std::optional<uint8_t> dawByte(uint32_t led) { return m_standIn.controller->dawLayer.at(led); }
    HandledStandIn<Controller> m_standIn;
};

using LayeredTypes = ::testing::Types<StandInS_MK2, StandInBrakkaMK3>;
TYPED_TEST_SUITE(LayeredLedHandle, LayeredTypes);

TYPED_TEST(LayeredLedHandle, BrightnessAndColourKeepTheOtherHalfOfTheByte) {
    IControllerHandle& handle = this->m_standIn.handle;
    handle.setButtonLedBrightness(kLED, 2);
    EXPECT_EQ(this->dawByte(kLED), 126) << "an LED without a byte gets colour 31";
    handle.changeButtonLedColor(kLED, 5);
    EXPECT_EQ(this->dawByte(kLED), 2 + 4 * 5) << "the brightness stays";
    handle.setButtonLedBrightness(kLED, 1);
    EXPECT_EQ(this->dawByte(kLED), 1 + 4 * 5) << "the colour stays";
    handle.setButtonLedColor(kLED, 3, 10);
    EXPECT_EQ(this->dawByte(kLED), 3 + 4 * 10);
    handle.setButtonLedOff(kLED);
    EXPECT_EQ(this->dawByte(kLED), 0);
    handle.changeButtonLedColor(kLED + 1, 7);
    EXPECT_EQ(this->dawByte(kLED + 1), 4 * 7) << "no byte yet: brightness 0";
}

TYPED_TEST(LayeredLedHandle, TheCallbacksLedStateIsOffOrBrightOrAvailable) {
    IControllerHandle& handle = this->m_standIn.handle;
    struct Row {
        bool bright;
        bool on;
        uint8_t expected;
    };
    for (const Row row : {Row{true, true, 2 + 4 * 9}, Row{false, true, 4 * 9}, Row{true, false, 0}}) {
        handle.setButtonLedColor(kLED, 3, 3);
        setButtonLedState(handle, kLED, row.bright, row.on, 9);
        EXPECT_EQ(this->dawByte(kLED), row.expected) << "bright " << row.bright << " on " << row.on;
    }
}

TEST(S_MK1Handle, LedsFollowTheKeyboardsOwnRulesAndTheOtherModelsOperationsAreNeutral) {
    HandledStandIn<StandInS_MK1> standIn;
    IControllerHandle& handle = standIn.handle;
    handle.setButtonLedOff(3);
    handle.setButtonLedColor(4, 2, 17);
    handle.setButtonLedBrightness(5, 1);
    handle.changeButtonLedColor(6, 9); // nothing on this keyboard
    setButtonLedState(handle, 7, true, true, 31);
    EXPECT_EQ(standIn.controller->ledCalls, (std::vector<std::pair<uint32_t, int>>{{3, -1}, {4, 2}, {5, 1}, {7, 2}}));
    standIn.controller->flagB = true;
    EXPECT_TRUE(handle.isHoldFlagBSet());
    EXPECT_FALSE(handle.isHoldFlagMSet());
    EXPECT_EQ(handle.velocityCurve(), 3);
    handle.setVelocityCurve(5);
    EXPECT_EQ(handle.velocityCurve(), 3);
    EXPECT_FALSE(handle.isSettingsEditActive());
    EXPECT_FALSE(handle.isPadPressed(0));
    EXPECT_EQ(handle.pageManager(), nullptr);
    handle.showMidiControlPage();
    EXPECT_EQ(standIn.controller->modes, (std::vector<std::pair<uint32_t, bool>>{{QHL2::FourCC::MIDI, false}}));
}

TEST(BrakkaMK3Handle, CurveThreeAlwaysNoHoldFlagsAndSixteenPads) {
    HandledStandIn<StandInBrakkaMK3> standIn;
    IControllerHandle& handle = standIn.handle;
    EXPECT_EQ(handle.velocityCurve(), 3);
    handle.setVelocityCurve(6);
    EXPECT_EQ(handle.velocityCurve(), 3) << "ignored";
    EXPECT_FALSE(handle.isHoldFlagBSet() || handle.isHoldFlagMSet() || handle.isSettingsEditActive());
    standIn.controller->pads.set(15);
    EXPECT_TRUE(handle.isPadPressed(15));
    EXPECT_FALSE(handle.isPadPressed(14));
    EXPECT_FALSE(handle.isPadPressed(16));
    handle.showMidiControlPage();
    EXPECT_EQ(standIn.controller->modes, (std::vector<std::pair<uint32_t, bool>>{{QHL2::FourCC::MIDI, false}}));
}

class S_MK2HandleTest : public ::testing::Test {
protected:
    HandledStandIn<StandInS_MK2> m_standIn;
    StandInS_MK2& controller() { return *m_standIn.controller; }
};

TEST_F(S_MK2HandleTest, TheSameCurveSendsNothingAnotherSendsTheKeyZonesAndSavesTheSettings) {
    IControllerHandle& handle = m_standIn.handle;
    handle.setVelocityCurve(3);
    EXPECT_TRUE(controller().sentKeyZones.empty());
    EXPECT_TRUE(controller().savedCurves.empty());

    handle.setVelocityCurve(5);
    EXPECT_EQ(handle.velocityCurve(), 5);
    ASSERT_EQ(controller().sentKeyZones.size(), 1u);
    for (const auto& zone : controller().sentKeyZones[0]) {
        EXPECT_EQ(zone[3], 0x35) << "the curve replaces the low four bits of byte 3";
        EXPECT_EQ(zone[4], 44) << "the rest of the zone stays";
    }
    EXPECT_EQ(controller().savedCurves, std::vector<uint64_t>{5});
    EXPECT_EQ(controller().savedUnderLock, std::vector<bool>{true}) << "saved under the settings lock";

    controller().fixed = true;
    handle.setVelocityCurve(1);
    EXPECT_EQ(controller().sentKeyZones.size(), 1u) << "a fixed velocity keeps the zones";
    EXPECT_EQ(controller().savedCurves, (std::vector<uint64_t>{5, 1}));
}

TEST_F(S_MK2HandleTest, TheMidiControlPageIsShownEvenWhenItIsCurrent) {
    IControllerHandle& handle = m_standIn.handle;
    handle.showMidiControlPage();
    handle.showMidiControlPage();
    EXPECT_EQ(controller().modes,
              (std::vector<std::pair<uint32_t, bool>>{{QHL2::FourCC::MIDI, false}, {QHL2::FourCC::MIDI, false}}));
    EXPECT_EQ(controller().shownPages, (std::vector<GP::InternedString>{kPageMidiControl, kPageMidiControl}));
}

TEST_F(S_MK2HandleTest, HoldFlagsEditStateAndControlValuesComeFromTheKeyboard) {
    IControllerHandle& handle = m_standIn.handle;
    controller().flagM = true;
    controller().editing = true;
    EXPECT_FALSE(handle.isHoldFlagBSet());
    EXPECT_TRUE(handle.isHoldFlagMSet());
    EXPECT_TRUE(handle.isSettingsEditActive());
    handle.requestControlValues();
    EXPECT_EQ(controller().controlValueRequests, 1);
    EXPECT_FALSE(handle.isPadPressed(0));
}

} // namespace
} // namespace OV::dawcontrol

// The models' LED output and settings: LED bytes reach a simulated device's reports once it is open, and the LED
// levels a client sets are still there after the service starts again (through the settings store in a private
// folder).

#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/RecordingClients.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "controllers/HIDController.h"
#include "focus/FocusControl.h"
#include "outputs/FX2LEDOutputs.h"
#include "settings/ControllerSettings.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

namespace OV::QHL2::SERVER {
namespace {

using QHL2::Testing::kDark;

using Platform::SimulatedRequestOp;
namespace DriverCode = QHL2::Testing::DriverCode;

class ModelSettingsTest : public ::testing::Test {
protected:
    ~ModelSettingsTest() override {
        for (const ModelEntry& model : modelCatalogue())
            lockForAppFlag(model).store(false);
    }
    Testing::ServerEnvironment m_environment;
};

// A client sets the LED levels of a Brakka MK2; its service saves them when the device stops and ends. A new service
// process loads them when the device opens again.
TEST_F(ModelSettingsTest, LEDLevelsSetByAClientSurviveARestart) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GP::setRegistryRoot("Controller Settings");
        int code = 1;
        if (auto first = makeModelController("BrakkaMK2")) {
            first->loadSettings(); // the device opened
            first->getLEDsV1()->setOnLevel(70);
            first->getLEDsV1()->setDimLevel(35);
            first->saveSettings(); // the device stopped
            code = 0;
        }
        GP::shutdownRegistry();
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    GP::setRegistryRoot("Controller Settings");
    auto second = makeModelController("BrakkaMK2");
    ASSERT_NE(second, nullptr);
    second->loadSettings();
    EXPECT_EQ(second->getLEDsV1()->onLevel(), 70u);
    EXPECT_EQ(second->getLEDsV1()->dimLevel(), 35u);
    int32_t stored = 0;
    EXPECT_TRUE(GP::registryGetInt("Brakka Controller MK2 LEDLevel Off", 0, stored, GP::kRegistryScopeMachine));
    EXPECT_EQ(stored, 35);
    GP::shutdownRegistry();
}

// The start mode is applied after the levels, so the save it causes writes what was read; a start-mode save before
// the device ever opened leaves the stored levels alone.
TEST_F(ModelSettingsTest, StartModeSavesNeverPutDefaultsOverStoredLevels) {
    GP::setRegistryRoot("Controller Settings");
    ASSERT_TRUE(GP::registrySetInt("Spindra Dirix S2 LEDLevel On", 40, GP::kRegistryScopeMachine));
    ASSERT_TRUE(GP::registrySetInt("Spindra Dirix S2 StartInMidiMode", 0, GP::kRegistryScopeMachine));
    {
        auto s2 = makeModelController("SpindraDirixS2MK1");
        s2->focusControl().setModeFromClient(kModeMIDI); // a client's start mode before the device opened
        EXPECT_EQ(Settings::readInt("Spindra Dirix S2 LEDLevel On"), 40);
        EXPECT_EQ(Settings::readInt("Spindra Dirix S2 StartInMidiMode"), 1);
    }
    auto s2 = makeModelController("SpindraDirixS2MK1");
    s2->loadSettings();
    EXPECT_EQ(s2->getLEDsV1()->onLevel(), 40u);
    EXPECT_EQ(s2->focusControl().startMode(), kModeMIDI);
    EXPECT_EQ(Settings::readInt("Spindra Dirix S2 LEDLevel On"), 40);
    EXPECT_EQ(Settings::readInt("Spindra Dirix S2 LEDLevel Off"), 0); // the save after the start mode: the levels read
    GP::shutdownRegistry();
}

Message hookRequest(uint32_t code, uint32_t word0, uint32_t word1) {
    Message m(code, 32);
    m.setWord(16, word0);
    m.setWord(20, word1);
    m.setRequestSize(12);
    m.setReply(16, 0);
    return m;
}

// The hooks every model answers: 'RS', the lock flag of the DJ models (shared by the units of a model, stored on a
// change; absent on the models without one), and no screen codes on a model without screens.
TEST_F(ModelSettingsTest, ModelsAnswerTheirHooks) {
    GP::setRegistryRoot("Controller Settings");
    auto first = makeModelController("SpindraDirixS2MK2");
    auto second = makeModelController("SpindraDirixS2MK2");
    auto noLock = makeModelController("SpindraDirixS4MK3");
    auto groove = makeModelController("BrakkaMK2");
    ASSERT_TRUE(first && second && noLock && groove);

    Message rs = hookRequest(makeCode('R', 'S'), 0, 0);
    ASSERT_TRUE(groove->handleRS(1, rs));
    EXPECT_EQ(rs.replySize(), 4u);

    Message lock = hookRequest(makeCode('D', 's', 'L'), 0, FourCC::True);
    ASSERT_TRUE(first->handleLockMessage(1, lock));
    Message query = hookRequest(makeCode('D', 'g', 'L'), 0, 0);
    ASSERT_TRUE(second->handleLockMessage(1, query));
    EXPECT_EQ(query.word(20), FourCC::True);
    EXPECT_EQ(Settings::readInt("Spindra Dirix S2 MK2 LockForApp"), 1);

    Message otherLock = hookRequest(makeCode('D', 's', 'L'), 0, FourCC::True);
    ASSERT_TRUE(noLock->handleLockMessage(1, otherLock));
    Message otherQuery = hookRequest(makeCode('D', 'g', 'L'), 0, 0);
    ASSERT_TRUE(noLock->handleLockMessage(1, otherQuery));
    EXPECT_EQ(otherQuery.word(20), 0u);
    Message grooveLock = hookRequest(makeCode('D', 'g', 'L'), 0, 0);
    EXPECT_FALSE(groove->handleLockMessage(1, grooveLock)); // not a DJ model

    // The V4 AD3's haptic codes reach its wrapped device's jog-wheel control; its calibration codes are not its.
    Message haptic = hookRequest(makeCode('j', 's', 'A'), 1, FourCC::True);
    EXPECT_TRUE(noLock->handleJogMessage(1, haptic));
    Message calibration = hookRequest(makeCode('j', 'g', 'O'), 0, 0);
    EXPECT_FALSE(noLock->handleJogMessage(1, calibration));

    Message screen = hookRequest(makeCode('d', 'g', 'B'), 0, 0);
    EXPECT_FALSE(first->handleDisplayMessage(1, screen)); // no screen interface
    GP::shutdownRegistry();
}

class ModelLEDOutputTest : public QHL2::Testing::SimulatedBusFixture {
protected:
    ModelLEDOutputTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ModelLEDOutputTest() override {
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue())
            lockForAppFlag(model).store(false);
    }
    // A unit on the maker's driver, plugged, and its model arrived on it with its event input bound.
    std::shared_ptr<ControllerBase> arriveOnDriver(const char* className, uint16_t product, const char* serial) {
        m_unit = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, serial, product));
        auto model = makeModelController(className);
        EXPECT_NE(model, nullptr);
        if (!model)
            return nullptr;
        model->setDeviceWait([](std::chrono::milliseconds) {});
        model->connectDeviceCallbacks();
        EXPECT_TRUE(model->onDeviceAdded(m_unit->description().path));
        return model;
    }
    // The vendor commands LED command 12 the unit received, data bytes after the command byte.
    std::vector<std::vector<uint8_t>> ledCommands() const {
        std::vector<std::vector<uint8_t>> commands;
        for (const auto& write : m_unit->hostWrites()) {
            if (write.op == SimulatedRequestOp::IoControl && !write.bytes.empty() && write.bytes[0] == 12)
                commands.emplace_back(write.bytes.begin() + 1, write.bytes.end());
        }
        return commands;
    }

    // A unit on the maker's driver plugged in, and its model, whose start waits take no time.
    std::shared_ptr<ControllerBase> driverModel(const char* className, uint16_t product,
                                                std::shared_ptr<QHL2::Testing::SimulatedDevice>& device) {
        device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current,
                                                  std::string("UNIT") + className, product));
        std::shared_ptr<ControllerBase> model = makeModelController(className);
        if (model)
            model->setDeviceWait([](std::chrono::milliseconds) {});
        return model;
    }
    Testing::ServerEnvironment m_environment;
    std::shared_ptr<Platform::SimulatedDevice> m_unit;
};

TEST_F(ModelLEDOutputTest, AGrooveBoxsLEDBytesReachItsReportsOnceItIsOpen) {
    auto description = QHL2::Testing::hidDevice("MK2LED");
    description.productId = DeviceIds::Product::kBrakkaMK2;
    description.product = "Brakka MK2";
    description.reportDescriptor = {0x75, 8, 0x95}; // no capabilities: reports go out as they are
    auto device = plug(description);
    auto mk2 = makeModelController("BrakkaMK2");
    ASSERT_NE(mk2, nullptr);
    auto* leds = mk2->getLEDsV1();
    leds->setLED(50, 0x80 + 100);
    EXPECT_FALSE(leds->flush(true)); // not open: nothing sent, still dirty
    EXPECT_TRUE(leds->isDirty());
    ASSERT_TRUE(mk2->onDeviceAdded(device->description().path));
    leds->flush(false);
    std::vector<std::vector<uint8_t>> reports;
    for (const auto& write : device->hostWrites()) {
        if (write.op == Platform::SimulatedRequestOp::WriteReport && !write.bytes.empty() && write.bytes[0] >= 0x80 &&
            write.bytes[0] <= 0x82)
            reports.push_back(write.bytes);
    }
    ASSERT_GE(reports.size(), 3u);
    const auto& second = reports[reports.size() - 2];
    ASSERT_EQ(second.size(), 57u);
    EXPECT_EQ(second[0], 0x81);
    EXPECT_EQ(second[1 + 2], 127); // LED 50 at full level (levels 100 and 20: 100 % is the maximum)
    mk2->onDeviceRemoved();
}

// A pedal board's digits travel with its LEDs in vendor command 5.
TEST_F(ModelLEDOutputTest, APedalBoardShowsItsDigitsWithItsLEDs) {
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "TOLVO3",
                                                   DeviceIds::Product::kTolvoDirix3));
    auto tolvo = makeModelController("TolvoControl3");
    ASSERT_NE(tolvo, nullptr);
    ASSERT_TRUE(tolvo->onDeviceAdded(device->description().path));
    auto* digits = tolvo->getLEDDisplay();
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getDigitCount(), 4u);
    EXPECT_TRUE(digits->setDigit(2, 7, 0));
    tolvo->getLEDs()->setLED(8, 1);
    tolvo->getLEDs()->flush(false);
    auto lastCommand5 = [&] {
        std::vector<uint8_t> last;
        for (const auto& write : device->hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::IoControl && !write.bytes.empty() && write.bytes[0] == 5)
                last = write.bytes;
        }
        return last;
    };
    EXPECT_EQ(lastCommand5(), (std::vector<uint8_t>{5, 0, 0, 7, 0, 0, 1, 0, 0}));

    Message word(makeCode('d', 's', 'V'), 32);
    word.setWord(20, 0x0A0B0C0D); // its lowest byte is position 3
    word.setRequestSize(12);
    ASSERT_TRUE(tolvo->handleDisplayMessage(1, word));
    EXPECT_EQ(lastCommand5(), (std::vector<uint8_t>{5, 0x0A, 0x0B, 0x0C, 0x0D, 0, 1, 0, 0}));
    tolvo->refreshOutputs();
    EXPECT_EQ(lastCommand5(), (std::vector<uint8_t>{5, 0x0A, 0, 0, 0, 0, 0, 0, 0}));
    Message other(makeCode('d', 'g', 'B'), 32);
    EXPECT_FALSE(tolvo->handleDisplayMessage(1, other));
    tolvo->onDeviceRemoved();
}

// A Zeffa sends its LEDs with the backlight when it starts, then takes screen data.
TEST_F(ModelLEDOutputTest, AZeffaCarriesItsBacklightAndTakesScreenDataOnceStarted) {
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "ZEFFA1",
                                                   DeviceIds::Product::kZeffa1Controller));
    auto zeffa = makeModelController("Zeffa1Dirix");
    ASSERT_NE(zeffa, nullptr);
    auto frame = [](uint32_t format) {
        Message m(makeCode('d', 's', 'D'), 32 + 32);
        m.setWord(16, format << 28);
        m.setWord(20, 0);
        m.setWord(24, 32u << 16 | 8);
        m.setWord(28, 32);
        m.setRequestSize(20 + 32);
        return m;
    };
    Message early = frame(1);
    ASSERT_TRUE(zeffa->handleDisplayMessage(1, early));
    EXPECT_EQ(early.word(16), 0u); // not started
    ASSERT_TRUE(zeffa->onDeviceAdded(device->description().path));
    auto lastLEDCommand = [&] {
        std::vector<uint8_t> last;
        for (const auto& write : device->hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::IoControl && write.bytes.size() == 33 && write.bytes[0] == 12)
                last = write.bytes;
        }
        return last;
    };
    ASSERT_EQ(lastLEDCommand().size(), 33u);
    EXPECT_EQ(lastLEDCommand()[1 + 30], 63); // the backlight before its setting was read
    zeffa->getLCDDisplay()->setBrightness(0, 20);
    EXPECT_EQ(lastLEDCommand()[1 + 30], 20);
    Message other = frame(0);
    ASSERT_TRUE(zeffa->handleDisplayMessage(1, other));
    EXPECT_EQ(other.word(16), FourCC::True); // another format draws nothing but the screen is started
    Message page = frame(1);
    ASSERT_TRUE(zeffa->handleDisplayMessage(1, page));
    EXPECT_EQ(page.word(16), FourCC::True);
    zeffa->onDeviceRemoved();
    Message late = frame(1);
    ASSERT_TRUE(zeffa->handleDisplayMessage(1, late));
    EXPECT_EQ(late.word(16), 0u);
}

// The first groove box: one backlight for its two screens, LED 57, sent within the power budget; screen data once
// started.
TEST_F(ModelLEDOutputTest, TheFirstGrooveBoxsBacklightIsItsLED57) {
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "MK1SCR",
                                                   DeviceIds::Product::kBrakkaMK1));
    auto mk1 = makeModelController("BrakkaMK1");
    ASSERT_NE(mk1, nullptr);
    EXPECT_EQ(mk1->getLCDDisplay()->getBrightness(0), 92u);
    EXPECT_EQ(mk1->getLEDsV1()->ledByte(57), 92);
    ASSERT_TRUE(mk1->onDeviceAdded(device->description().path));
    mk1->getLCDDisplay()->setBrightness(1, 300);
    std::vector<uint8_t> second;
    for (const auto& write : device->hostWrites()) {
        if (write.op == Platform::SimulatedRequestOp::IoControl && write.bytes.size() == 33 && write.bytes[0] == 12 &&
            write.bytes[1] == 30)
            second = write.bytes;
    }
    ASSERT_EQ(second.size(), 33u);
    EXPECT_EQ(second[2 + 27], 127); // LED 57: 127 x 190 / 127 = 190 mA, within the budget
    Message data(makeCode('d', 's', 'D'), 64);
    data.setWord(16, 1u << 28 | 3); // a screen it does not have
    data.setWord(24, 6u << 16 | 1);
    data.setWord(28, 4);
    data.setRequestSize(24);
    ASSERT_TRUE(mk1->handleDisplayMessage(1, data));
    EXPECT_EQ(data.word(16), FourCC::True);
    mk1->refreshOutputs();
    EXPECT_EQ(mk1->getLEDsV1()->ledByte(57), 127); // kept for the next update
    mk1->onDeviceRemoved();
}

// The Z2's mixer mode reports (feature report 0xF1) the unit received, in order.
std::vector<std::vector<uint8_t>> mixerModeReports(const QHL2::Testing::SimulatedDevice& device) {
    std::vector<std::vector<uint8_t>> reports;
    for (const auto& write : device.hostWrites()) {
        if (write.op == Platform::SimulatedRequestOp::SetFeature && !write.bytes.empty() && write.bytes[0] == 0xF1)
            reports.push_back(write.bytes);
    }
    return reports;
}

// The driver-device requests a unit received, in order: the vendor command byte of each (LEDs 12, screen 8, device
// settings 15, event subscription 0x0B).
std::vector<uint8_t> vendorCommands(const QHL2::Testing::SimulatedDevice& device) {
    std::vector<uint8_t> commands;
    for (const auto& write : device.hostWrites()) {
        if (write.op == Platform::SimulatedRequestOp::IoControl &&
            write.code == QHL2::Testing::DriverCode::kVendorCommand && !write.bytes.empty())
            commands.push_back(write.bytes[0]);
    }
    return commands;
}
// The data bytes of the last device-settings command (vendor command 15).
std::vector<uint8_t> lastDeviceSettings(const QHL2::Testing::SimulatedDevice& device) {
    std::vector<uint8_t> last;
    for (const auto& write : device.hostWrites()) {
        if (write.op == Platform::SimulatedRequestOp::IoControl &&
            write.code == QHL2::Testing::DriverCode::kVendorCommand && !write.bytes.empty() && write.bytes[0] == 15)
            last.assign(write.bytes.begin() + 1, write.bytes.end());
    }
    return last;
}
// Where the first of a command stands in the sequence (its size when it is not there).
size_t firstOf(const std::vector<uint8_t>& commands, uint8_t command) {
    return size_t(std::find(commands.begin(), commands.end(), command) - commands.begin());
}

// The driver-device models start in their own order before they ask for their events: the Zeffa sends its LEDs,
// starts its screen and sends its device settings (the stored touch byte of each knob, then 2 and the pedal flags);
// the pedal boards send their device settings; the first groove box starts its screens.
TEST_F(ModelLEDOutputTest, DriverDeviceModelsSetUpTheUnitBeforeTheyAskForItsEvents) {
    ASSERT_TRUE(GP::registrySetInt("Zeffa 1 Controller TouchSensivity 1", 0, GP::kRegistryScopeMachine));
    ASSERT_TRUE(GP::registrySetInt("Tolvo Dirix 3 Pedal 1 Tip", 0, GP::kRegistryScopeMachine));
    struct Case {
        const char* className;
        uint16_t product;
        std::vector<uint8_t> before; // sent before the subscription, in this order
        std::vector<uint8_t> settings;
    };
    const Case cases[] = {
        // The Zeffa's pedal flags: its two footswitch inputs in switch mode.
        {"Zeffa1Dirix", DeviceIds::Product::kZeffa1Controller, {12, 8, 15}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0x03}},
        {"TolvoControl3", DeviceIds::Product::kTolvoDirix3, {15}, {2, 0x02, 0}},
        {"BrakkaMK1", DeviceIds::Product::kBrakkaMK1, {8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        std::shared_ptr<QHL2::Testing::SimulatedDevice> device;
        auto model = driverModel(c.className, c.product, device);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->onDeviceAdded(device->description().path));
        const auto commands = vendorCommands(*device);
        const size_t subscription = firstOf(commands, 0x0B);
        ASSERT_LT(subscription, commands.size());
        size_t previous = 0;
        for (const uint8_t command : c.before) {
            const size_t at = firstOf(commands, command);
            EXPECT_LT(at, subscription) << int(command);
            EXPECT_GE(at, previous) << int(command);
            previous = at;
        }
        const auto settings = lastDeviceSettings(*device);
        if (c.settings.empty()) {
            EXPECT_TRUE(settings.empty());
        } else {
            ASSERT_EQ(settings.size(), 32u);
            EXPECT_EQ(std::vector<uint8_t>(settings.begin(), settings.begin() + c.settings.size()), c.settings);
        }
        model->onDeviceRemoved();
    }
}

// 'KNTS' gives every knob of a connected Zeffa the new touch byte and sends the device settings with it.
TEST_F(ModelLEDOutputTest, AZeffasTouchSensitivityReachesTheUnit) {
    std::shared_ptr<QHL2::Testing::SimulatedDevice> device;
    auto zeffa = driverModel("Zeffa1Dirix", DeviceIds::Product::kZeffa1Controller, device);
    ASSERT_NE(zeffa, nullptr);
    const uint32_t touch = makeFourCC('K', 'N', 'T', 'S');
    ASSERT_TRUE(zeffa->setValueF(touch, 0.5f)); // closed: kept, nothing sent
    EXPECT_TRUE(lastDeviceSettings(*device).empty());
    ASSERT_TRUE(zeffa->onDeviceAdded(device->description().path));
    ASSERT_EQ(lastDeviceSettings(*device).size(), 32u);
    EXPECT_EQ(lastDeviceSettings(*device)[7], 127); // the last knob too
    ASSERT_TRUE(zeffa->setValueF(touch, 0.75f));
    const auto settings = lastDeviceSettings(*device);
    ASSERT_EQ(settings.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(settings.begin(), settings.begin() + 9),
              (std::vector<uint8_t>{63, 63, 63, 63, 63, 63, 63, 63, 2}));
    zeffa->onDeviceRemoved();
}

// The Z2's mode byte: while an application holds the focus in application mode it carries the user bits that
// 'ULA ', 'ULB ' and 'ULCD' keep; without a focus client it is 0x90 and the cue LEDs follow the cue switches of its
// reports. 'MxAx' is bit 6 of the state byte beside it; an arrival starts again from state 0x40 with nothing sent.
TEST_F(ModelLEDOutputTest, TheMixersModeByteFollowsItsUserBitsFocusAndCueSwitches) {
    auto description = QHL2::Testing::hidDevice("Z2MIXER");
    description.productId = DeviceIds::Product::kSpindraDirixZ2;
    description.reportDescriptor = {0x75, 8, 0x95};
    auto device = plug(description);
    auto devices = std::make_shared<Testing::TestDeviceManager>();
    IPCServer server{devices};
    std::shared_ptr<ControllerBase> z2 = makeModelController("SpindraDirixZ2");
    ASSERT_NE(z2, nullptr);
    z2->setClientManager(&server);
    const std::string path = device->description().path;
    ASSERT_TRUE(z2->onDeviceAdded(path));
    auto modeReports = [&] { return mixerModeReports(*device); };
    auto value = [&](const char(&id)[5]) {
        uint32_t v = 99;
        EXPECT_TRUE(z2->getValueU(makeFourCC(id[0], id[1], id[2], id[3]), v)) << id;
        return v;
    };
    auto set = [&](const char(&id)[5], uint32_t v) {
        EXPECT_TRUE(z2->setValueU(makeFourCC(id[0], id[1], id[2], id[3]), v)) << id;
    };
    EXPECT_EQ(value("MxAx"), 1u);
    set("ULA ", 1);
    set("ULCD", 7); // any value other than 0 sets the bit
    EXPECT_EQ((std::vector<uint32_t>{value("ULA "), value("ULB "), value("ULCD")}), (std::vector<uint32_t>{1, 0, 1}));

    // No focus client: 0x90, and the cue LEDs follow cue A (bit 1 of the switch byte, report byte 9).
    auto* hid = dynamic_cast<HIDController*>(z2.get());
    ASSERT_NE(hid, nullptr);
    HIDReport report(9, 0x01);
    report.buffer()[9] = 0x02;
    hid->decodeInputReport(report, 1);
    z2->getLEDs()->flush(true);
    ASSERT_FALSE(modeReports().empty());
    EXPECT_EQ(modeReports().back(), (std::vector<uint8_t>{0xF1, 0x90, 0x40}));
    EXPECT_EQ(z2->getLEDsV1()->ledByte(128), 228);
    EXPECT_EQ(z2->getLEDsV1()->ledByte(129), 0);

    // An application takes the focus: the refresh sends the user bits.
    ClientProperties properties;
    properties.type = kClientPrimary;
    properties.name = "app";
    server.addInternalClient(z2, properties, std::make_shared<Testing::RecordingConnection>("app"));
    const IPCServer::EntryPointer app = server.clients().back();
    Message take = Testing::request(Codes::ClientMode, {kFocusRequestUser});
    server.handleClientMessage(0, take, app);
    ASSERT_EQ(z2->focusControl().focusClient(), app->clientId);
    EXPECT_EQ(modeReports().back(), (std::vector<uint8_t>{0xF1, 0x95, 0x40}));

    // 'MxAx' sends the mode byte again with the new state byte, also when it did not change.
    const size_t sent = modeReports().size();
    set("MxAx", 0);
    EXPECT_EQ(value("MxAx"), 0u);
    set("MxAx", 0);
    ASSERT_EQ(modeReports().size(), sent + 2);
    EXPECT_EQ(modeReports().back(), (std::vector<uint8_t>{0xF1, 0x95, 0x00}));

    // The application leaves: 0x90 again. The unit leaves and comes back: the device knows nothing, so an update
    // sends 0x90 once more; the values start afresh and both deck modes are on.
    server.removeClient(app);
    EXPECT_EQ(modeReports().back(), (std::vector<uint8_t>{0xF1, 0x90, 0x00}));
    const size_t beforeArrival = modeReports().size();
    z2->onDeviceRemoved();
    ASSERT_TRUE(z2->onDeviceAdded(path));
    EXPECT_EQ((std::vector<uint32_t>{value("MxAx"), value("ULA "), value("ULCD"), value("SpdA"), value("SpDB")}),
              (std::vector<uint32_t>{1, 0, 0, 1, 1}));
    z2->getLEDs()->flush(true);
    EXPECT_GT(modeReports().size(), beforeArrival);
    EXPECT_EQ(modeReports().back(), (std::vector<uint8_t>{0xF1, 0x90, 0x40}));
    z2->onDeviceRemoved();
    z2->setClientManager(nullptr);
}

// The Z2's refresh clears its LEDs and puts its mixer mode back to 0 when another was sent.
TEST_F(ModelLEDOutputTest, TheMixersRefreshResetsItsMode) {
    auto description = QHL2::Testing::hidDevice("Z2MODE");
    description.productId = DeviceIds::Product::kSpindraDirixZ2;
    description.reportDescriptor = {0x75, 8, 0x95};
    auto device = plug(description);
    auto z2 = makeModelController("SpindraDirixZ2");
    ASSERT_NE(z2, nullptr);
    ASSERT_TRUE(z2->onDeviceAdded(device->description().path));
    auto modeReports = [&] { return mixerModeReports(*device); };
    z2->getLEDs()->flush(true);
    ASSERT_FALSE(modeReports().empty());
    EXPECT_EQ(modeReports().back()[1], 0x90); // no application holds the focus
    z2->getLEDsV1()->setLED(3, 100);
    z2->refreshOutputs();
    EXPECT_EQ(z2->getLEDsV1()->ledByte(3), 0);
    EXPECT_EQ(modeReports().back()[1], 0);
    const size_t sent = modeReports().size();
    z2->refreshOutputs(); // nothing changed, the mode is 0 already: nothing is sent
    EXPECT_EQ(modeReports().size(), sent);
    z2->onDeviceRemoved();
}

// The refresh of the HID screen models: the LEDs cleared and sent, then every screen filled black (the groove boxes'
// HID screens as output reports, the colour screens as frames to their bulk interface); while the device is away
// only the store is cleared.
TEST_F(ModelLEDOutputTest, TheRefreshClearsTheLEDsAndFillsEveryScreenBlack) {
    struct Case {
        const char* className;
        uint16_t product;
        uint16_t width, height;
        uint8_t format;
        uint32_t screens;
        bool bulk; // colour screens: frames through a vendor interface of the same serial
    };
    const Case cases[] = {
        {"BrakkaMK2", DeviceIds::Product::kBrakkaMK2, 256, 64, 1, 2, false},
        {"BrakkaQuillMK1", DeviceIds::Product::kBrakkaQuillMK1, 128, 64, 0, 1, false},
        {"SpindraDirixD2", DeviceIds::Product::kSpindraDirixD2, 480, 272, 96, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const std::string serial = std::string("RF") + c.className;
        auto description = QHL2::Testing::hidDevice(serial);
        description.productId = c.product;
        description.reportDescriptor = {0x75, 8, 0x95};
        auto device = plug(description);
        for (uint32_t screen = 0; screen < c.screens; ++screen)
            device->setFeatureReport(QHL2::Testing::settingsReport(screen, c.width, c.height, c.format));
        std::shared_ptr<Platform::SimulatedDevice> bulk;
        if (c.bulk) {
            auto bulkDescription =
                QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::ClassDriver, serial, c.product);
            bulkDescription.interfaceClass = std::string(DeviceIds::DriverGuid::kG27); // its vendor interface
            bulk = plug(bulkDescription);
        }
        auto model = makeModelController(c.className);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->onDeviceAdded(device->description().path));
        model->getLEDsV1()->setLED(3, 228);
        model->getLEDs()->flush(false);
        const size_t before = device->hostWrites().size();
        const size_t framesBefore =
            bulk ? QHL2::Testing::writesOf(*bulk, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData).size()
                 : 0;

        model->refreshOutputs();
        EXPECT_EQ(model->getLEDsV1()->ledByte(3), 0);
        std::vector<uint32_t> pictureReports(c.screens, 0);
        bool ledsSent = false;
        const auto& writes = device->hostWrites();
        for (size_t k = before; k < writes.size(); ++k) {
            const auto& bytes = writes[k].bytes;
            if (writes[k].op != SimulatedRequestOp::WriteReport || bytes.empty())
                continue;
            if (bytes[0] == 0x80)
                ledsSent = ledsSent || bytes[1 + 3] == 0;
            if (bytes[0] >= 0xE0 && bytes[0] < 0xE0 + c.screens) {
                ++pictureReports[bytes[0] - 0xE0];
                for (size_t at = ScreenOutputReport::kPixelsOffset; at < bytes.size(); ++at)
                    ASSERT_TRUE(bytes[at] == kDark || bytes[at] == ScreenOutputReport::kFiller)
                        << "a light pixel at " << at;
            }
        }
        EXPECT_TRUE(ledsSent);
        if (bulk) {
            const auto frames =
                QHL2::Testing::writesOf(*bulk, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData);
            EXPECT_EQ(frames.size() - framesBefore, c.screens);
        } else {
            for (uint32_t screen = 0; screen < c.screens; ++screen)
                EXPECT_GT(pictureReports[screen], 0u) << "screen " << screen;
        }

        model->onDeviceRemoved();
        model->getLEDsV1()->setLED(3, 228);
        const size_t away = device->hostWrites().size();
        model->refreshOutputs();
        EXPECT_EQ(model->getLEDsV1()->ledByte(3), 0);
        EXPECT_EQ(device->hostWrites().size(), away);
    }
}

// The first X1's refresh sends 31 zero bytes, its mode LED dark too though the model is in MIDI mode.
TEST_F(ModelLEDOutputTest, TheFirstX1sRefreshDarkensItsModeLEDToo) {
    auto x1 = arriveOnDriver("SpindraDirixX1MK1", DeviceIds::Product::kSpindraDirixX1MK1, "X1REFR");
    ASSERT_NE(x1, nullptr);
    Testing::RecordingClients clients;
    x1->setClientManager(&clients);
    x1->changeFocus(clients.add(kClientMidi, 1), false);
    ASSERT_EQ(x1->focusControl().mode(), kModeMIDI);
    x1->getLEDsV1()->setLED(4, 228);
    x1->getLEDs()->flush(true);
    ASSERT_EQ(ledCommands().back().size(), 31u);
    ASSERT_GT(ledCommands().back()[30], 0) << "lit in MIDI mode";
    x1->refreshOutputs();
    EXPECT_EQ(ledCommands().back(), std::vector<uint8_t>(31, 0));
    EXPECT_EQ(x1->getLEDsV1()->ledByte(4), 0);
    x1->onDeviceRemoved();
    x1->setClientManager(nullptr);
}

// The first S4 dims some LEDs while its control events say it runs from its power supply (status bit 0), which
// its 'DCIn' value reports too; its other detectors read the same byte and take no change.
TEST_F(ModelLEDOutputTest, TheFirstS4DimsItsLEDsOnMainsPower) {
    auto s4 = arriveOnDriver("SpindraDirixS4MK1", DeviceIds::Product::kSpindraDirixS4MK1, "S4MAIN");
    ASSERT_NE(s4, nullptr);
    auto* leds = s4->getLEDsV1();
    leds->setLED(38, 228); // halved on mains power
    leds->setLED(37, 228); // never dimmed
    auto lastByteOf = [&](uint8_t led) {
        int last = -1;
        for (const auto& frame : ledCommands()) {
            for (size_t pair = 0; pair + 1 < frame.size(); pair += 2) {
                if (frame[pair] == led)
                    last = frame[pair + 1];
            }
        }
        return last;
    };
    leds->flush(true);
    const int full = lastByteOf(38);
    ASSERT_GT(full, 0);
    EXPECT_EQ(lastByteOf(37), full);

    const uint32_t dcIn = makeFourCC('D', 'C', 'I', 'n');
    std::vector<uint8_t> controls(1 + 32, 0);
    controls[0] = 4;        // the control event
    controls[1 + 3] = 0x19; // on mains power, footswitch and microphone detected
    m_unit->queueEvent(controls);
    uint32_t value = 0;
    ASSERT_TRUE(QHL2::Testing::waitUntil([&] { return s4->getValueU(dcIn, value) && value == 1; }));
    leds->flush(true); // nothing stored changed, but what the device must show did
    const auto mainsLevels = leds->computeLevels();
    EXPECT_EQ(lastByteOf(38), Outputs::FirstS4LEDs::deviceByte(*leds, 38, mainsLevels, true));
    EXPECT_LT(lastByteOf(38), full);
    EXPECT_EQ(lastByteOf(37), full);

    struct ValueCase {
        const char* id;
        uint32_t expected;
        bool settable; // answered true (and ignored)
    };
    const ValueCase values[] = {{"DCIn", 1, true},  {"FS  ", 1, true},    {"MIC ", 1, true},   {"PhnA", 0, false},
                                {"PhnB", 0, false}, {"JWLM", 255, false}, {"JWRM", 255, false}};
    for (const ValueCase& v : values) {
        SCOPED_TRACE(v.id);
        const uint32_t id = makeFourCC(v.id[0], v.id[1], v.id[2], v.id[3]);
        ASSERT_TRUE(s4->getValueU(id, value));
        EXPECT_EQ(value, v.expected);
        EXPECT_EQ(s4->setValueU(id, 0), v.settable);
        ASSERT_TRUE(s4->getValueU(id, value));
        EXPECT_EQ(value, v.expected);
    }
    s4->onDeviceRemoved();
}

} // namespace
} // namespace OV::QHL2::SERVER

// The sleep screens of real models on simulated units: the Zeffa's dim backlight travels as LED 30 in the forced
// LED send while its stored level stays, and a groove box that wakes forgets what its pads did before the sleep, so
// the application that takes the focus gets no stale pad event.

#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "ServerTestSupport.h"
#include "conditioning/PadTestSupport.h"

#include "OV/GP/Registry.h"
#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "clients/PadControlImplementation.h"
#include "focus/FocusControl.h"
#include "models/GrooveBoxModels.h"
#include "models/OlderModels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// The settings store of the test, open for as long as the controllers it makes.
struct SettingsScope {
    SettingsScope() {
        GP::setRegistryRoot("Controller Settings");
        GP::registerHardwareLibraryResources();
    }
    ~SettingsScope() { GP::shutdownRegistry(); }
};

// A model with its own clients on the IPC server, as the device manager binds it, and one application that can
// take the focus.
class ModelSleepWake : public QHL2::Testing::SimulatedBusFixture {
protected:
    // Makes the model, gives it its clients and opens it on the unit.
    std::shared_ptr<ControllerBase> bind(const char* model, const QHL2::Testing::SimulatedDeviceDescription& unit) {
        m_device = plug(unit);
        std::shared_ptr<ControllerBase> controller = makeModelController(model);
        EXPECT_NE(controller, nullptr);
        if (controller == nullptr)
            return nullptr;
        controller->setDeviceWait([](std::chrono::milliseconds) {});
        controller->setClientManager(&m_server);
        controller->createInternalClients(controller);
        EXPECT_TRUE(controller->onDeviceAdded(m_device->description().path));
        return controller;
    }
    uint32_t serialOfType(uint32_t type) {
        for (const IPCServer::EntryPointer& entry : m_server.clients())
            if (entry->properties.type == type)
                return entry->properties.serial;
        return 0;
    }
    // An application of the device; returns its client number.
    uint32_t addApplication(const std::shared_ptr<ControllerBase>& controller) {
        ClientProperties properties;
        properties.owner = makeFourCC('A', 'p', 'p', '1');
        properties.type = kClientPrimary;
        properties.name = "application";
        m_server.addInternalClient(controller, properties, m_application);
        return serialOfType(kClientPrimary);
    }

    Testing::ServerEnvironment m_environment;
    SettingsScope m_settings;
    std::shared_ptr<Testing::TestDeviceManager> m_devices = std::make_shared<Testing::TestDeviceManager>();
    IPCServer m_server{m_devices};
    std::shared_ptr<Testing::RecordingConnection> m_application =
        std::make_shared<Testing::RecordingConnection>("application");
    std::shared_ptr<QHL2::Testing::SimulatedDevice> m_device;
};

// The Zeffa's LED commands (vendor command 12: the command byte and the 32 LED bytes), oldest first.
std::vector<std::vector<uint8_t>> zeffaLEDCommands(const QHL2::Testing::SimulatedDevice& device) {
    std::vector<std::vector<uint8_t>> commands;
    for (const auto& write : device.hostWrites())
        if (write.op == Platform::SimulatedRequestOp::IoControl && write.bytes.size() == 33 && write.bytes[0] == 12)
            commands.push_back(write.bytes);
    return commands;
}

TEST_F(ModelSleepWake, AZeffaSendsItsDimBacklightAsLED30AndKeepsItsOwnLevel) {
    const std::shared_ptr<ControllerBase> controller =
        bind("Zeffa1Dirix", QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "ZEFSLP",
                                                        DeviceIds::Product::kZeffa1Controller));
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientSleep) << "no application: asleep";
    // The LEDs as the sleep screen sent them: every one dark, the backlight at 2.
    std::vector<uint8_t> asleep(33, 0);
    asleep[0] = 12;
    asleep[1 + 30] = 2;
    EXPECT_EQ(zeffaLEDCommands(*m_device).back(), asleep);
    EXPECT_EQ(controller->getLCDDisplay()->getBrightness(0), 63u) << "the stored level is put back";

    // A new level while asleep is kept and sent as it is; the next sleep send dims it again.
    controller->getLCDDisplay()->setBrightness(0, 40);
    EXPECT_EQ(zeffaLEDCommands(*m_device).back()[1 + 30], 40);
    const uint32_t sleepSerial = serialOfType(kClientSleep);
    const uint32_t application = addApplication(controller);
    controller->focusClientMatching(application, true);
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientPrimary);
    EXPECT_EQ(zeffaLEDCommands(*m_device).back()[1 + 30], 40) << "awake: the LEDs are sent with the stored level";
    const size_t sent = zeffaLEDCommands(*m_device).size();
    controller->focusClientMatching(sleepSerial, true);
    const auto commands = zeffaLEDCommands(*m_device);
    ASSERT_GT(commands.size(), sent);
    EXPECT_EQ(commands[sent], asleep) << "asleep again";
    EXPECT_EQ(controller->getLCDDisplay()->getBrightness(0), 40u);
    controller->onDeviceRemoved();
    controller->setClientManager(nullptr);
}

// The in-service clients are named by their codes in the focus value '@Cln': an application reads which of them
// has the focus and selects each by its code, and still selects another application by its serial.
TEST_F(ModelSleepWake, TheServiceClientsAreReadAndSelectedByTheirCodes) {
    const std::shared_ptr<ControllerBase> controller =
        bind("Zeffa1Dirix", QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "ZEFCLN",
                                                        DeviceIds::Product::kZeffa1Controller));
    ASSERT_NE(controller, nullptr);
    const uint32_t application = addApplication(controller);
    const auto focusNumber = [&] {
        Message request(Codes::GetValueU);
        request.setRequestSize(WordFrame::kSubjectSize);
        request.setWord(WordFrame::kSubjectOffset, FourCC::AtClients);
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        EXPECT_TRUE(m_application->deliver(request));
        return request.word(WordFrame::kValueOffset);
    };
    const auto select = [&](uint32_t number) {
        Message request(Codes::SetValueU);
        request.setRequestSize(WordFrame::kSubjectValueSize);
        request.setReply(WordFrame::kSubjectOffset, 0);
        request.setWord(WordFrame::kSubjectOffset, FourCC::AtClients);
        request.setWord(WordFrame::kValueOffset, number);
        EXPECT_TRUE(m_application->deliver(request));
    };
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientSleep);
    EXPECT_EQ(focusNumber(), makeFourCC('S', 'l', 'p', 'H'));

    const struct {
        uint32_t number;
        uint32_t type;
    } selections[] = {{makeFourCC('M', 'a', 'p', 'H'), kClientServiceMapping},
                      {makeFourCC('I', 'n', 's', 't'), kClientInstance},
                      {application, kClientPrimary},
                      {makeFourCC('S', 'l', 'p', 'H'), kClientSleep}};
    for (const auto& selection : selections) {
        select(selection.number);
        EXPECT_EQ(controller->focusControl().focusClientType(), selection.type) << std::hex << selection.number;
        EXPECT_EQ(focusNumber(), selection.number);
    }
    std::set<uint64_t> ids;
    for (const IPCServer::EntryPointer& entry : m_server.clients())
        ids.insert(entry->clientId);
    EXPECT_EQ(ids.size(), m_server.clients().size()) << "every client keeps an id of its own";
    controller->onDeviceRemoved();
    controller->setClientManager(nullptr);
}

// A groove box and its application. A pad the application struck hard is still undecided when the device falls
// asleep, and is held softly while it sleeps. When the application takes the focus back, the pad is reported as
// it is now: a strike measured after the wake, never the hard strike from before the sleep.
struct PadWakeCase {
    const char* model;
    bool hid;
};

void PrintTo(const PadWakeCase& c, std::ostream* os) {
    *os << c.model;
}

class GrooveBoxWake : public ModelSleepWake, public testing::WithParamInterface<PadWakeCase> {};

TEST_P(GrooveBoxWake, APadHeldAcrossTheSleepIsReportedAsItIsNow) {
    const PadWakeCase& c = GetParam();
    QHL2::Testing::SimulatedDeviceDescription unit;
    if (c.hid) {
        unit = QHL2::Testing::hidDevice("PADWAKE");
        unit.productId = DeviceIds::Product::kBrakkaMK2;
        unit.product = "Brakka MK2";
        unit.reportDescriptor = {0x75, 8, 0x95};
    } else {
        unit = QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "PADWAKE",
                                           DeviceIds::Product::kBrakkaMK1);
    }
    const std::shared_ptr<ControllerBase> controller = bind(c.model, unit);
    ASSERT_NE(controller, nullptr);
    PadControlImplementation* pads = nullptr;
    if (auto* hid = dynamic_cast<BrakkaHIDController*>(controller.get()))
        pads = &hid->padControl();
    else if (auto* mk1 = dynamic_cast<BrakkaMK1*>(controller.get()))
        pads = &mk1->padControl();
    ASSERT_NE(pads, nullptr);
    const uint32_t sleepSerial = serialOfType(kClientSleep);
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientSleep) << "no application: asleep";
    const uint32_t application = addApplication(controller);
    controller->focusClientMatching(application, true);
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientPrimary);

    // The pad events the application received, in order.
    const auto padEvents = [&] {
        std::vector<PadEvent> events;
        for (const Message& message : m_application->sent()) {
            if (message.code() != Codes::PadEvents)
                continue;
            const size_t count = EventFrame::usableCount(message, EventFrame::kPadEntrySize);
            for (size_t i = 0; i < count; ++i) {
                PadEvent event;
                std::memcpy(&event, message.data() + EventFrame::kEntriesOffset + i * EventFrame::kPadEntrySize,
                            sizeof event);
                events.push_back(event);
            }
        }
        return events;
    };
    // Pad 3 struck at 4000 in frames 0 and 1, then held at 1200; the frames come two a call, on the test's thread
    // in place of the device's input thread.
    const PadScript pad = [](int frame) {
        std::array<uint16_t, PadDetector::kPadCount> readings{};
        readings[3] = frame < 2 ? 4000 : 1200;
        return readings;
    };
    int call = 0;
    const auto feed = [&](int calls) {
        for (const int end = call + calls; call < end; ++call)
            pads->processPadData(callWords(pad, call), 0);
    };
    feed(1);
    ASSERT_TRUE(padEvents().empty()) << "the strike is still undecided";
    controller->focusClientMatching(sleepSerial, true);
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientSleep);
    feed(100); // asleep: nothing of it is looked at
    EXPECT_TRUE(padEvents().empty());
    controller->focusClientMatching(application, true);
    ASSERT_EQ(controller->focusControl().focusClientType(), kClientPrimary);
    feed(40);

    const std::vector<PadEvent> events = padEvents();
    ASSERT_FALSE(events.empty()) << "the held pad is reported after the wake";
    EXPECT_EQ(events.front().pad, 3u);
    EXPECT_EQ(events.front().kind, PadEventKind::HitOn);
    EXPECT_LT(events.front().value, 0.3f) << "the soft hold's velocity, not the hard strike's from before the sleep";
    controller->onDeviceRemoved();
    controller->setClientManager(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Models, GrooveBoxWake,
                         testing::Values(PadWakeCase{"BrakkaMK2", true}, PadWakeCase{"BrakkaMK1", false}),
                         [](const testing::TestParamInfo<PadWakeCase>& info) { return std::string(info.param.model); });

} // namespace
} // namespace OV::QHL2::SERVER

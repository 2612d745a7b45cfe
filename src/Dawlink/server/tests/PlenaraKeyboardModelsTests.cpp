// The agent's keyboard server models: their names and MIDI ports, the V-OZ2 report writers, the device-mode
// forward and the machine settings of the proxy, the focus rules on an A keyboard, and the first generation's own
// buttons on the agent's device of it.

#include "OV/HWS2/PlenaraKeyboardModels.h"

#include "OV/HWS2/PlenaraDeviceManager.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include "OV/Dawlink/AgentDirixMK1.h"
#include "OV/Dawlink/PlenaraKeyboards.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/models/DeviceButtons.h"
#include "OV/QHL2/SERVER/models/KeyboardModels.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/RecordingClients.h"
#include "OV/TestSupport/SettingsTestFolder.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <mutex>
#include <numeric>

namespace OV::QHL2::SERVER {
namespace {

namespace Product = DeviceIds::Product;
using Testing::RecordingClients;

// A device that keeps the output reports and device modes it is handed.
class RecordingDevice : public ControllerDevice {
public:
    RecordingDevice() : ControllerDevice(ControllerDimensions{21, 37, 1, 8, 2, 1, 0, 0}, HandlerMap{}) {}
    bool writeOutputReport(const HIDReport& report) override {
        reports.emplace_back(report.buffer(), report.buffer() + report.bufferSize());
        return true;
    }
    bool setDeviceMode(uint32_t mode) override {
        modes.push_back(mode);
        return true;
    }
    std::vector<std::vector<uint8_t>> reports;
    std::vector<uint32_t> modes;
};

// A model whose MIDI sends are kept and which can be taken as open without a unit.
template <class Model> class Observed : public Model {
public:
    using Model::Model;
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) override {
        midi.emplace_back(port, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return true;
    }
    void takeAsOpen() { this->setDevicePresent(true); }
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> midi;
};

Message midiRequest(uint32_t word) {
    Message message(Codes::Midi, MidiFrame::kWordsOffset + 4);
    message.setWord(MidiFrame::kCountOffset, 1);
    message.setWord(MidiFrame::kWordsOffset, word);
    message.setRequestSize(uint32_t(RecordFrame::requestSizeTo(MidiFrame::kWordsOffset + 4)));
    message.setReply(0, 0);
    return message;
}

TEST(PlenaraKeyboardModelsTest, NamesAndMIDIPortsAndWhatAClientsMIDIReaches) {
    struct Row {
        std::function<std::shared_ptr<ControllerDeviceProxy>()> make;
        const char* name;
        uint32_t ports;
    };
    const Row rows[] = {
        {[] { return std::make_shared<Observed<PlenaraDirixA>>(); }, "Plenara Dirix A", 0},
        {[] { return std::make_shared<Observed<PlenaraDirixM>>(); }, "Plenara Dirix M", 0},
        {[] { return std::make_shared<Observed<PlenaraDirixMK2>>(); }, "Plenara Dirix MK2", 0},
        {[] { return std::make_shared<Observed<PlenaraDirixMK1>>(Plenara::DirixMK1::makeAgentDevice()); },
         "Plenara Dirix", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto model = row.make();
        EXPECT_EQ(model->name(), row.name);
        EXPECT_EQ(model->midiInputPortCount(), row.ports);
        EXPECT_EQ(model->midiOutputPortCount(), row.ports);
        // 'MS' to an open keyboard: acknowledged by all, sent only by the one with MIDI ports of its own.
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>>* sent = nullptr;
        if (auto* a = dynamic_cast<Observed<PlenaraDirixA>*>(model.get())) {
            a->takeAsOpen();
            sent = &a->midi;
        } else if (auto* m = dynamic_cast<Observed<PlenaraDirixM>*>(model.get())) {
            m->takeAsOpen();
            sent = &m->midi;
        } else if (auto* mk2 = dynamic_cast<Observed<PlenaraDirixMK2>*>(model.get())) {
            mk2->takeAsOpen();
            sent = &mk2->midi;
        } else if (auto* mk1 = dynamic_cast<Observed<PlenaraDirixMK1>*>(model.get())) {
            mk1->takeAsOpen();
            sent = &mk1->midi;
        }
        ASSERT_NE(sent, nullptr);
        Message note = midiRequest(0x007F3C90);
        EXPECT_TRUE(model->handleClientMessage(0x1001, note));
        EXPECT_EQ(sent->size(), row.ports == 0 ? 0u : 1u);
    }
    const auto mk1 = std::make_shared<PlenaraDirixMK1>(Plenara::DirixMK1::makeAgentDevice());
    EXPECT_EQ(mk1->getLEDsV1()->rounding(), Interfaces::LEDsV1::Rounding::HalvesToEven);
}

TEST(PlenaraKeyboardModelsTest, TheVOZ2WritersSendTheIdAndExactlyTheGivenBytesEveryTime) {
    auto device = std::make_shared<RecordingDevice>();
    PlenaraDirixMK2 model(device);
    std::array<uint8_t, 203> bytes{};
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    model.writeReportA0(std::span<const uint8_t, 2>(bytes.data(), 2));
    model.writeReportA0(std::span<const uint8_t, 2>(bytes.data(), 2));
    model.writeReportA1(std::span<const uint8_t, 203>(bytes.data(), 203));
    model.writeReportA2(std::span<const uint8_t, 44>(bytes.data(), 44));
    model.writeReportA3(std::span<const uint8_t, 72>(bytes.data(), 72));
    model.writeReportA4(std::span<const uint8_t, 128>(bytes.data(), 128));
    model.writeReportAF(std::span<const uint8_t, 2>(bytes.data(), 2));

    const std::pair<uint8_t, size_t> expected[] = {{0xA0, 2},  {0xA0, 2},   {0xA1, 203}, {0xA2, 44},
                                                   {0xA3, 72}, {0xA4, 128}, {0xAF, 2}};
    ASSERT_EQ(device->reports.size(), std::size(expected)) << "two equal writes are both sent";
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& report = device->reports[i];
        ASSERT_EQ(report.size(), 1 + expected[i].second) << i;
        EXPECT_EQ(report[0], expected[i].first);
        EXPECT_TRUE(std::equal(report.begin() + 1, report.end(), bytes.begin())) << i;
    }
    EXPECT_EQ(device->reports[5].size(), 129u);
}

TEST(PlenaraKeyboardModelsTest, TheModeGoesToTheDeviceAsGivenAndTheControllersModeStays) {
    auto device = std::make_shared<RecordingDevice>();
    PlenaraDirixA model(device);
    EXPECT_TRUE(model.applyModeToDevice(kModeMIDI));
    EXPECT_TRUE(model.applyModeToDevice(kModeApp));
    EXPECT_EQ(device->modes, (std::vector<uint32_t>{kModeMIDI, kModeApp}));
    EXPECT_EQ(model.focusControl().mode(), kModeApp);
}

TEST(PlenaraKeyboardModelsTest, MachineSettingsKeepTheDefaultWhenMissingAndReadBackWhatWasWritten) {
    Platform::Testing::SettingsTestFolder settings;
    GP::setRegistryRoot("Dawlink");
    int32_t value = 7;
    EXPECT_FALSE(ControllerDeviceProxy::readMachineSettingInt("AccessibilityEnabled", value));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(ControllerDeviceProxy::writeMachineSettingInt("AccessibilityEnabled", 1));
    value = 0;
    EXPECT_TRUE(ControllerDeviceProxy::readMachineSettingInt("AccessibilityEnabled", value));
    EXPECT_EQ(value, 1);
    int32_t user = 0;
    EXPECT_FALSE(GP::registryGetInt("AccessibilityEnabled", 0, user, GP::kRegistryScopeUser)) << "machine scope";

    // Without the right to write the machine settings the write answers false and the value stays.
    {
        std::lock_guard lock(GP::DETAIL::registryMutex());
        GP::DETAIL::getRegistryImpl()->setMachineReadOnly(true);
    }
    EXPECT_FALSE(ControllerDeviceProxy::writeMachineSettingInt("AccessibilityEnabled", 0));
    EXPECT_TRUE(ControllerDeviceProxy::readMachineSettingInt("AccessibilityEnabled", value));
    EXPECT_EQ(value, 1);
    GP::shutdownRegistry();
}

// The focus rules as the agent's A keyboard follows them, with the client table in focus order.
class AKeyboardFocusTest : public ::testing::Test {
protected:
    AKeyboardFocusTest() { m_model->setClientManager(&m_clients); }
    ~AKeyboardFocusTest() override { m_model->setClientManager(nullptr); }

    std::vector<uint64_t> buttonMessagesTo() {
        std::vector<uint64_t> to;
        for (const auto& [onlyId, message] : m_clients.takeMessages()) {
            if (message.code() == Codes::ButtonEvents) {
                to.push_back(onlyId);
            }
        }
        return to;
    }
    void pressButton(uint32_t button) {
        const std::pair<uint32_t, bool> entries[] = {{button, true}};
        Message event = ButtonEventList::make(0, entries);
        m_model->handleButtons(event);
    }

    std::shared_ptr<PlenaraDirixA> m_model = std::make_shared<PlenaraDirixA>();
    RecordingClients m_clients;
};

TEST_F(AKeyboardFocusTest, ASleepClientAloneDropsEveryEventAndAnApplicationClientGetsThem) {
    const uint64_t sleep = m_clients.add(kClientSleep, 1);
    m_model->changeFocus(sleep, false);
    pressButton(3);
    EXPECT_TRUE(buttonMessagesTo().empty());
    const uint64_t app = m_clients.add(kClientPrimary, 2);
    m_model->changeFocus(app, false);
    pressButton(3);
    EXPECT_EQ(buttonMessagesTo(), std::vector<uint64_t>{app});
}

TEST_F(AKeyboardFocusTest, WithoutAnApplicationClientTheFocusFallsBackToTheLaterMIDIClientOrTheMappingClient) {
    const uint64_t mapping = m_clients.add(makeFourCC('S', 'M', 'a', 'p'), 1);
    m_model->applyMode(kModeApp, true);
    EXPECT_EQ(m_model->focusControl().focusClient(), mapping);
    EXPECT_EQ(m_model->focusControl().mode(), kModeMIDI);

    m_clients.add(kClientMidi, 2);
    const uint64_t laterMidi = m_clients.add(kClientMidi, 3);
    m_model->changeFocus(0, false);
    m_model->applyMode(kModeApp, true);
    EXPECT_EQ(m_model->focusControl().focusClient(), laterMidi) << "the later MIDI client before the mapping client";
}

TEST_F(AKeyboardFocusTest, InstanceModeReturnsToTheModeBeforeIt) {
    const uint64_t midi = m_clients.add(kClientMidi, 1);
    const uint64_t instance = m_clients.add(kClientInstance, 2);
    m_model->changeFocus(midi, false);
    m_model->changeFocus(instance, false);
    EXPECT_EQ(m_model->focusControl().mode(), kModeInstance);
    m_model->focusControl().switchMode();
    EXPECT_EQ(m_model->focusControl().mode(), kModeMIDI) << "the saved mode, not 'APP '";
}

TEST_F(AKeyboardFocusTest, AnInactiveTransportClientSetsNoLEDAndTheFocusClientSetsThem) {
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    const uint64_t transport = m_clients.add(kClientMidi, 2);
    m_model->changeFocus(app, false);
    m_model->focusControl().setTransportClient(transport);
    Interfaces::LEDs& store = *m_model->getLEDs();
    const uint8_t before = store.ledByte(0);
    Message leds(Codes::LEDUpdate, LEDFrame::kBytesOffset + 21);
    leds.setWord(LEDFrame::kCountOffset, 21);
    for (size_t i = 0; i < 21; ++i) {
        leds.setByte(LEDFrame::kBytesOffset + i, uint8_t(before + 1));
    }
    leds.setRequestSize(uint32_t(RecordFrame::requestSizeTo(LEDFrame::kBytesOffset + 21)));
    leds.setReply(0, 0);
    m_model->handleClientMessage(transport, leds);
    EXPECT_EQ(store.ledByte(0), before) << "the transport is not active";
    m_model->handleClientMessage(app, leds);
    EXPECT_EQ(store.ledByte(0), uint8_t(before + 1)) << "the focus client sets them";
}

// An in-process client of a device, which counts the button events it is given.
class ButtonCounter : public InternalClient {
public:
    ButtonCounter(uint32_t type, std::string name)
        : InternalClient(makeFourCC('T', 'e', 's', 't'), 0, std::move(name)) {
        m_properties.type = type;
    }
    void handleMessage(Message& message) override {
        if (message.code() == Codes::ButtonEvents) {
            ++buttons;
        }
    }
    std::atomic<int> buttons{0};
};

TEST(AKeyboardInProcessClientsTest, ReleasingTheFocusHandsItToTheNextFittingClientInOrder) {
    IPCServer server(std::make_shared<HWS2::PlenaraDeviceManager>());
    const auto model = std::make_shared<PlenaraDirixA>();
    model->setClientManager(&server);
    const auto first = std::make_shared<ButtonCounter>(kClientPrimary, "first");
    const auto second = std::make_shared<ButtonCounter>(kClientPrimary, "second");
    model->addInternalClient(model, first, 0);
    model->addInternalClient(model, second, 0);
    model->applyMode(kModeApp, true);
    const auto press = [&] {
        const std::pair<uint32_t, bool> entries[] = {{3, true}};
        Message event = ButtonEventList::make(0, entries);
        model->handleButtons(event);
    };
    press();
    ASSERT_EQ(first->buttons.load() + second->buttons.load(), 1) << "one of them has the focus";
    const bool firstHadIt = first->buttons.load() == 1;
    const uint64_t focused = model->focusControl().focusClient();

    Message release(makeCode('C', '-'), Message::kPayloadOffset);
    release.setRequestSize(4);
    release.setReply(0, 0);
    model->handleClientMessage(focused, release);
    EXPECT_NE(model->focusControl().focusClient(), focused);
    press();
    EXPECT_EQ((firstHadIt ? second : first)->buttons.load(), 1) << "the other application has it now";
    EXPECT_EQ((firstHadIt ? first : second)->buttons.load(), 1);
    server.removeClientsOfDevice(model.get());
    model->setClientManager(nullptr);
}

// The first generation's buttons on the agent's device of it, plugged as a simulated keyboard.
class AgentDirixMK1ButtonsTest : public QHL2::Testing::ModelFixture {
protected:
    AgentDirixMK1ButtonsTest() {
        GP::setRegistryRoot("Dawlink");
        m_model->setClientManager(&m_clients);
        m_app = m_clients.add(kClientPrimary, 1);
        m_transport = m_clients.add(kClientMidi, 2);
        m_model->changeFocus(m_app, false);
        const auto descriptor = QHL2::Testing::descriptorOf({{QHL2::Testing::ReportKind::Input, 1, 37},
                                                             {QHL2::Testing::ReportKind::Output, 0xA0, 2},
                                                             {QHL2::Testing::ReportKind::Output, 0xF4, 2},
                                                             {QHL2::Testing::ReportKind::Feature, 0xD0, 32}});
        m_unit = plugModel(QHL2::Testing::modelDevice(Product::kPlenaraDirixS61MK1, descriptor, "KB-AGENT"));
        m_model->onDeviceAdded(m_unit->description().path);
    }
    ~AgentDirixMK1ButtonsTest() override {
        if (m_model->isDevicePresent()) {
            m_model->onDeviceRemoved();
        }
        m_model->setClientManager(nullptr);
        GP::shutdownRegistry();
    }
    void buttons(std::initializer_list<std::pair<uint32_t, bool>> entries) {
        Message event = ButtonEventList::make(0, std::vector<std::pair<uint32_t, bool>>(entries));
        m_model->handleButtons(event);
    }
    // The buttons of each 'sN' sent, with the client it went to.
    std::vector<std::pair<uint64_t, std::vector<uint32_t>>> buttonMessages() {
        std::vector<std::pair<uint64_t, std::vector<uint32_t>>> result;
        for (auto& [onlyId, message] : m_clients.takeMessages()) {
            if (message.code() != Codes::ButtonEvents) {
                continue;
            }
            ButtonEventList events(message);
            std::vector<uint32_t> indexes;
            for (size_t i = 0; i < events.count(); ++i) {
                indexes.push_back(events.index(i));
            }
            result.emplace_back(onlyId, indexes);
        }
        return result;
    }

    Platform::Testing::SettingsTestFolder m_settings;
    std::shared_ptr<Observed<PlenaraDirixMK1>> m_model =
        std::make_shared<Observed<PlenaraDirixMK1>>(Plenara::DirixMK1::makeAgentDevice());
    RecordingClients m_clients;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> m_unit;
    uint64_t m_app = 0;
    uint64_t m_transport = 0;
};

TEST_F(AgentDirixMK1ButtonsTest, LEDLevelsAboveAHundredAreStoredAsAHundred) {
    const uint32_t dim = makeFourCC('L', 'E', 'D', '0');
    EXPECT_TRUE(m_model->setValueU(dim, 250));
    uint32_t level = 0;
    EXPECT_TRUE(m_model->getValueU(dim, level));
    EXPECT_EQ(level, 100u);
}

TEST_F(AgentDirixMK1ButtonsTest, TransportNoteButtonsPlayTheirNotesOnPortOneAndLeaveTheFocusClientsMessage) {
    ASSERT_TRUE(m_model->isDevicePresent());
    m_clients.takeMessages();
    buttons({{8, true}, {3, true}, {19, false}});
    ASSERT_EQ(m_model->midi.size(), 1u) << "the notes go together";
    EXPECT_EQ(m_model->midi[0].first, 1u);
    // One packet: the selector, the byte count, then the MIDI bytes.
    EXPECT_EQ(m_model->midi[0].second, (std::vector<uint8_t>{0, 6, 0x90, 0x5D, 0x7F, 0x90, 0x56, 0x00}));
    EXPECT_EQ(buttonMessages(), (std::vector<std::pair<uint64_t, std::vector<uint32_t>>>{{m_app, {3}}}));
}

TEST_F(AgentDirixMK1ButtonsTest, TransportButtonsGoToTheTransportClientAndTheModeCombinationSwitches) {
    m_clients.takeMessages();
    buttons({{11, true}, {15, true}});
    EXPECT_TRUE(buttonMessages().empty()) << "taken out, and no transport client to hear them";
    m_model->focusControl().setTransportClient(m_transport);
    buttons({{11, true}, {4, true}, {15, false}});
    EXPECT_EQ(buttonMessages(),
              (std::vector<std::pair<uint64_t, std::vector<uint32_t>>>{{m_transport, {11, 15}}, {m_app, {4}}}));

    buttons({{16, true}});
    EXPECT_EQ(buttonMessages().size(), 1u) << "16 alone is an ordinary button";
    buttons({{5, true}});
    EXPECT_TRUE(buttonMessages().empty()) << "5 while 16 is held switches the mode and is taken out";
    EXPECT_EQ(m_model->focusControl().mode(), kModeMIDI);
}

} // namespace
} // namespace OV::QHL2::SERVER

// The first keyboard generation's message hooks through its client dispatch, against a simulated keyboard: the
// settings report only in MIDI mode, the keybed curve and touch strip only in application mode and only with
// their exact payloads, the pedal commands by the client's word, the editor's template save.

#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/RecordingClients.h"
#include "ServerTestSupport.h"
#include "focus/FocusControl.h"
#include "models/KeyboardModels.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/Connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Testing::request;
namespace Product = DeviceIds::Product;

// A client table that also holds the in-service clients' connections (and with them the clients).
class RecordingClientsHoldingConnections : public Testing::RecordingClients {
public:
    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>& connection) override {
        connections.push_back(connection);
    }
    std::vector<std::shared_ptr<Connection>> connections;
};

class KeyboardHooksTest : public QHL2::Testing::ModelFixture {
protected:
    KeyboardHooksTest() {
        GP::setRegistryRoot("Controller Settings");
        m_controller = makeModelController("PlenaraDirixMK1");
        m_keyboard = dynamic_cast<PlenaraDirixMK1*>(m_controller.get());
        m_controller->setClientManager(&m_clients);
        m_controller->createInternalClients(m_controller);
        m_app = m_clients.add(kClientPrimary, 1);
        m_midi = m_clients.add(kClientMidi, 2);
        m_controller->changeFocus(m_app, false);
    }
    ~KeyboardHooksTest() override {
        if (m_controller->isDevicePresent())
            m_controller->onDeviceRemoved();
        for (const auto& connection : m_clients.connections)
            connection->close();
        m_controller->setClientManager(nullptr);
        GP::shutdownRegistry();
    }

    void plugKeyboard() {
        const auto descriptor = QHL2::Testing::descriptorOf({{QHL2::Testing::ReportKind::Input, 1, 37},
                                                             {QHL2::Testing::ReportKind::Output, 0xA0, 2},
                                                             {QHL2::Testing::ReportKind::Output, 0xA3, 52},
                                                             {QHL2::Testing::ReportKind::Output, 0xA4, 128},
                                                             {QHL2::Testing::ReportKind::Output, 0xA6, 76},
                                                             {QHL2::Testing::ReportKind::Output, 0xF4, 2},
                                                             {QHL2::Testing::ReportKind::Feature, 0xD0, 32},
                                                             {QHL2::Testing::ReportKind::Feature, 0xF4, 2}});
        m_device = plugModel(QHL2::Testing::modelDevice(Product::kPlenaraDirixS49MK1, descriptor, "KB-HOOKS"));
        ASSERT_TRUE(m_controller->onDeviceAdded(m_device->description().path));
    }
    bool send(uint64_t client, Message& message) { return m_controller->handleClientMessage(client, message); }
    size_t outputCount(int id) const { return outputs(*m_device, id).size(); }
    // The touch-strip configuration: report 0xA3 below firmware 48, 0xA6 from 48 on.
    size_t stripReports() const { return outputCount(0xA3) + outputCount(0xA6); }

    RecordingClientsHoldingConnections m_clients;
    std::shared_ptr<ControllerBase> m_controller;
    PlenaraDirixMK1* m_keyboard = nullptr;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> m_device;
    uint64_t m_app = 0;
    uint64_t m_midi = 0;
};

// 'MsD' writes the settings report (0x30, 0) only in MIDI mode and answers whether it did.
TEST_F(KeyboardHooksTest, TheSettingsReportGoesOutOnlyInMIDIMode) {
    ASSERT_NE(m_keyboard, nullptr);
    Message offline = request(makeCode('M', 's', 'D'));
    ASSERT_TRUE(send(m_app, offline));
    EXPECT_EQ(offline.word(16), 0u);

    plugKeyboard();
    ASSERT_EQ(m_controller->focusControl().mode(), kModeApp);
    Message inApp = request(makeCode('M', 's', 'D'));
    ASSERT_TRUE(send(m_app, inApp));
    EXPECT_EQ(inApp.word(16), 0u);
    EXPECT_TRUE(features(*m_device).empty());

    Message toMidi = request(Codes::DeviceMode, {0, kModeMIDI});
    ASSERT_TRUE(send(m_app, toMidi));
    ASSERT_EQ(m_controller->focusControl().mode(), kModeMIDI);
    ASSERT_EQ(m_controller->focusControl().focusClient(), m_midi);
    Message inMidi = request(makeCode('M', 's', 'D'));
    ASSERT_TRUE(send(m_midi, inMidi));
    EXPECT_EQ(inMidi.word(16), FourCC::True);
    std::vector<std::vector<uint8_t>> settings;
    for (const auto& report : features(*m_device))
        if (report[0] == 0xF4)
            settings.push_back(QHL2::Testing::prefix(report, 3));
    EXPECT_EQ(settings, (std::vector<std::vector<uint8_t>>{{0xF4, 0x30, 0x00}}));
}

// The keybed curve and the touch strip reach the keyboard only in application mode, the touch strip only with
// request size 56 and count 40.
TEST_F(KeyboardHooksTest, ApplicationModeConfigurationNeedsItsModeAndItsExactPayload) {
    plugKeyboard();
    const size_t zonesBefore = outputCount(0xA4);
    Message curve = request(makeCode('k', 's', 'V'), {3});
    ASSERT_TRUE(send(m_app, curve));
    EXPECT_EQ(outputCount(0xA4), zonesBefore + 1);

    auto touchstrip = [](uint32_t requestSize, uint32_t count) {
        Message m(makeCode('t', 's', 'C'), 28 + 40);
        m.setWord(24, count);
        for (size_t i = 0; i < 40; ++i)
            m.setByte(28 + i, uint8_t(i + 1));
        m.setRequestSize(requestSize);
        m.setReply(0, 0);
        return m;
    };
    const size_t stripsBefore = stripReports();
    Message shortStrip = touchstrip(52, 40);
    ASSERT_TRUE(send(m_app, shortStrip));
    Message wrongCount = touchstrip(56, 36);
    ASSERT_TRUE(send(m_app, wrongCount));
    EXPECT_EQ(stripReports(), stripsBefore);
    Message strip = touchstrip(56, 40);
    ASSERT_TRUE(send(m_app, strip));
    EXPECT_EQ(stripReports(), stripsBefore + 1);

    Message toMidi = request(Codes::DeviceMode, {0, kModeMIDI});
    ASSERT_TRUE(send(m_app, toMidi));
    const size_t zonesInMidi = outputCount(0xA4);
    Message midiCurve = request(makeCode('k', 's', 'V'), {5});
    ASSERT_TRUE(send(m_midi, midiCurve));
    EXPECT_EQ(outputCount(0xA4), zonesInMidi);
}

// The editor's template save sends the current template to the keyboard only while it plays in MIDI mode.
TEST_F(KeyboardHooksTest, ATemplateSaveUploadsOnlyInMIDIMode) {
    plugKeyboard();
    auto configurationReports = [&] {
        size_t count = 0;
        for (const auto& report : outputs(*m_device))
            count += report[0] >= 0xA1 && report[0] <= 0xAF;
        return count;
    };
    const size_t before = configurationReports();
    Message inApp = request(makeCode('M', 'Y'), {makeFourCC('M', 'M', 'a', 'p')});
    ASSERT_TRUE(send(m_app, inApp));
    EXPECT_EQ(configurationReports(), before);

    Message toMidi = request(Codes::DeviceMode, {0, kModeMIDI});
    ASSERT_TRUE(send(m_app, toMidi));
    auto client = m_keyboard->keyboardMappingClient();
    ASSERT_NE(client, nullptr);
    client->configuration().onDeviceConnected(); // every cached report unknown: the next upload sends them all
    const size_t inMidi = configurationReports();
    Message saved = request(makeCode('M', 'Y'), {makeFourCC('M', 'M', 'a', 'p')});
    ASSERT_TRUE(send(m_midi, saved));
    EXPECT_EQ(saved.word(16), FourCC::True);
    EXPECT_GT(configurationReports(), inMidi);
}

struct PedalCommandCase {
    const char* name;
    uint32_t pedal;
    uint32_t word;
    bool handled;
    int command; // the keyboard's command byte, -1 for none sent
};

void PrintTo(const PedalCommandCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardPedalCommandTest : public KeyboardHooksTest, public ::testing::WithParamInterface<PedalCommandCase> {};

// 'psO' (pedal, word): words 0-3 give the keyboard's commands 1, 3, 21, 22 (sent as 17, 19, 21, 22) for pedal 0
// or 1; any other pedal or word is refused.
TEST_P(KeyboardPedalCommandTest, PedalCommandsFollowTheClientsWord) {
    const PedalCommandCase& c = GetParam();
    plugKeyboard();
    const size_t before = outputCount(0xF4);
    Message command = request(makeCode('p', 's', 'O'), {c.pedal, c.word});
    EXPECT_EQ(send(m_app, command), c.handled);
    const auto sent = outputs(*m_device, 0xF4);
    if (c.command < 0) {
        EXPECT_EQ(sent.size(), before);
        return;
    }
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(QHL2::Testing::prefix(sent.back(), 3),
              (std::vector<uint8_t>{0xF4, uint8_t(c.command), uint8_t(c.pedal)}));
}

INSTANTIATE_TEST_SUITE_P(Words, KeyboardPedalCommandTest,
                         ::testing::Values(PedalCommandCase{"Word0", 0, 0, true, 17},
                                           PedalCommandCase{"Word1", 1, 1, true, 19},
                                           PedalCommandCase{"Word2", 0, 2, true, 21},
                                           PedalCommandCase{"Word3", 1, 3, true, 22},
                                           PedalCommandCase{"UnknownWord", 0, 4, false, -1},
                                           PedalCommandCase{"ThirdPedal", 2, 0, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a keyboard 'psO' is accepted and sends nothing; 'MY' answers whether the editor saved the templates.
TEST_F(KeyboardHooksTest, WithoutAKeyboardPedalCommandsAreAcceptedAndTheTemplateSaveIsAnswered) {
    Message command = request(makeCode('p', 's', 'O'), {7, 9});
    EXPECT_TRUE(send(m_app, command));
    Message saved = request(makeCode('M', 'Y'), {makeFourCC('M', 'M', 'a', 'p')});
    ASSERT_TRUE(send(m_app, saved));
    EXPECT_EQ(saved.word(16), FourCC::True);
    Message other = request(makeCode('M', 'Y'), {makeFourCC('X', 'X', 'X', 'X')});
    ASSERT_TRUE(send(m_app, other));
    EXPECT_EQ(other.word(16), 0u);
    Message unknown = request(makeCode('M', 'z', 'Z'));
    EXPECT_FALSE(send(m_app, unknown));
}

// Host transport notes light the keyboard's transport LEDs (note 94 play on LED 6, 86 cycle on LED 3) in its LED
// store and send them in its LED report; a note below velocity 64 turns its LED off again.
TEST_F(KeyboardHooksTest, TransportNotesReachTheTransportLEDs) {
    m_controller->connectDeviceCallbacks();
    plugKeyboard();
    Interfaces::LEDsV1* const leds = m_controller->getLEDsV1();
    ASSERT_NE(leds, nullptr);
    const size_t before = outputCount(0x80);
    const std::vector<uint8_t> notes{0x90, 94, 127, 0x80, 86, 100};
    m_keyboard->onMIDIInput(2, 0, notes.data(), uint32_t(notes.size()), 0);
    EXPECT_EQ(leds->ledByte(6), 228);
    EXPECT_EQ(leds->ledByte(3), 228);
    for (uint32_t index : {4u, 5u, 7u, 8u})
        EXPECT_EQ(leds->ledByte(index), 0) << "LED " << index;
    const auto reports = outputs(*m_device, 0x80);
    ASSERT_GT(reports.size(), before) << "the change was flushed to the keyboard";
    EXPECT_NE(reports.back()[1 + 6], 0);
    EXPECT_NE(reports.back()[1 + 3], 0);
    EXPECT_EQ(reports.back()[1 + 8], 0);

    const std::vector<uint8_t> off{0x90, 94, 0};
    m_keyboard->onMIDIInput(2, 0, off.data(), uint32_t(off.size()), 0);
    EXPECT_EQ(leds->ledByte(6), 0);
    EXPECT_EQ(leds->ledByte(3), 228);
    EXPECT_EQ(outputs(*m_device, 0x80).back()[1 + 6], 0);
}

} // namespace
} // namespace OV::QHL2::SERVER

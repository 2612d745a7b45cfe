// The A/M keyboard controller over a simulated A49: settings loaded once and saved only when changed, the LED
// queue and its worker, the SysEx sender's lifecycle, the clients found by their properties, the template transfer
// and stepping, and the LED worker with client threads on the service thread.

#include "AMKeyboardFixture.h"

#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMTemplateBlock.h"

#include <gtest/gtest.h>

#include <thread>

namespace OV::dawcontrol::hw::amtesting {
namespace {

using QHL2::FourCC::MIDI;

class DirixAM_MK1Test : public AMKeyboardFixture {};

TEST_F(DirixAM_MK1Test, WithoutASettingsFileTheControllerHasNoneAndWritesNothingWhenItGoes) {
    makeKeyboard();
    plugAndStart();
    EXPECT_FALSE(keyboard->currentSettings());
    EXPECT_FALSE(keyboard->canStepTemplates());
    keyboard->onClientRemoved(0x4242);
    unplugAndDestroy();
    EXPECT_TRUE(savedSettings().empty());
}

TEST_F(DirixAM_MK1Test, UnchangedSettingsAreNeverWrittenAndAStepWritesOnceWhileEverythingIsThere) {
    makeKeyboard({settingsWith(3, 2), {}});
    plugAndStart();
    keyboard->onClientRemoved(0x4242);
    EXPECT_TRUE(savedSettings().empty()) << "a client leaving changed nothing: another unit's edits stay";
    ASSERT_TRUE(keyboard->canStepTemplates());
    keyboard->stepActiveTemplate(+1);
    ASSERT_EQ(savedSettings().size(), 1u);
    EXPECT_TRUE(savedSettings()[0].activeTemplateIndex == boost::optional<uint64_t>(0))
        << "from the third to the first";
    keyboard->stepActiveTemplate(-1);
    EXPECT_TRUE(savedSettings().back().activeTemplateIndex == boost::optional<uint64_t>(2));
    unplugAndDestroy();
    EXPECT_EQ(savedSettings().size(), 2u) << "saved already: the destructor writes nothing";
    EXPECT_EQ(savedWhileSpeechAlive, (std::vector<bool>{true, true}));
}

TEST_F(DirixAM_MK1Test, TheModeClientsAreFoundByTheirPropertiesAndTheKeyboardStartsInMidiMode) {
    makeKeyboard();
    plugAndStart();
    EXPECT_EQ(keyboard->midiModeClient(), midiClient);
    EXPECT_EQ(keyboard->instanceClient(), instanceClient);
    ASSERT_EQ(clients.attached.size(), 2u);
    EXPECT_EQ(clients.attached[0].name, "Instance");
    EXPECT_EQ(clients.attached[1].name, "MIDI Mapping");
    EXPECT_EQ(keyboard->focusControl().mode(), MIDI);
    EXPECT_EQ(keyboard->focusControl().focusClient(), midiClient);
}

TEST_F(DirixAM_MK1Test, ThirtyThreeLedMessagesBeforeTheWorkerRunsApplyThirtyTwoInOrder) {
    makeKeyboard();
    plugAndStart();
    const int postsBefore = workers.worker(0).posts();
    for (uint8_t n = 1; n <= 33; ++n) {
        QHL2::Message lu = ledMessage({0, n, uint8_t(100 + n)});
        EXPECT_TRUE(keyboard->handleClientMessage(midiClient, lu));
    }
    EXPECT_EQ(workers.worker(0).posts(), postsBefore + 32) << "the 33rd is dropped without a trigger";
    const std::size_t reportsBefore = ledReports().size();
    workers.worker(0).runPosted();
    EXPECT_EQ(deviceLed(1), 32) << "the last one applied is the 32nd";
    EXPECT_EQ(deviceLed(2), 132);
    EXPECT_GT(ledReports().size(), reportsBefore) << "flushed with force";
    QHL2::Message again = ledMessage({0, 7});
    EXPECT_TRUE(keyboard->handleClientMessage(midiClient, again));
    workers.worker(0).runPosted();
    EXPECT_EQ(deviceLed(1), 7) << "room again after the drain";
}

TEST_F(DirixAM_MK1Test, AShortLedMessageSetsOnlyTheLedsItHolds) {
    makeKeyboard();
    plugAndStart();
    std::vector<uint8_t> all(21, 9);
    QHL2::Message full = ledMessage(all);
    keyboard->handleClientMessage(midiClient, full);
    workers.worker(0).runPosted();
    ASSERT_EQ(deviceLed(12), 9);
    ASSERT_EQ(deviceLed(13), 9);
    QHL2::Message thirteen = ledMessage(std::vector<uint8_t>(13, 5));
    keyboard->handleClientMessage(midiClient, thirteen);
    QHL2::Message ten = ledMessage(std::vector<uint8_t>(10, 6));
    keyboard->handleClientMessage(midiClient, ten);
    workers.worker(0).runPosted();
    EXPECT_EQ(deviceLed(1), 6);
    EXPECT_EQ(deviceLed(12), 5) << "beyond the ten bytes the LED keeps its value";
    EXPECT_EQ(deviceLed(13), 9) << "beyond the thirteen bytes too";
}

TEST_F(DirixAM_MK1Test, AModeClientWithoutTheFocusIsNotHeardOnTheLeds) {
    makeKeyboard();
    plugAndStart();
    const int postsBefore = workers.worker(0).posts();
    QHL2::Message lu = ledMessage({0, 3});
    EXPECT_TRUE(keyboard->handleClientMessage(instanceClient, lu));
    EXPECT_EQ(workers.worker(0).posts(), postsBefore);
}

TEST_F(DirixAM_MK1Test, TheSenderAnswersNoPortUntilTheStartAndAgainAfterTheStop) {
    makeKeyboard();
    const QHL2::MIDI::SysEx message{DeviceIds::kSysExManufacturerId, {0x01}};
    EXPECT_EQ(keyboard->sendSysExMessage(message), CMMSysExErrorCode::NoPort);
    plugAndStart();
    EXPECT_EQ(keyboard->sendSysExMessage(message), std::nullopt);
    keyboard->onDeviceRemoved();
    EXPECT_EQ(keyboard->sendSysExMessage(message), CMMSysExErrorCode::NoPort);
    EXPECT_EQ(sentSysEx().size(), 1u);
}

TEST_F(DirixAM_MK1Test, TheStartSendsTheActiveTemplateAsTwoSysExAndAFailedSendStopsTheTransfer) {
    makeKeyboard({settingsWith(3, 2), {}});
    plugAndStart();
    EXPECT_GT(keyboard->firmware(), DirixAM_MK1<2>::kTemplateFirmwareThreshold);
    auto sent = sentSysEx();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 531u) << "536 bytes with F0, the id and F7";
    EXPECT_EQ(sent[1].size(), 33u) << "38 bytes on the wire";
    EXPECT_EQ(sent[0][9], 'T');
    EXPECT_EQ(sent[0][10], '2') << "the third template is active";
    EXPECT_EQ(sent[0][0], uint8_t(keyboard->firmware() & 0xFF)) << "the keyboard's firmware version leads the block";
    sysexAnswer = CMMSysExErrorCode::SendFailed;
    keyboard->stepActiveTemplate(+1);
    EXPECT_EQ(sentSysEx().size(), 3u) << "the second message is not tried";
    EXPECT_EQ(errors, (std::vector<CMMSysExErrorCode>{CMMSysExErrorCode::SendFailed}));
}

TEST_F(DirixAM_MK1Test, ClientsOnManyThreadsAndTheServiceThreadsWorkerShareTheQueue) {
    makeKeyboard({boost::none, defaultTimedEventWorkerFactory()});
    plugAndStart();
    std::vector<std::thread> senders;
    std::atomic<int> accepted{0};
    for (int thread = 0; thread < 4; ++thread)
        senders.emplace_back([&, thread] {
            for (int n = 0; n < 300; ++n) {
                QHL2::Message lu = ledMessage({0, uint8_t(thread * 4 + (n % 4)), 1});
                if (keyboard->handleClientMessage(midiClient, lu))
                    accepted.fetch_add(1);
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    ServiceThread::instance()->sync();
    EXPECT_EQ(accepted.load(), 1200);
    unplugAndDestroy(); // waits for the worker's last job
}

TEST(AMTemplateBlock, NameFieldsAndTheFixedBytes) {
    const struct {
        const char* name;
        const char* field;
    } cases[] = {
        {"Strings & Pads Ensemble", "Stri..mble"},
        {"Pad", "Pad       "},
        {"Caf\xC3\xA9", "Caf_      "},
        {"0123456789", "0123456789"},
        {"", "          "},
    };
    for (const auto& c : cases) {
        const auto field = plenara_dirix::mk1_AM::nameField(c.name);
        EXPECT_EQ(std::string(field.begin(), field.end()), c.field) << c.name;
    }
    cmm::Template active;
    active.midiChannel = 5;
    cmm::Globals globals;
    globals.velocityCurve = 9;
    const auto block = plenara_dirix::mk1_AM::templateBlock(active, globals, 0x0139, 7);
    EXPECT_EQ(block[0], 0x39);
    EXPECT_EQ(block[1], 0x01);
    EXPECT_EQ(block[531], 0x39);
    EXPECT_EQ(block[2], 0x4D);
    EXPECT_EQ(block[8], 0x04);
    EXPECT_EQ(block[19], 2) << "a knob that is off";
    EXPECT_EQ(block[557], 5);
    EXPECT_EQ(block[560], 5);
    EXPECT_EQ(block[561], 7) << "the curve is limited to 7";
    EXPECT_EQ(block[562], 3) << "the option to 3";
    EXPECT_EQ(block[563], 1);
}

} // namespace
} // namespace OV::dawcontrol::hw::amtesting

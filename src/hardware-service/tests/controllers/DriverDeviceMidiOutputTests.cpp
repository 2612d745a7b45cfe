// MIDI out of the models on the maker's own USB driver: a client's 'MS' and the in-service senders leave through the
// driver device's MIDI function (the MIDI-out control code with the packet as its input: flag byte, count, bytes), on
// a simulated unit; nothing while the unit is away. A pad struck on the first groove box in MIDI mode sounds its note
// through the in-service mapping client.

#include "OV/GP/Registry.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/QHL2/Timestamp.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "focus/FocusControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Bytes = std::vector<uint8_t>;
using Platform::SimulatedEventFormat;
using Platform::SimulatedRequestOp;

struct DriverModel {
    const char* className;
    uint16_t productId;
};

// Every model on the driver with a MIDI output port.
const DriverModel kDriverModels[] = {
    {"AudioDirix1", DeviceIds::Product::kAudioDirix1},
    {"TolvoControl3", DeviceIds::Product::kTolvoDirix3},
    {"Zeffa1Dirix", DeviceIds::Product::kZeffa1Controller},
    {"BrakkaMK1", DeviceIds::Product::kBrakkaMK1},
    {"SpindraDirixS4MK1", DeviceIds::Product::kSpindraDirixS4MK1},
    {"SpindraDirixX1MK1", DeviceIds::Product::kSpindraDirixX1MK1},
};

class DriverDeviceMidiOutputTest : public QHL2::Testing::SimulatedBusFixture,
                                   public ::testing::WithParamInterface<DriverModel> {
protected:
    DriverDeviceMidiOutputTest() { GP::setRegistryRoot("Controller Settings"); }
    ~DriverDeviceMidiOutputTest() override {
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue()) {
            lockForAppFlag(model).store(false);
        }
    }

    void SetUp() override {
        m_device = plug(QHL2::Testing::driverDevice(SimulatedEventFormat::FX2Current, "MIDIOUT", GetParam().productId));
        m_model = makeModelController(GetParam().className);
        ASSERT_NE(m_model, nullptr);
        m_model->setDeviceWait([](std::chrono::milliseconds) {});
        m_model->connectDeviceCallbacks();
        ASSERT_TRUE(m_model->onDeviceAdded(m_device->description().path));
    }
    void TearDown() override {
        if (m_model && m_model->isDevicePresent()) {
            m_model->onDeviceRemoved();
        }
    }

    // The inputs of the MIDI-out control codes the unit received, with their code.
    std::vector<std::pair<uint32_t, Bytes>> midiWrites() const {
        std::vector<std::pair<uint32_t, Bytes>> writes;
        for (const auto& write : m_device->hostWrites()) {
            if (write.op == SimulatedRequestOp::IoControl &&
                (write.code == Platform::DriverCode::kMidiOut || write.code == Platform::DriverCode::kMidiOutSecond)) {
                writes.emplace_back(write.code, write.bytes);
            }
        }
        return writes;
    }

    Testing::ServerEnvironment m_environment;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> m_device;
    std::shared_ptr<ControllerBase> m_model;
};

TEST_P(DriverDeviceMidiOutputTest, AClientsMidiLeavesThroughTheDriversMidiFunction) {
    const std::vector<uint32_t> words{0x00643C90, 0x00003C80};
    Message notes = Message::newMidiWords(Timestamp::now(), 1, 0x05, words);
    EXPECT_TRUE(m_model->handleClientMessage(1, notes));
    const auto writes = midiWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].first, Platform::DriverCode::kMidiOut);
    EXPECT_EQ(writes[0].second, (Bytes{0x05, 6, 0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}));
}

TEST_P(DriverDeviceMidiOutputTest, TheOtherPortAndLongRunsAndTheInServiceSenders) {
    // A SysEx of 70 data bytes to the second port: two packets (61 bytes, then the rest with 0xF7).
    std::vector<uint32_t> sysex{0x000041F0, 70};
    Bytes expected{0xF0, 0x41};
    for (uint32_t i = 0; i < 70; i += 4) {
        sysex.push_back(0x03020100u + 0x04040404u * (i / 4));
        for (uint32_t b = i; b < std::min(i + 4, 70u); ++b) {
            expected.push_back(uint8_t(b));
        }
    }
    expected.push_back(0xF7);
    Message run = Message::newMidiWords(Timestamp::now(), 2, 0, sysex);
    EXPECT_TRUE(m_model->handleClientMessage(1, run));
    auto writes = midiWrites();
    ASSERT_EQ(writes.size(), 2u);
    Bytes sent;
    for (const auto& [code, bytes] : writes) {
        EXPECT_EQ(code, Platform::DriverCode::kMidiOutSecond);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[1], bytes.size() - 2);
        sent.insert(sent.end(), bytes.begin() + 2, bytes.end());
    }
    EXPECT_EQ(writes[0].second.size(), 63u);
    EXPECT_EQ(sent, expected);

    // The in-service mapping client's sends take the same road.
    EXPECT_TRUE(m_model->sendShortMidi(0x007F0EB0, 1, 0));
    writes = midiWrites();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2], (std::pair<uint32_t, Bytes>{Platform::DriverCode::kMidiOut, {0, 3, 0xB0, 0x0E, 0x7F}}));
}

TEST_P(DriverDeviceMidiOutputTest, NothingIsSentWhileTheUnitIsAway) {
    m_model->onDeviceRemoved();
    Message notes = Message::newMidiWords(Timestamp::now(), 1, 0, std::vector<uint32_t>{0x00643C90});
    EXPECT_TRUE(m_model->handleClientMessage(1, notes));
    EXPECT_FALSE(m_model->sendShortMidi(0x00643C90, 1, 0));
    EXPECT_TRUE(midiWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, DriverDeviceMidiOutputTest, ::testing::ValuesIn(kDriverModels),
                         [](const ::testing::TestParamInfo<DriverModel>& info) { return info.param.className; });

class GrooveBoxMidiModeTest : public QHL2::Testing::SimulatedBusFixture {
protected:
    GrooveBoxMidiModeTest() { GP::setRegistryRoot("Controller Settings"); }
    ~GrooveBoxMidiModeTest() override { GP::shutdownRegistry(); }

    Testing::ServerEnvironment m_environment;
    std::shared_ptr<ControllerBase> m_model; // outlives the client table, as the device class keeps it
    std::shared_ptr<Testing::TestDeviceManager> m_devices = std::make_shared<Testing::TestDeviceManager>();
    IPCServer m_server{m_devices};
};

TEST_F(GrooveBoxMidiModeTest, APadStruckInMidiModeSoundsThroughTheDriversMidiFunction) {
    auto device =
        plug(QHL2::Testing::driverDevice(SimulatedEventFormat::FX2Current, "MK1MIDI", DeviceIds::Product::kBrakkaMK1));
    m_model = makeModelController("BrakkaMK1");
    ASSERT_NE(m_model, nullptr);
    m_model->setDeviceWait([](std::chrono::milliseconds) {});
    m_model->connectDeviceCallbacks();
    m_model->setClientManager(&m_server);
    m_model->createInternalClients(m_model);
    ASSERT_TRUE(m_model->onDeviceAdded(device->description().path));
    m_model->applyMode(kModeMIDI, true);
    ASSERT_EQ(m_model->focusControl().focusClientType(), kClientServiceMapping);

    // Pad 0 struck and let go: pad events 0xE0 (four header bytes, then two frames of sixteen pad words, the pad
    // number in the top four bits and the reading below).
    auto padEvent = [](uint16_t level) {
        std::vector<uint8_t> event(69, 0);
        event[0] = 0xE0;
        for (uint32_t word = 0; word < 32; ++word) {
            const uint16_t value = uint16_t((word % 16) << 12 | (word % 16 == 0 ? level : 0));
            event[5 + 2 * word] = uint8_t(value);
            event[6 + 2 * word] = uint8_t(value >> 8);
        }
        return event;
    };
    std::vector<uint16_t> levels{1000, 2500, 3500, 3500, 3500, 3500, 1500, 400};
    levels.resize(levels.size() + 60, 0);
    for (const uint16_t level : levels) {
        device->queueEvent(padEvent(level));
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the driver queue keeps ten events
    }
    const auto notes = [&] {
        std::vector<Bytes> found;
        for (const auto& write : device->hostWrites()) {
            if (write.op == SimulatedRequestOp::IoControl && write.code == Platform::DriverCode::kMidiOut &&
                write.bytes.size() >= 5 && (write.bytes[2] & 0xF0) == 0x90) {
                found.push_back(write.bytes);
            }
        }
        return found;
    };
    ASSERT_TRUE(QHL2::Testing::waitUntil([&] { return notes().size() >= 2; }));
    const std::vector<Bytes> sent = notes();
    EXPECT_EQ(sent[0][1], 3);
    EXPECT_GT(sent[0][4], 0) << "note on";
    EXPECT_EQ(sent[1][3], sent[0][3]) << "the same note";
    EXPECT_EQ(sent[1][4], 0) << "note off";
    m_model->onDeviceRemoved();
}

} // namespace
} // namespace OV::QHL2::SERVER

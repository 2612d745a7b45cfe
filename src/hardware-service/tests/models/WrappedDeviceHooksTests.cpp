// The wrapped-device models' hooks through their client dispatch, against a simulated X1 MK3: screen data goes to
// the device's own screens while it is connected, a potentiometer calibration command goes out as its command
// report only for a potentiometer it has, and a pedal command not at all without pedals.

#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/RecordingClients.h"
#include "ServerTestSupport.h"
#include "focus/FocusControl.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using QHL2::Testing::kDark;

using Testing::request;

class WrappedDeviceHooksTest : public QHL2::Testing::ModelFixture {
protected:
    WrappedDeviceHooksTest() {
        GP::setRegistryRoot("Controller Settings");
        m_controller = makeModelController("SpindraDirixX1MK3");
        m_controller->setClientManager(&m_clients);
        m_focus = m_clients.add(kClientPrimary, 1);
        m_controller->changeFocus(m_focus, false);
    }
    ~WrappedDeviceHooksTest() override {
        if (m_controller->isDevicePresent())
            m_controller->onDeviceRemoved();
        m_controller->setClientManager(nullptr);
        GP::shutdownRegistry();
    }
    void plugX1() {
        using QHL2::Testing::ReportKind;
        m_device = plugModel(QHL2::Testing::modelDevice(DeviceIds::Product::kSpindraDirixX1MK3,
                                                        QHL2::Testing::descriptorOf({{ReportKind::Input, 1, 24},
                                                                                     {ReportKind::Output, 0x80, 49},
                                                                                     {ReportKind::Output, 0xA0, 2},
                                                                                     {ReportKind::Output, 0xF4, 32},
                                                                                     {ReportKind::Feature, 0xD0, 32}}),
                                                        "X1-HOOKS"));
        for (uint32_t screen = 0; screen < 5; ++screen)
            m_device->setFeatureReport(QHL2::Testing::settingsReport(screen, 128, 64, 0));
        ASSERT_TRUE(m_controller->onDeviceAdded(m_device->description().path));
    }
    bool send(Message& message) { return m_controller->handleClientMessage(m_focus, message); }
    // Screen output reports: every output report but the LEDs, the mode and the commands.
    size_t screenReports() const {
        size_t count = 0;
        for (const auto& report : outputs(*m_device))
            count += report[0] != 0x80 && report[0] != 0xA0 && report[0] != 0xF4;
        return count;
    }

    Testing::RecordingClients m_clients;
    std::shared_ptr<ControllerBase> m_controller;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> m_device;
    uint64_t m_focus = 0;
};

// A 'dsD' frame of 16 columns by one page on screen 0: byteCount bytes announced, carried bytes sent.
Message screenFrame(uint32_t byteCount, uint32_t carried) {
    Message frame(makeCode('d', 's', 'D'), 32 + carried);
    frame.setWord(16, 0x10000000); // screen 0, vertical units in pages of 8 rows
    frame.setWord(20, 0);
    frame.setWord(24, 16u << 16 | 8);
    frame.setWord(28, byteCount);
    for (uint32_t i = 0; i < carried; ++i)
        frame.setByte(32 + i, 0xFF);
    frame.setRequestSize(20 + carried);
    frame.setReply(0, 0);
    return frame;
}

TEST_F(WrappedDeviceHooksTest, ScreenDataReachesTheDevicesScreensWhileConnected) {
    Message early = screenFrame(16, 16);
    early.setWord(16, 0x1234);
    ASSERT_TRUE(send(early));
    EXPECT_EQ(early.word(16), 0x1234u) << "no answer while not connected";

    plugX1();
    const size_t before = screenReports();
    Message frame = screenFrame(16, 16);
    ASSERT_TRUE(send(frame));
    EXPECT_EQ(frame.word(16), FourCC::True);
    EXPECT_GT(screenReports(), before);

    const size_t afterFrame = screenReports();
    Message overstated = screenFrame(64, 16); // announces more than it carries
    ASSERT_TRUE(send(overstated));
    EXPECT_EQ(overstated.word(16), 0u);
    EXPECT_EQ(screenReports(), afterFrame);
}

// 'osO' goes out as the command report for a potentiometer the device has (eight here); 'psO' finds no pedal.
TEST_F(WrappedDeviceHooksTest, CalibrationCommandsReachTheDeviceForItsOwnControls) {
    plugX1();
    Message seek = request(makeCode('o', 's', 'O'), {0x107, 2}); // only the low byte names the potentiometer
    ASSERT_TRUE(send(seek));
    Message beyond = request(makeCode('o', 's', 'O'), {8, 2});
    ASSERT_TRUE(send(beyond));
    Message pedal = request(makeCode('p', 's', 'O'), {0, 1});
    ASSERT_TRUE(send(pedal));
    std::vector<std::vector<uint8_t>> commands;
    for (const auto& report : outputs(*m_device, 0xF4))
        commands.push_back(QHL2::Testing::prefix(report, 4));
    EXPECT_EQ(commands, (std::vector<std::vector<uint8_t>>{{0xF4, 0x12, 7, 3}}));
    Message other = request(makeCode('o', 'x', 'x'), {0, 0});
    EXPECT_FALSE(send(other));
}

// The refresh (also the sleep screen of these models): the device's LEDs cleared and sent even though they were
// sent before, its five HID screens filled black; with the device away only the LEDs are cleared.
TEST_F(WrappedDeviceHooksTest, TheRefreshClearsTheDevicesLEDsAndFillsItsScreensBlack) {
    plugX1();
    m_controller->getLEDs()->setLED(2, 0x7F);
    m_controller->getLEDs()->flush(true);
    const size_t ledsBefore = outputs(*m_device, 0x80).size();
    const size_t before = m_device->hostWrites().size();
    m_controller->refreshOutputs();
    const auto leds = outputs(*m_device, 0x80);
    ASSERT_EQ(leds.size(), ledsBefore + 1);
    std::vector<uint8_t> dark(leds.back().size(), 0);
    dark[0] = 0x80;
    EXPECT_EQ(leds.back(), dark);
    std::vector<uint32_t> perScreen(5, 0);
    const auto& writes = m_device->hostWrites();
    for (size_t k = before; k < writes.size(); ++k) {
        const auto& bytes = writes[k].bytes;
        if (writes[k].op != Platform::SimulatedRequestOp::WriteReport || bytes.empty() || bytes[0] < 0xE0 ||
            bytes[0] >= 0xE5)
            continue;
        ++perScreen[bytes[0] - 0xE0];
        for (size_t at = ScreenOutputReport::kPixelsOffset; at < bytes.size(); ++at)
            ASSERT_TRUE(bytes[at] == kDark || bytes[at] == ScreenOutputReport::kFiller) << "a light pixel at " << at;
    }
    for (uint32_t screen = 0; screen < perScreen.size(); ++screen)
        EXPECT_GT(perScreen[screen], 0u) << "screen " << screen;

    m_controller->onDeviceRemoved();
    m_controller->getLEDs()->setLED(2, 0x7F);
    const size_t away = m_device->hostWrites().size();
    m_controller->refreshOutputs();
    EXPECT_EQ(m_device->hostWrites().size(), away);
}

} // namespace
} // namespace OV::QHL2::SERVER

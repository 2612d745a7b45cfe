// Controller devices with their threads at work at once: the reading thread dispatching reports while request
// threads read and write values, resend analog values and flush LEDs, and requestState dispatching at open while
// reports already arrive. Built into the ThreadSanitizer binary as well as the ordinary tests.

#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include "devices/PlenaraKeyboardDevice.h"
#include "devices/SpindraDevices.h"

#include <atomic>
#include <thread>

namespace OV::QHL2::Testing {
namespace {

namespace Keyboard = Plenara::DirixMK1;

// Sends reports of one id with a changing first data byte until stopped.
class ReportFeeder {
public:
    ReportFeeder(SimulatedDevice& device, uint8_t id, size_t length) {
        m_thread = std::thread([this, &device, id, length] {
            auto report = zeroReport(id, length);
            for (uint8_t n = 0; !m_stop.load(); ++n) {
                report[1] = n;
                report[2] = uint8_t(n * 7);
                device.sendInputReport(report);
                ++m_sent;
                std::this_thread::yield();
            }
        });
    }
    ~ReportFeeder() {
        m_stop = true;
        m_thread.join();
    }
    size_t sent() const { return m_sent.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_sent{0};
    std::thread m_thread;
};

class ControllerDeviceThreads : public ModelFixture {};

TEST_F(ControllerDeviceThreads, KeyboardValuesUserDataAndLEDsWhileReportsArrive) {
    auto d = modelDevice(DeviceIds::Product::kPlenaraDirixS88MK1, descriptorOf({{ReportKind::Input, 1, 37},
                                                                                {ReportKind::Input, 15, 1},
                                                                                {ReportKind::Output, 0x80, 25},
                                                                                {ReportKind::Output, 0x82, 255},
                                                                                {ReportKind::Output, 0xF3, 2},
                                                                                {ReportKind::Output, 0xF5, 4},
                                                                                {ReportKind::Feature, 0xD0, 32},
                                                                                {ReportKind::Feature, 0xD8, 32}}));
    auto simulated = plugModel(d);
    setInput(zeroReport(1, 38));
    Keyboard::Device device;
    std::atomic<size_t> events{0};
    device.setEventCallback([&](const DeviceEvent&) { ++events; });
    ReportFeeder feeder(*simulated, 1, 38); // already sending while the open runs requestState
    ASSERT_TRUE(device.open(simulated->description().path));
    std::thread requests([&] {
        for (uint32_t i = 0; i < 200; ++i) {
            uint32_t value = 0;
            device.getValueU(Keyboard::kRKey, value);
            device.getValueU(Keyboard::kFS01, value);
            device.setValueU(Keyboard::kETSn, 1 + i % 10);
            device.getLEDsV1()->setLED(i % 289, uint8_t(i));
            device.getLEDsV1()->flush(i % 3 == 0);
        }
    });
    std::thread levels([&] {
        for (uint32_t i = 0; i < 100; ++i) {
            device.setValueU(Keyboard::kLED1, i % 101);
            device.setValueU(Keyboard::kLED0, (i * 3) % 101);
        }
    });
    requests.join();
    levels.join();
    EXPECT_TRUE(waitUntil([&] { return feeder.sent() > 50 && events.load() > 50; }));
    device.close();
    EXPECT_FALSE(device.isOpen());
}

TEST_F(ControllerDeviceThreads, AnalogResendAndSwitchValuesWhileReportsArrive) {
    auto simulated =
        plugModel(modelDevice(DeviceIds::Product::kSpindraDirixS3, descriptorOf({{ReportKind::Input, 1, 21},
                                                                                 {ReportKind::Input, 2, 62},
                                                                                 {ReportKind::Output, 0x80, 82},
                                                                                 {ReportKind::Output, 0x81, 78},
                                                                                 {ReportKind::Output, 0xF4, 32}})));
    setInput(zeroReport(2, 63));
    Spindra::DirixS3::Device device;
    std::atomic<size_t> events{0};
    device.setEventCallback([&](const DeviceEvent&) { ++events; });
    ReportFeeder analog(*simulated, 2, 63);
    ReportFeeder buttons(*simulated, 1, 22);
    ASSERT_TRUE(device.open(simulated->description().path));
    std::thread requests([&] {
        for (uint32_t i = 0; i < 200; ++i) {
            device.requestEncoderValues();
            uint32_t value = 0;
            device.getValueU(Spindra::DirixS3::kMicD, value);
            device.setValueU(Spindra::DirixS3::kMicD, i % 2);
            device.getLevelMeter()->setLevel(i % 6, float(i % 10) / 10.0f, i % 4 == 0);
            device.getLEDs()->flush(false);
        }
    });
    requests.join();
    EXPECT_TRUE(waitUntil([&] { return events.load() > 100; }));
    device.close();
}

} // namespace
} // namespace OV::QHL2::Testing

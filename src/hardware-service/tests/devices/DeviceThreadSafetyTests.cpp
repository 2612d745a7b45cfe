// Also built on its own with ThreadSanitizer (devices_tsan_tests).

#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/FX2Device.h"
#include "devices/HIDDevice.h"
#include "devices/OVUCDevice.h"

#include <atomic>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::SimulatedEventFormat;

class DeviceThreadSafetyTest : public SimulatedBusFixture {};

TEST_F(DeviceThreadSafetyTest, ThreeThreadsSendIoControlsWhileTheEventThreadBlocksThenClose) {
    auto simulated = plug(driverDevice(SimulatedEventFormat::ClassDriver));
    // Every few requests one is held and must time out; the rest are answered.
    std::atomic<int> counter{0};
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kVendorCommand && ++counter % 50 == 0) {
            return Decision::hold();
        }
        return Decision::passOn();
    });
    OVUCDevice device;
    ASSERT_TRUE(device.open(simulated->description().path));
    std::atomic<int> events{0};
    device.setDriverEventCallback([&](const WinDriverEvent&) { ++events; });
    ASSERT_TRUE(device.startEventReading());
    ASSERT_TRUE(waitUntil([&] { return simulated->heldRequests().size() == 1; }));

    constexpr int kPerThread = 200;
    std::atomic<int> failures{0};
    std::atomic<int> timeouts{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                uint8_t input[3] = {12, uint8_t(t), uint8_t(i)};
                uint8_t reply[16];
                uint32_t returned = 0;
                const uint32_t code = t == 0   ? DriverCode::kVendorCommand
                                      : t == 1 ? DriverCode::kMidiOut
                                               : DriverCode::kBulkDisplayData;
                const uint32_t status =
                    device.deviceIoControl(code, input, sizeof input, reply, sizeof reply, &returned, 20);
                if (status == DeviceStatus::kWaitTimeout) {
                    ++timeouts;
                } else if (status != DeviceStatus::kSuccess) {
                    ++failures;
                }
                if (i % 40 == 0) {
                    simulated->queueEvent(std::vector<uint8_t>{6, 0, 1, 0xF8});
                }
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    const auto start = std::chrono::steady_clock::now();
    device.close();
    EXPECT_LT(elapsedMs(start), 500);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(timeouts.load(), 0);
    EXPECT_GT(events.load(), 0);
}

TEST_F(DeviceThreadSafetyTest, WritersAndTheReadingThreadShareAHidDeviceUntilItIsUnpluggedAndClosed) {
    auto simulated = plug(hidDevice("TS"));
    HIDDevice device;
    ASSERT_TRUE(device.open(simulated->description().path));
    std::atomic<int> reports{0};
    device.setReportCallback([&](const HIDReport&, int64_t) { ++reports; });
    ASSERT_NE(device.startReading(), 0u);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        uint8_t report[9] = {1};
        while (!stop.load()) {
            ++report[1];
            simulated->sendInputReport(report);
            std::this_thread::sleep_for(100us);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&] {
            const uint8_t data[4] = {1, 2, 3, 4};
            for (int i = 0; i < 100; ++i) {
                device.writeOutputReport(HIDReport(0x80, data, sizeof data));
                HIDReport feature(32, 0xD0);
                device.getFeature(feature);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_TRUE(waitUntil([&] { return reports.load() > 0; }));
    m_bus->unplug(simulated->description().path);
    stop.store(true);
    producer.join();
    device.close();
}

} // namespace
} // namespace OV::QHL2::Testing

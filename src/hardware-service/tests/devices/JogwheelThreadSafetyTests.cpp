// The V4 AD3's motor jog wheels with report 3 arriving at 500 per second on the reading thread while a request
// thread calls every haptic setter and the JOGT value. Built into the ThreadSanitizer binary as well as the
// ordinary tests.

#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include "devices/SpindraDevices.h"

#include "OV/DeviceIds.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace OV::QHL2::Testing {
namespace {

namespace S4MK3 = Spindra::DirixS4MK3;

class JogwheelThreads : public ModelFixture {};

std::vector<uint8_t> markerRecords(size_t count) {
    std::vector<uint8_t> records(12 * count, 0);
    for (size_t i = 0; i < count; ++i) {
        const float position = float(i) / float(count);
        std::memcpy(records.data() + 12 * i + 8, &position, 4);
    }
    return records;
}

TEST_F(JogwheelThreads, SettersWhileReportsRun) {
    auto simulated =
        plugModel(modelDevice(DeviceIds::Product::kSpindraDirixV4AD3, descriptorOf({{ReportKind::Input, 1, 25},
                                                                                    {ReportKind::Input, 2, 78},
                                                                                    {ReportKind::Input, 3, 63},
                                                                                    {ReportKind::Output, 0x30, 27},
                                                                                    {ReportKind::Output, 0x31, 10},
                                                                                    {ReportKind::Output, 0x32, 40}})));
    S4MK3::Device device;
    std::atomic<size_t> jogEvents{0};
    device.setEventCallback([&](const DeviceEvent& event) {
        if (event.type == kJogwheelEvent) {
            ++jogEvents;
        }
    });
    ASSERT_TRUE(device.open(simulated->description().path));

    std::atomic<bool> stop{false};
    std::thread reports([&] {
        std::vector<uint8_t> report(64, 0);
        report[0] = 3;
        for (uint32_t n = 1; !stop.load(); ++n) {
            for (size_t deck = 0; deck < 2; ++deck) {
                uint8_t* block = report.data() + 1 + 28 * deck;
                block[3] = n % 50 == 0 ? 0 : 2;
                block[4] = (n / 40) % 2;
                const uint32_t ticks = n * 200'000;
                std::memcpy(block + 7, &ticks, 4);
                const uint16_t raw = uint16_t((n * 17 + deck * 5) % 2880);
                block[15] = uint8_t(raw);
                block[16] = uint8_t(raw >> 8);
            }
            simulated->sendInputReport(report);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const auto empty = markerRecords(0);
    const auto many = markerRecords(10'000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto& control = device.motorControl();
    for (int i = 0; i < 300; ++i) {
        const int deck = i % 2;
        control.setHapticMode(deck, 1 + i % 3);
        control.setMotorOn(deck, i % 5 != 0);
        control.setTensionAdjust(deck, i % 7 == 0);
        control.setPlatterSpeed(deck, i % 11 == 0 ? 0.0f : 33.333332f);
        control.setTargetSpeed(deck, i % 13 == 0 ? nan : 45.0f);
        control.setTickCount(deck, uint32_t(i % 20));
        control.setTimelineEnabled(deck, i % 2 == 0);
        control.setTimelineFlag(deck, i % 3 == 0);
        control.setTimelineMarkers(deck, i % 4 == 0 ? many : empty);
        control.setPlayPosition(deck, float(i % 10) * 0.1f);
        control.setTimelineScale(deck, i % 17 == 0 ? inf : 1.0f);
        control.setIndicatorMode(deck, i % 3);
        control.setIndicatorColour(deck, uint8_t(i));
        control.releasePlatter(deck);
        control.setTension(float(i % 10) * 0.1f);
        uint32_t feel = 0;
        device.getValueU(S4MK3::kJOGT, feel);
        device.setValueU(S4MK3::kJOGT, uint32_t(i));
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(waitUntil([&] { return jogEvents.load() > 20; }));
    stop = true;
    reports.join();
    device.close();
    for (size_t deck = 0; deck < 2; ++deck) {
        EXPECT_TRUE(std::isfinite(control.lastTorque(deck)));
        EXPECT_LE(std::fabs(control.lastTorque(deck)), 1.0f);
    }
    EXPECT_GT(outputs(*simulated, 0x31).size(), 20u);
}

} // namespace
} // namespace OV::QHL2::Testing

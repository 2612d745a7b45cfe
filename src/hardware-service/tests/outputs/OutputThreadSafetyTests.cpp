#include "OutputTestSupport.h"

#include "outputs/HIDLEDOutput.h"
#include "outputs/ServerLEDs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

// Built into the library's tests and, instrumented, into the output ThreadSanitizer binary.

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::Outputs;

// Two threads change LEDs and update while a third forces updates: afterwards one more update leaves the device
// showing exactly the store. Without the output mutex the updaters share the conversion buffer and the shadow
// (ThreadSanitizer reports the race), and a writer could copy its bytes into the shadow after another writer's
// newer bytes reached the device, so that the final update skips a report that is stale.
TEST(LEDOutputThreadSafetyTest, ConcurrentUpdatersNeverLeaveAStaleShadow) {
    auto port = std::make_shared<RecordingPort>();
    std::atomic<uint32_t> turn{0};
    port->during = [&] { std::this_thread::sleep_for(std::chrono::microseconds(turn.fetch_add(1) % 7 * 40)); };
    const auto* layout = findHIDLEDLayout("SpindraDirixS8");
    ASSERT_NE(layout, nullptr);
    auto s8 = std::make_unique<ServerLEDs>(layout->ledCount, Interfaces::LEDSetup{},
                                           std::make_unique<HIDLEDOutput>(*layout), port);
    std::atomic<bool> stop{false};
    auto changer = [&](uint32_t seed) {
        for (uint32_t i = 0; i < 400; ++i) {
            const uint32_t led = (seed * 7919 + i * 104729) % 309;
            s8->setLED(led, percent((i * 37 + seed) % 101));
            s8->updateLEDs(false);
        }
    };
    std::thread forcer([&] {
        while (!stop.load())
            s8->updateLEDs(true);
    });
    std::thread a(changer, 1), b(changer, 2);
    a.join();
    b.join();
    stop = true;
    forcer.join();
    s8->updateLEDs(false);

    std::map<uint8_t, std::vector<uint8_t>> device; // the last report of each id
    for (const auto& report : outputReports(*port))
        device[report.bytes[0]] = report.bytes;
    std::vector<uint8_t> expected(layout->ledCount);
    convertLEDs(*s8, *layout, ledRoles(*layout), expected);
    for (const auto& range : layout->reports) {
        ASSERT_TRUE(device.count(range.reportId));
        const auto& bytes = device[range.reportId];
        EXPECT_TRUE(std::equal(bytes.begin() + 1, bytes.end(), expected.begin() + range.first))
            << "report " << int(range.reportId);
    }
}

} // namespace
} // namespace OV::QHL2::Testing

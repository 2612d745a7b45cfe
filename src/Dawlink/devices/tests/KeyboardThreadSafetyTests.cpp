// A keyboard's input thread decoding reports while other threads set its values, swap its raw handler and flush
// its LEDs as the update thread does: built also under ThreadSanitizer (DawlinkDevicesThreadSanitizer).

#include "KeyboardTestSupport.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/Dawlink/PlenaraKeyboards.h"

#include <thread>

namespace OV::QHL2::Testing {
namespace {

using namespace Plenara;
namespace Product = DeviceIds::Product;

class KeyboardThreads : public KeyboardFixture {
protected:
    // Runs the unit's reports through the input thread beside the setters and the flushes until every report was
    // dispatched.
    void race(ControllerDevice& device, uint16_t product, std::vector<uint8_t> descriptor, size_t reportLength,
              const std::function<void(int)>& set) {
        std::atomic<int> reports{0};
        device.setEventCallback([&](const DeviceEvent& event) {
            if (event.type == kEndEvent && event.index == 1) {
                ++reports;
            }
        });
        auto unit = plugKeyboard(product, std::move(descriptor));
        ASSERT_TRUE(device.open(unit->description().path));
        constexpr int kReports = 400;
        std::atomic<bool> done{false};
        std::thread input([&] {
            for (int n = 0; n < kReports; ++n) {
                auto report = zeroReport(1, reportLength);
                report[1] = uint8_t(n);
                report[5] = uint8_t(n * 7);
                report[9] = uint8_t(n * 3);
                report[reportLength - 1] = uint8_t(n % 5 == 0 ? 0xFC : n % 24);
                unit->sendInputReport(report);
                // One report at a time, as the device's own pace would: a flood overruns the input queue.
                if (!waitUntil([&] { return reports.load() > n; })) {
                    break;
                }
            }
        });
        std::thread setter([&] {
            for (int n = 0; !done.load(); ++n) {
                set(n);
                uint32_t value = 0;
                device.getValueU(kRKey, value);
            }
        });
        std::thread updater([&] {
            while (!done.load()) {
                device.getLEDs()->setLED(3, uint8_t(reports.load()));
                device.getLEDs()->flush(false);
            }
        });
        input.join();
        EXPECT_TRUE(waitUntil([&] { return reports.load() >= kReports; })) << reports.load();
        done = true;
        setter.join();
        updater.join();
        device.close();
    }
};

TEST_F(KeyboardThreads, TheAWhileItsValuesAndLEDsChange) {
    DirixA::Device device;
    race(device, Product::kPlenaraDirixA49,
         descriptorOf({{ReportKind::Input, 1, 29},
                       {ReportKind::Output, 0x80, 21},
                       {ReportKind::Output, 0xF4, 32},
                       {ReportKind::Feature, 0xD0, 32}}),
         30, [&](int n) {
             device.setValueU(kPdlM, uint32_t(n % 4));
             device.setValueU(FourCC::FUsr, 1);
         });
}

TEST_F(KeyboardThreads, TheSecondGenerationWhileItsValuesRawHandlerAndLEDsChange) {
    DirixMK2::Device device;
    std::atomic<int> raw{0};
    race(device, Product::kPlenaraDirixS49MK2,
         descriptorOf({{ReportKind::Input, 1, 31},
                       {ReportKind::Output, 0x80, 69},
                       {ReportKind::Output, 0x81, 88},
                       {ReportKind::Output, 0xF3, 1},
                       {ReportKind::Output, 0xF4, 32},
                       {ReportKind::Feature, 0xD0, 32}}),
         32, [&](int n) {
             device.setValueU(DirixMK2::kLED1, uint32_t(n % 120));
             device.setValueU(DirixMK2::kPdAI, uint32_t(n % 2));
             device.setUnitNumber(uint8_t(n % 4));
             if (n % 2 == 0) {
                 device.setRawReportHandler([&](std::span<const uint8_t>) { ++raw; });
             } else {
                 device.setRawReportHandler({});
             }
         });
}

} // namespace
} // namespace OV::QHL2::Testing

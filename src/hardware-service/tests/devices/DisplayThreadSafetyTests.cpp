// Also built on its own with ThreadSanitizer (devices_tsan_tests).

#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "devices/BulkDisplayImplementation.h"

#include <thread>

namespace OV::QHL2::Testing {
namespace {

using Platform::SimulatedEventFormat;
using Platform::SimulatedRequestOp;

// An update thread drawing pictures and a request thread delivering 'dsD' data and settings to the same screen.
// Each report or frame must come out whole: a report's header and pixels from one write.
template <class Screens> void writeFromTwoThreads(Screens& screens, int rounds) {
    auto first = filledPicture(480, 272, 0xFF00FF00);
    auto second = filledPicture(480, 272, 0xFFFF0000);
    std::vector<uint8_t> data(240, 0x5A);
    std::thread update([&] {
        const Rect region{0, 0, 120, 4};
        for (int i = 0; i < rounds; ++i)
            screens.sendPictureChanges(0, i % 2 ? *first : *second, &region, i % 3 ? nullptr : first.get());
    });
    std::thread requests([&] {
        for (int i = 0; i < rounds; ++i) {
            screens.writeFrameData({0, uint32_t(i % 100) << 16, 60 << 16 | 2, 240, data});
            screens.setContrast(0, float(i % 10) / 10.0f);
            screens.setBrightness(0, uint32_t(i % 100));
            screens.setInverted(0, i % 2 == 0);
        }
    });
    update.join();
    requests.join();
}

class DisplayThreadSafetyTest : public ScreenFixture {};

TEST_F(DisplayThreadSafetyTest, HIDReportsStayWholeUnderTwoWriters) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, 32, 1);
    HIDDisplayImplementation screens(m_owner, 480, 272, 32, 1);
    screens.initialize();
    writeFromTwoThreads(screens, 200);
    for (const auto& report : outputReports(*device)) {
        ASSERT_EQ(report.size(), 265u);
        const uint32_t width = le16(report, ScreenOutputReport::kWidthOffset);
        const uint8_t first = report[ScreenOutputReport::kPixelsOffset];
        if (width == 60) {
            // 'dsD' data: 240 bytes of 0x5A.
            ASSERT_TRUE(std::all_of(report.begin() + 9, report.begin() + 249, [](uint8_t b) { return b == 0x5A; }));
        } else {
            ASSERT_EQ(width, 120u);
            ASSERT_TRUE(first == 0x07 || first == 0xF8) << int(first);
            ASSERT_TRUE(std::all_of(report.begin() + 9, report.begin() + 249,
                                    [&](uint8_t b) { return b == first || b == (first == 0x07 ? 0xE0 : 0x00); }));
        }
    }
}

TEST_F(DisplayThreadSafetyTest, BulkFramesAndSettingsUnderTwoWriters) {
    SimulatedDeviceDescription bulk =
        driverDevice(SimulatedEventFormat::ClassDriver, "SCREEN1", DeviceIds::kBulkDisplayProductId);
    bulk.interfaceClass = std::string(DeviceIds::kOvbdInterfaceGuid);
    auto bulkDevice = plug(bulk);
    openScreens(DeviceIds::kBulkDisplayProductId, 480, 272, 96, 1);
    BulkDisplayImplementation screens(m_owner, 480, 272, 96, 1);
    screens.initialize();
    ASSERT_TRUE(screens.isBulkOpen());
    writeFromTwoThreads(screens, 100);
    EXPECT_FALSE(writesOf(*bulkDevice, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData).empty());
}

} // namespace
} // namespace OV::QHL2::Testing

// Reports of any length and content, unreadable user data and failing writes: the keyboards neither crash nor
// leave their values outside what they can hold.

#include "KeyboardTestSupport.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/Dawlink/PlenaraKeyboards.h"

#include <random>

namespace OV::QHL2::Testing {
namespace {

using namespace Plenara;
namespace Product = DeviceIds::Product;

std::vector<uint8_t> anyDescriptor() {
    return descriptorOf({{ReportKind::Input, 1, 63},
                         {ReportKind::Output, 0x80, 88},
                         {ReportKind::Output, 0xF4, 32},
                         {ReportKind::Feature, 0xD0, 16}, // shorter than the user data
                         {ReportKind::Feature, 0xF8, 3}});
}

class HostileKeyboardInput : public KeyboardFixture {
protected:
    void shake(ControllerDevice& device, uint16_t product) {
        auto unit = plugKeyboard(product, anyDescriptor());
        unit->setFeatureReport(userDataReport(0x12345678));
        ASSERT_TRUE(device.open(unit->description().path));
        std::mt19937 random(product);
        const uint8_t ids[] = {1, 2, 15, 0xAA, 0x80, 0};
        for (int n = 0; n < 3000; ++n) {
            std::vector<uint8_t> report(1 + random() % 80);
            for (auto& byte : report) {
                byte = uint8_t(random());
            }
            report[0] = ids[random() % std::size(ids)];
            failWrites = (n % 7) == 0;
            feed(device, report);
            if (n % 97 == 0) {
                device.setValueU(makeFourCC('P', 'd', 'l', 'M'), uint32_t(random()));
                device.setValueU(DirixMK2::kLED1, uint32_t(random()));
                device.setValueU(DirixMK2::kPdAI, uint32_t(random()));
                device.setValueU(FourCC::FUsr, 1);
                device.getLEDs()->setLED(random() % 200, uint8_t(random()));
                device.getLEDs()->flush(n % 2 == 0);
            }
        }
        failWrites = false;
        uint32_t value = 0;
        ASSERT_TRUE(device.getValueU(kRKey, value));
        EXPECT_GE(int32_t(value), -3);
        EXPECT_LE(int32_t(value), 127);
        if (device.getValueU(DirixMK2::kLED1, value)) {
            EXPECT_LE(value, 100u);
        }
        EXPECT_TRUE(featureWrites(*unit, 0xD0).empty()) << "a block that could not be read is never overwritten";
        device.close();
    }
};

TEST_F(HostileKeyboardInput, TheA) {
    DirixA::Device device;
    shake(device, Product::kPlenaraDirixA49);
}

TEST_F(HostileKeyboardInput, TheM) {
    DirixM::Device device;
    shake(device, Product::kPlenaraDirixM);
}

TEST_F(HostileKeyboardInput, TheSecondGeneration) {
    DirixMK2::Device device;
    size_t raw = 0;
    device.setRawReportHandler([&](std::span<const uint8_t> payload) { raw += payload.size() >= 50 ? 1 : 1000; });
    shake(device, Product::kPlenaraDirixS49MK2);
    EXPECT_LT(raw, 1000u) << "only payloads of 50 bytes or more";
}

} // namespace
} // namespace OV::QHL2::Testing

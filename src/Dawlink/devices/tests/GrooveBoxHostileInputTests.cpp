// Reports of any length and content (pad lists without an end among them), unreadable user data and failing LED
// and command writes: the groove boxes neither crash nor leave their values outside what they can hold.

#include "GrooveBoxTestSupport.h"

#include <cstring>
#include <random>

namespace OV::QHL2::Testing {
namespace {

class HostileGrooveBoxInput : public GrooveBoxFixture {
protected:
    void shake(ControllerDevice& device, uint16_t product) {
        failFeatureReads = true;
        unit = plugKeyboard(product, product == Product::kBrakkaQuillMK3 ? quillDescriptor() : fullSizeDescriptor());
        ASSERT_TRUE(device.open(unit->description().path));
        failFeatureReads = false;
        std::mt19937 random(product);
        const uint8_t ids[] = {1, 2, 2, 0x80, 0};
        for (int n = 0; n < 3000; ++n) {
            std::vector<uint8_t> report(1 + random() % 90);
            for (auto& byte : report) {
                byte = uint8_t(random() | (n % 3 == 0 ? 0x01 : 0)); // every third a pad list without an end
            }
            report[0] = ids[random() % std::size(ids)];
            failWrites = (n % 7) == 0;
            feed(device, report);
            if (n % 97 == 0) {
                device.setValueU(GrooveBox::kPdlM, uint32_t(random()));
                device.setValueU(GrooveBox::kPdlI, uint32_t(random()));
                device.setValueU(GrooveBox::kHPM, uint32_t(random()));
                device.setValueU(GrooveBox::kLED1, uint32_t(random()));
                const uint32_t bits = uint32_t(random());
                float x = 0;
                std::memcpy(&x, &bits, sizeof x); // NaNs and infinities among them
                device.setValueF(GrooveBox::kPadS, x);
                device.setValueU(FourCC::FUsr, 1);
                device.getLEDs()->setLED(random() % 200, uint8_t(random()));
                device.getLEDs()->flush(n % 2 == 0);
            }
            if (n == 1500) {
                failFeatureReads = true;
                device.readUserData();
                failFeatureReads = false;
            }
        }
        failWrites = false;
        uint32_t value = 0;
        ASSERT_TRUE(device.getValueU(GrooveBox::kLED1, value));
        EXPECT_LE(value, 100u);
        float sensitivity = -1;
        ASSERT_TRUE(device.getValueF(GrooveBox::kPadS, sensitivity));
        EXPECT_GE(sensitivity, 0.0f);
        EXPECT_LE(sensitivity, 1.0f);
        if (device.getValueU(GrooveBox::kPdlM, value)) {
            EXPECT_GE(value, 1u);
            EXPECT_LE(value, 3u);
            for (const uint32_t detector : {GrooveBox::kPdl, GrooveBox::kMic, GrooveBox::kHPM}) {
                ASSERT_TRUE(device.getValueU(detector, value));
                EXPECT_LE(value, 1u);
            }
        }
        EXPECT_TRUE(featureWrites(*unit, 0xD0).empty()) << "a block that could not be read is never overwritten";
        device.close();
    }
};

TEST_F(HostileGrooveBoxInput, TheMK3) {
    BrakkaMK3::Device device;
    shake(device, Product::kBrakkaMK3);
}

TEST_F(HostileGrooveBoxInput, ThePlus) {
    BrakkaPlus::Device device;
    shake(device, Product::kBrakkaPlus);
}

TEST_F(HostileGrooveBoxInput, TheQuillMK3) {
    size_t padEvents = 0;
    BrakkaQuillMK3::Device device([&](const DeviceEvent& event) {
        padEvents += event.type >= kPadSwitchOnEvent && event.type <= kPadPressureEvent;
    });
    shake(device, Product::kBrakkaQuillMK3);
    EXPECT_GT(padEvents, 0u);
}

} // namespace
} // namespace OV::QHL2::Testing

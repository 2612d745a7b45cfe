// A groove box's input thread decoding control reports and pad lists while other threads set its values, write
// its user data and flush its LEDs as the update thread does: built also under ThreadSanitizer
// (DawlinkDevicesThreadSanitizer).

#include "GrooveBoxTestSupport.h"

#include <thread>

namespace OV::QHL2::Testing {
namespace {

class GrooveBoxThreads : public GrooveBoxFixture {
protected:
    void race(ControllerDevice& device, uint16_t product, size_t controlLength) {
        std::atomic<int> reports{0};
        std::atomic<int> pads{0};
        device.setEventCallback([&](const DeviceEvent& event) {
            if (event.type == kEndEvent && event.index != 0) {
                ++reports;
            }
            pads += event.type == kPadHitOnEvent;
        });
        unit = plugKeyboard(product, product == Product::kBrakkaQuillMK3 ? quillDescriptor() : fullSizeDescriptor());
        unit->setFeatureReport(userDataReport(familyId(product, 1), 50));
        ASSERT_TRUE(device.open(unit->description().path));
        constexpr int kReports = 400;
        std::atomic<bool> done{false};
        std::thread input([&] {
            for (int n = 0; n < kReports; ++n) {
                auto report = zeroReport(n % 2 == 0 ? 1 : 2, n % 2 == 0 ? controlLength : 64);
                if (n % 2 == 0) {
                    report[1] = uint8_t(n);
                    report[5] = uint8_t(n * 7);
                    report[8] = uint8_t(n * 3);
                } else {
                    report[1] = uint8_t(n % 16), report[2] = 0x1F, report[3] = uint8_t(n);
                }
                unit->sendInputReport(report);
                // One report at a time, as the device's own pace would: a flood overruns the input queue.
                if (!waitUntil([&] { return reports.load() > n; })) {
                    break;
                }
            }
        });
        std::thread setter([&] {
            for (int n = 0; !done.load(); ++n) {
                device.setValueU(GrooveBox::kLED1, uint32_t(n % 120));
                device.setValueF(GrooveBox::kPadS, float(n % 13) * 0.1f);
                device.setValueU(GrooveBox::kPdlM, uint32_t(n % 4));
                device.setValueU(GrooveBox::kPdlI, uint32_t(n % 2));
                device.setValueU(GrooveBox::kHPM, uint32_t(n % 3));
                device.setValueU(FourCC::FUsr, 1);
                uint32_t value = 0;
                device.getValueU(GrooveBox::kPdl, value);
                device.getValueU(GrooveBox::kMic, value);
                device.getValueU(GrooveBox::kDCIn, value);
            }
        });
        std::thread updater([&] {
            while (!done.load()) {
                device.getLEDs()->setLED(3, uint8_t(reports.load()));
                device.getLEDs()->setLED(70, uint8_t(reports.load() / 2));
                device.getLEDs()->flush(reports.load() % 2 == 0);
            }
        });
        input.join();
        EXPECT_TRUE(waitUntil([&] { return reports.load() >= kReports; })) << reports.load();
        done = true;
        setter.join();
        updater.join();
        EXPECT_EQ(pads.load(), kReports / 2);
        device.close();
    }
};

TEST_F(GrooveBoxThreads, ThePlusWhileItsValuesUserDataAndLEDsChange) {
    BrakkaPlus::Device device;
    race(device, Product::kBrakkaPlus, 42);
}

TEST_F(GrooveBoxThreads, TheQuillMK3WhileItsValuesUserDataAndLEDsChange) {
    BrakkaQuillMK3::Device device;
    race(device, Product::kBrakkaQuillMK3, 14);
}

} // namespace
} // namespace OV::QHL2::Testing

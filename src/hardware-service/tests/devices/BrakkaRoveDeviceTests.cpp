/*
 * Checks a Rove device in both directions against a simulated unit. Input reports must come out as
 * button, encoder and touch strip events, while LED, meter and unit-number calls must end in the
 * right bytes of output and feature reports. Events are collected by an EventLog, and written
 * reports are read back from the simulated unit.
 */
#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include "devices/BrakkaRoveDevice.h"

namespace OV::QHL2::Testing {
namespace {

using Rove = BrakkaRove::Device;

// Sizes leave out the report id, so the buffers in the tests are one byte longer: 17 for report 1,
// 49 for report 2, 33 for 0xD0.
std::vector<uint8_t> roveDescriptor() {
    return descriptorOf({{ReportKind::Input, 1, 16},
                         {ReportKind::Input, 2, 48},
                         {ReportKind::Output, 0x80, 53},
                         {ReportKind::Output, 0x81, 80},
                         {ReportKind::Output, 0x82, 88},
                         {ReportKind::Feature, 0xD0, 32}});
}

TEST(RoveScaling, LevelsFollowTheBrightnessCurve) {
    struct Case {
        uint8_t value;
        uint8_t brightness;
        uint8_t expected;
    };
    // At brightness 100, values up to 127 pass unchanged, and 128 to 228 stand for 0 to 100 %,
    // spread over 10 to 127: 178 is 50 %, 10 + 58.5, rounded to 69. Brightness 0 leaves about a
    // tenth, so 228 gives 13 and not darkness.
    for (const Case c :
         {Case{0, 100, 0}, Case{127, 100, 127}, Case{100, 100, 100}, Case{128, 100, 10}, Case{228, 100, 127},
          Case{255, 100, 127}, Case{178, 100, 69}, Case{128, 0, 1}, Case{228, 0, 13}}) {
        EXPECT_EQ(Rove::scaledLED(c.value, c.brightness), c.expected)
            << "value " << int(c.value) << " brightness " << int(c.brightness);
    }
}

class RoveTest : public ModelFixture {
protected:
    std::shared_ptr<SimulatedDevice> open(Rove& device, std::vector<uint8_t> userData = {}) {
        auto simulated = plugModel(modelDevice(DeviceIds::Product::kBrakkaRove, roveDescriptor(), "ROVE-1"));
        // The user data must be in place before the open, so that the device can find it there.
        if (!userData.empty()) {
            simulated->setFeatureReport(userData);
        }
        EXPECT_TRUE(device.open(simulated->description().path));
        return simulated;
    }
};

TEST_F(RoveTest, OpenReadsReport1AndDispatchesEncoderButtonsAndStrips) {
    Rove device;
    EventLog log;
    device.setEventCallback(log.callback());
    auto first = zeroReport(1, 17);
    first[1] = 0x03; // encoder at 3
    first[2] = 0x02; // button 1 held
    setInput(first);
    auto simulated = open(device);
    EXPECT_EQ(gets(), (std::vector<std::pair<uint8_t, size_t>>{{1, 17}}));
    // The button was already held when the device opened, and that alone yields a press event.
    EXPECT_EQ(keys(log.ofType(kButtonEvent)), (std::vector<EventKey>{{kButtonEvent, 1, 1}}));
    auto next = first;
    next[1] = 0x02;
    device.processReport(HIDReport(next[0], next.data() + 1, next.size() - 1), 0);
    // The log is not cleared, so a single event also shows that the position 3 read at opening
    // counted as no movement.
    EXPECT_EQ(keys(log.ofType(kEncoderEvent)), (std::vector<EventKey>{{kEncoderEvent, 0, uint32_t(-1)}}));
    auto strips = zeroReport(2, 49);
    // After the id come six bytes a strip: strip 7 starts at 1 + 42 = 43, and its state word at
    // 45, low byte first.
    strips[1 + 6 * 7 + 2] = 0x10; // strip 7, first state word
    device.processReport(HIDReport(strips[0], strips.data() + 1, strips.size() - 1), 0);
    EXPECT_EQ(keys(log.ofType(kTouchstripEvent)),
              (std::vector<EventKey>{{kTouchstripEvent, 7, DeviceEvent::pairBits(0x10, 0)}}));
}

TEST_F(RoveTest, ThreeLEDReportsTheFirstScaled) {
    Rove device;
    auto simulated = open(device);
    auto& leds = *device.getLEDs();
    leds.setLED(0, 128);  // level 0 % -> 10
    leds.setLED(52, 228); // level 100 % -> 127
    leds.setLED(53, 228); // report 0x81: as stored
    // LEDs run on through the reports: 0 to 52 in 0x80, 53 to 132 in 0x81, 133 to 220 in 0x82. LED
    // 220 is therefore byte 1 + 87 = 88.
    leds.setLED(220, 0x13);
    ASSERT_TRUE(leds.flush(false));
    const auto r80 = outputs(*simulated, 0x80);
    const auto r81 = outputs(*simulated, 0x81);
    const auto r82 = outputs(*simulated, 0x82);
    ASSERT_EQ(r80.size(), 1u);
    ASSERT_EQ(r81.size(), 1u);
    ASSERT_EQ(r82.size(), 1u);
    EXPECT_EQ(r80[0].at(1), 10);
    EXPECT_EQ(r80[0].at(53), 127);
    EXPECT_EQ(r81[0].at(1), 228);
    EXPECT_EQ(r82[0].at(88), 0x13);
    leds.setLED(220, 0x14);
    leds.flush(false);
    EXPECT_EQ(outputs(*simulated, 0x80).size(), 1u);
    EXPECT_EQ(outputs(*simulated, 0x81).size(), 1u);
    EXPECT_EQ(outputs(*simulated, 0x82).size(), 2u) << "only the report that changed";
}

TEST_F(RoveTest, MetersAreTheClientBarsOnTheDeviceLEDs) {
    Rove device;
    auto& meter = *device.getLevelMeter();
    EXPECT_EQ(meter.getMeterCount(), 2u);
    EXPECT_TRUE(meter.setLevel(1, 0.5f, false));
    auto& leds = *device.getLEDsV1();
    // Meter 1 owns the eight LEDs from 45; a level of 0.5 lights the first four.
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(leds.ledByte(45 + i) != 0, i < 4) << i;
    }
    EXPECT_FALSE(meter.setLevel(2, 1.0f, false));
}

TEST_F(RoveTest, UnitNumberGoesIntoTheUserDataAndResetForgetsIt) {
    Rove device;
    // The filler makes any byte that setUnitNumber() fails to carry over show up in the
    // comparison.
    std::vector<uint8_t> stored(33, 0x33);
    stored[0] = 0xD0;
    stored[1] = 2;
    stored[2] = 0;
    stored[3] = uint8_t(DeviceIds::Product::kBrakkaRove & 0xFF);
    stored[4] = uint8_t(DeviceIds::Product::kBrakkaRove >> 8);
    stored[5] = 3;
    auto simulated = open(device, stored);
    uint8_t unit = 0;
    device.getUnitNumber(unit);
    EXPECT_EQ(unit, 3);
    EXPECT_TRUE(device.setUnitNumber(1));
    const auto written = features(*simulated);
    ASSERT_EQ(written.size(), 1u);
    auto expected = stored;
    expected[5] = 1;
    EXPECT_EQ(written[0], expected) << "everything else kept as read";
    device.resetState();
    device.getUnitNumber(unit);
    EXPECT_EQ(unit, 0);
}

} // namespace
} // namespace OV::QHL2::Testing

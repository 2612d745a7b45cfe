#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/FX2Device.h"
#include "devices/HIDDevice.h"
#include "outputs/FX2LEDOutputs.h"
#include "outputs/HIDLEDOutput.h"
#include "outputs/ServerLEDs.h"

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::Outputs;
using Platform::SimulatedRequestOp;

// The LED outputs written to devices on the simulated bus, as the controllers write them.
class DeviceOutputPortTest : public SimulatedBusFixture {
protected:
    static std::vector<std::vector<uint8_t>> writesOf(const SimulatedDevice& device, SimulatedRequestOp op,
                                                      uint32_t code = 0) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& write : device.hostWrites()) {
            if (write.op == op && (op != SimulatedRequestOp::IoControl || write.code == code))
                out.push_back(write.bytes);
        }
        return out;
    }
};

TEST_F(DeviceOutputPortTest, HIDReportsReachTheOpenDeviceOnlyWhileItIsOpen) {
    auto description = hidDevice();
    description.reportDescriptor = {0x75, 8, 0x95}; // no capabilities: reports go out as they are
    auto simulated = plug(description);
    auto hid = std::make_shared<HIDDevice>();
    std::shared_ptr<USBDevice> current;
    auto port = std::make_shared<DeviceOutputPort>([&] { return current.get(); });
    const auto* layout = findHIDLEDLayout("BrakkaMK2");
    ServerLEDs leds(layout->ledCount, {}, std::make_unique<HIDLEDOutput>(*layout), port);
    leds.setLED(0, 0x80 + 100);

    EXPECT_FALSE(leds.updateLEDs(true)); // no device yet
    ASSERT_TRUE(hid->open(simulated->description().path));
    current = hid;
    ASSERT_TRUE(leds.updateLEDs(false));
    auto reports = writesOf(*simulated, SimulatedRequestOp::WriteReport);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].size(), 49u);
    EXPECT_EQ(reports[0][0], 0x80);
    EXPECT_EQ(reports[0][1], 127);
    EXPECT_EQ(reports[2][0], 0x82);

    // A driver-device command sent to a HID device is refused without reaching it.
    const uint8_t bytes[8] = {};
    EXPECT_FALSE(port->vendorCommand(VendorCommand::LEDsAndDigits, bytes));
    hid->close();
    leds.setLED(1, 5);
    EXPECT_FALSE(leds.updateLEDs(false));
    EXPECT_EQ(writesOf(*simulated, SimulatedRequestOp::WriteReport).size(), 3u);
}

TEST_F(DeviceOutputPortTest, DriverDeviceCommandsCarryTheirNumberAndBytes) {
    auto simulated = plug(driverDevice(Platform::SimulatedEventFormat::FX2Current));
    auto fx2 = std::make_shared<FX2Device>();
    ASSERT_TRUE(fx2->open(simulated->description().path));
    auto port = std::make_shared<DeviceOutputPort>([fx2]() -> USBDevice* { return fx2.get(); });
    ServerLEDs leds(58, {}, std::make_unique<FirstGrooveBoxLEDs>(), port);
    leds.setLED(57, 92);
    ASSERT_TRUE(leds.updateLEDs(false));
    const auto commands = writesOf(*simulated, SimulatedRequestOp::IoControl, DriverCode::kVendorCommand);
    ASSERT_GE(commands.size(), 2u);
    const auto& second = commands.back();
    ASSERT_EQ(second.size(), 33u); // the command number, then the frame
    EXPECT_EQ(second[0], 12);
    EXPECT_EQ(second[1], 30);
    EXPECT_EQ(second[1 + 28], 92);

    // Device memory through the same port.
    std::vector<uint8_t> block(64, 0x3C);
    ASSERT_TRUE(port->writeBlocks(2, block));
    std::vector<uint8_t> back(64, 0);
    ASSERT_TRUE(port->readBlocks(2, back));
    EXPECT_EQ(back, block);
    std::vector<uint8_t> feature(32);
    EXPECT_FALSE(port->getFeatureReport(0xD0, feature)); // not a HID device
}

} // namespace
} // namespace OV::QHL2::Testing

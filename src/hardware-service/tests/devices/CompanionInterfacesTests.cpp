#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/CompanionInterfaces.h"

namespace OV::QHL2::Testing {
namespace {

using Platform::SimulatedEventFormat;

class CompanionInterfacesTest : public SimulatedBusFixture {
protected:
    USBDeviceFilter classFilter() {
        USBDeviceFilter f;
        f.kind = kVendorUSB;
        f.windowsId = WindowsInterfaceId(kDriverClass);
        return f;
    }
    std::shared_ptr<SimulatedDevice> plugInterface(const std::string& serial, uint32_t mode,
                                                   std::optional<std::array<uint8_t, 7>> firmware = std::nullopt) {
        SimulatedDeviceDescription d = driverDevice(SimulatedEventFormat::ClassDriver, serial);
        d.deviceMode = mode;
        d.firmwareUpdateStatus = firmware;
        // Two interfaces of one device: one path each.
        d.path = Platform::makeSimulatedDevicePath("sim\\usb", d.vendorId, d.productId, d.revision,
                                                   serial + "&mi_0" + std::to_string(mode));
        return plug(d);
    }
};

TEST_F(CompanionInterfacesTest, MidiInterfaceIsTheOneOfTheSerialInMidiMode) {
    plugInterface("OTHER", 0);
    plugInterface("MINE", 3); // the display interface of the same device
    auto midi = plugInterface("MINE", 0);
    OVUCDevice device;
    ASSERT_TRUE(openMIDICompanion(device, classFilter(), "MINE"));
    EXPECT_EQ(device.path(), midi->description().path);
    EXPECT_FALSE(openMIDICompanion(device, classFilter(), "NOBODY"));
    EXPECT_TRUE(device.isOpened()) << "nothing found: the device stays as it was";
}

TEST_F(CompanionInterfacesTest, InterfaceUpdatingItsFirmwareIsLeftAlone) {
    plugInterface("FW", 0, std::array<uint8_t, 7>{1, 0, 0, 0, 0, 0, 3});
    OVUCDevice device;
    EXPECT_FALSE(openMIDICompanion(device, classFilter(), "FW"));
    EXPECT_FALSE(device.isOpened());
}

TEST_F(CompanionInterfacesTest, DisplayInterfaceIsTheOneThatServesTheDisplay) {
    plugInterface("D", 0);
    auto display = plugInterface("D", 3);
    const auto found = findDisplayCompanion(classFilter(), "D");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path(), display->description().path);
    EXPECT_EQ(findDisplayCompanion(classFilter(), "X"), nullptr);
}

} // namespace
} // namespace OV::QHL2::Testing

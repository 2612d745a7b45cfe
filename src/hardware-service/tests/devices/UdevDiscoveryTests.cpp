// Discovery on the Linux backend with a mocked udev: libudev lists and announces hidraw nodes of a sysfs tree
// that umockdev makes up, and the factory sees them; reports stay on the simulated bus (there is no HID device
// behind the mocked nodes). Runs only under umockdev-run (the ctest test UdevDiscovery); skips elsewhere.

#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/HIDDevice.h"
#include "devices/USBDeviceFactory.h"

#include "platform/devices/LinuxDeviceBackend.h"

#include <cstdlib>

#ifdef OV_HAVE_UMOCKDEV
#include <umockdev.h>
#endif

namespace OV::QHL2::Testing {
namespace {

#ifdef OV_HAVE_UMOCKDEV

// udev lists and watches; opening goes to the simulated bus, where a device of the same path answers.
class UdevListedBackend : public Platform::DeviceBackend {
public:
    UdevListedBackend(std::shared_ptr<Platform::LinuxDeviceBackend> udev, std::shared_ptr<Platform::SimulatedBus> bus)
        : m_udev(std::move(udev)), m_bus(std::move(bus)) {
        m_token = m_udev->addListener([this](const Platform::DeviceInterfaceEvent& event) { notifyListeners(event); });
    }
    ~UdevListedBackend() override { m_udev->removeListener(m_token); }

    std::vector<std::string> listInterfaces(std::string_view interfaceClass) override {
        return m_udev->listInterfaces(interfaceClass);
    }
    std::unique_ptr<Platform::DeviceHandle> open(std::string_view path) override { return m_bus->open(path); }

private:
    std::shared_ptr<Platform::LinuxDeviceBackend> m_udev;
    std::shared_ptr<Platform::SimulatedBus> m_bus;
    uint64_t m_token = 0;
};

class UdevDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("UMOCKDEV_DIR") == nullptr) {
            GTEST_SKIP() << "needs a mocked udev: runs under umockdev-run as the test UdevDiscovery";
        }
        m_testbed = umockdev_testbed_new();
    }
    void TearDown() override {
        if (m_testbed != nullptr) {
            g_object_unref(m_testbed);
        }
    }

    // A USB device with its HID interface and hidraw node; answers the hidraw node's system path.
    std::string addHidDevice(const char* name, const char* product, const char* serial, int node) {
        const std::string usbName = std::string("usb-") + name;
        gchar* usb =
            umockdev_testbed_add_device(m_testbed, "usb", usbName.c_str(), nullptr, "idVendor", "f7a1", "idProduct",
                                        product, "bcdDevice", "0102", "manufacturer", "Orvanta", "product", "Brakka",
                                        "serial", serial, nullptr, "DEVTYPE", "usb_device", nullptr);
        const std::string hidId = std::string("0003:0000F7A1:0000") + product;
        const std::string hidName = std::string("0003:F7A1:") + product + "." + std::to_string(node);
        gchar* hid = umockdev_testbed_add_device(m_testbed, "hid", hidName.c_str(), usb, nullptr, "HID_ID",
                                                 hidId.c_str(), nullptr);
        const std::string nodeName = "hidraw" + std::to_string(node);
        const std::string devName = "/dev/" + nodeName;
        gchar* hidraw = umockdev_testbed_add_device(m_testbed, "hidraw", nodeName.c_str(), hid, "dev", "247:0", nullptr,
                                                    "DEVNAME", devName.c_str(), nullptr);
        std::string path = hidraw != nullptr ? hidraw : "";
        g_free(usb);
        g_free(hid);
        g_free(hidraw);
        return path;
    }

    UMockdevTestbed* m_testbed = nullptr;
};

TEST_F(UdevDiscoveryTest, EnumerationAndHotPlugReachTheFactory) {
    const std::string first = addHidDevice("1", "1120", "U1", 0);
    ASSERT_FALSE(first.empty());
    auto udev = std::make_shared<Platform::LinuxDeviceBackend>();
    ASSERT_TRUE(udev->hasUdev());
    const auto listed = udev->listInterfaces(Platform::kHidInterfaceClass);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "/dev/hidraw0#vid_f7a1&pid_1120&rev_0102");

    // The same paths on the simulated bus answer the reports.
    auto bus = std::make_shared<Platform::SimulatedBus>();
    for (const char* path : {"/dev/hidraw0#vid_f7a1&pid_1120&rev_0102", "/dev/hidraw1#vid_f7a1&pid_1121&rev_0102"}) {
        SimulatedDeviceDescription d = hidDevice(path);
        d.path = path;
        bus->plug(std::make_shared<SimulatedDevice>(d));
    }
    Platform::ScopedDeviceBackend scope(std::make_shared<UdevListedBackend>(udev, bus));

    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> seen;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
            std::lock_guard lock(mutex);
            seen.emplace_back(true, path);
        },
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
            std::lock_guard lock(mutex);
            seen.emplace_back(false, path);
        });
    USBDeviceFilter filter;
    filter.kind = kHID;
    filter.vendorId = DeviceIds::kVendorId;
    filter.windowsId = hidGuidMagic();
    ASSERT_TRUE(factory.enumerate(filter, true));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].second, listed[0]);
    }

    // Adding a device to the testbed announces it ("add"); a repeated report of it is not announced again.
    const std::string second = addHidDevice("2", "1121", "U2", 1);
    umockdev_testbed_uevent(m_testbed, second.c_str(), "add");
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return seen.size() == 2;
    }));
    umockdev_testbed_uevent(m_testbed, first.c_str(), "remove");
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return seen.size() >= 3;
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (std::pair<bool, std::string>{true, "/dev/hidraw1#vid_f7a1&pid_1121&rev_0102"}));
    EXPECT_EQ(seen[2], (std::pair<bool, std::string>{false, listed[0]}));
}

#else

TEST(UdevDiscoveryTest, EnumerationAndHotPlugReachTheFactory) {
    GTEST_SKIP() << "built without umockdev (libumockdev-dev)";
}

#endif

} // namespace
} // namespace OV::QHL2::Testing

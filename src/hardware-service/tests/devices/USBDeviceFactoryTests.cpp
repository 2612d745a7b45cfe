#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/HIDDevice.h"
#include "devices/USBDeviceFactory.h"

#include "OV/QHL2/DeviceCatalog.h"

#include <atomic>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::SimulatedEventFormat;

// Arrivals and removals the factory reports.
struct Announcements {
    std::mutex mutex;
    std::vector<std::string> arrived;
    std::vector<std::string> removed;

    void connect(USBDeviceFactory& factory) {
        factory.setCallbacks(
            [this](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
                std::lock_guard lock(mutex);
                arrived.push_back(path);
            },
            [this](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
                std::lock_guard lock(mutex);
                removed.push_back(path);
            });
    }
    size_t arrivals() {
        std::lock_guard lock(mutex);
        return arrived.size();
    }
    size_t removals() {
        std::lock_guard lock(mutex);
        return removed.size();
    }
};

USBDeviceFilter filter(uint32_t kind, uint16_t vendor, uint16_t product, std::string_view id) {
    USBDeviceFilter f;
    f.kind = kind;
    f.vendorId = vendor;
    f.productId = product;
    f.windowsId = WindowsInterfaceId(id.data(), id.size());
    return f;
}

class USBDeviceFactoryTest : public SimulatedBusFixture {};

TEST_F(USBDeviceFactoryTest, MagicFilterWithoutIdsAnnouncesEveryPresentInterfaceWithoutReadingIds) {
    SimulatedDeviceDescription other = hidDevice("OTHER");
    other.vendorId = 0x1234;
    auto mine = plug(hidDevice("MINE"));
    auto theirs = plug(other);
    std::atomic<int> identityReads{0};
    for (auto* device : {mine.get(), theirs.get()}) {
        device->setRequestHandler([&](const SimulatedRequest&) {
            ++identityReads;
            return Decision::passOn();
        });
    }
    USBDeviceFactory factory;
    Announcements seen;
    seen.connect(factory);
    ASSERT_TRUE(factory.enumerate(filter(kHID, 0, 0, "hid-guid-magic"), false));
    EXPECT_TRUE(factory.lastResult());
    EXPECT_FALSE(factory.osImpl()->checksIds());
    EXPECT_EQ(seen.arrivals(), 2u);
    EXPECT_EQ(identityReads.load(), 0);
}

TEST_F(USBDeviceFactoryTest, CheckedIdsRejectOtherProductsAndARejectedPathLeavesWithoutARemoval) {
    auto wanted = plug(hidDevice("W"));
    SimulatedDeviceDescription other = hidDevice("X");
    other.productId = DeviceIds::Product::kBrakkaMK2;
    auto unwanted = plug(other);

    USBDeviceFactory factory;
    Announcements seen;
    seen.connect(factory);
    ASSERT_TRUE(
        factory.enumerate(filter(kHID, DeviceIds::kVendorId, DeviceIds::Product::kBrakkaMK3, "hid-guid-magic"), true));
    EXPECT_TRUE(factory.osImpl()->checksIds());
    ASSERT_EQ(seen.arrivals(), 1u);
    EXPECT_EQ(seen.arrived[0], wanted->description().path);
    const auto table = factory.osImpl()->pathTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_FALSE(table.at(unwanted->description().path));

    ASSERT_TRUE(m_bus->unplug(unwanted->description().path));
    EXPECT_EQ(factory.osImpl()->pathTable().size(), 1u) << "the rejected entry is erased";
    EXPECT_EQ(seen.removals(), 0u);
    ASSERT_TRUE(m_bus->unplug(wanted->description().path));
    ASSERT_EQ(seen.removals(), 1u);
    EXPECT_EQ(seen.removed[0], wanted->description().path);
}

TEST_F(USBDeviceFactoryTest, APathDifferingOnlyInCaseIsTheSameEntryAndIsPassedOnLowerCased) {
    auto device = plug(hidDevice("CASE"));
    USBDeviceFactory factory;
    Announcements seen;
    seen.connect(factory);
    ASSERT_TRUE(factory.enumerate(filter(kHID, 0, 0, "hid-guid-magic"), false));
    std::string upper = device->description().path;
    for (char& c : upper) {
        c = char(std::toupper(uint8_t(c)));
    }
    factory.osImpl()->openDevicePath(upper);
    EXPECT_EQ(factory.osImpl()->pathTable().size(), 1u);
    ASSERT_EQ(seen.arrivals(), 1u) << "the same entry, already announced";
    EXPECT_EQ(seen.arrived[0], device->description().path);
    factory.osImpl()->removeDevicePath(upper);
    EXPECT_TRUE(factory.osImpl()->pathTable().empty());
    EXPECT_EQ(seen.removals(), 1u);
}

TEST_F(USBDeviceFactoryTest, ListeningAnnouncesLaterArrivalsOfItsClassOnlyUntilStopped) {
    USBDeviceFactory factory;
    Announcements seen;
    seen.connect(factory);
    ASSERT_TRUE(factory.enumerate(filter(kHID, 0, 0, "hid-guid-magic"), true));
    EXPECT_EQ(seen.arrivals(), 0u);
    auto hid = plug(hidDevice("LATE"));
    auto driver = plug(driverDevice(SimulatedEventFormat::None)); // another class: not announced
    EXPECT_EQ(seen.arrivals(), 1u);
    factory.stop();
    EXPECT_FALSE(factory.lastResult());
    EXPECT_TRUE(factory.osImpl()->pathTable().empty());
    m_bus->unplug(hid->description().path);
    plug(hidDevice("AFTER"));
    EXPECT_EQ(seen.arrivals(), 1u);
    EXPECT_EQ(seen.removals(), 0u);
    // A later enumerate announces the present paths again.
    ASSERT_TRUE(factory.enumerate(filter(kHID, 0, 0, "hid-guid-magic"), false));
    EXPECT_EQ(seen.arrivals(), 2u);
}

TEST_F(USBDeviceFactoryTest, DriverInterfaceFiltersProbeByKind) {
    // The keyboard's second interface is checked by id even without magic; another GUID text is not.
    const InterfaceDescriptor* keyboard =
        DeviceCatalog::instance().find(DeviceIds::kVendorId, DeviceIds::Product::kPlenaraDirixS49MK1, kVendorUSB);
    ASSERT_NE(keyboard, nullptr);
    SimulatedDeviceDescription d =
        driverDevice(SimulatedEventFormat::None, "KB", DeviceIds::Product::kPlenaraDirixS61MK1);
    d.interfaceClass = std::string(keyboard->windowsId.data(), keyboard->windowsId.size());
    plug(d);
    USBDeviceFactory factory;
    Announcements seen;
    seen.connect(factory);
    ASSERT_TRUE(factory.enumerate(*keyboard, false));
    EXPECT_TRUE(factory.osImpl()->checksIds());
    EXPECT_EQ(seen.arrivals(), 0u) << "the S61's interface does not match the S49's record";

    USBDeviceFilter plain = filter(kVendorUSB, DeviceIds::kVendorId, 1, kDriverClass);
    auto device = plug(driverDevice(SimulatedEventFormat::None));
    USBDeviceFactory unchecked;
    Announcements seenUnchecked;
    seenUnchecked.connect(unchecked);
    ASSERT_TRUE(unchecked.enumerate(plain, false));
    EXPECT_FALSE(unchecked.osImpl()->checksIds());
    EXPECT_EQ(seenUnchecked.arrivals(), 1u) << "opens, ids not compared";

    // Kind 4 checks ids and falls back to the path's fields when the descriptor cannot be read.
    device->setRequestHandler(answerCode(DriverCode::kGetDescriptor, DeviceStatus::kGenFailure));
    USBDeviceFactory firmware;
    Announcements seenFirmware;
    seenFirmware.connect(firmware);
    ASSERT_TRUE(firmware.enumerate(
        filter(kVendorUSB2, DeviceIds::kVendorId, DeviceIds::Product::kBrakkaMK1, kDriverClass), false));
    EXPECT_TRUE(firmware.osImpl()->checksIds());
    EXPECT_EQ(seenFirmware.arrivals(), 1u);
}

TEST_F(USBDeviceFactoryTest, GenericKindTakesIdsFromTheDescriptorOrItsPathWhenTheReplyIsShort) {
    SimulatedDeviceDescription d = driverDevice(SimulatedEventFormat::None);
    d.interfaceClass = std::string(Platform::kUsbDeviceInterfaceClass);
    d.path = "sim\\usb#vid_f7a1&pid_111e&rev_0001#g";
    auto device = plug(d);
    device->setRequestHandler(answerCode(DriverCode::kGetDescriptor, 0, std::vector<uint8_t>(17, 0)));
    USBDeviceFactory factory;
    Announcements seen;
    seen.connect(factory);
    ASSERT_TRUE(factory.enumerate(
        filter(kGenericUSB, DeviceIds::kVendorId, DeviceIds::Product::kBrakkaMK1, "usb-guid-magic"), false));
    EXPECT_EQ(seen.arrivals(), 1u);
}

TEST_F(USBDeviceFactoryTest, UnparsableGuidTextKeepsTheGuidItHad) {
    USBDeviceFactory factory;
    ASSERT_TRUE(factory.enumerate(filter(kHID, 0, 0, "hid-guid-magic"), false));
    const InterfaceGuid hid = factory.osImpl()->interfaceGuid();
    ASSERT_TRUE(factory.enumerate(filter(kVendorUSB, 0, 0, "{not-a-guid}"), false));
    EXPECT_EQ(factory.osImpl()->interfaceGuid(), hid);
    EXPECT_EQ(interfaceGuidText(hid), std::string(Platform::kHidInterfaceClass));
}

TEST(InterfaceGuidTextTest, IsTheBracedUpperCaseTextOfEveryField) {
    const struct {
        InterfaceGuid guid;
        const char* text;
    } cases[] = {
        {{}, "{00000000-0000-0000-0000-000000000000}"},
        {{0x0123ABCD, 0xEF01, 0x89AB, {0xCD, 0xEF, 0x00, 0x01, 0x9A, 0xBC, 0xDE, 0xF0}},
         "{0123ABCD-EF01-89AB-CDEF-00019ABCDEF0}"},
        {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
         "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
        {{0x1, 0x2, 0x3, {0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB}}, "{00000001-0002-0003-0405-060708090A0B}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interfaceGuidText(c.guid), c.text);
    }
}

TEST_F(USBDeviceFactoryTest, HidStringsThatCannotBeReadStayEmpty) {
    SimulatedDeviceDescription d = hidDevice("S");
    d.manufacturer.clear();
    auto device = plug(d);
    USBDeviceInfo info;
    info.manufacturer = "stale";
    ASSERT_TRUE(identifyDevicePath(device->description().path, info, true));
    EXPECT_EQ(info.manufacturer, "");
    EXPECT_EQ(info.product, "Brakka MK3");
    USBDeviceInfo byKind;
    EXPECT_TRUE(openDeviceByKind(device->description().path, kHID, byKind, false));
    EXPECT_EQ(byKind.productId, DeviceIds::Product::kBrakkaMK3);
    EXPECT_FALSE(openDeviceByKind(device->description().path, 9, byKind, false));
    EXPECT_FALSE(identifyDevicePath("sim#vid_0000&pid_0000&rev_0000#none", info, false));
}

TEST_F(USBDeviceFactoryTest, DeviceInfoOrPathFallsBackOnlyWithoutStrings) {
    const std::string path = "sim#vid_0abc&pid_0def&rev_0001#missing";
    USBDeviceInfo info;
    EXPECT_TRUE(readDeviceInfoOrParsePath(path, info, false));
    EXPECT_EQ(info.vendorId, 0x0ABC);
    EXPECT_FALSE(readDeviceInfoOrParsePath(path, info, true));
    EXPECT_FALSE(readDeviceInfoByPath(path, info, false));
}

} // namespace
} // namespace OV::QHL2::Testing

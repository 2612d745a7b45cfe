// The agent's device manager: the device-class filter's answer on the classes the manager serves, and the seam
// through which the supported-device entries create their controllers.

#include "OV/HWS2/PlenaraDeviceManager.h"

#include "OV/DeviceIds.h"

#include <gtest/gtest.h>

using namespace OV::HWS2;
using OV::QHL2::InterfaceDescriptor;
using OV::QHL2::SERVER::USBDeviceManager;

namespace {

InterfaceDescriptor identity(uint32_t kind, uint16_t vendorId, uint16_t productId) {
    InterfaceDescriptor descriptor;
    descriptor.kind = kind;
    descriptor.vendorId = vendorId;
    descriptor.productId = productId;
    return descriptor;
}

constexpr uint16_t kVOZ2 = OV::DeviceIds::Product::kPlenaraDirixS61MK2;

TEST(PlenaraDeviceManagerTest, TheClassFilterTellsWhetherTheManagerServesTheMakersKeyboards) {
    PlenaraDeviceManager manager;
    EXPECT_FALSE(manager.registerSupportedDevices()) << "no class is served yet";
    EXPECT_FALSE(manager.deviceClassFilter().lastAnswer());

    // Several units at once, so that no controller is made at registration.
    manager.addDeviceClass(std::make_shared<USBDeviceManager::SupportedMIDeviceClassImpl>(
        "PlenaraDirixMK2", identity(OV::QHL2::kHID, OV::DeviceIds::kVendorId, kVOZ2), true, false, 3, nullptr));
    EXPECT_TRUE(manager.registerSupportedDevices());
    EXPECT_TRUE(manager.deviceClassFilter().lastAnswer());

    struct Case {
        InterfaceDescriptor identity;
        bool anyProduct;
        bool belongs;
    };
    const uint16_t vendor = OV::DeviceIds::kVendorId;
    const uint16_t otherProduct = OV::DeviceIds::Product::kPlenaraDirixM;
    for (const Case& c : {
             Case{identity(OV::QHL2::kHID, vendor, 0), true, true},
             Case{identity(OV::QHL2::kHID, vendor, otherProduct), true, true},
             Case{identity(OV::QHL2::kHID, vendor, kVOZ2), false, true},
             Case{identity(OV::QHL2::kHID, vendor, otherProduct), false, false},
             Case{identity(OV::QHL2::kHID, vendor, 0), false, false},
             Case{identity(OV::QHL2::kVendorUSB, vendor, kVOZ2), true, false},
             Case{identity(OV::QHL2::kHID, uint16_t(vendor + 1), kVOZ2), true, false},
         }) {
        DeviceClassFilter filter(manager);
        EXPECT_EQ(filter.check(c.identity, c.anyProduct), c.belongs)
            << c.identity.kind << " " << c.identity.vendorId << " " << c.identity.productId << " " << c.anyProduct;
        EXPECT_EQ(filter.lastAnswer(), c.belongs);
    }
    manager.shutdown();
}

TEST(PlenaraDeviceManagerTest, AnEntryCreatesItsControllerThroughTheSeam) {
    int entryCalls = 0;
    int seamCalls = 0;
    const PlenaraDeviceManager::ControllerCreator entry = [&](const USBDeviceManager::SupportedDeviceClass&) {
        ++entryCalls;
        return nullptr;
    };
    USBDeviceManager::SupportedDeviceClassImpl deviceClass(
        "PlenaraDirixMK2", identity(OV::QHL2::kHID, OV::DeviceIds::kVendorId, kVOZ2), true, false, 3, nullptr);

    PlenaraDeviceManager own;
    own.controllerCreator(entry)(deviceClass);
    EXPECT_EQ(entryCalls, 1) << "without a creator of its own the manager leaves the entry's";

    PlenaraDeviceManager seamed([&](const USBDeviceManager::SupportedDeviceClass&) {
        ++seamCalls;
        return nullptr;
    });
    seamed.controllerCreator(entry)(deviceClass);
    EXPECT_EQ(seamCalls, 1);
    EXPECT_EQ(entryCalls, 1);
}

} // namespace

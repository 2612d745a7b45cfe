#include "OV/HWS2/PlenaraDeviceManager.h"

#include "OV/DeviceIds.h"

namespace OV::HWS2 {

PlenaraDeviceManager::PlenaraDeviceManager(ControllerCreator creator) : m_creator(std::move(creator)) {}

PlenaraDeviceManager::~PlenaraDeviceManager() = default;

bool PlenaraDeviceManager::registerSupportedDevices() {
    // The keyboards' HID interfaces of the maker, whatever the product: does the agent serve any of them?
    QHL2::InterfaceDescriptor keyboards;
    keyboards.kind = QHL2::kHID;
    keyboards.vendorId = DeviceIds::kVendorId;
    return m_classFilter.check(keyboards, true);
}

void PlenaraDeviceManager::registerDeviceClasses() {
    static_cast<void>(registerSupportedDevices()); // the slot answers nothing
}

PlenaraDeviceManager::ControllerCreator PlenaraDeviceManager::controllerCreator(ControllerCreator entryCreator) const {
    return m_creator ? m_creator : std::move(entryCreator);
}

QHL2::SERVER::FamilyTable PlenaraDeviceManager::familyTable() {
    return QHL2::SERVER::familyTableWithout(QHL2::SERVER::familyIdTable(), DeviceIds::Product::kSpindraDirixX1MK3);
}

} // namespace OV::HWS2

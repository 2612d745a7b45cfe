#include "OV/HWS2/PlenaraDeviceManager.h"

#include "OV/DeviceIds.h"

namespace OV::HWS2 {

PlenaraDeviceManager::PlenaraDeviceManager() = default;

PlenaraDeviceManager::~PlenaraDeviceManager() = default;

bool PlenaraDeviceManager::registerSupportedDevices() {
    return true;
}

void PlenaraDeviceManager::registerDeviceClasses() {
    static_cast<void>(registerSupportedDevices()); // the slot answers nothing
}

QHL2::SERVER::FamilyTable PlenaraDeviceManager::familyTable() {
    return QHL2::SERVER::familyTableWithout(QHL2::SERVER::familyIdTable(),
                                            DeviceIds::Product::kSpindraDirixX1MK3);
}

} // namespace OV::HWS2

#include "OV/VAR1/DeviceManager.h"

namespace OV::VAR1 {

DeviceManager::DeviceManager() = default;

DeviceManager::~DeviceManager() = default;

bool DeviceManager::isOwnedDeviceType(uint32_t) {
    return false;
}

void DeviceManager::forEachDeviceOfType(uint32_t, QHL2::SERVER::Connection&) {}

bool DeviceManager::forwardPortOf(uint32_t, std::string&) {
    return false;
}

std::shared_ptr<QHL2::SERVER::ControllerBase> DeviceManager::findDevice(const QHL2::Message&) {
    return {};
}

void DeviceManager::registerDeviceClasses() {}

void DeviceManager::onDeviceInterfaceEvent(bool, const std::string&, const std::string&) {}

void DeviceManager::suspendDevices() {
    m_suspended.store(true);
}

void DeviceManager::resumeDevices() {
    m_suspended.store(false);
}

void DeviceManager::shutdown() {}

} // namespace OV::VAR1

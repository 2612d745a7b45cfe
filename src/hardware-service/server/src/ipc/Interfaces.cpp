#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/DeviceManager.h"

namespace OV::QHL2::SERVER {

ClientManager::~ClientManager() = default;
DeviceManager::~DeviceManager() = default;

} // namespace OV::QHL2::SERVER

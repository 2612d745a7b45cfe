#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

namespace OV::dawcontrol::hw {

IHardwarePageManager::~IHardwarePageManager() = default;

void logShowFailure(const char* detail) noexcept {
    serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: HardwarePageManager::showPageInViews(): %s\n", detail);
}

} // namespace OV::dawcontrol::hw

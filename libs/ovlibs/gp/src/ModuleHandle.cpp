/*
 * Looks up, on first use, the module that holds the address of moduleHandle itself and keeps its
 * base and path for later calls; a failed lookup is kept too, as a default handle.
 */
#include "OV/GP/ModuleHandle.h"

#include "platform/sysinfo/SystemProbe.h"

namespace OV::GP {

namespace Platform = OV::Platform;

const ModuleHandle& moduleHandle() {
    static const ModuleHandle handle = [] {
        ModuleHandle result;
        if (auto module = Platform::SysInfo::moduleContaining(reinterpret_cast<const void*>(&moduleHandle))) {
            result.base = module->base;
            result.path = std::move(module->path);
        }
        return result;
    }();
    return handle;
}

} // namespace OV::GP

namespace OV::GP {

std::filesystem::path moduleFilePathForward() {
    return moduleHandle().path;
}

} // namespace OV::GP

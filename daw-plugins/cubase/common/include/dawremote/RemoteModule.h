#pragma once

// What both remote plug-in modules share behind their three exports: the factory with the module's two classes,
// and where the module was loaded from.

#include "cubasekit/CPluginFactory.h"

#include <string>

namespace OV::DawRemote {

struct ModuleValues {
    const char* displayName = nullptr; // class names, device name and the detector's category name
    Steinberg::TUID surfaceClass;
    Steinberg::TUID detectorClass;
    Steinberg::CPluginFactory::CreateFunction createSurface = nullptr;
    Steinberg::CPluginFactory::CreateFunction createDetector = nullptr;
};

// The maker's factory record: vendor, web site, contact e-mail as a URI, flags 16.
Steinberg::PFactoryInfo makerFactoryInfo();

// The module's factory: built and filled with the surface class (any number) and the detector class (one) on the
// first call, after that the same factory with one more reference. slot is the module's own; the factory empties
// it when it is destroyed.
Steinberg::IPluginFactory* providePluginFactory(const ModuleValues& values, Steinberg::CPluginFactory*& slot);

// The folder of a module file: its path up to and including the last '/'; empty without one.
std::string moduleFolderOf(const std::string& path);

// Where the module holding the address was loaded from: its base address and folder, taken once when it loads.
struct ModuleLocation {
    const void* base = nullptr;
    std::string folder;
};
ModuleLocation locateModule(const void* address);

} // namespace OV::DawRemote

// The module's three exports, the only names a module shows, over its values: GetPluginFactory, and InitDll and
// ExitDll, one function under two names that does nothing and answers true. The module's location is taken while
// it loads.
#define OV_REMOTE_MODULE_EXPORTS(moduleValues)                                                                         \
    namespace {                                                                                                        \
    Steinberg::CPluginFactory* gModuleFactory = nullptr;                                                               \
    [[maybe_unused]] const OV::DawRemote::ModuleLocation gModuleLocation =                                             \
        OV::DawRemote::locateModule(&gModuleFactory);                                                                  \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) Steinberg::IPluginFactory* GetPluginFactory() {                  \
        return OV::DawRemote::providePluginFactory(moduleValues, gModuleFactory);                                      \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) bool InitDll() {                                                 \
        return true;                                                                                                   \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) bool ExitDll() __attribute__((alias("InitDll")))

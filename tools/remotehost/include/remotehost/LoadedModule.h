#pragma once

// A remote plug-in module loaded the way a host loads it: the library opened, its three exports looked up in it,
// InitDll called, its factory taken; ExitDll called and the library unloaded when the object goes.

#include "cubasekit/IPluginFactory.h"

#include "platform/library/SharedLibrary.h"

#include <string>
#include <vector>

namespace OV::RemoteHost {

class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // False with error() saying why: the library does not load, lacks an export, or InitDll answers false.
    bool load(const std::string& path);
    // Releases the factory, calls ExitDll and unloads.
    void unload();
    bool isLoaded() const { return m_library.isOpen(); }
    const std::string& error() const { return m_error; }

    // One more reference from GetPluginFactory (empty without a module or when it answers null).
    Steinberg::KitPtr<Steinberg::IPluginFactory> pluginFactory();
    // The factory taken at load, held for the module's life.
    Steinberg::IPluginFactory* factory() const { return m_factory.get(); }
    std::vector<Steinberg::PClassInfo> classes() const;
    // The class of that category ("Remote Devices", "Device Detection"), or none.
    const Steinberg::PClassInfo* classOfCategory(const std::string& category) const;
    std::string className(const Steinberg::TUID& cid) const;

private:
    using GetFactoryFunction = Steinberg::IPluginFactory* (*)();
    using DllFunction = bool (*)();

    Platform::SharedLibrary m_library;
    GetFactoryFunction m_getFactory = nullptr;
    DllFunction m_exitDll = nullptr;
    Steinberg::KitPtr<Steinberg::IPluginFactory> m_factory;
    std::vector<Steinberg::PClassInfo> m_classes;
    std::string m_error;
};

} // namespace OV::RemoteHost

#pragma once

// One loaded VST3 module: its library (a ".vst3" file, or the library inside a ".vst3" bundle folder), its entry
// calls and its plug-in factory with the factory's class list.

#include "ClassIdText.h"
#include "KitInterfaces.h"
#include "platform/library/SharedLibrary.h"
#include "pluginterfaces/base/smartpointer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VST3::Hosting {

// The folder of a bundle's library below "Contents".
inline constexpr const char* kBundleLibraryFolder = "x86_64-linux";

struct FactoryInfo {
    std::string vendor;
    std::string url;
    std::string email;
    std::int32_t flags = 0;
};

struct ClassInfo {
    ClassId id{};
    std::int32_t cardinality = 0;
    std::string category;
    std::string name;
    std::string vendor; // the class's own (empty when the factory gives no second class record)
    std::string version;
    std::string sdkVersion;
    std::vector<std::string> subCategories; // the '|'-separated parts of the sub-categories text
    std::uint32_t classFlags = 0;
};

class PluginFactory {
public:
    explicit PluginFactory(Steinberg::IPtr<Steinberg::IPluginFactory> factory);

    FactoryInfo info() const;
    // The classes in the factory's order.
    std::vector<ClassInfo> classInfos() const;
    // A new instance of the class for the interface; null when the factory creates none.
    template <class Interface> Steinberg::IPtr<Interface> createInstance(const ClassId& id) const {
        void* object = nullptr;
        if (m_factory->createInstance(reinterpret_cast<Steinberg::FIDString>(id.data()),
                                      reinterpret_cast<Steinberg::FIDString>(Interface::iid.toTUID()),
                                      &object) != Steinberg::kResultOk ||
            object == nullptr)
            return nullptr;
        return Steinberg::owned(static_cast<Interface*>(object));
    }
    Steinberg::IPluginFactory* get() const { return m_factory.get(); }

private:
    Steinberg::IPtr<Steinberg::IPluginFactory> m_factory;
};

class Module {
public:
    using Ptr = std::shared_ptr<Module>;

    // Loads the library from path, else from the bundle's library (path, "Contents", kBundleLibraryFolder, the
    // path's last component, or its stem with ".so"); needs "GetPluginFactory", calls "InitDll" when exported (a
    // false answer fails; modules that export "ModuleEntry" in its place get that) and takes the factory. Null
    // with errorDescription set on any failure.
    static Ptr create(const std::string& path, std::string& errorDescription);
    // The "moduleinfo.json" of a bundle folder: path, "Contents", "Resources"; nothing when it does not exist.
    static std::optional<std::string> getModuleInfoPath(const std::string& path);

    // Releases the factory, calls "ExitDll" (or "ModuleExit") when exported, then unloads the library.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const PluginFactory& getFactory() const { return *m_factory; }
    const std::string& getPath() const { return m_path; }

private:
    Module() = default;

    OV::Platform::SharedLibrary m_library;
    std::optional<PluginFactory> m_factory;
    std::string m_path;
    bool (*m_exit)() = nullptr;
};

} // namespace VST3::Hosting

#pragma once

// The process-wide cache of loaded VST3 modules, keyed by canonical path: each module is loaded once, shared by
// every user and unloaded when its last user gives it up. Also the compatibility information of a module: which
// older class ids a class stands in for, from its "moduleinfo.json" or from the module's compatibility class.

#include "OV/HOSTING/PluginUID.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Steinberg {
class IPluginCompatibility;
namespace ModuleInfoLib {
struct Compatibility;
}
} // namespace Steinberg
namespace VST3::Hosting {
class Module;
}

namespace OV::HOSTING {

struct VST3UIDLess {
    bool operator()(const VST3UID& a, const VST3UID& b) const { return a.less(b); }
};
using CompatibilityMap = std::map<VST3UID, std::vector<VST3UID>, VST3UIDLess>;

namespace VST3Modules {
// The module of the file or bundle folder, loaded on first use; throws plugin_error for a path that does not exist
// ("canonical module path ... does not exist.") or a module that cannot be created ("Create VST3 module failed").
std::shared_ptr<VST3::Hosting::Module> getModule(const std::filesystem::path& path);
// Gives up one use taken by getModule with the same path; the last one unloads the module.
void releaseModule(const std::filesystem::path& path);
// Uses of the path's module (0 when it is not loaded).
std::int64_t useCount(const std::filesystem::path& path);
} // namespace VST3Modules

// One use of a cached module, given up when the holder goes.
class VST3ModuleUse {
public:
    explicit VST3ModuleUse(std::filesystem::path path);
    ~VST3ModuleUse();
    VST3ModuleUse(const VST3ModuleUse&) = delete;
    VST3ModuleUse& operator=(const VST3ModuleUse&) = delete;
    const std::shared_ptr<VST3::Hosting::Module>& module() const { return m_module; }

private:
    std::filesystem::path m_path;
    std::shared_ptr<VST3::Hosting::Module> m_module;
};

// The bundle's "Contents" folder when the path is a library in the bundle's library folder.
std::optional<std::filesystem::path> getBundleContentsFolder(const std::filesystem::path& modulePath);
// The "moduleinfo.json" of the module's bundle (from its library or its folder).
std::optional<std::string> findModuleInfoFile(const std::filesystem::path& modulePath);
// The file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);
std::optional<std::vector<Steinberg::ModuleInfoLib::Compatibility>>
readModuleInfoCompatibility(const std::string& infoPath);
CompatibilityMap compatibilityFromModuleInfo(const std::string& infoPath);
CompatibilityMap compatibilityFromPlugin(Steinberg::IPluginCompatibility* compatibility);
// Entries in order: a new id text that does not convert skips the entry; an old id text that does not convert is
// reported on standard error and skipped; the first entry of a new id wins.
CompatibilityMap buildCompatibilityMap(const std::vector<Steinberg::ModuleInfoLib::Compatibility>& entries);

} // namespace OV::HOSTING

/*
 * Routes discovery by file extension and revalidation by the descriptor's concrete class to the
 * VST2 or VST3 code. An unknown extension or class gives an empty list, not an error.
 */
#include "OV/HOSTING/PluginDiscovery.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Discovery.h"
#include "OV/HOSTING/VST3/VST3Discovery.h"

#include <string>

namespace OV::HOSTING {

namespace {

// The end of the file name from its last '.' on; none for a name without a dot and for "." and "..".
std::string extensionOf(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name == "." || name == "..")
        return {};
    const std::size_t dot = name.find_last_of('.');
    // The dot is kept, so "a.b.so" gives ".so", and a file named just ".so" gives ".so" as well.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

PluginDescriptorList discoverPluginsInFile(const std::filesystem::path& path, const HostIdentity& host) {
    const std::string extension = extensionOf(path);
    // The comparison is case-sensitive and the same on each platform: "x.DLL" is not looked into.
    if (extension == ".dll" || extension == ".so")
        return discoverVST2Plugins(path, host);
    if (extension == ".vst3")
        return discoverVST3Plugins(path);
    return {};
}

PluginDescriptorList revalidateDescriptor(const PluginDescriptor& descriptor) {
    if (const auto* vst2 = dynamic_cast<const VST2PluginDescriptor*>(&descriptor))
        return validateVST2Descriptor(*vst2);
    if (const auto* vst3 = dynamic_cast<const VST3PluginDescriptor*>(&descriptor))
        return validateVST3Descriptor(*vst3);
    return {};
}

} // namespace OV::HOSTING

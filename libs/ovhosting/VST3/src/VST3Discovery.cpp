/*
 * Finds the usable VST3 plug-ins in a module and describes them. Discovery loads the module, reads
 * its compatibility map once, then walks the factory's audio classes. Each class becomes a
 * descriptor that is tested by creating the plug-in, and what passes is returned with the name and
 * vendor the plug-in itself reports. Exceptions end as a message or a missing entry, not as a
 * failure of the caller.
 */
#include "OV/HOSTING/VST3/VST3Discovery.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginError.h"
#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "kit/Module.h"

#include <chrono>
#include <cstdio>

namespace OV::HOSTING {

namespace {

constexpr const char* kAudioModuleClassName = "Audio Module Class";

// Texts must match exactly, and others are ignored: "Fx" with "Reverb" gives just kCategoryEffect,
// and a class with no known text gives 0.
std::uint32_t categoryFlagsOf(const std::vector<std::string>& subCategories) {
    std::uint32_t flags = 0;
    for (const std::string& text : subCategories) {
        if (text == "Instrument")
            flags |= kCategoryInstrument;
        else if (text == "Fx")
            flags |= kCategoryEffect;
        else if (text == "Md")
            flags |= kCategoryMidiInput;
    }
    return flags;
}

} // namespace

// Tries the cheapest source first: a module info file found by either lookup decides the result,
// and the factory is asked only when both find nothing. A null factory limits the search to the
// files.
CompatibilityMap loadCompatibilityMap(const std::filesystem::path& path, Steinberg::IPluginFactory* factory) {
    std::error_code error;
    // The error_code overload reports failure without throwing; the path is then used as given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string text = (error ? path : absolute).string();
    if (const auto info = findModuleInfoFile(text))
        return compatibilityFromModuleInfo(*info);
    if (const auto info = VST3::Hosting::Module::getModuleInfoPath(text))
        return compatibilityFromModuleInfo(*info);
    if (factory == nullptr)
        return {};
    const VST3::Hosting::PluginFactory classes(Steinberg::IPtr<Steinberg::IPluginFactory>{factory});
    for (const auto& info : classes.classInfos()) {
        if (info.category != Steinberg::kPluginCompatibilityClass)
            continue;
        auto compatibility = classes.createInstance<Steinberg::IPluginCompatibility>(info.id);
        // The first compatibility class settles the matter, even when its object can't be created;
        // later ones aren't tried.
        return compatibility ? compatibilityFromPlugin(compatibility) : CompatibilityMap{};
    }
    return {};
}

PluginDescriptorList discoverVST3Plugins(const std::filesystem::path& path) {
    PluginDescriptorList found;
    try {
        // Declared before the factory reference and the map, so it is destroyed after them.
        const VST3ModuleUse use(path);
        const VST3::Hosting::PluginFactory& factory = use.module()->getFactory();
        const CompatibilityMap compatibility = loadCompatibilityMap(path, factory.get());
        for (const auto& info : factory.classInfos()) {
            if (info.category != kAudioModuleClassName)
                continue;
            // The inner try confines a failure to its class, so the remaining classes are still
            // examined.
            try {
                VST3PluginDescriptor descriptor(path, VST3UID(info.id), info.vendor);
                descriptor.categoryFlags = categoryFlagsOf(info.subCategories);
                if (const auto older = compatibility.find(descriptor.uid); older != compatibility.end())
                    descriptor.compatibleIds = older->second;
                for (auto& validated : validateVST3Descriptor(descriptor))
                    found.push_back(std::move(validated));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "Error while discovering a VST3 plugin class in \"%s\", exception: %s\n",
                             path.c_str(), error.what());
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error while discovering VST3 plugins in \"%s\", exception: %s\n", path.c_str(),
                     error.what());
    }
    return found;
}

// Creating the plug-in is the test: if its constructor throws, the list is empty, otherwise it
// holds one entry. The descriptor passed in stays unchanged, as name, vendor and write time go
// into a copy.
PluginDescriptorList validateVST3Descriptor(const VST3PluginDescriptor& descriptor) {
    try {
        const VST3Plugin plugin(descriptor, HostIdentity{});
        auto copy = std::make_shared<VST3PluginDescriptor>(descriptor);
        copy->name = plugin.name();
        copy->vendor = plugin.vendor();
        copy->lastWriteTime = lastWriteSecondsOf(descriptor.path);
        return {copy};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace OV::HOSTING

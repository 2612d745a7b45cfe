#pragma once

// VST3 modules into plug-in descriptors: one validated descriptor per audio-module class of a module, with the
// class ids each class stands in for, and validation of a stored descriptor. Neither throws.

#include "OV/HOSTING/VST3/VST3Modules.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace Steinberg {
class IPluginFactory;
}

namespace OV::HOSTING {

class PluginDescriptor;
class VST3PluginDescriptor;
using PluginDescriptorList = std::vector<std::shared_ptr<PluginDescriptor>>;

// The module's audio-module classes in factory order, each validated. A module that cannot be loaded writes one line
// to standard error and gives what was found before; a class that fails writes one line and is skipped.
PluginDescriptorList discoverVST3Plugins(const std::filesystem::path& path);
// A refreshed copy (factory class name and vendor, the file's last-write time), or an empty list.
PluginDescriptorList validateVST3Descriptor(const VST3PluginDescriptor& descriptor);
// The module's compatibility: its "moduleinfo.json" (ours, then the kit's lookup), else its compatibility class.
CompatibilityMap loadCompatibilityMap(const std::filesystem::path& path, Steinberg::IPluginFactory* factory);

} // namespace OV::HOSTING

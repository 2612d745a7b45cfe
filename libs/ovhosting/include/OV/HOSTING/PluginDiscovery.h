#pragma once

// The plug-in format of a file or a stored descriptor chooses the discovery or validation that handles it.

#include "OV/HOSTING/PluginRecords.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace OV::HOSTING {

class PluginDescriptor;
using PluginDescriptorList = std::vector<std::shared_ptr<PluginDescriptor>>;

// The file's extension, compared byte for byte: ".dll" and ".so" go to VST2 discovery, ".vst3" to VST3 discovery;
// any other (also ".DLL") gives an empty list without loading anything.
PluginDescriptorList discoverPluginsInFile(const std::filesystem::path& path, const HostIdentity& host);

// A VST2 descriptor goes to VST2 validation, a VST3 descriptor to VST3 validation, any other gives an empty list.
PluginDescriptorList revalidateDescriptor(const PluginDescriptor& descriptor);

} // namespace OV::HOSTING

#pragma once

// VST2 files into plug-in descriptors: discovery of a new file (one descriptor per plug-in, several for a shell)
// and validation of a stored descriptor. Neither throws; a failure gives an empty result.

#include "OV/HOSTING/PluginRecords.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace OV::HOSTING {

class PluginDescriptor;
class VST2PluginDescriptor;

using PluginDescriptorList = std::vector<std::shared_ptr<PluginDescriptor>>;

// The descriptors of the plug-ins in the file. A file that fails to load writes one line to standard error and
// gives what was found before the failure.
PluginDescriptorList discoverVST2Plugins(const std::filesystem::path& path, const HostIdentity& host);

// A refreshed copy of the descriptor, or an empty list when its plug-in no longer loads.
PluginDescriptorList validateVST2Descriptor(const VST2PluginDescriptor& descriptor);

} // namespace OV::HOSTING

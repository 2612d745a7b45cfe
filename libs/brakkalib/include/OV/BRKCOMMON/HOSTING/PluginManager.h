#pragma once

// The archivable state of a plug-in database: the folders plug-ins are looked for in, the plug-ins found and a map of
// named folders.

#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"
#include "OV/BRKCOMMON/HOSTING/PluginPathLess.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace OV::BRKCOMMON::HOSTING {

class PluginPathCollection {
public:
    // Stores folder (with one trailing separator removed) when force is set or folder is an existing directory,
    // after removing a stored spelling of it; nothing when an equal path is stored already.
    void add(const std::filesystem::path& folder, bool force);
    // Erases the first stored path (in set order) that equals folder without regard to ASCII letter case, both
    // taken without one trailing separator ("/" or "\").
    void remove(const std::filesystem::path& folder);

    std::set<std::filesystem::path, PluginPathLess> paths;
};

class PluginManager {
public:
    // Adds the local VST3 folder of this system, the "vst3" folder below the program-files folder, with force set.
    // Throws std::filesystem::filesystem_error ("Could not retrieve known folder path") when that folder has no name.
    void addDefaultVST3Folder();

    PluginPathCollection pathCollection;
    PluginCollection pluginCollection;
    std::map<std::u16string, std::filesystem::path> namedFolders;
};

} // namespace OV::BRKCOMMON::HOSTING

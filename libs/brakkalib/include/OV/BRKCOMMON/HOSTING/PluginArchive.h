#pragma once

// Plug-in collections and manager records in the portable binary archive, as the plug-in host reads and writes them.
// The archive's header is written and read by the archive objects; these functions write and read the top object.
// Failures throw boost::archive::archive_exception (or a class derived from it); a failed read leaves the target
// empty.

#include "OV/BRKCOMMON/HOSTING/PortableBinaryArchive.h"

#include <string>

namespace OV::BRKCOMMON::HOSTING {

class PluginCollection;
class PluginManager;

void writePluginCollection(portable_binary_oarchive& archive, const PluginCollection& collection);
// Replaces the collection's contents with the archive's.
void readPluginCollection(portable_binary_iarchive& archive, PluginCollection& collection);

void writePluginManager(portable_binary_oarchive& archive, const PluginManager& manager);
// Replaces the manager's contents; a manager record of class version 0 then gets the default VST3 folder.
void readPluginManager(portable_binary_iarchive& archive, PluginManager& manager);

// A whole archive (header and collection) as the scanner exchanges it: construction flags kArchiveNoCodecvt.
std::string archivePluginCollection(const PluginCollection& collection);
void unarchivePluginCollection(const std::string& bytes, PluginCollection& collection);

} // namespace OV::BRKCOMMON::HOSTING

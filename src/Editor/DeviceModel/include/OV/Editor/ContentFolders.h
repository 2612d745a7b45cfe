#pragma once

// The installed content the editor finds in the maker's common files folder (device description files under
// "Hardware/Devices", factory templates under "Assignery/Templates"), the per-user record of the factory templates
// each family has shown ("<display name without spaces>FactoryContent": the file names in byte order, each followed
// by ","), and the one-time migration of the older per-device content history files (documents folder,
// "Assignery/Content History/<display name>[-<unit>].qfcnt": records of a 32-bit little-endian count of UTF-16
// units and the units), which are read once and deleted.
//
// These run on the thread that loads a model's templates, one model at a time; the settings are serialised by the
// base library.

#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace OV {

// The most bytes of a content history file that are read; a larger file gives no names (it is still deleted).
inline constexpr size_t kMaxContentHistoryBytes = size_t(1) << 20;

std::filesystem::path deviceDescriptionsFolder();
std::filesystem::path factoryTemplatesFolder();
std::filesystem::path contentHistoryFolder();

// The content folders as one pass of template loading sees them, found the first time a model asks and shared by
// every model the pass loads: the factory templates folder and its files, and the content history folder. Loading
// changes neither folder (a migration deletes history files, never their folder).
class ContentFolderScan {
public:
    // The factory templates folder's files; null when it is not a folder.
    const FolderFileList* factoryTemplates();
    // The content history folder; false when it does not exist.
    bool getContentHistoryFolder(std::filesystem::path& folder);

private:
    bool m_factoryTemplatesLooked = false;
    std::optional<FolderFileList> m_factoryTemplates;
    bool m_contentHistoryLooked = false;
    std::optional<std::filesystem::path> m_contentHistoryFolder;
};

// False for an empty name; else whether the name, with its extension replaced by ".ndd", is in the device
// descriptions folder.
bool isDeviceFileInstalled(const std::string& name);

// "<display name without spaces>FactoryContent".
std::string getFactoryContentName(const IModel& model);

// Fills the model's template files from the factory templates folder (files of the model's registered file type,
// one level), then brings the factory-content record up to date; a missing folder leaves both alone.
void scanTemplatesFolder(Model& model, std::map<std::string, std::filesystem::path>& templateFiles,
                         bool& unitTemplatesFound, ContentFolderScan& folders);

// The file names (with extension) of the model's template files.
std::set<std::string> collectFactoryTemplateNames(const Model& model);
// Reads the stored list into the set; false when the model has no stored list.
bool readFactoryContentList(std::set<std::string>& names, const IModel& model);
// Appends each name followed by ",".
void joinFactoryContentList(const std::set<std::string>& names, std::string& text);
// Stores the model's current template names as its list: (their count, 0, 0).
FactoryContentCounts storeFactoryContentList(const Model& model);
// A migrated history replaces the stored list; without one, a first run stores every template as seen.
void updateFactoryContentRecord(Model& model, ContentFolderScan& folders);

// The content history folder; false when it does not exist.
bool getContentHistoryFolder(std::filesystem::path& folder);
// Reads the model's history file into the set and deletes the file.
void migrateContentHistory(std::set<std::string>& names, const Model& model, ContentFolderScan& folders);
// Adds the names of a history file to the set, up to an empty name, a count past the end or the end of the file.
// The file is opened read-only without following a link.
void readContentHistoryFile(const std::filesystem::path& path, std::set<std::string>& names);
// Removes the content history folder when it is empty.
void deleteContentHistory();

// Templates found now, found but not in the stored list, in the stored list but not found.
FactoryContentCounts countFactoryContent(const Model& model);

} // namespace OV

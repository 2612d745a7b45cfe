#pragma once

// The editor's file types: one template type per device family (the row is the family's index), the template
// collection and the configuration. They are registered with the base library's file-type registry at start-up,
// each with a file-dialog filter of its own, and looked up by row afterwards. Registration runs on the UI thread
// before anything looks a type up; lookups take no lock.

#include "OV/GP/FileTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace OV {

inline constexpr uint32_t kTemplateCollectionFileTypeRow = 1000;
inline constexpr uint32_t kConfigurationFileTypeRow = 1001;
// The highest template row.
inline constexpr uint32_t kLastTemplateFileTypeRow = 25;

// One row of the table: descriptions, extension (without dot), four-character code, registered at start-up.
struct EditorFileTypeRow {
    const char* singular;
    const char* plural;
    const char* extension;
    const char* code;
    bool registeredAtStart;
};

// The table's row, or null for a row it does not have (row 3 stands for row 2's type and has no fields).
const EditorFileTypeRow* editorFileTypeRow(uint32_t row);

// Registers one template row with a filter of its own (row 3 takes row 2's); true when the row is registered
// afterwards, false above row 25. Without an open registration scope of the base library the row keeps empty
// entries, and its lookups answer none.
bool registerTemplateFileType(uint32_t row);
// Rows 1000 and 1001.
void registerCommonFileTypes();
// What the application registers at start-up: the common types, then every template row marked so, ascending.
void registerEditorFileTypes();
// Forgets every row (the application's exit, before the base library's registry rolls its types back).
void unregisterEditorFileTypes();

const GP::FileType* findRegisteredFileType(uint32_t row);
const GP::FileTypeGroup* findFileTypeFilter(uint32_t row);
const GP::FileType* findConfigurationFileType();

using MatchingFileCallback = std::function<void(const std::filesystem::path& path, const GP::FileType& type)>;

// Calls back for every regular file directly in the folder (sub-folders are not entered) whose path matches the
// type, in the order the file system lists them. A folder that cannot be opened gives no calls; an entry whose type
// cannot be read, or whose callback throws, is skipped; an error moving to the next entry is thrown
// (std::filesystem::filesystem_error). A null type matches nothing.
void forEachMatchingFile(const std::filesystem::path& folder, MatchingFileCallback callback, const GP::FileType* type);

// The regular files directly in a folder, in the order the file system listed them, for matching against several
// types with one walk. An entry whose type cannot be read is left out; an error moving to the next entry ends the
// listing and is kept; a folder that cannot be opened lists nothing.
struct FolderFileList {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::error_code error;
};
FolderFileList listFolderFiles(const std::filesystem::path& folder);
// The walk above over a listing taken before: the same calls in the same order, and the same error thrown after.
void forEachMatchingFile(const FolderFileList& listing, MatchingFileCallback callback, const GP::FileType* type);

} // namespace OV

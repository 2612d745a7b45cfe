// The editor's file-type table and its registration.

#include "OV/Editor/EditorFileTypes.h"

#include <array>
#include <map>
#include <utility>

namespace OV {

namespace {

// The position in this table is the row number that the functions below take, so inserting or
// moving an entry renumbers the rows after it. The last field marks the rows that
// registerEditorFileTypes() registers by itself. It is off for rows 0, 2, 3 and 13, which are
// registered only when registerTemplateFileType() is called for them.
constexpr std::array<EditorFileTypeRow, 26> kTemplateRows = {{
    {"Audio Dirix 1 Template File", "Audio Dirix 1 Template Files", "qcad1", "OVa1", false},
    {"Plenara Dirix Template File", "Plenara Dirix Template Files", "qcpd", "OVpd", true},
    {"Zeffa Template File", "Zeffa Template Files", "qcz", "OVcz", false},
    {nullptr, nullptr, nullptr, nullptr, false}, // row 2's type and filter
    {"Brakka Template File", "Brakka Template Files", "qcb", "OVcb", true},
    {"Brakka MK2 Template File", "Brakka MK2 Template Files", "qcb2", "OVcB", true},
    {"Brakka MK3 Template File", "Brakka MK3 Template Files", "qcb3", "OVCB", true},
    {"Brakka Quill Template File", "Brakka Quill Template Files", "qcbq", "OVbq", true},
    {"Brakka Quill MK2 Template File", "Brakka Quill MK2 Template Files", "qcbq2", "OVBQ", true},
    {"Brakka Quill MK3 Template File", "Brakka Quill MK3 Template Files", "qcbq3", "OVq3", true},
    {"Brakka Plus Template File", "Brakka Plus Template Files", "qcbp", "OVcB", true},
    {"Brakka Studio Template File", "Brakka Studio Template Files", "qcbst", "OVcs", true},
    {"Brakka Rove Template File", "Brakka Rove Template Files", "qcbr", "OVbr", true},
    {"Chordane Template File", "Chordane Template Files", "qcw", "OVcw", false},
    {"Spindra Dirix D2 Template File", "Spindra Dirix D2 Template Files", "qcdd2", "OVd2", true},
    {"Spindra Dirix F1 Template File", "Spindra Dirix F1 Template Files", "qcdf1", "OVf1", true},
    {"Spindra Dirix S2 Template File", "Spindra Dirix S2 Template Files", "qcds2", "OVs2", true},
    {"Spindra Dirix S2 MK2 Template File", "Spindra Dirix S2 MK2 Template Files", "qcds2m2", "OVS2", true},
    {"Spindra Dirix S4 Template File", "Spindra Dirix S4 Template Files", "qcds4", "OVs4", true},
    {"Spindra Dirix S4 MK2 Template File", "Spindra Dirix S4 MK2 Template Files", "qcds4m2", "OVS4", true},
    {"Spindra Dirix S5 Template File", "Spindra Dirix S5 Template Files", "qcds5", "OVs5", true},
    {"Spindra Dirix S8 Template File", "Spindra Dirix S8 Template Files", "qcds8", "OVs8", true},
    {"Spindra Dirix X1 Template File", "Spindra Dirix X1 Template Files", "qcdx1", "OVx1", true},
    {"Spindra Dirix X1 MK2 Template File", "Spindra Dirix X1 MK2 Template Files", "qcdx1m2", "OVX1", true},
    {"Spindra Dirix Z1 Template File", "Spindra Dirix Z1 Template Files", "qcdz1", "OVz1", true},
    {"Spindra Dirix Z2 Template File", "Spindra Dirix Z2 Template Files", "qcdz2", "OVz2", true},
}};
constexpr EditorFileTypeRow kTemplateCollectionRow = {"Template Collection File", "Template Collection Files", "qcs",
                                                      "???2", true};
constexpr EditorFileTypeRow kConfigurationRow = {"Configuration File", "Configuration Files", "qcc", "OVcc", true};
// Row 3 has only null pointers in the table. editorFileTypeRow() therefore gives null for it, and
// registerTemplateFileType() stores row 2's pointers under it.
constexpr uint32_t kRowSharingRow2 = 3;

// The two process-wide maps of registered rows. Filled at start-up on the UI thread, read without a lock after.
std::map<uint32_t, GP::FileType*>& registeredTypes() {
    // A static inside the function is built on the first call, so the map exists however early a
    // caller comes.
    static std::map<uint32_t, GP::FileType*> types;
    return types;
}
std::map<uint32_t, GP::FileTypeGroup*>& registeredFilters() {
    static std::map<uint32_t, GP::FileTypeGroup*> filters;
    return filters;
}

// Callers must check first that the row is not registered. The GP calls run unconditionally, while
// try_emplace() keeps pointers already stored, so a second pass would create objects that the maps
// never hold.
void registerRow(uint32_t row, const EditorFileTypeRow& fields) {
    GP::FileTypeGroup* filter = GP::createFileTypeGroup(fields.singular, fields.plural);
    GP::FileType* type = GP::registerFileType(fields.singular, fields.plural, fields.extension, fields.code, filter);
    registeredTypes().try_emplace(row, type);
    registeredFilters().try_emplace(row, filter);
}

// Uses find() rather than the subscript operator, so asking for an unknown row adds nothing to the
// map. A null result means that the row is absent or was stored with a null pointer.
template <class Map> auto lookUp(const Map& map, uint32_t row) -> typename Map::mapped_type {
    const auto found = map.find(row);
    return found != map.end() ? found->second : nullptr;
}

} // namespace

// The two common rows live outside the table and are recognised by their ids before the table's
// range is checked. The pointer returned refers to constant static data, so it stays valid and
// nobody frees it.
const EditorFileTypeRow* editorFileTypeRow(uint32_t row) {
    if (row == kTemplateCollectionFileTypeRow)
        return &kTemplateCollectionRow;
    if (row == kConfigurationFileTypeRow)
        return &kConfigurationRow;
    // With 26 entries, row 25 is the last one accepted; row 26 and row 3 both give null.
    if (row >= kTemplateRows.size() || row == kRowSharingRow2)
        return nullptr;
    return &kTemplateRows[row];
}

// Registers one row on demand and may be repeated: a row already in the map gives true without
// another registration. False means that the number lies past the last template row.
bool registerTemplateFileType(uint32_t row) {
    if (registeredTypes().contains(row))
        return true;
    // This check has to stay ahead of the table access below, which does no range check of its
    // own.
    if (row > kLastTemplateFileTypeRow)
        return false;
    if (row == kRowSharingRow2) {
        // Row 3 takes the pointers that row 2 holds at this moment, so row 2 has to be registered
        // first.
        registeredTypes().try_emplace(row, lookUp(registeredTypes(), 2));
        registeredFilters().try_emplace(row, lookUp(registeredFilters(), 2));
        return true;
    }
    registerRow(row, kTemplateRows[row]);
    return true;
}

void registerCommonFileTypes() {
    for (const uint32_t row : {kTemplateCollectionFileTypeRow, kConfigurationFileTypeRow}) {
        // The check makes repeated calls harmless to the maps. The dereference needs no null test,
        // because editorFileTypeRow() returns an address for both of these ids.
        if (!registeredTypes().contains(row))
            registerRow(row, *editorFileTypeRow(row));
    }
}

void registerEditorFileTypes() {
    registerCommonFileTypes();
    // The loop's limit must stay below the table's size of 26, since the entry is read directly.
    // Rows already registered are passed over inside registerTemplateFileType().
    for (uint32_t row = 0; row <= kLastTemplateFileTypeRow; ++row) {
        if (kTemplateRows[row].registeredAtStart)
            registerTemplateFileType(row);
    }
}

// Only the maps' pointers are dropped; the GP objects are not deleted here. The find functions
// then return null, and a later registration goes through GP again.
void unregisterEditorFileTypes() {
    registeredTypes().clear();
    registeredFilters().clear();
}

const GP::FileType* findRegisteredFileType(uint32_t row) {
    return lookUp(registeredTypes(), row);
}

const GP::FileTypeGroup* findFileTypeFilter(uint32_t row) {
    return lookUp(registeredFilters(), row);
}

const GP::FileType* findConfigurationFileType() {
    return findRegisteredFileType(kConfigurationFileTypeRow);
}

// A folder that can't be opened gives an empty listing with no error, just like an empty folder. A
// failure part way keeps the files found so far together with the error, which
// forEachMatchingFile() throws later.
FolderFileList listFolderFiles(const std::filesystem::path& folder) {
    FolderFileList listing{folder, {}, {}};
    std::filesystem::directory_iterator entries(folder, listing.error);
    if (listing.error) {
        listing.error.clear();
        return listing;
    }
    // A failing step leaves the iterator at the end with the error set.
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(listing.error)) {
        // Each entry has its own error code, so one unreadable entry is left out without ending
        // the loop or marking the whole listing as failed.
        std::error_code unreadable;
        if (entries->is_regular_file(unreadable))
            listing.files.push_back(entries->path());
    }
    return listing;
}

void forEachMatchingFile(const FolderFileList& listing, MatchingFileCallback callback, const GP::FileType* type) {
    const MatchingFileCallback taken = std::move(callback);
    if (type != nullptr) {
        for (const std::filesystem::path& path : listing.files) {
            // The try block covers the callback as well as the match, so an exception thrown by
            // the callback is swallowed and the next file follows.
            try {
                if (type->matchesPath(path))
                    taken(path, *type);
            } catch (...) {
                // This entry is skipped; the walk goes on.
            }
        }
    }
    // Thrown after the loop, so the files read before the failure have already been handed over.
    // It is thrown even when the type is null and no file was tried.
    if (listing.error)
        throw std::filesystem::filesystem_error("Could not read the next folder entry", listing.folder, listing.error);
}

// The folder is read to its end before the first callback runs, so a callback that adds or deletes
// files there doesn't disturb the iteration.
void forEachMatchingFile(const std::filesystem::path& folder, MatchingFileCallback callback, const GP::FileType* type) {
    forEachMatchingFile(listFolderFiles(folder), std::move(callback), type);
}

} // namespace OV

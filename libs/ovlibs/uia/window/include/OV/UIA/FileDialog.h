#pragma once

// Open, save and folder dialogs, filtered by the base library's file-type groups.

#include "platform/filedialog/FileDialogProvider.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {
struct FileType;
struct FileTypeGroup;
} // namespace OV::GP

namespace OV::UIA {

class WindowBase;

inline constexpr uint32_t kFileDialogOpen = 0;
inline constexpr uint32_t kFileDialogSave = 1;
inline constexpr uint32_t kFileDialogFolder = 2;

// One filter of a dialog: a whole group (type is its first member), or one type (group null).
struct FileDialogFilterEntry {
    GP::FileTypeGroup* group = nullptr;
    GP::FileType* type = nullptr;
    bool singular = false;
};

struct FileDialogOptions {
    std::u16string path;        // the choice after a confirmed dialog; emptied when a dialog starts
    std::u16string initialPath; // a file, or a folder when initialIsFolder is 1
    uint32_t mode = kFileDialogOpen;
    uint8_t initialIsFolder = 0;
    std::vector<GP::FileTypeGroup*> groups;
    std::vector<FileDialogFilterEntry> filterEntries;
    GP::FileTypeGroup* preferredGroup = nullptr;
    GP::FileType* chosenType = nullptr; // preselects; after a save, the type of the name chosen
    uint8_t allowNewFolder = 1;
    std::string title; // UTF-8; empty: the dialog's own title

    // Null empties the title.
    void setTitle(const char* text);
    void addFilter(GP::FileTypeGroup* group) { groups.push_back(group); }
    void setChosenType(GP::FileType* type) { chosenType = type; }
    void setInitialPath(const std::string& utf8Path);
    void setInitialFolder(const std::string& utf8Path);
};

// Rebuilds options.filterEntries for the mode in options.mode; answers the preselected entry, -1 for none.
int buildFileDialogFilterEntries(FileDialogOptions& options);
// The filters shown for the entries: "Pictures (*.png;*.jpg)" with the patterns "*.png" and "*.jpg".
std::vector<Platform::FileDialogFilter> fileDialogFilters(const std::vector<FileDialogFilterEntry>& entries);
// The first extension, in entry order, of the first entry whose first extension has no "*" or "?"; empty for none.
std::string defaultFileDialogExtension(const std::vector<FileDialogFilterEntry>& entries);

// Shows the dialog; true when the user confirmed a choice, which is then in options.path.
bool showFileDialog(FileDialogOptions& options, uint32_t mode, WindowBase* owner);

} // namespace OV::UIA

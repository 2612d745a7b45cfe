#pragma once

#include <filesystem>
#include <string>

namespace OV::GP {

enum class KnownFolderId {
    Desktop,
    Documents,
    Music,
    Pictures,
    Profile,
    LocalAppData,
    ProgramData,
    PublicDocuments,
    ProgramFiles,
    ProgramFilesCommon,
};

// The folder name appended by the vendor-folder operations: "Orvanta".
const std::string& vendorFolderName();

// The folder for the current user, not created. Throws std::filesystem::filesystem_error
// ("Could not retrieve known folder path") when it cannot be named.
std::filesystem::path knownFolderPath(KnownFolderId id);

std::filesystem::path desktopFolder();
std::filesystem::path documentsFolder();
std::filesystem::path musicFolder();
std::filesystem::path picturesFolder();
std::filesystem::path commonFilesFolder();

// The same folders with the vendor folder name appended as one element.
std::filesystem::path knownFolderDocuments();
std::filesystem::path knownFolderProgramData();
std::filesystem::path knownFolderPublicDocuments();
std::filesystem::path knownFolderCommonProgramFiles();

// Throws std::filesystem::filesystem_error ("Home folder cannot be inferred").
std::filesystem::path homeFolder();
// The user's temporary folder, which must exist. Throws ("Could not retrieve temp directory path").
std::filesystem::path tempFolder();

// Lets every member of the suite's group write into the folder: the folder gets the group "orvanta" (which the
// installed package makes; a missing group is not created) and mode 2775, never world-writable. Files in such a folder
// are replaced by writing a temporary file and renaming it. False when any step fails.
bool grantAuthenticatedUsersWrite(const std::filesystem::path& folder);

// Per-user private folders, created 0700 on first use and checked to be the user's own real folders.
// Throw std::filesystem::filesystem_error when that fails.
std::filesystem::path userStateFolder(); // $XDG_STATE_HOME/Orvanta, else ~/.local/state/Orvanta
std::filesystem::path userLogFolder();   // userStateFolder()/logs
std::filesystem::path userCrashFolder(); // userStateFolder()/crashes
// The per-user folder of local application data with the vendor folder: userStateFolder(), where per-user logs go.
std::filesystem::path knownFolderLocalAppData();

enum class PrivateFileMode { Truncate, Append };
// Opens or creates a regular file for writing with mode 0600, never following a link at the last element.
// Answers the descriptor (close-on-exec), or -1 with errno set.
int openPrivateFile(const std::filesystem::path& file, PrivateFileMode mode = PrivateFileMode::Truncate);

} // namespace OV::GP

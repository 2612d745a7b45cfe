#pragma once

#include "OV/GP/Expected.h"
#include "platform/handles/PassedHandles.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace OV::Platform {

enum class UserFolderKind { Desktop, Documents, Music, Pictures };

// $HOME when set and not empty, else the home folder of the effective user's password entry.
std::optional<std::filesystem::path> homeDirectory();

// $XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME when set to an absolute path, else their usual places in home.
std::filesystem::path xdgConfigHome(const std::filesystem::path& home);
std::filesystem::path xdgStateHome(const std::filesystem::path& home);
std::filesystem::path xdgDataHome(const std::filesystem::path& home);

// The user folder named in <configHome>/user-dirs.dirs, else the usual name below home (~/Documents, ...).
std::filesystem::path userFolder(UserFolderKind kind, const std::filesystem::path& home,
                                 const std::filesystem::path& configHome);

// Shared folders of the suite; each can be moved by an environment variable.
std::filesystem::path programDataDirectory();     // $OV_PROGRAMDATA_DIR, else /var/lib/orvanta
std::filesystem::path publicDocumentsDirectory(); // $OV_PUBLIC_DOCUMENTS_DIR, else /var/lib/orvanta/public
std::filesystem::path programFilesDirectory();    // $OV_PROGRAMFILES_DIR, else /usr/local/lib
std::filesystem::path commonFilesDirectory();     // $OV_COMMONFILES_DIR, else /usr/local/share

// $TMPDIR when it names an existing folder, else /tmp when it exists; without a trailing separator.
std::optional<std::filesystem::path> temporaryDirectory();

// Creates the folder and its missing parents with mode 0700, then checks that the folder is a real folder (not a
// link) owned by the effective user and takes group and other rights away from it. A relative path fails with
// invalid_argument, another user's folder with permission_denied.
GP::Status makePrivateDirectory(const std::filesystem::path& folder);

// Opens or creates a regular file for writing, mode 0600, close-on-exec, refusing a symbolic link at the last
// element (ELOOP), a file with more than one name (a hard link, EMLINK), anything but a regular file (EINVAL) and a
// file of another user (EACCES); a refused file is left as it was. Without append the file is emptied once it
// passed.
GP::Expected<OwnedDescriptor> openPrivateFile(const std::filesystem::path& file, bool append);

// Gives the folder the named group and mode 2775. A missing group is never created here (the package's system users
// make the suite's group). Fails with invalid_argument for a text that is no group name and for a group that does not
// exist, else with the failing call's error (EPERM for a group the caller is not in); each error names the group or
// the folder.
GP::Status grantGroupWrite(const std::filesystem::path& folder, const std::string& group);

} // namespace OV::Platform

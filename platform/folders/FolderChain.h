#pragma once

// Folders and private files below a folder that is trusted as its path names it, reached without following a link.

#include "OV/GP/Expected.h"
#include "platform/handles/PassedHandles.h"

#include <filesystem>

namespace OV::Platform {

// Opens the folder base (as its path names it), then each element of the relative path below inside the folder
// before it, never following a link (openat with O_NOFOLLOW | O_DIRECTORY): a link anywhere below base fails with
// ELOOP and names the linked folder, a file in the way with ENOTDIR. With create, a missing folder is made with mode
// 0700; every folder below base must belong to the effective user (EACCES). Answers the last folder (close-on-exec).
GP::Expected<OwnedDescriptor> openFolderBelow(const std::filesystem::path& base, const std::filesystem::path& below,
                                              bool create);
// openPrivateFile for the file that the relative path names below base, its folders opened as openFolderBelow opens
// them (none is created): nothing below base is reached through a link.
GP::Expected<OwnedDescriptor> openPrivateFileBelow(const std::filesystem::path& base, const std::filesystem::path& file,
                                                   bool append);

} // namespace OV::Platform

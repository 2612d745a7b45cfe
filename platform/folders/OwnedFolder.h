#pragma once

#include "OV/GP/Expected.h"

#include <filesystem>

namespace OV::Platform {

// The path names a real folder (not a link to one) owned by this process's effective user or by the super-user, so
// that nobody else decides where files written into it end up. Fails with no_such_file_or_directory when nothing
// is there, not_a_directory for a link or anything else that is not a folder, and operation_not_permitted for a
// folder of another user.
GP::Status checkOwnedFolder(const std::filesystem::path& folder);

} // namespace OV::Platform

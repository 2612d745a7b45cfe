#pragma once

#include "OV/GP/Expected.h"

#include <cstddef>
#include <filesystem>

namespace OV::Platform {

// Creates a file that must not exist yet, never following a link at the last element, with mode 0644 less the
// umask, writes the bytes and closes it. Fails with errc::file_exists when something (a file, a folder, a link, even
// a dangling one) has that name, which is then left untouched; a file that could not be written whole is removed.
// Each error names the file.
GP::Status writeNewFile(const std::filesystem::path& file, const void* data, size_t size);

} // namespace OV::Platform

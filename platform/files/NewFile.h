#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace OV::Platform {

enum class NewFileResult {
    Written, // the file was created and holds the bytes
    Exists,  // something (a file, a folder, a link, even a dangling one) has that name; nothing was touched
    Failed,  // it could not be created or written; a partly written file was removed
};

// Creates a file that must not exist yet, never following a link at the last element, with mode 0644 less the
// umask, writes the bytes and closes it. error tells why on Failed.
NewFileResult writeNewFile(const std::filesystem::path& file, const void* data, size_t size, std::error_code& error);

} // namespace OV::Platform

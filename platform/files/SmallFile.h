#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace OV::Platform {

// The whole content of a regular file of at most `limit` bytes. Nothing when the file cannot be opened, is not a
// regular file (a FIFO or a device planted at the path is never waited on), is larger than the limit or cannot be
// read.
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& file, std::size_t limit);

} // namespace OV::Platform

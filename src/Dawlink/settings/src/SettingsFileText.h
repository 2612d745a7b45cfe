#pragma once

// The text of a keyboard settings file, read and replaced the same way for every keyboard: read only from a regular
// file (never through a link, never waiting at a FIFO), replaced atomically so that readers see the old file or the
// new one, never a part.

#include "OV/GP/Expected.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace OV::dawcontrol::detail {

// The file's bytes; nothing when it is missing, not a regular file, unreadable or longer than maxBytes.
std::optional<std::string> readSettingsFileText(const std::filesystem::path& file, std::size_t maxBytes);

// Writes the text beside the file and renames it over the file. Refuses a path that is a link or not a regular file,
// and a text longer than maxBytes (which the reader would refuse); then the old file stays.
GP::Status replaceSettingsFileText(const std::filesystem::path& file, std::string_view text, std::size_t maxBytes);

// The controllers' saves go on with the settings in memory whatever happens, so a save that failed is said in the
// log, with what was saved, where and why: "the <what> could not be saved to <file>: <reason>; the old file stays".
// An empty file is the settings folder that is not available. Answers whether the save succeeded.
bool reportSettingsSave(std::string_view what, const std::filesystem::path& file, const GP::Status& saved);

} // namespace OV::dawcontrol::detail

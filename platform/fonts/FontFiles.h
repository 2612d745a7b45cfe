#pragma once

// Fonts installed on the system, found by family name through fontconfig: the file of the face that matches best,
// which the caller reads like any font file.

#include <filesystem>
#include <optional>
#include <string>

namespace OV::Platform {

// The file of the installed face that best matches the family with the weight and slant asked for (fontconfig's
// substitutions and defaults applied, as fc-match does); none when fontconfig cannot be used or finds no file.
std::optional<std::filesystem::path> findFontFile(const std::string& family, bool bold, bool italic);

} // namespace OV::Platform

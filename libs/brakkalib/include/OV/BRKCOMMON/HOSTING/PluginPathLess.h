#pragma once

#include <filesystem>
#include <string_view>

namespace OV::BRKCOMMON::HOSTING {

// The order of plug-in paths: element by element (the root "/" is an element of its own), each element compared
// as a UTF-16 string, case-sensitive; a path whose elements are a proper prefix of another's orders first. UTF-16
// order differs from the UTF-8 byte order only for characters past U+FFFF, which order before U+E000 to U+FFFF.
struct PluginPathLess {
    bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
        return compare(a.native(), b.native()) < 0;
    }
    static int compare(std::string_view a, std::string_view b);
};

} // namespace OV::BRKCOMMON::HOSTING

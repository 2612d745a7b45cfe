#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace OV::Platform {

// The three trees of settings: the user's own, the machine's and the machine's 32-bit view.
enum class SettingsHive { User, Machine, Machine32 };

// What an open key may do. Write and Full both allow setting and deleting values and creating sub-keys; a key
// opened for Read refuses every change even where the files would allow it.
enum class SettingsAccess { Read, Write, Full };

// Where the hives live and which names they accept.
//
// Roots: OV_SETTINGS_DIR, when set, holds all three as <dir>/user, <dir>/machine and <dir>/machine32. Otherwise the
// user hive is $XDG_CONFIG_HOME/Orvanta (else ~/.config/Orvanta) and the machine hives are <dir>/machine and
// <dir>/machine32 of OV_MACHINE_SETTINGS_DIR when set (the installed services keep theirs in a state folder, the
// system being read-only to them), else /etc/Orvanta/machine and /etc/Orvanta/machine32.
//
// A key path is a list of key names separated by backslashes; one trailing backslash is allowed and the empty path
// names the hive itself. A key name is 1 to 255 bytes, holds no "/" and no zero byte, and does not begin with "."
// (that keeps "." and "..", and the store's own files, out of the name space). Names are matched without regard to
// ASCII letter case, like the registry they stand in for. A key is a folder of the same name; its values live in
// one file in that folder.
class SettingsStore {
public:
    static constexpr std::size_t maxKeyNameLength = 255;
    static constexpr std::size_t maxValueNameLength = 16383;
    static constexpr const char* valuesFileName = ".values";

    static std::filesystem::path hiveRoot(SettingsHive hive);

    static bool isValidKeyName(std::string_view name);
    static bool isValidValueName(std::string_view name);
    static bool namesEqual(std::string_view left, std::string_view right);
    // Splits a key path into its names; invalid_argument when any name is not a valid key name.
    static std::error_code splitKeyPath(std::string_view path, std::vector<std::string>& names);
};

} // namespace OV::Platform

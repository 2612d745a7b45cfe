#pragma once

// The machine-wide folder of the keyboards' settings files: the program-data folder of the suite ("Orvanta") with
// the folder "Plenara Dirix", created on first use and shared with the suite's group.

#include <filesystem>
#include <functional>
#include <string_view>

namespace OV::dawcontrol {

inline constexpr std::string_view kKeyboardSettingsFolderName = "Plenara Dirix";
inline constexpr std::string_view kAMSettingsFileName = "Plenara Dirix AM Settings.dat";
inline constexpr std::string_view kMK2SettingsFileName = "Plenara Dirix MK2 Settings.dat";

// Opens a newly created folder to the suite's group; false when that fails.
using FolderGrant = std::function<bool(const std::filesystem::path&)>;

// The settings folder joined with the file name (plain ASCII). When the folder is missing it is created with its
// parents and granted to the group; when the grant fails (a user outside the group, a machine without it) the folder
// is kept private to this user (mode 0700), a trace line says so, and the path is given all the same. The empty path
// when the folder cannot be made, or when "Plenara Dirix" is not a real folder owned by this user or the super-user
// (a link there would steer the writes elsewhere). Raises only the program-data folder's error ("Could not retrieve
// known folder path"). Keeps no state: any thread may call it.
std::filesystem::path settingsFilePath(std::string_view fileName);
// The same with a grant of the caller's in place of the suite's (grantAuthenticatedUsersWrite).
std::filesystem::path settingsFilePath(std::string_view fileName, const FolderGrant& grant);

} // namespace OV::dawcontrol

#pragma once

// The V-OZ2 keyboard's settings file, "Plenara Dirix MK2 Settings.dat" in the keyboard settings folder: JSON as the
// property tree's pretty writer lays it out, every value a string, lists as objects keyed "0", "1", ... and an empty
// list as the empty string. "Version" says which keys the file holds; every file written is version 4 (or the
// record's own version when it is set), so older files are upgraded on the next save.

#include "OV/Dawlink/Settings/MK2Settings.h"
#include "OV/GP/Expected.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

inline constexpr uint32_t kCurrentSettingsVersion = 4;
// The longest settings file read or written (some 500 templates of four pages).
inline constexpr std::size_t kMaxMK2SettingsSize = 8u * 1024 * 1024;

// The settings of the file at settingsFilePath, read over the default Settings; nothing when the file is missing,
// unreadable, a link or not valid settings. Logs nothing.
boost::optional<Settings> loadMK2Settings();
// Replaces the file at settingsFilePath with the settings; true only when the file was replaced. A save that fails
// keeps the old file and is logged with its reason.
bool writeMK2Settings(const Settings& settings);

// Parses the whole stream (at most kMaxMK2SettingsSize bytes, well-formed UTF-8, a byte-order mark skipped) and
// fills the record, whose template list must be empty, then completes it: a template without key zones receives
// defaultKeyZone, and when no template has a name every template is named "Template " and its position from 1.
// Raises the property tree's errors: json_parser_error for a text that is not one JSON value or passes the limits,
// ptree_bad_path for a missing key, ptree_bad_data for a value that does not convert.
void readMK2Settings(std::istream& stream, Settings& settings);

// The text of the settings file for the record.
std::string mk2SettingsToJson(const Settings& settings);

// The forms with a path, for the loader and the saver above and for tools.
boost::optional<Settings> loadMK2SettingsFile(const std::filesystem::path& file);
GP::Status saveMK2SettingsFile(const std::filesystem::path& file, const Settings& settings);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm

#pragma once

// The A/M keyboards' settings file, "Plenara Dirix AM Settings.dat" in the keyboard settings folder: exactly the
// text of settingsToJson. The controller's loader reports nothing and its saver logs a failed save; the forms with a
// path report why.

#include "OV/Dawlink/Settings/AMSettings.h"
#include "OV/GP/Expected.h"

#include <filesystem>

namespace OV::dawcontrol {

// The settings of the file at settingsFilePath; nothing when it is missing, unreadable or not valid settings.
boost::optional<OV::hw::plenara_dirix::mk1_am::cmm::Settings> loadAMSettings();
// Replaces the file at settingsFilePath with the settings; a save that fails keeps the old file and is logged.
void saveAMSettings(const OV::hw::plenara_dirix::mk1_am::cmm::Settings& settings);

// The settings of a regular file (never read through a link), nothing on any failure.
boost::optional<OV::hw::plenara_dirix::mk1_am::cmm::Settings> loadAMSettingsFile(const std::filesystem::path& file);
// Writes the settings beside the file and renames them over it, so that readers see the old or the new settings,
// never a part. Refuses a path that is a link or not a regular file, and settings whose text the reader would
// refuse (longer than kMaxSettingsDocumentSize); then the old file stays.
GP::Status saveAMSettingsFile(const std::filesystem::path& file,
                              const OV::hw::plenara_dirix::mk1_am::cmm::Settings& settings);

} // namespace OV::dawcontrol

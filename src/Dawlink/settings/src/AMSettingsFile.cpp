/*
 * Keeps the A/M settings as one JSON text on disk. The functions without a path argument resolve
 * the file from a fixed name and pass on to those that take a path, which read or replace the
 * whole text under one shared size limit. A load gives nothing when the path, the reading or the
 * parsing fails; a save by path hands back a status.
 */
#include "OV/Dawlink/Settings/AMSettingsFile.h"

#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"

#include "SettingsFileText.h"

#include <sstream>

namespace OV::dawcontrol {

namespace fs = std::filesystem;
namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;

boost::optional<cmm::Settings> loadAMSettings() {
    const fs::path file = settingsFilePath(kAMSettingsFileName);
    if (file.empty())
        return boost::none;
    return loadAMSettingsFile(file);
}

void saveAMSettings(const cmm::Settings& settings) {
    // With an empty path no write is tried, and a default status goes into the report with that
    // path.
    const fs::path file = settingsFilePath(kAMSettingsFileName);
    // The controller goes on with its settings in memory whatever happened; the old file stays.
    static_cast<void>(detail::reportSettingsSave("A/M keyboard settings", file,
                                                 file.empty() ? GP::Status{} : saveAMSettingsFile(file, settings)));
}

boost::optional<cmm::Settings> loadAMSettingsFile(const fs::path& file) {
    std::optional<std::string> content = detail::readSettingsFileText(file, cmm::kMaxSettingsDocumentSize);
    if (!content)
        return boost::none;
    std::istringstream stream(std::move(*content));
    return cmm::readAMSettings(stream);
}

GP::Status saveAMSettingsFile(const fs::path& file, const cmm::Settings& settings) {
    return detail::replaceSettingsFileText(file, cmm::settingsToJson(settings), cmm::kMaxSettingsDocumentSize);
}

} // namespace OV::dawcontrol

#include "OV/Dawlink/Settings/AMSettingsFile.h"

#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"
#include "platform/process/ReplacementFile.h"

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
    const fs::path file = settingsFilePath(kAMSettingsFileName);
    if (file.empty())
        return;
    // The controller goes on with its settings in memory whatever happened; the old file stays.
    static_cast<void>(saveAMSettingsFile(file, settings));
}

boost::optional<cmm::Settings> loadAMSettingsFile(const fs::path& file) {
    GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(file, cmm::kMaxSettingsDocumentSize);
    if (!read)
        return boost::none;
    std::istringstream stream(std::move(read->bytes));
    return cmm::readAMSettings(stream);
}

GP::Status saveAMSettingsFile(const fs::path& file, const cmm::Settings& settings) {
    const std::string text = cmm::settingsToJson(settings);
    if (text.size() > cmm::kMaxSettingsDocumentSize)
        return GP::unexpected(std::errc::file_too_large, "settings of " + std::to_string(text.size()) + " bytes");
    GP::Expected<Platform::ReplacementFile> replacement = Platform::ReplacementFile::create(file);
    if (!replacement)
        return GP::unexpected(std::move(replacement).error());
    replacement->write(text.data(), text.size());
    return replacement->commit();
}

} // namespace OV::dawcontrol

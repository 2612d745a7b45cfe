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
    std::string content;
    uint64_t stamp = 0;
    std::error_code error;
    if (!Platform::readRegularFile(file, cmm::kMaxSettingsDocumentSize, content, stamp, error))
        return boost::none;
    std::istringstream stream(std::move(content));
    return cmm::readAMSettings(stream);
}

GP::Status saveAMSettingsFile(const fs::path& file, const cmm::Settings& settings) {
    const std::string text = cmm::settingsToJson(settings);
    if (text.size() > cmm::kMaxSettingsDocumentSize)
        return GP::unexpected(std::errc::file_too_large, "settings of " + std::to_string(text.size()) + " bytes");
    std::error_code error;
    std::optional<Platform::ReplacementFile> replacement = Platform::ReplacementFile::create(file, error);
    if (!replacement)
        return GP::unexpected(error, "writing beside " + file.string());
    replacement->write(text.data(), text.size());
    if (!replacement->commit(error))
        return GP::unexpected(error, "replacing " + file.string());
    return {};
}

} // namespace OV::dawcontrol

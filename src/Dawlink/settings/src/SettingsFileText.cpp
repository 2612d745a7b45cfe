#include "SettingsFileText.h"

#include "OV/GP/Trace.h"
#include "platform/process/ReplacementFile.h"

#include <string>

namespace OV::dawcontrol::detail {

namespace fs = std::filesystem;

std::optional<std::string> readSettingsFileText(const fs::path& file, std::size_t maxBytes) {
    GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(file, maxBytes);
    if (!read)
        return std::nullopt;
    return std::move(read->bytes);
}

GP::Status replaceSettingsFileText(const fs::path& file, std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        return GP::unexpected(std::errc::file_too_large, "settings of " + std::to_string(text.size()) + " bytes");
    GP::Expected<Platform::ReplacementFile> replacement = Platform::ReplacementFile::create(file);
    if (!replacement)
        return GP::unexpected(std::move(replacement).error());
    replacement->write(text.data(), text.size());
    return replacement->commit();
}

bool reportSettingsSave(std::string_view what, const fs::path& file, const GP::Status& saved) {
    if (saved && !file.empty())
        return true;
    std::string line = "the " + std::string(what) + " could not be saved";
    if (file.empty())
        line += ": the keyboard settings folder is not available; they are kept until the agent ends";
    else
        line += " to " + file.string() + ": " + saved.error().message() + "; the old file stays";
    GP::trace("+Dawlink.Settings", line.data(), line.size());
    return false;
}

} // namespace OV::dawcontrol::detail

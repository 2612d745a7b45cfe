#include "SettingsFileText.h"

#include "platform/process/ReplacementFile.h"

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

} // namespace OV::dawcontrol::detail

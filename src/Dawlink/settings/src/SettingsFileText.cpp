#include "SettingsFileText.h"

#include "platform/process/ReplacementFile.h"

namespace OV::dawcontrol::detail {

namespace fs = std::filesystem;

std::optional<std::string> readSettingsFileText(const fs::path& file, std::size_t maxBytes) {
    std::string content;
    uint64_t stamp = 0;
    std::error_code error;
    if (!Platform::readRegularFile(file, maxBytes, content, stamp, error))
        return std::nullopt;
    return content;
}

GP::Status replaceSettingsFileText(const fs::path& file, std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes)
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

} // namespace OV::dawcontrol::detail

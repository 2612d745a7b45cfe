#include "OV/Dawlink/Settings/SettingsFolder.h"

#include "OV/GP/KnownFolders.h"
#include "OV/GP/Trace.h"
#include "platform/folders/OwnedFolder.h"
#include "platform/folders/UserFolders.h"

#include <string>
#include <system_error>

namespace OV::dawcontrol {

namespace fs = std::filesystem;

namespace {

bool somethingAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A new folder that the group cannot be given stays this user's own: nobody else reads or changes the settings.
bool keepPrivate(const fs::path& folder) {
    if (!Platform::makePrivateDirectory(folder))
        return false;
    const std::string line =
        "the keyboard settings folder " + folder.string() + " stays private (not shared with the group \"orvanta\")";
    GP::trace("+Dawlink.Settings", line.data(), line.size());
    return true;
}

} // namespace

fs::path settingsFilePath(std::string_view fileName) {
    return settingsFilePath(fileName, [](const fs::path& folder) { return GP::grantAuthenticatedUsersWrite(folder); });
}

fs::path settingsFilePath(std::string_view fileName, const FolderGrant& grant) {
    const fs::path folder = GP::knownFolderProgramData() / kKeyboardSettingsFolderName;
    if (!somethingAt(folder)) {
        std::error_code ignored; // another caller may have made it meanwhile; what counts is what is there now
        fs::create_directories(folder, ignored);
        if (somethingAt(folder) && !grant(folder) && !keepPrivate(folder))
            return {};
    }
    if (!Platform::checkOwnedFolder(folder))
        return {};
    return folder / fileName;
}

} // namespace OV::dawcontrol

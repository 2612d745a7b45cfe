// The screen drawers' shared base: screenshots of the device screens as TGA files.

#include "OV/GP/KnownFolders.h"
#include "OV/GP/MemoryStream.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "platform/files/NewFile.h"

#include <string>
#include <system_error>

namespace OV::QHL2::Display {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScreenshotChannel = "Screenshot";
// Far more screenshots than anyone takes; a folder that full ends the search instead of looping on.
constexpr uint32_t kMaxScreenshotNumber = 1000000;

// An empty path counts as missing. The error_code overload turns a failed query into false instead
// of an exception.
bool folderExists(const fs::path& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error);
}

// A lookup that throws becomes an empty path, which folderExists rejects, so saveScreenshot can go
// on to its next choice.
fs::path desktopOrEmpty() {
    try {
        return GP::desktopFolder();
    } catch (const std::exception&) {
        return {};
    }
}

fs::path homeDesktopOrEmpty() {
    try {
        return GP::homeFolder() / "Desktop";
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// Tries the folder from the settings, then the desktop, then Desktop below the home folder, and
// takes the first that exists. With none of them it logs a warning and returns false.
bool DataDefs::saveScreenshot(const UIA::Picture& picture, bool old) {
    fs::path folder = screenshotSettings().folder;
    if (!folderExists(folder)) {
        folder = desktopOrEmpty();
        if (!folderExists(folder))
            folder = homeDesktopOrEmpty();
        if (!folderExists(folder)) {
            logPrint(kLogWarning, "%s: Couldn't get user desktop directory!!\n", kScreenshotChannel);
            return false;
        }
    }
    return writeImageFile(folder, picture, old);
}

bool DataDefs::writeImageFile(const fs::path& folder, const UIA::Picture& picture, bool old) {
    if (!folderExists(folder))
        return false;
    GP::MemoryStream bytes;
    bytes.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    bytes.setByteOrder(GP::kNativeByteOrder);
    // The picture is encoded in memory before any file is created, so a failed encoding, reported
    // as size 0, leaves no file behind.
    const size_t size = picture.writeTGA(bytes);
    if (size == 0) {
        logPrint(kLogWarning, "%s: Couldn't create image file!!\n", kScreenshotChannel);
        return false;
    }
    const std::string base = old ? "screenshotold" : "screenshot";
    // Counts up until a name is free: screenshot.tga, then screenshot-1.tga, screenshot-2.tga and
    // so on. Only file_exists moves on to the next number; another error ends the search at once,
    // since a new name would hardly cure it.
    for (uint32_t number = 0; number <= kMaxScreenshotNumber; ++number) {
        const std::string name = number == 0 ? base + ".tga" : base + "-" + std::to_string(number) + ".tga";
        const GP::Status written = Platform::writeNewFile(folder / name, bytes.memoryStorage()->data(), size);
        if (written)
            return true;
        if (written.error() == std::errc::file_exists)
            continue;
        logPrint(kLogWarning, "%s: Couldn't create image file!!\n", kScreenshotChannel);
        return false;
    }
    logPrint(kLogWarning, "%s: Couldn't create image file!!\n", kScreenshotChannel);
    return false;
}

} // namespace OV::QHL2::Display

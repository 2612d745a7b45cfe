/*
 * Resolves the user's and the system's standard folders through the platform layer and turns a
 * missing result into a filesystem_error. Some functions only build a path, with or without the
 * vendor folder, while the state, log and crash folders are also created as private directories.
 * Opening a private file is the exception in error style: it reports through errno.
 */
#include "OV/GP/KnownFolders.h"

#include "platform/folders/UserFolders.h"

#include <cerrno>
#include <system_error>

namespace OV::GP {

namespace fs = std::filesystem;
namespace Platform = OV::Platform;

namespace {

[[noreturn]] void raise(const char* message) {
    throw fs::filesystem_error(message, std::make_error_code(std::errc::no_such_file_or_directory));
}

fs::path withVendorFolder(fs::path folder) {
    // Appending an empty name would leave a trailing separator on the path, so it is skipped.
    if (!vendorFolderName().empty())
        folder /= vendorFolderName();
    return folder;
}

fs::path userFolderOrRaise(Platform::UserFolderKind kind) {
    const auto home = Platform::homeDirectory();
    if (!home)
        raise("Could not retrieve known folder path");
    return Platform::userFolder(kind, *home, Platform::xdgConfigHome(*home));
}

void makePrivateOrRaise(const fs::path& folder) {
    if (const GP::Status made = Platform::makePrivateDirectory(folder); !made)
        throw fs::filesystem_error("Could not create private folder", folder, made.error().code());
}

// The vendor folder below the user's state folder and the named folder below it, each checked on its own so that
// neither may be a link to a folder someone else controls.
fs::path privateFolder(const fs::path& below) {
    // Without a home directory homeFolder throws, so none of the private folders has a fallback
    // place.
    const fs::path base = withVendorFolder(Platform::xdgStateHome(homeFolder()));
    makePrivateOrRaise(base);
    if (below.empty())
        return base;
    makePrivateOrRaise(base / below);
    return base / below;
}

} // namespace

const std::string& vendorFolderName() {
    static const std::string name = "Orvanta";
    return name;
}

// Cases that find no home directory break out of the switch and reach the raise at the end, as
// does a value outside the enumeration. The last four cases do not depend on a home directory.
fs::path knownFolderPath(KnownFolderId id) {
    switch (id) {
    case KnownFolderId::Desktop:
        return userFolderOrRaise(Platform::UserFolderKind::Desktop);
    case KnownFolderId::Documents:
        return userFolderOrRaise(Platform::UserFolderKind::Documents);
    case KnownFolderId::Music:
        return userFolderOrRaise(Platform::UserFolderKind::Music);
    case KnownFolderId::Pictures:
        return userFolderOrRaise(Platform::UserFolderKind::Pictures);
    case KnownFolderId::Profile:
        if (auto home = Platform::homeDirectory())
            return *home;
        break;
    case KnownFolderId::LocalAppData:
        if (auto home = Platform::homeDirectory())
            return Platform::xdgDataHome(*home);
        break;
    case KnownFolderId::ProgramData:
        return Platform::programDataDirectory();
    case KnownFolderId::PublicDocuments:
        return Platform::publicDocumentsDirectory();
    case KnownFolderId::ProgramFiles:
        return Platform::programFilesDirectory();
    case KnownFolderId::ProgramFilesCommon:
        return Platform::commonFilesDirectory();
    }
    raise("Could not retrieve known folder path");
}

fs::path desktopFolder() {
    return knownFolderPath(KnownFolderId::Desktop);
}

fs::path documentsFolder() {
    return knownFolderPath(KnownFolderId::Documents);
}

fs::path musicFolder() {
    return knownFolderPath(KnownFolderId::Music);
}

fs::path picturesFolder() {
    return knownFolderPath(KnownFolderId::Pictures);
}

fs::path commonFilesFolder() {
    return knownFolderPath(KnownFolderId::ProgramFilesCommon);
}

// The vendor folder is only added to the path here; this file does not create it.
fs::path knownFolderDocuments() {
    return withVendorFolder(knownFolderPath(KnownFolderId::Documents));
}

fs::path knownFolderProgramData() {
    return withVendorFolder(knownFolderPath(KnownFolderId::ProgramData));
}

fs::path knownFolderPublicDocuments() {
    return withVendorFolder(knownFolderPath(KnownFolderId::PublicDocuments));
}

fs::path knownFolderCommonProgramFiles() {
    return withVendorFolder(knownFolderPath(KnownFolderId::ProgramFilesCommon));
}

fs::path homeFolder() {
    if (auto home = Platform::homeDirectory())
        return *home;
    raise("Home folder cannot be inferred");
}

fs::path tempFolder() {
    if (auto temporary = Platform::temporaryDirectory())
        return *temporary;
    raise("Could not retrieve temp directory path");
}

// Write access goes to one named group, and a failure comes back as false instead of an exception.
bool grantAuthenticatedUsersWrite(const fs::path& folder) {
    return Platform::grantGroupWrite(folder, "orvanta").has_value();
}

fs::path userStateFolder() {
    return privateFolder({});
}

fs::path userLogFolder() {
    return privateFolder("logs");
}

fs::path userCrashFolder() {
    return privateFolder("crashes");
}

// Gives the private state folder and creates it if needed, unlike KnownFolderId::LocalAppData,
// which yields the plain data folder.
fs::path knownFolderLocalAppData() {
    return userStateFolder();
}

// On success the caller owns the descriptor and has to close it, because release takes it away
// from its owner object. On failure the result is -1, with errno set just before returning.
int openPrivateFile(const fs::path& file, PrivateFileMode mode) {
    Expected<Platform::OwnedDescriptor> opened = Platform::openPrivateFile(file, mode == PrivateFileMode::Append);
    if (!opened) {
        errno = opened.error().errorNumber();
        return -1;
    }
    return opened->release();
}

} // namespace OV::GP

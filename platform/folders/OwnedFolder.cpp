/*
 * Takes one look at the folder's entry and decides from that result alone, so kind and owner
 * belong to the same object.
 */
#include "platform/folders/OwnedFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

GP::Status checkOwnedFolder(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat describes a link itself, so a link fails the folder test below instead of being
    // followed.
    if (::lstat(folder.c_str(), &info) != 0)
        return GP::unexpectedErrno(errno, "folder " + folder.string());
    if (!S_ISDIR(info.st_mode))
        return GP::unexpectedErrno(ENOTDIR, "folder " + folder.string());
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return GP::unexpectedErrno(EPERM, "folder " + folder.string());
    return {};
}

} // namespace OV::Platform

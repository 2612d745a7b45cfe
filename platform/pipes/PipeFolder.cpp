#include "platform/pipes/PipeFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace OV::Platform {

namespace {

constexpr size_t kSocketPathCapacity = sizeof(sockaddr_un{}.sun_path); // with the terminating NUL

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

uint64_t nameHash(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (unsigned char c : name) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

bool isSocket(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::optional<gid_t> pipeGroup() {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrnam_r(kPipeGroupName, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return found->gr_gid;
}

} // namespace

bool isValidPipeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxPipeNameLength || name == "." || name == "..") {
        return false;
    }
    for (unsigned char c : name) {
        if (c == '/' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string pipeFolderOverride() {
    return environment("OV_PIPE_DIR");
}

std::string systemPipeFolder() {
    return "/run/orvanta";
}

std::string userPipeFolder() {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string() : runtime + "/orvanta";
}

std::string defaultPipeFolder() {
    std::string folder = pipeFolderOverride();
    if (!folder.empty()) {
        return folder;
    }
    const std::string system = systemPipeFolder();
    if (::access(system.c_str(), W_OK | X_OK) == 0) {
        return system;
    }
    const std::string user = userPipeFolder();
    return user.empty() ? system : user;
}

std::string findPipeFolder(std::string_view name) {
    std::string folder = pipeFolderOverride();
    if (!folder.empty()) {
        return folder;
    }
    for (const std::string& candidate : {systemPipeFolder(), userPipeFolder()}) {
        if (candidate.empty()) {
            continue;
        }
        const auto path = pipeSocketPath(candidate, name);
        if (path && isSocket(*path)) {
            return candidate;
        }
    }
    return defaultPipeFolder();
}

std::optional<std::string> pipeSocketPath(const std::string& folder, std::string_view name) {
    if (!isValidPipeName(name) || folder.empty()) {
        return std::nullopt;
    }
    std::string path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    if (path.size() + name.size() < kSocketPathCapacity) {
        return path + std::string(name);
    }
    // Too long for a socket address: a prefix of the name, "~" and the hash of the whole name.
    char suffix[18];
    std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(nameHash(name)));
    if (path.size() + sizeof suffix - 1 + 1 > kSocketPathCapacity - 1) {
        return std::nullopt; // the folder alone leaves no room for a name
    }
    const size_t room = kSocketPathCapacity - 1 - path.size();
    const size_t prefix = std::min(name.size(), room - (sizeof suffix - 1));
    return path + std::string(name.substr(0, prefix)) + suffix;
}

namespace {

int servingPipeFolderError(const std::string& folder) {
    if (folder.empty()) {
        return ENOENT;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    if ((info.st_uid != ::geteuid() && info.st_uid != 0) || (info.st_mode & S_IWOTH) != 0) {
        return EPERM;
    }
    // Without the sticky bit every member of the group could remove the service's sockets and listen under
    // their names.
    if ((info.st_mode & S_IWGRP) != 0 && (info.st_mode & S_ISVTX) == 0) {
        return EPERM;
    }
    return 0;
}

int preparedPipeFolderError(const std::string& folder) {
    if (folder.empty()) {
        return ENOENT;
    }
    const bool system = folder == systemPipeFolder();
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        if (::mkdir(folder.c_str(), system ? 0770 : 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        if (system) {
            if (const auto group = pipeGroup()) {
                if (::lchown(folder.c_str(), uid_t(-1), *group) != 0) {
                    return errno;
                }
            }
            // The set-group-id bit gives every socket made here the group, so that the service and its clients
            // reach each other's pipes through it; the sticky bit keeps members from removing each other's
            // sockets. The process umask may also have narrowed the mode.
            ::chmod(folder.c_str(), kSystemPipeFolderMode);
        }
        if (::lstat(folder.c_str(), &info) != 0) {
            return errno;
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    if (info.st_uid == ::geteuid() || info.st_uid == 0) {
        return 0;
    }
    // The service's folder, shared through its group, is fine as long as strangers cannot write into it.
    const auto group = pipeGroup();
    if (group && info.st_gid == *group && (info.st_mode & S_IWOTH) == 0) {
        return 0;
    }
    return EPERM;
}

} // namespace

GP::Status checkServingPipeFolder(const std::string& folder) {
    if (const int error = servingPipeFolderError(folder); error != 0) {
        return GP::unexpectedErrno(error, "pipe folder " + folder);
    }
    return {};
}

GP::Status preparePipeFolder(const std::string& folder) {
    if (const int error = preparedPipeFolderError(folder); error != 0) {
        return GP::unexpectedErrno(error, "pipe folder " + folder);
    }
    return {};
}

} // namespace OV::Platform

#pragma once

// The kernel's table of mounted file systems, as /proc/self/mountinfo gives it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform {

struct MountEntry {
    unsigned major = 0; // device number of the mounted file system
    unsigned minor = 0;
    std::string root;       // the folder of the file system that is mounted ("/" for the whole file system)
    std::string mountPoint; // where it is mounted
    std::string fsType;     // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;     // "/dev/sda1", "server:/export", ...
};

// Parses mountinfo text; lines that do not have the expected fields are skipped. The octal escapes the kernel
// writes for blanks, tabs, line feeds and backslashes in paths are decoded.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mount table to read: $OV_MOUNTINFO when set and not empty (a copy for tests), else /proc/self/mountinfo.
std::string mountInfoPath();

// Reads and parses the table at `path`; nothing when it cannot be read.
std::optional<std::vector<MountEntry>> readMountTable(const std::string& path);

} // namespace OV::Platform

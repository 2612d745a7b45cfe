#pragma once

// Turns the mount table into the list of volumes a user would call drives: every file system that stores files,
// once, with what kind of medium it lives on.

#include "platform/volumes/MountTable.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::Platform {

enum class VolumeClass { Fixed, Optical, Floppy, Removable, Network };

struct MountedVolume {
    std::string path; // the mount point
    VolumeClass volumeClass = VolumeClass::Fixed;
};

// What the scanner asks about the block devices behind the file systems.
class BlockDeviceFacts {
public:
    virtual ~BlockDeviceFacts() = default;
    // The device (or the disk a partition belongs to) says it is removable.
    virtual bool isRemovable(unsigned major, unsigned minor) const = 0;
    // The device node opens and reports that no medium is inserted. A device that cannot be opened answers false.
    virtual bool reportsNoMedium(const std::string& deviceNode, VolumeClass volumeClass) const = 0;
};

// The facts of this machine, from <root>/sys/dev/block ("/" for this machine, a stand-in tree in tests) and the
// device nodes.
class SystemBlockDeviceFacts : public BlockDeviceFacts {
public:
    explicit SystemBlockDeviceFacts(std::filesystem::path root = "/") : m_root(std::move(root)) {}

    bool isRemovable(unsigned major, unsigned minor) const override;
    bool reportsNoMedium(const std::string& deviceNode, VolumeClass volumeClass) const override;

private:
    std::filesystem::path m_root;
};

// True for file systems without storage of their own (proc, sysfs, tmpfs, cgroup, ...).
bool isVirtualFileSystem(const std::string& fsType);

// The class of one mounted file system: network file systems, optical and floppy formats and devices, removable
// block devices, else fixed.
VolumeClass classifyMount(const MountEntry& entry, const BlockDeviceFacts& facts);

// Every file system that stores files, in table order. A file system mounted at several places (bind mounts,
// subvolumes) is listed once, at the mount that shows the most of it. Optical and removable drives that report
// no medium are left out.
std::vector<MountedVolume> listVolumes(const std::vector<MountEntry>& table, const BlockDeviceFacts& facts);

struct VolumeSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};
// Free and total bytes of the file system holding `path`; nothing when it cannot be asked.
std::optional<VolumeSpace> volumeSpace(const std::string& path);

} // namespace OV::Platform

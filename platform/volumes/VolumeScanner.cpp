/*
 * Reduces a mount table to the volumes that hold files and says what kind of medium each is on.
 * listVolumes drops virtual file systems, merges mounts of the same device number, classifies what
 * remains and asks optical and removable drives whether a medium is present. Questions about
 * devices go through BlockDeviceFacts, so the same logic runs on real devices or on prepared
 * answers. When a device question cannot be answered, the volume stays in the list.
 */
#include "platform/volumes/VolumeScanner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

// Linux assigns major 2 to floppy drives and major 11 to SCSI CD-ROM drives.
constexpr unsigned kFloppyMajor = 2;
constexpr unsigned kOpticalMajor = 11;

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isNetworkFileSystem(std::string_view fsType) {
    return isOneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "davfs",
                            "fuse.sshfs", "fuse.glusterfs", "fuse.davfs2", "fuse.rclone"});
}

bool isOpticalFileSystem(std::string_view fsType) {
    return isOneOf(fsType, {"iso9660", "udf"});
}

// Looks at the first character only, so the line feed after the digit does not matter. A missing
// file counts as not set, which lets isRemovable try two places.
bool readFlag(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char c = '0';
    const bool ok = ::read(fd, &c, 1) == 1;
    ::close(fd);
    return ok && c == '1';
}

// The device number behind an entry; file systems on anonymous devices (btrfs) are found through their source.
void blockDeviceOf(const MountEntry& entry, unsigned& major, unsigned& minor) {
    major = entry.major;
    minor = entry.minor;
    struct stat info {};
    // A btrfs mount may show 0:44 with source /dev/sda2; the node's own number then replaces it.
    // If the source is no block device, major stays 0.
    if (major == 0 && entry.source.starts_with("/dev/") && ::stat(entry.source.c_str(), &info) == 0 &&
        S_ISBLK(info.st_mode)) {
        major = ::major(info.st_rdev);
        minor = ::minor(info.st_rdev);
    }
}

} // namespace

bool SystemBlockDeviceFacts::isRemovable(unsigned major, unsigned minor) const {
    if (major == 0)
        return false;
    // The entry in sys/dev/block is a symbolic link into the device tree. The kernel follows it
    // before applying "..", so 8:17/.. is the folder of the disk. Normalizing the path as text
    // would remove that step and lose the disk's flag.
    const std::string device =
        (m_root / "sys/dev/block" / (std::to_string(major) + ":" + std::to_string(minor))).string();
    // A partition has no flag of its own; its disk is the folder above it.
    return readFlag(device + "/removable") || readFlag(device + "/../removable");
}

bool SystemBlockDeviceFacts::reportsNoMedium(const std::string& deviceNode, VolumeClass volumeClass) const {
    if (!deviceNode.starts_with("/dev/"))
        return false;
    // With O_NONBLOCK an optical drive can be opened without a disc, so its status can be asked at
    // all.
    const int fd = ::open(deviceNode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool noMedium = false;
    if (volumeClass == VolumeClass::Optical) {
        const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        // Any other status, a failed ioctl included, counts as a medium being present.
        noMedium = status == CDS_NO_DISC || status == CDS_TRAY_OPEN;
    } else {
        uint64_t size = 0;
        // A size of 0 bytes means no medium; a failed query does not.
        noMedium = ::ioctl(fd, BLKGETSIZE64, &size) == 0 && size == 0;
    }
    ::close(fd);
    return noMedium;
}

bool isVirtualFileSystem(const std::string& fsType) {
    // The array size has to match the number of names: a larger one would add empty names, and an
    // empty type would then count as virtual.
    static const std::array<std::string_view, 29> kVirtual{
        "proc",       "sysfs",       "devtmpfs",    "devpts",          "tmpfs", "ramfs",    "cgroup",    "cgroup2",
        "securityfs", "debugfs",     "tracefs",     "pstore",          "bpf",   "mqueue",   "hugetlbfs", "configfs",
        "fusectl",    "binfmt_misc", "autofs",      "rpc_pipefs",      "nsfs",  "efivarfs", "selinuxfs", "sockfs",
        "pipefs",     "squashfs",    "fuse.portal", "fuse.gvfsd-fuse", "nfsd"};
    return std::find(kVirtual.begin(), kVirtual.end(), fsType) != kVirtual.end();
}

// The order matters. Network types go first because they have no block device to ask, and optical
// and floppy go before the removable flag, which such drives may also carry. An ISO image on a
// loop device is Optical by its format alone.
VolumeClass classifyMount(const MountEntry& entry, const BlockDeviceFacts& facts) {
    if (isNetworkFileSystem(entry.fsType))
        return VolumeClass::Network;
    unsigned major = 0;
    unsigned minor = 0;
    blockDeviceOf(entry, major, minor);
    if (isOpticalFileSystem(entry.fsType) || major == kOpticalMajor)
        return VolumeClass::Optical;
    if (major == kFloppyMajor)
        return VolumeClass::Floppy;
    if (facts.isRemovable(major, minor))
        return VolumeClass::Removable;
    return VolumeClass::Fixed;
}

std::vector<MountedVolume> listVolumes(const std::vector<MountEntry>& table, const BlockDeviceFacts& facts) {
    // One entry per file system (device number): the one whose root shows the most of it.
    std::vector<const MountEntry*> fileSystems;
    for (const MountEntry& entry : table) {
        if (isVirtualFileSystem(entry.fsType))
            continue;
        // Compares the numbers as the table gives them, not the ones blockDeviceOf finds, so btrfs
        // subvolumes that share 0:44 fall together.
        auto same = std::find_if(fileSystems.begin(), fileSystems.end(), [&entry](const MountEntry* known) {
            return known->major == entry.major && known->minor == entry.minor;
        });
        // A shorter root replaces the known entry in place, so the volume keeps its position: "/"
        // wins over "/var/lib/x". With equal lengths the earlier mount stays. The pointers refer
        // to the caller's table, which is not changed here.
        if (same == fileSystems.end())
            fileSystems.push_back(&entry);
        else if (entry.root.size() < (*same)->root.size())
            *same = &entry;
    }
    std::vector<MountedVolume> volumes;
    for (const MountEntry* entry : fileSystems) {
        const VolumeClass volumeClass = classifyMount(*entry, facts);
        // Fixed, floppy and network volumes are not asked, so no device node is opened for them.
        if ((volumeClass == VolumeClass::Optical || volumeClass == VolumeClass::Removable) &&
            facts.reportsNoMedium(entry->source, volumeClass))
            continue;
        volumes.push_back({entry->mountPoint, volumeClass});
    }
    return volumes;
}

std::optional<VolumeSpace> volumeSpace(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    // statvfs counts blocks in units of f_frsize; f_bsize is used only when that is 0. 1000 blocks
    // of 4096 bytes give 4096000 bytes.
    const uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    // Widens before multiplying so the product is formed in 64 bits. f_bfree includes blocks
    // reserved for the super-user, so an ordinary user may be able to write less than freeBytes.
    return VolumeSpace{uint64_t(info.f_bfree) * unit, uint64_t(info.f_blocks) * unit};
}

} // namespace OV::Platform

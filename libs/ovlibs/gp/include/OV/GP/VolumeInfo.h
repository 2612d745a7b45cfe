#pragma once

// The list of the machine's volumes (mounted file systems that hold files) with their kinds, kept current as
// volumes arrive and leave, and their free and total space.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::GP {

enum VolumeKind : int32_t {
    VolumeKindUnknown = 0,
    VolumeKindFixed = 1,
    VolumeKindCdRom = 2,
    VolumeKindFloppy = 4,
    VolumeKindRemovable = 8,
    VolumeKindNetwork = 16,
};

struct VolumeRecord {
    std::string path; // the mount point, UTF-8
    int32_t kind = VolumeKindUnknown;
};

class VolumeInfo {
public:
    // Reads the mount table again; true when at least one volume is listed. Takes the volume mutex.
    static bool rescanInternal();
};

bool initVolumeInfo();
void shutdownVolumeInfo();

std::size_t volumeCount();
// False when the index is out of range.
bool volumeAt(std::size_t index, VolumeRecord& record);

// Whole kilobytes (bytes / 1024); 0 when the file system cannot be asked. The free space of CD-ROM and network
// volumes is 0 without asking.
uint64_t volumeFreeKilobytes(const VolumeRecord& record);
uint64_t volumeTotalKilobytes(const VolumeRecord& record);

// A volume arrived (rescan everything) or left (its record is removed), when the list is initialised.
void volumeChanged(bool removed, const VolumeRecord& record);

} // namespace OV::GP

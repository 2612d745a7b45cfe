#include "OV/GP/VolumeInfo.h"

#include "OV/GP/DeviceNotifications.h"
#include "platform/sysinfo/SystemProbe.h"
#include "platform/volumes/VolumeScanner.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace OV::GP {
namespace {

struct VolumeList {
    std::recursive_mutex mutex;
    std::vector<VolumeRecord> volumes;
    bool initialised = false;
    bool scanned = false; // the mount table was read since start-up; a program that never asks never reads it
};

VolumeList& volumeList() {
    static VolumeList list;
    return list;
}

int32_t kindOf(Platform::VolumeClass volumeClass) {
    switch (volumeClass) {
    case Platform::VolumeClass::Fixed:
        return VolumeKindFixed;
    case Platform::VolumeClass::Optical:
        return VolumeKindCdRom;
    case Platform::VolumeClass::Floppy:
        return VolumeKindFloppy;
    case Platform::VolumeClass::Removable:
        return VolumeKindRemovable;
    case Platform::VolumeClass::Network:
        return VolumeKindNetwork;
    }
    return VolumeKindUnknown;
}

} // namespace

bool VolumeInfo::rescanInternal() {
    auto& list = volumeList();
    std::lock_guard lock(list.mutex);
    list.volumes.clear();
    list.scanned = true;
    const auto table = Platform::readMountTable(Platform::mountInfoPath());
    if (!table)
        return false;
    const Platform::SystemBlockDeviceFacts facts(Platform::SysInfo::systemRoot());
    for (const auto& volume : Platform::listVolumes(*table, facts))
        list.volumes.push_back({volume.path, kindOf(volume.volumeClass)});
    return !list.volumes.empty();
}

// The list of an initialised library, read from the mount table at its first use. Called with the mutex held.
std::vector<VolumeRecord>& scannedVolumes(VolumeList& list) {
    if (list.initialised && !list.scanned)
        VolumeInfo::rescanInternal();
    return list.volumes;
}

bool initVolumeInfo() {
    auto& list = volumeList();
    {
        std::lock_guard lock(list.mutex);
        list.initialised = true;
        list.scanned = false;
        list.volumes.clear();
    }
    // Adding does nothing while notifications are not running.
    addDeviceNotificationListener(&DeviceNotificationHelper::instance());
    return true;
}

void shutdownVolumeInfo() {
    auto& list = volumeList();
    {
        std::lock_guard lock(list.mutex);
        if (!list.initialised)
            return;
    }
    // The listener goes first, without the volume mutex held, so a notification in flight cannot wait on us
    // while we wait on it.
    removeDeviceNotificationListener(&DeviceNotificationHelper::instance());
    std::lock_guard lock(list.mutex);
    list.volumes.clear();
    list.initialised = false;
}

std::size_t volumeCount() {
    auto& list = volumeList();
    std::lock_guard lock(list.mutex);
    return scannedVolumes(list).size();
}

bool volumeAt(std::size_t index, VolumeRecord& record) {
    auto& list = volumeList();
    std::lock_guard lock(list.mutex);
    const auto& volumes = scannedVolumes(list);
    if (index >= volumes.size())
        return false;
    record = volumes[index];
    return true;
}

uint64_t volumeFreeKilobytes(const VolumeRecord& record) {
    if (record.kind == VolumeKindCdRom || record.kind == VolumeKindNetwork)
        return 0;
    const auto space = Platform::volumeSpace(record.path);
    return space ? space->freeBytes / 1024 : 0;
}

uint64_t volumeTotalKilobytes(const VolumeRecord& record) {
    const auto space = Platform::volumeSpace(record.path);
    return space ? space->totalBytes / 1024 : 0;
}

void volumeChanged(bool removed, const VolumeRecord& record) {
    auto& list = volumeList();
    std::lock_guard lock(list.mutex);
    if (!list.initialised)
        return;
    if (!removed)
        VolumeInfo::rescanInternal();
    scannedVolumes(list); // a removal before the first use drops the volume from the list as read now
    // Mount points are case-sensitive names here.
    auto found = std::find_if(list.volumes.begin(), list.volumes.end(),
                              [&record](const VolumeRecord& volume) { return volume.path == record.path; });
    if (removed && found != list.volumes.end())
        list.volumes.erase(found);
}

} // namespace OV::GP

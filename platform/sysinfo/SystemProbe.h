#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Raw facts about the machine from uname, CPUID, /proc and /sys. Every reader that looks at files takes the root
// folder under which /proc and /sys are found, so that a fake tree can stand in for the real one.
namespace OV::Platform::SysInfo {

// The root of the readers below: $OV_SYSINFO_ROOT when set and not empty, else "/".
std::filesystem::path systemRoot();

struct KernelVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};

// The leading numbers of a kernel release text such as "6.1.0-18-amd64"; nullopt without at least major.minor.
std::optional<KernelVersion> parseKernelRelease(std::string_view release);
// The running kernel's version from uname.
std::optional<KernelVersion> kernelVersion();

// 1 ia32, 2 x64, 3 armv7, 4 armv8, 0 for any other build target.
uint32_t architectureIndex();

struct ProcessorTopology {
    uint32_t packages = 0;
    uint32_t cores = 0;
    uint32_t logicalProcessors = 0;
    uint32_t maxClockMHz = 0; // of the first logical processor, 0 when unknown
};
// From <root>/sys/devices/system/cpu/cpuN/topology and cpufreq/cpuinfo_max_freq.
ProcessorTopology readProcessorTopology(const std::filesystem::path& root);

// The CPUID brand string trimmed at both ends; empty when the processor has none.
std::string processorBrandString();

// MemTotal of <root>/proc/meminfo in bytes; 0 when it cannot be read.
uint64_t readInstalledMemory(const std::filesystem::path& root);

struct GraphicsAdapter {
    std::string name;
    uint64_t dedicatedMemory = 0; // bytes, 0 when unknown
};
// One entry per <root>/sys/class/drm/cardN, in card number order.
std::vector<GraphicsAdapter> readGraphicsAdapters(const std::filesystem::path& root);

enum class Chassis { Unknown, Desktop, Laptop };
// Laptop when a system battery (<root>/sys/class/power_supply) or a lid (<root>/proc/acpi/button/lid) is present,
// else Desktop; when the power supplies cannot be listed, the DMI chassis type decides; Unknown when that fails too.
Chassis readChassis(const std::filesystem::path& root);

// "<sys_vendor> <product_name>" from <root>/sys/class/dmi/id; nullopt when neither can be read.
std::optional<std::string> readComputerProduct(const std::filesystem::path& root);

// The firmware's product UUID from <root>/sys/class/dmi/id/product_uuid, as the firmware gives it; empty when the
// file cannot be read (the kernel lets only the super-user read it).
std::string readProductUuid(const std::filesystem::path& root);

// The serial number of the machine's first disk: the first whole disk of <root>/sys/block in name order that is a
// device of its own (loop, ram and zram devices, and virtual ones such as dm-N and mdN, are passed over); its
// ID_SERIAL_SHORT from udev's database (<root>/run/udev/data/b<major>:<minor>), else its device's serial
// attribute; white space trimmed at both ends. Empty when there is no such disk or it has no serial.
std::string readFirstDiskSerial(const std::filesystem::path& root);

bool effectiveUserIsSuperUser();

// CLOCK_MONOTONIC in nanoseconds.
uint64_t monotonicNanoseconds();

struct LoadedModule {
    const void* base = nullptr;
    std::filesystem::path path;
};
// The executable or shared library that holds the address.
std::optional<LoadedModule> moduleContaining(const void* address);

} // namespace OV::Platform::SysInfo

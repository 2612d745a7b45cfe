#pragma once

#include "OV/GP/VersionNumber.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {

// Chassis kinds of `SystemFacts::chassisKind`.
inline constexpr uint32_t ChassisUnknown = 0;
inline constexpr uint32_t ChassisDesktop = 1;
inline constexpr uint32_t ChassisLaptop = 2;

struct GraphicsAdapterList {
    std::vector<std::string> names;        // one name per adapter (UTF-8)
    std::vector<uint64_t> dedicatedMemory; // parallel to names, bytes; 0 when unknown
};

// A copy of the process-wide facts about the machine, each at its initial value until read.
struct SystemFacts {
    VersionNumber osVersion;        // kernel version: major, minor, patch
    uint32_t architectureIndex = 0; // see cpuArchitectureName
    bool processElevated = false;
    bool processorTopologyRead = false;
    uint32_t processorPackages = 0;
    uint32_t processorCores = 0;
    uint32_t logicalProcessors = 0;
    std::string processorName;
    uint32_t maxProcessorClockMHz = 0;
    bool installedMemoryRead = false;
    uint64_t installedMemory = 0; // bytes
    GraphicsAdapterList graphicsAdapters;
    bool chassisInfoRead = false;
    uint32_t chassisKind = ChassisUnknown;
    std::string computerProduct;
};

// Start-up facts: the system version and architecture. False when the version cannot be read. The processor
// topology is read at its first use (readProcessorTopology, systemFacts).
bool initSystemInfo();
// Reads the system version again while it is unset.
void osVersion();

// Name tables: 1 "ia32", 2 "x64", 3 "armv7", 4 "armv8", else "unknown".
std::string cpuArchitectureName(uint32_t index);
// 1 "Desktop", 2 "Laptop", 3 "Mobile", else "unknown".
std::string chassisKind(uint32_t kind);

// Each fills its facts once per process; later calls change nothing.
void readProcessorTopology();
uint64_t installedMemory();             // reads once, answers the fact
GraphicsAdapterList graphicsAdapters(); // reads again while the list is empty, answers the list
void readChassisInfo();

// The computer's vendor, a blank and its model name, or "unknown" when they cannot be read.
std::string computerProductInfo();

// Records whether the process runs with the rights of the super-user (effective uid 0). Answers true when this call
// is the first since start-up (or since forgetInitThread), which records the calling thread as the library's thread.
bool isProcessElevated();
// The elevation state recorded by isProcessElevated; false until it ran.
bool processIsElevated();
// Forgets the thread recorded by isProcessElevated (library shut-down).
void forgetInitThread();

// A copy of the facts, the processor topology read first when it was not yet.
SystemFacts systemFacts();

// Monotonic clock in nanoseconds; the frequency is 1000000000 counts per second.
uint64_t performanceCounter();
uint64_t performanceFrequency();
// counts * 1000 / frequency, without overflow for any 64-bit count.
uint64_t counterToMilliseconds(uint64_t counts);

} // namespace OV::GP

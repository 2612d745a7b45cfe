#include "OV/GP/SystemInfo.h"

#include "platform/sysinfo/SystemProbe.h"

#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace OV::GP {

namespace Probe = OV::Platform::SysInfo;

namespace {

// The facts and the thread recorded by isProcessElevated, guarded by one lock: the facts may be asked for from any
// thread, and each is read at most once.
struct SystemInfoState {
    std::mutex lock;
    SystemFacts facts;
    std::optional<std::thread::id> initThread;
};

SystemInfoState& state() {
    static SystemInfoState instance;
    return instance;
}

using Probe::systemRoot; // where /proc and /sys are found: "/" unless OV_SYSINFO_ROOT names another tree

// Fills the version fact while it is unset; false when the version cannot be read.
bool readOsVersionLocked(SystemFacts& facts) {
    if (!facts.osVersion.isUnset())
        return true;
    const auto kernel = Probe::kernelVersion();
    if (!kernel)
        return false;
    facts.osVersion = VersionNumber{};
    facts.osVersion.major = kernel->major;
    facts.osVersion.minor = kernel->minor;
    facts.osVersion.patch = kernel->patch;
    facts.architectureIndex = Probe::architectureIndex();
    return true;
}

void readProcessorTopologyLocked(SystemFacts& facts) {
    if (facts.processorTopologyRead)
        return;
    facts.processorTopologyRead = true;
    const auto topology = Probe::readProcessorTopology(systemRoot());
    facts.processorPackages = topology.packages;
    facts.processorCores = topology.cores;
    facts.logicalProcessors = topology.logicalProcessors;
    facts.maxProcessorClockMHz = topology.maxClockMHz;
    facts.processorName = Probe::processorBrandString();
}

} // namespace

bool initSystemInfo() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    // The processor topology (some 30 files below /sys) is read at its first use: most programs never ask.
    return readOsVersionLocked(info.facts);
}

void osVersion() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    readOsVersionLocked(info.facts);
}

std::string cpuArchitectureName(uint32_t index) {
    static constexpr const char* names[] = {"unknown", "ia32", "x64", "armv7", "armv8"};
    return index < std::size(names) ? names[index] : "unknown";
}

std::string chassisKind(uint32_t kind) {
    static constexpr const char* names[] = {"unknown", "Desktop", "Laptop", "Mobile", "unknown"};
    return kind < std::size(names) ? names[kind] : "unknown";
}

void readProcessorTopology() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    readProcessorTopologyLocked(info.facts);
}

uint64_t installedMemory() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    if (!info.facts.installedMemoryRead) {
        info.facts.installedMemoryRead = true;
        info.facts.installedMemory = Probe::readInstalledMemory(systemRoot());
    }
    return info.facts.installedMemory;
}

GraphicsAdapterList graphicsAdapters() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    auto& adapters = info.facts.graphicsAdapters;
    if (adapters.names.empty()) {
        for (auto& adapter : Probe::readGraphicsAdapters(systemRoot())) {
            adapters.names.push_back(std::move(adapter.name));
            adapters.dedicatedMemory.push_back(adapter.dedicatedMemory);
        }
    }
    return adapters;
}

void readChassisInfo() {
    auto& info = state();
    {
        const std::lock_guard guard(info.lock);
        if (info.facts.chassisInfoRead)
            return;
        info.facts.chassisInfoRead = true;
    }
    const auto chassis = Probe::readChassis(systemRoot());
    if (chassis == Probe::Chassis::Unknown)
        return; // kind and product keep their initial values
    std::string product = computerProductInfo();
    const std::lock_guard guard(info.lock);
    info.facts.chassisKind = chassis == Probe::Chassis::Laptop ? ChassisLaptop : ChassisDesktop;
    info.facts.computerProduct = std::move(product);
}

std::string computerProductInfo() {
    return Probe::readComputerProduct(systemRoot()).value_or("unknown");
}

bool isProcessElevated() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    info.facts.processElevated = Probe::effectiveUserIsSuperUser();
    if (info.initThread)
        return false;
    info.initThread = std::this_thread::get_id();
    return true;
}

bool processIsElevated() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    return info.facts.processElevated;
}

void forgetInitThread() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    info.initThread.reset();
}

SystemFacts systemFacts() {
    auto& info = state();
    const std::lock_guard guard(info.lock);
    readProcessorTopologyLocked(info.facts);
    return info.facts;
}

uint64_t performanceCounter() {
    return Probe::monotonicNanoseconds();
}

uint64_t performanceFrequency() {
    static const uint64_t frequency = 1000000000u; // the counter counts nanoseconds
    return frequency;
}

uint64_t counterToMilliseconds(uint64_t counts) {
    // Dividing first keeps counts * 1000 from overflowing: with a 1 GHz counter that product passes 2^64 after
    // about 213 days.
    const uint64_t frequency = performanceFrequency();
    return counts / frequency * 1000 + counts % frequency * 1000 / frequency;
}

} // namespace OV::GP

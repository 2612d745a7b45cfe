#include "CommonProperties.h"

#include "EventQueue.h"
#include "Identities.h"

#include "OV/GP/Init.h"
#include "OV/GP/SystemInfo.h"
#include "OV/GP/VolumeInfo.h"
#include "OV/URET/Keys.h"

#include <chrono>
#include <random>

namespace ov::uret {

namespace {

using namespace keys;

constexpr const char* kLibraryVersion = "1.3.4";
constexpr uint64_t kMebibyte = uint64_t{1} << 20;

// The architecture this program was built for, in the statistics' vocabulary.
constexpr const char* applicationArchitecture() {
#if defined(__x86_64__)
    return kArchitectureX64;
#elif defined(__i386__)
    return kArchitectureIa32;
#elif defined(__aarch64__)
    return kArchitectureArmV8;
#elif defined(__arm__)
    return kArchitectureArmV7;
#else
    return kArchitectureUnknown;
#endif
}

int64_t signedValue(uint64_t value) {
    return static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX));
}

// Count, free and total space of the fixed volumes; the space summed in whole kilobytes, then given in GiB.
void addDiskProperties(Value::Map& properties) {
    int64_t count = 0;
    uint64_t freeKilobytes = 0;
    uint64_t totalKilobytes = 0;
    OV::GP::VolumeRecord record;
    for (std::size_t index = 0; OV::GP::volumeAt(index, record); ++index) {
        if (record.kind != OV::GP::VolumeKindFixed) {
            continue;
        }
        ++count;
        freeKilobytes += OV::GP::volumeFreeKilobytes(record);
        totalKilobytes += OV::GP::volumeTotalKilobytes(record);
    }
    properties[kDiskCount] = count;
    properties[kDiskFree] = static_cast<double>(freeKilobytes) / static_cast<double>(kMebibyte);
    properties[kDiskTotal] = static_cast<double>(totalKilobytes) / static_cast<double>(kMebibyte);
}

void addSystemProperties(Value::Map& properties) {
    OV::GP::osVersion();
    OV::GP::readProcessorTopology();
    OV::GP::installedMemory();
    OV::GP::readChassisInfo();
    const OV::GP::GraphicsAdapterList adapters = OV::GP::graphicsAdapters();
    const OV::GP::SystemFacts facts = OV::GP::systemFacts();

    properties[kOsName] = kOsLinux;
    properties[kOsVersionMajor] = static_cast<int64_t>(facts.osVersion.major);
    properties[kOsVersionMinor] = static_cast<int64_t>(facts.osVersion.minor);
    properties[kOsVersionMicro] = static_cast<int64_t>(facts.osVersion.patch);
    properties[kOsVersionBuild] = static_cast<int64_t>(facts.osVersion.build);
    properties[kDeviceType] = OV::GP::chassisKind(facts.chassisKind);
    properties[kModelIdentifier] = facts.computerProduct;
    properties[kOsArchitecture] = OV::GP::cpuArchitectureName(facts.architectureIndex);
    properties[kAppArchitecture] = applicationArchitecture();
    properties[kCpuName] = facts.processorName;
    properties[kCpuSpeed] = static_cast<int64_t>(facts.maxProcessorClockMHz);
    properties[kCpuPacks] = static_cast<int64_t>(facts.processorPackages);
    properties[kCpuPhysicalCores] = static_cast<int64_t>(facts.processorCores);
    properties[kCpuLogicalCores] = static_cast<int64_t>(facts.logicalProcessors);
    properties[kRamSize] = signedValue(facts.installedMemory / kMebibyte);

    Value::List names;
    Value::List memory;
    for (std::size_t i = 0; i < adapters.names.size(); ++i) {
        names.emplace_back(adapters.names[i]);
        memory.emplace_back(
            signedValue(i < adapters.dedicatedMemory.size() ? adapters.dedicatedMemory[i] / kMebibyte : 0));
    }
    properties[kGpuCount] = static_cast<int64_t>(names.size());
    properties[kGpuNames] = std::move(names);
    properties[kGpuMemorySizes] = std::move(memory);

    addDiskProperties(properties);
}

} // namespace

std::string flavourName(int flavour) {
    static constexpr const char* names[] = {"Productive", "Beta", "Test", "Demo"};
    return flavour >= 0 && flavour < static_cast<int>(std::size(names)) ? names[flavour] : "";
}

Value::Map commonProperties(const OV::GP::VersionNumber& version, int flavour) {
    Value::Map properties;
    auto [hashing, distinct] = distinctId();
    properties[kHashing] = std::move(hashing);
    properties[kDistinctId] = std::move(distinct);
    properties[kNativeId] = nativeId();
    properties[kMachineId] = persistentId(kMachineIdValue);
    properties[kSessionId] = static_cast<int64_t>(std::random_device{}());
    properties[kUretVersion] = kLibraryVersion;
    properties[kAppName] = OV::GP::vendorName();
    properties[kAppVersionMajor] = static_cast<int64_t>(version.major);
    properties[kAppVersionMinor] = static_cast<int64_t>(version.minor);
    properties[kAppVersionMicro] = static_cast<int64_t>(version.patch);
    properties[kAppVersionBuild] = static_cast<int64_t>(version.build);
    properties[kAppFlavour] = flavourName(flavour);
    addSystemProperties(properties);
    return properties;
}

void addCommonProperties(EventQueue& queue, const OV::GP::VersionNumber& version, int flavour) {
    queue.setPropertyProvider(kTime, [](Context) {
        return Value(static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count()));
    });
    for (auto& [key, value] : commonProperties(version, flavour)) {
        queue.setProperty(key, std::move(value));
    }
}

} // namespace ov::uret

#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/sysinfo/SystemProbe.h"

#include <array>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace Probe = OV::Platform::SysInfo;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

TEST(SystemProbe, KernelReleaseNumbers) {
    struct Case {
        const char* release;
        std::optional<std::array<uint32_t, 3>> expected;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", std::array<uint32_t, 3>{6, 1, 0}},
        {"6.18.44-fc-v2633", std::array<uint32_t, 3>{6, 18, 44}},
        {"5.10", std::array<uint32_t, 3>{5, 10, 0}},
        {"5.15.0.1", std::array<uint32_t, 3>{5, 15, 0}},
        {"4.19-rc3", std::array<uint32_t, 3>{4, 19, 0}},
        {"6", std::nullopt},
        {"6.x", std::nullopt},
        {"linux", std::nullopt},
        {"", std::nullopt},
        {"99999999999.1.1", std::nullopt},
    };
    for (const auto& [release, expected] : cases) {
        const auto version = Probe::parseKernelRelease(release);
        ASSERT_EQ(version.has_value(), expected.has_value()) << release;
        if (version) {
            EXPECT_EQ((std::array<uint32_t, 3>{version->major, version->minor, version->patch}), *expected) << release;
        }
    }
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const auto running = Probe::kernelVersion();
    ASSERT_TRUE(running);
    EXPECT_TRUE(
        std::string(names.release).starts_with(std::to_string(running->major) + "." + std::to_string(running->minor)));
}

// A processor folder as the kernel shows it: package, the core's sibling list and optionally cpufreq.
void addProcessor(const fs::path& root, int number, int package, const std::string& siblings,
                  std::optional<uint64_t> maxKiloHertz = std::nullopt) {
    const fs::path cpu = root / "sys/devices/system/cpu" / ("cpu" + std::to_string(number));
    writeTextFile(cpu / "topology/physical_package_id", std::to_string(package) + "\n");
    writeTextFile(cpu / "topology/core_cpus_list", siblings + "\n");
    if (maxKiloHertz)
        writeTextFile(cpu / "cpufreq/cpuinfo_max_freq", std::to_string(*maxKiloHertz) + "\n");
}

TEST(SystemProbe, ProcessorTopologyCountsPackagesCoresAndThreads) {
    const ScratchFolder root;
    // Two packages of two cores with two threads each; cpu10 sorts after cpu2, and cpu9 is offline.
    addProcessor(root.path(), 0, 0, "0,4", 3600000);
    addProcessor(root.path(), 4, 0, "0,4", 3600000);
    addProcessor(root.path(), 1, 0, "1,5");
    addProcessor(root.path(), 5, 0, "1,5");
    addProcessor(root.path(), 2, 1, "2,10", 2000000);
    addProcessor(root.path(), 10, 1, "2,10", 2000000);
    addProcessor(root.path(), 3, 1, "3,11");
    addProcessor(root.path(), 11, 1, "3,11");
    fs::create_directories(root / "sys/devices/system/cpu/cpu9");
    fs::create_directories(root / "sys/devices/system/cpu/cpufreq");
    fs::create_directories(root / "sys/devices/system/cpu/cpuidle");
    writeTextFile(root / "sys/devices/system/cpu/online", "0-8,10-11\n");

    const auto topology = Probe::readProcessorTopology(root.path());
    EXPECT_EQ(topology.packages, 2u);
    EXPECT_EQ(topology.cores, 4u);
    EXPECT_EQ(topology.logicalProcessors, 8u);
    EXPECT_EQ(topology.maxClockMHz, 3600u) << "the clock of the first processor";
}

TEST(SystemProbe, ProcessorTopologyWithoutSysfsOrCpufreq) {
    const ScratchFolder root;
    EXPECT_EQ(Probe::readProcessorTopology(root.path()).logicalProcessors, 0u);

    // Older kernels name the siblings thread_siblings_list; without cpufreq the clock is 0.
    const fs::path cpu = root / "sys/devices/system/cpu/cpu0/topology";
    writeTextFile(cpu / "physical_package_id", "0\n");
    writeTextFile(cpu / "thread_siblings_list", "0\n");
    const auto topology = Probe::readProcessorTopology(root.path());
    EXPECT_EQ(topology.packages, 1u);
    EXPECT_EQ(topology.cores, 1u);
    EXPECT_EQ(topology.logicalProcessors, 1u);
    EXPECT_EQ(topology.maxClockMHz, 0u);
}

TEST(SystemProbe, ProcessorBrandIsTrimmed) {
    const std::string brand = Probe::processorBrandString();
    if (brand.empty())
        GTEST_SKIP() << "this processor reports no brand string";
    EXPECT_NE(brand.front(), ' ');
    EXPECT_NE(brand.back(), ' ');
    EXPECT_EQ(brand.find('\0'), std::string::npos);
}

TEST(SystemProbe, InstalledMemoryFromMeminfo) {
    struct Case {
        const char* meminfo; // nullptr: no file
        uint64_t bytes;
    };
    const Case cases[] = {
        {"MemTotal:       16318084 kB\nMemFree:  1 kB\n", 16318084ull * 1024},
        {"MemFree:  1 kB\nMemTotal: 2048 kB\n", 2048ull * 1024},
        {"MemTotal:       lots kB\n", 0},
        {"MemTotal: 99999999999999999999 kB\n", 0},
        {"MemTotal: 18014398509481984 kB\n", 0}, // 2^54 kB does not fit 64 bits in bytes
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& [meminfo, bytes] : cases) {
        const ScratchFolder root;
        if (meminfo != nullptr)
            writeTextFile(root / "proc/meminfo", meminfo);
        EXPECT_EQ(Probe::readInstalledMemory(root.path()), bytes) << (meminfo ? meminfo : "(no file)");
    }
    EXPECT_GT(Probe::readInstalledMemory("/"), 0u);
}

TEST(SystemProbe, GraphicsAdaptersNamedFromIdsDatabaseOrDriver) {
    const ScratchFolder root;
    const fs::path drm = root / "sys/class/drm";
    // PCI card known to the id database, with video memory; the same device id under another vendor comes first.
    writeTextFile(drm / "card0/device/vendor", "0x1002\n");
    writeTextFile(drm / "card0/device/device", "0x73bf\n");
    writeTextFile(drm / "card0/device/uevent", "DRIVER=amdgpu\nPCI_ID=1002:73BF\n");
    writeTextFile(drm / "card0/device/mem_info_vram_total", "17163091968\n");
    // Connector and render node folders are not adapters.
    fs::create_directories(drm / "card0-HDMI-A-1/device");
    fs::create_directories(drm / "renderD128/device");
    // Known ids but not in the database: driver and ids.
    writeTextFile(drm / "card10/device/uevent", "DRIVER=i915\nPCI_ID=8086:9A49\n");
    // No PCI ids at all: the driver name.
    writeTextFile(drm / "card2/device/uevent", "DRIVER=vkms\n");
    // A card without device folder is skipped.
    fs::create_directories(drm / "card3");
    writeTextFile(root / "usr/share/misc/pci.ids", "# comment\n"
                                                   "10de  Some Vendor\n"
                                                   "\t73bf  Wrong Device\n"
                                                   "1002  Right Vendor\n"
                                                   "\t1234  Other Device\n"
                                                   "\t\t1002 0001  Subsystem\n"
                                                   "\t73bf  Big Graphics [Model 6800]\n"
                                                   "8086  Third Vendor\n"
                                                   "C 03  Display controller\n"
                                                   "\t9a49  Not A Device\n");

    const auto adapters = Probe::readGraphicsAdapters(root.path());
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].name, "Right Vendor Big Graphics [Model 6800]");
    EXPECT_EQ(adapters[0].dedicatedMemory, 17163091968ull);
    EXPECT_EQ(adapters[1].name, "vkms");
    EXPECT_EQ(adapters[1].dedicatedMemory, 0u);
    EXPECT_EQ(adapters[2].name, "i915 (8086:9a49)");

    const ScratchFolder empty;
    EXPECT_TRUE(Probe::readGraphicsAdapters(empty.path()).empty());
}

TEST(SystemProbe, ChassisFromBatteryLidOrDmiType) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // relative path, content; "" content: a folder
        Probe::Chassis expected;
    };
    const Case cases[] = {
        {"no power supplies", {{"sys/class/power_supply", ""}}, Probe::Chassis::Desktop},
        {"mains only", {{"sys/class/power_supply/AC/type", "Mains\n"}}, Probe::Chassis::Desktop},
        {"system battery", {{"sys/class/power_supply/BAT0/type", "Battery\n"}}, Probe::Chassis::Laptop},
        {"system-scoped battery",
         {{"sys/class/power_supply/BAT1/type", "Battery\n"}, {"sys/class/power_supply/BAT1/scope", "System\n"}},
         Probe::Chassis::Laptop},
        {"mouse battery only",
         {{"sys/class/power_supply/hidpp_battery_0/type", "Battery\n"},
          {"sys/class/power_supply/hidpp_battery_0/scope", "Device\n"}},
         Probe::Chassis::Desktop},
        {"lid",
         {{"sys/class/power_supply", ""}, {"proc/acpi/button/lid/LID0/state", "state: open\n"}},
         Probe::Chassis::Laptop},
        {"empty lid folder", {{"sys/class/power_supply", ""}, {"proc/acpi/button/lid", ""}}, Probe::Chassis::Desktop},
        {"dmi notebook", {{"sys/class/dmi/id/chassis_type", "10\n"}}, Probe::Chassis::Laptop},
        {"dmi desktop", {{"sys/class/dmi/id/chassis_type", "3\n"}}, Probe::Chassis::Desktop},
        {"dmi unknown", {{"sys/class/dmi/id/chassis_type", "2\n"}}, Probe::Chassis::Unknown},
        {"dmi garbage", {{"sys/class/dmi/id/chassis_type", "tower\n"}}, Probe::Chassis::Unknown},
        {"nothing readable", {}, Probe::Chassis::Unknown},
        {"power supplies win over dmi",
         {{"sys/class/power_supply", ""}, {"sys/class/dmi/id/chassis_type", "10\n"}},
         Probe::Chassis::Desktop},
    };
    for (const auto& [name, files, expected] : cases) {
        const ScratchFolder root;
        for (const auto& [path, content] : files) {
            if (content.empty())
                fs::create_directories(root / path);
            else
                writeTextFile(root / path, content);
        }
        EXPECT_EQ(Probe::readChassis(root.path()), expected) << name;
    }
}

TEST(SystemProbe, ComputerProductFromDmi) {
    struct Case {
        const char* vendor; // nullptr: no file
        const char* product;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Maker Inc.\n", "Model 7\n", "Maker Inc. Model 7"},
        {"\n", "\n", " "},
        {"", "", " "},
        {"Maker Inc.\n", nullptr, "Maker Inc. "},
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& [vendor, product, expected] : cases) {
        const ScratchFolder root;
        fs::create_directories(root / "sys/class/dmi/id");
        if (vendor != nullptr)
            writeTextFile(root / "sys/class/dmi/id/sys_vendor", vendor);
        if (product != nullptr)
            writeTextFile(root / "sys/class/dmi/id/product_name", product);
        EXPECT_EQ(Probe::readComputerProduct(root.path()), expected) << (vendor ? vendor : "(none)");
    }
}

TEST(SystemProbe, ProductUuidAsTheFirmwareGivesIt) {
    const ScratchFolder root;
    EXPECT_EQ(Probe::readProductUuid(root.path()), "") << "unreadable";
    writeTextFile(root / "sys/class/dmi/id/product_uuid", "4c4c4544-0042-3510-8052-b4c04f4e3332\n");
    EXPECT_EQ(Probe::readProductUuid(root.path()), "4c4c4544-0042-3510-8052-b4c04f4e3332");
}

// A whole disk as the kernel lists it: its device number and, when given, a device folder with a serial attribute.
void addDisk(const fs::path& root, const std::string& name, const std::string& number, bool device = true,
             const char* serial = nullptr) {
    writeTextFile(root / "sys/block" / name / "dev", number + "\n");
    if (device)
        fs::create_directories(root / "sys/block" / name / "device");
    if (serial != nullptr)
        writeTextFile(root / "sys/block" / name / "device/serial", serial);
}

TEST(SystemProbe, SerialOfTheFirstDisk) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* expected;
    };
    const auto udev = [](const fs::path& root, const std::string& number, const std::string& serial) {
        writeTextFile(root / "run/udev/data" / ("b" + number),
                      "S:disk/by-id/x\nE:ID_SERIAL=Maker_Disk_" + serial + "\nE:ID_SERIAL_SHORT=" + serial + "\n");
    };
    const Case cases[] = {
        {"no disks", [](const fs::path&) {}, ""},
        {"udev's short serial, trimmed, of the first in name order",
         [&](const fs::path& root) {
             addDisk(root, "sdb", "8:16");
             udev(root, "8:16", "SECOND");
             addDisk(root, "sda", "8:0", true, "attribute\n");
             udev(root, "8:0", "  S4EVNF0M123456  ");
         },
         "S4EVNF0M123456"},
        {"the serial attribute without udev's record",
         [](const fs::path& root) { addDisk(root, "nvme0n1", "259:0", true, "  PHAB1234XYZ   \n"); }, "PHAB1234XYZ"},
        {"loop, ram, zram and virtual devices passed over",
         [&](const fs::path& root) {
             for (const char* name : {"loop0", "ram0", "zram0"}) {
                 addDisk(root, name, "7:0", true, "MEMORY\n");
             }
             addDisk(root, "dm-0", "254:0", false);
             addDisk(root, "md0", "9:0", false);
             addDisk(root, "vda", "253:0", true, "VIRTIO1\n");
         },
         "VIRTIO1"},
        {"the first disk without a serial",
         [](const fs::path& root) {
             addDisk(root, "sda", "8:0");
             addDisk(root, "sdb", "8:16", true, "LATER\n");
         },
         ""},
    };
    for (const auto& [name, make, expected] : cases) {
        const ScratchFolder root;
        make(root.path());
        EXPECT_EQ(Probe::readFirstDiskSerial(root.path()), expected) << name;
    }
}

TEST(SystemProbe, ModuleOfAnAddressIsTheTestProgram) {
    const auto module = Probe::moduleContaining(reinterpret_cast<const void*>(&Probe::readChassis));
    ASSERT_TRUE(module);
    EXPECT_NE(module->base, nullptr);
    EXPECT_EQ(fs::canonical(module->path), fs::canonical("/proc/self/exe"));
    EXPECT_FALSE(Probe::moduleContaining(nullptr));
}

TEST(SystemProbe, MonotonicClockAdvances) {
    const uint64_t first = Probe::monotonicNanoseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint64_t second = Probe::monotonicNanoseconds();
    EXPECT_GE(second - first, 5000000u);
}

} // namespace

/*
 * Checks the facts gathered about the machine: name tables, clock conversion, processor layout,
 * elevation, chassis, product text and graphics adapters. Hardware is faked by building a small
 * tree in a scratch folder and pointing OV_SYSINFO_ROOT at it. Several facts are kept for the life
 * of the process once read, so the tests that depend on a first read do it in a child process. The
 * startup test instead compares the real machine with uname and the thread library.
 */
#include "OV/GP/SystemInfo.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using OV::TestSupport::runInChild;
using OV::TestSupport::ScopedEnvironment;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

// The two tables differ in length: index 4 still names an architecture but no chassis. An index
// beyond a table gives "unknown", up to the largest 32-bit value.
TEST(SystemInfo, NameTables) {
    struct Case {
        uint32_t index;
        const char* architecture;
        const char* chassis;
    };
    const Case cases[] = {
        {0, "unknown", "unknown"},
        {1, "ia32", "Desktop"},
        {2, "x64", "Laptop"},
        {3, "armv7", "Mobile"},
        {4, "armv8", "unknown"},
        {5, "unknown", "unknown"},
        {0xFFFFFFFF, "unknown", "unknown"},
    };
    for (const auto& [index, architecture, chassis] : cases) {
        EXPECT_EQ(OV::GP::cpuArchitectureName(index), architecture) << index;
        EXPECT_EQ(OV::GP::chassisKind(index), chassis) << index;
    }
}

TEST(SystemInfo, CounterConversionDoesNotOverflow) {
    const uint64_t frequency = OV::GP::performanceFrequency();
    // The rows below count in nanoseconds, so any other frequency ends the test here.
    ASSERT_EQ(frequency, 1000000000u);
    struct Case {
        uint64_t counts;
        uint64_t milliseconds;
    };
    // Results are rounded down, so 999999 counts give 0. For 300 days the counts are about 2.6e16,
    // and multiplying them by 1000 first would exceed the 64-bit limit of about 1.8e19.
    const Case cases[] = {
        {0, 0},
        {frequency, 1000},
        {999999, 0},
        {1000000, 1},
        {300ull * 86400 * frequency, 300ull * 86400 * 1000}, // past the point where counts * 1000 wraps
        {UINT64_MAX, 18446744073709ull},
    };
    for (const auto& [counts, milliseconds] : cases)
        EXPECT_EQ(OV::GP::counterToMilliseconds(counts), milliseconds) << counts;

    const uint64_t before = OV::GP::performanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // sleep_for may last longer than asked on a busy machine, so only a lower bound is checked.
    EXPECT_GE(OV::GP::counterToMilliseconds(OV::GP::performanceCounter() - before), 20u);
}

TEST(SystemInfo, StartupFactsOfThisMachine) {
    ASSERT_TRUE(OV::GP::initSystemInfo());
    OV::GP::osVersion(); // the version is set, so this changes nothing
    const auto facts = OV::GP::systemFacts();
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_FALSE(facts.osVersion.isUnset());
    // The kernel release usually has more text after its leading numbers, so the two-part version
    // is compared as a prefix.
    EXPECT_TRUE(std::string(names.release).starts_with(facts.osVersion.toText(2)));
#if defined(__x86_64__)
    EXPECT_EQ(OV::GP::cpuArchitectureName(facts.architectureIndex), "x64");
#endif
    EXPECT_TRUE(facts.processorTopologyRead);
    EXPECT_EQ(facts.logicalProcessors, std::thread::hardware_concurrency());
    // These orderings hold on any machine, unlike fixed counts: a package has at least one core,
    // and a core at least one logical processor.
    EXPECT_GE(facts.processorCores, facts.processorPackages);
    EXPECT_GE(facts.logicalProcessors, facts.processorCores);
    EXPECT_GE(facts.processorPackages, 1u);
    EXPECT_GT(OV::GP::installedMemory(), 0u);
}

TEST(SystemInfo, ElevationIsTheEffectiveSuperUser) {
    // The elevation fact and the recorded thread are process-wide and nothing clears the fact, so they are recorded
    // in a child of their own: left recorded here as the super-user, later tests' elevated keys would be opened
    // directly instead of through the elevated writer.
    const int exitCode = OV::Platform::Testing::runInChildProcess([] {
        // Clears a thread recorded earlier, so that the next call counts as the first.
        OV::GP::forgetInitThread();
        EXPECT_TRUE(OV::GP::isProcessElevated()) << "the first call records its thread";
        // The return value says whether this call recorded the thread, not whether the process has
        // rights; processIsElevated gives that fact.
        EXPECT_FALSE(OV::GP::isProcessElevated());
        // Starts as true so that the check fails if the other thread never stores its answer.
        bool otherThread = true;
        std::thread([&] { otherThread = OV::GP::isProcessElevated(); }).join();
        EXPECT_FALSE(otherThread);
        EXPECT_EQ(OV::GP::processIsElevated(), geteuid() == 0);
        OV::GP::forgetInitThread();
        EXPECT_TRUE(OV::GP::isProcessElevated());

        // Switching to another user id takes super-user rights, so this part is skipped for
        // ordinary users.
        if (geteuid() == 0) {
            EXPECT_TRUE(runInChild(
                [] {
                    OV::GP::isProcessElevated();
                    return !OV::GP::processIsElevated();
                },
                OV::TestSupport::NobodyId));
        }
    });
    EXPECT_EQ(exitCode, 0) << "the child reports its failures above";
}

// A fake /sys with the given power supplies and DMI texts.
void makeMachine(const fs::path& root, bool battery, const char* vendor, const char* product) {
    // The folder is made even without a battery. An empty folder means a desktop, while a missing
    // one leaves the chassis unknown.
    fs::create_directories(root / "sys/class/power_supply");
    if (battery)
        writeTextFile(root / "sys/class/power_supply/BAT0/type", "Battery\n");
    // Null leaves the file out, which is a different case from a file holding only a newline.
    if (vendor != nullptr)
        writeTextFile(root / "sys/class/dmi/id/sys_vendor", vendor);
    if (product != nullptr)
        writeTextFile(root / "sys/class/dmi/id/product_name", product);
}

TEST(SystemInfo, ComputerProductText) {
    struct Case {
        const char* vendor;
        const char* product;
        const char* expected;
    };
    // Line ends are stripped and the two texts joined by a space, so two blank files give a single
    // space. Only missing files give "unknown".
    const Case cases[] = {
        {"Maker\n", "Model 7\n", "Maker Model 7"},
        {"\n", "\n", " "},
        {nullptr, nullptr, "unknown"},
    };
    for (const auto& [vendor, product, expected] : cases) {
        const ScratchFolder root;
        makeMachine(root.path(), false, vendor, product);
        ScopedEnvironment environment;
        environment.set("OV_SYSINFO_ROOT", root.path().string());
        EXPECT_EQ(OV::GP::computerProductInfo(), expected);
    }
}

// The chassis facts are read once per process, so each machine is looked at from a fresh child.
TEST(SystemInfo, ChassisKindAndProductReadOnce) {
    struct Case {
        const char* name;
        bool powerSupplies;
        bool battery;
        const char* kind;
        const char* product;
    };
    const Case cases[] = {
        {"desktop", true, false, "Desktop", "Maker Tower"},
        {"laptop", true, true, "Laptop", "Maker Tower"},
        {"unreadable", false, false, "unknown", ""},
    };
    for (const auto& [name, powerSupplies, battery, kind, product] : cases) {
        const ScratchFolder root;
        // Without this tree the first read finds nothing, which is the "unreadable" row.
        if (powerSupplies)
            makeMachine(root.path(), battery, "Maker\n", "Tower\n");
        const fs::path machine = root.path();
        const fs::path other = root / "other";
        const std::string expectedKind = kind;
        const std::string expectedProduct = product;
        const bool hasBattery = battery;
        EXPECT_TRUE(runInChild([&] {
            // Set inside the child, so the parent's environment stays untouched.
            setenv("OV_SYSINFO_ROOT", machine.c_str(), 1);
            OV::GP::readChassisInfo();
            // A second machine tree is not looked at: the facts are kept.
            makeMachine(other, !hasBattery, "Other\n", "Box\n");
            setenv("OV_SYSINFO_ROOT", other.c_str(), 1);
            // The second tree has the opposite battery state and another product, so a fresh read
            // would show. This covers the unreadable row too: a first read that found nothing is
            // also kept, and still counts as read.
            OV::GP::readChassisInfo();
            const auto facts = OV::GP::systemFacts();
            return facts.chassisInfoRead && OV::GP::chassisKind(facts.chassisKind) == expectedKind &&
                   facts.computerProduct == expectedProduct;
        })) << name;
    }
}

// Unlike the chassis facts, an empty adapter list is not final. The first call finds no card, the
// second picks up card0, and card1 comes too late to be seen.
TEST(SystemInfo, AdapterListIsReadAgainWhileEmpty) {
    const ScratchFolder root;
    ScopedEnvironment environment;
    environment.set("OV_SYSINFO_ROOT", root.path().string());
    // A child keeps the list that gets stored here out of the test process.
    EXPECT_TRUE(runInChild([&] {
        if (!OV::GP::graphicsAdapters().names.empty())
            return false;
        writeTextFile(root / "sys/class/drm/card0/device/uevent", "DRIVER=vkms\n");
        const auto adapters = OV::GP::graphicsAdapters();
        writeTextFile(root / "sys/class/drm/card1/device/uevent", "DRIVER=second\n");
        return adapters.names == std::vector<std::string>{"vkms"} &&
               adapters.dedicatedMemory == std::vector<uint64_t>{0} &&
               OV::GP::graphicsAdapters().names.size() == 1; // kept once read
    }));
}

} // namespace

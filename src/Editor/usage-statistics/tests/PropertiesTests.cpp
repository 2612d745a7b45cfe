#include "ApplicationProperties.h"
#include "ChildProcess.h"
#include "CommonProperties.h"
#include "EventQueue.h"
#include "OV/TestSupport/UretStandIn.h"
#include "UretTestSupport.h"

#include "OV/GP/Init.h"
#include "OV/GP/VolumeInfo.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/Monitors.h"
#include "OV/URET/Keys.h"

#include "platform/sysinfo/SystemProbe.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <cmath>
#include <sys/utsname.h>

using namespace ov::uret;
using namespace ov::uret::testing;
using OV::TestSupport::ScopedEnvironment;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

namespace {

namespace fs = std::filesystem;

// Every static common property with the kind of its value; lists name the kind of their items.
struct KeyKind {
    const char* key;
    // Compared with Value::kind(), so it holds one of the kind constants of Value, such as Text or
    // ListKind.
    std::size_t kind;
    // Read just for rows whose kind is ListKind; Blank means that the value has no items to check.
    std::size_t itemKind = Value::Blank;
};
// A common property that is added or dropped must be matched by a row here. expectEveryCommonKey
// compares the map's size with this array, and the queue test expects its 33 rows plus 2 further
// properties, 35 in all.
const KeyKind kCommonKeys[] = {
    {keys::kHashing, Value::Text},
    {keys::kDistinctId, Value::Text},
    {keys::kNativeId, Value::Text},
    {keys::kMachineId, Value::Text},
    {keys::kSessionId, Value::Signed},
    {keys::kUretVersion, Value::Text},
    {keys::kAppName, Value::Text},
    {keys::kAppVersionMajor, Value::Signed},
    {keys::kAppVersionMinor, Value::Signed},
    {keys::kAppVersionMicro, Value::Signed},
    {keys::kAppVersionBuild, Value::Signed},
    {keys::kAppFlavour, Value::Text},
    {keys::kOsName, Value::Text},
    {keys::kOsVersionMajor, Value::Signed},
    {keys::kOsVersionMinor, Value::Signed},
    {keys::kOsVersionMicro, Value::Signed},
    {keys::kOsVersionBuild, Value::Signed},
    {keys::kDeviceType, Value::Text},
    {keys::kModelIdentifier, Value::Text},
    {keys::kOsArchitecture, Value::Text},
    {keys::kAppArchitecture, Value::Text},
    {keys::kCpuName, Value::Text},
    {keys::kCpuSpeed, Value::Signed},
    {keys::kCpuPacks, Value::Signed},
    {keys::kCpuPhysicalCores, Value::Signed},
    {keys::kCpuLogicalCores, Value::Signed},
    {keys::kRamSize, Value::Signed},
    {keys::kGpuCount, Value::Signed},
    {keys::kGpuNames, Value::ListKind, Value::Text},
    {keys::kGpuMemorySizes, Value::ListKind, Value::Signed},
    {keys::kDiskCount, Value::Signed},
    {keys::kDiskFree, Value::Double},
    {keys::kDiskTotal, Value::Double},
};

// The equal size and the lookup of each row together prove that the map holds exactly these keys:
// a missing key fails the lookup, an extra one fails the size. It suits common properties alone,
// before an event adds its own.
void expectEveryCommonKey(const Value::Map& properties) {
    EXPECT_EQ(properties.size(), std::size(kCommonKeys));
    for (const auto& [key, kind, itemKind] : kCommonKeys) {
        const auto found = properties.find(key);
        // Fatal because the next line dereferences the iterator. It leaves this helper but not the
        // calling test, which goes on with its own checks.
        ASSERT_NE(found, properties.end()) << key;
        EXPECT_EQ(found->second.kind(), kind) << key;
        if (kind == Value::ListKind) {
            // An empty list passes without any item check, which the bare machine with no graphics
            // card relies on.
            for (const Value& item : found->second.as<Value::List>()) {
                EXPECT_EQ(item.kind(), itemKind) << key;
            }
        }
    }
}

// Throws std::out_of_range for a missing key, so the test fails there instead of comparing with a
// default value. The reference points into the map and is valid as long as the map is.
const Value& at(const Value::Map& properties, const char* key) {
    return properties.at(key);
}

// A machine as the kernel shows it under a stand-in root, with its mount table beside it.
struct MachineTree {
    // The two folders are separate: root holds the imitated sys and proc files, while volumes
    // holds real directories whose paths go into the mount table and can be asked for their disk
    // space.
    ScratchFolder root;
    ScratchFolder volumes;

    // Puts each processor into package 0. Processors with the same siblings text share one
    // physical core, so the lists "0,2", "1,3", "0,2", "1,3" describe four logical processors on
    // two cores.
    void processor(int number, const std::string& siblings) {
        const fs::path cpu = root / "sys/devices/system/cpu" / ("cpu" + std::to_string(number));
        writeTextFile(cpu / "topology/physical_package_id", "0\n");
        writeTextFile(cpu / "topology/core_cpus_list", siblings + "\n");
    }
    fs::path mountPoint(const char* name) const {
        // The directory has to exist, because the test later queries the space of the file system
        // at this path.
        fs::create_directories(volumes / name);
        return volumes / name;
    }
};

// A path as the mount table writes it: blanks, tabs, line ends and backslashes as octal escapes.
std::string mountTablePath(const fs::path& path) {
    // Without the escapes a blank in the scratch folder's path would split the field and shift the
    // ones after it: "/tmp/a b" has to be written as "/tmp/a\040b".
    std::string text;
    for (const char c : path.string()) {
        switch (c) {
        case ' ':
            text += "\\040";
            break;
        case '\t':
            text += "\\011";
            break;
        case '\n':
            text += "\\012";
            break;
        // The backslash is escaped too; otherwise a path that really contains the text \040 would
        // read back as a blank.
        case '\\':
            text += "\\134";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// The mount table's line for a file system mounted at the path: "<id> <parent> <major>:<minor>" and "<type> <source>".
std::string mountLine(const char* numbers, const fs::path& path, const char* typeAndSource) {
    // The lone "/" is the mount's root within its file system, and " - " ends the optional fields,
    // of which there are none. The numbers "27 1 8:1" with "ext4 /dev/fake-sda1" give "27 1 8:1 /
    // <path> rw - ext4 /dev/fake-sda1 rw".
    return std::string(numbers) + " / " + mountTablePath(path) + " rw - " + typeAndSource + " rw\n";
}

// Child role body: the common properties over the tree, checked against the expectations.
Value::Map gatherOver(const MachineTree& machine, const std::string& mountTable) {
    // The table and both variables must be in place before initVolumeInfo and commonProperties
    // run. The variables are not put back afterwards, which is why this belongs in a child
    // process.
    writeTextFile(machine.root / "mountinfo", mountTable);
    setenv("OV_SYSINFO_ROOT", machine.root.path().c_str(), 1);
    setenv("OV_MOUNTINFO", (machine.root / "mountinfo").c_str(), 1);
    // expectOperatingSystem expects this same text back as kAppName.
    OV::GP::setVendorName("Orvanta Assignery");
    OV::GP::initVolumeInfo();
    // The version number packs its parts in decimal: 20802003 is 2 * 10000000 + 8 * 100000 + 2003,
    // so major 2, minor 8 and micro 2003. The properties are gathered while the volume information
    // is up, and the map is returned by value after it is shut down.
    const Value::Map properties = commonProperties(OV::GP::VersionNumber::fromInteger(20802003), Productive);
    OV::GP::shutdownVolumeInfo();
    return properties;
}

// Checks what does not depend on the imitated tree: the running kernel, the build's architecture,
// and the name, version and flavour that gatherOver passes in. Both machine roles can therefore
// share it.
void expectOperatingSystem(const Value::Map& properties) {
    utsname names{};
    // The expected version is taken from the kernel the test runs on, so the test holds on any
    // Linux release.
    ASSERT_EQ(uname(&names), 0);
    const auto kernel = OV::Platform::SysInfo::parseKernelRelease(names.release);
    ASSERT_TRUE(kernel);
    EXPECT_EQ(at(properties, keys::kOsName), Value("linux"));
    EXPECT_EQ(at(properties, keys::kOsVersionMajor), Value(int64_t{kernel->major}));
    EXPECT_EQ(at(properties, keys::kOsVersionMinor), Value(int64_t{kernel->minor}));
    EXPECT_EQ(at(properties, keys::kOsVersionMicro), Value(int64_t{kernel->patch}));
    EXPECT_EQ(at(properties, keys::kOsVersionBuild), Value(int64_t{0}));
#if defined(__x86_64__)
    EXPECT_EQ(at(properties, keys::kOsArchitecture), Value("x64"));
    EXPECT_EQ(at(properties, keys::kAppArchitecture), Value("x64"));
#endif
    EXPECT_EQ(at(properties, keys::kUretVersion), Value("1.3.4"));
    EXPECT_EQ(at(properties, keys::kAppName), Value("Orvanta Assignery"));
    EXPECT_EQ(at(properties, keys::kAppVersionMajor), Value(int64_t{2}));
    EXPECT_EQ(at(properties, keys::kAppVersionMinor), Value(int64_t{8}));
    EXPECT_EQ(at(properties, keys::kAppVersionMicro), Value(int64_t{2003}));
    EXPECT_EQ(at(properties, keys::kAppVersionBuild), Value(int64_t{0}));
    EXPECT_EQ(at(properties, keys::kAppFlavour), Value("Productive"));
    // The id is random to the test, so its range is checked and not its value: it has to fit 32
    // unsigned bits although it travels as a signed 64-bit number.
    const int64_t session = at(properties, keys::kSessionId).as<int64_t>();
    EXPECT_TRUE(session >= 0 && session <= int64_t{UINT32_MAX}) << session;
}

double gibibytes(uint64_t kilobytes) {
    // 1u << 20 is the number of kilobytes in a GiB, so 1572864 gives 1.5. Dividing by a power of
    // two does not round here, which lets the disk total be compared for exact equality.
    return static_cast<double>(kilobytes) / double(1u << 20);
}

} // namespace

// Child role: a complete laptop (DMI, cpufreq, a graphics card with its memory size, a battery) whose mount table
// holds an ext4 disk, a removable vfat stick, an nfs share and a tmpfs.
TEST(UretChild, DISABLED_CompleteMachineProperties) {
    MachineTree machine;
    const fs::path& root = machine.root.path();
    for (int cpu = 0; cpu < 4; ++cpu) {
        // Even processors share one core and odd ones the other, which gives the 2 physical and 4
        // logical cores expected below.
        machine.processor(cpu, cpu % 2 == 0 ? "0,2" : "1,3");
    }
    // cpufreq states the frequency in kHz: 3600000 has to come out as 3600 MHz.
    writeTextFile(root / "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");
    writeTextFile(root / "proc/meminfo", "MemTotal:       16318412 kB\nMemFree:         1000000 kB\n");
    // The PCI id is in upper case here and expected in lower case in the name, "amdgpu
    // (1002:73bf)".
    writeTextFile(root / "sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\nPCI_ID=1002:73BF\n");
    writeTextFile(root / "sys/class/drm/card0/device/mem_info_vram_total", "17163091968\n");
    // A connector of card0, not a second card: the count of graphics cards must stay 1.
    fs::create_directories(root / "sys/class/drm/card0-DP-1");
    // A mains supply stands beside the battery, so the "Laptop" answer has to come from finding
    // the battery among several supplies.
    writeTextFile(root / "sys/class/power_supply/AC/type", "Mains\n");
    writeTextFile(root / "sys/class/power_supply/BAT0/type", "Battery\n");
    writeTextFile(root / "sys/class/dmi/id/sys_vendor", "Maker\n");
    writeTextFile(root / "sys/class/dmi/id/product_name", "Book 13\n");
    writeTextFile(root / "sys/class/dmi/id/product_uuid", "4c4c4544-0042-3510-8052-b4c04f4e3332\n");
    // Belongs to the stick through its device number: 8:16 is also the number in the stick's line
    // of the mount table.
    writeTextFile(root / "sys/dev/block/8:16/removable", "1\n");
    // Kept in a variable because the same path is needed again below, to ask for the disk's space
    // directly.
    const fs::path disk = machine.mountPoint("disk");
    const std::string table = "21 1 0:20 / /proc rw - proc proc rw\n" +
                              mountLine("27 1 8:1", disk, "ext4 /dev/fake-sda1") +
                              mountLine("30 27 8:16", machine.mountPoint("stick"), "vfat fake-stick") +
                              mountLine("31 27 0:52", machine.mountPoint("share"), "nfs4 server:/home") +
                              mountLine("32 27 0:30", machine.mountPoint("tmp"), "tmpfs tmpfs");

    const Value::Map properties = gatherOver(machine, table);
    expectEveryCommonKey(properties);
    expectOperatingSystem(properties);
    EXPECT_EQ(at(properties, keys::kDeviceType), Value("Laptop"));
    EXPECT_EQ(at(properties, keys::kModelIdentifier), Value("Maker Book 13"));
    EXPECT_EQ(at(properties, keys::kMachineId), Value("4c4c4544-0042-3510-8052-b4c04f4e3332"));
    // The processor's name is read from the real processor and not from the tree, so the
    // expectation calls the same function.
    EXPECT_EQ(at(properties, keys::kCpuName), Value(OV::Platform::SysInfo::processorBrandString()));
    EXPECT_EQ(at(properties, keys::kCpuSpeed), Value(int64_t{3600}));
    EXPECT_EQ(at(properties, keys::kCpuPacks), Value(int64_t{1}));
    EXPECT_EQ(at(properties, keys::kCpuPhysicalCores), Value(int64_t{2}));
    EXPECT_EQ(at(properties, keys::kCpuLogicalCores), Value(int64_t{4}));
    // 16318412 kB / 1024 is 15935.9, so a result rounded to the nearest would be 15936 and fail.
    EXPECT_EQ(at(properties, keys::kRamSize), Value(int64_t{15935})) << "MemTotal in MiB, rounded down";
    EXPECT_EQ(at(properties, keys::kGpuCount), Value(int64_t{1}));
    EXPECT_EQ(at(properties, keys::kGpuNames), Value(Value::List{Value("amdgpu (1002:73bf)")}));
    // The driver states bytes: 17163091968 / 1048576 is exactly 16368 MiB.
    EXPECT_EQ(at(properties, keys::kGpuMemorySizes), Value(Value::List{Value(int64_t{16368})}));

    // ext4 alone is counted; its space in whole kilobytes, then in GiB with the fraction kept.
    EXPECT_EQ(at(properties, keys::kDiskCount), Value(int64_t{1}));
    // Built by hand to query the disk past the code under test. The scratch folder's real file
    // system answers, whatever the table calls it.
    const OV::GP::VolumeRecord ext4{disk.string(), OV::GP::VolumeKindFixed};
    const uint64_t totalKilobytes = OV::GP::volumeTotalKilobytes(ext4);
    // Guards the comparison that follows: if the query failed with 0, a total of 0.0 would match
    // it and prove nothing.
    ASSERT_GT(totalKilobytes, 0u);
    EXPECT_EQ(at(properties, keys::kDiskTotal), Value(gibibytes(totalKilobytes)));
    // A file system of a whole number of GiB has no fraction to lose, so the check for one is left
    // out there.
    if (totalKilobytes % (1u << 20) != 0) {
        const double total = at(properties, keys::kDiskTotal).as<double>();
        EXPECT_NE(total, std::floor(total)) << "fractional";
    }
    // Others write to the file system meanwhile; its free space may move a little.
    EXPECT_NEAR(at(properties, keys::kDiskFree).as<double>(), gibibytes(OV::GP::volumeFreeKilobytes(ext4)), 0.25);
}

// Child role: a machine as bare as a container: no DMI, cpufreq or graphics, no power supplies, only a tmpfs.
TEST(UretChild, DISABLED_BareMachineProperties) {
    MachineTree machine;
    // Each processor is its own sole sibling, so two logical processors make two physical cores.
    machine.processor(0, "0");
    machine.processor(1, "1");
    writeTextFile(machine.root / "proc/meminfo", "MemTotal:        2097152 kB\n");
    // The folder exists but is empty, so the "Desktop" answer covers a search that finds no supply
    // at all.
    fs::create_directories(machine.root / "sys/class/power_supply");
    const std::string table =
        "21 1 0:20 / /proc rw - proc proc rw\n" + mountLine("32 1 0:30", machine.mountPoint("tmp"), "tmpfs tmpfs");

    const Value::Map properties = gatherOver(machine, table);
    expectEveryCommonKey(properties);
    expectOperatingSystem(properties);
    EXPECT_EQ(at(properties, keys::kDeviceType), Value("Desktop"));
    EXPECT_EQ(at(properties, keys::kModelIdentifier), Value("unknown"));
    EXPECT_EQ(at(properties, keys::kCpuSpeed), Value(int64_t{0}));
    EXPECT_EQ(at(properties, keys::kCpuPhysicalCores), Value(int64_t{2}));
    // 2097152 kB / 1024 is 2048 MiB, with nothing to round.
    EXPECT_EQ(at(properties, keys::kRamSize), Value(int64_t{2048}));
    EXPECT_EQ(at(properties, keys::kGpuCount), Value(int64_t{0}));
    // An empty list is still expected to be a list: the key stays present with its kind, as
    // expectEveryCommonKey demands.
    EXPECT_EQ(at(properties, keys::kGpuNames), Value(Value::List{}));
    EXPECT_EQ(at(properties, keys::kGpuMemorySizes), Value(Value::List{}));
    EXPECT_EQ(at(properties, keys::kDiskCount), Value(int64_t{0}));
    EXPECT_EQ(at(properties, keys::kDiskFree), Value(0.0));
    EXPECT_EQ(at(properties, keys::kDiskTotal), Value(0.0));
    // Without a firmware UUID the machine id is the hashed hardware text.
    EXPECT_EQ(at(properties, keys::kMachineId).as<std::string>().size(), 36u);
}

// Each role gets a process of its own, so the environment that one leaves behind cannot reach the
// other or this process.
TEST_F(UretTest, CommonPropertiesOfACompleteAndABareMachine) {
    for (const char* role :
         {"UretChild.DISABLED_CompleteMachineProperties", "UretChild.DISABLED_BareMachineProperties"}) {
        const ChildOutcome child = runChildTest(role);
        // Checked first because an exit code means something just for a child that ended by
        // itself, not for one killed by a signal.
        ASSERT_TRUE(child.exited) << role;
        EXPECT_EQ(child.exitCode, 0) << role << ": the child printed its failures above";
    }
}

TEST(CommonProperties, FlavourNames) {
    // 4 lies directly past the last flavour and -1 below the first; numbers outside 0 to 3 give an
    // empty name and no failure.
    const std::pair<int, const char*> cases[] = {{0, "Productive"}, {1, "Beta"}, {2, "Test"}, {3, "Demo"},
                                                 {4, ""},           {7, ""},     {-1, ""}};
    for (const auto& [flavour, name] : cases) {
        EXPECT_EQ(flavourName(flavour), name) << flavour;
    }
}

TEST_F(UretTest, TimeIsTakenWhenAnEventIsQueued) {
    EventQueue queue;
    addCommonProperties(queue, OV::GP::VersionNumber{}, Demo);
    // The clock is read on both sides of push, but the event is taken out and examined later. A
    // time set when the properties were added or when the event left the queue could fall outside
    // these bounds.
    const auto before = std::chrono::system_clock::now();
    queue.push(makeEvent("E", false), 0, true, {});
    const auto after = std::chrono::system_clock::now();
    const auto records = queue.takeFront(1);
    ASSERT_EQ(records.size(), 1u);
    const auto& properties = records[0].json.at("properties");
    // Cuts the bounds to whole seconds like the property. With 100.9 before and 101.1 after, they
    // become 100 and 101, and either value is accepted.
    const auto seconds = [](auto time) {
        return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    };
    ASSERT_TRUE(properties.at(keys::kTime).is_integer());
    EXPECT_GE(properties.at(keys::kTime).as_number().to_int64(), seconds(before));
    EXPECT_LE(properties.at(keys::kTime).as_number().to_int64(), seconds(after));
    EXPECT_EQ(properties.at(keys::kAppFlavour).as_string(), "Demo");
    // The event has no token yet, as that is added at upload; a token here would make the count
    // 36.
    EXPECT_EQ(properties.size(), std::size(kCommonKeys) + 2) << "the common keys, time and \"Was cached\"";
}

namespace {

// The window system's state outlives a test, so each test that depends on monitors sets them
// first.
OV::Platform::HeadlessWindowSystem& headless() {
    return OV::Platform::headlessWindowSystem();
}

} // namespace

TEST(ApplicationProperties, ScreensAndHostOfAWindowedApplication) {
    const OV::Platform::ScreenRect wide{0, 0, 1920, 1080};
    // The edges are absolute and not a size: 3200 - 1920 gives the width 1280 expected below.
    const OV::Platform::ScreenRect square{1920, 0, 3200, 1024};
    // The square screen is handed over first although the wide one is expected first, so the
    // result cannot just be the order of this call.
    headless().setMonitors({{square, square}, {wide, wide}}, {0, 0, 3200, 1080}, {0, 0, 3200, 1080});
    // Drops a list that an earlier test may have built; without this the monitors set above could
    // go unnoticed.
    OV::UIA::clearMonitorList();
    OV::UIA::setHostKind(1);

    const OV::UIA::Application application;
    const Value::Map properties = applicationProperties(&application);
    EXPECT_EQ(properties.size(), 3u);
    EXPECT_EQ(properties.at(keys::kScreenCount), Value(uint64_t{2}));
    EXPECT_EQ(properties.at(keys::kScreenResolutions),
              Value(Value::List{Value::List{Value(uint64_t{1920}), Value(uint64_t{1080})},
                                Value::List{Value(uint64_t{1280}), Value(uint64_t{1024})}}))
        << "in the order of the monitor list";
    EXPECT_EQ(properties.at(keys::kPlugInType), Value("Standalone"));
    // Without an application the map is empty, not filled with defaults.
    EXPECT_TRUE(applicationProperties(nullptr).empty());

    // A list already built is taken as it is.
    headless().setMonitors({{wide, wide}}, wide, wide);
    // Still 2 although there is one monitor now; the new setting shows after the list has been
    // cleared.
    EXPECT_EQ(screenProperties().count, 2u);
    OV::UIA::clearMonitorList();
    EXPECT_EQ(screenProperties().count, 1u);
    // The host kind is process-wide, so it is put back for the tests that follow.
    OV::UIA::setHostKind(0);
}

// Child role: the editor's start and end against the stand-in named in the settings, in the editor's order: the base
// library started, the statistics initialised, the application's properties added, its own "Application end".
TEST(UretChild, DISABLED_EditorAgainstTheStandIn) {
    ASSERT_TRUE(OV::GP::Init_GP(OV::GP::fourCC('O', 'v', 'A', 's'), "Orvanta Assignery"));
    const OV::Platform::ScreenRect wide{0, 0, 1920, 1080};
    const OV::Platform::ScreenRect square{1920, 0, 3200, 1024};
    headless().setMonitors({{wide, wide}, {square, square}}, {0, 0, 3200, 1080}, {0, 0, 3200, 1080});
    OV::UIA::setHostKind(1);
    {
        // The inner scope destroys the application before shutdownGP takes the base library down.
        const OV::UIA::Application application;
        // Set before init and left off, since this role tracks its own end event below.
        setEnabled(false);
        init(kProduct, OV::GP::VersionNumber::fromInteger(20802000), Productive, true);
        for (auto& [key, value] : applicationProperties(&application)) {
            setProperty(key, value);
        }
        // Waits for the upload's outcome before shutdown, whose short stop window could otherwise
        // cut the post.
        EXPECT_TRUE(trackAndWait(makeApplicationEndEvent(), 0, 30000));
        shutdown();
    }
    OV::GP::shutdownGP();
}

TEST_F(UretTest, EditorEventsCarryEveryCommonProperty) {
    StandIn standIn;
    if (!standIn.started()) {
        GTEST_SKIP() << "the python3 stand-in server did not start";
    }
    // The location and the served configuration must be in place before the child starts, as it
    // looks them up during its own start.
    writeText(kSharedKeyName, "uret-configuration-location", standIn.url());
    standIn.serveConfiguration(1, standIn.url("/status/204"));
    const ChildOutcome child = runChildTest("UretChild.DISABLED_EditorAgainstTheStandIn");
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << "the child printed its failures above";

    const auto start = standIn.waitForEvent(keys::kApplicationStart);
    const auto end = standIn.waitForEvent(keys::kApplicationEnd);
    // Both results are dereferenced below, so the test ends here if either event failed to arrive.
    ASSERT_TRUE(start && end);
    // The two times are set per event and are not in kCommonKeys, so they are put in front of its
    // keys.
    std::vector<std::string> table = {keys::kTime, keys::kTimeSinceAppStart};
    for (const auto& common : kCommonKeys) {
        table.emplace_back(common.key);
    }
    const auto& startProperties = start->at("properties").as_object();
    const auto& endProperties = end->at("properties").as_object();
    for (const std::string& key : table) {
        EXPECT_NE(startProperties.find(key), startProperties.end()) << "start: " << key;
        EXPECT_NE(endProperties.find(key), endProperties.end()) << "end: " << key;
    }
    // Required of the start event alone; the end event is not checked for them.
    for (const char* key : {keys::kAbnormalTermination, keys::kWasCached, keys::kToken}) {
        EXPECT_NE(startProperties.find(key), startProperties.end()) << key;
    }
    EXPECT_EQ(start->at("properties").at(keys::kAppName).as_string(), "Orvanta Assignery");
    EXPECT_EQ(start->at("properties").at(keys::kOsName).as_string(), "linux");
    EXPECT_EQ(start->at("properties").at(keys::kDistinctId).as_string().size(), 67u);

    // The application's properties are added after initialisation has queued the start event: every later event
    // carries them.
    EXPECT_EQ(end->at("properties").at(keys::kScreenCount).as_number().to_uint64(), 2u);
    EXPECT_EQ(end->at("properties").at(keys::kScreenResolutions).serialize(), "[[1920,1080],[1280,1024]]");
    EXPECT_EQ(end->at("properties").at(keys::kPlugInType).as_string(), "Standalone");
}

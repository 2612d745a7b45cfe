#include "platform/sysinfo/SystemProbe.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/utsname.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace OV::Platform::SysInfo {

namespace fs = std::filesystem;

namespace {

// Paths below the root are relative ("sys/class/..."), so the root can be "/" or a test folder.
fs::path below(const fs::path& root, std::string_view relative) {
    return root / fs::path(relative);
}

// The file's first line without its line end; nullopt when the file cannot be read.
std::optional<std::string> readFirstLine(const fs::path& file) {
    std::ifstream stream(file);
    if (!stream)
        return std::nullopt;
    std::string line;
    std::getline(stream, line);
    if (stream.bad())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

template <typename Number> std::optional<Number> parseNumber(std::string_view text, int base = 10) {
    const std::string clean = trimmed(text);
    std::string_view digits = clean;
    if (base == 16 && (digits.starts_with("0x") || digits.starts_with("0X")))
        digits.remove_prefix(2);
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

template <typename Number> std::optional<Number> readNumber(const fs::path& file, int base = 10) {
    const auto line = readFirstLine(file);
    return line ? parseNumber<Number>(*line, base) : std::nullopt;
}

// Entries of a folder whose names are prefix followed by a decimal number, sorted by that number.
std::vector<std::pair<uint32_t, fs::path>> numberedEntries(const fs::path& folder, std::string_view prefix) {
    std::vector<std::pair<uint32_t, fs::path>> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (const auto number = parseNumber<uint32_t>(digits))
            entries.emplace_back(*number, it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::map<std::string, std::string> readKeyValueFile(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream stream(file);
    std::string line;
    while (std::getline(stream, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return values;
}

struct PciIds {
    uint16_t vendor = 0;
    uint16_t device = 0;
};

std::string hex4(uint16_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = digits[value & 0xF];
    return text;
}

std::optional<PciIds> adapterIds(const fs::path& device, const std::map<std::string, std::string>& uevent) {
    const auto vendor = readNumber<uint16_t>(device / "vendor", 16);
    const auto product = readNumber<uint16_t>(device / "device", 16);
    if (vendor && product)
        return PciIds{*vendor, *product};
    const auto pciId = uevent.find("PCI_ID"); // "8086:9A49"
    if (pciId == uevent.end())
        return std::nullopt;
    const auto colon = pciId->second.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto uVendor = parseNumber<uint16_t>(std::string_view(pciId->second).substr(0, colon), 16);
    const auto uProduct = parseNumber<uint16_t>(std::string_view(pciId->second).substr(colon + 1), 16);
    if (!uVendor || !uProduct)
        return std::nullopt;
    return PciIds{*uVendor, *uProduct};
}

// "<vendor> <device>" from the PCI id database when it is installed and names the device.
std::optional<std::string> pciDatabaseName(const fs::path& root, PciIds ids) {
    for (std::string_view database : {"usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids"}) {
        std::ifstream stream(below(root, database));
        if (!stream)
            continue;
        const std::string vendorKey = hex4(ids.vendor);
        const std::string deviceKey = hex4(ids.device);
        std::string vendorName;
        std::string line;
        bool inVendor = false;
        while (std::getline(stream, line)) {
            if (line.empty() || line.front() == '#')
                continue;
            if (line.front() != '\t') {
                if (inVendor || line.starts_with("C "))
                    break; // the vendor's block ended, or the device class section began
                if (line.size() > 6 && line.compare(0, 4, vendorKey) == 0 && line.compare(4, 2, "  ") == 0) {
                    inVendor = true;
                    vendorName = trimmed(std::string_view(line).substr(6));
                }
                continue;
            }
            if (inVendor && line.size() > 7 && line[1] != '\t' && line.compare(1, 4, deviceKey) == 0 &&
                line.compare(5, 2, "  ") == 0)
                return vendorName + " " + trimmed(std::string_view(line).substr(7));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string adapterName(const fs::path& root, const fs::path& card, const fs::path& device) {
    const auto uevent = readKeyValueFile(device / "uevent");
    const auto driver = uevent.find("DRIVER");
    const std::string driverName = driver != uevent.end() ? trimmed(driver->second) : std::string();
    if (const auto ids = adapterIds(device, uevent)) {
        if (auto known = pciDatabaseName(root, *ids))
            return *known;
        const std::string idText = hex4(ids->vendor) + ":" + hex4(ids->device);
        return driverName.empty() ? idText : driverName + " (" + idText + ")";
    }
    return driverName.empty() ? card.filename().string() : driverName;
}

bool hasSystemBattery(const fs::path& powerSupplies, std::error_code& error) {
    bool found = false;
    for (fs::directory_iterator it(powerSupplies, error), end; !error && it != end; it.increment(error)) {
        const auto type = readFirstLine(it->path() / "type");
        // A battery with the scope "Device" powers a peripheral (a wireless mouse), not the computer.
        const auto scope = readFirstLine(it->path() / "scope");
        if (type && trimmed(*type) == "Battery" && !(scope && trimmed(*scope) == "Device"))
            found = true;
    }
    return found;
}

bool hasLid(const fs::path& root) {
    std::error_code error;
    const fs::directory_iterator lids(below(root, "proc/acpi/button/lid"), error);
    return !error && lids != fs::directory_iterator();
}

Chassis chassisFromDmiType(const fs::path& root) {
    const auto type = readNumber<uint32_t>(below(root, "sys/class/dmi/id/chassis_type"));
    if (!type || *type <= 2) // 1 "Other", 2 "Unknown"
        return Chassis::Unknown;
    // Portable, Laptop, Notebook, Hand Held, Sub Notebook, Tablet, Convertible, Detachable
    static const std::set<uint32_t> portable{8, 9, 10, 11, 14, 30, 31, 32};
    return portable.contains(*type) ? Chassis::Laptop : Chassis::Desktop;
}

bool isMemoryOrLoopDevice(std::string_view name) {
    return name.starts_with("loop") || name.starts_with("ram") || name.starts_with("zram");
}

// ID_SERIAL_SHORT of udev's record of the block device (its "E:" lines hold the device's properties).
std::string udevShortSerial(const fs::path& root, const std::string& deviceNumber) {
    std::ifstream stream(below(root, "run/udev/data") / ("b" + deviceNumber));
    constexpr std::string_view key = "E:ID_SERIAL_SHORT=";
    std::string line;
    while (std::getline(stream, line)) {
        if (line.starts_with(key))
            return trimmed(std::string_view(line).substr(key.size()));
    }
    return {};
}

} // namespace

fs::path systemRoot() {
    const char* root = std::getenv("OV_SYSINFO_ROOT");
    return root != nullptr && *root != '\0' ? fs::path(root) : fs::path("/");
}

std::optional<KernelVersion> parseKernelRelease(std::string_view release) {
    uint32_t numbers[3] = {0, 0, 0};
    size_t count = 0;
    const char* position = release.data();
    const char* const end = release.data() + release.size();
    while (count < 3) {
        const auto [next, error] = std::from_chars(position, end, numbers[count]);
        if (error != std::errc{})
            break;
        ++count;
        position = next;
        if (position == end || *position != '.')
            break;
        ++position;
    }
    if (count < 2)
        return std::nullopt;
    return KernelVersion{numbers[0], numbers[1], numbers[2]};
}

std::optional<KernelVersion> kernelVersion() {
    utsname names{};
    if (uname(&names) != 0)
        return std::nullopt;
    return parseKernelRelease(names.release);
}

uint32_t architectureIndex() {
#if defined(__x86_64__)
    return 2;
#elif defined(__i386__)
    return 1;
#elif defined(__aarch64__)
    return 4;
#elif defined(__arm__)
    return 3;
#else
    return 0;
#endif
}

ProcessorTopology readProcessorTopology(const fs::path& root) {
    ProcessorTopology topology;
    std::set<std::string> packages;
    std::set<std::string> cores;
    std::optional<fs::path> firstProcessor;
    for (const auto& [number, folder] : numberedEntries(below(root, "sys/devices/system/cpu"), "cpu")) {
        const fs::path topologyFolder = folder / "topology";
        const auto package = readFirstLine(topologyFolder / "physical_package_id");
        if (!package)
            continue; // an offline processor has no topology
        ++topology.logicalProcessors;
        if (!firstProcessor)
            firstProcessor = folder;
        packages.insert(trimmed(*package));
        // The processors sharing a core list the same siblings; older kernels only have thread_siblings_list.
        auto siblings = readFirstLine(topologyFolder / "core_cpus_list");
        if (!siblings)
            siblings = readFirstLine(topologyFolder / "thread_siblings_list");
        cores.insert(siblings ? trimmed(*siblings) : "cpu" + std::to_string(number));
    }
    topology.packages = static_cast<uint32_t>(packages.size());
    topology.cores = static_cast<uint32_t>(cores.size());
    if (firstProcessor) {
        if (const auto kiloHertz = readNumber<uint64_t>(*firstProcessor / "cpufreq" / "cpuinfo_max_freq"))
            topology.maxClockMHz = static_cast<uint32_t>(std::min<uint64_t>(*kiloHertz / 1000, UINT32_MAX));
    }
    return topology;
}

std::string processorBrandString() {
#if defined(__i386__) || defined(__x86_64__)
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000004u)
        return {};
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned registers[4] = {};
        __get_cpuid(0x80000002u + leaf, &registers[0], &registers[1], &registers[2], &registers[3]);
        std::copy_n(reinterpret_cast<const char*>(registers), 16, brand + leaf * 16);
    }
    return trimmed(std::string_view(brand)); // string_view of the array stops at the first NUL
#else
    return {};
#endif
}

uint64_t readInstalledMemory(const fs::path& root) {
    std::ifstream stream(below(root, "proc/meminfo"));
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.starts_with("MemTotal:"))
            continue;
        std::string_view rest = std::string_view(line).substr(9);
        const bool kiloBytes = rest.ends_with("kB");
        if (kiloBytes)
            rest.remove_suffix(2);
        const auto amount = parseNumber<uint64_t>(rest);
        if (!amount)
            return 0;
        if (!kiloBytes)
            return *amount;
        return *amount > UINT64_MAX / 1024 ? 0 : *amount * 1024;
    }
    return 0;
}

std::vector<GraphicsAdapter> readGraphicsAdapters(const fs::path& root) {
    std::vector<GraphicsAdapter> adapters;
    for (const auto& [number, card] : numberedEntries(below(root, "sys/class/drm"), "card")) {
        const fs::path device = card / "device";
        std::error_code error;
        if (!fs::is_directory(device, error))
            continue;
        GraphicsAdapter adapter;
        adapter.name = adapterName(root, card, device);
        adapter.dedicatedMemory = readNumber<uint64_t>(device / "mem_info_vram_total").value_or(0);
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

Chassis readChassis(const fs::path& root) {
    std::error_code error;
    const bool battery = hasSystemBattery(below(root, "sys/class/power_supply"), error);
    if (error)
        return chassisFromDmiType(root);
    return battery || hasLid(root) ? Chassis::Laptop : Chassis::Desktop;
}

std::optional<std::string> readComputerProduct(const fs::path& root) {
    const fs::path dmi = below(root, "sys/class/dmi/id");
    const auto vendor = readFirstLine(dmi / "sys_vendor");
    const auto name = readFirstLine(dmi / "product_name");
    if (!vendor && !name)
        return std::nullopt;
    return vendor.value_or("") + " " + name.value_or("");
}

std::string readProductUuid(const fs::path& root) {
    return readFirstLine(below(root, "sys/class/dmi/id/product_uuid")).value_or("");
}

std::string readFirstDiskSerial(const fs::path& root) {
    std::vector<std::string> disks;
    std::error_code error;
    for (fs::directory_iterator it(below(root, "sys/block"), error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Virtual block devices have no device of their own behind them.
        std::error_code ignored;
        if (!isMemoryOrLoopDevice(name) && fs::is_directory(it->path() / "device", ignored))
            disks.push_back(std::move(name));
    }
    if (disks.empty())
        return {};
    const fs::path disk = below(root, "sys/block") / *std::min_element(disks.begin(), disks.end());
    if (const auto deviceNumber = readFirstLine(disk / "dev")) {
        if (std::string serial = udevShortSerial(root, trimmed(*deviceNumber)); !serial.empty())
            return serial;
    }
    return trimmed(readFirstLine(disk / "device" / "serial").value_or(""));
}

bool effectiveUserIsSuperUser() {
    return geteuid() == 0;
}

uint64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

std::optional<LoadedModule> moduleContaining(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return std::nullopt;
    LoadedModule module;
    module.base = info.dli_fbase;
    if (info.dli_fname != nullptr)
        module.path = info.dli_fname;
    if (!module.path.is_absolute()) {
        // The main program is reported by the name it was started with; the kernel knows its real path.
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        if (!error)
            module.path = executable;
    }
    return module;
}

} // namespace OV::Platform::SysInfo

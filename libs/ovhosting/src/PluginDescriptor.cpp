/*
 * Gives plug-in descriptors their equality, format name, version text and file time. The two
 * formats share the base comparison and the dotted version text, but each unpacks its packed
 * version number from different bits.
 */
#include "OV/HOSTING/PluginDescriptor.h"

#include <chrono>
#include <string_view>

namespace OV::HOSTING {

namespace {

// Callers pass shifted but unmasked values; the masks here keep the low byte of each.
std::string dottedVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t micro) {
    return std::to_string(major & 0xFF) + '.' + std::to_string(minor & 0xFF) + '.' + std::to_string(micro & 0xFF);
}

} // namespace

// A file that is missing or can't be read gives 0 instead of an exception.
std::int64_t lastWriteSecondsOf(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return 0;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before its seconds are taken.
    const auto system = std::filesystem::file_time_type::clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

const std::string& makerName() {
    static const std::string name = "Orvanta";
    return name;
}

bool PluginDescriptor::isMakerPlugin() const {
    // A case-sensitive prefix test, so a vendor text with more words after the name still matches.
    return std::string_view(vendor).starts_with(makerName());
}

VST2PluginDescriptor::VST2PluginDescriptor(std::filesystem::path pluginPath) : PluginDescriptor(std::move(pluginPath)) {
    name = path.stem().string();
}

bool VST2PluginDescriptor::equals(const PluginDescriptor& other) const {
    // The cast rejects a descriptor of the other format before the ids are compared.
    const auto* same = dynamic_cast<const VST2PluginDescriptor*>(&other);
    return same && uid.equals(same->uid) && equalsBase(other);
}

const std::string& VST2PluginDescriptor::formatName() const {
    static const std::string format = "VST";
    return format;
}

std::string VST2PluginDescriptor::versionText() const {
    // A major byte of 0 counts as no usable version. 0x00010203 gives "1.2.3", while 0x00000203
    // gives "1.0.0".
    if (((vendorVersion >> 16) & 0xFF) == 0)
        return "1.0.0";
    return dottedVersion(vendorVersion >> 16, vendorVersion >> 8, vendorVersion);
}

std::string VST2PluginDescriptor::nameSuffix() const {
    return " (VST)";
}

VST3PluginDescriptor::VST3PluginDescriptor(std::filesystem::path pluginPath, const VST3UID& classId,
                                           std::string classVendor)
    : PluginDescriptor(std::move(pluginPath)), uid(classId) {
    vendor = std::move(classVendor);
}

bool VST3PluginDescriptor::equals(const PluginDescriptor& other) const {
    const auto* same = dynamic_cast<const VST3PluginDescriptor*>(&other);
    return same && uid.equals(same->uid) && equalsBase(other);
}

const std::string& VST3PluginDescriptor::formatName() const {
    static const std::string format = "VST3";
    return format;
}

std::string VST3PluginDescriptor::versionText() const {
    // Here the major number is the top byte and the lowest byte is not shown: 0x01020304 gives
    // "1.2.3", and anything below 0x01000000 gives "1.0.0".
    if (vendorVersion < (1u << 24))
        return "1.0.0";
    return dottedVersion(vendorVersion >> 24, vendorVersion >> 16, vendorVersion >> 8);
}

std::string VST3PluginDescriptor::nameSuffix() const {
    return " (VST3)";
}

} // namespace OV::HOSTING

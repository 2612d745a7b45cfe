#pragma once

// Plug-in descriptors: the record that discovery produces for one plug-in class in a plug-in file, kept in plug-in
// collections and exchanged with the host as descriptor archives. Always held by shared pointers; never changed once
// it is in a collection.

#include "OV/HOSTING/PluginUID.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::HOSTING {

// Bits of PluginDescriptor::categoryFlags.
inline constexpr std::uint32_t kCategoryInstrument = 0x1;
inline constexpr std::uint32_t kCategoryEffect = 0x2;
inline constexpr std::uint32_t kCategoryMidiInput = 0x10;

class PluginDescriptor {
public:
    virtual ~PluginDescriptor() = default;

    // Same concrete class, equal identifiers, equal vendor bytes and equal code. Path, name, versions, categories
    // and the flags take no part.
    virtual bool equals(const PluginDescriptor& other) const = 0;
    // A copy of the descriptor's identifier.
    PluginUIDCopy uid() const { return PluginUIDCopy(identifier()); }
    // "VST" or "VST3".
    virtual const std::string& formatName() const = 0;
    // The plug-in version as "major.minor.micro", "1.0.0" when none is known.
    virtual std::string versionText() const = 0;
    // True when vendor begins with the maker's name.
    virtual bool isMakerPlugin() const;
    // " (VST)" or " (VST3)", to append to a name.
    virtual std::string nameSuffix() const = 0;

    // The concrete identifier.
    virtual const PluginUID& identifier() const = 0;

    std::filesystem::path path;
    std::int64_t lastWriteTime = 0; // seconds since 1970-01-01 UTC
    std::string vendor;
    std::string name;
    std::uint32_t vstVersion = 0;
    std::uint32_t vendorVersion = 0;
    std::uint32_t categoryFlags = 0;
    bool flagA = false;
    bool flagB = false; // never archived
    bool flagC = true;
    std::int32_t code = 2;

protected:
    PluginDescriptor() = default;
    explicit PluginDescriptor(std::filesystem::path pluginPath) : path(std::move(pluginPath)) {}
    PluginDescriptor(const PluginDescriptor&) = default;
    PluginDescriptor& operator=(const PluginDescriptor&) = default;

    bool equalsBase(const PluginDescriptor& other) const { return vendor == other.vendor && code == other.code; }
};

// The maker's name that isMakerPlugin looks for.
const std::string& makerName();

// A plug-in file's last-write time as descriptors record it: seconds since 1970-01-01 UTC, 0 when it cannot be read.
std::int64_t lastWriteSecondsOf(const std::filesystem::path& path);

class VST2PluginDescriptor final : public PluginDescriptor {
public:
    VST2PluginDescriptor() = default;
    // name = the file name of pluginPath without its extension.
    explicit VST2PluginDescriptor(std::filesystem::path pluginPath);
    VST2PluginDescriptor(const VST2PluginDescriptor&) = default;
    VST2PluginDescriptor& operator=(const VST2PluginDescriptor&) = default;

    bool equals(const PluginDescriptor& other) const override;
    const std::string& formatName() const override;
    // Bits 16-23, 8-15 and 0-7 of vendorVersion; "1.0.0" when bits 16-23 are zero.
    std::string versionText() const override;
    std::string nameSuffix() const override;
    const PluginUID& identifier() const override { return uid; }

    VST2UID uid;
};

class VST3PluginDescriptor final : public PluginDescriptor {
public:
    VST3PluginDescriptor() = default;
    // A descriptor of one class of a VST3 module: its class id and the vendor text of its class information.
    VST3PluginDescriptor(std::filesystem::path pluginPath, const VST3UID& classId, std::string classVendor);
    VST3PluginDescriptor(const VST3PluginDescriptor&) = default;
    VST3PluginDescriptor& operator=(const VST3PluginDescriptor&) = default;

    bool equals(const PluginDescriptor& other) const override;
    const std::string& formatName() const override;
    // Bits 24-31, 16-23 and 8-15 of vendorVersion; "1.0.0" when it is below 2^24.
    std::string versionText() const override;
    std::string nameSuffix() const override;
    const PluginUID& identifier() const override { return uid; }

    VST3UID uid;
    // Class ids of older plug-in classes that this class declares itself compatible with.
    std::vector<VST3UID> compatibleIds;
};

} // namespace OV::HOSTING

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {

// A version as four numbers with optional pre-release identifiers and build metadata.
struct VersionNumber {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    uint32_t build = 0;
    std::vector<std::string> preRelease;
    std::string buildMetadata;
    uint32_t extra = 0; // carried along unchanged by every operation here

    // major n / 10000000, minor (n mod 10000000) / 100000, patch n mod 100000.
    static VersionNumber fromInteger(uint32_t n);

    // The first `parts` (1 to 5) parts as text, e.g. "1.2.3.4" or "1.2.3-rc1+b7".
    std::string toText(int parts) const;

    // True when all four numbers are 0.
    bool isUnset() const;

    bool operator==(const VersionNumber&) const = default;
};

} // namespace OV::GP

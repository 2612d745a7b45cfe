#include "OV/GP/VersionNumber.h"

namespace OV::GP {

VersionNumber VersionNumber::fromInteger(uint32_t n) {
    VersionNumber version;
    version.major = n / 10000000;
    version.minor = (n % 10000000) / 100000;
    version.patch = n % 100000;
    return version;
}

std::string VersionNumber::toText(int parts) const {
    std::string text = std::to_string(major);
    if (parts > 1)
        text += "." + std::to_string(minor);
    if (parts > 2)
        text += "." + std::to_string(patch);
    if (parts > 3) {
        if (!preRelease.empty() || !buildMetadata.empty()) {
            for (size_t i = 0; i < preRelease.size(); ++i)
                text += (i == 0 ? "-" : ".") + preRelease[i];
            if (parts > 4 && !buildMetadata.empty()) // no dangling "+" without metadata
                text += "+" + buildMetadata;
        } else {
            text += "." + std::to_string(build);
        }
    }
    return text;
}

bool VersionNumber::isUnset() const {
    // Each number is compared on its own: a sum of 32-bit numbers could wrap to 0 for a set version.
    return major == 0 && minor == 0 && patch == 0 && build == 0;
}

} // namespace OV::GP

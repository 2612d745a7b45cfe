#pragma once

#include "OV/GP/Expected.h"
#include "platform/settings/SettingsValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::Platform {

struct NamedSettingsValue {
    std::string name;
    SettingsValue value;

    bool operator==(const NamedSettingsValue&) const = default;
};

// The layout of a key's values file, all numbers little-endian:
//   "OVSV", version (u32, 1), value count (u32),
//   per value: type (u32), name length (u32), data length (u32), name bytes, data bytes;
// and nothing after the last value. A file that is short, too long, of another version, has an unknown type,
// an over-long name or two values whose names match is refused as a whole.
class SettingsValuesFile {
public:
    static constexpr std::uint32_t version = 1;

    static std::vector<std::uint8_t> encode(const std::vector<NamedSettingsValue>& values);
    // The values, or bad_message when the bytes are not a well-formed values file.
    static GP::Expected<std::vector<NamedSettingsValue>> decode(const std::uint8_t* bytes, std::size_t size);
};

} // namespace OV::Platform

#pragma once

#include <cstdint>
#include <vector>

namespace OV::Platform {

// The kinds of value a settings key keeps, with the numbers stored in the values file. The store keeps the bytes
// of every kind as they are given; texts are UTF-16LE with their terminating zero, as the callers write them.
enum class SettingsValueType : std::uint32_t {
    String = 1,       // one text
    ExpandString = 2, // one text naming environment variables; kept as written, never expanded here
    Binary = 3,       // bytes of any length
    Number = 4,       // 32-bit number, little-endian
    MultiString = 7,  // several texts, each with its terminating zero, and one more zero at the end
};

bool isKnownSettingsValueType(std::uint32_t type);
bool isTextSettingsValueType(SettingsValueType type);

// One stored value: its type and its bytes exactly as kept.
struct SettingsValue {
    SettingsValueType type = SettingsValueType::Binary;
    std::vector<std::uint8_t> data;

    bool operator==(const SettingsValue&) const = default;

    static SettingsValue number(std::uint32_t value);
    static SettingsValue binary(std::vector<std::uint8_t> bytes);
};

} // namespace OV::Platform

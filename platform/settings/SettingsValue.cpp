/*
 * Sorts value types into known and text kinds and builds number and binary values in the byte form
 * in which they are stored.
 */
#include "platform/settings/SettingsValue.h"

#include <utility>

namespace OV::Platform {

bool isKnownSettingsValueType(std::uint32_t type) {
    // The enum has a fixed underlying type, so any 32-bit number may be cast; 5, for example,
    // matches no case and gives false.
    switch (static_cast<SettingsValueType>(type)) {
    case SettingsValueType::String:
    case SettingsValueType::ExpandString:
    case SettingsValueType::Binary:
    case SettingsValueType::Number:
    case SettingsValueType::MultiString:
        return true;
    }
    return false;
}

bool isTextSettingsValueType(SettingsValueType type) {
    return type == SettingsValueType::String || type == SettingsValueType::ExpandString ||
           type == SettingsValueType::MultiString;
}

SettingsValue SettingsValue::number(std::uint32_t number) {
    SettingsValue value;
    value.type = SettingsValueType::Number;
    // Lowest byte first whatever the host's byte order: 0xDEADBEEF is kept as EF BE AD DE.
    for (int shift = 0; shift < 32; shift += 8) {
        value.data.push_back(static_cast<std::uint8_t>(number >> shift));
    }
    return value;
}

SettingsValue SettingsValue::binary(std::vector<std::uint8_t> bytes) {
    SettingsValue value;
    value.type = SettingsValueType::Binary;
    value.data = std::move(bytes);
    return value;
}

} // namespace OV::Platform

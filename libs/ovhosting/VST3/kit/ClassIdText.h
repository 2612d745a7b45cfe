#pragma once

// Class-id texts in COM order: 32 hexadecimal digits, the first 8 one 32-bit number, the next 4 and 4 two 16-bit
// numbers (each stored in the machine's byte order, little-endian here), the last 16 eight single bytes in order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VST3 {

using ClassId = std::array<std::uint8_t, 16>;

// 32 upper-case hexadecimal digits.
std::string classIdText(const ClassId& id);
std::string classIdText(const char* tuid);
// The 16 bytes of a text of exactly 32 hexadecimal digits (either case); nothing for any other text.
std::optional<ClassId> classIdFromText(std::string_view text);
ClassId classIdOf(const char* tuid);

} // namespace VST3

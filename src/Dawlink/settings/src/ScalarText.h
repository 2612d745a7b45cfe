#pragma once

// The text forms of the settings' scalars: decimal integers without locale, "true" and "false". Readers allow white
// space around the value and nothing else: a minus sign before an unsigned value, a fraction or trailing text fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

std::optional<uint64_t> parseUnsigned(std::string_view text, uint64_t max);
std::optional<int64_t> parseSigned(std::string_view text, int64_t min, int64_t max);
// "true", "false", "1" or "0".
std::optional<bool> parseBool(std::string_view text);

std::string boolText(bool value);

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail

#pragma once

// A JSON text read and looked at before it is parsed: the parser descends once per nested object or array on the stack,
// and what it takes for UTF-8 is looser than the standard.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

// The text holds at most maxBytes bytes and opens at most maxDepth objects and arrays inside each other (brackets
// inside strings do not count).
bool fitsJsonLimits(std::string_view text, std::size_t maxBytes, std::size_t maxDepth);

// The text is well-formed UTF-8: no stray continuation byte, no sequence cut short, no over-long form, no encoded
// surrogate, nothing above U+10FFFF. The JSON parser itself lets over-long forms and surrogates through.
bool isWellFormedUtf8(std::string_view text);

// The stream's bytes, or nothing when it holds more than maxBytes (it stops reading there) or cannot be read.
std::optional<std::string> readAllLimited(std::istream& stream, std::size_t maxBytes);

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail

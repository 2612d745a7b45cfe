#pragma once

// Code point steps through UTF-8 texts for the text transforms. Every step decodes the code point it passes, so
// malformed UTF-8 raises std::out_of_range ("Invalid UTF-8 sequence encountered while trying to encode UTF-32
// character") instead of being stepped over or read past.

#include <cstddef>
#include <string_view>
#include <vector>

namespace OV::GP::Utf8Steps {

// Byte offset of the code point after the one at position (position < text.size()).
std::size_t next(std::string_view text, std::size_t position);

// Byte offset of the code point before position (0 < position <= text.size()).
std::size_t previous(std::string_view text, std::size_t position);

// Byte offsets of every code point, followed by text.size().
std::vector<std::size_t> boundaries(std::string_view text);

// Number of code points from position to the end.
std::size_t count(std::string_view text, std::size_t position = 0);

} // namespace OV::GP::Utf8Steps

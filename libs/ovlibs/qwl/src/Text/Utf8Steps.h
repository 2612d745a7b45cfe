#pragma once

// Stepping over UTF-8 text by whole code points, as the text edits move their carets and delete. The decoding is
// strict: a byte that cannot start a sequence, a sequence cut short or with a wrong continuation byte, an overlong
// form, a surrogate or a code point above U+10FFFF throws std::out_of_range ("Invalid UTF-8 sequence encountered
// while trying to encode UTF-32 character"). The edits store only repaired text, so the throw marks a broken
// invariant rather than outside input.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::QWL::DETAIL {

[[noreturn]] void throwInvalidUtf8();

// The byte length of the valid sequence at position (position < text.size()); throws on an invalid one.
std::size_t sequenceLengthAt(std::string_view text, std::size_t position);

// The largest code-point boundary at or before offset, offset first held to 0 .. text.size().
std::size_t utf8SnapBack(std::string_view text, std::int64_t offset);

// The boundary count code points after (count > 0) or before (count < 0) the boundary at position, stopping at the
// text's ends; every sequence passed is validated.
std::size_t stepCodePoints(std::string_view text, std::size_t position, std::int64_t count);

// Code points from start up to end (both boundaries, start <= end).
std::size_t codePointsBetween(std::string_view text, std::size_t start, std::size_t end);

} // namespace OV::QWL::DETAIL

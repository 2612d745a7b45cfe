#pragma once

// The numbers of the style-sheet language, read from [position, end). Each reader moves the position past what it
// read and answers true, or answers false and leaves the position where it was.

#include <cstdint>

namespace OV::QWL::StyleNumbers {

// Optional "+" or "-", then decimal digits (leading zeros allowed); a value outside the signed 32-bit range does
// not match.
bool readInt32(const char*& position, const char* end, std::int32_t& value);
// Decimal digits without a sign, within the unsigned 32-bit range.
bool readUint32(const char*& position, const char* end, std::uint32_t& value);
// Hex digits of either case, at most eight significant ones.
bool readHex32(const char*& position, const char* end, std::uint32_t& value);
// A single-precision real: optional sign, digits with an optional fraction (a point with digits on at least one
// side), an optional exponent ("e" or "E", optional sign, digits; without digits the "e" is not part of the
// number); or, after the sign, the words nan (optionally followed by a parenthesised text), inf or infinity in any
// letter case. A value beyond the float range does not match; one too small for it rounds towards 0.
bool readReal(const char*& position, const char* end, float& value);

} // namespace OV::QWL::StyleNumbers

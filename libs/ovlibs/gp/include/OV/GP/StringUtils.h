#pragma once

// Text utilities. Texts are UTF-8 byte strings; wide texts are UTF-16 code unit strings (std::u16string), the
// form fixed by file and message formats.
//
// Two families of conversion: the lenient one (wideToUtf8, toWide, appendWide) silently drops malformed input
// (invalid UTF-8 sequences, unpaired surrogates) and never throws; the strict one (toUtf8, toUtf16), used for
// paths, throws std::system_error on malformed input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::GP {

// Count argument meaning "up to the terminator" / "to the end".
inline constexpr size_t kAllUnits = size_t(-1);

// Lenient UTF-16 -> UTF-8. A null pointer gives the empty string.
std::string wideToUtf8(const char16_t* text);
std::string wideToUtf8(const char16_t* text, size_t unitCount);
std::string wideToUtf8(std::u16string_view text);

// Lenient UTF-8 -> UTF-16. A null pointer gives the empty string.
std::u16string toWide(std::string_view text);
std::u16string toWide(const char* text);

// A copy without the bytes of malformed UTF-8: a byte that cannot start a sequence, a sequence cut short or with a
// wrong continuation byte, an overlong form, an encoded surrogate or a code point above U+10FFFF. The bytes are
// dropped one at a time, so the whole sequences that follow a bad byte are kept. Never fails.
std::string repairUtf8(std::string_view text);

// The length of the text's longest prefix of at most maxBytes bytes that does not end inside a UTF-8 sequence: a cut
// that would split a sequence moves back to the sequence's first byte.
size_t wholeUtf8PrefixLength(std::string_view text, size_t maxBytes);

// Strict conversions. Throw std::system_error with "boost::filesystem::path codecvt to string" (toUtf8) or
// "boost::filesystem::path codecvt to wstring" (toUtf16) when the input cannot be converted.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

// Appends the lenient UTF-8 form of unitCount UTF-16 units (kAllUnits: up to the terminator). A null pointer or a
// count of 0 appends nothing.
void appendWide(std::string& target, const char16_t* text, size_t unitCount);

// Appends "-" for a negative value, then its absolute value in decimal padded with leading "0" to minDigits.
void appendDecimal(std::string& target, int32_t value, int minDigits);

// A copy of the text when every byte is from 1 to 127, else the empty string.
std::string asciiOnly(std::string_view text);
std::string asciiOnly(const std::string& text);

// True when the text is not empty and every byte is from 1 to 127.
bool isAscii(const std::string& text);

// Upper-cases the text code point by code point (simple mappings of the Basic Multilingual Plane). Throws
// std::out_of_range on malformed UTF-8 and then leaves the text unchanged.
void makeUpperCase(std::string& text);

// Decodes text from byte offset start and pattern from its beginning in step and answers how many bytes of text
// match before the first difference or the end of either. Compares upper-cased code points unless caseSensitive.
// A prefix test compares the answer with pattern.size(). Throws std::out_of_range on malformed UTF-8.
size_t compareUtf8(std::string_view text, std::string_view pattern, size_t start, bool caseSensitive);

// Byte offset of the first case-insensitive match of pattern in text at or after start, or std::string::npos.
// An empty pattern matches at start. Throws std::out_of_range on malformed UTF-8.
size_t findNoCase(std::string_view text, std::string_view pattern, size_t start);

// Remove the first / last n bytes; everything when n is at least the length.
void dropFront(std::string& text, size_t n);
void dropBack(std::string& text, size_t n);

// Replaces up to count bytes at position (clamped to the end) with replacement; nothing when position is at or
// beyond the end.
void replaceAt(std::string& text, size_t position, size_t count, std::string_view replacement);

// Removes every occurrence of character within [start, start + count) of the text as it was before the call
// (to the end when count is kAllUnits or reaches past it); nothing when start is at or beyond the end.
void removeAll(std::string& text, char character, size_t start, size_t count);

} // namespace OV::GP

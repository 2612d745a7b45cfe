#pragma once

// Fits a name into a fixed number of characters for the device screens: the text is cut into words at separators
// and at lower-to-upper case changes, vowels and then other letters are taken from the word ends until the words
// fit, and the words are joined without separators.

#include <array>
#include <cstddef>
#include <string>

namespace OV::QHL2 {

inline constexpr size_t kMaxAbbreviationWords = 32;
using AbbreviationWords = std::array<std::u16string, kMaxAbbreviationWords>;

// Replaces text by its abbreviation of at most maxLength characters.
void abbreviateName(std::u16string& text, size_t maxLength);

// One reduction round over words 0..lastIndex: removes characters of removeSet (any character when it is null) from
// the word ends, never a word's first character, until the excess over maxLength is gone. count comes in as the
// current number of characters and goes out as the number after the round.
void shortenWords(AbbreviationWords& words, size_t lastIndex, const std::u16string* removeSet, size_t& count,
                  size_t maxLength);

} // namespace OV::QHL2

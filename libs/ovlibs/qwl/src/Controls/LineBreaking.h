#pragma once

// Word wrapping of a UTF-8 text for a width: where each line starts. Lines break after the last of a run of break
// characters (tab, space, hyphen-minus, slash, backslash), inside a word only when no break opportunity came since
// the line began, and always after a line feed.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace OV::UIA {
class Font;
}

namespace OV::QWL::DETAIL {

// True at a break character that is not the text's last code point and is not followed by another break character.
bool isBreakOpportunityAt(std::string_view text, std::size_t position);

// The byte offset of every line start, then text.size(). A line is as wide as the font measures its bytes (at its
// current scale, divided by scale and rounded), and no wider than availableWidth unless a single code point is.
// Without a font nothing is measured: lines end only at line feeds. Throws std::out_of_range ("Invalid UTF-8
// sequence encountered while trying to encode UTF-32 character") on malformed UTF-8.
std::vector<std::size_t> breakTextIntoLines(std::string_view text, const UIA::Font* font, float scale,
                                            std::int32_t availableWidth);

} // namespace OV::QWL::DETAIL

#pragma once

// Conversions between UTF-8 and the 8-bit code pages that plug-in interfaces use for their texts. The system ANSI
// code page is UTF-8 here: converting from it keeps valid UTF-8 and skips invalid sequences.

#include <string>
#include <string_view>

namespace OV::GP {

enum CodePage : int {
    kCodePageWindows1252 = 0,
    kCodePageAnsi = 1,
};

// The text up to its first zero byte, converted to UTF-8. Windows-1252 maps every byte (its five unassigned bytes to
// the control characters of the same number).
std::string toUtf8FromCodePage(std::string_view text, int encoding);

// The UTF-8 text (invalid sequences skipped) converted to the code page; a character that the code page cannot show
// becomes '?'.
std::string fromUtf8ToCodePage(std::string_view text, int encoding);

} // namespace OV::GP

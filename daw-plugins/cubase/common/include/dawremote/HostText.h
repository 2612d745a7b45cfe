#pragma once

// What the surfaces do with host texts: trimming, and the page pattern that tells an instrument's focus-follow
// page from any other.

#include <string>
#include <string_view>

namespace OV::DawRemote {

// Without leading and trailing white space (space, tab, line feed, vertical tab, form feed, carriage return, in
// the classic locale); inner characters stay.
std::string trimText(std::string_view text);

// Whether the text holds "- Instr", any spaces, "Page:" and one or more digits or slashes at its end.
bool matchesPagePattern(const std::string& text);

// A per-channel parameter text: the channel number (1-8), a colon and the parameter ("1:fader").
std::string parameterText(int channelNumber, const char* parameter);

} // namespace OV::DawRemote

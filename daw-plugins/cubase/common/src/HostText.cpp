/*
 * Trims host texts, recognises an instrument's page text by its ending and builds the
 * "channel:parameter" strings that bindings use.
 */
#include "dawremote/HostText.h"

#include <boost/algorithm/string/trim.hpp>

#include <locale>
#include <regex>

namespace OV::DawRemote {

std::string trimText(std::string_view text) {
    return boost::algorithm::trim_copy(std::string(text), std::locale::classic());
}

bool matchesPagePattern(const std::string& text) {
    // Compiled once, on first use, and only searched afterwards.
    static const std::regex pattern("- Instr *Page:[0-9/]+$", std::regex::ECMAScript | std::regex::optimize);
    return std::regex_search(text, pattern);
}

std::string parameterText(int channelNumber, const char* parameter) {
    // A null parameter counts as empty, so channel 3 gives "3:".
    return std::to_string(channelNumber) + ":" + (parameter != nullptr ? parameter : "");
}

} // namespace OV::DawRemote

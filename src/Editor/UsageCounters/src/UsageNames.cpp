/*
 * Keeps names unique in insertion order and converts them to and from one "|"-joined text;
 * splitNames adds to the set it is given.
 */
#include "OV/Editor/UsageNames.h"

namespace OV {

bool NameSet::insert(const std::string& name) {
    if (!m_index.insert(name).second) {
        return false;
    }
    m_names.push_back(name);
    return true;
}

void NameSet::clear() {
    m_names.clear();
    m_index.clear();
}

std::string joinNames(const NameSet& names) {
    std::string text;
    bool first = true;
    for (const std::string& name : names) {
        // A flag rather than a test for empty text, because a leading empty name still needs its
        // separator: "" and "x" give "|x".
        if (!first) {
            text += '|';
        }
        text += name;
        first = false;
    }
    return text;
}

void splitNames(std::string_view text, NameSet& names) {
    for (std::size_t start = 0;;) {
        const std::size_t separator = text.find('|', start);
        // Without a further separator the length is at least what remains, so substr takes the
        // rest.
        names.insert(std::string(text.substr(start, separator - start)));
        if (separator == std::string_view::npos) {
            return;
        }
        start = separator + 1;
    }
}

std::string removeSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c != ' ') {
            result += c;
        }
    }
    return result;
}

} // namespace OV

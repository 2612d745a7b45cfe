/*
 * Translates English text through a lookup table and keeps each result in a cache, so that a later
 * call with the same key returns a reference to the stored string.
 */
#include "OV/GP/Localizer.h"

namespace OV::GP {

const std::string& Localizer::translate(const char* english) {
    if (english == nullptr)
        return m_empty;
    const auto cached = m_cache.find(english);
    if (cached != m_cache.end())
        return cached->second;
    return m_cache.emplace(english, std::string(m_table.lookup(english))).first->second;
}

Localizer& applicationStrings() {
    static Localizer localizer("application");
    return localizer;
}

Localizer& libraryStrings() {
    static Localizer localizer("lib");
    return localizer;
}

} // namespace OV::GP

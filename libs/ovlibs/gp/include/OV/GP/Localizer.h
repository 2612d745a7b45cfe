#pragma once

// Translators of user-interface texts. A Localizer puts a cache in front of one localisation table; the cache is
// keyed by the address of the English text, since callers pass string literals. Three process-wide translators
// exist: "application" and "lib" here, and "keys" in the UI layer's accelerator code.

#include "OV/GP/Localization.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace OV::GP {

class Localizer {
public:
    // Loads the table of that name for the current locale.
    explicit Localizer(std::string_view tableName) : m_table(tableName) {}
    // Over a table loaded by the caller.
    explicit Localizer(LocalizationTable table) : m_table(std::move(table)) {}

    // The translation of the zero-terminated English text, or the text itself. The first call for an address looks
    // the text up and caches the answer under that address; the reference stays valid and unchanged for the life
    // of the Localizer. A null text answers the empty text. Not locked: one thread (the UI thread) uses a
    // Localizer's cache.
    const std::string& translate(const char* english);

    const LocalizationTable& table() const { return m_table; }

private:
    LocalizationTable m_table;
    std::map<const char*, std::string> m_cache;
    std::string m_empty;
};

// The translators of the tables "application" and "lib", built on first use (thread-safe) with the locale in force
// then, and kept until the process ends.
Localizer& applicationStrings();
Localizer& libraryStrings();

} // namespace OV::GP

#pragma once

// Localisation tables: the translations of one message catalogue, keyed by the English source text. Catalogues are
// GNU MO files (either byte order) compiled into the program as resources of type "LOCA", named after the table and
// the locale ("application_DEU"). Without a catalogue every text stays English: a look-up answers its key.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace OV::GP {

class Stream;

class LocalizationTable {
public:
    LocalizationTable() = default;
    // Loads the table's catalogue for the current locale (currentLocaleName) when one has been chosen. English is
    // the source language: for "ENG" a catalogue is loaded only when the program holds one, and none is reported
    // missing.
    explicit LocalizationTable(std::string_view tableName);

    // Replaces the contents with the catalogue named tableName + "_" + localeName (the table name alone when the
    // locale is empty). A missing catalogue leaves the table empty; the resource look-up reports the miss on
    // standard error.
    void load(std::string_view tableName, std::string_view localeName);

    // Adds the pairs of an MO catalogue read from the stream's position, which is the catalogue's first byte.
    // A wrong magic number, a revision other than 0, an empty catalogue, or counts and offsets that point past the
    // end of the data stop the reading; pairs stored before the stop stay. The header entry (empty source text) is
    // never a key. A key ends at its first zero byte (a plural entry keeps its singular, and its translation the
    // first plural form); a key given twice keeps the later translation.
    void parseCatalogue(Stream& stream);

    // The translation of the zero-terminated key, or the key itself when the table has none. The view lives as
    // long as the table and the key.
    std::string_view lookup(const char* key) const;

    std::size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

} // namespace OV::GP

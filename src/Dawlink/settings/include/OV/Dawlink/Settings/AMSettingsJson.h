#pragma once

// The A/M settings as JSON texts: the whole settings document (the settings file) and the two partial documents
// that clients exchange, the globals object and one template object, each the root object of its own document.
// Every scalar is written as a JSON string, four blanks of indentation per level, line feeds only and a final line
// feed; lists are arrays, an empty list the empty string, every alternative an object whose "kind" names it.
//
// The readers give nothing back on any failure (a syntax error, a missing key, a value that does not convert, an
// unknown "kind", more than four pages or eight knobs), never partly read settings; they log nothing. Texts longer
// than the limits below or nested deeper than kMaxJsonDepth are refused before they are parsed.

#include "OV/Dawlink/Settings/AMSettings.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace OV::hw::plenara_dirix::mk1_am::cmm {

// The longest settings document read (about 1600 templates), and the longest globals or template text.
inline constexpr std::size_t kMaxSettingsDocumentSize = 8u * 1024 * 1024;
inline constexpr std::size_t kMaxPartialDocumentSize = 64u * 1024;
// Objects and arrays inside each other; the settings document needs 8, the partial documents 6.
inline constexpr std::size_t kMaxJsonDepth = 16;

// Reads the whole stream as a settings document.
boost::optional<Settings> readAMSettings(std::istream& stream);

std::string settingsToJson(const Settings& settings);
std::string globalsToJson(const Globals& globals);
std::string templateToJson(const Template& templateRecord);

boost::optional<Globals> globalsFromJson(std::string_view text);
boost::optional<Template> templateFromJson(std::string_view text);

} // namespace OV::hw::plenara_dirix::mk1_am::cmm

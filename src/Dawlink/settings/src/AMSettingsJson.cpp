/*
 * Turns the settings records into JSON texts and back. Reading takes one path: the text is
 * measured and checked, parsed into a property tree, and a record reader picks the values out of
 * the tree; a failure at any step gives an empty optional instead of an exception. Writing goes
 * the other way, from record to tree to text.
 */
#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/AMSettingsTree.h"

#include "AMSettingsRecords.h"
#include "JsonLimits.h"

#include <boost/property_tree/json_parser.hpp>

#include <istream>
#include <sstream>

namespace OV::hw::plenara_dirix::mk1_am::cmm {

namespace {

using detail::Tree;

std::string toJson(const Tree& tree) {
    std::ostringstream stream;
    boost::property_tree::write_json(stream, tree, true);
    return stream.str();
}

// Parses a text that keeps to the limits and is well-formed UTF-8, and reads the record from its root object; nothing
// on any error.
template <class Record, class Reader>
boost::optional<Record> fromJson(std::string_view text, std::size_t maxBytes, Reader read) {
    // Both checks must pass before read_json sees the text. Size and depth come first, so the
    // UTF-8 scan runs over at most maxBytes bytes.
    if (!detail::fitsJsonLimits(text, maxBytes, kMaxJsonDepth) || !detail::isWellFormedUtf8(text))
        return boost::none;
    try {
        std::istringstream stream{std::string(text)};
        Tree tree;
        boost::property_tree::read_json(stream, tree);
        // Called inside the try because the record readers throw on a missing key, an unknown kind
        // or an overlong list.
        return read(tree);
    } catch (...) {
        return boost::none;
    }
}

} // namespace

boost::optional<Settings> readAMSettings(std::istream& stream) {
    try {
        const auto text = detail::readAllLimited(stream, kMaxSettingsDocumentSize);
        if (!text)
            return boost::none;
        return fromJson<Settings>(*text, kMaxSettingsDocumentSize, detail::readSettings);
    } catch (...) {
        return boost::none;
    }
}

void writeAMSettings(const Settings& settings, Tree& tree) {
    // The assignment replaces whatever the tree held before.
    tree = detail::writeSettings(settings);
}

std::string settingsToJson(const Settings& settings) {
    return toJson(detail::writeSettings(settings));
}

std::string globalsToJson(const Globals& globals) {
    return toJson(detail::writeGlobals(globals));
}

std::string templateToJson(const Template& templateRecord) {
    return toJson(detail::writeTemplate(templateRecord));
}

boost::optional<Globals> globalsFromJson(std::string_view text) {
    return fromJson<Globals>(text, kMaxPartialDocumentSize, detail::readGlobals);
}

boost::optional<Template> templateFromJson(std::string_view text) {
    return fromJson<Template>(text, kMaxPartialDocumentSize, detail::readTemplate);
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm

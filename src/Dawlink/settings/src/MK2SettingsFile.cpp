#include "OV/Dawlink/Settings/MK2SettingsFile.h"

#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/MK2SettingsTree.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"

#include "JsonLimits.h"
#include "SettingsFileText.h"

#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <sstream>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

namespace {

namespace fs = std::filesystem;
namespace text = OV::hw::plenara_dirix::mk1_am::cmm::detail;
using boost::property_tree::json_parser::json_parser_error;

// The whole stream, refused before it is parsed when it is longer than the limit, nests deeper than the parser's
// stack allows or is not well-formed UTF-8 (the parser lets over-long forms and surrogates through).
std::string checkedText(std::istream& stream) {
    const auto content = text::readAllLimited(stream, kMaxMK2SettingsSize);
    if (!content)
        throw json_parser_error("settings longer than " + std::to_string(kMaxMK2SettingsSize) + " bytes or unreadable",
                                "", 0);
    if (!text::fitsJsonLimits(*content, kMaxMK2SettingsSize, OV::hw::plenara_dirix::mk1_am::cmm::kMaxJsonDepth))
        throw json_parser_error("objects nested too deeply", "", 0);
    if (!text::isWellFormedUtf8(*content))
        throw json_parser_error("invalid UTF-8", "", 0);
    return *content;
}

// Key zones for templates without any, and names for all templates when none has one (files before version 4).
void complete(Settings& settings) {
    for (Template& record : settings.templates)
        if (record.keyZones.empty())
            record.keyZones.push_back(defaultKeyZone());
    const bool anyNamed = std::any_of(settings.templates.begin(), settings.templates.end(),
                                      [](const Template& record) { return !nameText(record.name).empty(); });
    if (anyNamed)
        return;
    std::size_t position = 1;
    for (Template& record : settings.templates)
        setName(record.name, "Template " + std::to_string(position++));
}

} // namespace

void readMK2Settings(std::istream& stream, Settings& settings) {
    std::istringstream checked(checkedText(stream));
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(checked, tree);
    readMK2SettingsTree(tree, settings);
    complete(settings);
}

std::string mk2SettingsToJson(const Settings& settings) {
    boost::property_tree::ptree tree;
    writeMK2SettingsTree(tree, settings);
    std::ostringstream stream;
    boost::property_tree::write_json(stream, tree, true);
    return stream.str();
}

boost::optional<Settings> loadMK2Settings() {
    const fs::path file = settingsFilePath(kMK2SettingsFileName);
    if (file.empty())
        return boost::none;
    return loadMK2SettingsFile(file);
}

bool writeMK2Settings(const Settings& settings) {
    const fs::path file = settingsFilePath(kMK2SettingsFileName);
    return OV::dawcontrol::detail::reportSettingsSave(
        "MK2 keyboard settings", file, file.empty() ? GP::Status{} : saveMK2SettingsFile(file, settings));
}

boost::optional<Settings> loadMK2SettingsFile(const fs::path& file) {
    try {
        std::optional<std::string> content = detail::readSettingsFileText(file, kMaxMK2SettingsSize);
        if (!content)
            return boost::none;
        std::istringstream stream(std::move(*content));
        Settings settings;
        readMK2Settings(stream, settings);
        return settings;
    } catch (...) {
        // A parse error, a missing key, a value that does not convert, exhausted memory: no settings.
        return boost::none;
    }
}

GP::Status saveMK2SettingsFile(const fs::path& file, const Settings& settings) {
    try {
        return detail::replaceSettingsFileText(file, mk2SettingsToJson(settings), kMaxMK2SettingsSize);
    } catch (const std::exception& error) {
        return GP::unexpected(std::errc::io_error, std::string("writing the settings: ") + error.what());
    }
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm

/*
 * Reads compatibility entries from two JSON shapes: an object that holds the list under
 * "Compatibility", and the bare list. Both entry points parse the text first and share
 * compatibilityList, which accepts a list whole or not at all.
 */
#include "ModuleInfo.h"

#include <nlohmann/json.hpp>

namespace Steinberg::ModuleInfoLib {

namespace {

std::optional<std::vector<Compatibility>> compatibilityList(const nlohmann::json& list, std::ostream* error) {
    if (!list.is_array()) {
        if (error != nullptr)
            *error << "moduleinfo: \"Compatibility\" is not a list\n";
        return std::nullopt;
    }
    std::vector<Compatibility> entries;
    for (const auto& item : list) {
        const auto newId = item.find("New");
        const auto oldIds = item.find("Old");
        // For an item that is not an object, find returns end, so these tests turn it down without
        // an exception.
        if (!item.is_object() || newId == item.end() || !newId->is_string() || oldIds == item.end() ||
            !oldIds->is_array()) {
            if (error != nullptr)
                *error << "moduleinfo: a compatibility entry needs \"New\" and \"Old\"\n";
            return std::nullopt;
        }
        Compatibility entry;
        entry.newCID = newId->get<std::string>();
        for (const auto& old : *oldIds) {
            if (!old.is_string()) {
                if (error != nullptr)
                    *error << "moduleinfo: an old class id is not a text\n";
                // One bad id discards the entries collected so far as well; an empty "Old" list is
                // accepted.
                return std::nullopt;
            }
            entry.oldCID.push_back(old.get<std::string>());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<nlohmann::json> parseText(std::string_view text, std::ostream* error) {
    // The false makes a syntax error yield a discarded value instead of an exception; the true
    // lets the parser skip comments.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false, true);
    if (document.is_discarded()) {
        if (error != nullptr)
            *error << "moduleinfo: the text is not JSON\n";
        return std::nullopt;
    }
    return document;
}

} // namespace

std::optional<ModuleInfo> parseJson(std::string_view text, std::ostream* error) {
    const auto document = parseText(text, error);
    if (!document || !document->is_object()) {
        // A text that did not parse was already reported by parseText, so this line is written
        // only for valid JSON of another kind.
        if (document && error != nullptr)
            *error << "moduleinfo: the text is not a JSON object\n";
        return std::nullopt;
    }
    ModuleInfo info;
    // The section is optional: without it the result is a ModuleInfo with no entries, not a
    // failure.
    if (const auto list = document->find("Compatibility"); list != document->end()) {
        auto entries = compatibilityList(*list, error);
        if (!entries)
            return std::nullopt;
        info.compatibility = std::move(*entries);
    }
    return info;
}

std::optional<std::vector<Compatibility>> parseCompatibilityJson(std::string_view text, std::ostream* error) {
    const auto document = parseText(text, error);
    if (!document)
        return std::nullopt;
    return compatibilityList(*document, error);
}

} // namespace Steinberg::ModuleInfoLib

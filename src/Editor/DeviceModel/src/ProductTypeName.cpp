// From the product name of a template file type to the editor controller that edits such files.

#include "OV/Editor/ControllerManager.h"

#include "OV/GP/StringUtils.h"

#include <array>
#include <utility>

namespace OV {

namespace {

// The text begins with the prefix, code point by code point and case-sensitively; malformed UTF-8 does not.
bool beginsWith(std::string_view text, std::string_view prefix) {
    try {
        return GP::compareUtf8(text, prefix, 0, true) == prefix.size();
    } catch (const std::out_of_range&) {
        return false;
    }
}

constexpr std::string_view kSpindraPrefix = "Spindra Dirix";

// The display name of the "Spindra Dirix <code> <revision>" family, or empty for an unknown code.
std::string_view spindraDisplayName(std::string_view text) {
    // One separating character, two of the model code; the revision after one more only in a long enough text.
    if (text.size() < kSpindraPrefix.size() + 3)
        return {};
    const std::string_view code = text.substr(kSpindraPrefix.size() + 1, 2);
    const bool mk2 = text.size() >= kSpindraPrefix.size() + 7 && text.substr(kSpindraPrefix.size() + 4, 3) == "MK2";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPlain = {{
        {"D2", "Spindra Dirix D2"},
        {"F1", "Spindra Dirix F1"},
        {"S5", "Spindra Dirix S5"},
        {"S8", "Spindra Dirix S8"},
        {"Z1", "Spindra Dirix Z1"},
        {"Z2", "Spindra Dirix Z2"},
    }};
    for (const auto& [known, name] : kPlain) {
        if (code == known)
            return name;
    }
    if (code == "S2")
        return mk2 ? "Spindra Dirix S2 MK2" : "Spindra Dirix S2";
    if (code == "S4")
        return mk2 ? "Spindra Dirix S4 MK2" : "Spindra Dirix S4";
    if (code == "X1")
        return mk2 ? "Spindra Dirix X1 MK2" : "Spindra Dirix X1";
    return {};
}

} // namespace

int getProductTypeName(std::string_view text, const ControllerManager& manager) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kRules = {{
        {"Audio Dirix 1", "Audio Dirix 1"},
        {"Chordane", "Tolvo Dirix 3"},
        {"Zeffa Template", "Zeffa Controller 2"},
        {"Plenara Dirix", "Plenara Dirix S"},
        {"Brakka Template", "Brakka Controller"},
        {"Brakka Controller Template", "Brakka Controller"},
        {"Brakka MK2 Template", "Brakka Controller MK2"},
        {"Brakka Controller MK2 Template", "Brakka Controller MK2"},
        {"Brakka MK3 Template", "Brakka Controller MK3"},
        {"Brakka Controller MK3 Template", "Brakka Controller MK3"},
        {"Brakka Quill Template", "Brakka Quill"},
        {"Brakka Quill MK2 Template", "Brakka Quill MK2"},
        {"Brakka Studio Template", "Brakka Studio"},
        {"Brakka Rove Template", "Brakka Rove"},
    }};
    for (const auto& [prefix, displayName] : kRules) {
        if (!beginsWith(text, prefix))
            continue;
        const int index = manager.indexOfDisplayName(displayName);
        if (index < 0 && prefix == "Zeffa Template")
            return manager.indexOfDisplayName("Zeffa Controller 1");
        return index;
    }
    if (!beginsWith(text, kSpindraPrefix))
        return -1;
    const std::string_view displayName = spindraDisplayName(text);
    return displayName.empty() ? -1 : manager.indexOfDisplayName(displayName);
}

int getProductTypeName(std::string_view text) {
    return getProductTypeName(text, ControllerManager::getInstance());
}

} // namespace OV

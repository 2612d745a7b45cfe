#pragma once

// The module-information file of a VST3 bundle ("moduleinfo.json") and the compatibility JSON that a plug-in's
// compatibility class writes: both yield compatibility entries, one new class id text with the old class id texts
// it stands in for. Only the compatibility section is read.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Steinberg::ModuleInfoLib {

struct Compatibility {
    std::string newCID;
    std::vector<std::string> oldCID;
};

struct ModuleInfo {
    std::vector<Compatibility> compatibility;
};

// The module information of a "moduleinfo.json" text (comments allowed); nothing, with a line on error when given,
// for a text that does not parse or whose "Compatibility" is not a list of {"New": text, "Old": [texts]}.
std::optional<ModuleInfo> parseJson(std::string_view text, std::ostream* error);
// A compatibility JSON text: the list itself.
std::optional<std::vector<Compatibility>> parseCompatibilityJson(std::string_view text, std::ostream* error);

} // namespace Steinberg::ModuleInfoLib

#pragma once

// Readings of declaration values shared by the folding, the computed style and the widget getters.

#include "OV/QWL/StyleParser2.h"

#include <string>
#include <variant>

namespace OV::QWL {

// The identifier "no": an explicit nothing for every property.
inline bool isNoValue(const StyleParser2::tDeclaration& declaration) {
    const auto* text = std::get_if<std::string>(&declaration.value);
    return declaration.kind == Property::kIdentifier && text != nullptr && *text == "no";
}

} // namespace OV::QWL

#pragma once

// Small helpers shared by the template readers and writers: numbers as the XML library converts them, and child
// elements that carry one value as text.

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>

namespace OV::QHL2::Xml {

// An element that carries a value holds it as its first character-data child; empty when it has none.
inline bool hasText(pugi::xml_node element) {
    return !element.text().empty();
}

inline int32_t signedText(pugi::xml_node element) {
    return element.text().as_int(0);
}
inline uint32_t unsignedText(pugi::xml_node element) {
    return element.text().as_uint(0);
}
inline std::string_view textOf(pugi::xml_node element) {
    return element.text().get();
}

inline int32_t signedAttribute(pugi::xml_node element, const char* name) {
    return element.attribute(name).as_int(0);
}
inline uint32_t unsignedAttribute(pugi::xml_node element, const char* name) {
    return element.attribute(name).as_uint(0);
}

inline void appendSigned(pugi::xml_node parent, const char* name, int32_t value) {
    parent.append_child(name).text().set(static_cast<int>(value));
}
inline void appendUnsigned(pugi::xml_node parent, const char* name, uint32_t value) {
    parent.append_child(name).text().set(static_cast<unsigned int>(value));
}
inline void appendWord(pugi::xml_node parent, const char* name, std::string_view word) {
    parent.append_child(name).text().set(word.data(), word.size());
}

} // namespace OV::QHL2::Xml

#pragma once

// Small helpers shared by the template readers and writers: numbers as the XML library converts them, and child
// elements that carry one value as text.

#include "OV/QHL2/XmlNode.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::QHL2::Xml {

// An element that carries a value holds it as its first character-data child; empty when it has none.
inline bool hasText(XmlNode element) {
    return !element.text().empty();
}

inline int32_t signedText(XmlNode element) {
    return element.text().as_int(0);
}
inline uint32_t unsignedText(XmlNode element) {
    return element.text().as_uint(0);
}
inline std::string_view textOf(XmlNode element) {
    return element.text().get();
}

// The number of an attribute's value as the library converts it (0 for a null attribute).
inline int32_t signedValue(XmlAttribute attribute) {
    return attribute.as_int(0);
}
inline uint32_t unsignedValue(XmlAttribute attribute) {
    return attribute.as_uint(0);
}

inline int32_t signedAttribute(XmlNode element, const char* name) {
    return element.attribute(name).as_int(0);
}
inline uint32_t unsignedAttribute(XmlNode element, const char* name) {
    return element.attribute(name).as_uint(0);
}

// Text children and decimal numbers as the XML library's own setters write them, without their detour through a text
// handle and without measuring texts whose length is known.
inline void appendText(pugi::xml_node parent, const char* name, std::string_view text) {
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}
template <class Integer> void setNumberText(pugi::xml_node element, Integer value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    element.append_child(pugi::node_pcdata).set_value(digits, static_cast<size_t>(end.ptr - digits));
}
template <class Integer> void appendNumber(pugi::xml_node parent, const char* name, Integer value) {
    setNumberText(parent.append_child(name), value);
}
template <class Integer> void setNumber(pugi::xml_attribute attribute, Integer value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    attribute.set_value(digits, static_cast<size_t>(end.ptr - digits));
}

inline void setText(pugi::xml_attribute attribute, std::string_view text) {
    attribute.set_value(text.data(), text.size());
}

inline void appendSigned(pugi::xml_node parent, const char* name, int32_t value) {
    appendNumber(parent, name, value);
}
inline void appendUnsigned(pugi::xml_node parent, const char* name, uint32_t value) {
    appendNumber(parent, name, value);
}
inline void appendWord(pugi::xml_node parent, const char* name, std::string_view word) {
    appendText(parent, name, word);
}

} // namespace OV::QHL2::Xml

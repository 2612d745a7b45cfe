#pragma once

// Small helpers shared by the template readers and writers: numbers as the XML library converts them, and child
// elements that carry one value as text.

#include <pugixml.hpp>

#include <charconv>
#include <cstddef>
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

// The value of a text that is one to nine decimal digits and nothing else, or -1 for any other text. Such a text
// cannot overflow, and the library reads it as the plain decimal number it is.
inline int32_t plainDecimal(const char* text) {
    int32_t value = 0;
    size_t length = 0;
    for (; length < 9; ++length) {
        const unsigned digit = static_cast<unsigned char>(text[length]) - unsigned{'0'};
        if (digit > 9)
            break;
        value = value * 10 + static_cast<int32_t>(digit);
    }
    return length == 0 || text[length] != '\0' ? -1 : value;
}

// The number of an element's text as the library converts it; value is the text itself (element.child_value()).
// The plain decimal texts that files hold are converted here, every other text by the library.
inline int32_t signedTextValue(pugi::xml_node element, const char* value) {
    const bool minus = value[0] == '-';
    const int32_t digits = plainDecimal(value + (minus ? 1 : 0));
    if (digits < 0)
        return element.text().as_int(0);
    return minus ? -digits : digits;
}
inline uint32_t unsignedTextValue(pugi::xml_node element, const char* value) {
    const int32_t digits = plainDecimal(value);
    return digits < 0 ? element.text().as_uint(0) : static_cast<uint32_t>(digits);
}

// The number of an attribute's value as the library converts it (0 for a null attribute); plain decimal values are
// converted here.
inline int32_t signedValue(pugi::xml_attribute attribute) {
    const char* value = attribute.value();
    const bool minus = value[0] == '-';
    const int32_t digits = plainDecimal(value + (minus ? 1 : 0));
    if (digits < 0)
        return attribute.as_int(0);
    return minus ? -digits : digits;
}
inline uint32_t unsignedValue(pugi::xml_attribute attribute) {
    const int32_t digits = plainDecimal(attribute.value());
    return digits < 0 ? attribute.as_uint(0) : static_cast<uint32_t>(digits);
}

inline int32_t signedAttribute(pugi::xml_node element, const char* name) {
    return element.attribute(name).as_int(0);
}
inline uint32_t unsignedAttribute(pugi::xml_node element, const char* name) {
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

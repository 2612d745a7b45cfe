#pragma once

// The scalars of a settings document inside its property tree, shared by the readers and writers of every keyboard's
// settings. A reader looks a required key up among the members of its object: a missing key raises the tree's
// bad-path error, a value that does not convert to its field (ScalarText.h) the tree's bad-data error. A writer
// appends a member at the end of its object, so the members stay in the order they were put.

#include "ScalarText.h"

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

using Tree = boost::property_tree::ptree;

inline const std::string& textOf(const Tree& node, const char* key) {
    return node.get_child(key).data();
}

[[noreturn]] inline void badData(const char* type, const std::string& text) {
    throw boost::property_tree::ptree_bad_data(std::string("conversion of data to type \"") + type + "\" failed", text);
}

// The key's decimal integer in the range of T (an 8-bit T is a number, never a character).
template <class T> T readInteger(const Tree& node, const char* key) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    const std::string& text = textOf(node, key);
    if constexpr (std::is_signed_v<T>) {
        const auto value = parseSigned(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        if (!value)
            badData("signed integer", text);
        return T(*value);
    } else {
        const auto value = parseUnsigned(text, std::numeric_limits<T>::max());
        if (!value)
            badData("unsigned integer", text);
        return T(*value);
    }
}

inline bool readBool(const Tree& node, const char* key) {
    const std::string& text = textOf(node, key);
    const auto value = parseBool(text);
    if (!value)
        badData("bool", text);
    return *value;
}

inline void putText(Tree& node, const char* key, std::string text) {
    node.push_back(std::make_pair(key, Tree(std::move(text))));
}

inline void putChild(Tree& node, const char* key, Tree child) {
    node.push_back(std::make_pair(key, std::move(child)));
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail

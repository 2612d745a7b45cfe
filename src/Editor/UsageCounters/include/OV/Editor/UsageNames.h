#pragma once

// The device-family names the editor's usage counters keep, and their stored text form: the names joined by "|"
// with no separator at either end.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace OV {

// A set of names that iterates in insertion order.
class NameSet {
public:
    // False when the name was in the set already.
    bool insert(const std::string& name);
    bool contains(const std::string& name) const { return m_index.contains(name); }
    void clear();
    std::size_t size() const { return m_names.size(); }
    bool empty() const { return m_names.empty(); }
    std::vector<std::string>::const_iterator begin() const { return m_names.begin(); }
    std::vector<std::string>::const_iterator end() const { return m_names.end(); }

private:
    std::vector<std::string> m_names;
    std::unordered_set<std::string> m_index;
};

// The names in set order, joined by "|"; an empty set gives the empty text.
std::string joinNames(const NameSet& names);
// Inserts every name the "|" separators delimit, empty names included.
void splitNames(std::string_view text, NameSet& names);
// The text without its space characters (code 32).
std::string removeSpaces(std::string_view text);

} // namespace OV

#pragma once

// The hosting library's runtime error. Its text names where it was thrown: the library source's path relative to
// the repository (without its extension), "(", the line, "): " and the message.

#include <source_location>
#include <stdexcept>
#include <string>

namespace OV::HOSTING {

class plugin_error : public std::runtime_error {
public:
    explicit plugin_error(const std::string& message, std::source_location where = std::source_location::current());

    // The text for a message thrown at file:line.
    static std::string compose(const char* file, unsigned line, const std::string& message);
};

} // namespace OV::HOSTING

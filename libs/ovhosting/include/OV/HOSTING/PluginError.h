#pragma once

// The hosting library's runtime error. Its text names where it was thrown: the library source's path relative to
// the repository (without its extension), "(", the line, "): " and the message.

#include <stdexcept>
#include <string>

namespace OV::HOSTING {

class plugin_error : public std::runtime_error {
public:
    // The place is the thrower's: the builtins as default arguments give the caller's file and line
    // (std::source_location is not there for every compiler the build supports).
    explicit plugin_error(const std::string& message, const char* file = __builtin_FILE(),
                          unsigned line = __builtin_LINE());

    // The text for a message thrown at file:line.
    static std::string compose(const char* file, unsigned line, const std::string& message);
};

} // namespace OV::HOSTING

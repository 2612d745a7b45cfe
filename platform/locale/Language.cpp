/*
 * Picks the first variable with a value and only then checks that value, so an unusable one ends
 * the search instead of passing it on.
 */
#include "platform/locale/Language.h"

#include <cstdlib>
#include <string_view>

namespace OV::Platform {

namespace {

const char* firstLocaleVariable() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return nullptr;
}

// Unlike isalpha, this does not depend on the current locale.
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string userLanguage() {
    const char* value = firstLocaleVariable();
    if (value == nullptr)
        return {};
    // language[_territory][.codeset][@modifier]
    const std::string_view locale(value);
    // Without a separator the whole value is taken.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    // Drops "C" and "POSIX" by their length.
    if (language.size() < 2 || language.size() > 3)
        return {};
    std::string code;
    for (char c : language) {
        if (!isAsciiLetter(c))
            return {};
        // Sets the lower-case bit, 'E' (0x45) to 'e' (0x65); right only for letters, hence the
        // check before.
        code += char(c | 0x20);
    }
    return code;
}

} // namespace OV::Platform

#pragma once

#include <string>

namespace OV::Platform {

// The language of the user's messages as a lower-case ISO 639 code ("de", "pt"), taken from the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty ("de_DE.UTF-8" -> "de"). Empty when none is set or the
// value names no language ("C", "POSIX").
std::string userLanguage();

} // namespace OV::Platform

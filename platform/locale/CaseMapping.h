#pragma once

#include <cstdint>

namespace OV::Platform {

// Simple (one to one) Unicode upper-case mapping of a code point of the Basic Multilingual Plane, independent of
// the user's locale: 'a' -> 'A', U+0131 (dotless i) -> 'I', U+2C65 -> U+023A. Code points without an upper-case
// form, and code points above U+FFFF, are returned unchanged.
char32_t upperCaseSimple(char32_t codePoint);

} // namespace OV::Platform

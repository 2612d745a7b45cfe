/*
 * Maps a code point through towupper_l with a locale object of its own, so the process's current
 * locale is neither read nor changed.
 */
#include "platform/locale/CaseMapping.h"

#include <locale.h>
#include <wctype.h>

namespace OV::Platform {

namespace {

// The C.UTF-8 character classes carry the full Unicode simple case mappings whatever the user's locale is.
class UnicodeCType {
public:
    UnicodeCType() : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {}
    ~UnicodeCType() {
        if (m_locale != locale_t(nullptr))
            freelocale(m_locale);
    }
    // A copy would free the same locale twice.
    UnicodeCType(const UnicodeCType&) = delete;
    UnicodeCType& operator=(const UnicodeCType&) = delete;

    char32_t toUpper(char32_t codePoint) const {
        // Without a C.UTF-8 locale only a to z are mapped: 'b' (0x62) less 0x20 is 'B' (0x42).
        if (m_locale == locale_t(nullptr))
            return codePoint >= U'a' && codePoint <= U'z' ? codePoint - (U'a' - U'A') : codePoint;
        return char32_t(towupper_l(wint_t(codePoint), m_locale));
    }

private:
    locale_t m_locale;
};

} // namespace

char32_t upperCaseSimple(char32_t codePoint) {
    if (codePoint > 0xFFFF)
        return codePoint;
    // Created on the first call that gets here; C++ guarantees that concurrent first calls build
    // it once.
    static const UnicodeCType ctype;
    return ctype.toUpper(codePoint);
}

} // namespace OV::Platform

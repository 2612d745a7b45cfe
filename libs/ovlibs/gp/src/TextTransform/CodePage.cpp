#include "OV/GP/CodePage.h"

#include "OV/GP/StringUtils.h"

#include <array>

namespace OV::GP {

namespace {

// Bytes 0x80-0x9F of Windows-1252; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string_view untilZero(std::string_view text) {
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

char windows1252Byte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace

std::string toUtf8FromCodePage(std::string_view text, int encoding) {
    text = untilZero(text);
    if (encoding != kCodePageWindows1252) {
        return wideToUtf8(toWide(text));
    }
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        wide.push_back(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
    }
    return wideToUtf8(wide);
}

std::string fromUtf8ToCodePage(std::string_view text, int encoding) {
    const std::u16string wide = toWide(text);
    if (encoding != kCodePageWindows1252) {
        return wideToUtf8(wide);
    }
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
            ++i; // one character outside the page: one '?'
            out.push_back('?');
            continue;
        }
        out.push_back(windows1252Byte(unit));
    }
    return out;
}

} // namespace OV::GP

#include "OV/GP/StringUtils.h"

#include "platform/locale/CaseMapping.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace OV::GP {

namespace {

constexpr const char* kInvalidUtf8Message =
    "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character";

// One decoded code point and the number of code units it took; a length of 0 marks malformed input.
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;
};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one well-formed UTF-8 sequence at position (Unicode table 3-7: no overlong forms, no surrogates,
// nothing above U+10FFFF).
Decoded decodeUtf8(std::string_view text, size_t position) {
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[position + i]); };
    const size_t available = text.size() - position;
    const unsigned char lead = byteAt(0);
    if (lead < 0x80)
        return {lead, 1};

    size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0;
        else if (lead == 0xED)
            secondMax = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F;
    } else {
        return {};
    }
    if (available < length || byteAt(1) < secondMin || byteAt(1) > secondMax)
        return {};
    char32_t codePoint = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(byteAt(i)))
            return {};
        codePoint = (codePoint << 6) | (byteAt(i) & 0x3F);
    }
    return {codePoint, length};
}

// Decodes one code point at position, or throws std::out_of_range on malformed input.
Decoded decodeUtf8OrThrow(std::string_view text, size_t position) {
    const Decoded decoded = decodeUtf8(text, position);
    if (decoded.length == 0)
        throw std::out_of_range(kInvalidUtf8Message);
    return decoded;
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Decodes one code point of UTF-16 at position; a length of 0 marks an unpaired surrogate (which is one unit).
Decoded decodeUtf16(std::u16string_view text, size_t position) {
    const char16_t unit = text[position];
    if (isHighSurrogate(unit)) {
        if (position + 1 < text.size() && isLowSurrogate(text[position + 1]))
            return {0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[position + 1]) - 0xDC00), 2};
        return {};
    }
    if (isLowSurrogate(unit))
        return {};
    return {unit, 1};
}

void appendUtf8(std::string& target, char32_t codePoint) {
    if (codePoint < 0x80) {
        target += char(codePoint);
    } else if (codePoint < 0x800) {
        target += char(0xC0 | (codePoint >> 6));
        target += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        target += char(0xE0 | (codePoint >> 12));
        target += char(0x80 | ((codePoint >> 6) & 0x3F));
        target += char(0x80 | (codePoint & 0x3F));
    } else {
        target += char(0xF0 | (codePoint >> 18));
        target += char(0x80 | ((codePoint >> 12) & 0x3F));
        target += char(0x80 | ((codePoint >> 6) & 0x3F));
        target += char(0x80 | (codePoint & 0x3F));
    }
}

size_t utf8Length(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

void appendUtf16(std::u16string& target, char32_t codePoint) {
    if (codePoint < 0x10000) {
        target += char16_t(codePoint);
    } else {
        target += char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
        target += char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
}

enum class Malformed { Skip, Throw };

void appendUtf16AsUtf8(std::string& target, std::u16string_view text, Malformed onMalformed) {
    target.reserve(target.size() + text.size());
    for (size_t position = 0; position < text.size();) {
        const Decoded decoded = decodeUtf16(text, position);
        if (decoded.length == 0) {
            if (onMalformed == Malformed::Throw)
                throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence),
                                        "boost::filesystem::path codecvt to string");
            ++position;
            continue;
        }
        appendUtf8(target, decoded.codePoint);
        position += decoded.length;
    }
}

std::u16string utf8ToUtf16(std::string_view text, Malformed onMalformed) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const Decoded decoded = decodeUtf8(text, position);
        if (decoded.length == 0) {
            if (onMalformed == Malformed::Throw)
                throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence),
                                        "boost::filesystem::path codecvt to wstring");
            ++position;
            continue;
        }
        appendUtf16(result, decoded.codePoint);
        position += decoded.length;
    }
    return result;
}

size_t terminatedLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// Upper-cases one code point the way every case-insensitive operation here does.
char32_t upperCase(char32_t codePoint) {
    return Platform::upperCaseSimple(codePoint);
}

bool isAsciiByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 127;
}

} // namespace

std::string wideToUtf8(const char16_t* text) {
    return text == nullptr ? std::string() : wideToUtf8(std::u16string_view(text, terminatedLength(text)));
}

std::string wideToUtf8(const char16_t* text, size_t unitCount) {
    return text == nullptr ? std::string() : wideToUtf8(std::u16string_view(text, unitCount));
}

std::string wideToUtf8(std::u16string_view text) {
    std::string result;
    appendUtf16AsUtf8(result, text, Malformed::Skip);
    return result;
}

std::u16string toWide(std::string_view text) {
    return utf8ToUtf16(text, Malformed::Skip);
}

std::u16string toWide(const char* text) {
    return text == nullptr ? std::u16string() : toWide(std::string_view(text));
}

size_t wholeUtf8PrefixLength(std::string_view text, size_t maxBytes) {
    size_t length = std::min(text.size(), maxBytes);
    const auto continues = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    if (length < text.size()) {
        while (length > 0 && continues(length)) {
            --length;
        }
    }
    return length;
}

std::string repairUtf8(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const Decoded decoded = decodeUtf8(text, position);
        if (decoded.length == 0) {
            ++position;
            continue;
        }
        repaired.append(text.substr(position, decoded.length));
        position += decoded.length;
    }
    return repaired;
}

std::string toUtf8(std::u16string_view text) {
    std::string result;
    appendUtf16AsUtf8(result, text, Malformed::Throw);
    return result;
}

std::u16string toUtf16(std::string_view text) {
    return utf8ToUtf16(text, Malformed::Throw);
}

void appendWide(std::string& target, const char16_t* text, size_t unitCount) {
    if (text == nullptr || unitCount == 0)
        return;
    if (unitCount == kAllUnits)
        unitCount = terminatedLength(text);
    appendUtf16AsUtf8(target, std::u16string_view(text, unitCount), Malformed::Skip);
}

void appendDecimal(std::string& target, int32_t value, int minDigits) {
    // In 64 bits so that the magnitude of INT32_MIN is representable.
    const int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    if (wide < 0)
        target += '-';
    if (minDigits > int(digits.size()))
        target.append(size_t(minDigits) - digits.size(), '0');
    target += digits;
}

std::string asciiOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isAsciiByte) ? std::string(text) : std::string();
}

std::string asciiOnly(const std::string& text) {
    return asciiOnly(std::string_view(text));
}

bool isAscii(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiByte);
}

void makeUpperCase(std::string& text) {
    // Validate first, so that malformed input leaves the text as it was.
    for (size_t position = 0; position < text.size();)
        position += decodeUtf8OrThrow(text, position).length;

    for (size_t position = 0; position < text.size();) {
        const Decoded decoded = decodeUtf8(text, position);
        const char32_t upper = upperCase(decoded.codePoint);
        if (utf8Length(upper) != decoded.length) {
            // The text changes length from here on: rebuild the rest.
            std::string result(text, 0, position);
            result.reserve(text.size() + 8);
            for (size_t rest = position; rest < text.size();) {
                const Decoded next = decodeUtf8(text, rest);
                appendUtf8(result, upperCase(next.codePoint));
                rest += next.length;
            }
            text = std::move(result);
            return;
        }
        if (upper != decoded.codePoint) {
            std::string encoded;
            appendUtf8(encoded, upper);
            text.replace(position, encoded.size(), encoded);
        }
        position += decoded.length;
    }
}

size_t compareUtf8(std::string_view text, std::string_view pattern, size_t start, bool caseSensitive) {
    size_t textPosition = start;
    size_t patternPosition = 0;
    while (textPosition < text.size() && patternPosition < pattern.size()) {
        const Decoded fromText = decodeUtf8OrThrow(text, textPosition);
        const Decoded fromPattern = decodeUtf8OrThrow(pattern, patternPosition);
        const bool same = caseSensitive ? fromText.codePoint == fromPattern.codePoint
                                        : upperCase(fromText.codePoint) == upperCase(fromPattern.codePoint);
        if (!same)
            break;
        textPosition += fromText.length;
        patternPosition += fromPattern.length;
    }
    return textPosition > start ? textPosition - start : 0;
}

size_t findNoCase(std::string_view text, std::string_view pattern, size_t start) {
    if (start > text.size())
        return std::string::npos;

    std::vector<char32_t> wanted;
    for (size_t position = 0; position < pattern.size();) {
        const Decoded decoded = decodeUtf8OrThrow(pattern, position);
        wanted.push_back(upperCase(decoded.codePoint));
        position += decoded.length;
    }

    // Tries each code point of the text as the start of a match; decoding goes only as far as the comparisons.
    for (size_t candidate = start;;) {
        size_t position = candidate;
        size_t matched = 0;
        while (matched < wanted.size() && position < text.size()) {
            const Decoded decoded = decodeUtf8OrThrow(text, position);
            if (upperCase(decoded.codePoint) != wanted[matched])
                break;
            position += decoded.length;
            ++matched;
        }
        if (matched == wanted.size())
            return candidate;
        if (candidate >= text.size())
            return std::string::npos;
        candidate += decodeUtf8OrThrow(text, candidate).length;
    }
}

void dropFront(std::string& text, size_t n) {
    text.erase(0, std::min(n, text.size()));
}

void dropBack(std::string& text, size_t n) {
    text.erase(text.size() - std::min(n, text.size()));
}

void replaceAt(std::string& text, size_t position, size_t count, std::string_view replacement) {
    if (position >= text.size())
        return;
    text.replace(position, std::min(count, text.size() - position), replacement);
}

void removeAll(std::string& text, char character, size_t start, size_t count) {
    if (start >= text.size())
        return;
    const size_t end = start + std::min(count, text.size() - start);
    const auto first = text.begin() + std::ptrdiff_t(start);
    const auto last = text.begin() + std::ptrdiff_t(end);
    text.erase(std::remove(first, last, character), last);
}

} // namespace OV::GP

#include "ScalarText.h"

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The digits as a number, or nothing when there are none, when anything else stands among them or when the number
// passes max.
std::optional<uint64_t> digitsValue(std::string_view digits, uint64_t max) {
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = uint64_t(c - '0');
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<uint64_t> parseUnsigned(std::string_view text, uint64_t max) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return digitsValue(text, max);
}

std::optional<int64_t> parseSigned(std::string_view text, int64_t min, int64_t max) {
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    // The magnitude of min is at most 2^63, which fits the unsigned range.
    const uint64_t limit = negative ? uint64_t(0) - uint64_t(min) : uint64_t(max);
    if ((negative && min >= 0) || (!negative && max < 0))
        return std::nullopt;
    const auto magnitude = digitsValue(text, limit);
    if (!magnitude)
        return std::nullopt;
    if (!negative)
        return int64_t(*magnitude);
    return *magnitude == 0 ? 0 : -int64_t(*magnitude - 1) - 1;
}

std::optional<bool> parseBool(std::string_view text) {
    text = trimmed(text);
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail

/*
 * Converts bytes to padded base64 text and back, moving data in 24-bit groups of three bytes or
 * four 6-bit digits. Encoding takes any bytes, while decoding is strict: a wrong length, a foreign
 * character, misplaced padding or leftover bits give no value, so each byte sequence has exactly
 * one accepted text.
 */
#include "OV/GP/Digest.h"

namespace OV::GP {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 character, or -1.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64Encode(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A null pointer encodes as the empty text, whatever size says.
    if (bytes == nullptr)
        size = 0;
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const size_t rest = size - i;
    if (rest > 0) {
        // One or two bytes remain: the single byte 0x4D makes the group 0x4D0000, whose digits 19
        // and 16 give "TQ==".
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    // A non-empty text has at least four characters here, so looking at the one before the last
    // stays inside it.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const size_t digits = last ? 4 - padding : 4;
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            // Padding counts as 0 only at the end of the last group; an "=" elsewhere reaches
            // sextet and fails, so "A===" is refused.
            const int value = j < digits ? sextet(text[i + j]) : 0;
            if (value < 0)
                return std::nullopt;
            group = (group << 6) | uint32_t(value);
        }
        // Canonical form only: the bits below the last whole byte must be zero.
        if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0))
            return std::nullopt;
        bytes.push_back(uint8_t(group >> 16));
        if (digits > 2)
            bytes.push_back(uint8_t(group >> 8));
        if (digits > 3)
            bytes.push_back(uint8_t(group));
    }
    return bytes;
}

} // namespace OV::GP

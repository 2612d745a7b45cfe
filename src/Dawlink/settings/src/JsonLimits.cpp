/*
 * Bounds and checks a JSON text byte by byte before a parser gets it. The stream is read in blocks
 * up to a size limit; the text is then scanned once for nesting depth and once for its UTF-8 form.
 * None of the functions keeps state between calls.
 */
#include "JsonLimits.h"

#include <cstdint>
#include <istream>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

bool fitsJsonLimits(std::string_view text, std::size_t maxBytes, std::size_t maxDepth) {
    if (text.size() > maxBytes)
        return false;
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The byte after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            // Counts the bracket before comparing: with maxDepth 1, "[1]" passes and "[[1]]" fails
            // at its second bracket.
            if (++depth > maxDepth)
                return false;
            break;
        case '}':
        case ']':
            // A surplus closing bracket must not take the unsigned depth below zero, where it
            // would wrap to a huge value. Matching brackets is left to the parser.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

bool isWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = uint8_t(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in (RFC 3629, table 3-7 of Unicode).
        std::size_t length = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrowed bounds shut out over-long forms after E0 and F0, surrogates after ED,
            // and values above U+10FFFF after F4. ED A0 80, for instance, fails since A0 is above
            // 9F.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Must come before the reads below, which index past the lead byte.
        if (text.size() - i < length)
            return false;
        const auto second = uint8_t(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = uint8_t(text[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> readAllLimited(std::istream& stream, std::size_t maxBytes) {
    std::string text;
    char block[16384];
    // The last, shorter block makes read fail, yet gcount still tells how many bytes arrived.
    while (stream.read(block, sizeof block) || stream.gcount() > 0) {
        text.append(block, std::size_t(stream.gcount()));
        if (text.size() > maxBytes)
            return std::nullopt;
    }
    if (stream.bad())
        return std::nullopt;
    return text;
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail

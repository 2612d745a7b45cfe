/*
 * Hands out the recorded lines and renders text and bytes as printable ASCII, so that control
 * bytes cannot break a line.
 */
#include "remotehost/Transcript.h"

#include <cstdio>

namespace OV::RemoteHost {

std::vector<std::string> Transcript::linesFrom(size_t first) const {
    // A start at or past the end gives no lines; the iterator below would otherwise leave the
    // vector.
    if (first >= m_lines.size()) {
        return {};
    }
    return std::vector<std::string>(m_lines.begin() + std::ptrdiff_t(first), m_lines.end());
}

std::string Transcript::text() const {
    std::string all;
    for (const std::string& line : m_lines) {
        all += line;
        all += '\n';
    }
    return all;
}

std::string quotedText(const char* text) {
    // Null gives the bare word null, while the text "null" keeps its quotes.
    return text != nullptr ? quotedText(std::string_view(text)) : std::string("null");
}

std::string quotedText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // As a signed char E9 would be negative and print as FFFFFFE9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[5];
            std::snprintf(escape, sizeof(escape), "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string hexBytes(const uint8_t* bytes, size_t count) {
    std::string out;
    // Two digits and a space for each byte: F0 01 takes five characters of the six reserved.
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), i == 0 ? "%02X" : " %02X", bytes[i]);
        out += hex;
    }
    return out;
}

} // namespace OV::RemoteHost

/*
 * Converts between the window layer's clipboard blocks and the text and URI lists that other
 * programs exchange. Text passes through code points in both directions: decodeUtf8 feeds the
 * UTF-16 writer, and utf8FromUnits turns units back into UTF-8 with surrogate pairs joined. File
 * lists reuse the text conversion for each name, while URI lists work on the bytes of the path and
 * percent-encode them. The functions keep no state between calls, and malformed input yields
 * replacement characters, a shorter list or nullopt.
 */
#include "platform/window/ClipboardTargets.h"

#include <cstring>

namespace OV::Platform {
namespace {

constexpr size_t kFileListHeaderSize = 20;
constexpr size_t kFirstNameOffset = 0;
constexpr size_t kWideFlagOffset = 16;
constexpr char32_t kReplacement = 0xFFFD;

// Reads four bytes, lowest first, without a bounds check, so the caller must know that at + 4 lies
// within the block. Each byte is widened before its shift, since a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t readU32(const std::vector<uint8_t>& block, size_t at) {
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
}

// The thresholds are the largest values that 7, 11 and 16 payload bits can hold. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUnit(std::vector<uint8_t>& out, uint16_t unit) {
    out.push_back(uint8_t(unit & 0xFF));
    out.push_back(uint8_t(unit >> 8));
}

void appendUtf16(std::vector<uint8_t>& out, char32_t c) {
    if (c >= 0x10000) {
        // Taking off 0x10000 leaves 20 bits, split ten and ten over the pair. U+1F600 leaves
        // 0xF600 and gives the units D83D DE00.
        c -= 0x10000;
        appendUnit(out, uint16_t(0xD800 | (c >> 10)));
        appendUnit(out, uint16_t(0xDC00 | (c & 0x3FF)));
    } else {
        appendUnit(out, uint16_t(c));
    }
}

// The code points of UTF-8 text, invalid sequences as U+FFFD.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string result;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = uint8_t(text[i]);
        // The lead byte's high bits give the length. A stray continuation byte (80 to BF) or a
        // lead of F8 and above gives 0 and is replaced below.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            result += kReplacement;
            // Only one byte is passed over after an error, so a good character right behind a
            // broken one survives: E2 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Indexed by length: the smallest code point that needs so many bytes. It rejects overlong
        // forms such as C0 80, which would otherwise decode to NUL.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            result += kReplacement;
            ++i;
            continue;
        }
        result += c;
        i += length;
    }
    return result;
}

// UTF-16 units to UTF-8, unpaired surrogates as U+FFFD.
std::string utf8FromUnits(const std::vector<uint16_t>& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// The slash counts as unreserved here so that path separators stay readable in the URI.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The path of one file URI; nullopt for anything else.
std::optional<std::string> pathOfFileUri(const std::string& uri) {
    static const std::string kScheme = "file:";
    if (uri.size() <= kScheme.size() || uri.compare(0, kScheme.size(), kScheme) != 0) {
        return std::nullopt;
    }
    std::string rest = uri.substr(kScheme.size());
    // With "//" a host follows up to the next slash. In "//localhost/p" that slash is at 11, the
    // host is the nine characters from 2, and rest becomes "/p".
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        const std::string host = rest.substr(2, slash - 2);
        if (!host.empty() && host != "localhost") {
            return std::nullopt;
        }
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') {
        return std::nullopt;
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both hex digits must lie within the text, so a trailing "%4" fails the whole URI.
        if (i + 2 >= rest.size()) {
            return std::nullopt;
        }
        const int high = hexValue(rest[i + 1]);
        const int low = hexValue(rest[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

} // namespace

std::string utf8FromTextBlock(const std::vector<uint8_t>& block) {
    std::vector<uint16_t> units;
    for (size_t at = 0; at + 1 < block.size(); at += 2) {
        const uint16_t unit = uint16_t(block[at] | block[at + 1] << 8);
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    return utf8FromUnits(units);
}

std::vector<uint8_t> textBlockFromUtf8(const std::string& text) {
    std::vector<uint8_t> block;
    for (const char32_t c : decodeUtf8(text)) {
        appendUtf16(block, c);
    }
    appendUnit(block, 0);
    return block;
}

std::optional<std::vector<std::string>> pathsFromFileListBlock(const std::vector<uint8_t>& block) {
    if (block.size() < kFileListHeaderSize) {
        return std::nullopt;
    }
    const uint64_t first = readU32(block, kFirstNameOffset);
    // Any nonzero flag value means 16-bit names.
    const bool wide = readU32(block, kWideFlagOffset) != 0;
    std::vector<std::string> paths;
    size_t at = first;
    // An offset at or past the end skips the loop and gives an empty list, not nullopt.
    while (at < block.size()) {
        if (wide) {
            std::vector<uint16_t> units;
            bool ended = false;
            for (; at + 1 < block.size(); at += 2) {
                const uint16_t unit = uint16_t(block[at] | block[at + 1] << 8);
                if (unit == 0) {
                    ended = true;
                    at += 2;
                    break;
                }
                units.push_back(unit);
            }
            // A name without its NUL is dropped, while the names before it are kept. An empty name
            // is the regular end of the list.
            if (!ended || units.empty()) {
                break;
            }
            paths.push_back(utf8FromUnits(units));
        } else {
            const auto* start = block.data() + at;
            // The search is limited to the bytes left, so a missing NUL shows up as nullptr.
            const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, block.size() - at));
            if (end == nullptr || end == start) {
                break;
            }
            std::string name(reinterpret_cast<const char*>(start), size_t(end - start));
            std::string clean;
            // Decoding and encoding again makes the result valid UTF-8 whatever bytes the name
            // held.
            for (const char32_t c : decodeUtf8(name)) {
                appendUtf8(clean, c);
            }
            paths.push_back(std::move(clean));
            at += size_t(end - start) + 1;
        }
    }
    return paths;
}

std::vector<uint8_t> fileListBlockFromPaths(const std::vector<std::string>& paths) {
    std::vector<uint8_t> block(kFileListHeaderSize, 0);
    // The offset is little-endian and 20 fits in its lowest byte; the other three stay zero from
    // the fill above.
    block[kFirstNameOffset] = uint8_t(kFileListHeaderSize);
    block[kWideFlagOffset] = 1;
    for (const std::string& path : paths) {
        if (path.empty()) {
            continue; // an empty name would end the list
        }
        const std::vector<uint8_t> name = textBlockFromUtf8(path);
        block.insert(block.end(), name.begin(), name.end());
    }
    // The closing empty name. The single path "/a" makes 20 + 6 + 2 = 28 bytes, and no paths make
    // 22.
    appendUnit(block, 0);
    return block;
}

std::string uriListFromPaths(const std::vector<std::string>& paths) {
    static const char* kHex = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        if (path.empty() || path[0] != '/') {
            continue;
        }
        list += "file://";
        for (const char c : path) {
            // As a signed char, a byte from 0x80 up could be negative and index kHex out of range.
            // A byte of 0xC3 comes out as "%C3".
            const auto byte = static_cast<unsigned char>(c);
            if (isUnreserved(byte)) {
                list += c;
            } else {
                list += '%';
                list += kHex[byte >> 4];
                list += kHex[byte & 0xF];
            }
        }
        list += "\r\n";
    }
    return list;
}

std::vector<std::string> pathsFromUriList(const std::string& list) {
    std::vector<std::string> paths;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string line = list.substr(at, end - at);
        // For a last line without a newline this lands past the end and stops the loop.
        at = end + 1;
        // Lines are split at LF alone, so the CR of a CRLF ending goes here, along with trailing
        // spaces and NULs.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0')) {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (auto path = pathOfFileUri(line)) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

} // namespace OV::Platform

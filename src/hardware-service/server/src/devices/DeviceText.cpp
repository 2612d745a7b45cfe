/*
 * Converts the UTF-16 text of devices to UTF-8 and lower-cases paths, working on plain bytes
 * without any locale.
 */
#include "devices/DeviceText.h"

namespace OV::QHL2 {

namespace {

// The code point's size selects one to four bytes, the lead byte taking the top bits and each
// following byte six more: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& text, uint32_t cp) {
    if (cp < 0x80) {
        text.push_back(char(cp));
    } else if (cp < 0x800) {
        text.push_back(char(0xC0 | (cp >> 6)));
        text.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        text.push_back(char(0xE0 | (cp >> 12)));
        text.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        text.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        text.push_back(char(0xF0 | (cp >> 18)));
        text.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        text.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        text.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::string utf16LEToUtf8(std::span<const uint8_t> bytes) {
    std::string text;
    // An odd last byte is ignored.
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = uint32_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0) {
            break;
        }
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 < units) {
                const uint32_t low = uint32_t(bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
                if (low >= 0xDC00 && low < 0xE000) {
                    // Each half of the pair gives ten bits: D83D DE00 becomes 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600. The extra increment then steps over the low half.
                    appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                }
            }
            continue; // an unpaired high surrogate is skipped
        }
        if (unit >= 0xDC00 && unit < 0xE000) {
            continue; // an unpaired low surrogate is skipped
        }
        appendUtf8(text, unit);
    }
    return text;
}

std::string lowerCasePath(std::string_view path) {
    std::string lowered(path);
    for (char& c : lowered) {
        // Bytes outside A to Z stay as they are, so UTF-8 sequences survive.
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return lowered;
}

} // namespace OV::QHL2

// Strict code-point steps over UTF-8 text.

#include "Utf8Steps.h"

#include <algorithm>
#include <stdexcept>

namespace OV::QWL::DETAIL {

namespace {

// Walks UTF-8 text by whole code points, forward, backward and when counting. sequenceLengthAt is
// the one decoder: stepCodePoints and codePointsBetween both move by the length it returns, so an
// invalid sequence on their way throws. utf8SnapBack looks at continuation bits alone and
// validates nothing. All positions are byte offsets into the view.
bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

void throwInvalidUtf8() {
    throw std::out_of_range("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
}

std::size_t sequenceLengthAt(std::string_view text, std::size_t position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t codePoint = 0;
    // C0 and C1 could start only overlong two-byte forms, and F5 upward would exceed U+10FFFF, so
    // neither range gets a length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        throwInvalidUtf8();
    }
    // With position below text.size() the subtraction cannot wrap, and the test keeps the loop
    // below from reading past the end.
    if (text.size() - position < length)
        throwInvalidUtf8();
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        if (!isContinuationByte(byte))
            throwInvalidUtf8();
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // E0 9F BF decodes to 0x7FF, which fits in two bytes and is refused here; ED A0 80 gives
    // 0xD800, a surrogate, refused next.
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    if (overlong || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        throwInvalidUtf8();
    return length;
}

std::size_t utf8SnapBack(std::string_view text, std::int64_t offset) {
    auto position = std::size_t(std::clamp<std::int64_t>(offset, 0, std::int64_t(text.size())));
    // In 61 C3 A9, offset 2 falls on A9 and moves back to 1, while offset 3, the end, stays.
    while (position > 0 && position < text.size() && isContinuationByte(static_cast<unsigned char>(text[position])))
        --position;
    return position;
}

std::size_t stepCodePoints(std::string_view text, std::size_t position, std::int64_t count) {
    position = std::min(position, text.size());
    for (; count > 0 && position < text.size(); --count)
        position += sequenceLengthAt(text, position);
    for (; count < 0 && position > 0; ++count) {
        std::size_t start = position - 1;
        while (start > 0 && isContinuationByte(static_cast<unsigned char>(text[start])))
            --start;
        // The sequence found must end exactly at position. In 41 80, stepping back from 2 reaches
        // 41, whose length 1 ends at 1, so the stray 80 throws.
        if (start + sequenceLengthAt(text, start) != position)
            throwInvalidUtf8();
        position = start;
    }
    return position;
}

std::size_t codePointsBetween(std::string_view text, std::size_t start, std::size_t end) {
    std::size_t count = 0;
    end = std::min(end, text.size());
    for (std::size_t position = start; position < end; ++count)
        position += sequenceLengthAt(text, position);
    return count;
}

} // namespace OV::QWL::DETAIL

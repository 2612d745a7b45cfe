/*
 * Walks UTF-8 text one character at a time. next joins a base with the combining marks after it,
 * utf8Decode takes single code points, and both advance the same position. A zero character, an
 * undecodable byte and the end of the text give 0 or less and leave the position where it is, so
 * repeated calls report the same.
 */
#include "OV/UIA/TextCursor.h"

#include <utf8proc.h>

#include <cstring>

namespace OV::UIA {

namespace {

bool isCombiningDiacriticalMark(std::int32_t codePoint) {
    return codePoint >= 0x300 && codePoint <= 0x36F;
}

// The first byte of every encoded combining diacritical mark (U+0300 to U+036F) is 0xCC or 0xCD.
bool mayStartCombiningMark(unsigned char byte) {
    // The byte alone is not proof, since 0xCD also leads U+0370 to U+037F; next therefore decodes
    // the mark and checks its range.
    return byte == 0xCC || byte == 0xCD;
}

} // namespace

// The text is not copied and must outlive the cursor. Null reads as empty text.
TextCursor::TextCursor(const char* text)
    : m_text(reinterpret_cast<const unsigned char*>(text ? text : "")), m_length(text ? std::strlen(text) : 0) {}

TextCursor::TextCursor(const char* text, std::size_t length)
    : m_text(reinterpret_cast<const unsigned char*>(text ? text : "")), m_length(text ? length : 0) {}

std::int64_t TextCursor::decodeAt(std::size_t offset, std::int32_t& codePoint) const {
    if (offset >= m_length) {
        codePoint = -1;
        return 0;
    }
    if (m_text[offset] < 0x80) {
        codePoint = m_text[offset]; // ASCII reads as itself
        return 1;
    }
    const utf8proc_ssize_t read =
        utf8proc_iterate(m_text + offset, static_cast<utf8proc_ssize_t>(m_length - offset), &codePoint);
    return read;
}

std::int32_t TextCursor::endOfText(std::int32_t codePoint) {
    m_codePoints = {codePoint, 0, 0, 0};
    m_codePointCount = 0;
    m_characterLength = 0;
    // A positive code point from a failed read becomes -1, so callers need only test for values
    // above 0.
    return codePoint <= 0 ? codePoint : -1;
}

std::int32_t TextCursor::utf8Decode() {
    std::int32_t codePoint = -1;
    const std::int64_t read = decodeAt(m_position, codePoint);
    if (read <= 0 || codePoint <= 0)
        return endOfText(codePoint);
    m_codePoints = {codePoint, 0, 0, 0};
    m_codePointCount = 1;
    m_characterLength = static_cast<std::size_t>(read);
    m_position += m_characterLength;
    return codePoint;
}

std::int32_t TextCursor::next() {
    std::int32_t base = -1;
    const std::int64_t read = decodeAt(m_position, base);
    if (read <= 0 || base <= 0)
        return endOfText(base);

    std::array<std::int32_t, 4> sequence = {base, 0, 0, 0};
    std::size_t count = 1;
    std::size_t end = m_position + static_cast<std::size_t>(read);
    // At most three marks join the base; a fourth is returned as a character of its own by the
    // next call.
    while (count < sequence.size() && end < m_length && mayStartCombiningMark(m_text[end])) {
        std::int32_t mark = -1;
        const std::int64_t markLength = decodeAt(end, mark);
        if (markLength <= 0 || !isCombiningDiacriticalMark(mark))
            break;
        sequence[count++] = mark;
        end += static_cast<std::size_t>(markLength);
    }

    if (count > 1) {
        // The bytes 65 CC 81 hold e and U+0301, which compose to U+00E9: count becomes 1. If
        // normalizing fails, the uncomposed sequence stays and its base is returned.
        std::array<std::int32_t, 4> composed = sequence;
        const utf8proc_ssize_t composedCount =
            utf8proc_normalize_utf32(composed.data(), static_cast<utf8proc_ssize_t>(count),
                                     static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE));
        if (composedCount > 0) {
            // Only the first code point draws: marks that did not compose are dropped.
            sequence = {composed[0], 0, 0, 0};
            for (utf8proc_ssize_t i = 1; i < composedCount; ++i)
                sequence[static_cast<std::size_t>(i)] = composed[static_cast<std::size_t>(i)];
            count = static_cast<std::size_t>(composedCount);
        }
    }

    m_codePoints = sequence;
    m_codePointCount = count;
    // The length counts source bytes, including those of marks that are not drawn: 3 in the
    // example above.
    m_characterLength = end - m_position;
    m_position = end;
    return m_codePoints[0];
}

} // namespace OV::UIA

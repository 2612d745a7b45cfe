#pragma once

// The reading position that every text operation of the fonts uses. A character is a code point with up to three
// following combining diacritical marks (U+0300 to U+036F); in the composing step (the default) they are composed
// into one code point where Unicode has one, so that "e" followed by U+0301 reads as U+00E9. A code point of 0 or
// below (the end of the text, or invalid UTF-8) ends every text loop.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::UIA {

class TextCursor {
public:
    // A zero-terminated text; null reads as empty.
    explicit TextCursor(const char* text);
    // Length bytes of text; a character that does not end within them reads as invalid.
    TextCursor(const char* text, std::size_t length);

    // Composing step: reads the next character and answers the code point used for its glyph, 0 or below at the end
    // of the text or at invalid UTF-8 (the cursor then stays where it is).
    std::int32_t next();
    // Plain step: one code point, no composition.
    std::int32_t utf8Decode();

    // The code point used for the glyph.
    std::int32_t codePoint() const { return m_codePoints[0]; }
    // The code points of the current character after composition (codePointCount() of them).
    const std::array<std::int32_t, 4>& codePoints() const { return m_codePoints; }
    std::size_t codePointCount() const { return m_codePointCount; }
    // Byte offset after the current character, and the current character's length in bytes.
    std::size_t position() const { return m_position; }
    std::size_t characterLength() const { return m_characterLength; }
    // Byte offset of the current character.
    std::size_t characterStart() const { return m_position - m_characterLength; }

private:
    // Decodes the code point at offset; answers its length in bytes, 0 or below when there is none.
    std::int64_t decodeAt(std::size_t offset, std::int32_t& codePoint) const;
    std::int32_t endOfText(std::int32_t codePoint);

    const unsigned char* m_text;
    std::size_t m_length;
    std::size_t m_position = 0;
    std::size_t m_characterLength = 0;
    std::array<std::int32_t, 4> m_codePoints{};
    std::size_t m_codePointCount = 0;
};

} // namespace OV::UIA

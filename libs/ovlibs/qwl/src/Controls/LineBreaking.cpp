// Word wrapping. Each line's width is kept as a running sum over its characters, so a line costs one pass instead of
// one measure of every prefix; the sum follows the font's own reading, in which up to three combining marks
// (U+0300 to U+036F) join the code point before them into one character with one glyph.

#include "LineBreaking.h"

#include "OV/UIA/Font.h"
#include "OV/UIA/TextCursor.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace OV::QWL::DETAIL {

namespace {

constexpr char32_t kLineFeedCodePoint = 10;
// A base code point and up to three marks make one character.
constexpr int kMaxCodePointsPerCharacter = 4;

bool isBreakCharacter(char byte) {
    return byte == '\t' || byte == ' ' || byte == '-' || byte == '/' || byte == '\\';
}

bool isCombiningMark(char32_t codePoint) {
    return codePoint >= 0x300 && codePoint <= 0x36F;
}

struct Step {
    char32_t codePoint;
    std::size_t end;
};

// The code point at position, strictly decoded.
Step decodeAt(std::string_view text, std::size_t position) {
    UIA::TextCursor cursor(text.data() + position, text.size() - position);
    const std::int32_t codePoint = cursor.utf8Decode();
    if (codePoint <= 0)
        throw std::out_of_range("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    return {char32_t(codePoint), position + cursor.position()};
}

// The width in device pixels of the bytes from a line start up to the code point last added.
class LineWidth {
public:
    LineWidth(std::string_view text, const UIA::Font& font) : m_text(text), m_font(font) {}

    void restart() {
        m_before = 0;
        m_characterWidth = 0;
        m_codePointsInCharacter = 0;
    }

    std::int64_t add(char32_t codePoint, std::size_t start, std::size_t end) {
        if (m_codePointsInCharacter > 0 && m_codePointsInCharacter < kMaxCodePointsPerCharacter &&
            isCombiningMark(codePoint)) {
            // The mark may compose with the character: measure the character as the font reads it.
            ++m_codePointsInCharacter;
            m_characterWidth =
                m_font.textWidth(m_text.data() + m_characterStart, std::ptrdiff_t(end - m_characterStart));
        } else {
            m_before += m_characterWidth;
            m_characterStart = start;
            m_codePointsInCharacter = 1;
            m_characterWidth = m_font.glyphAdvance(codePoint);
        }
        return m_before + m_characterWidth;
    }

private:
    std::string_view m_text;
    const UIA::Font& m_font;
    std::int64_t m_before = 0;
    std::int64_t m_characterWidth = 0;
    std::size_t m_characterStart = 0;
    int m_codePointsInCharacter = 0;
};

class LineBreaker {
public:
    LineBreaker(std::string_view text, const UIA::Font* font, float scale, std::int32_t availableWidth)
        : m_text(text), m_scale(scale > 0.0f ? double(scale) : 1.0), m_available(availableWidth) {
        if (font != nullptr)
            m_width.emplace(text, *font);
    }

    std::vector<std::size_t> run() {
        m_starts.push_back(0);
        for (std::size_t position = 0; position < m_text.size();) {
            const Step step = decodeAt(m_text, position);
            if (step.codePoint == kLineFeedCodePoint) {
                beginLine(step.end);
            } else if (m_width && m_available < unitsOf(m_width->add(step.codePoint, position, step.end))) {
                // The current code point begins the next line, unless the line has a break opportunity: then the
                // line ends with it and the next begins behind it.
                const std::size_t next = m_lineStart == m_candidate ? position : m_candidate + 1;
                beginLine(next);
                remeasure(next, step.end);
            }
            if (isBreakOpportunityAt(m_text, position))
                m_candidate = position;
            position = step.end;
        }
        m_starts.push_back(m_text.size());
        return std::move(m_starts);
    }

private:
    void beginLine(std::size_t start) {
        m_starts.push_back(start);
        m_lineStart = start;
        m_candidate = start;
        if (m_width)
            m_width->restart();
    }

    // The new line's width up to end.
    void remeasure(std::size_t from, std::size_t end) {
        for (std::size_t position = from; position < end;) {
            const Step step = decodeAt(m_text, position);
            m_width->add(step.codePoint, position, step.end);
            position = step.end;
        }
    }

    std::int64_t unitsOf(std::int64_t pixels) const { return std::llround(double(pixels) / m_scale); }

    std::string_view m_text;
    double m_scale;
    std::int64_t m_available;
    std::optional<LineWidth> m_width;
    std::vector<std::size_t> m_starts;
    std::size_t m_lineStart = 0;
    std::size_t m_candidate = 0;
};

} // namespace

bool isBreakOpportunityAt(std::string_view text, std::size_t position) {
    return position + 1 < text.size() && isBreakCharacter(text[position]) && !isBreakCharacter(text[position + 1]);
}

std::vector<std::size_t> breakTextIntoLines(std::string_view text, const UIA::Font* font, float scale,
                                            std::int32_t availableWidth) {
    return LineBreaker(text, font, scale, availableWidth).run();
}

} // namespace OV::QWL::DETAIL

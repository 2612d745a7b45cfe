#include "OV/GP/TextTransform.h"

#include "PathSeparator.h"

#include "OV/GP/StringUtils.h"
#include "Utf8Steps.h"

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace OV::GP {

namespace {

using TextTransformDetail::isSeparator;

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void removeBytes(std::string& text, char byte, std::size_t from) {
    if (from >= text.size())
        return;
    text.erase(std::remove(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), byte), text.end());
}

void keepLettersAndDigits(std::string& text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !isLetterOrDigit(c); }), text.end());
}

void collapseRuns(std::string& text) {
    text.erase(std::unique(text.begin(), text.end()), text.end());
}

constexpr std::array<char, 5> kVowels = {'e', 'a', 'i', 'o', 'u'};

// One call of a transform: the text's width limit and the two callbacks.
class Shortener {
public:
    Shortener(std::int32_t width, const std::string& marker, const TextMeasure& measure, const TextFit& fit)
        : m_width(width), m_marker(marker), m_measure(measure), m_fit(fit) {}

    void clampWidthToZero() { m_width = std::max(m_width, 0); }

    std::int32_t measure(const std::string& text) const { return m_measure(text.c_str()); }
    bool fits(const std::string& text) const { return measure(text) <= m_width; }

    // Bytes of the text's beginning that fit into width, never more than the text has.
    std::size_t fit(const std::string& text, std::int32_t width) const {
        return std::min(m_fit(text.c_str(), width), text.size());
    }

    std::string cutEnd(const std::string& text) const;
    std::string cutStart(const std::string& text) const;
    std::string cutPath(const std::string& text) const;
    std::string squeeze(std::string text) const;
    std::string abbreviateWords(const std::string& text) const;
    std::string replaceThenAbbreviate(std::string text, const std::vector<TextReplacement>& replacements) const;
    std::string cutMiddle(const std::string& text) const;
    std::string balancedMiddle(const std::string& text) const;

private:
    // The marker's width, or 0 when the marker alone is wider than the limit.
    std::int32_t usableMarkerWidth() const {
        const std::int32_t markerWidth = measure(m_marker);
        return markerWidth > m_width ? 0 : markerWidth;
    }

    std::int32_t m_width;
    const std::string& m_marker;
    const TextMeasure& m_measure;
    const TextFit& m_fit;
};

std::string Shortener::cutEnd(const std::string& text) const {
    const std::int32_t markerWidth = usableMarkerWidth();
    std::size_t head = fit(text, clampToInt32(std::int64_t{m_width} - markerWidth));
    if (markerWidth == 0)
        return text.substr(0, head);

    bool steppedBack = false;
    while (head > 0 && !fits(text.substr(0, head) + m_marker)) {
        head = Utf8Steps::previous(text, head);
        steppedBack = true;
    }
    if (!steppedBack) {
        while (head < text.size()) {
            const std::size_t longer = Utf8Steps::next(text, head);
            if (!fits(text.substr(0, longer) + m_marker))
                break;
            head = longer;
        }
    }
    return text.substr(0, head) + m_marker;
}

std::string Shortener::cutStart(const std::string& text) const {
    const std::int64_t textWidth = measure(text);
    const std::int32_t markerWidth = usableMarkerWidth();
    const std::int64_t dropWidth = std::max<std::int64_t>(0, textWidth - markerWidth - m_width);
    std::size_t tail = fit(text, clampToInt32(dropWidth));
    if (markerWidth == 0)
        return text.substr(tail);

    while (tail < text.size() && !fits(m_marker + text.substr(tail)))
        tail = Utf8Steps::next(text, tail);
    return m_marker + text.substr(tail);
}

std::string Shortener::cutPath(const std::string& text) const {
    if (fits(text))
        return text;
    if (measure(m_marker) > m_width)
        return cutStart(text);

    const auto separatorBefore = [&text](std::size_t end, std::size_t after) -> std::size_t {
        // The last separator in (after, end), or std::string::npos.
        for (std::size_t i = end; i > after + 1;) {
            --i;
            if (isSeparator(text[i]))
                return i;
        }
        return std::string::npos;
    };
    const auto separatorAfter = [&text](std::size_t start, std::size_t before) -> std::size_t {
        // The first separator in (start, before), or std::string::npos.
        for (std::size_t i = start + 1; i < before; ++i) {
            if (isSeparator(text[i]))
                return i;
        }
        return std::string::npos;
    };

    std::size_t first = std::find_if(text.begin(), text.end(), isSeparator) - text.begin();
    if (first == text.size())
        return cutStart(text);
    std::size_t last = text.size();
    for (std::size_t i = text.size(); i > first;) {
        if (isSeparator(text[--i])) {
            last = i;
            break;
        }
    }
    if (last == text.size())
        return cutStart(text); // only one separator
    if (last == text.size() - 1) {
        // A trailing separator belongs to the last part.
        last = separatorBefore(last, first);
        if (last == std::string::npos)
            return cutStart(text);
    }

    const auto candidateOf = [&](std::size_t headEnd, std::size_t tailStart) {
        return text.substr(0, headEnd + 1) + m_marker + text.substr(tailStart);
    };
    std::string candidate = candidateOf(first, last);
    std::int64_t candidateWidth = measure(candidate);
    if (candidateWidth > m_width)
        return cutStart(text);

    // Widen while the candidate leaves more than 10 pixels free: alternately a part more of the tail and of the head.
    const std::int64_t nearlyFull = std::int64_t{m_width} - 10;
    bool tailTurn = true;
    while (candidateWidth < nearlyFull) {
        std::size_t nextFirst = first;
        std::size_t nextLast = last;
        if (tailTurn)
            nextLast = separatorBefore(last, first);
        else
            nextFirst = separatorAfter(first, last);
        if (nextLast == std::string::npos || nextFirst == std::string::npos)
            break; // the head and the tail meet
        std::string widened = candidateOf(nextFirst, nextLast);
        const std::int64_t widenedWidth = measure(widened);
        if (widenedWidth > m_width)
            break;
        first = nextFirst;
        last = nextLast;
        candidate = std::move(widened);
        candidateWidth = widenedWidth;
        tailTurn = !tailTurn;
    }
    return candidate;
}

std::string Shortener::squeeze(std::string text) const {
    removeBytes(text, ' ', 0);
    if (fits(text))
        return text;
    keepLettersAndDigits(text);
    if (fits(text))
        return text;
    collapseRuns(text);
    if (fits(text))
        return text;

    for (const std::string_view pair : {"ei", "ie", "ou", "ue"}) {
        for (std::size_t found = text.find(pair, 1); found != std::string::npos; found = text.find(pair, 1))
            text.erase(found, pair.size());
        if (fits(text))
            return text;
    }
    for (const char vowel : kVowels) {
        removeBytes(text, vowel, 1);
        if (fits(text))
            return text;
    }
    return text.substr(0, fit(text, m_width));
}

std::string Shortener::abbreviateWords(const std::string& text) const {
    std::vector<std::string> words;
    const boost::char_separator<char> blanks(" ");
    for (const std::string& token : boost::tokenizer<boost::char_separator<char>>(text, blanks))
        words.push_back(token);

    const auto joined = [&words] {
        std::string result;
        for (const std::string& word : words)
            result += word;
        return result;
    };

    for (std::string& word : words) {
        keepLettersAndDigits(word);
        if (!word.empty())
            word[0] = upperAscii(word[0]);
    }
    std::string result = joined();
    if (fits(result))
        return result;

    for (std::string& word : words)
        collapseRuns(word);
    result = joined();
    if (fits(result))
        return result;

    for (std::string& word : words) {
        for (const char vowel : kVowels)
            removeBytes(word, vowel, 1);
    }
    result = joined();
    if (fits(result))
        return result;

    for (std::size_t length = 5; length >= 2; --length) {
        for (std::string& word : words) {
            if (std::none_of(word.begin(), word.end(), isDigit) && word.size() > length)
                word.resize(length);
        }
        result = joined();
        if (fits(result))
            return result;
    }
    return result.substr(0, fit(result, m_width));
}

std::string Shortener::replaceThenAbbreviate(std::string text, const std::vector<TextReplacement>& replacements) const {
    for (const auto& [find, replacement] : replacements) {
        if (find.empty())
            continue; // an empty text would be found everywhere, without end
        for (std::size_t found = findNoCase(text, find, 0); found != std::string::npos;
             found = findNoCase(text, find, found + replacement.size())) {
            const std::size_t matched = compareUtf8(text, find, found, false);
            text.replace(found, matched, replacement);
            if (fits(text))
                return text;
        }
    }
    return abbreviateWords(text);
}

std::string Shortener::cutMiddle(const std::string& text) const {
    const std::int64_t textWidth = measure(text);
    const std::int64_t markerWidth = measure(m_marker);
    if (markerWidth > m_width)
        return cutEnd(text);

    const std::size_t head = fit(text, clampToInt32(std::max<std::int64_t>(0, (m_width - markerWidth) / 2)));
    std::size_t tail = fit(text, clampToInt32(std::max<std::int64_t>(0, textWidth - (markerWidth + m_width) / 2)));
    tail = std::max(tail, head); // the tail never repeats the head
    const std::string headAndMarker = text.substr(0, head) + m_marker;
    while (tail < text.size() && !fits(headAndMarker + text.substr(tail)))
        tail = Utf8Steps::next(text, tail);
    return headAndMarker + text.substr(tail);
}

std::string Shortener::balancedMiddle(const std::string& text) const {
    const std::vector<std::size_t> offsets = Utf8Steps::boundaries(text);
    const std::vector<std::size_t> markerOffsets = Utf8Steps::boundaries(m_marker);
    const std::size_t codePoints = offsets.size() - 1;
    const std::int64_t textWidth = measure(text);
    const std::int32_t half = std::max(1, m_width / 2);

    const auto codePointsBefore = [&offsets](std::size_t byte) {
        return static_cast<std::size_t>(std::upper_bound(offsets.begin(), offsets.end(), byte) - offsets.begin() - 1);
    };
    const std::size_t headFits = codePointsBefore(fit(text, half));
    const std::size_t tailStart = fit(text, clampToInt32(std::max<std::int64_t>(1, textWidth - half)));
    const std::size_t tailFits = codePoints - codePointsBefore(tailStart);

    std::size_t head = std::min(headFits, codePoints - std::min(codePoints, std::max<std::size_t>(tailFits, 4)));
    std::size_t tail = codePoints - head;
    std::size_t markerLength = markerOffsets.size() - 1;

    const auto assembled = [&] {
        return text.substr(0, offsets[head]) + m_marker.substr(0, markerOffsets[markerLength]) +
               text.substr(offsets[codePoints - tail]);
    };
    while (head + tail + markerLength >= 1) {
        if (fits(assembled()))
            break;
        const std::size_t kept = head + tail;
        if ((kept < 8 && markerLength >= 3) || (kept < 4 && markerLength >= 2) || (kept < 3 && markerLength >= 1))
            --markerLength;
        else if (head >= tail || (head >= 1 && tail < 5))
            --head;
        else
            --tail;
    }

    std::string headText = text.substr(0, offsets[head]);
    std::string tailText = text.substr(offsets[codePoints - tail]);
    headText.erase(headText.find_last_not_of(' ') + 1);
    tailText.erase(0, std::min(tailText.find_first_not_of(' '), tailText.size()));
    return headText + m_marker.substr(0, markerOffsets[markerLength]) + tailText;
}

} // namespace

TextTransform::TextTransform(std::int32_t kind, std::string marker) : m_kind(kind), m_marker(std::move(marker)) {}

bool TextTransform::setKind(std::int32_t kind) {
    if (kind == m_kind)
        return false;
    m_kind = kind;
    return true;
}

std::string TextTransform::transform(const std::string& text, std::int32_t width, const TextMeasure& measure,
                                     const TextFit& fit) const {
    if (text.empty() || m_kind < kTextTransformCutEnd || m_kind > kTextTransformBalancedMiddle)
        return text;
    if (m_kind == kTextTransformSqueeze && width <= 0)
        return {};

    Shortener shortener(width, m_marker, measure, fit);
    if (m_kind == kTextTransformAbbreviateWords || m_kind == kTextTransformReplaceAbbreviate ||
        m_kind == kTextTransformBalancedMiddle)
        shortener.clampWidthToZero();
    if (shortener.fits(text))
        return text;

    switch (m_kind) {
    case kTextTransformCutEnd:
        return shortener.cutEnd(text);
    case kTextTransformCutStart:
        return shortener.cutStart(text);
    case kTextTransformCutPath:
        return shortener.cutPath(text);
    case kTextTransformCutPathFolderNames:
        return shortener.cutPath(FolderLabelTable::knownFolders().replaceLeadingFolder(text));
    case kTextTransformSqueeze:
        return shortener.squeeze(text);
    case kTextTransformAbbreviateWords:
        return shortener.abbreviateWords(text);
    case kTextTransformReplaceAbbreviate:
        return shortener.replaceThenAbbreviate(text, m_replacements);
    case kTextTransformCutMiddle:
        return shortener.cutMiddle(text);
    case kTextTransformBalancedMiddle:
        return shortener.balancedMiddle(text);
    default:
        return text;
    }
}

} // namespace OV::GP

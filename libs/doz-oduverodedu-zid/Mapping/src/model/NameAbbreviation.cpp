/*
 * Shortens a name by splitting it into words and thinning those out in ever harsher passes.
 * Lower-case vowels go first, then upper-case ones, then whatever stands last, and each pass runs
 * only if the one before left too many characters. The character count is handed from pass to pass
 * by reference. The words are then joined without separators.
 */
#include "OV/QHL2/NameAbbreviation.h"

#include <algorithm>

namespace OV::QHL2 {

namespace {

enum class CharClass { Other, Lower, Upper };

const std::u16string& separators() {
    static const std::u16string set = u" :,.;(){}[]";
    return set;
}
const std::u16string& lowerVowels() {
    static const std::u16string set = u"aeiou";
    return set;
}
const std::u16string& upperVowels() {
    static const std::u16string set = u"AEIOU";
    return set;
}

bool isLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}
bool isUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

} // namespace

// Works from the longest word's last position to the front, and at each position from the last
// word to the first, so the ends of words suffer first. Every character kept is counted again,
// which leaves count exact for the next pass. "Filter Cutoff" has 12 letters; with maxLength 8 the
// excess is 4, and e, o, u and i go in that order, giving "FltrCtff". There must be at least one
// word, as words.size() - 1 would wrap.
void shortenWords(AbbreviationWords& words, size_t lastIndex, const std::u16string* removeSet, size_t& count,
                  size_t maxLength) {
    lastIndex = std::min(lastIndex, words.size() - 1);
    size_t excess = count > maxLength ? count - maxLength : 0;
    size_t longest = 0;
    for (size_t w = 0; w <= lastIndex; ++w)
        longest = std::max(longest, words[w].size());
    count = 0;
    for (size_t pos = longest; pos-- > 0;) {
        for (size_t w = lastIndex + 1; w-- > 0;) {
            std::u16string& word = words[w];
            if (word.size() <= pos)
                continue;
            // Once the excess is used up, the walk goes on only to finish the count.
            if (pos == 0 || excess == 0) {
                ++count; // the first character of a word is never removed
                continue;
            }
            if (removeSet == nullptr) {
                word.erase(pos, 1);
                --excess;
                continue;
            }
            const size_t found = removeSet->empty() ? std::u16string::npos : word.find_first_of(*removeSet, pos);
            if (found == std::u16string::npos) {
                ++count;
                continue;
            }
            word.erase(found, 1);
            --excess;
        }
    }
}

void abbreviateName(std::u16string& text, size_t maxLength) {
    AbbreviationWords words;
    size_t current = 0;
    size_t count = 0;
    CharClass previous = CharClass::Other;

    // Moves on to the next word unless the current one is empty; false when all words are used.
    auto wordBreak = [&] {
        // With the last word in use, a further break ends the reading, and the rest of the name is
        // dropped.
        if (current == kMaxAbbreviationWords - 1)
            return false;
        if (!words[current].empty())
            ++current;
        return true;
    };

    for (const char16_t c : text) {
        if (separators().find(c) != std::u16string::npos) {
            if (!wordBreak())
                break;
            // Without this, a capital after a separator would ask for a second break, which fails
            // when the last word has just been opened and would leave it empty.
            previous = CharClass::Other;
            continue;
        }
        // "LowCut" splits before the C, while "EQGain" and "Osc2Mix" stay whole, since no capital
        // there follows a lower-case letter.
        if (isUpper(c) && previous == CharClass::Lower && !wordBreak())
            break;
        words[current].push_back(c);
        ++count;
        previous = isLower(c) ? CharClass::Lower : isUpper(c) ? CharClass::Upper : CharClass::Other;
    }

    if (count > maxLength)
        shortenWords(words, current, &lowerVowels(), count, maxLength);
    if (count > maxLength)
        shortenWords(words, current, &upperVowels(), count, maxLength);
    if (count > maxLength)
        shortenWords(words, current, nullptr, count, maxLength);

    std::u16string joined;
    for (size_t w = 0; w <= current; ++w)
        joined += words[w];
    // Needed when there are more words than maxLength, as each word keeps its first character.
    if (joined.size() > maxLength)
        joined.resize(maxLength);
    text = std::move(joined);
}

} // namespace OV::QHL2

/*
 * Reads integers, hex values and reals out of a byte range that needs no terminating zero, so each
 * look at a byte comes after a test against the end. The readers work on a copy of the position
 * and store value and position together just before answering true, so a caller can try another
 * reading at the same place after a failure. The unsigned decimal and hex readers share one
 * template, and the real reader uses the signed one to find the end of its exponent. Reals are
 * rebuilt as a string and converted by the C library.
 */
#include "StyleNumbers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <locale.h>
#include <stdlib.h>

namespace OV::QWL::StyleNumbers {

namespace {

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Answers -1 for a byte that is no hex digit, which readUnsigned takes as the end of the number.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The word at the position in any letter case (the word is given in lower case).
bool startsWithWordAnyCase(const char* position, const char* end, const char* word) {
    const std::size_t length = std::strlen(word);
    // The length is tested first so that the loop stays inside the range: with two bytes left,
    // "nan" fails without a read past the end.
    if (static_cast<std::size_t>(end - position) < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = position[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != word[i])
            return false;
    }
    return true;
}

// Unsigned digits of a radix into a 32-bit value; false when there is none or the value does not fit.
template <int Radix> bool readUnsigned(const char*& position, const char* end, std::uint32_t& value) {
    const char* p = position;
    // Sixty-four bits leave room for one step past the limit: 4294967295 times the radix plus a
    // digit still fits, and the test after each digit stops the value there. Leading zeros add
    // nothing, so they cannot make a number too large.
    std::uint64_t accumulated = 0;
    while (p < end) {
        const int digit = Radix == 16 ? hexDigitValue(*p) : (isDecimalDigit(*p) ? *p - '0' : -1);
        if (digit < 0)
            break;
        accumulated = accumulated * Radix + static_cast<std::uint64_t>(digit);
        if (accumulated > std::numeric_limits<std::uint32_t>::max())
            return false;
        ++p;
    }
    if (p == position)
        return false;
    value = static_cast<std::uint32_t>(accumulated);
    position = p;
    return true;
}

const char* skipDecimalDigits(const char* p, const char* end) {
    while (p < end && isDecimalDigit(*p))
        ++p;
    return p;
}

} // namespace

bool readInt32(const char*& position, const char* end, std::int32_t& value) {
    const char* p = position;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    std::int64_t accumulated = 0;
    // The negative side reaches one further: "-2147483648" is read, "2147483648" is not. The
    // magnitude is built as a positive 64-bit number and gets its sign at the end.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    while (p < end && isDecimalDigit(*p)) {
        accumulated = accumulated * 10 + (*p - '0');
        if (accumulated > limit)
            return false;
        ++p;
    }
    if (p == digits)
        return false;
    value = static_cast<std::int32_t>(negative ? -accumulated : accumulated);
    position = p;
    return true;
}

bool readUint32(const char*& position, const char* end, std::uint32_t& value) {
    return readUnsigned<10>(position, end, value);
}

bool readHex32(const char*& position, const char* end, std::uint32_t& value) {
    return readUnsigned<16>(position, end, value);
}

bool readReal(const char*& position, const char* end, float& value) {
    const char* p = position;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* integerDigits = p;
    p = skipDecimalDigits(p, end);
    const bool gotDigits = p > integerDigits;

    // The words count only where no digit came first, so "1inf" reads as 1 and leaves "inf". An
    // unclosed "nan(" falls through to the point test below and fails there.
    if (!gotDigits) {
        if (startsWithWordAnyCase(p, end, "nan")) {
            const char* after = p + 3;
            bool isNan = true;
            if (after < end && *after == '(') {
                const char* close = static_cast<const char*>(std::memchr(after + 1, ')', end - after - 1));
                isNan = close != nullptr;
                after = isNan ? close + 1 : after;
            }
            if (isNan) {
                const float nan = std::numeric_limits<float>::quiet_NaN();
                value = negative ? -nan : nan;
                position = after;
                return true;
            }
        } else if (startsWithWordAnyCase(p, end, "inf")) {
            const char* after = p + 3;
            if (startsWithWordAnyCase(after, end, "inity"))
                after += 5;
            const float infinity = std::numeric_limits<float>::infinity();
            value = negative ? -infinity : infinity;
            position = after;
            return true;
        }
    }

    if (p < end && *p == '.') {
        const char* fraction = p + 1;
        const char* afterFraction = skipDecimalDigits(fraction, end);
        if (afterFraction == fraction && !gotDigits)
            return false;
        p = afterFraction;
    } else if (!gotDigits) {
        return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        // An exponent that is missing or does not fit 32 bits leaves the "e" out of the number.
        const char* exponent = p + 1;
        // The exponent's value is dropped, as the whole number is converted later; the call only
        // finds its end. In "2em" it fails, so the result is 2 and "em" stays unread.
        std::int32_t ignored = 0;
        if (readInt32(exponent, end, ignored))
            p = exponent;
    }

    // The digits from the first digit or point on; a point without digits before it reads as "0.".
    std::string text;
    text.reserve(static_cast<std::size_t>(p - integerDigits) + 2);
    if (negative)
        text.push_back('-');
    // For "-.5e3x" the text becomes "-0.5e3", the value -500, and the position ends on the "x".
    if (!gotDigits)
        text.push_back('0');
    text.append(integerDigits, p);
    // Read in the C locale whatever locale the program set; an overflow gives HUGE_VAL, an underflow 0 or a
    // denormal.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const double parsed = strtod_l(text.c_str(), nullptr, cLocale);
    // Compared as double, before the cast, because a double outside the float range must not be
    // narrowed: 1e39 fails here although it is a valid double, and so does HUGE_VAL.
    if (!(std::fabs(parsed) <= static_cast<double>(std::numeric_limits<float>::max())))
        return false;
    value = static_cast<float>(parsed);
    position = p;
    return true;
}

} // namespace OV::QWL::StyleNumbers

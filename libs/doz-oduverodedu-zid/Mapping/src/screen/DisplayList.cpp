/*
 * Prepares the text and numbers that the device screens show: bounded UTF-8 strings, scrollable
 * lists, button and knob values, and split MCU display lines. Texts pass through setScreenText or
 * formatScreenText, which end them with a zero byte and avoid cutting a character in half. The
 * value records take a name and numbers from an assignment, and their numbers can be refreshed
 * alone without touching the text. DisplayList keeps a fractional position beside its whole-number
 * cursor, so small scroll steps add up.
 */
#include "OV/QHL2/DisplayList.h"

#include "OV/QHL2/Assignment.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace OV::QHL2 {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The length of text cut to at most limit bytes without splitting a UTF-8 character.
size_t utf8Cut(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return text.size();
    size_t length = limit;
    // text[length] is the first byte left out. If it continues a character, the cut moves back to
    // that character's first byte and drops it whole: "abcé" has 5 bytes, and a limit of 4 gives
    // 3, leaving "abc".
    while (length > 0 && isContinuationByte(text[length]))
        --length;
    return length;
}

// NaN needs its own test, because std::clamp would pass it through unchanged.
float limitToUnit(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

} // namespace

void setScreenText(ScreenText& target, std::string_view text) {
    // Text ends at the first zero byte. Without one, find returns npos and the minimum keeps the
    // full size.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    const size_t length = utf8Cut(text, kScreenTextSize - 1);
    std::copy_n(text.data(), length, target.data());
    target[length] = '\0';
}

void formatScreenText(ScreenText& target, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(target.data(), target.size(), format, arguments);
    va_end(arguments);
    if (wanted < 0) {
        target[0] = '\0';
        return;
    }
    // vsnprintf cut the text at a byte; take back a character it split.
    if (static_cast<size_t>(wanted) < kScreenTextSize)
        return;
    size_t end = kScreenTextSize - 1;
    size_t lead = end;
    // Walks back over trailing continuation bytes until target[lead - 1] is the byte that starts
    // the last character. With end = 10 and the bytes E2 82 at 8 and 9, lead becomes 9; three
    // bytes are needed but two are there, so the text ends at 8.
    while (lead > 0 && isContinuationByte(target[lead - 1]))
        --lead;
    if (lead > 0) {
        const unsigned char first = static_cast<unsigned char>(target[lead - 1]);
        const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (end - (lead - 1) < needed)
            end = lead - 1;
    }
    target[end] = '\0';
}

// --- lists ---

void DisplayList::clear() {
    for (ScreenText& text : texts)
        text[0] = '\0';
    count = 0;
}

// A full list refuses the entry and stays unchanged. Overlong text is shortened by setScreenText,
// not refused.
bool DisplayList::add(std::string_view text) {
    if (count >= kCapacity)
        return false;
    setScreenText(texts[count], text);
    ++count;
    return true;
}

// Returns true only when the cursor moves, yet position can change on a false result. With step
// 0.25, delta 1 and a start at 0, the position goes 0.25, 0.5, 0.75, and the cursor moves to 1 on
// the third call.
bool DisplayList::scrollBy(float delta) {
    if (count < 2)
        return false;
    const int64_t last = static_cast<int64_t>(count) - 1;
    const float x = delta * step + position;
    const int64_t old = cursor;
    int64_t newCursor = old;
    float newPosition = position;
    // Wrapping jumps to the far end and drops the overshoot: with 5 entries, x = 4.25 gives 0 and
    // x = -0.25 gives 4. The NaN test keeps an undefined number out of the conversion below.
    if (wrap != 0 && (std::isnan(x) || x < 0.0f)) {
        newCursor = last;
        newPosition = static_cast<float>(last);
    } else if (wrap != 0 && x > static_cast<float>(last)) {
        newCursor = 0;
        newPosition = 0.0f;
    } else if (std::isnan(x)) {
        return false; // no place to go without wrapping
    } else {
        // Nearest entry, ties to even; far-off places are limited first so that the conversion is defined.
        const float bounded = std::clamp(x, -1.0e6f, 1.0e6f);
        newCursor = std::clamp<int64_t>(std::lrint(bounded), 0, last);
        newPosition = std::clamp(bounded, 0.0f, static_cast<float>(last));
    }
    position = newPosition;
    if (newCursor == old)
        return false;
    cursor = static_cast<uint32_t>(newCursor);

    // The window follows so that the cursor stays one row inside it while more entries follow.
    const int64_t rows = visibleRows;
    // Signed 64-bit values are used because the differences below go negative, for instance when
    // the cursor wraps to 0 while top is larger.
    int64_t first = top;
    // With 4 rows and top 0, moving from entry 2 to 3 reaches the last row, so first becomes 3 - 4
    // + 2 = 1 and entry 4 shows below the cursor.
    if (newCursor - first >= rows - 1 && newCursor > old)
        first = newCursor - rows + 2;
    if (newCursor - first <= 0 && newCursor < old)
        first = newCursor - 1;
    // Keeps the window within the list: 10 entries and 4 rows allow a top of at most 6. A list
    // shorter than the window stays at 0.
    top = static_cast<uint32_t>(std::clamp<int64_t>(first, 0, std::max<int64_t>(last + 1 - rows, 0)));
    return true;
}

// --- value records ---

void ButtonValueRecord::setFromAssignment(const Assignment* a) {
    if (a == nullptr) {
        setScreenText(text, "EMPTY");
        value = 0;
        level = 0.0f;
        flags = 0;
        return;
    }
    std::string name;
    a->getDisplayNameOrId(name, 0);
    setScreenText(text, name);
    setValuesFromAssignment(*a);
}

// Leaves text alone, so values can be refreshed without looking up the name again. Flags are
// assigned first and then added to, which clears those of the previous state.
void ButtonValueRecord::setValuesFromAssignment(const Assignment& assignment) {
    const Assignment* const a = &assignment;
    value = a->lastValue;
    level = limitToUnit(a->normalizedValue);
    flags = a->enabled ? FlagEnabled : 0;
    if ((a->isButtonLike() || a->isPad()) && a->behavior() == IButtonAssignment::BehaviorIncrement)
        flags |= FlagIncrement;
}

void KnobValueRecord::setFromAssignment(const Assignment* a) {
    if (a == nullptr) {
        setScreenText(text, "EMPTY");
        flags = 0;
        value = 0;
        centre = 0;
        level = 0.0f;
        return;
    }
    std::string name;
    a->getDisplayNameOrId(name, 0);
    setScreenText(text, name);
    setValuesFromAssignment(*a);
}

void KnobValueRecord::setValuesFromAssignment(const Assignment& assignment) {
    const Assignment* const a = &assignment;
    flags = a->enabled ? FlagEnabled : 0;
    switch (a->messageType) {
    case MsgPitchBend:
        value = std::clamp(a->lastValue, 0, 16384);
        level = limitToUnit(a->normalizedValue);
        flags |= FlagPitchBend;
        break;
    case MsgMcuVPot: {
        flags |= FlagMcuVPot;
        centre = 64;
        // The low four bits hold the position and the next two the ring mode. For 23 that is p = 7
        // in mode 1, which gives 13 * 7 - 16 = 75. In that mode p = 1 maps to 0, 6 to the centre
        // 64 and 11 to 127.
        const int32_t p = a->lastExtValue & 15;
        const int32_t ringMode = (a->lastExtValue >> 4) & 3;
        if (ringMode == 1) {
            flags |= FlagBipolar;
            value = (p == 0 || p == 6) ? 64 : p < 6 ? 13 * p - 13 : 13 * p - 16;
        } else if (ringMode == 3) {
            value = (p == 0 || p == 6) ? 64 : std::min(25 * p + 2, 127);
        } else {
            value = p == 0 ? 0 : 8 * p + 32;
        }
        level = static_cast<float>(value) / 127.0f;
        break;
    }
    case MsgMcuButton:
    case MsgMcuChannel:
    case MsgMcuMaster:
    case MsgMcuWheel:
        // These messages take both value and level from lastExtValue, not from normalizedValue;
        // 16383 gives a level of exactly 1.
        value = std::clamp(a->lastExtValue, 0, 16383);
        level = static_cast<float>(value) / 16383.0f;
        centre = 8192;
        flags |= FlagMcu;
        break;
    default: {
        value = std::clamp(a->lastValue, 0, 127);
        level = limitToUnit(a->normalizedValue);
        // The sum is done in 64 bits so that the distance between extreme limits cannot overflow.
        // Limits 0 and 127 give 63, as the division drops the half.
        centre = static_cast<int32_t>(int64_t(a->lowValue()) + (int64_t(a->highValue()) - a->lowValue()) / 2);
        const bool relative = a->controllerMode == IMidiAssignment::ControllerRelativeTwosComplement ||
                              a->controllerMode == IMidiAssignment::ControllerRelativeOffset;
        if (a->kind == KindKnob && a->knob.knobType == 0 && relative) {
            flags |= FlagRelative;
            if (a->controllerMode == IMidiAssignment::ControllerRelativeOffset)
                flags |= FlagBipolar;
            // A relative knob has no absolute place, so level only tells whether the last value
            // was one step up. For increment 1 that value is 1 in two's complement mode and 65 in
            // offset mode; other values give 0.
            const int32_t stepValue = a->controllerMode == IMidiAssignment::ControllerRelativeTwosComplement
                                          ? a->increment
                                          : std::clamp(a->increment + 64, 0, 127);
            level = value == stepValue ? 1.0f : 0.0f;
        } else if (a->kind == KindKnob || a->kind == KindPedal) {
            if (a->knob.vertical == 1)
                flags |= FlagVertical;
            else if (a->knob.bipolar == 1)
                flags |= FlagBipolar;
        }
        break;
    }
    }
}

// --- MCU display lines ---

void McuDisplayText::splitLine(uint32_t line, ScreenText& left, ScreenText& right) const {
    // Limiting start to the text size keeps substr from throwing; a line past the end gives two
    // empty halves.
    const size_t start = std::min<size_t>(static_cast<size_t>(line) * kLineLength, m_stored.size());
    const std::string_view whole = m_stored.substr(start, kLineLength);
    const std::string_view text = whole.substr(0, std::min(whole.find('\0'), whole.size()));
    // A blank in column 27 counts as the gap between the halves and is left out; otherwise the
    // left half keeps all 28 columns. The test looks at the whole line, before the cut at a zero
    // byte.
    const size_t leftLength = (whole.size() > 27 && whole[27] == ' ') ? 27 : 28;
    setScreenText(left, text.substr(0, std::min(leftLength, text.size())));
    // The right half starts at column 28 and takes at most 27 columns. The size test keeps substr
    // from throwing on a short line.
    setScreenText(right, text.size() > 28 ? text.substr(28, 27) : std::string_view());
}

} // namespace OV::QHL2

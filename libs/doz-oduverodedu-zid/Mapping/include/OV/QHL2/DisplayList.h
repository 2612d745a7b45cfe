#pragma once

// The screen data of the map update threads: fixed texts, the fixed lists that the list pages show with their
// cursor and scrolling, the value records of the controls beside the screen, and the host's MCU display lines.
// Everything is a fixed-size array, so filling screen data never allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::QHL2 {

class Assignment;

// A screen text: at most 299 bytes of UTF-8 and a terminating zero.
inline constexpr size_t kScreenTextSize = 300;
using ScreenText = std::array<char, kScreenTextSize>;

// Copies the characters before the first zero, at most 299 bytes, cut at a UTF-8 character boundary.
void setScreenText(ScreenText& target, std::string_view text);
// printf-style formatting into the text, cut the same way.
void formatScreenText(ScreenText& target, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline std::string_view screenText(const ScreenText& text) {
    return std::string_view(text.data());
}

// A fixed list of up to 99 texts with the entry that is current in the model (selected), the highlighted entry
// (cursor) and the first entry shown (top) of a window of visibleRows rows.
class DisplayList {
public:
    static constexpr uint32_t kCapacity = 99;

    // Empties every text; count becomes 0, the other fields stay.
    void clear();
    // Appends a text; false when 99 entries are in use.
    bool add(std::string_view text);
    // Moves the cursor by delta × step entries (position keeps the exact place); true when the cursor moved.
    bool scrollBy(float delta);
    // Moves the cursor by whole rows.
    bool scrollByRows(int32_t rows) { return scrollBy(static_cast<float>(rows) / step); }
    // The cursor (and its exact position) on the given entry.
    void placeCursor(uint32_t entry) {
        cursor = entry;
        position = static_cast<float>(entry);
    }
    std::string_view text(uint32_t entry) const {
        return entry < count ? screenText(texts[entry]) : std::string_view();
    }

    std::array<ScreenText, kCapacity> texts{};
    uint32_t count = 0;
    uint32_t selected = 0;
    uint32_t top = 0;
    uint32_t cursor = 0;
    uint32_t visibleRows = 5;
    float step = 5.2f;
    float position = 0.0f;
    uint8_t wrap = 0;
};

// What the screen shows of a button beside it.
struct ButtonValueRecord {
    static constexpr int32_t FlagEnabled = 0x1;
    static constexpr int32_t FlagIncrement = 0x8;

    // Without an assignment: "EMPTY".
    void setFromAssignment(const Assignment* assignment);
    // Everything but the text: what moves when only the assignment's values change.
    void setValuesFromAssignment(const Assignment& assignment);

    ScreenText text{};
    int32_t flags = 0;
    int32_t value = 0;
    float level = 0.0f; // 0..1
};

// What the screen shows of a knob beside it.
struct KnobValueRecord {
    static constexpr int32_t FlagEnabled = 0x1;
    static constexpr int32_t FlagBipolar = 0x2; // also the ring modes that spread from the centre
    static constexpr int32_t FlagPitchBend = 0x4;
    static constexpr int32_t FlagMcu = 0x10;
    static constexpr int32_t FlagMcuVPot = 0x20;
    static constexpr int32_t FlagVertical = 0x40;
    static constexpr int32_t FlagRelative = 0x100;

    // Without an assignment: "EMPTY" and every number 0.
    void setFromAssignment(const Assignment* assignment);
    // Everything but the text: what moves when only the assignment's values change.
    void setValuesFromAssignment(const Assignment& assignment);

    ScreenText text{};
    int32_t flags = 0;
    int32_t value = 0;
    int32_t centre = 64;
    float level = 0.0f; // 0..1
};

// The host's MCU display text as the template keeps it: two lines of 55 characters.
class McuDisplayText {
public:
    static constexpr size_t kLineLength = 55;

    explicit McuDisplayText(std::string_view stored) : m_stored(stored) {}

    // Line 0 (upper) or 1 (lower): left gets its first 28 characters, or 27 when the 28th is a space; right gets
    // characters 28 to 54. Both stop early at a zero or at the end of the stored text.
    void splitLine(uint32_t line, ScreenText& left, ScreenText& right) const;

private:
    std::string_view m_stored;
};

} // namespace OV::QHL2

#pragma once

// Text input of a platform window: the target through which an input method asks for and changes the selection and
// the composition (marked) range of the text being edited, and the edit commands an input method may send. A window
// holds one target at a time (its owner keeps it as the window's user value); nothing of this layer calls it yet,
// as no input method runs here. UI thread only.

#include "OV/GP/Region.h"

#include <cstdint>

namespace OV::UIA {

// Sent to the text-input widget by an input method: a TextEditCommandEventData.
inline constexpr uint32_t kTextEditCommandEventCode = 1105;

// Commands of TextEditCommandEventData.
inline constexpr int32_t kTextEditCaretBack = 0;
inline constexpr int32_t kTextEditCaretForward = 1;
inline constexpr int32_t kTextEditCaretToStart = 4;
inline constexpr int32_t kTextEditCaretToEnd = 5;
inline constexpr int32_t kTextEditDeleteForward = 8;
inline constexpr int32_t kTextEditDeleteBackward = 9;

struct TextEditCommandEventData {
    int32_t command = 0;
    bool extend = false; // the movement extends the selection
};

// A span of the edited text in bytes.
struct TextRange {
    int32_t start = 0;
    int64_t length = 0;

    friend constexpr bool operator==(const TextRange&, const TextRange&) = default;
};

class TextInputBase {
public:
    virtual ~TextInputBase() = default;
    virtual void setSelectedRange(TextRange range) = 0;
    virtual TextRange getSelectedRange() const = 0;
    virtual void selectAll() = 0;
    // Where the edited text shows, in screen coordinates, for placing the input method's window.
    virtual GP::Rect getScreenRect() const = 0;
    virtual void setMarkedRange(TextRange range) = 0;
    virtual TextRange getMarkedRange() const = 0;
};

} // namespace OV::UIA

#pragma once

// The keyboard's modifier state, the cursor table and the pointer position, read from and given to the window
// system. UI thread only.

#include <cstdint>

namespace OV::UIA {

inline constexpr uint32_t kModifierWindows = 0x01000000;
inline constexpr uint32_t kModifierCapsLock = 0x02000000;
inline constexpr uint32_t kModifierShift = 0x10000000;
inline constexpr uint32_t kModifierCtrl = 0x20000000;
inline constexpr uint32_t kModifierAlt = 0x40000000;

// Shift, Ctrl, Alt and Caps Lock (engaged); with any of them, also the Windows key. Only a Windows key answers 0.
uint32_t currentModifiers();

inline constexpr int kCursorCount = 17;

// Fills the cursor table once per process; always true.
bool loadCursors();
void releaseCursors();
bool cursorsLoaded();
// Makes the cursor of the table's index current; an index outside the table does nothing.
void setCursorByIndex(int index);
void setArrowCursor();
// Moves the pointer to the point in screen pixels.
void setCursorPosition(int32_t x, int32_t y);

} // namespace OV::UIA

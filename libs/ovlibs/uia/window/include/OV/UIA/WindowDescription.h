#pragma once

// The record that describes a window before it is created; the creation operations of WindowBase.h read it once.

#include <cstdint>
#include <vector>

namespace OV::UIA {

class WindowBase;

// Bits of WindowDescription::flags.
inline constexpr uint32_t kDescSizeGiven = 0x1;
inline constexpr uint32_t kDescPositionGiven = 0x2;
inline constexpr uint32_t kDescClientSize = 0x4;
inline constexpr uint32_t kDescClientPosition = 0x8;
inline constexpr uint32_t kDescTitleGiven = 0x10;
inline constexpr uint32_t kDescBackgroundGiven = 0x20;
inline constexpr uint32_t kDescParentGiven = 0x40;
inline constexpr uint32_t kDescPhysicalPosition = 0x80;
inline constexpr uint32_t kDescPhysicalSize = 0x100;

// Bits of WindowDescription::style; which window kinds read each is noted.
inline constexpr uint32_t kStyleFixedSize = 0x1;        // standalone
inline constexpr uint32_t kStyleResizable = 0x2;        // popup
inline constexpr uint32_t kStyleCaptionNoBorder = 0x8;  // popup
inline constexpr uint32_t kStyleNoSystemMenu = 0x20;    // popup
inline constexpr uint32_t kStyleFrameless = 0x80;       // standalone, popup
inline constexpr uint32_t kStyleTopmost = 0x100;        // popup
inline constexpr uint32_t kStyleNeverActivated = 0x200; // popup
inline constexpr uint32_t kStyleDropTarget = 0x400;     // all
inline constexpr uint32_t kStyleLayered = 0x1000;       // all
inline constexpr uint32_t kStyleTopmostToo = 0x2000;    // popup
inline constexpr uint32_t kStyleDeferErase = 0x4000;    // all
inline constexpr uint32_t kStyleNotToolWindow = 0x8000; // popup
inline constexpr uint32_t kStyleZoomItem = 0x20000;     // all; no system menu to carry it here
inline constexpr uint32_t kStyleToolbarItem = 0x40000;  // all; no system menu to carry it here

struct WindowDescription {
    uint32_t flags = 0;
    uint32_t style = 0;
    uint8_t dpiAware = 0;
    uint8_t mixedDpiHosting = 0;
    uint8_t scaleByDpi = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::vector<char> title;       // NUL-terminated UTF-8
    uint32_t backgroundColour = 0; // 0x00RRGGBB; 0 is the system window colour
    WindowBase* parent = nullptr;
    // The parent (or, for a top-level window, the owner) by its native window when `parent` is null: another
    // program's window. Read with kDescParentGiven; a handle that names no window makes the creation fail.
    uint64_t parentNative = 0;

    // Copies the text with its terminator (null counts as empty) and sets kDescTitleGiven.
    void setTitle(const char* text);
    void setScaleByDpi(bool scale) { scaleByDpi = scale ? 1 : 0; }
};

} // namespace OV::UIA

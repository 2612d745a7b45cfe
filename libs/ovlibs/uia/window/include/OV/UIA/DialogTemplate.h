#pragma once

// The record a modal dialog is built from: its frame style, position and size in dialog units, and its title.
// Dialog units are a quarter of the base width unit and an eighth of the base height unit, so sizes given in
// pixels round down to whole units and back.

#include "OV/UIA/WindowDescription.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OV::UIA {

// Frame bits of a dialog template.
inline constexpr uint32_t kDialogFramePopup = 0x80000000;      // no caption
inline constexpr uint32_t kDialogFrameCaption = 0x00C00000;    // caption with a thin border
inline constexpr uint32_t kDialogFrameSizing = 0x00040000;     // resizable border
inline constexpr uint32_t kDialogFrameSystemMenu = 0x00080000; // close box
inline constexpr uint32_t kDialogFrameModal = 0x80;            // fixed modal border
inline constexpr uint32_t kDialogFrameCentred = 0x0800;        // centred on the owner

inline constexpr int32_t kDialogBaseUnitWidth = 8;
inline constexpr int32_t kDialogBaseUnitHeight = 16;

// The description's style bits a dialog reads.
inline constexpr uint32_t kDialogStyleResizable = 0x2;
inline constexpr uint32_t kDialogStyleNoCaption = 0x8;
inline constexpr uint32_t kDialogStyleCloseBox = 0x10;
inline constexpr uint32_t kDialogStyleFrameless = 0x80;

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t extendedStyle = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 100;
    int16_t cy = 100;
    std::string title; // UTF-8, at most 256 UTF-16 units

    // The size of the dialog's window in pixels.
    int32_t pixelWidth() const { return int32_t(cx) * kDialogBaseUnitWidth / 4; }
    int32_t pixelHeight() const { return int32_t(cy) * kDialogBaseUnitHeight / 8; }
};

// A point in pixels.
struct DialogPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The frame bits for the description's style bits.
uint32_t dialogFrameStyle(uint32_t descriptionStyle);

// The template for a description at the system DPI. A given size is scaled by dpi / 96 unless the description asks
// for physical pixels; a given position is taken relative to parentClientOrigin when there is a parent, and then
// the dialog is not centred. Values beyond the template's 16-bit fields are clamped.
DialogTemplate makeDialogTemplate(const WindowDescription& description, uint32_t dpi,
                                  std::optional<DialogPoint> parentClientOrigin);

} // namespace OV::UIA

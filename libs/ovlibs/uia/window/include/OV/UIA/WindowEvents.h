#pragma once

// The events a window sends to its facade and, for input the facade leaves, to the application, with their
// records. A record lives only during the call.

#include <cstdint>

namespace OV::UIA {

class DeviceContextImpl;

inline constexpr uint32_t kPointerButtonEventCode = 1000;       // MouseEventData
inline constexpr uint32_t kPointerCapturedMoveEventCode = 1001; // MouseEventData
inline constexpr uint32_t kPointerMoveEventCode = 1002;         // MouseEventData
inline constexpr uint32_t kWheelEventCode = 1003;               // MouseWheelEventData
inline constexpr uint32_t kPointerEnterEventCode = 1004;        // MouseEventData
inline constexpr uint32_t kPointerLeaveEventCode = 1005;        // MouseEventData at (0, 0)
inline constexpr uint32_t kRawMouseEventCode = 1006;            // RawMouseEventData
inline constexpr uint32_t kMenuItemQueryEventCode = 1201;       // MenuItemQuery: answer with setEnabled
inline constexpr uint32_t kMenuOpeningEventCode = 1202;         // MenuItemQuery with id -1
inline constexpr uint32_t kKeyDownEventCode = 1100;             // KeyDownEventData
inline constexpr uint32_t kKeyUpEventCode = 1101;               // KeyUpEventData
inline constexpr uint32_t kTextEventCode = 1102;                // NUL-terminated UTF-8 text of one character
inline constexpr uint32_t kModifiersChangedEventCode = 1103;    // ModifiersChangedEventData
inline constexpr uint32_t kDeadKeyTextEventCode = 1104;         // DeadKeyEventData
inline constexpr uint32_t kWindowCreatedEventCode = 1000000;
inline constexpr uint32_t kPaintEventCode = 1000002;       // PaintEventData
inline constexpr uint32_t kSizeChangedEventCode = 1000003; // int32_t state: 0 resized, 1 maximised, 2 minimised
inline constexpr uint32_t kBroughtToTopEventCode = 1000004;
inline constexpr uint32_t kActivatedEventCode = 1000005;
inline constexpr uint32_t kDeactivatedEventCode = 1000006;
inline constexpr uint32_t kCaptureLostEventCode = 1000007;
inline constexpr uint32_t kKeyboardFocusGainedEventCode = 1000008;
inline constexpr uint32_t kKeyboardFocusLostEventCode = 1000009;
inline constexpr uint32_t kSizeLimitsEventCode = 1000010;    // SizeLimitsQuery
inline constexpr uint32_t kZoomSizeQueryEventCode = 1000011; // WindowSize: the client size the owner finds best
inline constexpr uint32_t kBeforeShowEventCode = 1000013;
inline constexpr uint32_t kScaleFactorChangedEventCode = 1000015; // float

// Commands of the window's own menu: the zoom item is enabled only while the window is neither maximised nor
// minimised.
inline constexpr int32_t kZoomWindowCommandId = 30301;
inline constexpr int32_t kShowToolbarCommandId = 30311;

// One notch of the wheel.
inline constexpr int32_t kWheelStep = 120;
inline int32_t wheelStep() {
    return kWheelStep;
}

inline constexpr int32_t kMouseButtonLeft = 1;
inline constexpr int32_t kMouseButtonRight = 2;
inline constexpr int32_t kMouseButtonMiddle = 4;
inline constexpr int32_t kMousePress = 1;
inline constexpr int32_t kMouseRelease = 2;
inline constexpr int32_t kMouseDoubleClick = 3;

struct MouseEventData {
    int32_t x = 0; // logical client coordinates
    int32_t y = 0;
    uint32_t modifiers = 0;
    int32_t button = 0; // buttons only
    int32_t kind = 0;   // buttons only
};

struct MouseWheelEventData {
    int32_t x = 0; // client coordinates in physical pixels
    int32_t y = 0;
    uint32_t modifiers = 0;
    int32_t delta = 0;    // 120 a notch, signed
    int32_t vertical = 1; // 0 while Shift is held
};

struct RawMouseEventData {
    int32_t x = 0; // the last logical pointer position
    int32_t y = 0;
    uint32_t modifiers = 0;
    double dx = 0; // relative motion times the acceleration factor
    double dy = 0;
};

inline constexpr uint32_t kSizeLimitMinimum = 0x1;
inline constexpr uint32_t kSizeLimitMaximum = 0x2;

struct SizeLimitsQuery {
    uint32_t flags = 0;   // which of the two limits the handler gave
    int32_t minWidth = 0; // logical client units
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
};

struct KeyDownEventData {
    uint32_t keyCode = 0; // with the modifier bits
    int32_t physicalKeyId = -1;
    uint8_t firstPress = 1; // 0 while the key repeats
};

struct KeyUpEventData {
    uint32_t keyCode = 0;
    int32_t physicalKeyId = -1;
};

struct ModifiersChangedEventData {
    uint32_t modifiers = 0;
    uint32_t reserved = 0;
};

struct DeadKeyEventData {
    const char* text = nullptr; // NUL-terminated UTF-8 of one character
    int32_t reserved = 0;
};

struct PaintEventData {
    DeviceContextImpl* deviceContext = nullptr;
};

} // namespace OV::UIA

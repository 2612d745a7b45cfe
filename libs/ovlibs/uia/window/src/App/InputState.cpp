#include "OV/UIA/InputState.h"

#include "OV/UIA/AppModule.h"

#include "platform/window/WindowSystem.h"

#include <array>

namespace OV::UIA {

namespace {

using Platform::CursorShape;

// The cursor of each index the widget library selects by.
constexpr std::array<CursorShape, kCursorCount> kCursorTable = {
    CursorShape::Arrow,   CursorShape::Cross,    CursorShape::Hand,   CursorShape::IBeam,    CursorShape::No,
    CursorShape::SizeAll, CursorShape::SizeNeSw, CursorShape::SizeNS, CursorShape::SizeNwSe, CursorShape::SizeWE,
    CursorShape::UpArrow, CursorShape::Wait,     CursorShape::Hidden, CursorShape::Hand,     CursorShape::Hand,
    CursorShape::Arrow,   CursorShape::Arrow,
};

bool g_cursorsLoaded = false;

constexpr uint32_t kHostKindAax = 8;

} // namespace

uint32_t currentModifiers() {
    const Platform::ModifierKeys keys = Platform::windowSystem().modifierKeys();
    uint32_t modifiers = 0;
    if (keys.shift) {
        modifiers |= kModifierShift;
    }
    if (keys.control) {
        modifiers |= kModifierCtrl;
    }
    if (keys.alt) {
        modifiers |= kModifierAlt;
    }
    if (keys.capsLockOn) {
        modifiers |= kModifierCapsLock;
    }
    if (modifiers == 0) {
        return 0;
    }
    if (keys.superKey) {
        modifiers |= kModifierWindows;
    }
    if (hostKind() == kHostKindAax && keys.alt) {
        modifiers |= kModifierAlt;
    }
    return modifiers;
}

bool loadCursors() {
    g_cursorsLoaded = true;
    return true;
}

void releaseCursors() {
    g_cursorsLoaded = false;
}

bool cursorsLoaded() {
    return g_cursorsLoaded;
}

void setCursorByIndex(int index) {
    if (index < 0 || index >= kCursorCount) {
        return;
    }
    Platform::windowSystem().setCursor(kCursorTable[size_t(index)]);
}

void setArrowCursor() {
    Platform::windowSystem().setCursor(CursorShape::Arrow);
}

void setCursorPosition(int32_t x, int32_t y) {
    Platform::windowSystem().setPointerPosition({x, y});
}

} // namespace OV::UIA

// The key part of the window procedure: key messages become key, text, dead-key and modifier events, and
// shortcuts become commands through the application's accelerator map.

#include "MenuTracker.h"
#include "WindowImplSystem.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

#include <string>

namespace OV::UIA::DETAIL {

namespace {

constexpr uint32_t kHostKindStandalone = 1;

// Shortcuts become commands only for this host kind. With another one keyDownSteps leaves no
// accelerator pending and keyMessage fires none, while key, text and modifier events are still
// sent.
bool isStandalone() {
    return hostKind() == kHostKindStandalone;
}

// The code point as UTF-8; code points past Unicode or in the surrogate range give nothing.
std::string utf8Of(uint32_t c) {
    std::string out;
    // Each byte after the first carries six bits, the lowest in the last byte. 0xE9 gives 0xC3
    // (0xC0 | 3) and 0xA9 (0x80 | 0x29); 0x20AC gives 0xE2 0x82 0xAC.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            return {};
        }
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The code points of a UTF-8 text; a malformed byte ends it.
std::u32string codePointsOf(const std::string& text) {
    std::u32string out;
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = uint8_t(text[at]);
        // The high bits of the lead byte tell the length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte such as 0xA9 in this place matches no pattern and gives 0.
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // A sequence cut off by the end of the text stops here too, so the loop below does not
        // read past it.
        if (length == 0 || at + length > text.size()) {
            break;
        }
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (size_t i = 1; i < length; ++i) {
            const auto next = uint8_t(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                // The code points decoded before the broken sequence are kept.
                return out;
            }
            // For 0xC3 0xA9, c starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        out += c;
        at += length;
    }
    return out;
}

// The menu key of a virtual key; false for the keys that do not work a menu.
bool menuKeyOf(uint32_t virtualKey, MenuKey& key) {
    switch (virtualKey) {
    case 0x1B:
        key = MenuKey::Escape;
        return true;
    case 0x25:
        key = MenuKey::Left;
        return true;
    case 0x26:
        key = MenuKey::Up;
        return true;
    case 0x27:
        key = MenuKey::Right;
        return true;
    case 0x28:
        key = MenuKey::Down;
        return true;
    case kVkReturn:
        key = MenuKey::Enter;
        return true;
    default:
        return false;
    }
}

} // namespace

// Sends one key stroke to keyMessage in a fixed order: key down, dead character, then the
// characters of the text. characterSteps relies on it, since it uses the accelerator that
// keyDownSteps left pending. An input kind other than KeyDown counts as a release.
void WindowImplSystem::onKey(const Platform::WindowInput& input) {
    const Platform::KeyStroke& key = input.key;
    const bool down = input.kind == Platform::WindowInputKind::KeyDown;
    // While a menu is open the keys work the menu and reach nothing else, nor do their releases after it closed.
    if (!down && key.keycode != 0 && key.keycode == m_keyTakenByMenu) {
        m_keyTakenByMenu = 0;
        return;
    }
    MenuTracker& menus = MenuTracker::instance();
    if (menus.isOpen()) {
        MenuKey menuKey = MenuKey::Escape;
        if (down) {
            // This press may close the menu, and then its release arrives with no menu open. The
            // keycode kept here lets the check at the top swallow that release, also for keys that
            // do not work a menu.
            m_keyTakenByMenu = key.keycode;
            if (menuKeyOf(key.virtualKey, menuKey)) {
                menus.takeKey(menuKey);
            }
        }
        return;
    }
    // Alt is part of the message while it is held, and for the Alt key itself.
    const bool altHeld = key.modifiers.alt || key.virtualKey == kVkMenu;
    const bool sys = altHeld || key.virtualKey == kVkF10;
    // A release is marked as having been down before. For a press that flag is the auto-repeat
    // state, which keyDownSteps reads back through wasKeyDown.
    const intptr_t lParam = keyMessageLParam(key.scanCode, key.extended, altHeld, down ? key.autoRepeat : true, !down);
    if (!down) {
        keyMessage(sys ? kSysKeyUpMessage : kKeyUpMessage, key.virtualKey, lParam);
        return;
    }
    keyMessage(sys ? kSysKeyDownMessage : kKeyDownMessage, key.virtualKey, lParam);
    // The key message has already run handlers, so m_native is read again before each further
    // message, and none is sent once it is 0.
    if (!key.deadText.empty() && m_native != 0) {
        const std::u32string dead = codePointsOf(key.deadText);
        if (!dead.empty()) {
            keyMessage(altHeld ? kSysDeadCharMessage : kDeadCharMessage, dead.front(), lParam);
        }
    }
    // One character message per code point; a character outside 16 bits stays one.
    for (const char32_t c : codePointsOf(key.text)) {
        if (m_native == 0) {
            break;
        }
        keyMessage(altHeld ? kSysCharMessage : kCharMessage, c, lParam);
    }
}

// Hands a message to the steps for its kind unless the owner intercepts it. True means that an
// event handler or a shortcut took it; an intercepted message gives false.
bool WindowImplSystem::keyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (m_owner != nullptr && m_owner->interceptKeyMessage(message, wParam, lParam)) {
        return false;
    }
    const auto virtualKey = uint32_t(wParam);
    switch (message) {
    case kKeyDownMessage:
        // Done first, so that a modifier event comes before the key event and the Ctrl test below
        // sees the current state.
        updateModifiers();
        if (keyDownSteps(message, virtualKey, lParam)) {
            return true;
        }
        // Function keys and Ctrl combinations fire at key down. Other shortcuts wait for the
        // character message, where a text handler can take the character first.
        if (isStandalone() &&
            ((m_pendingAcceleratorKey & kKeyFunctionBit) != 0 || (m_lastModifiers & kModifierCtrl) != 0)) {
            return fireAccelerator(m_pendingAcceleratorKey);
        }
        return false;
    case kSysKeyDownMessage:
        updateModifiers();
        // The Alt key itself gives no key event, only a modifier change. F10 passes without Alt
        // because onKey sends it as a system key.
        if ((isAltHeld(lParam) && virtualKey != kVkMenu) || virtualKey == kVkF10) {
            return keyDownSteps(message, virtualKey, lParam);
        }
        return false;
    case kKeyUpMessage:
        return keyUpSteps(virtualKey, lParam);
    case kSysKeyUpMessage:
        if ((isAltHeld(lParam) && virtualKey != kVkMenu) || virtualKey == kVkF10) {
            return keyUpSteps(virtualKey, lParam);
        }
        updateModifiers();
        return false;
    case kCharMessage:
    case kSysCharMessage:
        return characterSteps(message, uint32_t(wParam));
    case kDeadCharMessage:
        if (wParam != 0) {
            const std::string text = utf8Of(uint32_t(wParam));
            // The event data points into the local text, so the pointer is valid only during the
            // dispatch.
            DeadKeyEventData data{text.c_str(), 0};
            dispatchEvent(kDeadKeyTextEventCode, &data, true);
        }
        return false;
    default:
        return false;
    }
}

bool WindowImplSystem::keyDownSteps(uint32_t message, uint32_t virtualKey, intptr_t lParam) {
    int32_t id = -1;
    const uint32_t code = translateKey(virtualKey, lParam, id, false);
    // Cleared before any return, so a shortcut left by an earlier key cannot fire on this key's
    // character.
    m_pendingAcceleratorKey = 0;
    if (code == 0 && id == kNoKeyEvent) {
        return false;
    }
    // The last field is 1 for a first press and 0 for an auto-repeat.
    KeyDownEventData data{code, id, uint8_t(wasKeyDown(lParam) ? 0 : 1)};
    if (dispatchEvent(kKeyDownEventCode, &data, true)) {
        return true;
    }
    // Reached only if no handler took the key. An auto-repeat leaves the pending key at 0.
    if (isStandalone() && !wasKeyDown(lParam) && (message == kKeyDownMessage || message == kSysKeyDownMessage)) {
        m_pendingAcceleratorKey = code;
    }
    return false;
}

// Handlers get the release before the modifier change, the reverse of a key down, so both ways out
// update the modifiers after the dispatch.
bool WindowImplSystem::keyUpSteps(uint32_t virtualKey, intptr_t lParam) {
    int32_t id = -1;
    const uint32_t code = translateKey(virtualKey, lParam, id, true);
    if (code != 0 || id != kNoKeyEvent) {
        KeyUpEventData data{code, id};
        if (dispatchEvent(kKeyUpEventCode, &data, true)) {
            updateModifiers();
            return true;
        }
    }
    updateModifiers();
    return false;
}

bool WindowImplSystem::characterSteps(uint32_t message, uint32_t character) {
    // Taken and cleared at once, so a key whose text has several characters fires its shortcut at
    // most once.
    const uint32_t taken = m_pendingAcceleratorKey;
    m_pendingAcceleratorKey = 0;
    // Characters below 32, such as Enter (13), give no text event but can still fire a shortcut.
    if (message == kCharMessage && character >= 32) {
        const std::string text = utf8Of(character);
        if (!text.empty() && dispatchEvent(kTextEventCode, const_cast<char*>(text.c_str()), true)) {
            return true;
        }
    }
    if (message == kSysCharMessage && m_sysCharAccelerators == 0) {
        return false;
    }
    // The text handler has run by now, hence the new look at m_native. With Ctrl held, the
    // shortcut was already tried at key down.
    if (m_native != 0 && isStandalone() && taken != 0 && (m_lastModifiers & kModifierCtrl) == 0) {
        return fireAccelerator(taken);
    }
    return false;
}

bool WindowImplSystem::fireAccelerator(uint32_t key) {
    Application* application = getApplication();
    if (application == nullptr) {
        return false;
    }
    const int32_t command = application->acceleratorMap().lookup(key);
    // Zooming is done here and not dispatched as a command. It counts as taken even if the window
    // is not in its normal state.
    if (command == kZoomWindowCommandId) {
        if (isNormal()) {
            zoom();
        }
        m_pendingAcceleratorKey = 0;
        return true;
    }
    if (command > 0) {
        CommandEventData data{uint32_t(command)};
        if (dispatchEvent(kCommandEventCode, &data, true)) {
            m_pendingAcceleratorKey = 0;
            return true;
        }
    }
    return false;
}

void WindowImplSystem::updateModifiers() {
    const uint32_t modifiers = currentModifiers();
    if (modifiers != m_lastModifiers) {
        // Stored before the dispatch, so a handler that leads back here with the same modifiers
        // causes no second event.
        m_lastModifiers = modifiers;
        ModifiersChangedEventData data{modifiers, 0};
        dispatchEvent(kModifiersChangedEventCode, &data, true);
    }
}

} // namespace OV::UIA::DETAIL

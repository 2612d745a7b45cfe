#pragma once

// The buttons a controller reacts to itself before its button events reach the focus client: the mode switch
// (button combinations, shift combinations, single buttons), the instance-selection button, and the transport
// buttons that go to the transport client while transport is active. Consumed events are taken out of the
// message; a message left empty is not sent. Runs on the device's input thread, which owns the held states.

#include "OV/QHL2/Message.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace OV::QHL2::SERVER {

class ClientManager;
class ControllerBase;
class FocusControl;

// A view over a button-event message ('sN'): the time stamp, the entries that were received, and their removal,
// which keeps the message valid (count and request size follow).
class ButtonEventList {
public:
    explicit ButtonEventList(Message& message);
    size_t count() const { return m_count; }
    uint32_t index(size_t entry) const;
    bool pressed(size_t entry) const;
    uint64_t stamp() const;
    void remove(size_t entry);

    // A button-event message with the time stamp and the given (index, pressed) entries.
    static Message make(uint64_t stamp, std::span<const std::pair<uint32_t, bool>> entries);

private:
    Message& m_message;
    size_t m_count;
};

// The buttons of one model and what they do; see DeviceButtons::forModel.
struct ButtonRules {
    enum class Kind { None, GrooveBox, OlderLine, DirectMonitor, PressWhileHeld, AllGroupsHeld };
    Kind kind = Kind::None;
    // GrooveBox
    uint32_t shift = 0;
    uint32_t modeButton = 0;
    uint32_t instanceButton = 0;
    std::vector<uint32_t> transport; // also the pair models with a transport client
    bool hasInstanceButton = false;
    // PressWhileHeld (a press in one group while a button of the other is held) and AllGroupsHeld (after an event
    // of any member, every group has a held button)
    std::vector<uint32_t> groupA;
    std::vector<uint32_t> groupB;
    std::vector<uint32_t> groupC;
    std::vector<uint32_t> singleInApp; // switch from 'APP ' with one press; the event is kept
    bool checksLock = false;
    bool secondSwitchWithoutFocus = false;
};

class DeviceButtons {
public:
    // The rules of a catalogue class name; Kind::None for models without local buttons.
    static ButtonRules forModel(std::string_view className);

    DeviceButtons(ControllerBase& owner, FocusControl& focus, ButtonRules rules);

    // Handles the device-local buttons, then passes what remains to the focus client. lockedForApp is the model's
    // lock-for-app flag as it stands.
    void handleButtons(Message& message, bool lockedForApp);

    // The audio-interface controller's direct-monitor value (bit 0x80 toggles with button 3).
    uint32_t directMonitor() const { return m_directMonitor; }
    void setDirectMonitor(uint32_t value) { m_directMonitor = value; }
    // Releases every held state.
    void releaseHeld() { m_held.clear(); }
    // Releases the held states of these buttons.
    void releaseHeld(std::span<const uint32_t> buttons);
    // The held states a model lets go of when a unit arrives (its input-state reset); the others survive.
    static std::vector<uint32_t> heldStatesResetOnArrival(std::string_view className);
    bool isHeld(uint32_t button) const { return held(button); }

private:
    // Whether the rules name the button (in a group, as shift, mode, instance, single or transport button); any
    // button past the set counts as named. Every other button goes to the focus client untouched.
    bool named(uint32_t button) const { return button >= m_namedButtons.size() || m_namedButtons.test(button); }
    bool held(uint32_t button) const;
    bool anyHeld(const std::vector<uint32_t>& group) const;
    static bool contains(const std::vector<uint32_t>& group, uint32_t button);
    void handleGrooveBox(ButtonEventList& events);
    void handleCombination(ButtonEventList& events, bool lockedForApp);
    void handleOlderLine(ButtonEventList& events);
    // Sends a transport event to the transport client and answers true when it was taken out.
    bool divertTransport(ButtonEventList& events, size_t entry, uint64_t transportClient, bool active);

    ControllerBase& m_owner;
    FocusControl& m_focus;
    ButtonRules m_rules;
    std::bitset<256> m_namedButtons;
    std::map<uint32_t, bool> m_held;
    uint32_t m_directMonitor = 0;
};

} // namespace OV::QHL2::SERVER

#pragma once

// The MIDI device each of the agent's controllers holds, made by the controller's constructor: the groove box MK3
// and the first-generation keyboard use their own USB MIDI interface, the Quill MK3 and the Plus a virtual port on
// the bus "Devicehost" under the product's port name, the other keyboards none.

#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <memory>

namespace OV::Platform {
class MidiBus;
}

namespace OV::QHL2::SERVER {

enum class AgentMidiController {
    BrakkaMK3,
    PlenaraDirixMK1,
    BrakkaQuillMK3,
    BrakkaPlus,
    PlenaraDirixMK2,
    PlenaraDirixA,
    PlenaraDirixM,
};

inline constexpr const char* kBrakkaQuillMK3MidiPortName = "Brakka Quill MK3";
inline constexpr const char* kBrakkaPlusMidiPortName = "Brakka Plus Virtual";

// None for a controller without MIDI. The virtual ports use the process's bus unless a test gives another.
std::unique_ptr<MIDIDevice> makeAgentMidiDevice(AgentMidiController controller, Platform::MidiBus* bus = nullptr);

} // namespace OV::QHL2::SERVER

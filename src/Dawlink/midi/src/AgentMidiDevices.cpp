/*
 * Picks the kind of MIDI device for a controller in a single switch and hands its ownership to the
 * caller.
 */
#include "OV/Dawlink/AgentMidiDevices.h"

#include "OV/QHL2/SERVER/midi/BMIDIDevice.h"
#include "OV/QHL2/SERVER/midi/OSMIDIDevice.h"

namespace OV::QHL2::SERVER {

// The bus reaches only the two BMIDIDevice cases, and a null one is passed on as it is.
std::unique_ptr<MIDIDevice> makeAgentMidiDevice(AgentMidiController controller, Platform::MidiBus* bus) {
    switch (controller) {
    case AgentMidiController::BrakkaMK3:
    case AgentMidiController::PlenaraDirixMK1:
        return std::make_unique<OSMIDIDevice>();
    case AgentMidiController::BrakkaQuillMK3:
        return std::make_unique<BMIDIDevice>(kBrakkaQuillMK3MidiPortName, bus);
    case AgentMidiController::BrakkaPlus:
        return std::make_unique<BMIDIDevice>(kBrakkaPlusMidiPortName, bus);
    case AgentMidiController::PlenaraDirixMK2:
    case AgentMidiController::PlenaraDirixA:
    case AgentMidiController::PlenaraDirixM:
        break;
    }
    // Also the end for a value outside the enumeration, since the switch has no default.
    return nullptr;
}

} // namespace OV::QHL2::SERVER

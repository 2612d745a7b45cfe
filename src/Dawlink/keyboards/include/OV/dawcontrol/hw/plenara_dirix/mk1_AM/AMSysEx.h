#pragma once

// How the A/M keyboard controllers send their MIDI-mode settings to the keyboard: SysEx on the keyboard's own MIDI
// output port (not its DAW port), found among the system's MIDI outputs by the name the keyboard gives it, which
// begins with the controller name and the key count ("Plenara Dirix A49"), in any letter case.
//
// A sender answers nothing when the message went out, else why not. The sender the controller holds while the
// device is not running answers "no port": a transfer that did not reach the keyboard never counts as sent.

#include "OV/QHL2/SERVER/midi/MIDIParser.h"
#include "ov/nonnull_function.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
class WinMIDIDevice;
class WinMIDIOutPort;
} // namespace OV::QHL2::SERVER

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

enum class CMMSysExErrorCode : int32_t {
    NoPort = 0,     // no MIDI output port of the keyboard was found
    OpenFailed = 1, // the port did not open
    SendFailed = 2, // sending failed
};

using SysExSender = ov::nonnull_function<std::optional<CMMSysExErrorCode>(const QHL2::MIDI::SysEx&)>;

// The name prefix of the keyboard's own port: the controller name and the key count, "{}{}".
std::string sysExPortPrefix(const std::string& controllerName, uint32_t keys);

// The first output port, in the listing's order, whose name begins with the text (ASCII letters compared without
// regard to case; a shorter name never matches); none when the listing fails or no name matches.
std::shared_ptr<QHL2::SERVER::WinMIDIOutPort> findMidiOutPortByPrefix(const std::string& text);
// The same over given devices.
std::shared_ptr<QHL2::SERVER::WinMIDIOutPort>
findMidiOutPortByPrefix(const std::string& text,
                        const std::vector<std::shared_ptr<QHL2::SERVER::WinMIDIDevice>>& devices);

// No port: NoPort; a port that is not open and does not open: OpenFailed; a failed send: SendFailed.
std::optional<CMMSysExErrorCode> sendSysExOnPort(const std::shared_ptr<QHL2::SERVER::WinMIDIOutPort>& port,
                                                 const QHL2::MIDI::SysEx& message);
// A sender that keeps the port (possibly none) and sends with sendSysExOnPort.
SysExSender portSysExSender(std::shared_ptr<QHL2::SERVER::WinMIDIOutPort> port);
// The sender while the device is not running: sends nothing and answers NoPort.
std::optional<CMMSysExErrorCode> defaultSysExSender(const QHL2::MIDI::SysEx& message);
// "Dlnk: sysex error <code>" at level 2, when the trace admits it.
void logSysExError(CMMSysExErrorCode code);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM

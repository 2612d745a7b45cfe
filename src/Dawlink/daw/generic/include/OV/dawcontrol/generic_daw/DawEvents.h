#pragma once

// The generic DAW protocol on a keyboard's DAW port, DAW to keyboard: control changes on channel 16 (status 0xBF,
// the control number is the command, the value its 7-bit argument) and "DC" system-exclusive frames for texts,
// per-track flags and meters:
//
//   F0, the maker's three id bytes, two bytes not looked at, 44 43 ("DC"), 01, 00, command, value,
//   [track index, [data bytes...]], F7
//
// The decoders turn one message into one DawEvent; what they cannot use they answer invalid, and every caller drops
// an invalid result.

#include "OV/QHL2/SERVER/midi/MIDIParser.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace OV::generic_daw {

// The control-change number of a command, in both directions.
enum class controller_command_id : uint8_t {
    hello = 1,
    goodbye = 2,
    play = 16,
    playShifted = 17,
    record = 18,
    recordShifted = 19,
    stop = 20,
    stopShifted = 21,
    loop = 22,
    metronome = 23,
    tempo = 24,
    undo = 32,
    redo = 33,
    quantize = 34,
    automation = 35,
    navigateTracks = 48,
    navigateBanks = 49,
    navigateScenes = 50,
    moveTransport = 52,
    moveLoop = 53,
    configureSurface = 3,
    trackKind = 64,
    instanceText = 65,
    selectTrack = 66,
    muteTrack = 67,
    soloTrack = 68,
    armTrack = 69,
    volumeText = 70,
    panText = 71,
    trackName = 72,
    meters = 73,
    mutedBySolo = 74,
    trackVolume = 80, // 80-87: track slot 0-7
    trackPan = 88,    // 88-95
    clipAction = 96,
    clipActionShifted = 97,
    command98 = 98,
    command99 = 99,
    selectedTrackVolume = 100,
    selectedTrackPan = 101,
    selectedTrackMuted = 102,
    selectedTrackSoloed = 103,
    selectedTrackKind = 104,
    selectedTrackMutedBySolo = 105,
};

} // namespace OV::generic_daw

namespace OV::dawcontrol::generic_daw {

using OV::generic_daw::controller_command_id;

struct HelloEvent {
    uint8_t version = 0;
    friend bool operator==(const HelloEvent&, const HelloEvent&) = default;
};

struct GoodbyeEvent {
    friend bool operator==(const GoodbyeEvent&, const GoodbyeEvent&) = default;
};

struct ConfigureSurfaceEvent {
    static constexpr uint32_t kTrackOrientation = 0;
    uint32_t setting = kTrackOrientation;
    uint8_t value = 0;
    friend bool operator==(const ConfigureSurfaceEvent&, const ConfigureSurfaceEvent&) = default;
};

struct Volume {};
struct Pan {};

template <class Level> struct LevelChangedEvent {
    uint8_t slot = 0;
    uint8_t value = 0; // 0-127
    friend bool operator==(const LevelChangedEvent&, const LevelChangedEvent&) = default;
};

struct DawState {
    uint8_t command = 0;
    uint8_t value = 0;
    uint8_t index = 0;
    std::vector<uint8_t> data;
    friend bool operator==(const DawState&, const DawState&) = default;
};

using DawEvent = std::variant<HelloEvent, GoodbyeEvent, ConfigureSurfaceEvent, LevelChangedEvent<Volume>,
                              LevelChangedEvent<Pan>, DawState>;

struct DecodedDawEvent {
    DawEvent event;
    bool valid = false;
};

// One MIDI 1.0 message as a UMP word: message type 1 for system messages (status 0xF0 and above), else 2; the group
// in bits 24-27; status, data 1, data 2 in bits 16-23, 8-15, 0-7.
uint32_t midiToUmp(const QHL2::MIDI::Event& event, uint8_t group);
// The three MIDI bytes of a UMP channel-voice word: the status, then the two data bytes' seven bits.
void umpToMidiBytes(uint32_t word, uint8_t (&bytes)[3]);

// A control change on channel 16: greeting, farewell, a slot's volume or pan, or a state; 3 and 64-74 are not
// accepted (those numbers travel as SysEx), nor other channels, other messages or other UMP types.
DecodedDawEvent decodeDawStateUmp(uint32_t word);
// A "DC" frame of the maker: 3 with the text "track_orientation" is the surface setting, 64-74 are states; every
// other frame is invalid.
DecodedDawEvent decodeDawStateSysex(const QHL2::MIDI::SysEx& record);

} // namespace OV::dawcontrol::generic_daw

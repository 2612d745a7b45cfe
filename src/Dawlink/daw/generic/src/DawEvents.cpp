/*
 * Turns the DAW's raw MIDI into DawEvent values by two routes. decodeDawStateUmp reads a short
 * message in the 32-bit form that midiToUmp packs, and decodeDawStateSysex reads a whole SysEx
 * record. The command numbers are split between them: per-track states and the surface setting are
 * accepted from SysEx only, where there is room for an index and data. Input that fits neither
 * form gives an empty result, and nothing is kept between calls.
 */
#include "OV/dawcontrol/generic_daw/DawEvents.h"

#include "OV/DeviceIds.h"

#include <algorithm>
#include <string_view>

namespace OV::dawcontrol::generic_daw {

namespace {

constexpr uint32_t kMidi1ChannelVoice = 2;
constexpr uint32_t kSystemMessage = 1;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kDawChannel = 15; // channel 16

// The frame's bytes after the manufacturer id: two bytes not looked at, "DC", 1, 0, command, value, index, data.
constexpr std::size_t kMarkOffset = 2;
constexpr std::size_t kCommandOffset = 6;
constexpr std::size_t kValueOffset = 7;
constexpr std::size_t kIndexOffset = 8;
constexpr std::size_t kDataOffset = 9;
constexpr std::size_t kShortestFrame = 8; // up to and including the value
constexpr std::array<uint8_t, 4> kFrameMark = {0x44, 0x43, 0x01, 0x00};
constexpr std::string_view kTrackOrientation = "track_orientation";

DecodedDawEvent valid(DawEvent event) {
    return {std::move(event), true};
}

// Both decoders ask this: the SysEx one requires a command in this range, the control-change one
// refuses it.
bool isStateSysex(uint8_t command) {
    return command >= uint8_t(controller_command_id::trackKind) &&
           command <= uint8_t(controller_command_id::mutedBySolo);
}

DecodedDawEvent decodeConfigureSurface(const std::vector<uint8_t>& bytes) {
    if (bytes.size() <= kIndexOffset)
        return {};
    // The text runs to the end of the record without a terminator, so one extra byte after the
    // name makes the comparison fail.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + kDataOffset,
                                bytes.size() - std::min(bytes.size(), kDataOffset));
    if (bytes.size() < kDataOffset || text != kTrackOrientation)
        return {};
    return valid(ConfigureSurfaceEvent{ConfigureSurfaceEvent::kTrackOrientation, bytes[kValueOffset]});
}

} // namespace

// The message type goes into the top four bits, the group into the next four, then the three
// bytes: BF 10 01 in group 0 gives 0x20BF1001.
uint32_t midiToUmp(const QHL2::MIDI::Event& event, uint8_t group) {
    const uint32_t type = event.status() >= 0xF0 ? kSystemMessage : kMidi1ChannelVoice;
    return type << 28 | uint32_t(group & 0x0F) << 24 | uint32_t(event.bytes[0]) << 16 | uint32_t(event.bytes[1]) << 8 |
           uint32_t(event.bytes[2]);
}

void umpToMidiBytes(uint32_t word, uint8_t (&bytes)[3]) {
    bytes[0] = uint8_t(word >> 16);
    bytes[1] = uint8_t((word >> 8) & 0x7F);
    bytes[2] = uint8_t(word & 0x7F);
}

DecodedDawEvent decodeDawStateUmp(uint32_t word) {
    const uint8_t status = uint8_t(word >> 16);
    // The cast to one byte has already cut off the group, so a message is accepted from any group.
    if ((word >> 28) != kMidi1ChannelVoice || (status & 0xF0) != kControlChange || (status & 0x0F) != kDawChannel)
        return {};
    const uint8_t number = uint8_t((word >> 8) & 0x7F);
    const uint8_t value = uint8_t(word & 0x7F);
    using C = controller_command_id;
    if (number == uint8_t(C::hello))
        return valid(HelloEvent{value});
    if (number == uint8_t(C::goodbye))
        return valid(GoodbyeEvent{});
    // Eight consecutive command numbers stand for the eight slots: trackVolume + 3 is the volume
    // of slot 3.
    if (number >= uint8_t(C::trackVolume) && number < uint8_t(C::trackVolume) + 8)
        return valid(LevelChangedEvent<Volume>{uint8_t(number - uint8_t(C::trackVolume)), value});
    if (number >= uint8_t(C::trackPan) && number < uint8_t(C::trackPan) + 8)
        return valid(LevelChangedEvent<Pan>{uint8_t(number - uint8_t(C::trackPan)), value});
    if (number == uint8_t(C::configureSurface) || isStateSysex(number))
        return {};
    return valid(DawState{number, value, 0, {}});
}

DecodedDawEvent decodeDawStateSysex(const QHL2::MIDI::SysEx& record) {
    const std::vector<uint8_t>& bytes = record.data;
    // The length is tested first, because the mark comparison and the command and value reads
    // below rely on at least eight bytes.
    if (bytes.size() < kShortestFrame || record.manufacturerId != DeviceIds::kSysExManufacturerId ||
        !std::equal(kFrameMark.begin(), kFrameMark.end(), bytes.begin() + kMarkOffset))
        return {};
    const uint8_t command = bytes[kCommandOffset];
    if (command == uint8_t(controller_command_id::configureSurface))
        return decodeConfigureSurface(bytes);
    if (!isStateSysex(command))
        return {};
    DawState state{command, bytes[kValueOffset], 0, {}};
    // Index and data are optional: an eight-byte frame keeps index 0 and empty data, a nine-byte
    // one has an index only.
    if (bytes.size() > kIndexOffset)
        state.index = bytes[kIndexOffset];
    if (bytes.size() > kDataOffset)
        state.data.assign(bytes.begin() + kDataOffset, bytes.end());
    return valid(std::move(state));
}

} // namespace OV::dawcontrol::generic_daw

// The generic DAW protocol as bytes: what the decoders make of the DAW's control changes and "DC" frames, what the
// converter stores, and the control changes its commands send.

#include "DawLinkFixtures.h"

#include "OV/dawcontrol/generic_daw/DawStateConverter.h"

#include "OV/DeviceIds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OV::dawcontrol::generic_daw {
namespace {

using Sent = std::pair<uint8_t, uint8_t>;

// Packs three MIDI 1.0 bytes into the single 32-bit word the decoder reads, on group 0. The fourth
// byte of the event is padding.
uint32_t controlChange(uint8_t status, uint8_t number, uint8_t value) {
    return midiToUmp(QHL2::MIDI::Event{{status, number, value, 0}}, 0);
}

// The default status 0xBF is a control change (0xB) on channel 16 (low nibble 15); the tests pass
// another status to show that it is turned away.
DecodedDawEvent decodeCc(uint8_t number, uint8_t value, uint8_t status = 0xBF) {
    return decodeDawStateUmp(controlChange(status, number, value));
}

// The frame's bytes after the manufacturer id: two free bytes, "DC" 1 0, command, value, then index and data.
QHL2::MIDI::SysEx frame(uint8_t command, uint8_t value, std::vector<uint8_t> rest = {}) {
    // The manufacturer id is kept apart from the data, so the mark 0x44 0x43 sits at data[2] and
    // data[3], the command at data[6], the value at data[7], and a track index, if there is one,
    // at data[8].
    QHL2::MIDI::SysEx record{DeviceIds::kSysExManufacturerId, {0x12, 0x34, 0x44, 0x43, 0x01, 0x00, command, value}};
    for (const uint8_t b : rest)
        record.data.push_back(b);
    return record;
}

// Joins a decoder to a converter and keeps what the converter sends, so a test can check both the
// state stored and the commands that went out. The sender captures this object's address, so the
// object must stay where it was built.
struct RecordingConverter {
    // Declared before the converter, so that it is built before the sender that writes to it and
    // destroyed after it.
    std::vector<Sent> sent;
    DawStateConverter converter{
        [this](controller_command_id command, uint8_t value) { sent.emplace_back(uint8_t(command), value); }, 0};

    void apply(const QHL2::MIDI::SysEx& record) {
        // ASSERT_TRUE leaves only this helper when it fails: the event is not applied, but the
        // calling test runs on, and its later checks may then fail as a consequence.
        const DecodedDawEvent decoded = decodeDawStateSysex(record);
        ASSERT_TRUE(decoded.valid);
        converter.applyDawEvent(decoded.event);
    }
    void applyCc(uint8_t number, uint8_t value) {
        const DecodedDawEvent decoded = decodeCc(number, value);
        ASSERT_TRUE(decoded.valid);
        converter.applyDawEvent(decoded.event);
    }
};

TEST(DawProtocolDecoding, ControlChangesOfChannel16ByNumber) {
    // Number 3 has a meaning only as a frame command, where it carries the orientation text.
    EXPECT_FALSE(decodeCc(3, 1).valid);
    // These numbers are refused as control changes although most of them are commands of frames;
    // the next one, 75, is taken as a control change and refused as a frame.
    for (uint8_t number = 64; number <= 74; ++number)
        EXPECT_FALSE(decodeCc(number, 1).valid) << int(number);
    // Number 16 is accepted on channel 16, so a refusal here can come only from the status byte.
    for (uint8_t status = 0xB0; status < 0xBF; ++status)
        EXPECT_FALSE(decodeCc(16, 1, status).valid) << int(status);
    EXPECT_FALSE(decodeCc(16, 1, 0x9F).valid); // a note-on of channel 16

    const DecodedDawEvent hello = decodeCc(1, 0);
    ASSERT_TRUE(hello.valid);
    EXPECT_EQ(std::get<HelloEvent>(hello.event), HelloEvent{0});
    EXPECT_TRUE(std::holds_alternative<GoodbyeEvent>(decodeCc(2, 0).event));
    // Levels have one number per slot: volumes start at 80 and pans at 88. So 87 is the volume of
    // slot 7 (87 - 80) and 88 is the pan of slot 0.
    EXPECT_EQ(std::get<LevelChangedEvent<Volume>>(decodeCc(87, 100).event), (LevelChangedEvent<Volume>{7, 100}));
    EXPECT_EQ(std::get<LevelChangedEvent<Pan>>(decodeCc(88, 64).event), (LevelChangedEvent<Pan>{0, 64}));
    // A control change has room for neither a track index nor data, so the decoded state holds
    // index 0 and an empty list.
    EXPECT_EQ(std::get<DawState>(decodeCc(75, 9).event), (DawState{75, 9, 0, {}}));

    // A MIDI 2.0 word (type 4) is not taken, nor a system message.
    EXPECT_FALSE(decodeDawStateUmp((controlChange(0xBF, 16, 1) & 0x0FFFFFFF) | 0x40000000).valid);
    // The top four bits of the word are its message type. 0xF8 is packed as type 1, system
    // messages, which sets it apart from the channel messages.
    EXPECT_EQ(midiToUmp(QHL2::MIDI::Event{{0xF8, 0, 0, 0}}, 0) >> 28, 1u);
}

TEST(DawProtocolDecoding, SystemExclusiveFrames) {
    EXPECT_FALSE(decodeDawStateSysex({DeviceIds::kSysExManufacturerId, {0x12, 0x34, 0x44, 0x43, 0x01, 0x00, 72}})
                     .valid); // 7 data bytes: no value
    // Each altered frame differs from an accepted one in a single place, so that place alone
    // explains the refusal: here the manufacturer id, below the second byte of the mark.
    QHL2::MIDI::SysEx foreign = frame(72, 0);
    foreign.manufacturerId = 0x7D;
    EXPECT_FALSE(decodeDawStateSysex(foreign).valid);
    QHL2::MIDI::SysEx noMark = frame(72, 0);
    noMark.data[3] = 0x42;
    EXPECT_FALSE(decodeDawStateSysex(noMark).valid);
    EXPECT_FALSE(decodeDawStateSysex(frame(75, 0, {0})).valid);
    // The text must match in full: one letter short is refused, and so is the command with no text
    // at all.
    EXPECT_FALSE(decodeDawStateSysex(frame(3, 1, testing::indexAndText(0, "track_orientatio"))).valid);
    EXPECT_FALSE(decodeDawStateSysex(frame(3, 1)).valid);

    // The index byte may be missing; the event then has index 0. When it is there, as in the next
    // frame, the first byte after the value is the index and the rest is data.
    EXPECT_EQ(std::get<DawState>(decodeDawStateSysex(frame(67, 1)).event), (DawState{67, 1, 0, {}}));
    EXPECT_EQ(std::get<DawState>(decodeDawStateSysex(frame(72, 0, testing::indexAndText(2, "Bass"))).event),
              (DawState{72, 0, 2, {'B', 'a', 's', 's'}}));
    // The frame's index 9 does not reach the event, while the value 5 is passed on unchanged; the
    // converter later turns it into an orientation.
    EXPECT_EQ(std::get<ConfigureSurfaceEvent>(
                  decodeDawStateSysex(frame(3, 5, testing::indexAndText(9, "track_orientation"))).event),
              (ConfigureSurfaceEvent{0, 5}));
}

TEST(DawStateConverterTest, StatesFromControlChanges) {
    RecordingConverter r;
    r.applyCc(75, 127); // a number without a state changes nothing
    EXPECT_EQ(r.converter.tracks(), DawStateConverter(nullptr, 0).tracks());

    const std::vector<std::pair<uint8_t, bool (DawStateConverter::*)() const>> flags = {
        {16, &DawStateConverter::playState},
        {18, &DawStateConverter::recordState},
        {19, &DawStateConverter::recordShiftedState},
        {20, &DawStateConverter::stopState},
        {21, &DawStateConverter::stopShiftedAvailable},
        {22, &DawStateConverter::loopState},
        {23, &DawStateConverter::metronomeState},
        {32, &DawStateConverter::undoAvailable},
        {33, &DawStateConverter::redoAvailable},
        {34, &DawStateConverter::quantizeAvailable},
        {35, &DawStateConverter::automationState},
        {102, &DawStateConverter::dawSelectedTrackMuted},
        {103, &DawStateConverter::dawSelectedTrackSoloed},
        {105, &DawStateConverter::dawSelectedTrackMutedBySolo},
    };
    // Each flag starts false, becomes true for a value other than 0 or 1, and falls back at 0: the
    // value is a truth value, not a code to compare with 1.
    for (const auto& [number, query] : flags) {
        EXPECT_FALSE((r.converter.*query)()) << int(number);
        r.applyCc(number, 5);
        EXPECT_TRUE((r.converter.*query)()) << int(number);
        r.applyCc(number, 0);
        EXPECT_FALSE((r.converter.*query)()) << int(number);
    }
    // The value is a pair of bits: 1 allows backward, 2 allows forward, 3 both. Number 48 is for
    // tracks, 50 for scenes and 49 for banks; the different values show that they are stored
    // apart.
    r.applyCc(48, 1);
    r.applyCc(50, 2);
    r.applyCc(49, 3);
    EXPECT_TRUE(r.converter.canNavigateTracksBackward());
    EXPECT_FALSE(r.converter.canNavigateTracksForward());
    EXPECT_FALSE(r.converter.canNavigateScenesBackward());
    EXPECT_TRUE(r.converter.canNavigateScenesForward());
    EXPECT_TRUE(r.converter.canNavigateBanksBackward() && r.converter.canNavigateBanksForward());
    r.applyCc(104, 6);
    EXPECT_EQ(r.converter.dawSelectedTrackKind(), 5);
    // Taking in the DAW's state sends nothing back; an echo here could set the two sides answering
    // each other.
    EXPECT_TRUE(r.sent.empty());
}

TEST(DawStateConverterTest, LevelsOfASlot) {
    RecordingConverter r;
    // The centre 64 is 64 steps above the lowest value but 63 below the highest. One straight
    // scale from 0 to 127 would put 64 slightly above zero, so the three points together pin down
    // an exact centre and exact ends.
    const std::vector<std::pair<uint8_t, float>> pans = {{64, 0.0f}, {0, -1.0f}, {127, 1.0f}};
    for (const auto& [value, pan] : pans) {
        r.applyCc(88, value);
        EXPECT_FLOAT_EQ(r.converter.tracks().at(0).pan, pan) << int(value);
    }
    r.applyCc(80, 127);
    EXPECT_FLOAT_EQ(r.converter.tracks().at(0).volume, 1.0f);
    // Applied directly because no control change can express it: 80 + 8 is 88, the number of the
    // first pan.
    r.converter.applyDawEvent(LevelChangedEvent<Volume>{8, 127}); // no ninth track
    EXPECT_EQ(r.converter.tracks().size(), 8u);
}

TEST(DawStateConverterTest, SelectionByTrack) {
    RecordingConverter r;
    // Selection is exclusive: choosing 3 drops 5 without a clearing frame for 5.
    r.apply(frame(66, 1, {5}));
    r.apply(frame(66, 1, {3}));
    EXPECT_EQ(r.converter.selectedTrackIndex(), 3u);
    for (std::size_t index = 0; index < 8; ++index)
        EXPECT_EQ(r.converter.tracks().at(index).selected, index == 3) << index;

    r.apply(frame(66, 1, {1}));
    r.apply(frame(66, 0, {3})); // clearing a track that is not selected leaves the others
    EXPECT_TRUE(r.converter.tracks().at(1).selected);
    r.apply(frame(66, 0, {1}));
    EXPECT_FALSE(r.converter.tracks().at(1).selected);

    // None selected: index 0, the first track, no name.
    r.apply(frame(72, 0, testing::indexAndText(0, "Drums")));
    EXPECT_EQ(r.converter.selectedTrackIndex(), 0u);
    EXPECT_EQ(r.converter.selectedTrack().name, "Drums");
    EXPECT_EQ(r.converter.selectedTrackName(), "");
    // Index 0 stands both for no selection and for the first track. Only the selected name tells
    // them apart, going from empty to "Drums" here.
    r.apply(frame(66, 1, {0}));
    EXPECT_EQ(r.converter.selectedTrackName(), "Drums");
}

TEST(DawStateConverterTest, TextsAndFlagsOfATrack) {
    RecordingConverter r;
    r.apply(frame(70, 0, testing::indexAndText(2, "-6.0 dB")));
    r.apply(frame(70, 0, {2})); // no data: kept
    EXPECT_EQ(r.converter.tracks().at(2).volumeText, "-6.0 dB");
    r.apply(frame(71, 0, testing::indexAndText(2, "L20")));
    r.apply(frame(71, 0, {2}));
    EXPECT_EQ(r.converter.tracks().at(2).panText, "L20");
    r.apply(frame(72, 0, testing::indexAndText(2, "Keys")));
    r.apply(frame(72, 0, {2})); // no data: emptied
    EXPECT_EQ(r.converter.tracks().at(2).name, "");
    // The instance text belongs to no track. Unlike the volume and pan texts, it is emptied by a
    // frame without data.
    r.apply(frame(65, 0, testing::indexAndText(0, "OVPB01 Piano")));
    EXPECT_EQ(r.converter.instanceText(), "OVPB01 Piano");
    r.apply(frame(65, 0));
    EXPECT_EQ(r.converter.instanceText(), "");

    // The kind is translated on the way in: 5 on the wire is stored as 4.
    r.apply(frame(64, 5, {1}));
    r.apply(frame(67, 1, {1}));
    r.apply(frame(68, 1, {1}));
    r.apply(frame(69, 1, {1}));
    r.apply(frame(74, 1, {1}));
    const Track track = r.converter.tracks().at(1);
    EXPECT_EQ(track.kind, 4);
    EXPECT_TRUE(track.muted && track.soloed && track.armed && track.mutedBySolo);

    // An index past the three lists changes nothing, whatever the command.
    const Tracks before = r.converter.tracks();
    r.apply(frame(67, 0, {8}));
    r.apply(frame(66, 1, {255}));
    // The index is checked even for meters, which do not use it to choose a slot. Without the
    // check, levels 1 and 2 would land in the first track.
    r.apply(frame(73, 2, {255, 1, 2}));
    EXPECT_EQ(r.converter.tracks(), before);
}

TEST(DawStateConverterTest, MetersAndOrientation) {
    RecordingConverter r;
    // Meter levels count only with value 2; with value 1 the same kind of frame leaves the meters
    // at zero.
    r.apply(frame(73, 1, {0, 127, 127}));
    EXPECT_EQ(r.converter.tracks().at(0).meterLeft, 0.0f);
    // Index 7 is valid but does not offset the levels, which are left and right pairs from track
    // 0: (127, 0), (127, 127), then a lone 127. The third track gets its left level, and its right
    // level reads 0.
    r.apply(frame(73, 2, {7, 127, 0, 127, 127, 127}));
    const Tracks tracks = r.converter.tracks();
    EXPECT_FLOAT_EQ(tracks.at(0).meterLeft, 1.0f);
    EXPECT_FLOAT_EQ(tracks.at(0).meterRight, 0.0f);
    EXPECT_FLOAT_EQ(tracks.at(1).meterLeft, 1.0f);
    EXPECT_FLOAT_EQ(tracks.at(1).meterRight, 1.0f);
    EXPECT_FLOAT_EQ(tracks.at(2).meterLeft, 1.0f);
    EXPECT_FLOAT_EQ(tracks.at(2).meterRight, 0.0f);

    // Any value above 0 may arrive here; 5 is stored as 1, not as 5.
    r.apply(frame(3, 5, testing::indexAndText(0, "track_orientation")));
    EXPECT_EQ(r.converter.orientation(), 1);
    r.apply(frame(3, 0, testing::indexAndText(0, "track_orientation")));
    EXPECT_EQ(r.converter.orientation(), 0);
}

TEST(DawStateConverterTest, CommandBytes) {
    struct Case {
        // A plain function pointer is enough, since the lambdas capture nothing and receive the
        // converter as their argument.
        uint8_t version;
        void (*act)(DawStateConverter&);
        Sent sent;
    };
    // Negative amounts are sent as seven-bit two's complement: -1 is 127 and -63 is 65. Under
    // version 1 a volume change of 0.5 becomes 0 and -3 is limited to -1. Under version 2 a change
    // of 1 spans 63 steps, so 0.5 gives 31.5, cut to 31, and 2.0 is held at 63. Transport moves
    // are whole steps limited the same way: -100 becomes -63, sent as 65.
    const std::vector<Case> cases = {
        {1, [](DawStateConverter& c) { c.changeSelectedTrackVolume(0.5f); }, {100, 0}},
        {1, [](DawStateConverter& c) { c.changeSelectedTrackVolume(-3.0f); }, {100, 127}},
        {2, [](DawStateConverter& c) { c.changeSelectedTrackVolume(0.5f); }, {100, 31}},
        {2, [](DawStateConverter& c) { c.changeSelectedTrackVolume(2.0f); }, {100, 63}},
        {2, [](DawStateConverter& c) { c.changeSelectedTrackPan(-1e30f); }, {101, 65}},
        {1, [](DawStateConverter& c) { c.moveTransport(-100); }, {52, 65}},
        {1, [](DawStateConverter& c) { c.moveLoop(5); }, {53, 5}},
        {3, [](DawStateConverter& c) { c.sendHello(); }, {1, 3}},
        {1, [](DawStateConverter& c) { c.previousTrack(); }, {48, 127}},
        {1, [](DawStateConverter& c) { c.nextScene(); }, {50, 1}},
        {1, [](DawStateConverter& c) { c.clipActionShifted(); }, {97, 1}},
        {1, [](DawStateConverter& c) { c.changeTrackPan(3, 1.0f); }, {91, 1}},
        {2, [](DawStateConverter& c) { c.changeTrackVolume(5, -1.0f); }, {85, 65}},
        {1, [](DawStateConverter& c) { c.selectTrack(7); }, {66, 7}},
        {2, [](DawStateConverter& c) { c.muteSelectedTrackByVersion(); }, {67, 0}},
        {3, [](DawStateConverter& c) { c.soloSelectedTrackByVersion(); }, {103, 1}},
    };
    // A new recorder for each case keeps state from leaking between them. Comparing the whole list
    // also proves that setting the version sends nothing and that the action sends exactly one
    // command.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        RecordingConverter r;
        r.converter.setProtocolVersion(cases[i].version);
        cases[i].act(r.converter);
        EXPECT_EQ(r.sent, std::vector<Sent>{cases[i].sent}) << "case " << i;
    }

    RecordingConverter r;
    // Slots run from 0 to 7, so 8 is dropped rather than sent as a neighbouring number; a volume
    // change of zero is dropped too.
    r.converter.selectTrack(8);
    r.converter.changeTrackVolume(8, 1.0f);
    r.converter.changeTrackVolume(0, 0.0f);
    EXPECT_TRUE(r.sent.empty());
    DawStateConverter silent(nullptr, 0);
    silent.play(); // an empty sender drops the command
}

TEST(DawStateConverterTest, TempoAvailabilityByVersion) {
    RecordingConverter r;
    // Versions 1 and 2 offer the tempo without any word from the DAW; version 3 waits until
    // control change 24 reports it.
    for (uint8_t version : {1, 2}) {
        r.converter.setProtocolVersion(version);
        EXPECT_TRUE(r.converter.tempoAvailable());
    }
    r.converter.setProtocolVersion(3);
    EXPECT_FALSE(r.converter.tempoAvailable());
    r.applyCc(24, 1);
    EXPECT_TRUE(r.converter.tempoAvailable());
}

TEST(DawStateConverterTest, ResetAndTheEmptyList) {
    RecordingConverter r;
    // Gives the reset something to clear; otherwise the comparison with a new converter would hold
    // even if reset did nothing.
    r.apply(frame(72, 0, testing::indexAndText(1, "Lead")));
    r.converter.reset();
    EXPECT_EQ(r.converter.tracks(), DawStateConverter(nullptr, 0).tracks());
    EXPECT_EQ(r.converter.tracks().size(), 8u);
    // The translation is not a plain subtraction: 3 becomes 1 and 0 becomes 6, while 5 becomes 4
    // for a track's kind above.
    EXPECT_EQ(trackTypeFromWire(0), 6);
    EXPECT_EQ(trackTypeFromWire(3), 1);
}

} // namespace
} // namespace OV::dawcontrol::generic_daw

/*
 * Keeps the DAW's reported state and turns the keyboard's actions into command and value pairs for
 * the sender. Incoming events enter at applyDawEvent, which handles connection, orientation and
 * levels itself and passes the rest to applyDawState, and from there per-track commands go on to
 * applyTrackState. The lock is not recursive, so a method that holds it must use
 * selectedIndexLocked and not the public readers. Commands do not change the stored state; it
 * changes when the DAW reports back.
 */
#include "OV/dawcontrol/generic_daw/DawStateConverter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace OV::dawcontrol::generic_daw {

namespace {

constexpr int32_t kRelativeLimit = 63;
constexpr float kLevelScale = 1.0f / 127.0f;
constexpr uint8_t kPanCentre = 64;
constexpr uint8_t kMeterLevels = 2; // the meter command's value that carries levels

// Negative steps become seven-bit two's complement: -1 is sent as 127, -63 as 65, and 63 stays 63.
uint8_t relativeValue(int32_t steps) {
    return uint8_t(std::clamp(steps, -kRelativeLimit, kRelativeLimit) & 0x7F);
}

} // namespace

int32_t trackTypeFromWire(uint8_t kind) {
    switch (kind) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    case 4:
        return 3;
    case 5:
        return Track::kReturn;
    case 6:
        return Track::kMaster;
    default:
        return Track::kNoChannel;
    }
}

IDawStateConverter::~IDawStateConverter() = default;

DawStateConverter::DawStateConverter(Sender sender, int32_t orientation)
    : m_sender(std::move(sender)), m_orientation(orientation) {
    // The records must exist before the first event, since applyDawState drops a state whose index
    // is not below the track count, transport states included.
    m_tracks.reset(kInitialTrackCount);
}

// Only the track lists start afresh; the flags, the orientation, the connection and the instance
// text keep their values.
void DawStateConverter::reset() {
    const std::lock_guard lock(m_lock);
    m_tracks.reset(kInitialTrackCount);
}

// Announces the stored version, so setProtocolVersion has to come first; until then it is 1.
void DawStateConverter::sendHello() {
    send(controller_command_id::hello, protocolVersion());
}

// Runs the sender on the calling thread. No method here calls it with m_lock held, so a sender may
// read the converter without deadlock.
void DawStateConverter::send(controller_command_id command, uint8_t value) const {
    if (m_sender)
        m_sender(command, value);
}

void DawStateConverter::moveTransport(int32_t steps) {
    send(controller_command_id::moveTransport, relativeValue(steps));
}

void DawStateConverter::moveLoop(int32_t steps) {
    send(controller_command_id::moveLoop, relativeValue(steps));
}

uint8_t DawStateConverter::encodeRelative(float delta) const {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(delta))
        return 0;
    // Clamped as a float first: a huge step must not overflow the conversion.
    const float scaled = protocolVersion() == 1 ? std::clamp(delta, -1.0f, 1.0f)
                                                : std::clamp(delta * float(kRelativeLimit), -64.0f, 64.0f);
    // Truncation goes towards zero. With version 2 a delta of 0.5 gives 31.5 and is sent as 31,
    // and -0.5 gives -31, sent as 97. With version 1 anything short of a full step gives 0. The
    // float limit of 64 is cut to 63 in relativeValue.
    return relativeValue(int32_t(std::trunc(scaled)));
}

void DawStateConverter::changeSelectedTrackVolume(float delta) {
    send(controller_command_id::selectedTrackVolume, encodeRelative(delta));
}

void DawStateConverter::changeSelectedTrackPan(float delta) {
    send(controller_command_id::selectedTrackPan, encodeRelative(delta));
}

void DawStateConverter::selectTrack(uint32_t slot) {
    // The test comes before the narrowing to a byte; otherwise slot 256 would select track 0.
    if (slot < kTrackSlots)
        send(controller_command_id::selectTrack, uint8_t(slot));
}

void DawStateConverter::muteTrack(uint32_t slot) {
    if (slot < kTrackSlots)
        send(controller_command_id::muteTrack, uint8_t(slot));
}

void DawStateConverter::soloTrack(uint32_t slot) {
    if (slot < kTrackSlots)
        send(controller_command_id::soloTrack, uint8_t(slot));
}

// The slot is part of the command number here, not the value, so a slot of 8 or more would land on
// a number outside the block of eight. A tiny delta that is not zero still goes out, possibly as
// value 0.
void DawStateConverter::sendTrackLevelChange(uint8_t base, uint32_t slot, float delta) {
    if (delta == 0.0f || std::isnan(delta) || slot >= kTrackSlots)
        return;
    send(uint8_t(base + slot), encodeRelative(delta));
}

void DawStateConverter::changeTrackVolume(uint32_t slot, float delta) {
    sendTrackLevelChange(uint8_t(controller_command_id::trackVolume), slot, delta);
}

void DawStateConverter::changeTrackPan(uint32_t slot, float delta) {
    sendTrackLevelChange(uint8_t(controller_command_id::trackPan), slot, delta);
}

// Below version 3 the DAW is addressed by slot: with no track selected the index is 0 and the
// first slot is muted, and an index of 8 or more is dropped by muteTrack.
void DawStateConverter::muteSelectedTrackByVersion() {
    if (protocolVersion() >= 3)
        muteSelectedTrack();
    else
        muteTrack(uint32_t(selectedTrackIndex()));
}

void DawStateConverter::soloSelectedTrackByVersion() {
    if (protocolVersion() >= 3)
        soloSelectedTrack();
    else
        soloTrack(uint32_t(selectedTrackIndex()));
}

bool DawStateConverter::tempoAvailable() const {
    return protocolVersion() < 3 || flag(kTempo);
}

// The level branches take the lock themselves, and the last branch must not, because applyDawState
// locks again. Events are applied whether or not the connected flag is set.
void DawStateConverter::applyDawEvent(const DawEvent& event) {
    std::visit(
        [this](const auto& alternative) {
            using Alternative = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<Alternative, HelloEvent>) {
                m_connected.store(true);
            } else if constexpr (std::is_same_v<Alternative, GoodbyeEvent>) {
                m_connected.store(false);
            } else if constexpr (std::is_same_v<Alternative, ConfigureSurfaceEvent>) {
                if (alternative.setting == ConfigureSurfaceEvent::kTrackOrientation)
                    m_orientation.store(alternative.value != 0 ? 1 : 0);
            } else if constexpr (std::is_same_v<Alternative, LevelChangedEvent<Volume>>) {
                const std::lock_guard lock(m_lock);
                if (alternative.slot < m_tracks.size())
                    m_tracks.at(alternative.slot).volume = float(alternative.value) * kLevelScale;
            } else if constexpr (std::is_same_v<Alternative, LevelChangedEvent<Pan>>) {
                // The centre needs its own case: 64 would otherwise come out as about 0.008
                // instead of 0. The ends map exactly, 0 to -1 and 127 to 1.
                const std::lock_guard lock(m_lock);
                if (alternative.slot < m_tracks.size())
                    m_tracks.at(alternative.slot).pan =
                        alternative.value == kPanCentre ? 0.0f : (float(alternative.value) * kLevelScale - 0.5f) * 2.0f;
            } else {
                applyDawState(alternative);
            }
        },
        event);
}

void DawStateConverter::applyDawState(const DawState& state) {
    using C = controller_command_id;
    const std::lock_guard lock(m_lock);
    const std::size_t count = m_tracks.size();
    // This guards the record access at the end, but applies to every command. States that came as
    // control changes carry index 0 and pass as long as there is one track.
    if (state.index >= count)
        return;
    const bool on = state.value != 0;
    switch (C(state.command)) {
    case C::play:
        return setFlag(kPlay, on);
    case C::record:
        return setFlag(kRecord, on);
    case C::recordShifted:
        return setFlag(kRecordShifted, on);
    case C::stop:
        return setFlag(kStop, on);
    case C::stopShifted:
        return setFlag(kStopShifted, on);
    case C::loop:
        return setFlag(kLoop, on);
    case C::metronome:
        return setFlag(kMetronome, on);
    case C::tempo:
        return setFlag(kTempo, on);
    case C::undo:
        return setFlag(kUndo, on);
    case C::redo:
        return setFlag(kRedo, on);
    case C::quantize:
        return setFlag(kQuantize, on);
    case C::automation:
        return setFlag(kAutomation, on);
    case C::selectedTrackMuted:
        return setFlag(kSelectedMuted, on);
    case C::selectedTrackSoloed:
        return setFlag(kSelectedSoloed, on);
    case C::selectedTrackMutedBySolo:
        return setFlag(kSelectedMutedBySolo, on);
    // The navigation values are bit sets, bit 0 for backward and bit 1 for forward: 2 means
    // forward only, 3 both ways.
    case C::navigateTracks:
        setFlag(kTracksBackward, (state.value & 1) != 0);
        return setFlag(kTracksForward, (state.value & 2) != 0);
    case C::navigateBanks:
        setFlag(kBanksBackward, (state.value & 1) != 0);
        return setFlag(kBanksForward, (state.value & 2) != 0);
    case C::navigateScenes:
        setFlag(kScenesBackward, (state.value & 1) != 0);
        return setFlag(kScenesForward, (state.value & 2) != 0);
    case C::selectedTrackKind:
        return m_selectedTrackKind.store(trackTypeFromWire(state.value));
    default:
        break;
    }
    // These commands address one record; the index was checked above, and the lock stays held
    // during the call.
    if (state.command >= uint8_t(C::trackKind) && state.command <= uint8_t(C::mutedBySolo))
        applyTrackState(state, m_tracks.at(state.index));
}

void DawStateConverter::applyTrackState(const DawState& state, Track& track) {
    using C = controller_command_id;
    const bool on = state.value != 0;
    const auto text = [&state] { return std::string(state.data.begin(), state.data.end()); };
    switch (C(state.command)) {
    case C::trackKind:
        track.kind = trackTypeFromWire(state.value);
        break;
    // The text belongs to the whole DAW, not to the indexed track; empty data clears it.
    case C::instanceText:
        m_instanceText = text();
        break;
    case C::selectTrack:
        // Selecting a track deselects all others, so one report moves the selection. A report with
        // value 0 clears just the track it names.
        if (on) {
            for (std::size_t index = 0; index < m_tracks.size(); ++index)
                m_tracks.at(index).selected = index == state.index;
        } else {
            track.selected = false;
        }
        break;
    case C::muteTrack:
        track.muted = on;
        break;
    case C::soloTrack:
        track.soloed = on;
        break;
    case C::armTrack:
        track.armed = on;
        break;
    // Empty data keeps the last volume or pan text, whereas an empty track name below does replace
    // the old one.
    case C::volumeText:
        if (!state.data.empty())
            track.volumeText = text();
        break;
    case C::panText:
        if (!state.data.empty())
            track.panText = text();
        break;
    case C::trackName:
        track.name = text();
        break;
    case C::meters:
        if (state.value == kMeterLevels) {
            // One frame carries levels for all tracks from the first on, as left and right pairs,
            // and the index is not used: byte 5 is the right level of track 2. Surplus bytes are
            // ignored, and tracks past the end of a short frame keep their levels.
            const std::size_t levels = std::min(state.data.size(), 2 * m_tracks.size());
            for (std::size_t k = 0; k < levels; ++k) {
                Track& metered = m_tracks.at(k / 2);
                (k % 2 == 0 ? metered.meterLeft : metered.meterRight) = float(state.data[k]) * kLevelScale;
            }
        }
        break;
    case C::mutedBySolo:
        track.mutedBySolo = on;
        break;
    default:
        break;
    }
}

// The caller holds m_lock. A result of 0 means either that the first track is selected or that
// none is, so a caller that cares must test the record's selected flag.
std::size_t DawStateConverter::selectedIndexLocked() const {
    const std::size_t count = m_tracks.size();
    for (std::size_t index = 0; index < count; ++index)
        if (m_tracks.at(index).selected)
            return index;
    return 0;
}

std::size_t DawStateConverter::selectedTrackIndex() const {
    const std::lock_guard lock(m_lock);
    return selectedIndexLocked();
}

std::string DawStateConverter::selectedTrackName() const {
    const std::lock_guard lock(m_lock);
    const std::size_t index = selectedIndexLocked();
    const Track& track = m_tracks.at(index);
    // Tells a real selection from the fallback index 0, which would otherwise give the first
    // track's name.
    return track.selected ? track.name : std::string();
}

// Index and record are read under one lock, so they belong together; selectedTrackIndex followed
// by tracks could see a change in between.
Track DawStateConverter::selectedTrack() const {
    const std::lock_guard lock(m_lock);
    return m_tracks.at(selectedIndexLocked());
}

bool DawStateConverter::isSelectedTrackMuted() const {
    const std::lock_guard lock(m_lock);
    const std::size_t index = selectedIndexLocked();
    // The size test covers empty lists, where the fallback index 0 has no record.
    return index < m_tracks.size() && m_tracks.at(index).muted;
}

bool DawStateConverter::isSelectedTrackSoloed() const {
    const std::lock_guard lock(m_lock);
    const std::size_t index = selectedIndexLocked();
    return index < m_tracks.size() && m_tracks.at(index).soloed;
}

Tracks DawStateConverter::tracks() const {
    const std::lock_guard lock(m_lock);
    // The copy is complete before the guard releases the lock.
    return m_tracks;
}

std::string DawStateConverter::instanceText() const {
    const std::lock_guard lock(m_lock);
    return m_instanceText;
}

} // namespace OV::dawcontrol::generic_daw

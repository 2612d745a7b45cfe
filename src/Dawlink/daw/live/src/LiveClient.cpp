/*
 * Keeps a mirror of the Live session (transport flags, tracks, clip slots, selection) from the OSC
 * messages that Live sends, and sends the keyboard's actions back as OSC. A message goes through
 * the address table to its handler, which decodes it and writes to the mirror under the mirror
 * lock. Actions read what they need under that lock, let go of it and then send; they leave the
 * mirror alone, which changes when Live reports the result. The tick applies a postponed session
 * size, spreads out the track-info requests and repaints the LEDs. Sizes and request counters
 * belong to the service thread and have no lock.
 */
#include "OV/dawcontrol/live/LiveClient.h"

#include "LiveLinkCodes.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"
#include "OV/dawcontrol/live/LiveServer.h"
#include "OV/dawcontrol/live/LiveWire.h"

#include "OV/GP/Check.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <oscpack/osc/OscOutboundPacketStream.h>

#include <array>
#include <utility>

namespace OV::dawcontrol::live {

namespace {

using Kind = Track::Kind;

using detail::kLogChannel;
constexpr std::size_t kInstanceNameLength = 6;
constexpr int32_t kWireNormalTrack = 5; // the track-info request's type of a normal track
constexpr int32_t kWireReturnTrack = 3;
constexpr int32_t kWireMaster = 4;
constexpr int32_t kHighestClipState = 5;
constexpr std::size_t kClipInfoArguments = 9;

// The three readers throw oscpack's exceptions when an argument is missing or has another type; an
// integer is not accepted where a float is read. onOscMessage catches both, so a handler needs no
// check of its own.
osc::int32 readInt(osc::ReceivedMessageArgumentStream& arguments) {
    osc::int32 value = 0;
    arguments >> value;
    return value;
}

float readFloat(osc::ReceivedMessageArgumentStream& arguments) {
    float value = 0.0f;
    arguments >> value;
    return value;
}

// Returns a copy, because the pointer that oscpack gives points into the received packet.
std::string readString(osc::ReceivedMessageArgumentStream& arguments) {
    const char* value = "";
    arguments >> value;
    return value;
}

// One message with the arguments in order (32-bit integers and floats), built on the stack.
template <class... Arguments> void sendOscMessage(OSCSender& sender, const char* address, Arguments... arguments) {
    // The whole message, address and type tags included, has to fit this buffer; oscpack throws
    // when it does not.
    std::array<char, OSCSender::kBufferSize> buffer;
    osc::OutboundPacketStream packet(buffer.data(), buffer.size());
    packet << osc::BeginMessage(address);
    ((packet << arguments), ...);
    packet << osc::EndMessage;
    sender.send(packet);
}

// OSC integers of this kind have 32 bits, so the mirror's 64-bit indices are narrowed here.
osc::int32 wireInt(uint64_t value) {
    return osc::int32(value);
}

// The toggles send the wanted state, not a "flip" command: with loop on in the mirror, 0 goes out.
// Two toggles before Live has reported back therefore send the same value.
osc::int32 flagToSend(bool current) {
    return current ? 0 : 1;
}

// A return named "B-Delay" is shown with the label B and the name Delay: the whole name is capitals, a hyphen and
// the rest, the rest without a line break (what "^([A-Z]+)(-)(.*)$" matches in ECMAScript), else both stay.
void splitReturnTrackName(Track& record) {
    if (record.kind != Kind::kReturn)
        return;
    const std::string& name = record.name;
    std::size_t capitals = 0;
    while (capitals < name.size() && name[capitals] >= 'A' && name[capitals] <= 'Z')
        ++capitals;
    // "Delay" stops after one capital at "e" and stays whole, as do "AB" without a hyphen and
    // "-Delay" without a capital. "AB-" passes: its label is AB and its name becomes empty.
    if (capitals == 0 || capitals >= name.size() || name[capitals] != '-')
        return;
    if (name.find_first_of("\n\r", capitals + 1) != std::string::npos)
        return;
    // The label is cut out first, because name refers to record.name, which the next line
    // overwrites.
    std::string label = name.substr(0, capitals);
    record.name = name.substr(capitals + 1);
    record.label = std::move(label);
}

// Return 0 is "A" and return 2 is "C"; every other kind counts from 1, so track 0 is "1". The sum
// is made in 64 bits so that the highest index cannot overflow.
std::string trackLabel(int32_t kind, int32_t index) {
    if (kind == Kind::kReturn)
        return std::string(1, char('A' + index));
    return std::to_string(int64_t(index) + 1);
}

// A described track: its label from its index (a return's from its name's prefix too), its meters at rest.
void finishTrackRecord(Track& record, int32_t index) {
    // The label from the index comes first, since the split replaces it when the name has a
    // prefix. Kind and name must already be stored in the record, as both steps read them.
    record.label = trackLabel(record.kind, index);
    splitReturnTrackName(record);
    record.meterLeft = 0.0f;
    record.meterRight = 0.0f;
}

// The kind that the name and track-info handlers store: a type-2 track is kept as 0.
int32_t storedKind(int32_t wireType) {
    const int32_t kind = fromWireTrackType(wireType);
    return kind == 3 ? 0 : kind;
}

// The record of a meter, volume or pan message: a return, the master or a track, within its list.
Track* updatedRecord(Tracks& tracks, int32_t wireType, int32_t index) {
    // Works on the wire's type numbers, not on the stored kinds. The master is the last entry of
    // the joined list and its index is ignored; types other than 3 and 4 mean the normal tracks.
    // The pointer leads into the mirror, so it is good just under the lock and until a list is
    // resized.
    if (wireType == kWireMaster)
        return tracks.hasMaster() ? &tracks.at(tracks.size() - 1) : nullptr;
    // Has to come before the conversion to std::size_t, which would turn -1 into a huge number.
    if (index < 0)
        return nullptr;
    std::vector<Track>& list = wireType == kWireReturnTrack ? tracks.returns() : tracks.tracks();
    return std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}

std::size_t clipSlotTotal(const Tracks& tracks) {
    std::size_t total = 0;
    for (const Track& track : tracks.tracks())
        total += track.clipSlots.size();
    return total;
}

// The first six characters of the client's name must equal the whole instance name: "ABCDEF" finds
// a client called "ABCDEF-1", while an instance name of seven characters matches none.
bool isInstanceClient(const QHL2::SERVER::ClientProperties& properties, const std::string& instance) {
    const bool application = QHL2::ClientCode::isInstanceApplication(properties.owner);
    return application && properties.transport == 1 &&
           std::string_view(properties.name).substr(0, kInstanceNameLength) == instance;
}

} // namespace

// The device and focus state to the client while the keyboard has no Live callback.
class LiveClient::StateCallback final : public QHL2::ControllerCallback {
public:
    explicit StateCallback(ILiveClient& client) : m_client(client) {}
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool running) override { m_client.onDeviceStateChanged(running); }
    void onConnectionStateChanged(bool focused) override { m_client.onConnectionStateChanged(focused); }

private:
    ILiveClient& m_client;
};

ILiveClient::~ILiveClient() = default;

LiveClient::LiveClient(LiveServer& server, int32_t controllerType)
    : InternalClient(ClientCode::LiveOwner, ClientCode::DawSerial, kLiveClientName), m_server(server),
      m_handle(server.handle()), m_controllerType(controllerType) {
    OV_DCHECK_RUNS_ON(m_server.serviceThread());
    m_properties.type = QHL2::ClientCode::SecondaryType;
    m_callback = makeControllerCallback(controllerType, *this, m_handle);
    // Exactly one of the two callbacks exists from here on, which handleMessage relies on when it
    // dereferences its choice.
    if (m_callback == nullptr)
        m_stateCallback = std::make_unique<StateCallback>(*this);
    // The first function receives the messages one by one; the second lets the server release the
    // mirror that a batch of them has kept locked.
    m_server.setClientForwarder([this](const osc::ReceivedMessage& message) { onOscMessage(message); },
                                [this] { endMirrorBatch(); });
    // The forwarder is set already, but messages are handled on this same service thread, so none
    // can come in before the table is filled.
    fillAddressTable();
    m_tickConnection = m_handle.connectTick([this] { onTick(); });
    // Sent last, when the table, the forwarder and the tick are ready for what comes back.
    m_server.sender().sendAddress("/script/init");
}

LiveClient::~LiveClient() {
    m_tickConnection.disconnect(); // after a running tick has returned
    // The forwarder's functions hold a pointer to this object, so they must go before it does.
    m_server.clearClientForwarder();
    // Takes back the plugin client that selectInstance may have set.
    m_handle.setPluginClient(0);
    // The callback's pages hold a reference to this client and its destructor still works with
    // them, so it is destroyed here, while all members are alive.
    m_callback.reset();
}

void LiveClient::fillAddressTable() {
    using M = const osc::ReceivedMessage&;
    // Builds the handler of one transport flag: the value that means "on" differs (2 for play, 1
    // for loop), and so does whether a message without arguments clears the flag.
    const auto state = [this](bool LiveStateFlags::*member, int32_t onValue, bool clear) {
        return [this, member, onValue, clear](M message) { onTransportState(message, member, onValue, clear); };
    };
    // An address with an empty handler is known and ignored on purpose; one that is not in the
    // table is dropped too, in onOscMessage.
    m_addressTable = {
        {"/live/play", state(&LiveStateFlags::playing, 2, true)},
        {"/live/record", state(&LiveStateFlags::recording, 2, true)},
        {"/live/session_record", state(&LiveStateFlags::sessionRecording, 2, true)},
        {"/live/metronome", state(&LiveStateFlags::metronomeOn, 2, true)},
        {"/live/loop", state(&LiveStateFlags::loopOn, 1, true)},
        {"/live/session_automation_record", state(&LiveStateFlags::sessionAutomationRecording, 1, false)},
        {"/live/undo_redo", [this](M message) { onUndoRedo(message); }},
        {"/live/name/track", [this](M message) { onTrackName(message); }},
        {"/live/name/return", [this](M message) { onTrackName(message); }},
        {"/live/arm", [this](M message) { onTrackFlag(message, &Track::armed, true); }},
        {"/live/mute", [this](M message) { onTrackFlag(message, &Track::muted, false); }},
        {"/live/solo", [this](M message) { onTrackFlag(message, &Track::soloed, false); }},
        {"/live/meter", [this](M message) { onMeter(message); }},
        {"/live/volume", [this](M message) { onTrackLevel(message, &Track::volume); }},
        {"/live/pan", [this](M message) { onTrackLevel(message, &Track::pan); }},
        {"/live/size", [this](M message) { onSize(message); }},
        {"/live/name/trackblock", [](M) {}},
        {"/live/track", [this](M message) { onSelectedTrack(message); }},
        {"/live/scene", [this](M message) { onSelectedScene(message); }},
        {"/live/beat", [](M) {}},
        {"/live/track/info", [this](M message) { onTrackInfo(message); }},
        {"/live/clip/info", [this](M message) { onClipInfo(message); }},
        {"/live/clip/status", [this](M message) { onClipStatus(message); }},
        {"/live/clip/removed", [this](M message) { onClipRemoved(message); }},
        {"/track/device/instance-name", [this](M message) { onInstanceName(message); }},
    };
}

// --- what Live reports ---

void LiveClient::onOscMessage(const osc::ReceivedMessage& message) {
    OV_DCHECK_RUNS_ON(m_server.serviceThread()); // the sizes and requests it keeps are unlocked
    // Looked up by view, without building a string for each message.
    const auto handler = m_addressTable.find(std::string_view(message.AddressPattern()));
    if (handler == m_addressTable.end())
        return;
    // An exception can leave a handler halfway. A lock it took for itself is released on the way
    // out, while the lock of a batch stays held until endMirrorBatch().
    try {
        handler->second(message);
    } catch (const osc::MissingArgumentException&) {
        // the rest of the message is dropped; what the handler stored stays
    } catch (const osc::WrongArgumentTypeException&) {
    }
}

void LiveClient::onTransportState(const osc::ReceivedMessage& message, bool LiveStateFlags::*member, int32_t onValue,
                                  bool clearWithoutArgument) {
    if (message.ArgumentCount() == 0) {
        // A bare message clears the flag or, for session automation, leaves it as it was.
        if (clearWithoutArgument) {
            const auto lock = lockMirrorForHandler();
            m_state.*member = false;
        }
        return;
    }
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 state = readInt(arguments);
    const auto lock = lockMirrorForHandler();
    // Any value but onValue means off: for play, 2 sets the flag, and 1 or 3 clears it.
    m_state.*member = state == onValue;
}

void LiveClient::onUndoRedo(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 2)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 undo = readInt(arguments);
    {
        // The braces end this lock before the next one is taken. Outside a batch both lock the
        // same non-recursive mutex, and holding the first would block this thread for good.
        const auto lock = lockMirrorForHandler();
        m_state.canUndo = undo > 0;
    }
    // Read after the undo flag was stored, so a bad second argument still leaves the first one in
    // effect.
    const osc::int32 redo = readInt(arguments);
    const auto lock = lockMirrorForHandler();
    m_state.canRedo = redo > 0;
}

void LiveClient::onTrackName(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 2)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 index = readInt(arguments);
    const std::string name = readString(arguments);
    // All four values are read before the mirror is touched, so a missing or wrong one changes
    // nothing; onTrackInfo goes the other way.
    const osc::int32 colour = readInt(arguments);
    const osc::int32 type = readInt(arguments);
    if (index < 0)
        return;
    const int32_t kind = storedKind(type);
    const auto lock = lockMirrorForHandler();
    Track* record = atOrCreate(kind, index);
    if (record == nullptr)
        return;
    // Kind and name go in before finishTrackRecord(), which derives the label from them.
    record->kind = kind;
    record->name = name;
    record->colour = colour;
    finishTrackRecord(*record, index);
}

void LiveClient::onTrackFlag(const osc::ReceivedMessage& message, bool Track::*member, bool normalTracksOnly) {
    if (message.ArgumentCount() < 3)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 type = readInt(arguments);
    const osc::int32 index = readInt(arguments);
    const osc::int32 value = readInt(arguments);
    // Wire types 0 to 2 all mean a normal track here and 3 means a return. Arm passes
    // normalTracksOnly, so it is dropped for returns; mute and solo take both.
    const bool normalTrack = type >= 0 && type <= 2;
    const bool returnTrack = !normalTracksOnly && type == kWireReturnTrack;
    if ((!normalTrack && !returnTrack) || index < 0)
        return;
    const auto lock = lockMirrorForHandler();
    // The joined list has the normal tracks first, then the returns, then the master. With 8
    // tracks, return 1 is entry 9.
    const uint64_t joined = uint64_t(index) + (returnTrack ? m_tracks.tracks().size() : 0);
    if (joined < m_tracks.size())
        m_tracks.at(joined).*member = value > 0;
}

void LiveClient::onMeter(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() != 4)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 type = readInt(arguments);
    const osc::int32 index = readInt(arguments);
    const osc::int32 channel = readInt(arguments);
    // The mirror keeps the level as it is to be displayed, not the raw value from Live.
    const float shown = displayedMeterLevel(readFloat(arguments));
    if (channel != 0 && channel != 1)
        return;
    const auto lock = lockMirrorForHandler();
    // A record that does not exist is skipped; meters and levels never add one, unlike names and
    // track info.
    if (Track* record = updatedRecord(m_tracks, type, index))
        (channel == 0 ? record->meterLeft : record->meterRight) = shown;
}

// Serves volume and pan through the member pointer. The value is stored as Live sent it; limits
// are applied just to values going out.
void LiveClient::onTrackLevel(const osc::ReceivedMessage& message, float Track::*member) {
    if (message.ArgumentCount() != 3)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 type = readInt(arguments);
    const osc::int32 index = readInt(arguments);
    const float value = readFloat(arguments);
    const auto lock = lockMirrorForHandler();
    if (Track* record = updatedRecord(m_tracks, type, index))
        record->*member = value;
}

void LiveClient::onSize(const osc::ReceivedMessage& message) {
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 trackCount = readInt(arguments);
    const osc::int32 sceneCount = readInt(arguments);
    const osc::int32 returnCount = readInt(arguments);
    // One bad count refuses the whole message, and the mirror keeps its present size.
    for (const osc::int32 count : {trackCount, sceneCount, returnCount}) {
        if (count < 0 || std::size_t(count) > kMaxListLength) {
            rejectOversize("/live/size", count);
            return;
        }
    }
    // Three counts within their limits can still ask for too many slots in all, so the product is
    // checked too. It is made in a wider type than the 32-bit counts, where it could overflow.
    if (std::size_t(trackCount) * std::size_t(sceneCount) > kMaxClipSlots) {
        rejectOversize("/live/size", int64_t(trackCount) * sceneCount);
        return;
    }
    const SessionSize size{trackCount, sceneCount, returnCount};
    // Compares with the newest size accepted, which is the postponed one if there is one. With 8
    // tracks in force and 9 postponed, another 9 is ignored, while an 8 goes on and replaces the
    // 9, so that in the end nothing is resized.
    const std::optional<SessionSize>& latest = m_deferredSize ? m_deferredSize : m_sizeInForce;
    if (latest == size)
        return; // asked already
    // Inside the tick's drain the mirror changes its size once; the last size after that waits for the next tick.
    if (m_server.isBatching()) {
        if (m_sizeChangedThisTick) {
            m_deferredSize = size;
            return;
        }
        m_sizeChangedThisTick = true;
    }
    // A size that gets here is newer than a postponed one, which must not be applied over it at
    // the next tick.
    m_deferredSize.reset();
    if (size != m_sizeInForce)
        applySize(size);
}

void LiveClient::applySize(const SessionSize& size) {
    {
        const auto lock = lockMirrorForHandler();
        m_tracks.resizeTracks(std::size_t(size.tracks));
        // Slots that remain keep their contents; added ones start as default slots.
        for (Track& track : m_tracks.tracks())
            track.clipSlots.resize(std::size_t(size.scenes));
        m_tracks.resizeReturns(std::size_t(size.returns));
        m_tracks.setMasterPresent(true);
        // The flags depend on the list lengths, so they are worked out after all lists have their
        // new size and under the same lock.
        updateNavigationFlags();
    }
    m_sizeInForce = size;
    // The requests start over from the first track and the first return, since any record may now
    // be new or stale. What this tick's allowance does not cover is sent by later ticks.
    m_nextTrackInfo = 0;
    m_trackInfoEnd = std::size_t(size.tracks);
    m_nextReturnInfo = 0;
    m_returnInfoEnd = std::size_t(size.returns);
    sendDueInfoRequests();
}

void LiveClient::sendDueInfoRequests() {
    OSCSender& sender = m_server.sender();
    // Both loops draw on one allowance, tracks first. With 3 requests left, 2 tracks and 4 returns
    // due, both tracks and return 0 are asked for now; the counters keep the place, and returns 1
    // to 3 follow on later ticks.
    for (; m_infoRequestsLeft != 0 && m_nextTrackInfo < m_trackInfoEnd; --m_infoRequestsLeft)
        sendOscMessage(sender, "/live/track/info", osc::int32(kWireNormalTrack), wireInt(m_nextTrackInfo++));
    for (; m_infoRequestsLeft != 0 && m_nextReturnInfo < m_returnInfoEnd; --m_infoRequestsLeft)
        sendOscMessage(sender, "/live/track/info", osc::int32(kWireReturnTrack), wireInt(m_nextReturnInfo++));
}

void LiveClient::onSelectedTrack(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 3)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 type = readInt(arguments);
    const osc::int32 index = readInt(arguments);
    if (index < 0)
        return;
    // Read before the mirror changes, so a message without a proper instance name does not move
    // the selection either.
    const std::string instance = readString(arguments);
    {
        const auto lock = lockMirrorForHandler();
        const int32_t kind = fromWireTrackType(type);
        // Turns the index within a kind into one of the joined list: with 8 tracks and 2 returns,
        // return 1 becomes 9 and master 0 becomes 10.
        uint64_t joined = uint64_t(index);
        if (kind == Kind::kReturn)
            joined += m_tracks.tracks().size();
        else if (kind == Kind::kMaster)
            joined += m_tracks.tracks().size() + m_tracks.returns().size();
        // A track the mirror does not have yet leaves the old selection in place; the instance
        // below is selected all the same.
        if (joined < m_tracks.size()) {
            m_selectedTrack = joined;
            updateNavigationFlags();
        }
    }
    endMirrorBatch(); // the keyboard's pages may read the mirror while the focus moves
    selectInstance(instance);
}

void LiveClient::onSelectedScene(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 1)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 index = readInt(arguments);
    const auto lock = lockMirrorForHandler();
    // A scene must lie below the largest slot count in the mirror, else the old selection stays.
    if (index >= 0 && std::size_t(index) < m_tracks.maxSlotCount()) {
        m_selectedScene = uint64_t(index);
        updateNavigationFlags();
    }
}

void LiveClient::onTrackInfo(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 1)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 type = readInt(arguments);
    const osc::int32 index = readInt(arguments);
    if (index < 0)
        return;
    const int32_t kind = storedKind(type);
    const auto lock = lockMirrorForHandler();
    Track* record = atOrCreate(kind, index);
    if (record == nullptr)
        return;
    // Each value is stored as it is read: a bad argument keeps what came before it.
    record->kind = kind;
    record->name = readString(arguments);
    record->colour = readInt(arguments);
    record->armed = readInt(arguments) > 0;
    record->soloed = readInt(arguments) > 0;
    record->muted = readInt(arguments) > 0;
    record->volume = readFloat(arguments);
    record->pan = readFloat(arguments);
    // Reached just when all values could be read; after a bad argument the record keeps its former
    // label and meters.
    finishTrackRecord(*record, index);
}

void LiveClient::onClipInfo(const osc::ReceivedMessage& message) {
    // Nine arguments are required although four are used here, the same minimum as for the clip
    // status.
    if (message.ArgumentCount() < kClipInfoArguments)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 track = readInt(arguments);
    const osc::int32 slot = readInt(arguments);
    const std::string name = readString(arguments);
    const osc::int32 colour = readInt(arguments);
    const auto lock = lockMirrorForHandler();
    // A message for a slot not known yet makes the slot, and the tracks before it, unless a limit
    // forbids it.
    if (ClipSlot* clip = clipSlotAtOrCreate(track, slot)) {
        clip->name = name;
        clip->colour = colour;
    }
}

void LiveClient::onClipStatus(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < kClipInfoArguments)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 track = readInt(arguments);
    const osc::int32 slot = readInt(arguments);
    const auto lock = lockMirrorForHandler();
    ClipSlot* clip = clipSlotAtOrCreate(track, slot);
    if (clip == nullptr)
        return;
    const osc::int32 state = readInt(arguments);
    // A state outside 0 to 5 keeps the old one, and the rest of the message still counts.
    if (state >= 0 && state <= kHighestClipState)
        clip->state = state;
    // Both flags are read before either is stored, so they change together; the floats after them
    // are stored one at a time.
    const bool first = readInt(arguments) > 0;
    const bool second = readInt(arguments) > 0;
    clip->clipFlags = {first, second};
    for (float& value : clip->clipValues)
        value = readFloat(arguments);
}

void LiveClient::onClipRemoved(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 2)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const osc::int32 track = readInt(arguments);
    const osc::int32 slot = readInt(arguments);
    if (track < 0 || slot < 0)
        return;
    const auto lock = lockMirrorForHandler();
    // A removal never enlarges the mirror: an unknown track or slot has nothing to remove.
    if (std::size_t(track) >= m_tracks.size())
        return;
    std::vector<ClipSlot>& slots = m_tracks.at(std::size_t(track)).clipSlots;
    // The slot is emptied, not erased, because its position in the list is its scene number.
    if (std::size_t(slot) < slots.size())
        slots[std::size_t(slot)] = ClipSlot{};
}

void LiveClient::onInstanceName(const osc::ReceivedMessage& message) {
    if (message.ArgumentCount() < 1)
        return;
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const std::string instance = readString(arguments);
    // The mirror must be unlocked before the focus or the page changes, as in onSelectedTrack.
    endMirrorBatch();
    selectInstance(instance);
}

// Outside a batch the caller gets a lock of its own and must keep it in a variable until it is
// done. Inside a batch the first handler takes m_mirrorBatch, which stays locked for the handlers
// after it, and the lock returned is empty. Other threads thus see the batch's changes together.
// Code on the service thread that locks m_mirrorLock directly must have ended the batch first, or
// it waits for itself.
std::unique_lock<std::mutex> LiveClient::lockMirrorForHandler() {
    if (!m_server.isBatching())
        return std::unique_lock(m_mirrorLock);
    if (!m_mirrorBatch.owns_lock())
        m_mirrorBatch.lock();
    return {};
}

void LiveClient::endMirrorBatch() {
    // Without this test a second call would throw, since a unique_lock may not unlock what it does
    // not own. The next handler of the same batch simply locks again.
    if (m_mirrorBatch.owns_lock())
        m_mirrorBatch.unlock();
}

// To be called with the mirror locked. A null result means the index was refused. Callers drop
// negative indices beforehand.
Track* LiveClient::atOrCreate(int32_t kind, int32_t index) {
    if (std::size_t(index) >= kMaxListLength && kind != Kind::kMaster) {
        rejectOversize("track index", index);
        return nullptr;
    }
    // Comparing the size before and after tells whether an entry was added, which makes the size
    // in force out of date.
    const std::size_t before = m_tracks.size();
    Track* record = m_tracks.atOrCreate(kind, std::size_t(index));
    if (m_tracks.size() != before)
        m_sizeInForce.reset(); // the next "/live/size" applies again
    return record;
}

// To be called with the mirror locked. Both limits are checked before anything grows, so a refused
// slot leaves the mirror as it was. The pointer holds until the lists next change size.
ClipSlot* LiveClient::clipSlotAtOrCreate(int32_t track, int32_t slot) {
    if (track < 0 || slot < 0)
        return nullptr;
    if (std::size_t(track) >= kMaxListLength || std::size_t(slot) >= kMaxListLength) {
        rejectOversize("clip slot", std::max(track, slot));
        return nullptr;
    }
    std::vector<Track>& tracks = m_tracks.tracks();
    // With 4 tracks, track 5 needs 2 new ones. The new track has no slots yet, so slot 3 on it
    // needs 4.
    const std::size_t newTracks = std::size_t(track) < tracks.size() ? 0 : std::size_t(track) + 1 - tracks.size();
    const std::size_t have = newTracks == 0 ? tracks[std::size_t(track)].clipSlots.size() : 0;
    const std::size_t newSlots = std::size_t(slot) < have ? 0 : std::size_t(slot) + 1 - have;
    if (newSlots != 0 && clipSlotTotal(m_tracks) + newSlots > kMaxClipSlots) {
        rejectOversize("clip slots in all", int64_t(clipSlotTotal(m_tracks) + newSlots));
        return nullptr;
    }
    if (newTracks != 0 || newSlots != 0)
        m_sizeInForce.reset(); // the next "/live/size" applies again
    // Tracks skipped over are added too, without slots; they stay blank until Live describes them.
    if (newTracks != 0)
        tracks.resize(std::size_t(track) + 1);
    // Taken after the resize above, which may move the tracks in memory.
    std::vector<ClipSlot>& slots = tracks[std::size_t(track)].clipSlots;
    if (std::size_t(slot) >= slots.size())
        slots.resize(std::size_t(slot) + 1);
    return &slots[std::size_t(slot)];
}

// To be called with the mirror locked, after a change of the selection or the sizes. Adding 1 to
// the index, not taking 1 from the size, keeps an empty list right: 0 + 1 < 0 is false, whereas 0
// - 1 would wrap to a huge number.
void LiveClient::updateNavigationFlags() {
    m_state.hasNextTrack = m_selectedTrack + 1 < m_tracks.size();
    m_state.hasPreviousTrack = m_selectedTrack != 0;
    m_state.hasNextScene = m_selectedScene + 1 < m_tracks.maxSlotCount();
    m_state.hasPreviousScene = m_selectedScene != 0;
}

void LiveClient::rejectOversize(const char* address, int64_t value) {
    // One flag serves all the limits, so after the first report a refusal for another reason is
    // silent as well.
    if (m_oversizeLogged)
        return;
    m_oversizeLogged = true;
    serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel,
                "%s: LiveClient: %s %lld is past what the mirror holds; ignored (said once)\n", address,
                static_cast<long long>(value));
}

// --- the keyboard's side ---

void LiveClient::handleMessage(QHL2::Message& message) {
    // The cast gives both branches the same pointer type; StateCallback steps in when the
    // controller type has no callback.
    QHL2::ControllerCallback* callback =
        m_callback != nullptr ? static_cast<QHL2::ControllerCallback*>(m_callback.get()) : m_stateCallback.get();
    static_cast<void>(dispatchControllerMessage(*this, *callback, message));
}

void LiveClient::onTick() {
    OV_DCHECK_RUNS_ON(m_server.serviceThread());
    // Renews the one size change that a batch may make, and the next line the request allowance.
    // Both come before applySize(), which already spends from that allowance.
    m_sizeChangedThisTick = false;
    m_infoRequestsLeft = kInfoRequestsPerTick;
    if (m_deferredSize) {
        // Copied out before the reset, which destroys the stored value.
        const SessionSize size = *m_deferredSize;
        m_deferredSize.reset();
        if (size != m_sizeInForce)
            applySize(size);
    } else {
        sendDueInfoRequests();
    }
    // On this keyboard the LEDs are painted just while it has the focus; other types are painted
    // on every tick.
    if (m_controllerType == kControllerTypeBrakkaMK3 && !m_hasFocus)
        return;
    if (m_callback != nullptr)
        m_callback->updateLeds();
}

// A device that comes back triggers the same start message as the constructor, so that Live's side
// can start over; one that leaves is just noted.
void LiveClient::onDeviceStateChanged(bool active) {
    m_deviceAttached = active;
    if (!active)
        return;
    m_server.sender().sendAddress("/script/init");
    if (m_controllerType == kControllerTypeBrakkaMK3)
        selectInstance(kGrooveBoxInstanceName);
}

void LiveClient::onConnectionStateChanged(bool focused) {
    m_hasFocus = focused;
}

// Follows Live's selected track to the plugin instance on it. The groove box's own name takes a
// path of its own, which leaves the plugin client and the page as they are.
void LiveClient::selectInstance(const std::string& instance) {
    if (instance == kGrooveBoxInstanceName) {
        const uint64_t sleepClient = m_handle.findClientId([](const QHL2::SERVER::ClientProperties& properties) {
            return properties.type == QHL2::ClientCode::SleepType;
        });
        // The mode message goes out just when a sleep client exists and has the focus; 0 means
        // that none was found.
        if (sleepClient != 0 && sleepClient == m_handle.focusClientId()) {
            QHL2::Message clientMode(QHL2::Codes::ClientMode, QHL2::WordFrame::kValueOffset);
            clientMode.setWord(QHL2::WordFrame::kSubjectOffset, 1);
            clientMode.setRequestSize(QHL2::WordFrame::kSubjectSize);
            clientMode.setReply(0, 0);
            static_cast<void>(sendToServer(clientMode)); // a client no longer attached changes nothing
        }
        return;
    }
    // Set before the returns below, so the plugin client is updated even when the page stays.
    m_handle.setPluginClient(m_handle.findClientId([&instance](const QHL2::SERVER::ClientProperties& properties) {
        return isInstanceClient(properties, instance);
    }));
    hw::IHardwarePageManager* pages = m_handle.pageManager();
    // A page that does not yield to the DAW is left on the display.
    if (pages == nullptr || !pages->currentPageYieldsToDaw())
        return;
    // The instance's own client already has the focus, so there is no need to switch to the MIDI
    // page.
    if (!instance.empty() && m_handle.focusClientMatching(instance))
        return;
    m_handle.showMidiControlPage();
}

// --- actions ---

void LiveClient::selectNextTrack() {
    uint64_t next = 0;
    {
        // The lock ends with the braces, because selectTrack() takes the same mutex again. The
        // last entry has no next one; the selection does not wrap round.
        const std::lock_guard lock(m_mirrorLock);
        if (m_selectedTrack + 1 >= m_tracks.size())
            return;
        next = m_selectedTrack + 1;
    }
    selectTrack(next);
}

void LiveClient::selectPreviousTrack() {
    uint64_t previous = 0;
    {
        const std::lock_guard lock(m_mirrorLock);
        // Also keeps the unsigned subtraction below from wrapping at 0.
        if (m_selectedTrack == 0)
            return;
        previous = m_selectedTrack - 1;
    }
    selectTrack(previous);
}

void LiveClient::nextScene() {
    uint64_t scene = 0;
    {
        const std::lock_guard lock(m_mirrorLock);
        // Live is asked to show the scene; m_selectedScene moves when "/live/scene" comes back.
        if (m_selectedScene + 1 >= m_tracks.maxSlotCount())
            return;
        scene = m_selectedScene + 1;
    }
    sendOscMessage(m_server.sender(), "/live/scene/view", wireInt(scene));
}

void LiveClient::previousScene() {
    uint64_t scene = 0;
    {
        const std::lock_guard lock(m_mirrorLock);
        if (m_selectedScene == 0)
            return;
        scene = m_selectedScene - 1;
    }
    sendOscMessage(m_server.sender(), "/live/scene/view", wireInt(scene));
}

void LiveClient::stopTrack(uint64_t track) {
    bool master = false;
    {
        const std::lock_guard lock(m_mirrorLock);
        master = std::as_const(m_tracks).at(track).kind == Kind::kMaster;
    }
    // The master has no clips of its own, so stopping it stops the clips of all tracks.
    if (master)
        m_server.sender().sendAddress("/live/stop/all_clips");
    else
        sendOscMessage(m_server.sender(), "/live/stop/track", wireInt(track));
}

void LiveClient::stopSelectedTrack() {
    stopTrack(selectedTrackIndex());
}

void LiveClient::playScene(int32_t scene) {
    sendOscMessage(m_server.sender(), "/live/play/scene", osc::int32(scene));
}

void LiveClient::playClip(int32_t track, int32_t slot) {
    sendOscMessage(m_server.sender(), "/live/play/clip", osc::int32(track), osc::int32(slot));
}

void LiveClient::stopClip(int32_t track, int32_t slot) {
    sendOscMessage(m_server.sender(), "/live/stop/clip", osc::int32(track), osc::int32(slot));
}

void LiveClient::playSelectedClipSlot() {
    uint64_t track = 0;
    uint64_t scene = 0;
    {
        // Track and scene are read under one lock, so they belong to the same moment; two separate
        // queries could straddle a new selection.
        const std::lock_guard lock(m_mirrorLock);
        track = m_selectedTrack;
        scene = m_selectedScene;
    }
    sendOscMessage(m_server.sender(), "/live/play/clipslot", wireInt(track), wireInt(scene));
}

void LiveClient::playSelectedScene() {
    sendOscMessage(m_server.sender(), "/live/play/scene", wireInt(selectedSceneIndex()));
}

void LiveClient::undo() {
    m_server.sender().sendAddress("/live/undo");
}

void LiveClient::redo() {
    m_server.sender().sendAddress("/live/redo");
}

void LiveClient::toggleLoop() {
    sendOscMessage(m_server.sender(), "/live/loop", flagToSend(loopOn()));
}

void LiveClient::play() {
    m_server.sender().sendAddress("/live/play");
}

void LiveClient::toggleRecord() {
    sendOscMessage(m_server.sender(), "/live/record", flagToSend(recording()));
}

void LiveClient::toggleSessionRecord() {
    sendOscMessage(m_server.sender(), "/live/session_record", flagToSend(sessionRecording()));
}

void LiveClient::stop() {
    m_server.sender().sendAddress("/live/stop");
}

void LiveClient::toggleMetronome() {
    sendOscMessage(m_server.sender(), "/live/metronome", flagToSend(metronomeOn()));
}

void LiveClient::scrub(float step) {
    sendOscMessage(m_server.sender(), "/live/scrub", step);
}

void LiveClient::toggleSessionAutomationRecord() {
    sendOscMessage(m_server.sender(), "/live/session_automation_record", flagToSend(sessionAutomationRecording()));
}

void LiveClient::toggleArm(uint64_t track) {
    Track record;
    {
        // The record is copied so that the lock is not held while the message is built and sent.
        const std::lock_guard lock(m_mirrorLock);
        record = std::as_const(m_tracks).at(track);
    }
    // Other kinds cannot be armed, so nothing is sent for them.
    if (record.kind < 1 || record.kind > 3)
        return;
    sendOscMessage(m_server.sender(), "/live/arm", osc::int32(toWireTrackType(record.kind)), wireInt(track),
                   flagToSend(record.armed));
}

// The way back from the joined list to Live's numbering: with 8 tracks, entry 9 is return 1. Other
// kinds keep their joined index. It reads the track list, so the caller holds the lock.
int64_t LiveClient::wireIndex(uint64_t track, const Track& record) const {
    if (record.kind == Kind::kReturn)
        return int64_t(track) - int64_t(m_tracks.tracks().size());
    return int64_t(track);
}

void LiveClient::toggleMute(uint64_t track) {
    sendTrackToggle("/live/mute", track, &Track::muted);
}

void LiveClient::toggleSolo(uint64_t track) {
    sendTrackToggle("/live/solo", track, &Track::soloed);
}

// Mute and solo share this through the member pointer. Kind, index and present value come from one
// locked look at the record, so they fit together.
void LiveClient::sendTrackToggle(const char* address, uint64_t track, bool Track::*member) {
    int32_t kind = 0;
    int64_t index = 0;
    bool current = false;
    {
        const std::lock_guard lock(m_mirrorLock);
        const Track& record = std::as_const(m_tracks).at(track);
        kind = record.kind;
        index = wireIndex(track, record);
        current = record.*member;
    }
    sendOscMessage(m_server.sender(), address, osc::int32(toWireTrackType(kind)), osc::int32(index),
                   flagToSend(current));
}

void LiveClient::setMasterVolume(float value) {
    // The master is addressed by type 4 and index 0, so no look into the mirror is needed.
    sendOscMessage(m_server.sender(), "/live/volume", osc::int32(kWireMaster), osc::int32(0), limitedVolume(value));
}

void LiveClient::setMasterPan(float value) {
    sendOscMessage(m_server.sender(), "/live/pan", osc::int32(kWireMaster), osc::int32(0), limitedPan(value));
}

void LiveClient::setTrackVolume(uint64_t track, float value) {
    sendTrackLevel("/live/volume", track, limitedVolume(value));
}

void LiveClient::setTrackPan(uint64_t track, float value) {
    sendTrackLevel("/live/pan", track, limitedPan(value));
}

void LiveClient::sendTrackLevel(const char* address, uint64_t track, float value) {
    int32_t kind = 0;
    int64_t index = 0;
    {
        const std::lock_guard lock(m_mirrorLock);
        // The list may have shrunk since the caller took its index, in which case the new value is
        // dropped.
        if (track >= m_tracks.size())
            return;
        const Track& record = std::as_const(m_tracks).at(track);
        kind = record.kind;
        index = wireIndex(track, record);
    }
    sendOscMessage(m_server.sender(), address, osc::int32(toWireTrackType(kind)), osc::int32(index), value);
}

void LiveClient::tapTempo() {
    m_server.sender().sendAddress("/live/tap_tempo");
}

void LiveClient::quantizeClip() {
    m_server.sender().sendAddress("/live/clip/quantize");
}

void LiveClient::showScene(int32_t scene) {
    sendOscMessage(m_server.sender(), "/live/scene/view", osc::int32(scene));
}

// Each kind has its own address: a return goes by its index among the returns, the master without
// an index, a track by its place in the list.
void LiveClient::selectTrack(uint64_t track) {
    int32_t kind = 0;
    int64_t returnIndex = 0;
    {
        const std::lock_guard lock(m_mirrorLock);
        const Track& record = std::as_const(m_tracks).at(track);
        kind = record.kind;
        returnIndex = wireIndex(track, record);
    }
    if (kind == Kind::kReturn)
        sendOscMessage(m_server.sender(), "/live/return/view", osc::int32(returnIndex));
    else if (kind == Kind::kMaster)
        m_server.sender().sendAddress("/live/master/view");
    else
        sendOscMessage(m_server.sender(), "/live/track/view", wireInt(track));
    // Follows the view message for all three kinds, so that it applies to the track just selected.
    m_server.sender().sendAddress("/live/midi_arm_exclusive");
}

// --- queries ---

bool LiveClient::flag(bool LiveStateFlags::*member) {
    // Locks for one flag at a time, so two flags asked for in a row may come from different states
    // of the mirror.
    const std::lock_guard lock(m_mirrorLock);
    return m_state.*member;
}

uint64_t LiveClient::selectedTrackIndex() {
    const std::lock_guard lock(m_mirrorLock);
    return m_selectedTrack;
}

uint64_t LiveClient::selectedSceneIndex() {
    const std::lock_guard lock(m_mirrorLock);
    return m_selectedScene;
}

Track LiveClient::selectedTrackRecord() {
    // Returns a copy, which the caller can go on reading after the lock is gone and Live has
    // changed the track.
    const std::lock_guard lock(m_mirrorLock);
    return std::as_const(m_tracks).at(m_selectedTrack);
}

Tracks LiveClient::trackList() {
    // Copies all tracks with their clip slots, so its cost grows with the session.
    const std::lock_guard lock(m_mirrorLock);
    return m_tracks;
}

void LiveClient::readTrackList(Tracks& into) {
    const std::lock_guard lock(m_mirrorLock);
    // Assigning into the caller's object lets repeated reads reuse the memory it already has.
    into = m_tracks;
}

} // namespace OV::dawcontrol::live

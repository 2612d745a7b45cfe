/*
 * Joins two opposite flows. Plug-in commands pass from the server through a hash table into atomic
 * flags or locked mixer slots, while keyboard messages pass through the callback and come back as
 * actions that leave as control changes. The two meet only in the stored state, which the LED
 * refresh reads on each tick; sending an action never alters it. The callback must exist for as
 * long as the tick is connected, which fixes the order in the constructor and destructor.
 */
#include "OV/dawcontrol/cubase/CubaseClient.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/Message.h"

#include <array>
#include <mutex>
#include <string_view>
#include <utility>

namespace OV::dawcontrol::cubase {

namespace {

// A control number sent to the plug-in, unrelated to the incoming command 24 below.
constexpr uint8_t kShiftNumber = 24;

// The commands that set the flags, in the order of CubaseClient::Flag.
constexpr std::array<uint16_t, CubaseClient::kFlagCount> kFlagCommands = {10, 8, 6, 9, 3, 4, 7, 5, 11, 12, 13, 14, 15};

constexpr uint16_t kTextCommand = 2;
// Each constant from here on is the first of eight consecutive commands, one per slot: 56 + 3 = 59
// is the volume of slot 3. The ranges touch, so raising kSlotCount above 8 would make one family
// run into the next.
constexpr uint16_t kKindCommands = 16;
constexpr uint16_t kSelectedCommands = 24;
constexpr uint16_t kMutedCommands = 32;
constexpr uint16_t kSoloedCommands = 40;
constexpr uint16_t kNameCommands = 48;
constexpr uint16_t kVolumeCommands = 56;
constexpr uint16_t kValueTextCommands = 64;
constexpr uint16_t kPanCommands = 72;
constexpr uint16_t kMeterLeftCommands = 80;
constexpr uint16_t kMeterRightCommands = 88;

constexpr std::size_t kNamePrefixLength = 6;

// The plug-in instances (of the maker's applications) whose name the plug-in's focus-follow text can name.
bool isPluginInstanceNamed(const QHL2::SERVER::ClientProperties& properties, std::string_view text) {
    if (!QHL2::ClientCode::isInstanceApplication(properties.owner) || properties.transport != 1)
        return false;
    // The text must equal the first six characters of the name, or the whole name if it is
    // shorter; a text longer than six characters matches nothing.
    return std::string_view(properties.name).substr(0, kNamePrefixLength) == text;
}

void writeSelected(Track& record, const SysexMessage& message) {
    record.selected = message.value != 0;
}
void writeMuted(Track& record, const SysexMessage& message) {
    record.muted = message.value != 0;
}
void writeSoloed(Track& record, const SysexMessage& message) {
    record.soloed = message.value != 0;
}
void writeName(Track& record, const SysexMessage& message) {
    record.name = message.text;
}
void writeVolume(Track& record, const SysexMessage& message) {
    // The plug-in's 0-127 becomes a fraction: 127 gives 1.0 and 64 about 0.504.
    record.volume = float(message.value) / 127.0f;
}
void writeValueText(Track& record, const SysexMessage& message) {
    record.volumeText = volumeValueText(message.text);
}
void writePan(Track& record, const SysexMessage& message) {
    record.pan = panPosition(message.value);
}

} // namespace

std::size_t CommandHash::operator()(uint16_t command) const noexcept {
    constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t hash = kOffsetBasis;
    // The bytes are taken by shifting, so the hash input does not depend on the machine's byte
    // order.
    for (const uint8_t byte : {uint8_t(command & 0xFF), uint8_t(command >> 8)}) {
        hash ^= byte;
        hash *= kPrime;
    }
    return std::size_t(hash);
}

float meterLevel(int32_t value) {
    constexpr float kScale = 1.0f / 3000.0f;
    if (value < 2000)
        return 0.0f;
    if (value > 5000)
        return 1.0f;
    // Linear between the two limits: 3500 gives 1500 / 3000 = 0.5. Negative values have already
    // returned 0.
    return float(value - 2000) * kScale;
}

float panPosition(uint32_t value) {
    // The factor is about 1/127, so x runs from 0 to 1 and the result from -1 to +1. No whole
    // value lands exactly on 0: 63 gives about -0.008 and 64 about +0.008.
    const float x = float(value) * 0.007874016f;
    return (x - 0.5f) + (x - 0.5f);
}

std::string volumeValueText(const std::string& text) {
    // "-6.02" becomes "-6.02 dB", while "-6" and an empty text stay as they are.
    if (text.find_first_of(",.o") == std::string::npos)
        return text;
    return text + " dB";
}

CubaseClient::CubaseClient(CubaseServer& server, int32_t controllerType)
    : InternalClient(kAppId, kCategory, kCubaseClientName), m_server(server), m_handle(server.handle()) {
    // Stored first, so that a later notice of a device that is already attached does not count as
    // an arrival and clear the flags.
    m_deviceAttached.store(m_handle.isDeviceOpen());
    m_callback = makeControllerCallback(controllerType, *this, m_handle);
    // Connected only once m_callback is set, because refreshLeds uses it without a null test.
    m_tickConnection = m_handle.connectTick([this] { refreshLeds(); });
    // The table is complete before the server hands the client its first command.
    fillCommandTable();
    m_server.setCommandHandler(this, [this](const SysexMessage& message) { dispatchCommand(message); });
}

CubaseClient::~CubaseClient() {
    m_tickConnection.disconnect(); // after a running refresh has returned
    // Reset here rather than left to member destruction, so the LEDs and pages are dealt with
    // while the client's state is still there for the mixer page to use.
    m_callback.reset();
    m_server.dropCommandHandler(this);
}

std::unique_ptr<CubaseCallback> CubaseClient::makeControllerCallback(int32_t controllerType, ICubaseClient& client,
                                                                     IControllerHandle& handle) {
    if (controllerType == kControllerTypeDirixS_MK2)
        return std::make_unique<PDS2CubaseCallback>(client, handle);
    return std::make_unique<PDS1CubaseCallback>(client, handle);
}

void CubaseClient::handleMessage(QHL2::Message& message) {
    static_cast<void>(dispatchControllerMessage(*this, *m_callback, message));
}

// Runs on the thread that delivers the plug-in's frame. The table is not changed after
// construction, so the lookup needs no lock.
void CubaseClient::dispatchCommand(const SysexMessage& message) {
    const auto found = m_commandTable.find(message.command);
    if (found != m_commandTable.end())
        found->second(message);
}

void CubaseClient::refreshLeds() {
    m_callback->updateLeds();
}

Tracks CubaseClient::tracks() const {
    const std::lock_guard hold(m_tracksLock);
    // The copy is complete before the lock is released, so the caller gets a consistent set of
    // slots and can draw from it without holding up the plug-in's commands.
    return m_tracks;
}

void CubaseClient::onDeviceStateChanged(bool attached) {
    // Only an arrival starts the state over: the keyboard's server and the Cubase server each tell a new client the
    // device state, and a repeat that comes after the plug-in's first reports must not wipe them.
    if (!m_deviceAttached.exchange(attached) && attached)
        clearFlags();
}

void CubaseClient::onConnectionStateChanged(bool focus) {
    m_hasFocus.store(focus);
    // Unlike a device notice, a repeated focus gain clears the flags again; the mixer slots are
    // kept in both cases.
    if (focus && m_deviceAttached.load())
        clearFlags();
}

void CubaseClient::send(uint8_t number, uint8_t value) {
    // The device is asked for on each send and not kept, so an action without a device sends
    // nothing.
    sendControlChange(m_handle.midiDevice(), number, value, kCubaseChannel);
}

// Wraps the number in two shift messages: toggleMetronome sends 24, 19, 24, whereas 19 alone means
// stop.
void CubaseClient::sendShifted(uint8_t number) {
    send(kShiftNumber);
    send(number);
    send(kShiftNumber);
}

void CubaseClient::clearFlags() {
    // The flags are cleared one by one, so an LED refresh running meanwhile may see some old
    // values; the next tick corrects them.
    for (std::atomic<bool>& each : m_flags)
        each.store(false, std::memory_order_relaxed);
}

// Fills commands 2 to 95 without a gap: one text command, 13 flags and ten families of eight
// slots, 94 entries. emplace keeps the first entry for a key, so a command number used twice would
// silently lose its second handler.
void CubaseClient::fillCommandTable() {
    m_commandTable.emplace(kTextCommand, [this](const SysexMessage& message) { onTextCommand(message); });
    for (std::size_t which = 0; which < kFlagCount; ++which)
        m_commandTable.emplace(kFlagCommands[which],
                               [this, which](const SysexMessage& message) { onStateFlag(Flag(which), message); });
    const std::array<std::pair<uint16_t, SlotWrite>, 7> slotFamilies = {{{kSelectedCommands, &writeSelected},
                                                                         {kMutedCommands, &writeMuted},
                                                                         {kSoloedCommands, &writeSoloed},
                                                                         {kNameCommands, &writeName},
                                                                         {kVolumeCommands, &writeVolume},
                                                                         {kValueTextCommands, &writeValueText},
                                                                         {kPanCommands, &writePan}}};
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const uint16_t offset = uint16_t(slot);
        m_commandTable.emplace(uint16_t(kKindCommands + offset),
                               [this, slot](const SysexMessage& message) { onChannelKind(slot, message); });
        // The lambda copies slot and the write function, because the loop variables and
        // slotFamilies are gone by the time a command arrives.
        for (const auto& [first, write] : slotFamilies)
            m_commandTable.emplace(uint16_t(first + offset), [this, slot, write = write](const SysexMessage& message) {
                onChannelCommand(slot, write, message);
            });
        m_commandTable.emplace(uint16_t(kMeterLeftCommands + offset),
                               [this, slot](const SysexMessage& message) { onMeter(slot, kLeftChannel, message); });
        m_commandTable.emplace(uint16_t(kMeterRightCommands + offset),
                               [this, slot](const SysexMessage& message) { onMeter(slot, kRightChannel, message); });
    }
}

void CubaseClient::onTextCommand(const SysexMessage& message) {
    const std::string& text = message.text;
    // The plug-in client is set before the early return below, so it follows the text even while a
    // page keeps the displays.
    m_handle.setPluginClient(m_handle.findClientId(
        [&text](const QHL2::SERVER::ClientProperties& properties) { return isPluginInstanceNamed(properties, text); }));
    // A current page that does not yield, such as the Cubase mixer, keeps the keyboard's focus
    // where it is.
    if (hw::IHardwarePageManager* pages = m_handle.pageManager(); pages != nullptr && !pages->currentPageYieldsToDaw())
        return;
    if (!text.empty() && m_handle.focusClientMatching(text))
        return;
    // Reached with an empty text or one that no client matches.
    m_handle.switchToMidiMode();
}

void CubaseClient::onStateFlag(Flag which, const SysexMessage& message) {
    m_flags[which].store(int32_t(message.value) != 0, std::memory_order_relaxed);
}

void CubaseClient::onChannelKind(std::size_t slot, const SysexMessage& message) {
    const std::lock_guard hold(m_tracksLock);
    // Only the kind commands grow the list: kind for slot 5 on an empty list makes six records.
    // Names, volumes and meters for a slot are dropped until then, so the kind has to come first.
    if (slot >= m_tracks.size())
        m_tracks.resizeTracks(slot + 1);
    m_tracks.at(slot).kind = message.value != 0 ? 0 : Track::kNoChannel;
}

void CubaseClient::onChannelCommand(std::size_t slot, SlotWrite write, const SysexMessage& message) {
    const std::lock_guard hold(m_tracksLock);
    if (slot < m_tracks.size())
        write(m_tracks.at(slot), message);
}

void CubaseClient::onMeter(std::size_t slot, Channel channel, const SysexMessage& message) {
    // Read as signed, so a negative level counts as silence and not as a huge value. It is worked
    // out before the lock to keep the hold short.
    const float level = meterLevel(int32_t(message.value));
    const std::lock_guard hold(m_tracksLock);
    if (slot >= m_tracks.size())
        return;
    Track& record = m_tracks.at(slot);
    (channel == kLeftChannel ? record.meterLeft : record.meterRight) = level;
}

} // namespace OV::dawcontrol::cubase

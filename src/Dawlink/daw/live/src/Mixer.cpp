/*
 * Drives a mixer page for Live on two kinds of controller: it reads the tracks from the client,
 * shows them eight at a time, and turns buttons, encoders and the wheel into client calls. Mixer
 * holds the shared behaviour over a hardware page base, while MixerPDS2 and MixerBRK3 map button
 * and LED numbers onto it. The atomics bank, focus and focusedTrack tie the two directions
 * together: input handlers change the bank and the focus, and update() posts them to the page with
 * the track list. setUpProperties() has to push the page before those values have somewhere to go.
 */
#include "OV/dawcontrol/live/pages/Mixer.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"
#include "OV/dawcontrol/hw/gui/TrackListPool.h"
#include "OV/dawcontrol/live/ILiveClient.h"
#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"
#include "ov/pic/Parameter.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <boost/any.hpp>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace OV::dawcontrol::live::pages {

namespace {

constexpr const char* kLogChannel = "Dlnk.hwpage";
constexpr std::int32_t kLiveDawKind = 2;
constexpr std::int64_t kLastCurrentTrack = 128;
constexpr std::int64_t kLastScene = 1024;
constexpr std::uint32_t kColumns = 8;
// Factors on the delta of an encoder or the wheel. The wheel's 0.01 moves the volume by 0.05, or
// 0.01 with shift, and the pan by 0.08, or 0.03 with shift.
constexpr double kVolumeStep = 5.0, kFineVolumeStep = 1.0;
constexpr double kPanStep = 8.0, kFinePanStep = 3.0;
constexpr double kWheelDelta = 0.01;

constexpr std::uint8_t kWhite = 31, kArrowColour = 11, kMuteColour = 4, kSoloColour = 11;

// Whole banks of eight: the last one may be partly filled.
std::uint32_t banksOf(std::size_t trackCount) {
    // Rounds up: 0 tracks give 0 banks, 8 give 1 and 9 give 2.
    return std::uint32_t((trackCount + kColumns - 1) / kColumns);
}

std::int64_t asParameter(bool flag) {
    return flag ? 1 : 0;
}

} // namespace

template <class Base>
Mixer<Base>::Mixer(IControllerHandle& handle, const hw::PageButton& button, std::uint16_t flags,
                   ILiveClient& liveClient)
    : Base(handle, button, flags), client(liveClient), trackLists(std::make_shared<hw::gui::TrackListPool>()) {}

// Replaces the page's values with an empty list, volume focus and bank 0, so the page no longer
// shows tracks of a mixer that is gone. The exception is caught here because one that leaves a
// destructor ends the program.
template <class Base> Mixer<Base>::~Mixer() {
    try {
        postPageData(Tracks{}, kMixerFocusVolume, 0);
    } catch (const std::exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: MixerLiveBase::~Mixer(): %s\n", failure.what());
    }
}

template <class Base> GP::InternedString Mixer<Base>::id() const {
    return kPageLiveMixer;
}

template <class Base> void Mixer<Base>::setUpProperties() {
    ov::pic::Context* host = this->context();
    if (host == nullptr)
        return;
    try {
        auto page = std::make_unique<hw::gui::PageMixer>(id(), kLiveDawKind);
        // The page hands used lists back to the pool that update() takes its lists from, so the
        // same storage can serve again.
        page->returnSpentListsTo(trackLists);
        page->bindParameter({kTimerUpdate, ov::pic::ValueKind::Integer});
        page->bindParameter({kParameterCurrentTrack, ov::pic::ValueKind::Integer});
        page->bindParameter({kParameterLiveCurrentScene, ov::pic::ValueKind::Integer});
        // Waits until the page is pushed, since the parameters added next are the ones it has just
        // been bound to. A failure of the push also surfaces here and lands in the catch below.
        host->pushPage(std::move(page)).get();
        // Not waited for: the parameters reach the page through the context's queue.
        static_cast<void>(host->addParameter(ov::pic::Parameter(kTimerUpdate, 0, 1, asParameter(timerFlag)), true));
        static_cast<void>(host->addParameter(
            ov::pic::Parameter(kParameterCurrentTrack, 0, kLastCurrentTrack, std::int64_t(client.selectedTrackIndex())),
            true));
        static_cast<void>(host->addParameter(
            ov::pic::Parameter(kParameterLiveCurrentScene, 0, kLastScene, std::int64_t(client.selectedSceneIndex())),
            true));
    } catch (const ov::pic::Exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: MixerLiveBase::setUpProperties(): %s\n",
                    failure.what());
    }
}

template <class Base> void Mixer<Base>::postPageData(Tracks tracks, MixerPageFocus pageFocus, std::uint32_t pageBank) {
    ov::pic::Context* host = this->context();
    if (host == nullptr)
        return;
    // The list travels as a shared pointer, so a copy of the any copies the pointer and not the
    // tracks. A reader has to cast to exactly std::shared_ptr<Tracks>; likewise the focus is
    // stored as MixerPageFocus and the bank as std::uint32_t, and changing one of these types here
    // breaks the matching cast.
    host->setPageValue(kPageLiveMixer, kParameterTracks, boost::any(std::make_shared<Tracks>(std::move(tracks))));
    host->setPageValue(kPageLiveMixer, kParameterMixerFocus, boost::any(pageFocus));
    host->setPageValue(kPageLiveMixer, kParameterMixerPage, boost::any(pageBank));
}

// One refresh: takes a list from the pool, fills it from the client, sets the LEDs from it and
// then moves it to the page. The LEDs come before the context check, so they follow the tracks
// even when there is no page to post to.
template <class Base> void Mixer<Base>::update() {
    Tracks tracks = trackLists->take();
    client.readTrackList(tracks);
    if constexpr (std::is_base_of_v<hw::plenara_dirix::mk2::PDS2HardwarePage, Base>)
        this->updateShiftAndServerLeds();
    updateLedsFrom(tracks);
    ov::pic::Context* host = this->context();
    if (host == nullptr) {
        // The list was not posted, so no page will return it; it goes back to the pool from here.
        trackLists->giveBack(std::move(tracks));
        return;
    }
    const std::uint64_t selected = client.selectedTrackIndex();
    // The bank follows the selection only when the selection changes, so a bank chosen with the
    // bank buttons stays while the same track is selected. Selecting track 17 gives 17 / 8 = bank
    // 2, which shows tracks 16 to 23.
    if (focusedTrack.exchange(selected) != selected)
        bank.store(std::uint32_t(selected / kColumns));
    postPageData(std::move(tracks), focus.load(), bank.load());
    // Alternates between 0 and 1, so this parameter gets a different value on each refresh even if
    // the track and scene stay the same.
    timerFlag = !timerFlag;
    host->setParameterValue(kTimerUpdate, ov::pic::Value(asParameter(timerFlag)));
    host->setParameterValue(kParameterCurrentTrack, ov::pic::Value(std::int64_t(focusedTrack.load())));
    host->setParameterValue(kParameterLiveCurrentScene, ov::pic::Value(std::int64_t(client.selectedSceneIndex())));
}

template <class Base> void Mixer<Base>::updateLeds() {
    updateLedsFrom(client.trackList());
}

template <class Base> std::uint32_t Mixer<Base>::bankCount() const {
    return banksOf(client.trackList().size());
}

// Only the direction of the turn counts: 3 steps nudge the track by the same kWheelDelta as 1
// step. Another wheel id or zero steps is reported as not handled.
template <class Base> bool Mixer<Base>::handleWheel(std::uint32_t id, std::int32_t steps) {
    return id == 0 && nudgeFocusedTrack(steps);
}

// The encoder acts on the track in its column of the current bank: encoder 3 in bank 2 is track
// 19. A column without a track still counts as handled, because nudgeTrack() ignores an index past
// the end.
template <class Base> bool Mixer<Base>::handleEncoder(std::uint32_t index, double delta) {
    if (index >= kColumns)
        return false;
    nudgeTrack(index + std::uint64_t(kColumns) * bank.load(), delta);
    return true;
}

// Adds the scaled delta to the value in a fresh track list and sends the sum, so the client
// receives a new absolute value and not a change. With pan focus it moves the pan, otherwise the
// volume: 0.80 and a delta of 0.01 give 0.85, or 0.81 with shift.
template <class Base> void Mixer<Base>::nudgeTrack(std::uint64_t index, double delta) {
    const Tracks tracks = client.trackList();
    if (index >= tracks.size())
        return;
    const Track& record = tracks.at(std::size_t(index));
    const bool fine = this->controllerHandle().isShiftPressed();
    const bool master = record.kind == Track::kMaster;
    if (focus.load() == kMixerFocusPan) {
        const auto value = float((fine ? kFinePanStep : kPanStep) * delta + double(record.pan));
        // The master has setters of its own that take no track index.
        master ? client.setMasterPan(value) : client.setTrackPan(index, value);
    } else {
        const auto value = float((fine ? kFineVolumeStep : kVolumeStep) * delta + double(record.volume));
        master ? client.setMasterVolume(value) : client.setTrackVolume(index, value);
    }
}

template <class Base> bool Mixer<Base>::nudgeFocusedTrack(std::int32_t steps) {
    if (steps == 0)
        return false;
    nudgeTrack(focusedTrack.load(), steps > 0 ? kWheelDelta : -kWheelDelta);
    return true;
}

template <class Base> bool Mixer<Base>::previousTrackButton(bool pressed) {
    if (pressed)
        client.selectPreviousTrack();
    return true;
}

template <class Base> bool Mixer<Base>::nextTrackButton(bool pressed) {
    if (pressed)
        client.selectNextTrack();
    return true;
}

// Works only while shift is held; without it the button is reported as not handled and stays free
// for another use. With shift the release is consumed too, though only the press changes the
// focus.
template <class Base> bool Mixer<Base>::switchFocus(MixerPageFocus from, MixerPageFocus to, bool pressed) {
    if (!this->controllerHandle().isShiftPressed())
        return false;
    if (pressed) {
        MixerPageFocus expected = from;
        static_cast<void>(focus.compare_exchange_strong(expected, to)); // in the other focus already: nothing
    }
    return true;
}

template <class Base> bool Mixer<Base>::panFocusButton(bool pressed) {
    return switchFocus(kMixerFocusVolume, kMixerFocusPan, pressed);
}

template <class Base> bool Mixer<Base>::volumeFocusButton(bool pressed) {
    return switchFocus(kMixerFocusPan, kMixerFocusVolume, pressed);
}

template <class Base> bool Mixer<Base>::bankLeftButton(bool pressed) {
    if (!pressed)
        return true;
    std::uint32_t current = bank.load();
    // A failed exchange reloads current, so the lower bound is tested again before the next try.
    // This matters because update() may store a new bank between the load and the exchange, and
    // the bank must not wrap below 0.
    while (current > 0 && !bank.compare_exchange_weak(current, current - 1)) {
    }
    return true;
}

template <class Base> bool Mixer<Base>::bankRightButton(bool pressed) {
    if (!pressed)
        return true;
    const std::uint32_t count = bankCount();
    std::uint32_t current = bank.load();
    // Written as current + 1 < count so that an empty list, with count 0, leaves the bank alone;
    // count - 1 would wrap around. With 17 tracks there are 3 banks and the bank stops at 2.
    while (current + 1 < count && !bank.compare_exchange_weak(current, current + 1)) {
    }
    return true;
}

// Mute is tested first, so it wins when both modifiers are held. The release is consumed without
// any action.
template <class Base> bool Mixer<Base>::trackButton(std::uint32_t column, bool pressed) {
    if (!pressed)
        return true;
    const std::uint64_t index = column + std::uint64_t(kColumns) * bank.load();
    if (isMuteHeld())
        client.toggleMute(index);
    else if (isSoloHeld())
        client.toggleSolo(index);
    else
        client.selectTrack(index);
    return true;
}

// A bank LED is available only when there is a bank in that direction, the same limits the bank
// buttons keep. The mute and solo LEDs are active while their button is held and available once
// there is at least one track. The colours come from the caller because the two controllers use
// different ones.
template <class Base> void Mixer<Base>::updateBankAndModifierLeds(const SharedLeds& leds, const Tracks& tracks) {
    IControllerHandle& h = this->controllerHandle();
    const std::uint32_t currentBank = bank.load();
    setButtonLedState(h, leds.bankLeftLed, h.isButtonPressed(leds.bankLeftButton), currentBank > 0, kWhite);
    setButtonLedState(h, leds.bankRightLed, h.isButtonPressed(leds.bankRightButton),
                      currentBank + 1 < banksOf(tracks.size()), kWhite);
    const bool any = tracks.size() != 0;
    setButtonLedState(h, leds.muteLed, isMuteHeld(), any, leds.muteColour);
    setButtonLedState(h, leds.soloLed, isSoloHeld(), any, leds.soloColour);
}

// The template's members are defined in this source file, so each base in use has to be
// instantiated here; a new one without its line fails to link.
template class Mixer<hw::HardwarePage>;
template class Mixer<hw::plenara_dirix::mk2::PDS2HardwarePage>;

// --- V-OZ2 ---

namespace {
namespace pds2 {
// The buttons the LEDs follow (handlePDS2MixerButton knows them all).
constexpr std::uint32_t kBankRightButton = 21, kBankLeftButton = 23, kMuteButton = 24, kSoloButton = 25,
                        kPanButton = 45, kVolumeButton = 46;
// The eight columns take consecutive LEDs from kFirstColumnLed on, here 2 to 9, so no other LED
// may be given a number in that run.
constexpr std::uint32_t kMuteLed = 0, kSoloLed = 1, kFirstColumnLed = 2, kSceneDownLed = 12, kSceneUpLed = 11,
                        kBankLeftLed = 32, kBankRightLed = 33;
} // namespace pds2
namespace brk3 {
constexpr std::uint32_t kLastColumnButton = 7, kBankRightButton = 50, kBankLeftButton = 59, kMuteButton = 37,
                        kSoloButton = 36, kPreviousTrackButton = 5, kNextTrackButton = 3, kPanButton = 2,
                        kVolumeButton = 4, kShiftButton = 6;
constexpr std::uint32_t kBankLeftLed = 6, kBankRightLed = 7, kMuteLed = 57, kSoloLed = 56, kFirstColumnLed = 12,
                        kSceneUpLed = 58, kSceneDownLed = 61;
} // namespace brk3
} // namespace

MixerPDS2::MixerPDS2(IControllerHandle& handle, ILiveClient& liveClient)
    : Mixer(handle, kButton, hw::kFallBackToDefaultFlag, liveClient) {}

// Runs before the base destructor, while the controller handle can still be reached through the
// page.
MixerPDS2::~MixerPDS2() {
    turnColumnAndBankLedsOff();
}

void MixerPDS2::turnColumnAndBankLedsOff() {
    for (std::uint32_t column = 0; column < kColumns; ++column)
        controllerHandle().setButtonLedOff(pds2::kFirstColumnLed + column);
    controllerHandle().setButtonLedOff(pds2::kBankLeftLed);
    controllerHandle().setButtonLedOff(pds2::kBankRightLed);
}

bool MixerPDS2::isMuteHeld() const {
    return controllerHandle().isButtonPressed(pds2::kMuteButton);
}

bool MixerPDS2::isSoloHeld() const {
    return controllerHandle().isButtonPressed(pds2::kSoloButton);
}

// The base is switched first and the LEDs are cleared after it. Activation sets no LEDs here; they
// come with the next update.
void MixerPDS2::setActive(bool active) {
    PDS2HardwarePage::setActive(active);
    if (!active)
        turnColumnAndBankLedsOff();
}

bool MixerPDS2::handleButton(std::uint32_t button, bool pressed) {
    // The arrows: previous track, pan focus, volume focus, next track.
    return hw::plenara_dirix::mk2::handlePDS2MixerButton(
        button, pressed,
        {[this](std::uint32_t strip, bool down) { return trackButton(strip, down); },
         [this](bool down) { return bankRightButton(down); }, [this](bool down) { return bankLeftButton(down); },
         [this](bool down) { return previousTrackButton(down); }, [this](bool down) { return panFocusButton(down); },
         [this](bool down) { return volumeFocusButton(down); }, [this](bool down) { return nextTrackButton(down); }});
}

void MixerPDS2::updateLedsFrom(const Tracks& tracks) {
    using namespace pds2;
    IControllerHandle& h = controllerHandle();
    const auto held = [&h](std::uint32_t button) { return h.isButtonPressed(button); };
    const std::uint64_t currentBank = bank.load();
    updateBankAndModifierLeds(
        {kBankLeftLed, kBankLeftButton, kBankRightLed, kBankRightButton, kMuteLed, kSoloLed, kMuteColour, kSoloColour},
        tracks);
    const bool muteHeld = isMuteHeld(), soloHeld = isSoloHeld();
    const std::uint64_t followed = focusedTrack.load();
    for (std::uint32_t column = 0; column < kColumns; ++column) {
        // Column 3 in bank 1 is track 11, shown on LED 2 + 3 = 5.
        const std::uint64_t t = column + kColumns * currentBank;
        const std::uint32_t led = kFirstColumnLed + column;
        if (t >= tracks.size()) {
            h.setButtonLedOff(led);
            continue;
        }
        const Track& record = tracks.at(std::size_t(t));
        // Without a modifier the column LEDs show which track is selected; with mute or solo held
        // they show the mute and solo states instead.
        if (!muteHeld && !soloHeld) {
            setButtonLedState(h, led, t == followed, true, kWhite);
        } else if (record.kind == Track::kMaster) {
            h.setButtonLedOff(led);
        } else if (record.soloed) {
            // Solo is tested before mute, so a track that is both shows the solo colour, whichever
            // modifier is held.
            setButtonLedState(h, led, true, true, kSoloColour);
        } else if (record.muted) {
            setButtonLedState(h, led, true, true, kMuteColour);
        } else {
            setButtonLedState(h, led, false, true, muteHeld ? kMuteColour : kWhite);
        }
    }
    if (h.isShiftPressed()) {
        const MixerPageFocus current = focus.load();
        // An arrow is active when its button would change the focus: in volume focus that is
        // kPanButton, in pan focus kVolumeButton. Without shift neither LED is written here.
        setButtonLedState(h, kSceneUpLed, held(kPanButton) || current == kMixerFocusVolume, true, kArrowColour);
        setButtonLedState(h, kSceneDownLed, held(kVolumeButton) || current == kMixerFocusPan, true, kArrowColour);
    }
}

// --- groove box MK3 ---

MixerBRK3::MixerBRK3(IControllerHandle& handle, ILiveClient& liveClient) : Mixer(handle, kButton, 0, liveClient) {}

bool MixerBRK3::isMuteHeld() const {
    return controllerHandle().isButtonPressed(brk3::kMuteButton);
}

bool MixerBRK3::isSoloHeld() const {
    return controllerHandle().isButtonPressed(brk3::kSoloButton);
}

bool MixerBRK3::handleButton(std::uint32_t button, bool pressed) {
    using namespace brk3;
    // Buttons 64 to 70 are columns 0 to 6; the eighth column has a number outside that run and is
    // handled in the switch.
    if (button >= 64 && button <= 70)
        return trackButton(button - 64, pressed);
    switch (button) {
    case kLastColumnButton:
        return trackButton(7, pressed);
    case kBankRightButton:
        return bankRightButton(pressed);
    case kBankLeftButton:
        return bankLeftButton(pressed);
    case kMuteButton:
    case kSoloButton:
        // Consumed without an action of their own: trackButton() asks for their held state when a
        // column is pressed.
        return true; // the modifiers of the column buttons
    case kPreviousTrackButton:
        return previousTrackButton(pressed);
    case kNextTrackButton:
        return nextTrackButton(pressed);
    case kPanButton:
        return panFocusButton(pressed);
    case kVolumeButton:
        return volumeFocusButton(pressed);
    default:
        return false;
    }
}

void MixerBRK3::updateLedsFrom(const Tracks& tracks) {
    using namespace brk3;
    IControllerHandle& h = controllerHandle();
    const auto held = [&h](std::uint32_t button) { return h.isButtonPressed(button); };
    const std::uint64_t currentBank = bank.load();
    updateBankAndModifierLeds(
        {kBankLeftLed, kBankLeftButton, kBankRightLed, kBankRightButton, kMuteLed, kSoloLed, kWhite, kWhite}, tracks);
    const bool muteHeld = isMuteHeld(), soloHeld = isSoloHeld();
    const std::uint64_t followed = focusedTrack.load();
    for (std::uint32_t column = 0; column < kColumns; ++column) {
        const std::uint64_t t = column + kColumns * currentBank;
        const bool exists = t < tracks.size();
        const Track& record = tracks.at(exists ? std::size_t(t) : tracks.size());
        // The master cannot be picked while a modifier is held, so its column becomes unavailable
        // then but stays available for selection.
        const bool available = exists && !((muteHeld || soloHeld) && record.kind == Track::kMaster);
        bool active = t == followed;
        // With both modifiers held a muted or a soloed track is active; with one held only that
        // state counts. All columns are white here, so the LED does not tell the two states apart.
        if (muteHeld)
            active = record.muted || (soloHeld && record.soloed);
        else if (soloHeld)
            active = record.soloed;
        setButtonLedState(h, kFirstColumnLed + column, active, available, kWhite);
    }
    if (held(kShiftButton)) {
        const MixerPageFocus current = focus.load();
        // Here the focus decides whether the arrow is available, and it becomes active only while
        // its button is held.
        setButtonLedState(h, kSceneUpLed, held(kPanButton), held(kPanButton) || current == kMixerFocusVolume,
                          kArrowColour);
        setButtonLedState(h, kSceneDownLed, held(kVolumeButton), held(kVolumeButton) || current == kMixerFocusPan,
                          kArrowColour);
    }
}

} // namespace OV::dawcontrol::live::pages

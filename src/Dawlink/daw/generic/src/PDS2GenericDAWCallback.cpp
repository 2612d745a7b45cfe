/*
 * Turns buttons, wheel and encoders into DAW commands and lights the LEDs from the DAW's state.
 * PDS2GenericDAWCallback offers input to the page manager first and acts on the buttons and wheel
 * turns the current page declines; encoders work only through a page. MixerPDS2, the page it
 * registers, edits eight tracks at a time and publishes them to the display context. Both work on
 * the same DawStateConverter, held by reference, so it must outlive them. The callback's LEDs are
 * refreshed by the tick that GenericDAWClient::make connects; while the mixer page is current, the
 * callback leaves mute, solo and the arrows to it.
 */
#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/generic_daw/DawStateConverter.h"
#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"
#include "ov/pic/Context.h"
#include "ov/pic/Parameter.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace OV::dawcontrol::generic_daw {

using namespace pds2;

namespace {

// Must equal kGreetingAnswered in GenericDAW.cpp, or the DAW never gets its hello from this
// callback.
constexpr uint32_t kGreetingAnsweredValue = QHL2::makeFourCC('L', 'O', 'B', 'K');
// The order matters: navigate takes values above kNavigateRight as vertical.
constexpr int kNavigateLeft = 0, kNavigateRight = 1, kNavigateUp = 2, kNavigateDown = 3;

// The LEDs the callback drives, switched off when it goes.
constexpr uint32_t kCallbackLeds[] = {kDownLed,   kUpLed,         kLeftLed,      kRightLed,      kPlayLed, kStopLed,
                                      kRecordLed, kLoopLed,       kMetronomeLed, kTempoLed,      kUndoLed, kMuteLed,
                                      kSoloLed,   kAutomationLed, kQuantizeLed,  kShiftedStopLed};

} // namespace

// With orientation 0, left and right step through tracks, up and down through scenes; any other
// orientation swaps them. For example, down with orientation 1 is vertical and swapped, so it
// calls nextTrack, while right calls nextScene.
void navigate(DawStateConverter& converter, int direction, int32_t orientation) {
    const bool forward = direction == kNavigateRight || direction == kNavigateDown;
    if ((direction > kNavigateRight) == (orientation != 0)) {
        if (forward)
            converter.nextTrack();
        else
            converter.previousTrack();
    } else if (forward) {
        converter.nextScene();
    } else {
        converter.previousScene();
    }
}

// The overrides replace the availability of up and down only, and a given false counts as much as
// true. The mixer page uses them while shift gives these two buttons another meaning.
void updateArrowLeds(IControllerHandle& handle, const DawStateConverter& converter, bool useOrientation,
                     ArrowOverride up, ArrowOverride down) {
    const bool swapped = useOrientation && converter.orientation() == 1;
    const bool tracksBack = converter.canNavigateTracksBackward(), tracksOn = converter.canNavigateTracksForward();
    const bool scenesBack = converter.canNavigateScenesBackward(), scenesOn = converter.canNavigateScenesForward();
    const bool left = swapped ? scenesBack : tracksBack;
    const bool right = swapped ? scenesOn : tracksOn;
    const bool upAvailable = up.value_or(swapped ? tracksBack : scenesBack);
    const bool downAvailable = down.value_or(swapped ? tracksOn : scenesOn);
    // A press brightens an arrow only when there is somewhere to go in its direction.
    const auto arrow = [&handle](uint32_t led, uint32_t button, bool available) {
        setButtonLedState(handle, led, available && handle.isButtonPressed(button), available, kArrowColour);
    };
    arrow(kLeftLed, kLeftButton, left);
    arrow(kRightLed, kRightButton, right);
    arrow(kUpLed, kUpButton, upAvailable);
    arrow(kDownLed, kDownButton, downAvailable);
}

PDS2GenericDAWCallback::PDS2GenericDAWCallback(IGenericDAWClient& client, DawStateConverter& converter,
                                               IControllerHandle& handle)
    : m_client(client), m_handle(handle), m_converter(converter), m_pageManager(handle.pageManager()) {
    if (m_pageManager != nullptr) {
        // The handle owns the page's registration, so m_pages keeps the mixer page for as long as
        // the callback lives. An empty handle means the page was not added and is discarded.
        hw::OwnedPageHandle page(m_pageManager->addPage(std::make_unique<pages::MixerPDS2>(handle, converter)));
        if (!page.isEmpty())
            m_pages.push_back(std::move(page));
    }
}

// The display leaves for the MIDI page before m_pages is cleared, so the mixer page is not removed
// while it is being shown.
PDS2GenericDAWCallback::~PDS2GenericDAWCallback() {
    if (m_pageManager != nullptr)
        static_cast<void>(m_pageManager->showPage(kPageMidiControl)); // a keyboard without it keeps its page
    for (const uint32_t led : kCallbackLeds)
        m_handle.setButtonLedOff(led);
    m_pages.clear();
}

// Second half of the greeting: the server posts this value once the client is in place, and only
// then does the hello go out. Other values are ignored.
void PDS2GenericDAWCallback::onValueChangedU(uint32_t valueId, uint32_t) {
    if (valueId == kGreetingAnsweredValue)
        m_converter.sendHello();
}

void PDS2GenericDAWCallback::onDeviceStateChanged(bool running) {
    m_client.setDeviceActive(running);
}

void PDS2GenericDAWCallback::onConnectionStateChanged(bool focused) {
    m_client.setConnected(focused);
}

// The current page gets the button first. What it declines is reported as handled here, including
// releases and buttons without a function.
bool PDS2GenericDAWCallback::handleButton(uint32_t button, bool pressed) {
    if (m_pageManager != nullptr && m_pageManager->onPageButton(button, pressed))
        return true;
    // The orientation counts only on pages with the second flag; elsewhere left and right stay
    // with the tracks.
    const int32_t orientation =
        m_pageManager != nullptr && m_pageManager->currentPageSecondFlag() ? m_converter.orientation() : 0;
    // Loop acts on release because holding it also turns the wheel into a loop mover. If
    // handleWheel set m_loopUsed during the hold, the release only clears the flag: hold, turn,
    // release moves the loop without toggling it, and the next plain press and release toggles it
    // again. A press never touches the flag, since the first condition already fails.
    if (button == kLoopButton) {
        if (!pressed && !m_loopUsed.exchange(false))
            m_converter.loop();
        return true;
    }
    // The remaining buttons act on press, so their releases are swallowed.
    if (!pressed)
        return true;
    const bool shift = m_handle.isShiftPressed();
    DawStateConverter& c = m_converter;
    switch (button) {
    case kAutomationButton:
        c.automation();
        break;
    case kQuantizeButton:
        c.quantize();
        break;
    case kPlayButton:
        shift ? c.playShifted() : c.play();
        break;
    case kUndoButton:
        shift ? c.redo() : c.undo();
        break;
    case kStopButton:
        c.stop();
        break;
    case kRecordButton:
        shift ? c.recordShifted() : c.record();
        break;
    case kTempoButton:
        c.tempo();
        break;
    case kMetronomeButton:
        c.metronome();
        break;
    case kMuteButton:
        c.muteSelectedTrack();
        break;
    case kSoloButton:
        c.soloSelectedTrack();
        break;
    case kShiftedStopButton:
        c.stopShifted();
        break;
    case kClipButton:
        shift ? c.clipActionShifted() : c.clipAction();
        break;
    case kLeftButton:
        navigate(c, kNavigateLeft, orientation);
        break;
    case kRightButton:
        navigate(c, kNavigateRight, orientation);
        break;
    case kUpButton:
        navigate(c, kNavigateUp, orientation);
        break;
    case kDownButton:
        navigate(c, kNavigateDown, orientation);
        break;
    default:
        break;
    }
    return true;
}

bool PDS2GenericDAWCallback::handleEncoder(uint32_t index, double delta) {
    return m_pageManager != nullptr && m_pageManager->onEncoder(index, delta);
}

// Unlike a button, a turn can come back unhandled, but only when it has zero steps. The mixer page
// declines turns while loop is held, which is how they reach the loop branch below.
bool PDS2GenericDAWCallback::handleWheel(uint32_t id, int32_t steps) {
    if (m_pageManager != nullptr && m_pageManager->onWheel(id, steps))
        return true;
    if (steps == 0)
        return false;
    // Other wheels, and turns with shift or during recording, are swallowed without effect, so the
    // play position cannot be moved in the middle of a recording.
    if (id != 0 || m_handle.isShiftPressed() || m_converter.recordState())
        return true;
    if (m_handle.isButtonPressed(kLoopButton)) {
        m_converter.moveLoop(steps);
        // Tells handleButton that the hold was used for the wheel, so that letting go does not
        // toggle the loop.
        m_loopUsed.store(true);
    } else {
        m_converter.moveTransport(steps);
    }
    return true;
}

// An LED is bright while its button is held or its function is on. Where the second flag is a
// fixed true the LED is treated as available all the time; tempo, quantize, undo and the shifted
// stop ask the converter.
void PDS2GenericDAWCallback::updateLeds() {
    IControllerHandle& h = m_handle;
    const DawStateConverter& c = m_converter;
    const bool shift = h.isShiftPressed();
    const auto held = [&h](uint32_t button) { return h.isButtonPressed(button); };
    setButtonLedState(h, kPlayLed, held(kPlayButton) || c.playState(), true, kWhite);
    setButtonLedState(h, kStopLed, held(kStopButton) || c.stopState(), true, kWhite);
    setButtonLedState(h, kRecordLed, held(kRecordButton) || (shift ? c.recordShiftedState() : c.recordState()), true,
                      kWhite);
    setButtonLedState(h, kMetronomeLed, held(kMetronomeButton) || c.metronomeState(), true, kWhite);
    setButtonLedState(h, kLoopLed, held(kLoopButton) || c.loopState(), true, kWhite);
    setButtonLedState(h, kTempoLed, held(kTempoButton), c.tempoAvailable(), kWhite);
    setButtonLedState(h, kAutomationLed, held(kAutomationButton) || c.automationState(), true, kWhite);
    setButtonLedState(h, kQuantizeLed, held(kQuantizeButton), c.quantizeAvailable(), kWhite);
    // Follows shift as the button does, so the LED shows whether the step the next press would
    // take is available. Holding the button brightens it only in that case.
    const bool undoable = shift ? c.redoAvailable() : c.undoAvailable();
    setButtonLedState(h, kUndoLed, held(kUndoButton) && undoable, undoable, kWhite);
    setButtonLedState(h, kShiftedStopLed, held(kShiftedStopButton), c.stopShiftedAvailable(), kWhite);

    // This also covers a keyboard without a page manager, which the last call of this method
    // dereferences.
    if (m_pageManager == nullptr || m_pageManager->currentPageId() == kPageGenericMixer)
        return; // the mixer page lights these itself
    const int32_t kind = c.dawSelectedTrackKind();
    // Without tracks, or with the master or an empty channel selected, there is nothing to mute or
    // solo, and both LEDs are marked unavailable.
    const bool on = c.tracks().size() != 0 && kind != Track::kMaster && kind != Track::kNoChannel;
    const bool muted = c.dawSelectedTrackMuted(), mutedBySolo = c.dawSelectedTrackMutedBySolo();
    // White sets apart a track that is silent only because another is soloed; if it is muted as
    // well, the mute colour wins.
    setButtonLedState(h, kMuteLed, muted || mutedBySolo, on, mutedBySolo && !muted ? kWhite : kMuteColour);
    setButtonLedState(h, kSoloLed, c.dawSelectedTrackSoloed(), on, kSoloColour);
    updateArrowLeds(h, c, m_pageManager->currentPageSecondFlag());
}

// A null result is normal for other keyboards: the client then ignores controller messages and
// connects no tick. The callback keeps references to all three objects, so they must outlive it.
std::unique_ptr<QHL2::ControllerCallback> makeControllerCallback(int32_t keyboardType, IGenericDAWClient& client,
                                                                 DawStateConverter& converter,
                                                                 IControllerHandle& handle) {
    if (keyboardType != kControllerTypeDirixS_MK2)
        return nullptr;
    return std::make_unique<PDS2GenericDAWCallback>(client, converter, handle);
}

} // namespace OV::dawcontrol::generic_daw

namespace OV::dawcontrol::generic_daw::pages {

using namespace pds2;

namespace {

constexpr const char* kMixerLogChannel = "Dlnk.hwpage";
constexpr int32_t kGenericDawKind = 4;
// With this factor an encoder delta of 0.02 already reaches the limit of 1 set by scaleDelta, and
// 0.005 gives 0.25.
constexpr double kEncoderScale = 50.0;
constexpr float kShiftScale = 0.2f;
// Index of the last of eight slots: the upper end of the current track parameter and the highest
// encoder accepted.
constexpr int64_t kLastTrackSlot = 7;

void logPageFailure(const char* method, const char* detail) {
    serverTrace(QHL2::SERVER::kTraceWarning, kMixerLogChannel, "%s: MixerGenericBase::%s(): %s\n", method, detail);
}

} // namespace

MixerPDS2::MixerPDS2(IControllerHandle& handle, DawStateConverter& converter)
    : PDS2HardwarePage(handle, kButton, hw::kFallBackToDefaultFlag), m_converter(converter) {}

// The callback compares the current page with this id to decide which of the two lights the shared
// LEDs.
GP::InternedString MixerPDS2::id() const {
    return kPageGenericMixer;
}

void MixerPDS2::attach() {
    setUpProperties();
}

// Starts the display with the page, its two bound parameters and the current track. Each get()
// waits for its step, which keeps them in order and brings a failure into this try block. A
// failure is logged and the steps after it are skipped, but the hardware controls keep working.
void MixerPDS2::setUpProperties() {
    ov::pic::Context* stack = context();
    if (stack == nullptr)
        return;
    try {
        auto page = std::make_unique<hw::gui::PageMixer>(id(), kGenericDawKind);
        page->bindParameter({kParameterCurrentTrack, ov::pic::ValueKind::Integer});
        page->bindParameter({kTimerUpdate, ov::pic::ValueKind::Integer});
        stack->pushPage(std::move(page)).get();
        stack->addParameter(ov::pic::Parameter(kTimerUpdate, 0, 1, m_timerToggle ? 1 : 0), true).get();
        stack
            ->addParameter(ov::pic::Parameter(kParameterCurrentTrack, 0, kLastTrackSlot,
                                              int64_t(m_converter.selectedTrackIndex())),
                           true)
            .get();
        stack->setPageText(id(), kParameterGenericCurrentTrackName, m_converter.selectedTrackName());
    } catch (const std::exception& failure) {
        logPageFailure("setUpProperties", failure.what());
    }
}

void MixerPDS2::update() {
    onTimer();
    PDS2HardwarePage::update(); // the shift and server-page LEDs, then this page's own
}

// Copies the converter's state to the display at each update. Without a context there is nothing
// to fill, and a failure is logged without stopping the LED update that follows.
void MixerPDS2::onTimer() {
    ov::pic::Context* stack = context();
    if (stack == nullptr)
        return;
    try {
        const GP::InternedString page = id();
        stack->setPageValue(page, kParameterTracks, m_converter.tracks());
        stack->setPageValue(page, kParameterMixerFocus, m_focus.load());
        stack->setPageValue(page, kParameterMixerPage, m_bank);
        // Flipping between 0 and 1 makes kTimerUpdate differ from the last call each time, so the
        // page bound to it sees a change even when no track has changed.
        m_timerToggle = !m_timerToggle;
        stack->setParameterValue(kTimerUpdate, int64_t(m_timerToggle ? 1 : 0));
        stack->setParameterValue(kParameterCurrentTrack, int64_t(m_converter.selectedTrackIndex()));
        stack->setPageText(page, kParameterGenericCurrentTrackName, m_converter.selectedTrackName());
    } catch (const std::exception& failure) {
        logPageFailure("onTimer", failure.what());
    }
}

// Limits a change to -1 through 1, or to -0.2 through 0.2 with shift for fine adjustment. NaN
// becomes 0 first, because std::clamp would let it through to the DAW. Three wheel steps give 1,
// or 0.2 with shift.
float MixerPDS2::scaleDelta(double x) const {
    const auto limited = float(std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0));
    return controllerHandle().isShiftPressed() ? limited * kShiftScale : limited;
}

// Whole steps are at or beyond the limit of scaleDelta, so only the direction counts: 1 and 5
// steps both change the value by 1. Zero steps are left unhandled.
bool MixerPDS2::wheelTurn(int32_t steps) {
    if (steps == 0)
        return false;
    const float x = scaleDelta(double(steps));
    if (m_focus.load() == kMixerFocusPan)
        m_converter.changeSelectedTrackPan(x);
    else
        m_converter.changeSelectedTrackVolume(x);
    return true;
}

// Declining while loop is held lets the callback's handleWheel move the loop. Otherwise the turn
// is consumed here and does not move the transport.
bool MixerPDS2::handleWheel(std::uint32_t id, std::int32_t steps) {
    if (id != 0 || controllerHandle().isButtonPressed(kLoopButton))
        return false;
    return wheelTurn(steps);
}

// The index is the slot within the visible eight and is passed on unchanged; no bank offset is
// added here.
bool MixerPDS2::handleEncoder(std::uint32_t index, double delta) {
    if (index > kLastTrackSlot)
        return false;
    const float x = scaleDelta(delta * kEncoderScale);
    if (m_focus.load() == kMixerFocusPan)
        m_converter.changeTrackPan(index, x);
    else
        m_converter.changeTrackVolume(index, x);
    return true;
}

bool MixerPDS2::trackButton(uint32_t slot, bool pressed) {
    if (!pressed)
        return true;
    IControllerHandle& handle = controllerHandle();
    // Holding mute or solo turns a track button into that action. If both are held mute wins, and
    // with neither the press selects the track.
    if (handle.isButtonPressed(kMuteButton))
        m_converter.muteTrack(slot);
    else if (handle.isButtonPressed(kSoloButton))
        m_converter.soloTrack(slot);
    else
        m_converter.selectTrack(slot);
    return true;
}

bool MixerPDS2::trackLeft(bool pressed) {
    if (pressed)
        m_converter.previousTrack();
    return true;
}

bool MixerPDS2::trackRight(bool pressed) {
    if (pressed)
        m_converter.nextTrack();
    return true;
}

// Shift with up chooses pan for the wheel and encoders, and shift with down goes back to volume.
// updateLeds lights only the arrow that would change the focus.
bool MixerPDS2::upButton(bool pressed) {
    if (!pressed)
        return true;
    if (controllerHandle().isShiftPressed())
        m_focus.store(kMixerFocusPan);
    else
        m_converter.previousScene();
    return true;
}

bool MixerPDS2::downButton(bool pressed) {
    if (!pressed)
        return true;
    if (controllerHandle().isShiftPressed())
        m_focus.store(kMixerFocusVolume);
    else
        m_converter.nextScene();
    return true;
}

bool MixerPDS2::bankLeft(bool pressed) {
    if (pressed)
        m_converter.previousBank();
    return true;
}

bool MixerPDS2::bankRight(bool pressed) {
    if (pressed)
        m_converter.nextBank();
    return true;
}

// The handlers are matched by position: track, bank right, bank left, left, up, down, right. The
// last six have the same signature, so a swapped pair would still compile and press the wrong
// button.
bool MixerPDS2::handleButton(std::uint32_t button, bool pressed) {
    return hw::plenara_dirix::mk2::handlePDS2MixerButton(
        button, pressed,
        {[this](std::uint32_t strip, bool down) { return trackButton(strip, down); },
         [this](bool down) { return bankRight(down); }, [this](bool down) { return bankLeft(down); },
         [this](bool down) { return trackLeft(down); }, [this](bool down) { return upButton(down); },
         [this](bool down) { return downButton(down); }, [this](bool down) { return trackRight(down); }});
}

void MixerPDS2::updateLeds() {
    IControllerHandle& h = controllerHandle();
    const auto held = [&h](uint32_t button) { return h.isButtonPressed(button); };
    setButtonLedState(h, kBankLeftLed, held(kBankLeftButton), m_converter.canNavigateBanksBackward(), kWhite);
    setButtonLedState(h, kBankRightLed, held(kBankRightButton), m_converter.canNavigateBanksForward(), kWhite);
    // Kept as a local copy so that all eight slots and the solo check below are drawn from the
    // same set of tracks.
    const Tracks tracks = m_converter.tracks();
    const bool any = tracks.size() != 0;
    setButtonLedState(h, kMuteLed, held(kMuteButton), any, kMuteColour);
    setButtonLedState(h, kSoloLed, held(kSoloButton), any, kSoloColour);
    const bool muteHeld = held(kMuteButton), modifier = muteHeld || held(kSoloButton);
    const bool anySoloed = tracks.anySoloed();
    for (uint32_t i = 0; i < 8; ++i) {
        // In bank 1 the third button, i = 2, stands for track 10.
        const std::size_t index = i + 8 * std::size_t(m_bank);
        const Track& track = tracks.at(index);
        const bool exists = index < tracks.size() && track.kind != Track::kNoChannel;
        const bool plain = exists && !modifier;
        // While mute or solo is held the master's LED goes dark, as its button offers neither
        // action.
        const bool modified = exists && modifier && track.kind != Track::kMaster;
        // The eight track LEDs have the consecutive numbers 2 to 9.
        const uint32_t led = i + 2;
        if (!plain && !modified) {
            h.setButtonLedOff(led);
            continue;
        }
        uint8_t colour = muteHeld ? kMuteColour : kWhite;
        bool bright = false;
        // Solo takes precedence once any track is soloed: a track both muted and soloed then shows
        // the solo colour, one only muted the mute colour. Tracks that are neither stay dim, in
        // white or, while mute is held, in the mute colour.
        if (!anySoloed) {
            bright = track.muted;
            if (track.muted)
                colour = kMuteColour;
        } else if (track.soloed) {
            bright = true;
            colour = kSoloColour;
        } else if (track.muted) {
            bright = true;
            colour = kMuteColour;
        }
        setButtonLedState(h, led, bright, true, colour);
    }
    // With shift, up is available while the wheel sets the volume and down while it sets the pan,
    // since each leads to the other focus. Orientation is off in both calls because this page's
    // left and right always move by track and up and down by scene.
    if (h.isShiftPressed())
        updateArrowLeds(h, m_converter, false, m_focus.load() == kMixerFocusVolume, m_focus.load() == kMixerFocusPan);
    else
        updateArrowLeds(h, m_converter, false);
}

} // namespace OV::dawcontrol::generic_daw::pages

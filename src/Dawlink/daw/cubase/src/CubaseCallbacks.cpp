/*
 * Turns button and wheel events into client actions and repaints the LEDs from held buttons and
 * the flags the client stores. A press changes no flag here: the action goes out to the plug-in,
 * its report changes the flag, and a later updateLeds shows it. The loop button spans several
 * events: turnWheel notes in m_loopTurned that the wheel was used during the hold, and
 * releaseLoopButton reads that note to decide whether to toggle.
 */
#include "OV/dawcontrol/cubase/CubaseCallbacks.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/cubase/ICubaseClient.h"
#include "OV/dawcontrol/cubase/pages/Mixer.h"

#include <array>
#include <memory>

namespace OV::dawcontrol::cubase {

namespace {

constexpr uint8_t kWhite = 31;
constexpr uint8_t kNavigationColour = 11;
constexpr uint8_t kMuteColour = 9;
constexpr uint8_t kSoloColour = 4;

// The V-OZ2's buttons.
namespace voz2 {
// Passed to the base class for the hold test in turnWheel, and compared again in onButton and
// updateLeds, so all three must use the same button.
constexpr uint32_t kLoopButton = 13;
} // namespace voz2

// The S-MK1's buttons.
namespace smk1 {
constexpr uint32_t kLoopButton = 19;
} // namespace smk1

} // namespace

// --- both callbacks ---

CubaseCallback::CubaseCallback(ICubaseClient& client, IControllerHandle& handle, uint32_t loopButton)
    : m_client(client), m_handle(handle), m_loopButton(loopButton) {}

void CubaseCallback::onDeviceStateChanged(bool attached) {
    m_client.onDeviceStateChanged(attached);
}

void CubaseCallback::onConnectionStateChanged(bool focus) {
    m_client.onConnectionStateChanged(focus);
}

// Only the sign of steps counts: +5 and +1 both send a single move to the right, -3 a single move
// to the left.
void CubaseCallback::turnWheel(uint32_t index, int32_t steps) {
    if (steps == 0 || index != 0)
        return;
    // The recording test relies on the flag the plug-in last reported, not on a record press made
    // here.
    if (m_handle.isShiftPressed() || m_client.recordLed())
        return;
    const bool right = steps > 0;
    if (m_handle.isButtonPressed(m_loopButton)) {
        m_client.moveLoop(right);
        // Stays set until the loop button's release, so however many turns fall within one hold,
        // that one release toggles nothing.
        m_loopTurned.store(true);
        return;
    }
    m_client.movePlayhead(right);
}

void CubaseCallback::releaseLoopButton() {
    // The exchange reads and clears the note in one step. Hold, turn, release therefore only moves
    // the loop, and the next plain press and release toggles it again.
    if (m_loopTurned.exchange(false))
        return;
    m_client.toggleLoop();
}

// --- the S-MK1 ---

PDS1CubaseCallback::PDS1CubaseCallback(ICubaseClient& client, IControllerHandle& handle)
    : CubaseCallback(client, handle, smk1::kLoopButton) {}

// CubaseClient cuts the tick connection before it destroys the callback, so no updateLeds can
// light these LEDs again afterwards. The two lists and LED 0 cover what updateLeds sets; an LED
// added there needs an entry here too.
PDS1CubaseCallback::~PDS1CubaseCallback() {
    IControllerHandle& leds = handle();
    for (const uint32_t led : {16u, 19u, 18u, 20u})
        leds.setButtonLedOff(led);
    for (const uint32_t led : {6u, 8u, 7u, 3u, 5u, 4u})
        leds.setButtonLedBrightness(led, 0);
    leds.setButtonLedOff(0);
    leds.flushLeds(false);
}

void PDS1CubaseCallback::onButton(uint32_t index, uint8_t state) {
    const bool pressed = state != 0;
    ICubaseClient& cubase = client();
    const bool shift = handle().isShiftPressed();
    // The loop button acts on release, since only then is it known whether the wheel was turned
    // during the hold. That is why button 19 has no case in the switch below, and why other
    // releases are ignored.
    if (!pressed) {
        if (index == smk1::kLoopButton)
            releaseLoopButton();
        return;
    }
    switch (index) {
    case 8:
        shift ? cubase.toggleMetronome() : cubase.stop();
        break;
    case 9:
        shift ? cubase.toggleCountIn() : cubase.record();
        break;
    case 10:
        // The choice follows the reported play flag: while it is set, the button restarts instead
        // of sending play again.
        cubase.playLed() ? cubase.restart() : cubase.play();
        break;
    case 11:
        // Redo here and undo on button 13 need shift; without it the press does nothing.
        if (shift)
            cubase.redo();
        break;
    case 12:
        cubase.selectNextTrack();
        break;
    case 13:
        if (shift)
            cubase.undo();
        break;
    case 15:
        cubase.selectPreviousTrack();
        break;
    case 22:
        cubase.rewind();
        break;
    case 23:
        cubase.forward();
        break;
    default:
        break;
    }
}

void PDS1CubaseCallback::onWheel(uint32_t index, uint32_t value) {
    // The cast restores the sign of the turn: 0xFFFFFFFF becomes -1, one step to the left.
    turnWheel(index, int32_t(value));
}

void PDS1CubaseCallback::updateLeds() {
    IControllerHandle& keyboard = handle();
    const ICubaseClient& cubase = client();
    const bool shift = keyboard.isShiftPressed();
    const auto held = [&keyboard](uint32_t button) { return keyboard.isButtonPressed(button); };
    setButtonLedState(keyboard, 16, held(15), true, kWhite);
    setButtonLedState(keyboard, 19, held(12), true, kWhite);
    // LEDs 18 and 20 depend on shift because their buttons, 13 and 11, act only with it.
    setButtonLedState(keyboard, 18, shift && held(13), shift, kWhite);
    setButtonLedState(keyboard, 20, shift && held(11), shift, kWhite);
    setButtonLedState(keyboard, 4, cubase.rewindLed(), true, kWhite);
    setButtonLedState(keyboard, 5, cubase.forwardLed(), true, kWhite);
    setButtonLedState(keyboard, 6, cubase.playLed(), true, kWhite);
    // With shift held, LEDs 8 and 7 show metronome and count-in, matching what buttons 8 and 9
    // then do.
    setButtonLedState(keyboard, 8, shift ? cubase.metronomeLed() : cubase.stopLed(), true, kWhite);
    setButtonLedState(keyboard, 7, shift ? cubase.countInLed() : cubase.recordLed(), true, kWhite);
    setButtonLedState(keyboard, 3, cubase.loopLed() || held(smk1::kLoopButton), true, kWhite);
    setButtonLedState(keyboard, 0, shift, true, kWhite);
}

// --- the V-OZ2 ---

PDS2CubaseCallback::PDS2CubaseCallback(ICubaseClient& client, IControllerHandle& handle)
    : CubaseCallback(client, handle, voz2::kLoopButton), m_pageManager(handle.pageManager()) {
    // The page keeps a reference to the client, so the handle stored here must be released while
    // that client still exists; the destructor sees to it.
    if (m_pageManager != nullptr)
        m_pageHandles.emplace_back(m_pageManager->addPage(std::make_unique<pages::Mixer>(handle, client)));
}

PDS2CubaseCallback::~PDS2CubaseCallback() {
    if (m_pageManager != nullptr)
        static_cast<void>(m_pageManager->showPage(kPageMidiControl)); // without it the screens keep what they show
    IControllerHandle& leds = handle();
    for (const uint32_t led : {12u, 11u, 29u, 31u, 30u, 24u, 25u, 26u, 18u, 0u, 1u, 20u, 19u})
        leds.setButtonLedOff(led);
    // Comes after showPage, so the MIDI-control page has been asked for before the mixer page is
    // removed. The client is still alive here, because it resets its callback inside its own
    // destructor.
    m_pageHandles.clear();
}

void PDS2CubaseCallback::onButton(uint32_t index, uint8_t state) {
    const bool pressed = state != 0;
    // Releases are offered to the pages as well as presses. An event a page takes ends here, so a
    // loop release taken by a page toggles nothing, and buttons 24 and 25 reach mute and solo only
    // when no page claims them.
    if (m_pageManager != nullptr && m_pageManager->onPageButton(index, pressed))
        return;
    ICubaseClient& cubase = client();
    if (!pressed) {
        if (index == voz2::kLoopButton)
            releaseLoopButton();
        return;
    }
    const bool shift = handle().isShiftPressed();
    switch (index) {
    case 8:
        cubase.toggleAutomation();
        break;
    case 9:
        cubase.quantize();
        break;
    case 12:
        cubase.playLed() ? cubase.restart() : cubase.play();
        break;
    case 14:
        shift ? cubase.redo() : cubase.undo();
        break;
    case 16:
        cubase.stop();
        break;
    case 17:
        shift ? cubase.toggleCountIn() : cubase.record();
        break;
    case 19:
        cubase.toggleMetronome();
        break;
    case 24:
        cubase.toggleMute();
        break;
    case 25:
        cubase.toggleSolo();
        break;
    case 44:
        cubase.regionLeft();
        break;
    case 45:
        cubase.selectPreviousTrack();
        break;
    case 46:
        cubase.selectNextTrack();
        break;
    case 47:
        cubase.regionRight();
        break;
    default:
        break;
    }
}

void PDS2CubaseCallback::onEncoder(uint32_t index, float delta) {
    if (m_pageManager != nullptr)
        static_cast<void>(m_pageManager->onEncoder(index, double(delta))); // an encoder no page takes does nothing
}

void PDS2CubaseCallback::onWheel(uint32_t index, uint32_t value) {
    const int32_t steps = int32_t(value);
    // A turn taken by a page never reaches turnWheel, so it leaves m_loopTurned alone and a held
    // loop button still toggles on release.
    if (m_pageManager != nullptr && m_pageManager->onWheel(index, steps))
        return;
    turnWheel(index, steps);
}

void PDS2CubaseCallback::updateLeds() {
    IControllerHandle& keyboard = handle();
    const ICubaseClient& cubase = client();
    const auto held = [&keyboard](uint32_t button) { return keyboard.isButtonPressed(button); };
    const bool shift = keyboard.isShiftPressed();
    struct Lamp {
        uint32_t led;
        bool bright;
        uint8_t colour;
    };
    // LED numbers are not button numbers: button 13 lights LED 24, while button 24 lights LED 0.
    // Most entries combine the held button with a reported flag, so the LED answers the press
    // before the plug-in does.
    const std::array<Lamp, 14> lamps = {{
        {10, held(44), kNavigationColour},
        {11, held(45), kNavigationColour},
        {12, held(46), kNavigationColour},
        {13, held(47), kNavigationColour},
        {29, held(12) || cubase.playLed(), kWhite},
        {31, held(16) || cubase.stopLed(), kWhite},
        {30, held(17) || (shift ? cubase.countInLed() : cubase.recordLed()), kWhite},
        {24, held(voz2::kLoopButton) || cubase.loopLed(), kWhite},
        {25, held(19) || cubase.metronomeLed(), kWhite},
        {18, held(14), kWhite},
        {19, held(9), kWhite},
        {20, held(8) || cubase.automationLed(), kWhite},
        {0, held(24) || cubase.muteLed(), kMuteColour},
        {1, held(25) || cubase.soloLed(), kSoloColour},
    }};
    for (const Lamp& lamp : lamps)
        setButtonLedState(keyboard, lamp.led, lamp.bright, true, lamp.colour);
}

} // namespace OV::dawcontrol::cubase

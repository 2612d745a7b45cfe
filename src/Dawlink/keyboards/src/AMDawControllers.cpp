/*
 * Turns the A/M keyboards' buttons, wheel and encoders into DAW commands, and shows the DAW's
 * state on the LEDs, once through a DawStateConverter with a mono mixer page and once through an
 * McuProtocol without drawing. Input handlers send a command straight away, while the update
 * methods read the state back and send what changed. Events that change the connection set a
 * refresh flag, which the next update uses to clear the LEDs and send everything again. Two
 * factories at the ends of the namespaces choose the template instance for the keyboard type.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMDawControllers.h"

#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"
#include "OV/dawcontrol/hw/gui/MonoPages.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <cmath>
#include <string>

namespace OV::dawcontrol::generic_daw {

namespace {

using hw::plenara_dirix::mk1_AM::kAMLedCount;

// The A/M keyboards' buttons and LEDs (a button's LED has its number).
constexpr uint32_t kAmUndo = 3, kAmQuantize = 4, kAmLoop = 6, kAmMetronome = 7, kAmTempo = 8, kAmPlay = 9,
                   kAmRecord = 10, kAmStop = 11, kAmMute = 14, kAmSolo = 15, kAmInstanceFocus = 17, kAmUserFocus = 18,
                   kAmUp = 21, kAmLeft = 22, kAmRight = 23, kAmDown = 24, kAmClip = 33;
constexpr uint32_t kAmFocusLed16 = 16;
constexpr uint32_t kAmBright = 2;
constexpr int kAmDirectionLeft = 0, kAmDirectionRight = 1, kAmDirectionUp = 2, kAmDirectionDown = 3;
constexpr uint8_t kAmFirstProtocolWithSelectedFlags = 3;

} // namespace

template <int N>
PDA1M1GenericDAWController<N>::PDA1M1GenericDAWController(GenericDAWControlClient& client, DawStateConverter& converter)
    : hw::plenara_dirix::mk1_AM::InternalController<N>(&client, this),
      m_displayPage([] { return std::make_unique<hw::gui::PageMixerMono128x32>(); }), m_client(client),
      m_converter(converter) {
    // The controller is its own callback (the base receives this), and it starts with no button
    // counted as held.
    this->pressedButtons.reset();
    this->owner = &client;
}

template <int N> PDA1M1GenericDAWController<N>::~PDA1M1GenericDAWController() {
    this->finishDisplayTasks(); // the page goes after the uploads that draw it
}

// Nothing is drawn here: the flag makes the next update clear and resend everything, and m_focused
// decides whether that update takes new track data into the page.
template <int N> void PDA1M1GenericDAWController<N>::onConnectionStateChanged(bool focused) {
    m_focused = focused;
    m_forceRefresh = true;
}

// Forgets the held buttons on either change, so that one held across it does not go on counting as
// shift, loop or a touched knob.
template <int N> void PDA1M1GenericDAWController<N>::onDeviceStateChanged(bool) {
    this->pressedButtons.reset();
}

// False leaves the event unused, which happens only without a connection. Once connected, every
// button is taken, including unknown ones, releases, and mute or solo without shift.
template <int N> bool PDA1M1GenericDAWController<N>::handleButton(uint32_t button, bool pressed) {
    if (!m_client.isConnected())
        return false;
    const bool shift = shiftHeld();
    DawStateConverter& c = m_converter;
    // Loop acts on release, because holding it turns the wheel into a loop mover. Press, wheel by
    // 2, release calls moveLoop(2) and no loop(); press and release alone calls loop(). The flag
    // is cleared on release for the next press.
    if (button == kAmLoop) {
        if (!pressed) {
            if (!m_loopUsed)
                c.loop();
            m_loopUsed = false;
        }
        return true;
    }
    // The remaining buttons act on the press; their release is taken so that it goes no further.
    if (!pressed)
        return true;
    const int32_t orientation = c.orientation();
    switch (button) {
    case kAmUndo:
        shift ? c.redo() : c.undo();
        break;
    case kAmQuantize:
        shift ? c.automation() : c.quantize();
        break;
    case kAmMetronome:
        c.metronome();
        break;
    case kAmTempo:
        c.tempo();
        break;
    case kAmPlay:
        shift ? c.playShifted() : c.play();
        break;
    case kAmRecord:
        shift ? c.recordShifted() : c.record();
        break;
    case kAmStop:
        shift ? c.stopShifted() : c.stop();
        break;
    case kAmMute:
        if (shift)
            c.muteSelectedTrackByVersion();
        break;
    case kAmSolo:
        if (shift)
            c.soloSelectedTrackByVersion();
        break;
    case kAmInstanceFocus:
        m_client.requestInstanceFocus();
        break;
    case kAmUserFocus:
        m_client.requestUserFocus();
        break;
    case kAmUp:
        navigate(c, kAmDirectionUp, orientation);
        break;
    case kAmLeft:
        navigate(c, kAmDirectionLeft, orientation);
        break;
    case kAmRight:
        navigate(c, kAmDirectionRight, orientation);
        break;
    case kAmDown:
        navigate(c, kAmDirectionDown, orientation);
        break;
    case kAmClip:
        shift ? c.clipActionShifted() : c.clipAction();
        break;
    default:
        break;
    }
    return true;
}

// Zero steps or no connection leave the event unused. Another wheel id, shift, or a running
// recording takes it without effect, so the play position cannot be moved by the wheel while
// recording.
template <int N> bool PDA1M1GenericDAWController<N>::handleWheel(uint32_t id, int32_t steps) {
    if (!m_client.isConnected() || steps == 0)
        return false;
    if (id != 0 || shiftHeld() || m_converter.recordState())
        return true;
    // With loop held the steps move the loop, and m_loopUsed tells the coming release in
    // handleButton not to toggle it.
    if (this->pressedButtons.test(kAmLoop)) {
        m_converter.moveLoop(steps);
        m_loopUsed = true;
    } else {
        m_converter.moveTransport(steps);
    }
    return true;
}

// NaN has to be refused here: it compares false with 0.0, so the sign test below would turn it
// into a step down.
template <int N> bool PDA1M1GenericDAWController<N>::handleEncoder(uint32_t knob, double delta) {
    if (!m_client.isConnected() || delta == 0.0 || std::isnan(delta))
        return false;
    // Only the direction counts: deltas of 0.02 and 3.0 both give a step of 1.0, and -0.5 gives
    // -1.0.
    const float step = delta >= 0.0 ? 1.0f : -1.0f;
    if (shiftHeld())
        m_converter.changeTrackPan(knob, step);
    else
        m_converter.changeTrackVolume(knob, step);
    return true;
}

template <int N> void PDA1M1GenericDAWController<N>::showTrack(const Track& track) {
    hw::gui::PageMixerMono128x32& page = *m_displayPage;
    // The page is marked dirty only when a field really changes, so showing the same track on
    // every update causes no upload in render.
    const auto set = [&page](auto& field, auto value) {
        if (field != value) {
            field = std::move(value);
            page.dirty = true;
        }
    };
    set(page.soloed, track.soloed);
    set(page.muted, track.muted);
    set(page.trackNameText, track.name);
    // Shift swaps volume for pan, as it does in handleEncoder, so the display shows the value that
    // the encoder would change.
    const bool shift = shiftHeld();
    set(page.parameterNameText, std::string(shift ? "Pan" : "Vol"));
    set(page.parameterValueText, shift ? track.panText : track.volumeText);
}

template <int N> void PDA1M1GenericDAWController<N>::update() {
    // Without the focus the page keeps its last contents, while the LEDs below are still brought
    // up to date.
    if (m_focused) {
        // The search stops at the first touched knob, so with knobs 2 and 5 touched, track 2 is
        // shown.
        int touched = -1;
        for (std::size_t knob = 0; knob < m_touchButtons.size() && touched < 0; ++knob)
            if (this->pressedButtons.test(m_touchButtons[knob]))
                touched = int(knob);
        if (touched >= 0) {
            // After the last touch ends, the page stays as it is for kHoldUpdates updates before
            // the selected track returns. With a value of 3, updates one to three leave it alone
            // and the fourth shows the selected track.
            m_holdTicks = kHoldUpdates;
            showTrack(m_converter.tracks().at(std::size_t(touched)));
        } else if (m_holdTicks > 0) {
            --m_holdTicks;
        } else {
            showTrack(m_converter.selectedTrack());
        }
        m_displayPage->applyState();
    }
    // Clearing all LEDs first also puts out those that updateLeds does not handle, such as the
    // arrows 21 to 24.
    if (m_forceRefresh)
        for (uint32_t led = 0; led < kAMLedCount; ++led)
            static_cast<void>(this->leds().clearLED(led)); // false only when it was off already
    updateLeds();
    render(m_forceRefresh);
    // Reset last, since the clearing above and render must both see the same value.
    m_forceRefresh = false;
}

// The picture is redrawn when the page is dirty or forced, but flush is called regardless, since
// an LED can change while the page does not. The lambda runs inside updateDisplay, before it
// returns; the upload follows on the display executor.
template <int N> void PDA1M1GenericDAWController<N>::render(bool force) {
    if (m_displayPage->dirty || force)
        this->updateDisplay(
            [this, force](UIA::Picture& back, GP::Rect& rectangle) { m_displayPage->render(back, rectangle, force); });
    static_cast<void>(this->flush(force)); // a keyboard that is gone takes no LEDs
}

template <int N> void PDA1M1GenericDAWController<N>::updateLeds() {
    QHL2::Interfaces::LEDs& leds = this->leds();
    const DawStateConverter& c = m_converter;
    const bool shift = shiftHeld();
    const auto held = [this](uint32_t button) { return this->pressedButtons.test(button); };
    // Brightness 0 is not the same as a cleared LED here: set(led, false) marks a function that is
    // available but idle, off(led) one that is not available.
    const auto set = [&leds](uint32_t led, bool bright) {
        static_cast<void>(leds.setBrightness(led, bright ? kAmBright : 0));
    };
    const auto off = [&leds](uint32_t led) { static_cast<void>(leds.clearLED(led)); };

    off(kAmFocusLed16);
    // Instance focus is never bright; it is set to 0 with shift or when there is a focus text.
    if (shift || !m_client.focusText().empty())
        set(kAmInstanceFocus, false);
    else
        off(kAmInstanceFocus);
    // Without shift, bright means that this client holds the keyboard, and 0 that it is connected
    // without holding it.
    if (shift)
        set(kAmUserFocus, false);
    else if (m_client.isConnected())
        set(kAmUserFocus, m_focused);
    else
        off(kAmUserFocus);
    set(kAmPlay, c.playState());
    // Plain stop shows the transport's state, whereas shifted stop shows whether the button is
    // held, and is dark when the shifted action is not available.
    if (!shift)
        set(kAmStop, c.stopState());
    else if (c.stopShiftedAvailable())
        set(kAmStop, held(kAmStop));
    else
        off(kAmStop);
    set(kAmRecord, shift ? c.recordShiftedState() : c.recordState());
    set(kAmMetronome, c.metronomeState());
    set(kAmLoop, c.loopState());
    if (c.tempoAvailable())
        set(kAmTempo, held(kAmTempo));
    else
        off(kAmTempo);
    // With shift the button stands for automation and does not depend on quantize being available.
    // Automation on gives bright even when the button is not held.
    if (shift || c.quantizeAvailable())
        set(kAmQuantize, held(kAmQuantize) || (shift && c.automationState()));
    else
        off(kAmQuantize);
    // Must choose between undo and redo by shift exactly as handleButton does, or the LED would
    // announce the other action.
    if (shift ? c.redoAvailable() : c.undoAvailable())
        set(kAmUndo, held(kAmUndo));
    else
        off(kAmUndo);
    // Mute and solo work only with shift, so without it both LEDs are dark. The master track and a
    // missing channel count as having neither.
    const int32_t kind = shift ? c.selectedTrack().kind : Track::kNoChannel;
    if (!shift || kind == Track::kMaster || kind == Track::kNoChannel) {
        off(kAmMute);
        off(kAmSolo);
    } else {
        // Below version 3 the flags come from the selected track's entry in the track list, from
        // version 3 on from the DAW's own selected-track flags.
        const bool byTrackList = c.protocolVersion() < kAmFirstProtocolWithSelectedFlags;
        set(kAmMute, byTrackList ? c.isSelectedTrackMuted() : c.dawSelectedTrackMuted());
        set(kAmSolo, byTrackList ? c.isSelectedTrackSoloed() : c.dawSelectedTrackSoloed());
    }
}

// The type is captured by value, so the factory can be kept and called later. Types other than 2
// and 3 give a null pointer, which the caller has to expect.
GenericDAWControlClient::ControllerFactory genericDawControllerFactory(int32_t keyboardType) {
    return [keyboardType](GenericDAWControlClient& client,
                          DawStateConverter& converter) -> std::unique_ptr<hw::InternalController> {
        if (keyboardType == 2)
            return std::make_unique<PDA1M1GenericDAWController<2>>(client, converter);
        if (keyboardType == 3)
            return std::make_unique<PDA1M1GenericDAWController<3>>(client, converter);
        return nullptr;
    };
}

// The member templates are defined in this source file, so other files can link only against the
// instances listed here. A new keyboard type needs a line here and a branch in the factory.
template class PDA1M1GenericDAWController<2>;
template class PDA1M1GenericDAWController<3>;

} // namespace OV::dawcontrol::generic_daw

namespace OV::dawcontrol::mcu {

namespace {

using hw::plenara_dirix::mk1_AM::kAMLedCount;

constexpr uint32_t kAmMcuCycle = 6, kAmMcuPlay = 9, kAmMcuRecord = 10, kAmMcuStop = 11, kAmMcuUp = 21, kAmMcuLeft = 22,
                   kAmMcuRight = 23, kAmMcuDown = 24;
constexpr uint32_t kAmMcuMackieEnabled = QHL2::makeFourCC('M', 'C', 'U', 'e');
constexpr uint32_t kAmMcuBright = 2;

} // namespace

template <int N>
DirixAM_MCU_Controller<N>::DirixAM_MCU_Controller(DirixAM_MCU_Client& client, McuProtocol& mcu)
    : hw::plenara_dirix::mk1_AM::InternalController<N>(&client, this), m_mcu(mcu), m_client(client) {
    this->pressedButtons.reset();
    this->owner = &client;
}

template <int N> DirixAM_MCU_Controller<N>::~DirixAM_MCU_Controller() {
    this->finishDisplayTasks();
}

// Takes the change of the 'MCUe' value for itself: a non-zero value asks for a full refresh, zero
// is taken without effect. Other messages go to the base's dispatch.
template <int N> void DirixAM_MCU_Controller<N>::handleMessage(QHL2::Message& message) {
    if (message.code() == QHL2::Codes::ValueChangedU &&
        message.word(QHL2::WordFrame::kSubjectOffset) == kAmMcuMackieEnabled) {
        if (message.word(QHL2::WordFrame::kValueOffset) != 0)
            m_refreshAll = true;
        return;
    }
    hw::plenara_dirix::mk1_AM::InternalController<N>::handleMessage(message);
}

template <int N> void DirixAM_MCU_Controller<N>::onDeviceStateChanged(bool) {
    this->pressedButtons.reset();
}

// Gaining and losing the focus both ask for a full refresh, which the next update carries out.
template <int N> void DirixAM_MCU_Controller<N>::onConnectionStateChanged(bool) {
    m_refreshAll = true;
}

// While button 0 is held nothing is taken, including button 0 itself, because the handler then
// returns false.
template <int N> bool DirixAM_MCU_Controller<N>::handleButton(uint32_t button, bool pressed) {
    if (!m_client.isConnected() || this->pressedButtons.test(0))
        return false;
    // The protocol calls take a released flag, so the state is turned round: a press sends false,
    // a release true. Both must be sent.
    const bool released = !pressed;
    switch (button) {
    case kAmMcuCycle:
        m_mcu.sendCycle(released);
        break;
    case kAmMcuPlay:
        m_mcu.sendPlay(released);
        break;
    case kAmMcuRecord:
        m_mcu.sendRecord(released);
        break;
    case kAmMcuStop:
        m_mcu.sendStop(released);
        break;
    case kAmMcuUp:
        m_mcu.sendCursor(McuProtocol::kUp, released);
        break;
    case kAmMcuLeft:
        m_mcu.sendCursor(McuProtocol::kLeft, released);
        break;
    case kAmMcuRight:
        m_mcu.sendCursor(McuProtocol::kRight, released);
        break;
    case kAmMcuDown:
        m_mcu.sendCursor(McuProtocol::kDown, released);
        break;
    default:
        break;
    }
    return true;
}

// A wheel other than 0 is taken but sends nothing; for wheel 0 the signed steps go on unchanged as
// a jog.
template <int N> bool DirixAM_MCU_Controller<N>::handleWheel(uint32_t index, int32_t steps) {
    if (!m_client.isConnected() || steps == 0 || this->pressedButtons.test(0))
        return false;
    if (index == 0)
        m_mcu.sendJog(steps);
    return true;
}

template <int N> void DirixAM_MCU_Controller<N>::update() {
    QHL2::Interfaces::LEDs& leds = this->leds();
    if (m_refreshAll)
        for (uint32_t led = 0; led < kAMLedCount; ++led)
            static_cast<void>(leds.clearLED(led)); // false only when it was off already
    // With shift the four transport LEDs go dark, matching handleButton and handleWheel, which
    // refuse their events then.
    const bool shift = this->pressedButtons.test(0);
    const std::pair<uint32_t, bool> states[] = {{kAmMcuCycle, m_mcu.isCycleOn()},
                                                {kAmMcuStop, m_mcu.isStopOn()},
                                                {kAmMcuPlay, m_mcu.isPlayOn()},
                                                {kAmMcuRecord, m_mcu.isRecordOn()}};
    for (const auto& [led, on] : states) {
        if (shift)
            static_cast<void>(leds.clearLED(led));
        else
            static_cast<void>(leds.setBrightness(led, on ? kAmMcuBright : 0));
    }
    static_cast<void>(this->flush(m_refreshAll)); // only a changed state goes out unless everything is redrawn
    m_refreshAll = false;
}

// Same rule as the generic factory: the type is copied into the function, and anything but 2 or 3
// gives null.
DirixAM_MCU_Client::ControllerFactory mcuControllerFactory(int32_t keyboardType) {
    return [keyboardType](DirixAM_MCU_Client& client, McuProtocol& mcu) -> std::unique_ptr<hw::InternalController> {
        if (keyboardType == 2)
            return std::make_unique<DirixAM_MCU_Controller<2>>(client, mcu);
        if (keyboardType == 3)
            return std::make_unique<DirixAM_MCU_Controller<3>>(client, mcu);
        return nullptr;
    };
}

template class DirixAM_MCU_Controller<2>;
template class DirixAM_MCU_Controller<3>;

} // namespace OV::dawcontrol::mcu

/*
 * Turns the button, pad, encoder and wheel events of two keyboard models into Live actions, and
 * paints the LEDs from what the client knows of Live. Buttons, encoders and wheels are offered to
 * the page manager first; buttons and wheel steps that no page takes fall to the number mappings
 * below. No state of Live is kept here: presses call the client, and the LED updates, run from the
 * client's tick, read the result back through its queries. The factory at the end picks the
 * callback class for a controller type and hands it its mixer page, which goes again in the
 * callback's destructor.
 */
#include "OV/dawcontrol/live/LiveCallbacks.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/live/ILiveClient.h"
#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/pages/Mixer.h"

namespace OV::dawcontrol::live {

namespace {

constexpr uint8_t kWhite = 31, kArrowColour = 11, kMuteColour = 4;
constexpr uint8_t kBright = 2, kDim = 0;
constexpr float kScrubStep = 4.0f;

} // namespace

// The page manager is fetched once, here, and can be null; that is why the methods test the
// pointer before using it.
LiveCallback::LiveCallback(ILiveClient& liveClient, IControllerHandle& controllerHandle)
    : client(liveClient), handle(controllerHandle), pageManager(controllerHandle.pageManager()) {}

LiveCallback::~LiveCallback() = default;

void LiveCallback::onDeviceStateChanged(bool active) {
    client.onDeviceStateChanged(active);
}

void LiveCallback::onConnectionStateChanged(bool focused) {
    client.onConnectionStateChanged(focused);
}

bool LiveCallback::handlePad(uint32_t, uint32_t, float) {
    return false;
}

// Encoders have no action of their own: without a page that takes the turn the answer is false.
bool LiveCallback::handleEncoder(uint32_t index, double delta) {
    return pageManager != nullptr && pageManager->onEncoder(index, delta);
}

// A turn that no page takes scrubs by a fixed step, whatever its size: steps of 1 and of 3 both
// send 4.0, and -2 sends -4.0.
bool LiveCallback::handleWheel(uint32_t id, int32_t steps) {
    if (pageManager != nullptr && pageManager->onWheel(id, steps))
        return true;
    if (steps == 0)
        return false;
    // These turns are reported as handled although nothing is sent, so another wheel, a shifted
    // turn or a turn during recording ends here.
    if (id != 0 || handle.isShiftPressed() || client.recording())
        return true;
    client.scrub(steps > 0 ? kScrubStep : -kScrubStep);
    return true;
}

// An empty handle is dropped, so pageHandles holds nothing but handles of pages that were really
// added.
void LiveCallback::keepPage(hw::OwnedPageHandle page) {
    if (!page.isEmpty())
        pageHandles.push_back(std::move(page));
}

// False without a page manager, which leaves the button to the caller's own mapping. Releases are
// offered as well as presses.
bool LiveCallback::pageTakesButton(uint32_t button, bool pressed) {
    return pageManager != nullptr && pageManager->onPageButton(button, pressed);
}

// --- V-OZ2 ---

PDS2LiveCallback::PDS2LiveCallback(ILiveClient& liveClient, IControllerHandle& controllerHandle)
    : LiveCallback(liveClient, controllerHandle) {}

PDS2LiveCallback::~PDS2LiveCallback() {
    if (pageManager != nullptr)
        static_cast<void>(pageManager->showPage(kPageMidiControl)); // a keyboard without it keeps its page
    // No longer current, so the manager shows no default page in between; the removal waits for the page's calls on
    // other threads (an update of it still running), so that none of them lights an LED after they went off.
    removePages();
    for (const uint32_t led : kLiveLeds)
        handle.setButtonLedOff(led);
}

// Answers true for any button, also one without a case, so no button event is passed on from here.
bool PDS2LiveCallback::handleButton(uint32_t button, bool pressed) {
    if (pageTakesButton(button, pressed))
        return true;
    // Loop acts on release, so it has to be tested before the check below that swallows the
    // releases of the other buttons.
    if (button == 13) {
        if (!pressed)
            client.toggleLoop();
        return true;
    }
    if (!pressed)
        return true;
    // Read once per press, so the choice between the two actions of a button depends on Shift at
    // the moment it goes down.
    const bool shift = handle.isShiftPressed();
    switch (button) {
    case 8:
        client.toggleSessionAutomationRecord();
        break;
    case 9:
        client.quantizeClip();
        break;
    case 12:
        client.play();
        break;
    case 14:
        shift ? client.redo() : client.undo();
        break;
    case 16:
        client.stop();
        break;
    case 17:
        shift ? client.toggleRecord() : client.toggleSessionRecord();
        break;
    case 18:
        client.tapTempo();
        break;
    case 19:
        client.toggleMetronome();
        break;
    case 24:
        client.toggleMute(client.selectedTrackIndex());
        break;
    case 25:
        client.toggleSolo(client.selectedTrackIndex());
        break;
    case 43:
        shift ? client.stopSelectedTrack() : client.playSelectedClipSlot();
        break;
    case 44:
        client.selectPreviousTrack();
        break;
    case 45:
        client.previousScene();
        break;
    case 46:
        client.nextScene();
        break;
    case 47:
        client.selectNextTrack();
        break;
    default:
        break;
    }
    return true;
}

// LED numbers are not button numbers: the next-scene button is 46 and its LED is 12. A change of
// the mapping in handleButton needs the matching change here.
void PDS2LiveCallback::updateLeds() {
    IControllerHandle& h = handle;
    const auto held = [&h](uint32_t button) { return h.isButtonPressed(button); };
    const bool shift = h.isShiftPressed();
    // A held arrow counts as pressed just while there is somewhere to go; at the last scene,
    // holding button 46 passes false for both states.
    const auto arrow = [&](uint32_t led, uint32_t button, bool available) {
        setButtonLedState(h, led, held(button) && available, available, kArrowColour);
    };
    arrow(12, 46, client.hasNextScene());
    arrow(11, 45, client.hasPreviousScene());
    arrow(10, 44, client.hasPreviousTrack());
    arrow(13, 47, client.hasNextTrack());
    // Follows the choice that handleButton makes for button 14: with Shift down the LED tells
    // whether a redo is possible, else whether an undo is.
    const bool undoable = shift ? client.canRedo() : client.canUndo();
    setButtonLedState(h, 18, held(14) && undoable, undoable, kWhite);
    const bool playing = client.playing();
    setButtonLedState(h, 29, held(12) || playing, true, kWhite);
    // The opposite of the play LED: lit while Live is stopped, and also while the button is held
    // during playback.
    setButtonLedState(h, 31, held(16) || !playing, true, kWhite);
    setButtonLedState(h, 30, held(17) || (shift ? client.recording() : client.sessionRecording()), true, kWhite);
    setButtonLedState(h, 25, held(19) || client.metronomeOn(), true, kWhite);
    setButtonLedState(h, 24, client.loopOn(), true, kWhite);
    setButtonLedState(h, 26, held(18), true, kWhite);
    setButtonLedState(h, 20, client.sessionAutomationRecording(), true, kWhite);
    setButtonLedState(h, 19, held(9), true, kWhite);

    const Track selected = client.selectedTrackRecord();
    // The master shows neither mute nor solo, so both LEDs go off and the method ends; an LED
    // update added below would not run for it.
    if (selected.kind == Track::kMaster) {
        h.setButtonLedOff(0);
        h.setButtonLedOff(1);
        return;
    }
    // While some track is soloed, LED 0 is bright either way and its colour tells the cases apart:
    // 4 for a muted track, 31 for an unmuted one. Without a solo, or on a return, the colour stays
    // 4 and the brightness shows the mute.
    if (client.trackList().anySoloed() && selected.kind != Track::kReturn)
        h.setButtonLedColor(0, kBright, selected.muted ? kMuteColour : kWhite);
    else
        h.setButtonLedColor(0, selected.muted ? kBright : kDim, kMuteColour);
    h.setButtonLedColor(1, selected.soloed ? kBright : kDim, kArrowColour);
}

// --- groove box MK3 ---

LiveCallbackBRK3::LiveCallbackBRK3(ILiveClient& liveClient, IControllerHandle& controllerHandle)
    : LiveCallback(liveClient, controllerHandle) {}

LiveCallbackBRK3::~LiveCallbackBRK3() {
    removePages();
}

// Acts on presses alone; releases and buttons without a case are still answered with true.
bool LiveCallbackBRK3::handleButton(uint32_t button, bool pressed) {
    if (pageTakesButton(button, pressed))
        return true;
    if (!pressed)
        return true;
    const bool shift = handle.isShiftPressed();
    switch (button) {
    case 0:
        shift ? client.stopSelectedTrack() : client.playSelectedClipSlot();
        break;
    case 2:
        client.previousScene();
        break;
    case 3:
        client.selectNextTrack();
        break;
    case 4:
        client.nextScene();
        break;
    case 5:
        client.selectPreviousTrack();
        break;
    case 36:
        client.toggleSolo(client.selectedTrackIndex());
        break;
    case 37:
        client.toggleMute(client.selectedTrackIndex());
        break;
    // Without Shift the press is taken but does nothing.
    case 41:
        if (shift)
            client.toggleLoop();
        break;
    case 43:
        shift ? client.toggleMetronome() : client.tapTempo();
        break;
    case 45:
        client.play();
        break;
    case 46:
        shift ? client.toggleRecord() : client.toggleSessionRecord();
        break;
    case 47:
        client.stop();
        break;
    case 61:
        client.toggleSessionAutomationRecord();
        break;
    default:
        break;
    }
    return true;
}

// Claims pads 8, 12 and 13 on press and release even without Shift, so a plain hit on them does
// nothing here yet counts as handled. Other pads and other event kinds answer false.
bool LiveCallbackBRK3::handlePad(uint32_t pad, uint32_t kind, float) {
    constexpr uint32_t kPressed = 1, kReleased = 3;
    if (kind != kPressed && kind != kReleased)
        return false;
    if (pad != 8 && pad != 12 && pad != 13)
        return false;
    if (kind == kPressed && handle.isShiftPressed()) {
        if (pad == 8)
            client.quantizeClip();
        else if (pad == 12)
            client.undo();
        else
            client.redo();
    }
    return true;
}

void LiveCallbackBRK3::updateLeds() {
    IControllerHandle& h = handle;
    const auto held = [&h](uint32_t button) { return h.isButtonPressed(button); };
    // The state of button 6 itself, because LED 44 below shows that same button.
    const bool shift = held(6);
    setButtonLedState(h, 44, shift, true, kWhite);
    setButtonLedState(h, 58, held(2), client.hasPreviousScene(), kArrowColour);
    setButtonLedState(h, 61, held(4), client.hasNextScene(), kArrowColour);
    setButtonLedState(h, 59, held(5), client.hasPreviousTrack(), kArrowColour);
    setButtonLedState(h, 60, held(3), client.hasNextTrack(), kArrowColour);
    const bool playing = client.playing();
    setButtonLedState(h, 41, held(45) || playing, true, kWhite);
    setButtonLedState(h, 43, held(47) || !playing, true, kWhite);
    setButtonLedState(h, 42, held(46) || (shift ? client.recording() : client.sessionRecording()), true, kWhite);
    setButtonLedState(h, 10, client.sessionAutomationRecording(), true, kWhite);
    // Off, available and on are told apart: with loop off, Shift alone gives false and true, and
    // adding button 41 gives true and true.
    const bool loop = client.loopOn() || (shift && held(41));
    setButtonLedState(h, 37, loop, loop || shift, kWhite);
    setButtonLedState(h, 39, held(43) || client.metronomeOn(), true, kWhite);
    // These three pads act just with Shift, so Shift is what makes their LEDs available.
    setButtonLedState(h, 99, h.isPadPressed(12), shift, kWhite);
    setButtonLedState(h, 100, h.isPadPressed(13), shift, kWhite);
    setButtonLedState(h, 95, h.isPadPressed(8), shift, kWhite);

    const Track selected = client.selectedTrackRecord();
    const bool notMaster = selected.kind != Track::kMaster;
    // A track counts as silenced when it is muted or when any track is soloed; returns are exempt
    // from the second rule. The master is handled by notMaster, which marks both LEDs unavailable.
    const bool mutedOrSoloedAway =
        selected.muted || (selected.kind != Track::kReturn && client.trackList().anySoloed());
    setButtonLedState(h, 57, mutedOrSoloedAway, notMaster, kWhite);
    setButtonLedState(h, 56, selected.soloed, notMaster, kWhite);
}

// --- the client's factory ---

std::unique_ptr<IControllerCallback> LiveClient::makeControllerCallback(int32_t controllerType, ILiveClient& client,
                                                                        IControllerHandle& handle) {
    // Without a page manager the callback is still made, just without a mixer page.
    hw::IHardwarePageManager* pages = handle.pageManager();
    if (controllerType == kControllerTypeDirixS_MK2) {
        auto callback = std::make_unique<PDS2LiveCallback>(client, handle);
        if (pages != nullptr)
            callback->keepPage(hw::OwnedPageHandle(pages->addPage(std::make_unique<pages::MixerPDS2>(handle, client))));
        return callback;
    }
    if (controllerType == kControllerTypeBrakkaMK3) {
        auto callback = std::make_unique<LiveCallbackBRK3>(client, handle);
        if (pages != nullptr)
            callback->keepPage(hw::OwnedPageHandle(pages->addPage(std::make_unique<pages::MixerBRK3>(handle, client))));
        return callback;
    }
    // For any other type LiveClient falls back to its StateCallback, so null is a regular result.
    return nullptr;
}

} // namespace OV::dawcontrol::live

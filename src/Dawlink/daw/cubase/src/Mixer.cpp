/*
 * Shows Cubase's mixer strips on the keyboard's display and turns the page's buttons and knobs
 * into client actions. attach() must have pushed the page before update() has a place for its
 * values; each update then hands over the client's tracks and the mode. Button and knob events go
 * the other way, to the client, and what Cubase reports back shows in the next update or LED pass.
 * The page's own lasting state is the atomic m_mode, which picks volume or pan for the knobs, and
 * the timer toggle.
 */
#include "OV/dawcontrol/cubase/pages/Mixer.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/MixerPageFocus.h"
#include "OV/dawcontrol/cubase/ICubaseClient.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"
#include "ov/pic/Context.h"
#include "ov/pic/Parameter.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <boost/any.hpp>

#include <exception>
#include <memory>

namespace OV::dawcontrol::cubase::pages {

namespace {

constexpr const char* kLogChannel = "Dlnk.cubase";
constexpr std::int32_t kCubaseDawKind = 1;
constexpr std::int64_t kLastTrackIndex = 255;

constexpr std::uint8_t kWhite = 31;
constexpr std::uint8_t kNavigationColour = 11;
constexpr std::uint8_t kMuteColour = 9;
constexpr std::uint8_t kSoloColour = 4;
constexpr std::uint32_t kFirstSlotLed = 2;

constexpr std::uint32_t kBankRightButton = 21;
constexpr std::uint32_t kBankLeftButton = 23;
constexpr std::uint32_t kMuteButton = 24;
constexpr std::uint32_t kSoloButton = 25;
constexpr std::uint32_t kPreviousButton = 44;
constexpr std::uint32_t kPanButton = 45;
constexpr std::uint32_t kVolumeButton = 46;
constexpr std::uint32_t kNextButton = 47;
constexpr std::uint32_t kKnobCount = 8;

} // namespace

Mixer::Mixer(IControllerHandle& handle, ICubaseClient& client)
    : PDS2HardwarePage(handle, kButton, hw::kFallBackToDefaultFlag), m_client(client) {}

// Waits for the page to be pushed before it adds the parameters the page binds. Without a context
// nothing is made, and a standard exception ends here, so the caller goes on without the page.
void Mixer::attach() {
    ov::pic::Context* host = context();
    if (host == nullptr)
        return;
    try {
        auto page = std::make_unique<hw::gui::PageMixer>(id(), kCubaseDawKind);
        page->bindParameter({kTimerUpdate, ov::pic::ValueKind::Integer});
        page->bindParameter({kParameterCurrentTrack, ov::pic::ValueKind::Integer});
        host->pushPage(std::move(page)).get();
        // Not waited for: a parameter another page made already stays as it is.
        static_cast<void>(host->addParameter(ov::pic::Parameter(kTimerUpdate, 0, 1, m_timerToggle), false));
        static_cast<void>(host->addParameter(ov::pic::Parameter(kParameterCurrentTrack, 0, kLastTrackIndex, 0), false));
    } catch (const std::exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: Mixer::attach(): %s\n", failure.what());
    }
}

GP::InternedString Mixer::id() const {
    return kPageCubaseMixer;
}

void Mixer::update() {
    PDS2HardwarePage::update(); // the shift and server-page LEDs, then this page's own
    ov::pic::Context* host = context();
    if (host == nullptr)
        return;
    host->setPageValue(kPageCubaseMixer, kParameterTracks, boost::any(m_client.tracks()));
    host->setPageValue(kPageCubaseMixer, kParameterMixerFocus, boost::any(MixerPageFocus(m_mode.load())));
    // Flips between 0 and 1, the parameter's whole range, so each update writes a value that
    // differs from the last one.
    m_timerToggle = m_timerToggle == 0 ? 1 : 0;
    host->setParameterValue(kTimerUpdate, ov::pic::Value(std::int64_t(m_timerToggle)));
}

// Each LED call takes two flags: the first picks bright or dim, the second whether the LED is lit
// at all. The strips' LEDs show one property at a time, with the mute layer before the solo layer
// and selection when neither is on. Slot 0 is LED 2, slot 1 is LED 3, and slots past the list are
// not written.
void Mixer::updateLeds() {
    IControllerHandle& keyboard = controllerHandle();
    const auto held = [&keyboard](std::uint32_t button) { return keyboard.isButtonPressed(button); };
    const bool muteLayer = m_client.muteLayer();
    const bool soloLayer = m_client.soloLayer();
    const Tracks slots = m_client.tracks();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const Track& record = slots.at(slot);
        const std::uint32_t led = kFirstSlotLed + std::uint32_t(slot);
        if (muteLayer)
            setButtonLedState(keyboard, led, record.muted, true, kMuteColour);
        else if (soloLayer)
            setButtonLedState(keyboard, led, record.soloed, true, kSoloColour);
        else
            setButtonLedState(keyboard, led, record.selected, true, kWhite);
    }
    setButtonLedState(keyboard, 32, held(kBankLeftButton), true, kWhite);
    setButtonLedState(keyboard, 33, held(kBankRightButton), true, kWhite);
    setButtonLedState(keyboard, 0, muteLayer, true, kMuteColour);
    setButtonLedState(keyboard, 1, soloLayer, true, kSoloColour);
    const bool shift = keyboard.isShiftPressed();
    const std::int32_t mode = m_mode.load();
    // Lit only with shift and in the opposite mode, so it marks the mode that the button would
    // switch to now.
    setButtonLedState(keyboard, 12, held(kVolumeButton), shift && mode == kPanMode, kNavigationColour);
    setButtonLedState(keyboard, 11, held(kPanButton), shift && mode == kVolumeMode, kNavigationColour);
    setButtonLedState(keyboard, 10, held(kPreviousButton), true, kNavigationColour);
    setButtonLedState(keyboard, 13, held(kNextButton), true, kNavigationColour);
}

// A button of this page counts as handled on its release and without a needed shift too, so the
// client's own use of that number does not run as well. Other buttons give false, which leaves the
// transport working under the page.
bool Mixer::handleButton(std::uint32_t id, bool pressed) {
    const bool shift = controllerHandle().isShiftPressed();
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
        if (pressed)
            m_client.pressScreenButton(std::uint8_t(id + 4));
        return true;
    case 4:
    case 5:
    case 6:
    case 7:
        if (pressed)
            m_client.pressScreenButton(std::uint8_t(id - 4));
        return true;
    case kBankRightButton:
        if (pressed)
            shift ? m_client.showMasterChannels() : m_client.bankRight();
        return true;
    case kBankLeftButton:
        if (pressed)
            shift ? m_client.showAudioChannels() : m_client.bankLeft();
        return true;
    case kMuteButton:
        // Held for the mute layer: the press enters it, the release leaves it once Cubase shows it active.
        if (pressed ? !m_client.soloLayer() : m_client.muteLayer())
            m_client.muteSelect();
        return true;
    case kSoloButton:
        if (pressed ? !m_client.muteLayer() : m_client.soloLayer())
            m_client.soloSelect();
        return true;
    case kPreviousButton:
        if (pressed)
            m_client.selectPreviousTrack();
        return true;
    case kNextButton:
        if (pressed)
            m_client.selectNextTrack();
        return true;
    case kPanButton:
        if (pressed && shift)
            switchMode(kVolumeMode, kPanMode);
        return true;
    case kVolumeButton:
        if (pressed && shift)
            switchMode(kPanMode, kVolumeMode);
        return true;
    default:
        return false;
    }
}

// Changes the mode only when it is still the one to leave. The expected value is a local copy
// because a failed exchange overwrites it with the mode it found.
void Mixer::switchMode(Mode from, Mode to) {
    std::int32_t expected = from;
    static_cast<void>(m_mode.compare_exchange_strong(expected, to)); // in the other mode already: nothing
}

bool Mixer::handleEncoder(std::uint32_t id, double delta) {
    if (id >= kKnobCount)
        return false;
    // Only the direction counts: 0.01 and 0.5 are both one step up, and a delta of 0 is a step
    // down.
    const bool down = delta <= 0.0;
    if (m_mode.load() == kPanMode)
        m_client.turnPan(std::uint8_t(id), down);
    else
        m_client.turnVolume(std::uint8_t(id), down);
    return true;
}

} // namespace OV::dawcontrol::cubase::pages

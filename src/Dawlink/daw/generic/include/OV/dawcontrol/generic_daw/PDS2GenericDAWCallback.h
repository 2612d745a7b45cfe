#pragma once

// The V-OZ2's side of a connected generic DAW: the keyboard callback, which turns the keyboard's buttons, wheel and
// knobs into the DAW's commands and refreshes the transport, edit, mute, solo and navigation LEDs on every tick,
// and the generic mixer page ("page-generic-mixer", page button 32, LED 37): eight strips across the two displays,
// the buttons above them selecting, muting (with button 24 held) or soloing (with 25 held) tracks, the knobs
// changing the tracks' volumes or pans, the wheel the selected track's.
//
// Both are made with the generic DAW client and go with it; the callback's destructor shows the MIDI-control page,
// switches its LEDs off and removes the mixer page. Events arrive on the client's delivery thread, updateLeds on the
// keyboard's tick, the page's work under the page manager; the DAW state is read through the converter's copies.

#include "OV/dawcontrol/MixerPageFocus.h"
#include "OV/dawcontrol/hw/HardwarePage.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/ControllerCallback.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace OV::dawcontrol {
class IControllerHandle;
}

namespace OV::dawcontrol::generic_daw {

class DawStateConverter;
class IGenericDAWClient;

// The V-OZ2's buttons and LEDs that the generic integration uses.
namespace pds2 {
inline constexpr uint32_t kAutomationButton = 8, kQuantizeButton = 9, kPlayButton = 12, kLoopButton = 13,
                          kUndoButton = 14, kStopButton = 16, kRecordButton = 17, kTempoButton = 18,
                          kMetronomeButton = 19, kMuteButton = 24, kSoloButton = 25, kShiftedStopButton = 29,
                          kClipButton = 43, kLeftButton = 44, kUpButton = 45, kDownButton = 46, kRightButton = 47,
                          kBankRightButton = 21, kBankLeftButton = 23;
inline constexpr uint32_t kMuteLed = 0, kSoloLed = 1, kLeftLed = 10, kUpLed = 11, kDownLed = 12, kRightLed = 13,
                          kUndoLed = 18, kQuantizeLed = 19, kAutomationLed = 20, kLoopLed = 24, kMetronomeLed = 25,
                          kTempoLed = 26, kPlayLed = 29, kRecordLed = 30, kStopLed = 31, kBankLeftLed = 32,
                          kBankRightLed = 33, kShiftedStopLed = 34;
inline constexpr uint8_t kWhite = 31, kMuteColour = 4, kSoloColour = 9, kArrowColour = 11;
} // namespace pds2

// Direction 0 left, 1 right, 2 up, 3 down: with orientation 0 left and right move through tracks and up and down
// through scenes, with 1 the other way round.
void navigate(DawStateConverter& converter, int direction, int32_t orientation);

// An optional replacement of the up or down arrow's availability.
using ArrowOverride = std::optional<bool>;
// The four arrow LEDs (colour 11) by the converter's navigation bits, exchanged when the orientation is used and
// is 1; on = available, bright = held and available.
void updateArrowLeds(IControllerHandle& handle, const DawStateConverter& converter, bool useOrientation,
                     ArrowOverride up = {}, ArrowOverride down = {});

class PDS2GenericDAWCallback final : public QHL2::ControllerCallback {
public:
    PDS2GenericDAWCallback(IGenericDAWClient& client, DawStateConverter& converter, IControllerHandle& handle);
    ~PDS2GenericDAWCallback() override;

    void onButton(uint32_t index, uint8_t state) override { static_cast<void>(handleButton(index, state != 0)); }
    void onEncoder(uint32_t index, float value) override { static_cast<void>(handleEncoder(index, value)); }
    void onWheel(uint32_t index, uint32_t value) override { static_cast<void>(handleWheel(index, int32_t(value))); }
    // 'LOBK' (the server's word after a greeting) answers the greeting.
    void onValueChangedU(uint32_t valueId, uint32_t value) override;
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool running) override;
    void onConnectionStateChanged(bool focused) override;

    bool handleButton(uint32_t button, bool pressed);
    bool handleEncoder(uint32_t index, double delta);
    bool handleWheel(uint32_t id, int32_t steps);
    // On every tick of the keyboard.
    void updateLeds();

    bool isLoopUsed() const { return m_loopUsed.load(); }

private:
    std::atomic<bool> m_loopUsed{false};
    std::vector<hw::OwnedPageHandle> m_pages;
    IGenericDAWClient& m_client;
    IControllerHandle& m_handle;
    DawStateConverter& m_converter;
    hw::IHardwarePageManager* m_pageManager;
};

// The callback of the keyboard type, with its mixer page added to the keyboard's page manager; none but for the
// V-OZ2 (type 1).
std::unique_ptr<QHL2::ControllerCallback> makeControllerCallback(int32_t keyboardType, IGenericDAWClient& client,
                                                                 DawStateConverter& converter,
                                                                 IControllerHandle& handle);

} // namespace OV::dawcontrol::generic_daw

namespace OV::dawcontrol::generic_daw::pages {

// The generic mixer page.
class MixerPDS2 final : public hw::plenara_dirix::mk2::PDS2HardwarePage {
public:
    static constexpr hw::PageButton kButton{37, false, 32};

    MixerPDS2(IControllerHandle& handle, DawStateConverter& converter);

    // The mixer drawing page (DAW kind 4) pushed into the context, its parameters added, the track name set.
    void attach() override;
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return false; }
    bool secondFlag() const override { return false; }
    // The page's values from the converter's state, every tick while current; then its LEDs.
    void update() override;
    bool handleButton(std::uint32_t button, bool pressed) override;
    bool handleWheel(std::uint32_t id, std::int32_t steps) override;
    bool handleEncoder(std::uint32_t index, double delta) override;

    void updateLeds() override;
    MixerPageFocus focus() const { return m_focus.load(); }

private:
    // The drawing page and its parameters (attach), and the page's values (update).
    void setUpProperties();
    void onTimer();
    bool trackLeft(bool pressed);
    bool trackRight(bool pressed);
    bool upButton(bool pressed);
    bool downButton(bool pressed);
    bool bankLeft(bool pressed);
    bool bankRight(bool pressed);
    bool wheelTurn(int32_t steps);
    bool trackButton(uint32_t slot, bool pressed);
    // x limited to -1..1, a fifth of it while shift is held.
    float scaleDelta(double x) const;

    std::atomic<MixerPageFocus> m_focus{kMixerFocusVolume};
    uint32_t m_bank = 0;
    DawStateConverter& m_converter;
    bool m_timerToggle = false;
};

} // namespace OV::dawcontrol::generic_daw::pages

#pragma once

// The Live mixer page ("page-live-mixer"): eight tracks of the Live set per bank as channel strips on the display
// page `PageMixer` (Live's kind), the eight knobs changing the volume or (after SHIFT + the pan button) the pan of
// those tracks, the wheel the followed track's, the display buttons selecting the tracks, or muting or soloing
// them while the mute or solo button is held, and the bank buttons moving by eight. The page follows Live's
// selected track: when the selection changes, the bank jumps to it.
//
// `Mixer<Base>` is the page over either page base; `MixerPDS2` (V-OZ2, page button 32) and `MixerBRK3` (groove box
// MK3, shown while Live has the focus) add their buttons and LEDs. Button, wheel and knob events arrive on the
// delivery thread, update and updateLeds on the service thread: `focus`, `bank` and `focusedTrack` are atomics for
// that reason, and the mirror is read through the client's copies.

#include "OV/dawcontrol/MixerPageFocus.h"
#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/hw/HardwarePage.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace OV::dawcontrol::live {
class ILiveClient;
}

namespace OV::dawcontrol::hw::gui {
class TrackListPool;
}

namespace OV::dawcontrol::live::pages {

template <class Base> class Mixer : public Base {
public:
    static constexpr std::uint64_t kNoTrack = std::numeric_limits<std::uint64_t>::max();

    Mixer(IControllerHandle& handle, const hw::PageButton& button, std::uint16_t flags, ILiveClient& client);
    // Hands the display page an empty track list, focus 0 and bank 0, so that it shows no tracks.
    ~Mixer() override;

    // The display page and its three parameters (once the page has its context); a failure of the page framework is
    // logged and the page works on without them.
    void attach() override { setUpProperties(); }
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return false; }
    bool secondFlag() const override { return false; }
    // The LEDs; then, while the page has its context, the bank follows a changed selection and the tracks, the focus,
    // the bank and the parameters go to the display page. One copy of the client's track list serves the LEDs and
    // the display page; it is copied over a list the display page has given back.
    void update() override;
    // The page's LEDs from a fresh copy of the track list (when the page becomes current).
    void updateLeds() override;
    // Wheel 0 nudges the followed track; other wheels are not the page's.
    bool handleWheel(std::uint32_t id, std::int32_t steps) override;
    bool handleEncoder(std::uint32_t index, double delta) override;

    void setUpProperties();
    // Banks of eight joined tracks, the last one partly filled.
    std::uint32_t bankCount() const;
    // The joined track's volume (focus 0) or pan (focus 1) moved by the step times delta, sent to Live; the record
    // stays as it is until Live reports the new value. Indices beyond the track list do nothing.
    void nudgeTrack(std::uint64_t index, double delta);
    bool nudgeFocusedTrack(std::int32_t steps);
    bool previousTrackButton(bool pressed);
    bool nextTrackButton(bool pressed);
    // With SHIFT held: the knobs switch to pan, or back to volume.
    bool panFocusButton(bool pressed);
    bool volumeFocusButton(bool pressed);
    bool bankLeftButton(bool pressed);
    bool bankRightButton(bool pressed);
    // A press selects the column's track, or toggles its mute or solo while the mute or solo button is held.
    bool trackButton(std::uint32_t column, bool pressed);
    virtual bool isMuteHeld() const = 0;
    virtual bool isSoloHeld() const = 0;

    MixerPageFocus currentFocus() const { return focus.load(); }
    std::uint32_t currentBank() const { return bank.load(); }
    std::uint64_t currentFocusedTrack() const { return focusedTrack.load(); }

protected:
    struct SharedLeds {
        std::uint32_t bankLeftLed, bankLeftButton, bankRightLed, bankRightButton, muteLed, soloLed;
        std::uint8_t muteColour, soloColour;
    };
    // The page's LEDs as the copy of the track list has them.
    virtual void updateLedsFrom(const Tracks& tracks) = 0;
    // The LEDs both pages light alike: the bank buttons' (bright while held, available while there is a bank that
    // way) and the mute and solo buttons' (bright while held, available while there are tracks).
    void updateBankAndModifierLeds(const SharedLeds& leds, const Tracks& tracks);

    std::atomic<MixerPageFocus> focus{kMixerFocusVolume};
    std::atomic<std::uint32_t> bank{0};
    std::atomic<std::uint64_t> focusedTrack{kNoTrack};
    ILiveClient& client;
    bool timerFlag = false;

private:
    // Posts the three page values (tracks, handed over, focus, bank) to the display page.
    void postPageData(Tracks tracks, MixerPageFocus pageFocus, std::uint32_t pageBank);
    bool switchFocus(MixerPageFocus from, MixerPageFocus to, bool pressed);

    // The track lists the display page gives back, for update to copy the client's list over: so the service thread
    // allocates no list for the page's worker to free.
    std::shared_ptr<hw::gui::TrackListPool> trackLists;
};

extern template class Mixer<hw::HardwarePage>;
extern template class Mixer<hw::plenara_dirix::mk2::PDS2HardwarePage>;

// The V-OZ2's Live mixer page: page button 32 with LED 37; display buttons 4-7 for columns 0-3 and 0-3 for 4-7,
// banks on 23 and 21, mute and solo held on 24 and 25, tracks on 44 and 47, pan and volume on SHIFT + 45 and 46.
class MixerPDS2 final : public Mixer<hw::plenara_dirix::mk2::PDS2HardwarePage> {
public:
    static constexpr hw::PageButton kButton{37, false, 32};

    MixerPDS2(IControllerHandle& handle, ILiveClient& client);
    // Turns the page's column and bank LEDs off: no other page of the keyboard lights the display buttons' LEDs, so
    // they would go on showing the tracks of a Live set that is gone.
    ~MixerPDS2() override;

    // The base; a page that stops being current turns its column and bank LEDs off, which other pages leave alone.
    void setActive(bool active) override;
    bool handleButton(std::uint32_t button, bool pressed) override;
    bool isMuteHeld() const override;
    bool isSoloHeld() const override;

private:
    void updateLedsFrom(const Tracks& tracks) override;
    void turnColumnAndBankLedsOff();
};

// The groove box MK3's Live mixer page: no page button; buttons 64-70 and 7 for the columns, banks on 59 and 50,
// mute and solo held on 37 and 36, tracks on 5 and 3, pan and volume on SHIFT + 2 and 4.
class MixerBRK3 final : public Mixer<hw::HardwarePage> {
public:
    static constexpr hw::PageButton kButton{-1, false, -1};

    MixerBRK3(IControllerHandle& handle, ILiveClient& client);

    bool handleButton(std::uint32_t button, bool pressed) override;
    bool isMuteHeld() const override;
    bool isSoloHeld() const override;

private:
    void updateLedsFrom(const Tracks& tracks) override;
};

} // namespace OV::dawcontrol::live::pages

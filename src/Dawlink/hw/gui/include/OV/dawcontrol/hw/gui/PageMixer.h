#pragma once

// The V-OZ2's mixer page: the DAW's channels as 120-pixel strips across both displays, eight a bank, scrolled bank
// by bank with an animation. The DAW integrations give it the tracks, the encoders' focus and the bank as page
// values, the current track as a parameter and the current track's name as texts.

#include "OV/dawcontrol/MixerPageFocus.h"
#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/hw/gui/ColourPages.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace OV::QWL {
template <class T> class VectorExt;
}

namespace OV::dawcontrol::hw::gui {

class MixerBar;
class TrackListPool;

class PageMixer final : public ColourPage {
public:
    // The DAW kind: 1 Cubase, 2 Live, 3 Logic, 4 the generic MIDI DAW.
    PageMixer(GP::InternedString id, std::int32_t kind);
    ~PageMixer() override;

    // "parameter-current-track" and "parameter-live-current-scene", taken at once.
    void parameterAdded(const ov::pic::Parameter& parameter) override;
    // The same two, and "timer_update", which runs the pane's widget timers once.
    void parameterChanged(GP::InternedString id, std::int64_t value) override;
    // The current track's index text and name.
    void textChanged(GP::InternedString key, const std::string& text) override;
    bool valueAdded(GP::InternedString key, const boost::any& value) override;
    // "parameter-tracks" (Tracks, or a list handed over, see below), "parameter-mixer-focus" (MixerPageFocus) and
    // "parameter-mixer-page" (a 32-bit unsigned bank); boost::bad_any_cast for a value of another type.
    //
    // A list handed over is a std::shared_ptr<Tracks> (null for no tracks) that nobody else holds or reads once it
    // is posted. A changed list becomes the page's own by a swap, without a copy; what the page then no longer needs
    // (its former list, or the unchanged one posted) goes to the pool set below, and the posted value is left empty.
    bool valueChanged(GP::InternedString key, const boost::any& value) override;

    // Whole banks: the number of tracks raised to the next multiple of 8.
    std::uint64_t trackRowCount() const;
    std::shared_ptr<MixerBar> createTrackRow() const;
    // Where the lists handed over go back to once spent; set before the page is pushed. Without a pool they stay
    // in the posted value until the next one replaces it.
    void returnSpentListsTo(std::shared_ptr<TrackListPool> pool) { m_spentLists = std::move(pool); }
    // The strip of the row: the track's attributes and values, or the empty-slot look past the last track.
    void updateTrackRow(MixerBar& strip, std::uint64_t index);

    static constexpr std::uint64_t kNoBank = std::numeric_limits<std::uint64_t>::max();

    std::shared_ptr<QWL::Bar> trackBar;
    std::shared_ptr<QWL::VectorExt<MixerBar>> trackList;
    Tracks tracks;
    MixerPageFocus focus = kMixerFocusVolume;
    std::int32_t dawKind = 0;
    std::int64_t currentTrack = 0;
    std::string currentTrackName;
    std::string currentTrackIndexText;
    std::int64_t liveCurrentScene = 0;
    std::uint64_t mixerPage = kNoBank;

private:
    bool takeHandedTracks(const std::shared_ptr<Tracks>& handed);
    bool showBank(std::uint64_t bank);
    // Scrolls the list, animated, so that the bank's first row comes to its start.
    void scrollToBank();
    void afterLayout();

    // A bank that arrived before the list was laid out, applied at its first layout.
    std::uint64_t m_pendingBank = kNoBank;
    std::shared_ptr<TrackListPool> m_spentLists;
};

} // namespace OV::dawcontrol::hw::gui

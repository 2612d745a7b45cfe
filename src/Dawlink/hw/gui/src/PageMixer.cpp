/*
 * Shows the DAW's tracks as a list of MixerBar strips, in banks of eight. Incoming parameters,
 * texts and values are stored under the widget library lock, and those that affect the strips
 * request a layout, in which the list calls back into updateTrackRow() to fill them. A bank change
 * scrolls the list instead. afterLayout() completes what depends on known sizes: it has misplaced
 * strips filled again and applies a bank that arrived before the first layout.
 */
#include "OV/dawcontrol/hw/gui/PageMixer.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/MixerBar.h"
#include "OV/dawcontrol/hw/gui/Screen.h"
#include "OV/dawcontrol/hw/gui/TrackListPool.h"

#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/VectorExt.h"

#include <boost/any.hpp>

#include <algorithm>
#include <utility>

namespace OV::dawcontrol::hw::gui {

namespace {

// Used both to pad the row count and to turn a bank number into a row, so the two stay in step.
constexpr std::uint64_t kStripsPerBank = 8;

// Word for the strip's DAW attribute. Both Live kinds share one word, and an unknown kind gives an
// empty one.
const char* dawName(std::int32_t kind) {
    switch (kind) {
    case kDawCubase:
        return "cubase";
    case kDawLive:
    case kDawLiveGeneric:
        return "live";
    case kDawLogic:
        return "logic";
    default:
        return "";
    }
}

// A track of the Live set is heard: soloed, or neither muted nor silenced by another's solo (returns and the
// master never are).
bool liveTrackActive(const Track& track, const Tracks& tracks) {
    if (track.soloed)
        return true;
    const bool silencedBySolo = tracks.anySoloed() && track.kind != Track::kReturn && track.kind != Track::kMaster;
    return !track.muted && !silencedBySolo;
}

} // namespace

PageMixer::PageMixer(GP::InternedString id, std::int32_t kind)
    : ColourPage(id, "HW/PageMixer.txt"), trackBar(std::make_shared<QWL::Bar>()),
      trackList(std::make_shared<QWL::VectorExt<MixerBar>>()), dawKind(kind) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    rootBar().addChild(trackBar, "MixerPagePDS2");
    trackBar->initBar(QWL::kDirectionTopToBottom, "MixerPagePDS2");
    trackBar->addChild(trackList, "TrackVector");
    trackList->init(true, nullptr);
    // The list asks the page for row count, new rows and row contents. The callbacks capture this,
    // which is why the destructor releases the list.
    trackList->setCallbacks([this] { return trackRowCount(); }, [this] { return createTrackRow(); },
                            [this](MixerBar& strip, std::uint64_t index) { updateTrackRow(strip, index); });
    trackList->setFocusable(true);
    trackList->scrollbar->setHideWhenFull(false);
    // Switched off as a control, yet scrollToBank() still moves the list through it.
    trackList->scrollbar->setActive(false);
    trackBar->setFlexChild(trackList.get());
    trackList->setAfterLayoutFunction([this](QWL::Bar&) { afterLayout(); });
}

// Detaches and releases the widgets while the lock is held, before the automatic member
// destruction would do so without it.
PageMixer::~PageMixer() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    rootBar().removeAllChildren();
    trackList.reset();
    trackBar.reset();
}

// Rounds up to whole banks: 9 tracks give 16 rows, 8 give 8 and none give 0. The padding lets the
// last bank start at its own first strip, and updateTrackRow() shows the surplus rows as empty.
std::uint64_t PageMixer::trackRowCount() const {
    return (tracks.size() + kStripsPerBank - 1) / kStripsPerBank * kStripsPerBank;
}

std::shared_ptr<MixerBar> PageMixer::createTrackRow() const {
    return std::make_shared<MixerBar>();
}

void PageMixer::updateTrackRow(MixerBar& strip, std::uint64_t index) {
    const bool pastTheEnd = index >= tracks.size();
    const Track& track = tracks.at(std::size_t(index));
    if (pastTheEnd || track.kind == Track::kNoChannel) {
        // The strip may have shown a track before, so its state attributes are cleared and its
        // contents hidden. update() is not called for it.
        strip.setProperty(kAttributeIsEmpty, "true");
        for (const GP::InternedString& name :
             {kAttributeIsSelected, kAttributeIsPanControlEnabled, kAttributeIsVolumeControlEnabled, kAttributeIsMuted,
              kAttributeIsSoloed, kAttributeIsRecArmed})
            strip.setProperty(name, "false");
        strip.header->setVisible(false);
        strip.controlBar->setVisible(false);
        return;
    }
    // Live's state is worked out here from mute and solo. Logic's tracks always count as active,
    // and for the other kinds the track itself says whether a solo elsewhere silences it.
    const bool active = dawKind == kDawLive    ? liveTrackActive(track, tracks)
                        : dawKind == kDawLogic ? true
                                               : !track.muted && !track.mutedBySolo;
    // For Live the focused strip is the one whose index equals the current track parameter; the
    // other kinds carry a selected flag in each track.
    const bool focused = dawKind == kDawLive ? std::int64_t(index) == currentTrack : track.selected;
    strip.setProperty(kAttributeIsPanControlEnabled, attributeWord(focus == kMixerFocusPan));
    strip.setProperty(kAttributeIsVolumeControlEnabled, attributeWord(focus == kMixerFocusVolume));
    strip.setProperty(kAttributeIsSoloed, attributeWord(track.soloed));
    strip.setProperty(kAttributeIsRecArmed, attributeWord(track.armed));
    strip.setProperty(kAttributeIsEmpty, "false");
    strip.setProperty(kAttributeIsActive, attributeWord(active));
    strip.setProperty(kAttributeIsMuted, attributeWord(track.muted));
    strip.setProperty(kAttributeHasFocus, attributeWord(focused));
    strip.setProperty(kAttributeDaw, dawName(dawKind));
    // Undoes the hiding done when the same strip stood for an empty row.
    strip.header->setVisible(true);
    strip.controlBar->setVisible(true);
    strip.update(track, dawKind, focus);
}

// Passes on the initial value of these two parameters, so that they take the same path as later
// changes.
void PageMixer::parameterAdded(const ov::pic::Parameter& parameter) {
    if (parameter.id() == kParameterCurrentTrack || parameter.id() == kParameterLiveCurrentScene)
        parameterChanged(parameter.id(), ov::pic::toInteger(parameter.value()));
}

void PageMixer::parameterChanged(GP::InternedString id, std::int64_t value) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    if (id == kTimerUpdate) {
        fireTimers();
    } else if (id == kParameterCurrentTrack) {
        currentTrack = value;
        // The index is stored even when no such track exists yet, for instance when it arrives
        // before the track list. The layout requested with that list then uses it.
        if (value >= 0 && std::uint64_t(value) < tracks.size())
            trackList->requestLayout();
    } else if (id == kParameterLiveCurrentScene) {
        liveCurrentScene = value;
    }
}

void PageMixer::textChanged(GP::InternedString key, const std::string& text) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    if (key == kParameterLogicCurrentTrackIndex)
        currentTrackIndexText = text;
    else if (key == kParameterLogicCurrentTrackName || key == kParameterGenericCurrentTrackName)
        currentTrackName = text;
    else
        return;
    // Reached just for the keys handled above; others return before a layout is requested.
    trackList->requestLayout();
}

bool PageMixer::valueAdded(GP::InternedString key, const boost::any& value) {
    return valueChanged(key, value);
}

// Returns true when the value changed what the page shows now, and false for a repeated value or
// an unknown key.
bool PageMixer::valueChanged(GP::InternedString key, const boost::any& value) {
    if (key == kParameterTracks) {
        // Tracks come in two forms. The pointer form of any_cast gives null if the value is not a
        // shared list, and the code goes on to the plain Tracks, where the reference form throws
        // on a wrong type.
        if (const auto* handed = boost::any_cast<std::shared_ptr<Tracks>>(&value))
            return takeHandedTracks(*handed);
        const Tracks& received = boost::any_cast<const Tracks&>(value);
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        if (received == tracks)
            return false;
        tracks = received;
        trackList->requestLayout();
        return true;
    }
    if (key == kParameterMixerFocus) {
        const MixerPageFocus received = boost::any_cast<MixerPageFocus>(value);
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        if (received == focus)
            return false;
        focus = received;
        trackList->requestLayout();
        return true;
    }
    if (key == kParameterMixerPage) {
        const std::uint32_t bank = boost::any_cast<std::uint32_t>(value);
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        return showBank(bank);
    }
    return false;
}

// Takes the list over by swapping instead of copying. Afterwards the handed object holds the
// page's former list, or what is left after giveBack(), so the sender must not go on using it.
bool PageMixer::takeHandedTracks(const std::shared_ptr<Tracks>& handed) {
    // A null pointer counts as an empty list and so clears the page.
    Tracks none;
    Tracks& received = handed ? *handed : none;
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    const bool changed = received != tracks;
    if (changed) {
        std::swap(tracks, received);
        trackList->requestLayout();
    }
    // The list that is not shown goes back to the pool: the former one after a swap, or the
    // received one if it was equal.
    if (m_spentLists)
        m_spentLists->giveBack(std::move(received));
    return changed;
}

// Returns true if the page moved to another bank at once; a bank put off until after layout gives
// false.
bool PageMixer::showBank(std::uint64_t bank) {
    if (trackList->pageRows == 0) {
        // Not laid out yet: the bank waits for the first layout.
        m_pendingBank = bank;
        // Brings about the layout after which afterLayout() picks up the waiting bank.
        updateLayoutOnly();
        return false;
    }
    if (bank == mixerPage)
        return false;
    mixerPage = bank;
    scrollToBank();
    requestLayoutAndRepaint();
    return true;
}

// Scrolls so that the first strip of mixerPage is at the start. Without rows or a row count
// callback there is nothing to measure, and it returns early.
void PageMixer::scrollToBank() {
    if (trackList->rows->getChildren().empty() || !trackList->rowCount)
        return;
    const std::uint64_t count = trackList->rowCount();
    // Updated before refresh(), so that the list works with the present number of rows.
    trackList->count = count;
    if (count == 0)
        return;
    trackList->refresh();
    // The clamp keeps a bank beyond the end on the last row: with 16 rows, bank 1 gives row 8 and
    // bank 3 gives row 15 instead of 24.
    const std::uint64_t row = std::min(count - 1, mixerPage * kStripsPerBank);
    std::int64_t target = 0;
    // Rows may differ in extent, so those before the target are added up. Without that callback
    // the rows share one length, and row 8 at length 60 starts at 480.
    if (trackList->rowExtent) {
        for (std::uint64_t i = 0; i < row; ++i)
            target += trackList->rowExtent(i);
    } else {
        target = std::int64_t(row) * trackList->rowLength;
    }
    trackList->scrollbar->scrollTo(std::int32_t(target), trackList->focusDelay, trackList->focusAnimation, 0);
    if (!trackList->scrollbar->isEffectivelyActive())
        trackList->startTimer(1);
}

void PageMixer::afterLayout() {
    // A strip filled before its own layout placed its arrows for the sizes it had then: one more layout fills it
    // again with the sizes it has now.
    for (const auto& row : trackList->rows->getChildren()) {
        // The list holds its rows as general widgets, hence the cast and the null test.
        const auto* strip = dynamic_cast<const MixerBar*>(row.get());
        if (strip != nullptr && strip->isActive() && strip->placedForOtherSizes()) {
            // One request covers the whole list, so the search stops at the first such strip.
            // Refilling records the new sizes, so the requests end once the sizes no longer
            // change.
            trackList->requestLayout();
            break;
        }
    }
    if (m_pendingBank == kNoBank || trackList->pageRows == 0)
        return;
    const std::uint64_t bank = m_pendingBank;
    // Cleared before scrolling, so that a layout that follows does not apply the same bank again.
    m_pendingBank = kNoBank;
    if (bank != mixerPage) {
        mixerPage = bank;
        scrollToBank();
    }
}

} // namespace OV::dawcontrol::hw::gui

/*
 * Keeps the mixer's channels in three vectors and maps one running index onto them through find,
 * which both forms of at share. Growing or emptying a list can move or destroy its records, so a
 * reference or pointer to a record must not be kept across a resize, a reset or an atOrCreate that
 * grows the list.
 */
#include "OV/dawcontrol/Tracks.h"

#include <algorithm>

namespace OV::dawcontrol {

const Track& Tracks::emptyTrack() {
    static const Track empty;
    return empty;
}

std::size_t Tracks::size() const {
    return m_tracks.size() + m_returns.size() + m_master.size();
}

Track* Tracks::find(std::size_t index) {
    if (index < m_tracks.size()) {
        return &m_tracks[index];
    }
    // With 8 tracks, 2 returns and a master, index 9 becomes 1, the second return; index 10
    // becomes 2 here and 0 after the next subtraction, the master.
    index -= m_tracks.size();
    if (index < m_returns.size()) {
        return &m_returns[index];
    }
    index -= m_returns.size();
    return index < m_master.size() ? &m_master[index] : nullptr;
}

Track& Tracks::at(std::size_t index) {
    if (Track* const track = find(index)) {
        return *track;
    }
    // Wiped on each call, so a value written past the end earlier does not show up in the next
    // answer.
    m_pastTheEnd = Track{};
    return m_pastTheEnd;
}

const Track& Tracks::at(std::size_t index) const {
    const Track* const track = const_cast<Tracks*>(this)->find(index);
    return track != nullptr ? *track : emptyTrack();
}

void Tracks::resizeTracks(std::size_t count) {
    m_tracks.resize(count);
}

void Tracks::resizeReturns(std::size_t count) {
    m_returns.resize(count);
}

void Tracks::setMasterPresent(bool present) {
    // A master already present keeps its record, so its levels and flags survive repeated calls.
    m_master.resize(present ? 1 : 0);
    if (present) {
        m_master.front().name = kMasterName;
        m_master.front().kind = Track::kMaster;
    }
}

bool Tracks::anySoloed() const {
    const auto soloed = [](const Track& track) { return track.soloed; };
    return std::any_of(m_tracks.begin(), m_tracks.end(), soloed) ||
           std::any_of(m_returns.begin(), m_returns.end(), soloed);
}

std::size_t Tracks::maxSlotCount() const {
    std::size_t most = 0;
    for (const Track& track : m_tracks) {
        most = std::max(most, track.clipSlots.size());
    }
    return most;
}

void Tracks::reset(std::size_t trackCount) {
    // Cleared first because resize alone would keep the contents of the old tracks.
    m_tracks.clear();
    m_returns.clear();
    m_master.clear();
    m_tracks.resize(trackCount);
}

Track* Tracks::atOrCreate(int32_t kind, std::size_t index) {
    if (kind == Track::kMaster)
        return m_master.empty() ? nullptr : &m_master.front();
    std::vector<Track>& list = kind == Track::kReturn ? m_returns : m_tracks;
    // With 3 tracks, index 5 grows the list to 6; the three new records keep kind kNoChannel until
    // the caller sets it.
    if (index >= list.size())
        list.resize(index + 1);
    return &list[index];
}

} // namespace OV::dawcontrol

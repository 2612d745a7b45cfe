#pragma once

// The mixer state a DAW integration keeps of the host's channels and the keyboards' mixer pages draw: the tracks,
// the return channels and at most one master, each channel one `Track` record. Indices over the whole list run
// through the tracks first, then the returns, then the master.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::dawcontrol {

// One clip slot of a track in a scene (Live's session view).
struct ClipSlot {
    static constexpr int32_t kEmptyState = 5;

    std::string name;
    int32_t colour = 0;
    int32_t state = kEmptyState; // 0..5
    std::array<bool, 2> clipFlags{};
    std::array<float, 4> clipValues{};

    friend bool operator==(const ClipSlot&, const ClipSlot&) = default;
};

// One mixer channel.
struct Track {
    enum Kind : int32_t {
        kReturn = 4,
        kMaster = 5,
        kNoChannel = 6, // an empty strip; 0..3 are the integrations' ordinary track kinds
    };

    std::string label;
    std::string name;
    int32_t colour = 0;
    float meterLeft = 0.0f; // 0..1
    float meterRight = 0.0f;
    std::string volumeText;
    float volume = 0.0f; // 0..1
    float pan = 0.0f;    // -1 left, 0 centre, +1 right
    std::string panText;
    bool armed = false;
    bool muted = false;
    bool mutedBySolo = false;
    bool soloed = false;
    bool selected = false;
    int32_t kind = kNoChannel;
    std::vector<ClipSlot> clipSlots;

    friend bool operator==(const Track&, const Track&) = default;
};

class Tracks {
public:
    static constexpr const char* kMasterName = "Master";

    // Records in the three lists together.
    std::size_t size() const;
    // The record at the index (tracks, then returns, then the master). At or beyond size the reading form answers
    // the one process-wide empty record (kind 6); the writing form answers a fresh empty record of this list, so
    // that a write past the end, which callers must not make, changes nothing another list shows. Test the index
    // against size before writing.
    Track& at(std::size_t index);
    const Track& at(std::size_t index) const;
    // The process-wide empty record.
    static const Track& emptyTrack();

    // Grows with new records or cuts records off the end; the records kept keep their contents.
    void resizeTracks(std::size_t count);
    void resizeReturns(std::size_t count);
    // One master record or none; a present master is named "Master" with kind 5 on every call.
    void setMasterPresent(bool present);
    // A track or a return is soloed; the master is not looked at.
    bool anySoloed() const;
    // The most clip slots of one track (the returns and the master aside); 0 without tracks.
    std::size_t maxSlotCount() const;
    // Empties the three lists and creates count new tracks (the integrations' start-over).
    void reset(std::size_t trackCount);
    // The record of a channel of that kind at that index within its list, growing the list to it: a return
    // (kind 4), the master (kind 5; none while there is no master) or, for any other kind, a track.
    Track* atOrCreate(int32_t kind, std::size_t index);

    std::vector<Track>& tracks() { return m_tracks; }
    const std::vector<Track>& tracks() const { return m_tracks; }
    std::vector<Track>& returns() { return m_returns; }
    const std::vector<Track>& returns() const { return m_returns; }
    bool hasMaster() const { return !m_master.empty(); }

    friend bool operator==(const Tracks& left, const Tracks& right) {
        return left.m_tracks == right.m_tracks && left.m_returns == right.m_returns && left.m_master == right.m_master;
    }

private:
    Track* find(std::size_t index);

    std::vector<Track> m_tracks;
    std::vector<Track> m_returns;
    std::vector<Track> m_master; // zero or one record
    Track m_pastTheEnd;          // what the writing form of at answers past the end
};

} // namespace OV::dawcontrol

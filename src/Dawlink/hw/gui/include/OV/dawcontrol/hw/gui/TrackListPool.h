#pragma once

// Track lists handed back and forth between a DAW link's service thread and the mixer display page on the page
// framework's worker. The service thread takes a list, copies its mirror over it and posts it; the page takes it in
// and gives back the list it no longer needs, with its strings and vectors. The next copy then lands in storage
// that is there already, instead of in a list allocated on one thread and freed on the other.
//
// Thread-safe: take and giveBack may run on different threads.

#include "OV/dawcontrol/Tracks.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace OV::dawcontrol::hw::gui {

class TrackListPool {
public:
    // Lists given back beyond these are freed: in a steady flow one goes out and one comes back per update.
    static constexpr std::size_t kKeptLists = 2;

    TrackListPool() { m_kept.reserve(kKeptLists); }

    // A list given back, holding what it held then (assign the whole list over it), or an empty one.
    Tracks take();
    // A list that nobody reads any more.
    void giveBack(Tracks&& list);
    // The lists kept now.
    std::size_t keptCount();

private:
    std::mutex m_lock;
    std::vector<Tracks> m_kept;
};

} // namespace OV::dawcontrol::hw::gui

#include "OV/dawcontrol/hw/gui/TrackListPool.h"

#include <utility>

namespace OV::dawcontrol::hw::gui {

Tracks TrackListPool::take() {
    const std::lock_guard lock(m_lock);
    if (m_kept.empty())
        return Tracks{};
    Tracks list = std::move(m_kept.back());
    m_kept.pop_back();
    return list;
}

void TrackListPool::giveBack(Tracks&& list) {
    Tracks spent = std::move(list); // one beyond the kept ones is freed after the lock is let go
    const std::lock_guard lock(m_lock);
    if (m_kept.size() < kKeptLists)
        m_kept.push_back(std::move(spent));
}

std::size_t TrackListPool::keptCount() {
    const std::lock_guard lock(m_lock);
    return m_kept.size();
}

} // namespace OV::dawcontrol::hw::gui

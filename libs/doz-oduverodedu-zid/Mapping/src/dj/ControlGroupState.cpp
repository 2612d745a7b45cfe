/*
 * Stores one state byte per control under its group and derives a group's activity by scanning
 * those bytes, so there is no second flag to keep in step.
 */
#include "dj/ControlGroupState.h"

#include <algorithm>

namespace OV::QHL2 {

bool ControlGroupState::activeLocked(uint32_t group) const {
    const auto found = m_groups.find(group);
    return found != m_groups.end() &&
           std::any_of(found->second.begin(), found->second.end(), [](const auto& entry) { return entry.second != 0; });
}

void ControlGroupState::setMemberState(uint32_t group, uint32_t control, uint8_t state) {
    ChangeCallback callback;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const bool before = activeLocked(group);
        m_groups[group][control] = state;
        // With two controls touched, releasing one leaves the group active and runs nothing;
        // releasing the second flips it.
        if (before == activeLocked(group) || !m_callback)
            return;
        // The copy lets the call run unlocked, so the callback may itself call hasActiveMember.
        callback = m_callback;
    }
    callback();
}

bool ControlGroupState::hasActiveMember(uint32_t group) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return activeLocked(group);
}

void ControlGroupState::setChangeCallback(ChangeCallback callback) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_callback = std::move(callback);
}

void ControlGroupState::clear() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_callback = nullptr;
    m_groups.clear();
}

} // namespace OV::QHL2

#pragma once

// The touch state of the capacitive controls of a DJ screen model, by touch group: which controls of each group are
// touched, and a callback that runs whenever a group becomes touched or untouched. Released controls keep their
// entry with state 0; entries are never removed.
//
// The device-event thread writes the state while the screen worker reads it: both take one short lock, never held
// while the callback runs, so a writer never waits on a screen upload.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace OV::QHL2 {

class ControlGroupState {
public:
    using ChangeCallback = std::function<void()>;

    // Records the control's state (0 released); runs the callback when the group's active state flipped.
    void setMemberState(uint32_t group, uint32_t control, uint8_t state);
    // Whether any control of the group has a non-zero state; false for a group without entries.
    bool hasActiveMember(uint32_t group) const;

    void setChangeCallback(ChangeCallback callback);
    // Forgets the callback and every entry.
    void clear();

private:
    bool activeLocked(uint32_t group) const;

    mutable std::mutex m_mutex;
    std::map<uint32_t, std::map<uint32_t, uint8_t>> m_groups;
    ChangeCallback m_callback;
};

} // namespace OV::QHL2

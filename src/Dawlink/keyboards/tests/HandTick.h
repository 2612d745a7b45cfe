#pragma once

// A controller's periodic tick run by the test: the timer factory keeps the controller's callback, the test calls it
// when it wants a tick, and the holder the factory returns ends the ticks when the controller drops it.

#include "OV/dawcontrol/hw/ServiceTick.h"

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace OV::dawcontrol::hw::testing {

// A tick by hand: the factory's holder unsubscribes when it goes.
class HandTick {
public:
    TimerFactory factory() {
        return [this](std::function<void()> callback) {
            const std::lock_guard lock(m_mutex);
            m_tick = std::move(callback);
            ++subscriptions;
            return boost::any(std::make_shared<Hold>(*this));
        };
    }
    // One tick; false when no tick is subscribed.
    bool operator()() {
        std::function<void()> callback;
        {
            const std::lock_guard lock(m_mutex);
            callback = m_tick;
        }
        if (!callback)
            return false;
        callback();
        return true;
    }
    bool subscribed() {
        const std::lock_guard lock(m_mutex);
        return static_cast<bool>(m_tick);
    }
    int subscriptions = 0;

private:
    struct Hold {
        explicit Hold(HandTick& tick) : m_owner(tick) {}
        ~Hold() {
            const std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_tick = nullptr;
        }
        HandTick& m_owner;
    };
    std::mutex m_mutex;
    std::function<void()> m_tick;
};

} // namespace OV::dawcontrol::hw::testing

#pragma once

// The keyboard controllers' periodic tick: a callback subscribed at the agent's service thread (every 40 ms), held
// in a type-erased holder that keeps a share of the thread and the subscription; dropping the holder unsubscribes,
// and returns only when the callback is not running (unless it is dropped from inside the callback).

#include <boost/any.hpp>

#include <functional>
#include <memory>

namespace OV::dawcontrol {
class ServiceThread;
}

namespace OV::dawcontrol::hw {

// Subscribes a callback to a periodic tick; dropping what it returns unsubscribes.
using TimerFactory = std::function<boost::any(std::function<void()>)>;

// The subscription of the callback at the service thread.
boost::any subscribeServiceTick(const std::shared_ptr<ServiceThread>& thread, std::function<void()> callback);

// A factory that subscribes at the given service thread.
TimerFactory serviceTickFactory(std::shared_ptr<ServiceThread> thread);

} // namespace OV::dawcontrol::hw

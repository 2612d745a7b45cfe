#include "OV/dawcontrol/hw/ServiceTick.h"

#include "OV/dawcontrol/ServiceThread.h"

#include <utility>

namespace OV::dawcontrol::hw {

namespace {

// What the holder keeps: a share of the service thread, so that it outlives the subscription, and the subscription
// itself (declared last, so that it goes first).
struct TickHolder {
    std::shared_ptr<ServiceThread> thread;
    GP::ScopedConnection connection;
};

} // namespace

boost::any subscribeServiceTick(const std::shared_ptr<ServiceThread>& thread, std::function<void()> callback) {
    auto holder = std::make_shared<TickHolder>();
    holder->thread = thread;
    holder->connection = thread->connectTick(std::move(callback));
    return holder;
}

TimerFactory serviceTickFactory(std::shared_ptr<ServiceThread> thread) {
    return [thread = std::move(thread)](std::function<void()> callback) {
        return subscribeServiceTick(thread, std::move(callback));
    };
}

} // namespace OV::dawcontrol::hw

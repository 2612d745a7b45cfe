#pragma once

// What the agent's DAW-facing controllers (S-MK1, V-OZ2, groove box MK3) share besides their handle: the held
// buttons of their button messages, the walk over their DAW-server list, their tick subscription, display 0's
// brightness, the LED messages of their clients and the value notices they send them.

#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/hw/ServiceTick.h"

#include "OV/QHL2/Message.h"

#include <boost/any.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
}

namespace OV::QHL2::SERVER {
class ControllerBase;
}

namespace OV::dawcontrol {
class IControllerHandle;
}

namespace OV::dawcontrol::hw {

// One bit per held button, written on the device's input thread and read by the handle on any thread.
template <std::size_t Words> class HeldButtons {
public:
    static constexpr uint32_t kCapacity = uint32_t(Words * 64);

    // Each 'sN' entry of a button below the limit sets its bit when pressed and clears it when released (made for
    // one and two words).
    void record(const QHL2::Message& event, uint32_t limit);
    bool isHeld(uint32_t button) const {
        return button < kCapacity && (m_words[button / 64].load() & (uint64_t(1) << (button % 64))) != 0;
    }

private:
    std::array<std::atomic<uint64_t>, Words> m_words{};
};

// Runs the function once per listed server, in order; an empty function with servers listed is
// std::bad_function_call before any call. A server that throws ends the walk.
void forEachDawServer(const std::vector<DawControlServer*>& servers,
                      const std::function<void(DawControlServer&)>& function);

using DawServerList = std::vector<std::unique_ptr<DawControlServer>>;
// The DAW servers of a controller, made with its handle.
using DawServerMaker = std::function<DawServerList(IControllerHandle& handle)>;

// A controller's own DAW servers and their fixed list: the maker's, or (no maker) one server of an integration that
// is not built here, which keeps the base's behaviour.
class DawServers {
public:
    DawServers(const DawServerMaker& maker, IControllerHandle& handle);
    ~DawServers();
    DawServers(const DawServers&) = delete;
    DawServers& operator=(const DawServers&) = delete;

    void forEach(const std::function<void(DawControlServer&)>& function) const { forEachDawServer(m_listed, function); }
    const std::vector<DawControlServer*>& listed() const { return m_listed; }

private:
    DawServerList m_owned;
    std::vector<DawControlServer*> m_listed;
};

// The tick subscription a device start takes and its removal (or the destructor) drops; both under its own lock.
class TickSubscription {
public:
    void subscribe(const TimerFactory& factory, std::function<void()> callback);
    // Returns when the callback is not running (unless called from it); dropping twice does nothing.
    void drop();

private:
    std::mutex m_lock;
    boost::any m_holder;
};

// Display 0's brightness: set (a screen that is away keeps its brightness) and read (0 without a display).
void setScreenBrightness(QHL2::Interfaces::LCDDisplay* display, uint32_t value);
uint32_t screenBrightness(QHL2::Interfaces::LCDDisplay* display);

// The LEDs of a client's LED message, each to `set`: 'lU' (a count, then entries of 4 bytes: the LED in two bytes, a
// byte that is not read, the value) or 'lu' (a count, then the values of LEDs 0, 1, 2, ..., of which the first
// ledCount are taken). False, with no call, for another code or a message shorter than its count says (a count that
// claims more than the message holds refuses the whole message).
bool forEachClientLed(const QHL2::Message& request, uint32_t ledCount,
                      const std::function<void(uint32_t led, uint8_t value)>& set);
// True for the codes forEachClientLed reads.
bool isClientLedMessage(uint32_t code);
// Whether the message holds all the entries ('lU') or values ('lu') its count says.
bool clientLedCountFits(const QHL2::Message& request);

// 'VNf' with the value id and the value to one client of the controller; nothing for client 0 or without a client
// manager.
void sendValueNotice(QHL2::SERVER::ControllerBase& controller, uint64_t clientId, uint32_t valueId, uint32_t value);

} // namespace OV::dawcontrol::hw

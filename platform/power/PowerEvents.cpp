#include "platform/power/PowerEvents.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/service/SystemdLibrary.h"

#include <future>
#include <poll.h>

namespace OV::Platform {

namespace {

constexpr int kPollIntervalMs = 1000;

struct BusConnection {
    const SystemdLibrary& library;
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    ~BusConnection() {
        if (slot != nullptr) {
            library.busSlotUnref(slot);
        }
        if (bus != nullptr) {
            library.busFlushCloseUnref(bus);
        }
    }
};

int onPrepareForSleep(sd_bus_message* message, void* userData, sd_bus_error*) {
    int sleeping = 0;
    if (systemdLibrary().busMessageRead(message, "b", &sleeping) < 0) {
        return 0;
    }
    (*static_cast<const PowerEventHandler*>(userData))(sleeping ? PowerEvent::Suspend : PowerEvent::Resume);
    return 0;
}

} // namespace

PowerEventMonitor::PowerEventMonitor(PowerEventHandler handler) : m_handler(std::move(handler)) {}

PowerEventMonitor::~PowerEventMonitor() {
    stop();
}

bool PowerEventMonitor::start() {
    std::lock_guard lock(m_mutex);
    if (m_thread.isStarted()) {
        return m_listening;
    }
    if (!systemdLibrary().hasBus()) {
        return false;
    }
    m_stop = std::make_unique<StopEvent>();
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    m_thread.start("ovPowerEvents", [this, &started] { run(&started); });
    m_listening = result.get();
    if (!m_listening) {
        m_thread.join();
    }
    return m_listening;
}

void PowerEventMonitor::stop() {
    std::lock_guard lock(m_mutex);
    if (m_thread.isStarted()) {
        m_stop->set();
        m_thread.join();
    }
    m_listening = false;
}

bool PowerEventMonitor::isListening() const {
    std::lock_guard lock(m_mutex);
    return m_listening;
}

void PowerEventMonitor::inject(PowerEvent event) {
    if (m_handler) {
        m_handler(event);
    }
}

void PowerEventMonitor::run(std::promise<bool>* started) {
    const SystemdLibrary& library = systemdLibrary();
    BusConnection connection{library};
    const bool ok =
        library.busOpenSystem(&connection.bus) >= 0 &&
        library.busMatchSignal(connection.bus, &connection.slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "PrepareForSleep", onPrepareForSleep, &m_handler) >= 0;
    started->set_value(ok);
    if (!ok) {
        return;
    }
    while (!m_stop->isSet()) {
        while (library.busProcess(connection.bus, nullptr) > 0) {
        }
        const int events = library.busGetEvents(connection.bus);
        pollfd fds[2] = {{library.busGetFd(connection.bus), short(events > 0 ? events : POLLIN), 0},
                         {m_stop->fd(), POLLIN, 0}};
        if (::poll(fds, 2, kPollIntervalMs) < 0 && errno != EINTR) {
            return;
        }
    }
}

} // namespace OV::Platform

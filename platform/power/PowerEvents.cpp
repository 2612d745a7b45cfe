#include "platform/power/PowerEvents.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/service/SystemdLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <future>
#include <poll.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

// Where sd-bus connects to the system bus when the environment names no address.
constexpr const char* kDefaultSystemBusSocket = "/run/dbus/system_bus_socket";

// Whether a system bus may answer: an address in the environment, or the default socket present. Without either
// the library is not loaded only to fail.
bool systemBusMayAnswer() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return (address != nullptr && *address != '\0') || ::access(kDefaultSystemBusSocket, F_OK) == 0;
}

// The poll time-out until the bus's next deadline (in microseconds of the monotonic clock, all ones for none):
// without one the wait ends only by traffic or the stop event, so an idle monitor never wakes.
int pollTimeoutMs(const SystemdLibrary& library, sd_bus* bus) {
    std::uint64_t deadlineUs = UINT64_MAX;
    if (library.busGetTimeout(bus, &deadlineUs) < 0 || deadlineUs == UINT64_MAX) {
        return -1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = std::uint64_t(now.tv_sec) * 1'000'000u + std::uint64_t(now.tv_nsec) / 1000u;
    if (deadlineUs <= nowUs) {
        return 0;
    }
    const std::uint64_t waitMs = (deadlineUs - nowUs + 999u) / 1000u;
    return waitMs > std::uint64_t(INT32_MAX) ? INT32_MAX : int(waitMs);
}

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
    if (!systemBusMayAnswer() || !systemdLibrary().hasBus()) {
        return false;
    }
    m_stop = std::make_unique<StopEvent>();
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    m_thread.start("ovPowerEvents", [this, &started] { run(&started); });
    m_listening = result.get();
    if (!m_listening) {
        m_thread.join();
        m_stop.reset(); // a stop event exists only while the thread runs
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
        if (::poll(fds, 2, pollTimeoutMs(library, connection.bus)) < 0 && errno != EINTR) {
            return;
        }
    }
}

} // namespace OV::Platform

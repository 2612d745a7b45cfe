/*
 * Runs a HardwareService inside the test process: a second thread sits in serviceMain while the
 * test body sends control codes through controlHandler. RecordingSink gathers the statuses and
 * failures that both sides cause, and TestDeviceManager, handed to the module by a lambda, shows
 * what the service passed on. Events that need a running service are sent after waitUntilRunning,
 * or are held back on purpose with GatedModule. A stop followed by a join comes before the checks
 * on the final state, so that the service thread can add nothing more to the records.
 */
#include "OV/GP/DeviceNotifications.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/VAR1/HardwareService.h"
#include "OV/VAR1/HardwareService1AppModule.h"

#include "ServerTestSupport.h"

#include "platform/devices/SimulatedBus.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace OV::VAR1;
using OV::QHL2::SERVER::Testing::ServerEnvironment;
using OV::QHL2::SERVER::Testing::TestDeviceManager;
using OV::QHL2::SERVER::Testing::waitUntil;

namespace {

// Reports come from the service thread as well as from the thread that calls controlHandler, so
// one mutex guards both lists. The readers return copies, which the tests can compare and walk
// through without holding the lock.
class RecordingSink : public ServiceStatusSink {
public:
    void setServiceStatus(const ServiceStatus& status) override {
        std::lock_guard lock(m_mutex);
        m_statuses.push_back(status);
    }
    void reportFailure(const std::string& text, int error) override {
        std::lock_guard lock(m_mutex);
        // The error number becomes part of the text, so a failure with error 98 is compared as
        // "... (98)".
        m_failures.push_back(text + " (" + std::to_string(error) + ")");
    }
    std::vector<ServiceStatus> statuses() const {
        std::lock_guard lock(m_mutex);
        return m_statuses;
    }
    std::vector<uint32_t> states() const {
        std::vector<uint32_t> states;
        // statuses() takes the lock and returns a copy. Locking here as well would deadlock,
        // because std::mutex is not recursive.
        for (const ServiceStatus& status : statuses()) {
            states.push_back(status.currentState);
        }
        return states;
    }
    std::vector<std::string> failures() const {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<ServiceStatus> m_statuses;
    std::vector<std::string> m_failures;
};

size_t threadCount() {
    return OV::QHL2::SERVER::Testing::processThreadCount();
}

// Builds an expected status. Fields that are not parameters keep the defaults of ServiceStatus.
ServiceStatus status(uint32_t state, uint32_t controls, uint32_t checkPoint, uint32_t waitHint) {
    ServiceStatus s;
    s.currentState = state;
    s.controlsAccepted = controls;
    s.checkPoint = checkPoint;
    s.waitHint = waitHint;
    return s;
}

// A module whose start waits until the test lets it go on, so that events arrive while the service starts.
class GatedModule : public HardwareService1AppModule {
public:
    using HardwareService1AppModule::HardwareService1AppModule;
    // Both promises are used up by one call: a second start would throw std::future_error, so a
    // GatedModule serves a single service run.
    bool start() override {
        m_starting.set_value();
        m_gate.get_future().wait();
        return HardwareService1AppModule::start();
    }
    void waitUntilStarting() { m_startingSeen.wait(); }
    // The promise keeps its value, so the gate opens even if this is called before start() has
    // begun to wait.
    void letStart() { m_gate.set_value(); }

private:
    std::promise<void> m_starting;
    // Must stay below m_starting: members are initialised in the order of declaration, and this
    // one takes its future from that promise.
    std::future<void> m_startingSeen = m_starting.get_future();
    std::promise<void> m_gate;
};

class ServiceShellTest : public ::testing::Test {
protected:
    ~ServiceShellTest() override {
        // A failed ASSERT leaves the test body with the service still running. The stop lets
        // serviceMain return; without the join, destroying a joinable std::thread would end the
        // whole test process.
        if (m_thread.joinable()) {
            service.controlHandler(kControlStop, 0, nullptr);
            m_thread.join();
        }
    }

    void start() {
        m_thread = std::thread([this] { service.serviceMain(); });
    }
    // Running, and said so.
    bool waitUntilRunning() {
        // Both conditions count: a test that compares the whole status list must not send its next
        // control before the running report has been recorded.
        return waitUntil([this] {
            const std::vector<uint32_t> states = sink.states();
            return service.isRunning() && std::count(states.begin(), states.end(), kServiceRunning) != 0;
        });
    }
    void join() { m_thread.join(); }

    // The order of these members matters. The service holds on to the module and the sink, and the
    // module's lambda reads devices, so each is declared before its user and destroyed after it.
    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    HardwareService1AppModule module{[this] { return devices; }};
    RecordingSink sink;
    HardwareService service{module, sink};

private:
    std::thread m_thread;
};

TEST_F(ServiceShellTest, TheServiceReportsItsStatesFromStartToStopAndJoinsItsThreads) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    // A joined thread can still be listed for a moment after its join returns: the counts wait for that to pass.
    const size_t threadsBefore = OV::QHL2::SERVER::Testing::settledThreadCount();
    start();
    ASSERT_TRUE(waitUntilRunning());

    EXPECT_TRUE(OV::QHL2::SERVER::Testing::answersAsDevicehost());

    // An interrogate repeats the current status, which gives the second of the two equal running
    // entries expected below.
    service.controlHandler(kControlInterrogate, 0, nullptr);
    service.controlHandler(kControlStop, 0, nullptr);
    join();

    // Checkpoints count up over the pending reports and show 0 in the others: 1 and 2 while
    // starting, 0 while running, then 3 for the stop, which continues the count instead of
    // beginning again. The accepted controls are 0 until the service runs.
    const std::vector<ServiceStatus> expected = {
        status(kServiceStartPending, 0, 1, 3000), status(kServiceStartPending, 0, 2, 3000),
        status(kServiceRunning, 321, 0, 0),       status(kServiceRunning, 321, 0, 0),
        status(kServiceStopPending, 321, 3, 0),   status(kServiceStopped, 321, 0, 0)};
    EXPECT_EQ(sink.statuses(), expected);
    EXPECT_EQ(service.exitStatus(), 0);
    EXPECT_TRUE(sink.failures().empty());
    EXPECT_EQ(devices->shutdowns(), 1);
    EXPECT_EQ(devices->ipcServer(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(environment.socket("OVHWMainHandler")));
    EXPECT_TRUE(waitUntil([&] { return threadCount() == threadsBefore; }))
        << threadCount() << " threads, " << threadsBefore << " before";
}

// The service thread is not started here, so the first pending report has checkpoint 1. The two
// controls after it change no state but still report the current one, which moves the checkpoint
// to 2 and then 3.
TEST_F(ServiceShellTest, ReReportingWhileStopPendingAdvancesTheCheckpoint) {
    service.reportServiceStatus(kServiceStopPending, kNoError, 0);
    service.controlHandler(kControlPause, 0, nullptr);
    service.controlHandler(kControlPowerEvent, 10, nullptr); // a power event of no interest
    const std::vector<ServiceStatus> statuses = sink.statuses();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].checkPoint, 1u);
    EXPECT_EQ(statuses[1].checkPoint, 2u);
    EXPECT_EQ(statuses[2].checkPoint, 3u);
    EXPECT_EQ(statuses[2].currentState, kServiceStopPending);
}

TEST_F(ServiceShellTest, PowerAndDeviceEventsReachTheDeviceManagerOnlyWhileRunning) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    service.controlHandler(kControlPowerEvent, kPowerSuspend, nullptr); // not running yet: dropped
    EXPECT_FALSE(devices->isSuspended());
    start();
    ASSERT_TRUE(waitUntilRunning());

    struct Case {
        uint32_t eventType;
        bool suspended;
    };
    // A repeated suspend leaves the manager suspended. The automatic resume and the failed suspend
    // query each follow a suspend, so a cleared flag shows that the event itself cleared it.
    for (const Case& c :
         {Case{kPowerSuspend, true}, Case{kPowerSuspend, true}, Case{kPowerResumeAutomatic, false},
          Case{kPowerSuspend, true}, Case{kPowerQuerySuspendFailed, false}, Case{kPowerResumeSuspend, false}}) {
        service.controlHandler(kControlPowerEvent, c.eventType, nullptr);
        EXPECT_EQ(devices->isSuspended(), c.suspended) << c.eventType;
    }

    OV::GP::DeviceInterfaceBroadcast interface;
    interface.classGuid = "{GUID}";
    interface.devicePath = "/dev/hidraw9";
    const DeviceBroadcast event{kDeviceTypeInterface, &interface};
    // Carries the same payload as event and differs in the device type alone, so the type must be
    // what makes the service ignore it.
    const DeviceBroadcast volume{2, &interface};
    service.controlHandler(kControlDeviceEvent, kDeviceArrival, &event);
    service.controlHandler(kControlDeviceEvent, kDeviceQueryRemove, &event);
    service.controlHandler(kControlDeviceEvent, kDeviceQueryRemoveFailed, &event);
    service.controlHandler(kControlDeviceEvent, kDeviceRemoveComplete, &volume); // not an interface: ignored
    // A query to remove already counts as a removal, and when that query fails the device is
    // announced again, hence the second "+" entry. The volume event adds nothing.
    EXPECT_EQ(devices->deviceEvents(),
              (std::vector<std::string>{"+{GUID} /dev/hidraw9", "-{GUID} /dev/hidraw9", "+{GUID} /dev/hidraw9"}));

    service.controlHandler(kControlStop, 0, nullptr);
    join();
    service.controlHandler(kControlPowerEvent, kPowerSuspend, nullptr); // stopped: dropped
    EXPECT_FALSE(devices->isSuspended());
}

TEST_F(ServiceShellTest, DeviceBusArrivalsAndRemovalsReachTheDeviceManagerWithTheirInterfaceClass) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    const auto bus = std::make_shared<OV::Platform::SimulatedBus>();
    // In place before start(), so that the service finds the simulated bus when it begins to
    // listen.
    const OV::Platform::ScopedDeviceBackend scope(bus);
    start();
    ASSERT_TRUE(waitUntilRunning());

    OV::Platform::SimulatedDeviceDescription description;
    description.interfaceClass = std::string(OV::Platform::kHidInterfaceClass);
    description.vendorId = 0xF7A1;
    description.productId = 0x1121;
    description.serialNumber = "BUS1";
    description.hid = true;
    const auto device = std::make_shared<OV::Platform::SimulatedDevice>(description);
    ASSERT_TRUE(bus->plug(device));
    const std::string path = device->description().path;
    ASSERT_TRUE(bus->unplug(path));
    const std::vector<std::string> expected = {"+" + description.interfaceClass + " " + path,
                                               "-" + description.interfaceClass + " " + path};
    // Polled, because a bus event may reach the manager after unplug has returned. Comparing the
    // whole list checks the order and rules out extra events.
    EXPECT_TRUE(waitUntil([&] { return devices->deviceEvents() == expected; }));

    service.controlHandler(kControlStop, 0, nullptr);
    join();
    ASSERT_TRUE(bus->plug(device)); // the service stopped listening
    // There is no condition to wait for when nothing should happen, so a late event gets 50 ms to
    // show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(devices->deviceEvents(), expected);
}

TEST_F(ServiceShellTest, AServiceWhoseMainPortIsTakenFailsToStart) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    // Holds the service's main port name until the test ends, so the service cannot open its own
    // port.
    OV::QHL2::MessageReceivePort first(OV::QHL2::kHardwareServicePortName, true, 0);
    ASSERT_TRUE(first.open());
    start();
    // No stop is sent: serviceMain has to return after the failed start, or this join would block.
    join(); // ends by itself
    EXPECT_EQ(service.exitStatus(), 1);
    EXPECT_EQ(sink.failures(),
              std::vector<std::string>{"Couldn't create connection port. Is the service already running? (98)"});
    // A failed start goes from start pending straight to stopped, with no running or stop pending
    // report between.
    EXPECT_EQ(sink.states(), (std::vector<uint32_t>{kServiceStartPending, kServiceStartPending, kServiceStopped}));
    EXPECT_GE(devices->shutdowns(), 1);
}

TEST_F(ServiceShellTest, AStopDuringStartUpEndsTheServiceOnceItRuns) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    // Sent before serviceMain is even entered. The service has to remember it, since no other stop
    // follows and the join below would otherwise not return.
    service.controlHandler(kControlStop, 0, nullptr);
    start();
    join();
    EXPECT_EQ(service.exitStatus(), 0);
    EXPECT_EQ(sink.states().back(), kServiceStopped);
}

TEST_F(ServiceShellTest, AShutDownWhileRunningEndsTheServiceWithoutAStopPendingReport) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    for (const uint32_t control : {kControlPreshutdown, kControlShutdown}) {
        // Each pass runs a new service over the same module and sink, so the module must be able
        // to start again after a shutdown, and the sink ends up with the reports of both passes.
        HardwareService shutDown(module, sink);
        std::thread thread([&] { shutDown.serviceMain(); });
        const bool running = waitUntil([&] { return shutDown.isRunning(); });
        // If the service did not come up, a plain stop is sent so that the thread can still be
        // joined. The ASSERT stands after the join, because leaving with a joinable thread would
        // end the process.
        shutDown.controlHandler(running ? control : kControlStop, 0, nullptr);
        thread.join();
        ASSERT_TRUE(running);
    }
    const std::vector<uint32_t> states = sink.states();
    EXPECT_EQ(std::count(states.begin(), states.end(), kServiceStopPending), 0);
    EXPECT_EQ(std::count(states.begin(), states.end(), kServiceStopped), 2);
}

TEST_F(ServiceShellTest, ADeviceEventDuringStartUpWaitsForStartUpAndOneAfterTheStopIsIgnored) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    GatedModule gated{[this] { return devices; }};
    HardwareService gatedService(gated, sink);
    std::thread serviceThread([&] { gatedService.serviceMain(); });
    // Ensures that start-up is in progress before the event is sent.
    gated.waitUntilStarting();

    OV::GP::DeviceInterfaceBroadcast interface;
    interface.classGuid = "{GUID}";
    interface.devicePath = "/dev/hidraw9";
    const DeviceBroadcast event{kDeviceTypeInterface, &interface};
    // The handler blocks until start-up is over, so it needs its own thread: called from the test
    // body, it would wait for a gate that the same thread opens further down.
    std::thread eventThread([&] { gatedService.controlHandler(kControlDeviceEvent, kDeviceArrival, &event); });
    // Start-up holds the service lock: whenever the handler runs, the event cannot reach the manager yet.
    EXPECT_TRUE(devices->deviceEvents().empty());
    gated.letStart();
    // When this join returns the handler has finished, so the event can be checked without
    // polling.
    eventThread.join();
    EXPECT_EQ(devices->deviceEvents(), std::vector<std::string>{"+{GUID} /dev/hidraw9"});
    EXPECT_TRUE(gatedService.isRunning());

    gatedService.controlHandler(kControlStop, 0, nullptr);
    serviceThread.join();
    gatedService.controlHandler(kControlDeviceEvent, kDeviceRemoveComplete, &event);
    EXPECT_EQ(devices->deviceEvents(), std::vector<std::string>{"+{GUID} /dev/hidraw9"}) << "after the stop";
}

} // namespace

/*
 * Exercises SimulatedBus from both ends: as the host, which lists and opens devices and talks
 * through handles, and as the creator of a device, which scripts it. The first fixture plugs
 * SimulatedDevice objects in-process. The second does the same over the bus socket, where a
 * creator sends a plug frame, gets a status back, then answers request frames. Host calls block
 * until they are answered, time out, are aborted or lose their device, so tests that need both
 * sides at once run one of them in a second thread.
 */
#include "OV/TestSupport/OtherUser.h"
#include "platform/devices/DeviceBusProtocol.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverControlCodes.h"
#include "platform/devices/LittleEndian.h"
#include "platform/devices/SimulatedBus.h"
#include "platform/pipes/PipeFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace OV::Platform;
using namespace std::chrono_literals;

namespace {

constexpr const char* kClass = "{7E3A91C4-2B6F-4D58-9A10-000000000008}";

// Leaves path empty, so SimulatedDevice builds it from the ids and the serial. Within one bus the
// serial therefore has to differ between devices that are plugged at the same time.
SimulatedDeviceDescription hidDescription(const std::string& serial) {
    SimulatedDeviceDescription d;
    d.interfaceClass = std::string(kHidInterfaceClass);
    d.vendorId = 0xF7A1;
    d.productId = 0x1120;
    d.revision = 0x0100;
    d.product = "Test Pad";
    d.serialNumber = serial;
    d.hid = true;
    // Report id 1 with eight fields of 8 bits as input. Output and feature reports are not
    // described, yet the tests below still send them to the simulated device.
    d.reportDescriptor = {0x85, 1, 0x75, 8, 0x95, 8, 0x81, 2};
    return d;
}

// Records arrivals and removals.
struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DeviceInterfaceEvent> events;

    // The returned function keeps a pointer to this log, so the log has to stay alive until the
    // listener is removed or the bus no longer sends events.
    DeviceBackend::Listener listener() {
        return [this](const DeviceInterfaceEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
            changed.notify_all();
        };
    }
    // Returns true as soon as count events are logged in total, counting those that came before
    // the call, so an event that arrives early is not missed. Tests call it before they index
    // events, since delivery need not have finished when the bus call returns.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return events.size() >= count; });
    }
};

class SimulatedBusTest : public ::testing::Test {
protected:
    SimulatedBus m_bus;
};

// Follows one device through its life on the bus: plugged, listed, opened, unplugged, with the
// arrival and removal seen by a listener.
TEST_F(SimulatedBusTest, PlugListOpenUnplug) {
    EventLog log;
    const uint64_t token = m_bus.addListener(log.listener());
    auto device = std::make_shared<SimulatedDevice>(hidDescription("A1"));
    ASSERT_TRUE(m_bus.plug(device));
    EXPECT_FALSE(m_bus.plug(std::make_shared<SimulatedDevice>(hidDescription("A1")))) << "the path is taken";

    // Built from the ids and the serial A1 in hidDescription and lower-cased: 0xF7A1 gives f7a1
    // and A1 gives a1.
    const std::string path = "sim#vid_f7a1&pid_1120&rev_0100#a1";
    EXPECT_EQ(m_bus.listInterfaces(std::string(kHidInterfaceClass)), std::vector<std::string>{path});
    EXPECT_EQ(m_bus.listInterfaces("{4d1e55b2-f16f-11cf-88cb-001111000030}").size(), 1u) << "classes ignore case";
    EXPECT_TRUE(m_bus.listInterfaces(kClass).empty());

    // Opening ignores case as well, so a host may pass the path in capitals although the bus lists
    // it in lower case.
    auto handle = m_bus.open("SIM#VID_F7A1&PID_1120&REV_0100#A1");
    ASSERT_NE(handle, nullptr);
    const auto attributes = handle->hidAttributes();
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->productId, 0x1120);

    EXPECT_TRUE(m_bus.unplug(path));
    // The second unplug finds nothing at that path and reports false.
    EXPECT_FALSE(m_bus.unplug(path));
    EXPECT_EQ(m_bus.open(path), nullptr);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_FALSE(log.events[0].removed);
    EXPECT_TRUE(log.events[1].removed);
    EXPECT_EQ(log.events[1].path, path);
    m_bus.removeListener(token);

    // The handle outlives the device: everything answers "gone".
    uint8_t out[4];
    uint32_t returned = 0;
    EXPECT_EQ(handle->ioControl(DriverCode::kDriverInfo, {}, out, returned, 100, nullptr),
              DeviceStatus::kDeviceNotConnected);
    size_t length = 0;
    EXPECT_EQ(handle->readReport(out, length, 100, nullptr), DeviceStatus::kDeviceNotConnected);
}

// The log of writes is bounded, but the counter and the observer are not tied to it. A test that
// counts writes therefore has to use hostWriteCount and not the size of hostWrites.
TEST_F(SimulatedBusTest, WritesPastTheLogsCapacityAreStillCountedAndObserved) {
    auto device = std::make_shared<SimulatedDevice>(hidDescription("A2"));
    ASSERT_TRUE(m_bus.plug(device));
    auto handle = m_bus.open("sim#vid_f7a1&pid_1120&rev_0100#a2");
    ASSERT_NE(handle, nullptr);
    std::atomic<uint64_t> observed = 0;
    device->setWriteObserver([&](const SimulatedHostWrite&) { ++observed; });
    constexpr uint64_t kWrites = 5000; // more than the log keeps
    for (uint64_t i = 0; i < kWrites; ++i) {
        const uint8_t report[2] = {1, uint8_t(i)};
        ASSERT_EQ(handle->writeReport(report, 2000, nullptr), DeviceStatus::kSuccess);
    }
    EXPECT_EQ(device->hostWriteCount(), kWrites);
    EXPECT_EQ(observed.load(), kWrites);
    EXPECT_TRUE(device->waitForWrites(kWrites, 0));
    // One write more than was made can't arrive, so this runs into its 10 ms time-out. The call
    // before it has a time-out of 0 and succeeds because the count is already reached.
    EXPECT_FALSE(device->waitForWrites(kWrites + 1, 10));
    const auto writes = device->hostWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_LT(writes.size(), kWrites);
    // The last report carries the low byte of 4999, which is 135 (4999 - 19 * 256).
    EXPECT_EQ(writes.back().bytes.back(), uint8_t(kWrites - 1)) << "the log keeps the newest";
    // The observer refers to the local counter, which is destroyed before the fixture's bus lets
    // go of the device, so it is taken off first.
    device->setWriteObserver({});
}

// A feature read answers how many bytes the device sent, id included; a short answer leaves the rest of the buffer
// as it was, and an unknown report answers nothing.
TEST_F(SimulatedBusTest, FeatureReadsTellTheLengthOfTheAnswer) {
    auto device = std::make_shared<SimulatedDevice>(hidDescription("F1"));
    ASSERT_TRUE(m_bus.plug(device));
    const uint8_t stored[] = {0x0D, 1, 2};
    device->setFeatureReport(stored);
    auto handle = m_bus.open(device->description().path);
    ASSERT_NE(handle, nullptr);

    std::vector<uint8_t> buffer(8, 0xEE);
    // The first byte of the buffer tells the device which feature report is asked for. The 0xEE
    // filler shows which bytes the call wrote.
    buffer[0] = 0x0D;
    const auto length = handle->getFeature(buffer);
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, 3u);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0x0D, 1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    std::vector<uint8_t> exact{0x0D, 0, 0};
    const auto exactLength = handle->getFeature(exact);
    ASSERT_TRUE(exactLength);
    EXPECT_EQ(*exactLength, 3u);

    std::vector<uint8_t> unknown{0x0E, 0, 0};
    const auto unknownLength = handle->getFeature(unknown);
    EXPECT_FALSE(unknownLength);
    EXPECT_EQ(unknownLength.value_or(0), 0u);
    EXPECT_TRUE(m_bus.unplug(device->description().path));
}

// A request that the device never answers must end by the host's time-out and must not stay behind
// in the device's list of held requests.
TEST_F(SimulatedBusTest, HeldRequestTimesOutIsCancelledAndItsLateAnswerIsDropped) {
    auto device = std::make_shared<SimulatedDevice>(hidDescription("B"));
    bool holdNext = true;
    device->setRequestHandler([&](const SimulatedRequest&) {
        // Holds the first request only: exchange returns the old value and leaves false behind, so
        // later requests pass on to the default driver.
        if (std::exchange(holdNext, false)) {
            return SimulatedDevice::Decision::hold();
        }
        return SimulatedDevice::Decision::passOn();
    });
    ASSERT_TRUE(m_bus.plug(device));
    auto handle = m_bus.open(device->description().path);
    ASSERT_NE(handle, nullptr);

    uint8_t out[12] = {};
    // Starts at a value no answer would give, so the 0 expected below proves that the call resets
    // it on a time-out.
    uint32_t returned = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handle->ioControl(DriverCode::kDriverInfo, {}, out, returned, 100, nullptr), DeviceStatus::kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(returned, 0u);
    EXPECT_TRUE(device->heldRequests().empty()) << "the time-out cancelled the request at the device";

    // The next request is answered normally.
    EXPECT_EQ(handle->ioControl(DriverCode::kDriverInfo, {}, out, returned, 100, nullptr), DeviceStatus::kSuccess);
    // Shows that the earlier time-out left the handle usable. The driver information record fills
    // the 12-byte buffer exactly.
    EXPECT_EQ(returned, 12u);
}

// Waits without a time limit can still end in two ways, and each has its own status: kCancelled
// for an abort and kDeviceNotConnected for an unplugged device.
TEST_F(SimulatedBusTest, AbortEndsAWaitAndGoneDeviceEndsIt) {
    auto device = std::make_shared<SimulatedDevice>(hidDescription("C"));
    device->setRequestHandler([](const SimulatedRequest&) { return SimulatedDevice::Decision::hold(); });
    ASSERT_TRUE(m_bus.plug(device));
    auto handle = m_bus.open(device->description().path);

    StopEvent abort;
    // The delay gives the main thread time to enter the wait, so that the abort ends a running
    // wait and isn't already set when the call starts.
    std::thread aborter([&] {
        std::this_thread::sleep_for(50ms);
        abort.set();
    });
    uint8_t out[4];
    uint32_t returned = 0;
    // The control code 1 is arbitrary here, because the handler holds whatever it gets.
    EXPECT_EQ(handle->ioControl(1, {}, out, returned, kWaitForever, &abort), DeviceStatus::kCancelled);
    aborter.join();

    std::thread unplugger([&] {
        std::this_thread::sleep_for(50ms);
        m_bus.unplug(device->description().path);
    });
    EXPECT_EQ(handle->ioControl(1, {}, out, returned, kWaitForever, nullptr), DeviceStatus::kDeviceNotConnected);
    unplugger.join();
}

// Each handle has its own queue: reading the reports through the first one takes nothing away from
// the second. Both handles are opened before the first report is sent, as a report is dropped
// while no host listens.
TEST_F(SimulatedBusTest, InputReportsReachEveryOpenHandleInOrder) {
    auto device = std::make_shared<SimulatedDevice>(hidDescription("D"));
    ASSERT_TRUE(m_bus.plug(device));
    auto first = m_bus.open(device->description().path);
    auto second = m_bus.open(device->description().path);
    for (uint8_t i = 1; i <= 3; ++i) {
        const uint8_t report[3] = {1, i, uint8_t(i * 2)};
        device->sendInputReport(report);
    }
    for (auto* handle : {first.get(), second.get()}) {
        for (uint8_t i = 1; i <= 3; ++i) {
            uint8_t buffer[8] = {};
            size_t length = 0;
            ASSERT_EQ(handle->readReport(buffer, length, 1000, nullptr), DeviceStatus::kSuccess);
            EXPECT_EQ(length, 3u);
            EXPECT_EQ(buffer[1], i);
        }
    }
    uint8_t small[2];
    size_t length = 0;
    const uint8_t tooLong[6] = {1, 2, 3, 4, 5, 6};
    device->sendInputReport(tooLong);
    ASSERT_EQ(first->readReport(small, length, 1000, nullptr), DeviceStatus::kSuccess);
    EXPECT_EQ(length, 2u) << "a report longer than the buffer is cut";
    // The four bytes cut from the long report are gone and are not handed out by the next read,
    // which finds an empty queue and times out.
    EXPECT_EQ(first->readReport(small, length, 20, nullptr), DeviceStatus::kWaitTimeout);
}

// Covers an event read that is already waiting when the event is queued. No request handler is
// set, so the device's default behaviour holds the read and answers it from queueEvent.
TEST_F(SimulatedBusTest, DefaultDriverAnswersEventReadsFromItsQueue) {
    SimulatedDeviceDescription d = hidDescription("E");
    d.hid = false;
    d.interfaceClass = kClass;
    d.eventFormat = SimulatedEventFormat::ClassDriver;
    auto device = std::make_shared<SimulatedDevice>(d);
    ASSERT_TRUE(m_bus.plug(device));
    auto handle = m_bus.open(device->description().path);
    std::thread feeder([&] {
        // Gives the read below time to reach the device first. If the event came earlier, the read
        // would take it from the queue and the result would be the same.
        std::this_thread::sleep_for(30ms);
        const uint8_t event[] = {0xBD, 1, 2, 3};
        device->queueEvent(event, 77);
    });
    uint8_t reply[DriverCode::kEventReplySize];
    uint32_t returned = 0;
    ASSERT_EQ(handle->ioControl(DriverCode::kReadClassEvents, {}, reply, returned, 2000, nullptr),
              DeviceStatus::kSuccess);
    feeder.join();
    // The reply is a 12-byte header and the payload after its type byte: 4 bytes were queued, the
    // type 0xBD moves into the header at offset 8, and the other 3 give 12 + 3 = 15. The length
    // field at offset 10 counts those 3 only.
    ASSERT_EQ(returned, 15u);
    EXPECT_EQ(loadLE64(reply), 77u);
    EXPECT_EQ(reply[8], 0xBD);
    EXPECT_EQ(loadLE16(reply + 10), 3u);
}

// ---------------------------------------------------------------------------------------------------------------
// The bus socket

class BusSocketTest : public ::testing::Test {
protected:
    BusSocketTest() {
        // One test connects as another user: a base that user can reach, however private TMPDIR is.
        std::string pattern = (OV::TestSupport::sharedTemporaryFolder() / "ovbus-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards. On failure the name stays empty.
        m_folder = ::mkdtemp(pattern.data()) ? pattern : "";
        m_socket = pipeSocketPath(m_folder, "OVDeviceBus").value_or("");
        if (!m_socket.empty()) {
            // ASSERT macros can't be used in a constructor because they return from the function,
            // hence EXPECT here and the skip in SetUp.
            EXPECT_TRUE(m_bus.listen(m_socket).ok());
        }
    }
    void SetUp() override {
        if (m_socket.empty()) {
            GTEST_SKIP() << "the temporary folder " << m_folder << " is too deep for a socket path";
        }
    }
    ~BusSocketTest() override {
        // The bus stops listening before the folder with its socket is removed. The error code
        // overload keeps a failed removal from throwing out of the destructor.
        m_bus.stopListening();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A failed ASSERT leaves this helper only; the calling test goes on.
    void connect(PipeConnection& connection) { ASSERT_TRUE(connection.connect(m_socket, 1000).ok()); }

    // Returns an empty frame when nothing arrives within 2 seconds or the read fails, so callers
    // check the frame type or the decoded request before they use the content.
    static std::vector<uint8_t> read(PipeConnection& connection) {
        std::vector<uint8_t> frame(DeviceBus::kMaxFrameSize);
        const PipeResult result = connection.readFrame(frame.data(), frame.size(), 2000);
        frame.resize(result.ok() ? result.bytes : 0);
        return frame;
    }
    static void write(PipeConnection& connection, const std::vector<uint8_t>& frame) {
        ASSERT_TRUE(connection.writeFrame(frame.data(), frame.size(), 1000).ok());
    }

    std::string m_folder;
    std::string m_socket;
    SimulatedBus m_bus;
};

// Walks through the whole life of a socket device. The creator picks the number 7 in its plug
// frame and repeats it in its answers and input reports to say which device is meant.
TEST_F(BusSocketTest, CreatorDeviceAnswersRequestsSendsReportsAndLeavesWithItsConnection) {
    EventLog log;
    const uint64_t token = m_bus.addListener(log.listener());
    auto connection = std::make_unique<PipeConnection>();
    connect(*connection);
    write(*connection, DeviceBus::encodePlug(7, hidDescription("S1")));
    const auto plugged = read(*connection);
    ASSERT_EQ(DeviceBus::frameType(plugged), DeviceBus::kPlugged);
    EXPECT_EQ(loadLE32(&plugged[DeviceBus::PluggedFrame::kStatusOffset]), 0u);
    ASSERT_TRUE(log.waitFor(1));
    const std::string path = log.events[0].path;

    auto handle = m_bus.open(path);
    ASSERT_NE(handle, nullptr);
    // The host's write arrives as a request; the creator answers it.
    std::thread host([&] {
        const uint8_t report[3] = {0x80, 1, 2};
        EXPECT_EQ(handle->writeReport(report, 2000, nullptr), DeviceStatus::kSuccess);
    });
    const auto requestFrame = read(*connection);
    const auto request = DeviceBus::decodeRequest(requestFrame);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->op, SimulatedRequestOp::WriteReport);
    EXPECT_EQ(request->input, (std::vector<uint8_t>{0x80, 1, 2}));
    // The answer carries the request's own id, which is how the bus finds the host call that waits
    // for it. Without this frame the write in the host thread would time out.
    write(*connection, DeviceBus::encodeAnswer(7, request->id, 0, {}));
    host.join();

    const uint8_t input[2] = {1, 42};
    write(*connection, DeviceBus::encodeInputReport(7, input));
    uint8_t buffer[16];
    size_t length = 0;
    ASSERT_EQ(handle->readReport(buffer, length, 2000, nullptr), DeviceStatus::kSuccess);
    EXPECT_EQ(buffer[1], 42);

    // A request in flight when the creator goes away ends with "gone", and the device leaves.
    std::thread waiting([&] {
        uint8_t out[4];
        uint32_t returned = 0;
        EXPECT_EQ(handle->ioControl(DriverCode::kVendorCommand, {}, out, returned, kWaitForever, nullptr),
                  DeviceStatus::kDeviceNotConnected);
    });
    // Reading the request proves that it is in flight before the connection is dropped. Otherwise
    // the host call might start only after the device has left, and the test would cover a
    // different case.
    ASSERT_TRUE(DeviceBus::decodeRequest(read(*connection)).has_value());
    // Destroying the connection is all the creator does to leave; no unplug frame is sent.
    connection.reset();
    waiting.join();
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_TRUE(log.events[1].removed);
    EXPECT_EQ(log.events[1].path, path);
    m_bus.removeListener(token);
}

// A colour screen's whole frame (480 x 272 pixels of two bytes and its headers) is one driver request.
TEST_F(BusSocketTest, AWholeScreensBulkWriteReachesTheCreatorAsOneRequest) {
    EventLog log;
    const uint64_t token = m_bus.addListener(log.listener());
    PipeConnection connection;
    connect(connection);
    write(connection, DeviceBus::encodePlug(7, hidDescription("S1")));
    ASSERT_EQ(DeviceBus::frameType(read(connection)), DeviceBus::kPlugged);
    ASSERT_TRUE(log.waitFor(1));
    auto handle = m_bus.open(log.events[0].path);
    ASSERT_NE(handle, nullptr);
    // 16 + 480 * 272 * 2 + 4 = 261140 bytes, which have to fit into one frame of the bus together
    // with the request's header.
    std::vector<uint8_t> screen(16 + 480 * 272 * 2 + 4);
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = uint8_t(i * 7);
    // The call waits for the creator's answer, which the main thread sends, so both can't run in
    // one thread.
    std::thread host([&] {
        uint32_t returned = 0;
        EXPECT_EQ(handle->ioControl(DriverCode::kVendorCommand, screen, {}, returned, 2000, nullptr),
                  DeviceStatus::kSuccess);
    });
    const auto request = DeviceBus::decodeRequest(read(connection));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->input, screen);
    write(connection, DeviceBus::encodeAnswer(7, request->id, 0, {}));
    host.join();
    m_bus.removeListener(token);
}

// Malformed plug frames get an answer with a non-zero status, while the other bad frames get no
// answer at all. The connection survives both kinds.
TEST_F(BusSocketTest, HostileFramesAreRefusedOrDropped) {
    PipeConnection connection;
    connect(connection);
    // A plug frame cut short, one whose text length lies, and one with bytes left over.
    std::vector<uint8_t> plug = DeviceBus::encodePlug(1, hidDescription("H"));
    std::vector<uint8_t> cut(plug.begin(), plug.begin() + 20);
    std::vector<uint8_t> lying = plug;
    // Claims a text of 65535 bytes in a frame that is much shorter, so a decoder that believed the
    // length would read past the end.
    storeLE16(&lying[DeviceBus::PlugFrame::kTextsOffset], 0xFFFF);
    std::vector<uint8_t> trailing = plug;
    trailing.push_back(0);
    for (const auto* frame : {&cut, &lying, &trailing}) {
        write(connection, *frame);
        const auto answer = read(connection);
        ASSERT_EQ(DeviceBus::frameType(answer), DeviceBus::kPlugged);
        EXPECT_NE(loadLE32(&answer[DeviceBus::PluggedFrame::kStatusOffset]), 0u);
    }
    // Frames of no known type, too short for a header, answers nobody asked for, reports of unknown devices.
    write(connection, {9, 9, 9});
    write(connection, DeviceBus::encodeHeaderOnly(99, 1));
    write(connection, DeviceBus::encodeAnswer(1, 12345, 0, std::vector<uint8_t>(100, 1)));
    write(connection, DeviceBus::encodeInputReport(55, std::vector<uint8_t>(10, 1)));
    // A frame longer than the bus takes is dropped whole; the connection still works afterwards.
    const std::vector<uint8_t> huge(DeviceBus::kMaxFrameSize + 10, 0);
    write(connection, huge);
    write(connection, plug);
    // The first answer to arrive after the ignored frames must belong to the good plug. An
    // unexpected reply to one of them would be read here instead and fail the checks.
    const auto answer = read(connection);
    ASSERT_EQ(DeviceBus::frameType(answer), DeviceBus::kPlugged);
    EXPECT_EQ(loadLE32(&answer[DeviceBus::PluggedFrame::kStatusOffset]), 0u);
    // Exactly one device is listed, so the three refused plug frames left nothing behind on the
    // bus.
    EXPECT_EQ(m_bus.listInterfaces(std::string(kHidInterfaceClass)).size(), 1u);
}

TEST_F(BusSocketTest, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to connect as another user";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user 'nobody' to connect as";
    }
    // The folder must be reachable for the other user.
    std::filesystem::permissions(m_folder, std::filesystem::perms::all);
    ::chmod(m_socket.c_str(), 0777);
    // The child becomes the other user and tells its result by exit code: 0 refused, 1 answered, 3
    // could not change user, 4 could not connect. It leaves with _exit, which skips the fixture's
    // destructor and the test runner's own cleanup, both of which belong to the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
            ::_exit(3);
        }
        PipeConnection connection;
        if (!connection.connect(m_socket, 1000).ok()) {
            ::_exit(4);
        }
        const auto plug = DeviceBus::encodePlug(1, hidDescription("N"));
        // The result is not checked, since the bus may already have closed the connection. The
        // read that follows decides the outcome.
        connection.writeFrame(plug.data(), plug.size(), 1000);
        std::vector<uint8_t> frame(64);
        // A refused peer is disconnected without an answer.
        ::_exit(connection.readFrame(frame.data(), frame.size(), 2000).ok() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 4) << "nobody could not reach the bus socket: nothing was tested";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(m_bus.listInterfaces(std::string(kHidInterfaceClass)).empty());
}

} // namespace

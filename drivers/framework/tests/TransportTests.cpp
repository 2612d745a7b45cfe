#include "OV/TestSupport/PublishedKeyboard.h"

#include "OV/DeviceIds.h"
#include "OV/Drivers/InterfaceServer.h"
#include "OV/Drivers/USBAudioDevice.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverInterfaceHandle.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/devices/LinuxDeviceBackend.h"
#include "platform/devices/SimulatedBus.h"

#include <condition_variable>
#include <random>
#include <thread>

namespace OV::Drivers::Testing {
namespace {

TEST(DriverInterfacePath, CarriesClassAndIdsAndReadsBack) {
    const std::string path =
        DI::makeDriverInterfacePath(DeviceIds::DriverGuid::kG9, 0xF7A1, 0x1112, 0x0100, "AB-12/../x");
    EXPECT_EQ(path, "{7e3a91c4-2b6f-4d58-9a10-000000000009}#vid_f7a1&pid_1112&rev_0100#ab12x");
    EXPECT_EQ(DI::driverInterfaceClassOf(path), std::string(DeviceIds::DriverGuid::kG9));
    EXPECT_FALSE(DI::driverInterfaceClassOf("/dev/hidraw0#vid_f7a1&pid_1112&rev_0100"));
    EXPECT_FALSE(DI::driverInterfaceClassOf(".ov1234"));
}

TEST(DriverInterfaceStatus, NtStatusesBecomeTheCodesCallersUse) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00000000, 0},    {0x00000102, 0},    {0xC000000D, 87},  {0xC0000023, 122}, {0xC0000010, 1},
        {0xC0000184, 22},   {0xC000009D, 1167}, {0xC0000120, 995}, {0xC00000B5, 121}, {0xC0000240, 1235},
        {0xC0000206, 1784}, {0xC000009A, 1450}, {0xC0000001, 31},  {0xC00000BB, 50},  {0xDEADBEEF, 317},
    };
    for (const auto& [status, expected] : cases) {
        EXPECT_EQ(DI::deviceStatusFromNtStatus(status), expected) << std::hex << status;
    }
}

TEST_F(PublishedKeyboard, BothBackendsListAndOpenTheInterface) {
    const std::string interfaceClass(DeviceIds::DriverGuid::kG9);
    auto linux = std::make_shared<Platform::LinuxDeviceBackend>();
    for (const auto& backend : {m_backend, std::shared_ptr<Platform::DeviceBackend>(linux)}) {
        const auto paths = backend->listInterfaces(interfaceClass);
        ASSERT_EQ(paths, std::vector<std::string>{m_device->path()});
        EXPECT_TRUE(backend->listInterfaces(DeviceIds::DriverGuid::kG8).empty());
        auto handle = backend->open(paths.front());
        ASSERT_TRUE(handle);
        std::vector<uint8_t> mode(4);
        EXPECT_EQ(control(*handle, 0x80892884, {}, mode), DeviceStatus::kSuccess);
        EXPECT_EQ(mode, le32(0));
    }
}

TEST_F(PublishedKeyboard, DriverStatusesArriveAsDeviceStatuses) {
    auto handle = openInterface();
    ASSERT_TRUE(handle);
    std::vector<uint8_t> none;
    EXPECT_EQ(control(*handle, 0x80892008, le32(0), none), DeviceStatus::kInvalidParameter);
    EXPECT_EQ(control(*handle, 0x80892050, {}, none), DeviceStatus::kInvalidFunction);
    std::vector<uint8_t> small(11);
    EXPECT_EQ(control(*handle, 0x80892804, {}, small), DeviceStatus::kInsufficientBuffer);
    ASSERT_EQ(m_device->suspend(), NtStatus::kSuccess);
    std::vector<uint8_t> event(64);
    EXPECT_EQ(control(*handle, 0x80892048, {}, event), DeviceStatus::kBadCommand);
    ASSERT_EQ(m_device->restart(), NtStatus::kSuccess);
}

TEST_F(PublishedKeyboard, AnEndedWaitCancelsTheRequestAtTheDriver) {
    auto handle = openInterface();
    ASSERT_TRUE(handle);
    std::vector<uint8_t> event(64);
    EXPECT_EQ(control(*handle, 0x80892048, {}, event, 50), DeviceStatus::kWaitTimeout);
    Platform::StopEvent abort;
    abort.set();
    event.resize(64);
    EXPECT_EQ(control(*handle, 0x80892048, {}, event, kWaitMs, &abort), DeviceStatus::kCancelled);
    // The driver reads a handle's frames in order: once this answers, both cancels were served.
    std::vector<uint8_t> limit;
    ASSERT_EQ(control(*handle, 0x80892008, le32(5), limit), DeviceStatus::kSuccess);
    // No read is pending any more, so the event is queued and the next read gets it.
    m_device->broadcastTestEvent(7, std::vector<uint8_t>{1}, 5);
    event.resize(64);
    EXPECT_EQ(control(*handle, 0x80892048, {}, event, kWaitMs), DeviceStatus::kSuccess);
    EXPECT_EQ(event.size(), 13u);
}

TEST_F(PublishedKeyboard, QueuedEventReachesTheReaderAndAbortAnswersAPendingRead) {
    auto handle = openInterface();
    ASSERT_TRUE(handle);
    std::vector<uint8_t> none;
    ASSERT_EQ(control(*handle, 0x80892008, le32(5), none), DeviceStatus::kSuccess);
    m_device->broadcastTestEvent(7, std::vector<uint8_t>{1, 2, 3}, 42);
    std::vector<uint8_t> event(64);
    ASSERT_EQ(control(*handle, 0x80892048, {}, event), DeviceStatus::kSuccess);
    ASSERT_EQ(event.size(), 15u);
    EXPECT_EQ(Platform::loadLE64(event.data()), 42u);
    EXPECT_EQ(event[8], 7);

    std::atomic<uint32_t> status{0};
    std::thread reader([&] {
        std::vector<uint8_t> pending(64);
        status = control(*handle, 0x80892048, {}, pending);
    });
    // The abort may reach the driver before the read does; it is sent again until the read ends.
    EXPECT_TRUE(waitUntil([&] {
        control(*handle, 0x80892010, {}, none);
        return status.load() != 0;
    }));
    reader.join();
    EXPECT_EQ(status.load(), 1235u) << "STATUS_REQUEST_ABORTED as the system converts it";
}

// Callers on one handle read their answers themselves, one reading for all: a caller whose read stays pending
// reads the others' answers, and they take over when it leaves.
TEST_F(PublishedKeyboard, ConcurrentCallersOnOneHandleAllGetTheirAnswers) {
    auto handle = openInterface();
    ASSERT_TRUE(handle);
    std::vector<uint8_t> none;
    ASSERT_EQ(control(*handle, 0x80892008, le32(100), none), DeviceStatus::kSuccess);
    std::atomic<uint32_t> eventStatus{0xFFFFFFFF};
    std::thread eventReader([&] {
        std::vector<uint8_t> event(64);
        eventStatus = control(*handle, 0x80892048, {}, event, 20000);
    });
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                std::vector<uint8_t> output(t % 2 == 0 ? 4 : 12);
                const uint32_t code = t % 2 == 0 ? 0x80892884 : 0x80892804;
                if (control(*handle, code, {}, output) == DeviceStatus::kSuccess &&
                    output.size() == (t % 2 == 0 ? 4u : 12u)) {
                    ++answered;
                }
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(answered.load(), 400);
    EXPECT_TRUE(waitUntil([&] {
        m_device->broadcastTestEvent(7, std::vector<uint8_t>{1});
        return eventStatus.load() != 0xFFFFFFFF;
    }));
    eventReader.join();
    EXPECT_EQ(eventStatus.load(), DeviceStatus::kSuccess);
}

TEST_F(PublishedKeyboard, ArrivalsAndRemovalsReachTheListenersAndOpenHandlesSeeTheDeviceGo) {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> seen;
    const uint64_t token = m_backend->addListener([&](const Platform::DeviceInterfaceEvent& event) {
        std::lock_guard lock(mutex);
        seen.emplace_back(event.removed, event.path);
    });
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return !seen.empty();
    })) << "the interface present at the start is announced";
    auto handle = openInterface();
    ASSERT_TRUE(handle);
    auto second = m_host->plug(makeSimulatedKeyboard(ovpdsm2usbBuild(), KeyboardLayout::Keyboard, "SECOND"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return std::find(seen.begin(), seen.end(), std::make_pair(false, second->path())) != seen.end();
    }));
    m_usb->disconnect();
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return std::find(seen.begin(), seen.end(), std::make_pair(true, m_device->path())) != seen.end();
    }));
    std::vector<uint8_t> mode(4);
    EXPECT_EQ(control(*handle, 0x80892884, {}, mode), DeviceStatus::kDeviceNotConnected);
    EXPECT_FALSE(openInterface());
    m_backend->removeListener(token);
}

// A keyboard's USB device whose deconfiguration, the last thing release hardware does before the device object
// goes, waits until the test lets it go on: the removal then stands inside release hardware, holding the object
// lock, and a request routed after it sees no object.
class ReleaseHoldingTarget : public Platform::UsbTarget {
public:
    explicit ReleaseHoldingTarget(std::shared_ptr<SimulatedUsbDevice> device) : m_device(std::move(device)) {}

    bool waitUntilHeld(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_held; });
    }
    void letGo() {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

    std::vector<uint8_t> deviceDescriptor() override { return m_device->deviceDescriptor(); }
    Platform::UsbResult<std::vector<uint8_t>> configurationDescriptor() override {
        return m_device->configurationDescriptor();
    }
    size_t interfaceCount() override { return m_device->interfaceCount(); }
    Platform::UsbResult<size_t> controlTransfer(const Platform::UsbSetupPacket& setup, std::span<uint8_t> data,
                                                int timeoutMs) override {
        return m_device->controlTransfer(setup, data, timeoutMs);
    }
    Platform::UsbResult<size_t> bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int timeoutMs) override {
        return m_device->bulkWrite(endpoint, data, timeoutMs);
    }
    Platform::UsbResult<void> startContinuousReader(uint8_t endpoint, size_t transferLength,
                                                    ReaderCallback callback) override {
        return m_device->startContinuousReader(endpoint, transferLength, std::move(callback));
    }
    void stop() override { m_device->stop(); }
    void start() override { m_device->start(); }
    void deconfigure() override {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_letGo; });
        lock.unlock();
        m_device->deconfigure();
    }
    bool isConnected() override { return m_device->isConnected(); }

private:
    const std::shared_ptr<SimulatedUsbDevice> m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_letGo = false;
};

// The removal held where the device object goes: by then the interface is gone and announced, and a request on the
// open interface handle is answered DEVICE_NOT_CONNECTED at once. A request on an in-process handle reaches the
// framework's own routing, which waits for the release and then finds no object: INVALID_PARAMETER.
TEST_F(PublishedKeyboard, ARemovalEndsTheInterfaceAndItsHandlesBeforeTheDeviceObjectGoes) {
    constexpr uint32_t kGetDeviceMode = 0x80892884;
    constexpr uint32_t kNotAnswered = 0xFFFFFFFF;
    constexpr int kCallerWaitMs = 30000; // longer than any wait below: a caller ends with an answer
    struct Caller {
        const char* handle;
        std::function<uint32_t()> call;
        uint32_t expected;
        bool answeredWhileHeld;
        std::atomic<uint32_t> status;
        std::jthread thread;
    };
    // Declared before the hold, so that when an assertion ends the test early the removal is let go on first, then
    // the callers are joined, then their handles go.
    std::unique_ptr<DeviceHandle> handle;
    std::unique_ptr<HostHandle> inProcess;
    Caller callers[] = {
        {"interface socket",
         [&] {
             std::vector<uint8_t> mode(4);
             return control(*handle, kGetDeviceMode, {}, mode, kCallerWaitMs);
         },
         DeviceStatus::kDeviceNotConnected,
         true,
         {kNotAnswered},
         {}},
        {"in-process",
         [&] { return DI::deviceStatusFromNtStatus(inProcess->ioControl(kGetDeviceMode, {}, 4).status); },
         DeviceStatus::kInvalidParameter,
         false,
         {kNotAnswered},
         {}},
    };
    auto usb = makeSimulatedKeyboard(ovpdsm2usbBuild(), KeyboardLayout::Keyboard, "HELD");
    auto target = std::make_shared<ReleaseHoldingTarget>(usb);
    const struct LetGoAtEnd {
        ReleaseHoldingTarget& target;
        ~LetGoAtEnd() { target.letGo(); }
    } letGoAtEnd{*target};
    auto device = m_host->plug(target);
    ASSERT_TRUE(device);
    const std::string path = device->path();
    std::mutex mutex;
    bool arrived = false;
    bool announced = false;
    const struct Listening {
        Platform::DeviceBackend& backend;
        uint64_t token;
        ~Listening() { backend.removeListener(token); }
    } listening{*m_backend, m_backend->addListener([&](const Platform::DeviceInterfaceEvent& event) {
                    std::lock_guard lock(mutex);
                    if (event.path == path) {
                        (event.removed ? announced : arrived) = true;
                    }
                })};
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return arrived;
    })) << "the interface present at the start is announced: the listener watches from now on";
    handle = m_backend->open(path);
    ASSERT_TRUE(handle);
    inProcess = device->open();
    ASSERT_TRUE(inProcess);
    std::vector<uint8_t> mode(4);
    ASSERT_EQ(control(*handle, kGetDeviceMode, {}, mode), DeviceStatus::kSuccess);

    usb->disconnect();
    m_host->unplugLater(device);
    ASSERT_TRUE(target->waitUntilHeld(10s)) << "the removal reaches release hardware";
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return announced;
    })) << "the removal is announced before the device is released";
    EXPECT_FALSE(m_backend->open(path));
    for (Caller& caller : callers) {
        caller.thread = std::jthread([&caller] { caller.status = caller.call(); });
    }
    for (const Caller& caller : callers) {
        if (caller.answeredWhileHeld) {
            EXPECT_TRUE(waitUntil([&] { return caller.status.load() != kNotAnswered; }))
                << caller.handle << ": answered while the device is being released";
        }
    }
    target->letGo();
    m_host->settle();
    for (Caller& caller : callers) {
        caller.thread.join();
        EXPECT_EQ(caller.status.load(), caller.expected) << caller.handle;
    }
    mode.resize(4);
    EXPECT_EQ(control(*handle, kGetDeviceMode, {}, mode), DeviceStatus::kDeviceNotConnected) << "after the removal";
}

TEST_F(PublishedKeyboard, HostileClientsGetClearErrorsAndTheDriverLives) {
    ScopedDebugCapture capture;
    {
        SCOPED_TRACE("4 GiB output capacity");
        auto connection = connectRaw();
        writeFrame(*connection, DI::makeOpenFrame("", 8));
        uint8_t answer[64] = {};
        ASSERT_TRUE(connection->readFrame(answer, sizeof answer, kWaitMs).ok());
        EXPECT_EQ(Platform::loadLE32(&answer[DI::OpenAnswerFrame::kStatusOffset]), 0u);
        writeFrame(*connection, DI::makeRequestFrame(5, 0x80892048, 0xFFFFFFFF, {}));
        const auto read = connection->readFrame(answer, sizeof answer, kWaitMs);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(Platform::loadLE32(&answer[DI::AnswerFrame::kIdOffset]), 5u);
        EXPECT_EQ(Platform::loadLE32(&answer[DI::AnswerFrame::kStatusOffset]), NtStatus::kInsufficientResources);
    }
    {
        SCOPED_TRACE("cut frame");
        auto connection = connectRaw();
        writeFrame(*connection, DI::makeOpenFrame("", 8));
        const uint8_t cut[] = {100, 0, 0, 0, uint8_t(DI::FrameKind::Request), 1, 2}; // promises 100 bytes
        ASSERT_TRUE(connection->writeUnframed(cut, sizeof cut, kWaitMs).ok());
        connection->close();
    }
    {
        SCOPED_TRACE("malformed frames end their connection, never the driver");
        const std::vector<std::vector<uint8_t>> frames = {
            {},                                        // empty frame
            {uint8_t(DI::FrameKind::Answer), 1, 2, 3}, // a kind clients never send
            {uint8_t(DI::FrameKind::Request), 1, 2},   // request header cut
            {uint8_t(DI::FrameKind::Cancel), 1, 2, 3}, // cancel cut
        };
        for (const auto& frame : frames) {
            auto connection = connectRaw();
            writeFrame(*connection, DI::makeOpenFrame("", 8));
            uint8_t answer[64] = {};
            ASSERT_TRUE(connection->readFrame(answer, sizeof answer, kWaitMs).ok());
            writeFrame(*connection, frame);
            EXPECT_EQ(connection->readFrame(answer, sizeof answer, kWaitMs).status, Platform::PipeStatus::Closed);
        }
        // A first frame that is no open frame, and an open frame with a bad pointer width.
        for (const auto& first : {DI::makeRequestFrame(1, 0x80892804, 12, {}), DI::makeOpenFrame("", 3)}) {
            auto connection = connectRaw();
            writeFrame(*connection, first);
            uint8_t answer[64] = {};
            EXPECT_EQ(connection->readFrame(answer, sizeof answer, kWaitMs).status, Platform::PipeStatus::Closed);
        }
    }
    {
        SCOPED_TRACE("a request naming descriptors it did not pass");
        auto connection = connectRaw();
        writeFrame(*connection, DI::makeOpenFrame("", 8));
        uint8_t answer[64] = {};
        ASSERT_TRUE(connection->readFrame(answer, sizeof answer, kWaitMs).ok());
        const Platform::OwnedDescriptor event = Platform::createEventDescriptor();
        const int passed[] = {event.get()};
        const auto frame = DI::makeRequestFrame(1, 0x80872400, 0, std::vector<uint8_t>(16), 2);
        ASSERT_TRUE(connection->writeFrame(frame.data(), frame.size(), passed, kWaitMs).ok());
        EXPECT_EQ(connection->readFrame(answer, sizeof answer, kWaitMs).status, Platform::PipeStatus::Closed);
    }
    {
        SCOPED_TRACE("oversized frame");
        auto connection = connectRaw();
        writeFrame(*connection, DI::makeOpenFrame("", 8));
        uint8_t answer[64] = {};
        ASSERT_TRUE(connection->readFrame(answer, sizeof answer, kWaitMs).ok());
        std::vector<uint8_t> huge(DI::kMaxRequestFrame + 1, 0);
        huge[0] = uint8_t(DI::FrameKind::Request);
        connection->writeFrame(huge.data(), huge.size(), kWaitMs); // the driver may hang up while it is written
        EXPECT_EQ(connection->readFrame(answer, sizeof answer, kWaitMs).status, Platform::PipeStatus::Closed);
    }
    {
        SCOPED_TRACE("disconnect with reads pending");
        auto connection = connectRaw();
        writeFrame(*connection, DI::makeOpenFrame("", 8));
        uint8_t answer[64] = {};
        ASSERT_TRUE(connection->readFrame(answer, sizeof answer, kWaitMs).ok());
        for (uint32_t id = 1; id <= 4; ++id) {
            writeFrame(*connection, DI::makeRequestFrame(id, 0x80892048, 64, {}));
        }
        ASSERT_TRUE(waitUntil([&] { return m_device->keyboard()->openHandleCount() >= 1; }));
        connection->close();
        ASSERT_TRUE(waitUntil([&] { return m_device->keyboard()->openHandleCount() == 0; }))
            << "the handle's cleanup ran";
        m_device->broadcastTestEvent(7, std::vector<uint8_t>{1}); // no handle: nothing to complete
    }
    expectDriverAlive();
}

// The connections come faster than the host takes them: its queue fills with connections their client already
// closed, and each further connect waits for room.
TEST_F(PublishedKeyboard, RandomFramesNeverEndTheDriver) {
    std::mt19937 random(84);
    for (int round = 0; round < 200; ++round) {
        auto connection = connectRaw();
        ASSERT_TRUE(connection->isOpen()) << "round " << round;
        // A connection past the process's cap (the closed ones count until their threads saw the hang-up, late on a
        // loaded machine) is answered and closed by the host: its writes fail, and the round goes on to the next.
        if (round % 2 == 0) {
            const std::vector<uint8_t> open = DI::makeOpenFrame("", 8);
            if (!connection->writeFrame(open.data(), open.size(), kWaitMs).ok()) {
                continue;
            }
        }
        for (int i = 0; i < 5; ++i) {
            std::vector<uint8_t> frame(random() % 40);
            for (uint8_t& byte : frame) {
                byte = uint8_t(random());
            }
            if (!frame.empty() && random() % 2 == 0) {
                frame[0] = uint8_t(1 + random() % 5);
            }
            if (!connection->writeFrame(frame.data(), frame.size(), kWaitMs).ok()) {
                break;
            }
        }
    }
    // The host takes queued connections in order: once it answered this one, it took all of the above, and the
    // device layer's own connect (which waits for room a shorter time) finds the queue empty.
    auto last = connectRaw();
    writeFrame(*last, DI::makeOpenFrame("", 8));
    uint8_t answer[64] = {};
    ASSERT_TRUE(last->readFrame(answer, sizeof answer, kConnectWaitMs).ok());
    // The closed connections count against the process's cap until their threads have seen the hang-up; on a
    // loaded machine that comes after the answer above, and an open made before it would be refused.
    ASSERT_TRUE(waitUntil([&] { return m_device->connectionCount() <= 1; })) << "the closed connections ended";
    expectDriverAlive();
}

// A streaming client over the socket: its two eventfds and its sealed memfd travel with its requests, named in the
// input by index; the driver signals the client's own event and writes into the client's own buffer.
TEST_F(PublishedKeyboard, StreamingClientPassesItsEventsAndBufferWithTheRequests) {
    auto handle = openInterface();
    ASSERT_TRUE(handle);
    const Platform::OwnedDescriptor notification = Platform::createEventDescriptor();
    const Platform::OwnedDescriptor data = Platform::createEventDescriptor();
    const Platform::OwnedDescriptor buffer = Platform::createSharedMemory("client", 40);
    ASSERT_TRUE(notification.isValid() && data.isValid() && buffer.isValid());
    const auto call = [&](uint32_t code, const std::vector<uint8_t>& input, std::vector<int> descriptors) {
        std::vector<uint8_t> output(64);
        uint32_t returned = 0;
        return handle->ioControlWithDescriptors(code, input, descriptors, output, returned, kWaitMs, nullptr);
    };
    const std::vector<uint8_t> eventIndexes = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(call(StreamCode::kRegisterClient, eventIndexes, {}), DeviceStatus::kInvalidHandle) << "none passed";
    EXPECT_EQ(call(StreamCode::kRegisterClient, eventIndexes, {notification.get(), -1}), DeviceStatus::kInvalidHandle)
        << "one not open";
    ASSERT_EQ(call(StreamCode::kRegisterClient, eventIndexes, {notification.get(), data.get()}),
              DeviceStatus::kSuccess);
    EXPECT_EQ(m_device->keyboard()->registeredClients(), 1u);

    // The keyboards have no channels: the buffer is its 40-byte header, which the client fills in first.
    Platform::SharedMapping mapping;
    ASSERT_EQ(mapping.map(buffer.get(), 40), Platform::SharedMapping::Result::Mapped);
    Platform::storeLE32(&mapping.bytes()[0], 40);
    Platform::storeLE32(&mapping.bytes()[4], 128);
    std::vector<uint8_t> lockInput = {40, 0, 0, 0};
    lockInput.resize(12, 0); // descriptor 0
    EXPECT_EQ(call(StreamCode::kLockBuffer, lockInput, {buffer.get()}), DeviceStatus::kSuccess);
    EXPECT_EQ(m_device->keyboard()->activeClients(), 1u);
    EXPECT_EQ(Platform::loadLE32(&mapping.bytes()[32]), 1u) << "the driver's input period counter, in our buffer";
    EXPECT_EQ(call(StreamCode::kUnlockBuffer, {}, {}), DeviceStatus::kSuccess);
    EXPECT_EQ(call(StreamCode::kSetBufferSettings, {5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {}), DeviceStatus::kSuccess);
    EXPECT_GT(Platform::takeEventCount(notification.get()), 0u) << "the notification reached the client's event";
    handle.reset();
    EXPECT_TRUE(waitUntil([&] { return m_device->keyboard()->registeredClients() == 0; }))
        << "the connection's end unregisters the client";
    expectDriverAlive();
}

TEST_F(PublishedKeyboard, OpenWithATrailingNameIsRefused) {
    uint32_t status = 0;
    EXPECT_FALSE(
        Platform::DriverInterfaceHandle::open(*Platform::pipeSocketPath(m_folder, m_device->path()), "x", &status));
    EXPECT_EQ(status, NtStatus::kInvalidDeviceRequest);
}

} // namespace
} // namespace OV::Drivers::Testing

/*
 * Checks the driver framework from its small parts up to whole devices: status names, counted
 * strings, inline events, debug levels, driver entry and the failure paths of device start-up. The
 * later tests build a DriverHost for one driver build, plug a simulated keyboard into it and can
 * name a framework call that is to fail with a chosen status. They then compare the status handed
 * back, what is left in the host and the debug text caught by ScopedDebugCapture. Driver instance,
 * pool type and debug level are reached through free functions, so the order of steps inside a
 * test matters.
 */
#include "OV/TestSupport/DriverTestSupport.h"

#include "OV/Drivers/NtStatus.h"
#include "OV/Drivers/StringBase.h"

namespace OV::Drivers::Testing {
namespace {

TEST(StatusName, NamesTheKnownStatusesAndAnUnknownOneAsQuestionMark) {
    EXPECT_STREQ(statusName(NtStatus::kTimeout), "TIMEOUT");
    EXPECT_STREQ(statusName(NtStatus::kCancelled), "CANCELLED");
    EXPECT_STREQ(statusName(NtStatus::kRequestAborted), "REQUEST_ABORTED");
    EXPECT_STREQ(statusName(0xC0000079), "INVALID_SECURITY_DESCR");
    // A status can have a constant in NtStatus and still print as a question mark: the constants
    // and the name table are separate lists.
    EXPECT_STREQ(statusName(NtStatus::kInvalidDeviceState), "?") << "not in the table";
    EXPECT_STREQ(statusName(0x12345678), "?");
}

TEST(StringBase, AppendKeepsTheOldTextWhenOutOfMemoryAndCloneLeavesItEmpty) {
    ScopedDebugCapture capture;
    const std::u16string abc = u"abc";
    StringBase<unsigned short> text;
    text.clone(reinterpret_cast<const unsigned short*>(abc.data()), abc.size());
    text.append(reinterpret_cast<const unsigned short*>(abc.data()), 2);
    EXPECT_EQ(text.text(), u"abcab");
    // Both lengths count bytes while clone and append count 16-bit units. Three units cloned plus
    // two appended make 5 x 2 = 10 bytes, and the buffer has room for one unit more, hence 12.
    EXPECT_EQ(text.length(), 10);
    EXPECT_EQ(text.maximumLength(), 12);
    {
        ScopedPoolFailure failing;
        // Three more units would need 16 bytes and the buffer holds 12, so append has to allocate
        // and meets the failure. The 9 in its message is 5 old units plus 3 new ones plus 1.
        text.append(reinterpret_cast<const unsigned short*>(abc.data()), 3);
        EXPECT_EQ(text.text(), u"abcab");
        EXPECT_TRUE(capture.contains(
            "StringBase<unsigned short>::append: Out of memory in StringBase::append (0x00000009 bytes)!"));
        text.clone(reinterpret_cast<const unsigned short*>(abc.data()), 3);
        // Unlike append, a failed clone does not keep the former text, so a caller has to check
        // the count afterwards.
        EXPECT_EQ(text.count(), 0u);
        EXPECT_TRUE(capture.contains(
            "StringBase<unsigned short>::clone: Out of memory in StringBase::clone (0x00000004 bytes)!"));
    }
    StringBase<unsigned short> a;
    StringBase<unsigned short> b;
    StringBase<unsigned short> joined;
    a.clone(reinterpret_cast<const unsigned short*>(abc.data()), 1);
    // Starts at the second character, so b holds "bc" and the join with a gives "abc". The target
    // is the first argument of concat.
    b.clone(reinterpret_cast<const unsigned short*>(abc.data()) + 1, 2);
    StringBase<unsigned short>::concat(joined, a, b);
    EXPECT_EQ(joined.text(), u"abc");
}

TEST(ICEvent, CloneHoldsThePayloadInlineAndFailsAloneWhenOutOfMemory) {
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const ICEvent event(7, 1234, payload);
    ICEvent* copy = event.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->storage, 'E');
    EXPECT_EQ(copy->kind, 7);
    EXPECT_EQ(copy->value, 1234u);
    EXPECT_EQ(std::vector<uint8_t>(copy->payloadBytes().begin(), copy->payloadBytes().end()), payload);
    // The copy is taken from the pool, as the failing clone below shows, so it goes back through
    // ICEvent::free and not through delete.
    ICEvent::free(copy);

    ScopedDebugCapture capture;
    ScopedPoolFailure failing;
    EXPECT_EQ(event.clone(), nullptr);
    EXPECT_TRUE(capture.contains("ICEvent::clone: out of memory!"));
}

TEST(DebugPrint, MessagesNeedLevelOneAndFrequentOnesLevelThree) {
    ScopedDebugCapture quiet(0);
    driverPrint("quiet %d\n", 1);
    EXPECT_TRUE(quiet.lines().empty());
    setDebugLevel(1);
    driverPrint("loud %d\n", 1);
    driverPrintFrequent("frequent\n");
    // The frequent message printed at level 1 is missing here; only the ordinary one passed.
    EXPECT_EQ(quiet.lines(), std::vector<std::string>{"loud 1\n"});
    setDebugLevel(3);
    driverPrintFrequent("frequent\n");
    // One line from level 1 and the frequent one from level 3, both in the same capture.
    EXPECT_EQ(quiet.lines().size(), 2u);
}

// A device class without interface GUID: no queue, no interface, still a latency check.
class PlainDevice : public Device {};
// Gives the framework a PlainDevice for each device added, or null once m_fail is set, which lets
// the test reach the allocation failure in addDevice without making the pool fail.
class PlainDriver : public Driver {
public:
    std::unique_ptr<Device> createDevice() override { return m_fail ? nullptr : std::make_unique<PlainDevice>(); }
    bool m_fail = false;
};

TEST(DriverEntry, AddDeviceWithoutInitFailsAndCreatesNothingAndUnloadClearsTheInstance) {
    DriverObject object;
    PlainDriver* driver = nullptr;
    ASSERT_EQ(DriverEntry(
                  object, "key",
                  [&] {
                      auto made = std::make_unique<PlainDriver>();
                      // Kept before ownership moves into DriverEntry. The pointer does not own the
                      // driver, and the test follows it only before unloadDriver.
                      driver = made.get();
                      return made;
                  },
                  true),
              NtStatus::kSuccess);
    EXPECT_EQ(driverInstance(), driver);
    // The last argument of DriverEntry was true, and both the pool type and the MDL flag show it;
    // the second entry below passes false.
    EXPECT_EQ(poolType(), kNonPagedPoolNx);
    EXPECT_EQ(mdlNoExecuteFlag(), kMdlMappingNoExecute);
    EXPECT_EQ(object.driver->deviceAdd(*object.driver, nullptr), NtStatus::kInvalidParameter);

    DeviceInit init;
    ASSERT_EQ(object.driver->deviceAdd(*object.driver, &init), NtStatus::kSuccess);
    ASSERT_TRUE(init.createdDevice);
    EXPECT_EQ(init.createdDevice->defaultQueue(), nullptr);
    EXPECT_TRUE(init.createdDevice->interfaceGuid().empty());
    EXPECT_TRUE(init.createdDevice->pnpCapabilities().surpriseRemovalOK);
    EXPECT_EQ(init.createdDevice->pnpCapabilities().address, 0xFFFFFFFFu);

    ScopedDebugCapture capture;
    // Takes effect at the next deviceAdd, because createDevice reads the flag on each call. The
    // device added above stays as it is.
    driver->m_fail = true;
    DeviceInit second;
    EXPECT_EQ(object.driver->deviceAdd(*object.driver, &second), NtStatus::kInsufficientResources);
    EXPECT_TRUE(capture.contains("Driver::addDevice: Allocation of Device failed!"));

    // The instance is one per process, so the first driver has to unload before DriverEntry runs
    // again.
    unloadDriver(object);
    EXPECT_EQ(driverInstance(), nullptr);
    DriverObject none;
    // A factory that returns an empty pointer stands for a failed allocation: entry reports it as
    // a status and does not go on with a null driver.
    EXPECT_EQ(DriverEntry(
                  none, "key", [] { return std::unique_ptr<Driver>(); }, false),
              NtStatus::kInsufficientResources);
    EXPECT_TRUE(capture.contains("DriverEntry: Allocation of DriverObject failed!"));
    EXPECT_EQ(poolType(), kNonPagedPool);
}

// One framework call to fail and the text it must leave in the debug output. The name becomes the
// suffix of the generated test, so GoogleTest needs it to be unique and made of letters, digits
// and underscores.
struct InitFailureCase {
    const char* name;
    FrameworkCall call;
    const char* message;
};

class InitFailure : public ::testing::TestWithParam<InitFailureCase> {};

TEST_P(InitFailure, PrintsTheCallAndTheStatusAndAddsNoDevice) {
    ScopedDebugCapture capture;
    DriverHost host(ovpdsm2usbBuild());
    // Starts as success, so the check below can pass only if plug wrote the failure into it.
    NTSTATUS status = NtStatus::kSuccess;
    // The last argument pairs a framework call with the status it returns instead of doing its
    // work.
    auto device = host.plug(makeSimulatedKeyboard(ovpdsm2usbBuild()), &status,
                            {{GetParam().call, NtStatus::kInsufficientResources}});
    EXPECT_FALSE(device);
    EXPECT_EQ(status, NtStatus::kInsufficientResources);
    EXPECT_TRUE(capture.contains(GetParam().message)) << ::testing::PrintToString(capture.lines());
    // A start that fails part way must leave no half-made device in the host's list.
    EXPECT_TRUE(host.devices().empty());
}

// Each row injects the same status, so the texts differ in the call and in the layer that reports
// it: Device::init for the first three, then ICDevice::init, DPCLatencyCheck::init and
// USBDevice::prepareHardware. The wording is compared to the letter, so changing a message in the
// driver means changing its row.
INSTANTIATE_TEST_SUITE_P(
    Calls, InitFailure,
    ::testing::Values(
        InitFailureCase{"DeviceCreate", FrameworkCall::DeviceCreate,
                        "Device::init: DeviceCreate() failed with status C000009A (INSUFFICIENT_RESOURCES)!"},
        InitFailureCase{"IoQueueCreate", FrameworkCall::IoQueueCreate,
                        "Device::init: IoQueueCreate() failed with status C000009A (INSUFFICIENT_RESOURCES)!"},
        InitFailureCase{"CreateDeviceInterface", FrameworkCall::CreateDeviceInterface,
                        "Device::init: CreateDeviceInterface() failed with status C000009A (INSUFFICIENT_RESOURCES)!"},
        InitFailureCase{"SpinLockCreate", FrameworkCall::SpinLockCreate,
                        "ICDevice::init: WdfSpinLockCreate() failed with status C000009A (INSUFFICIENT_RESOURCES)!"},
        InitFailureCase{"TimerCreate", FrameworkCall::TimerCreate,
                        "DPCLatencyCheck::init: WdfTimerCreate() failed with status status C000009A "
                        "(INSUFFICIENT_RESOURCES)!"},
        InitFailureCase{"UsbTargetDeviceCreate", FrameworkCall::UsbTargetDeviceCreate,
                        "USBDevice::prepareHardware: WdfUsbTargetDeviceCreate() failed with status C000009A "
                        "(INSUFFICIENT_RESOURCES)!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardFixture, StaticChildCarriesItsIdsAndQueryInterfaceAndEachFailingStepIsPrinted) {
    plug(ovpdsm2usbBuild());
    std::shared_ptr<ChildDevice> child;
    ASSERT_EQ(m_device->keyboard()->createChildDevice("OVUSB_ENUM", "OVPDSM2_MIDI", "Plenara Dirix MK2",
                                                      "Plenara Dirix MK2 MIDI", "SIM0001", child),
              NtStatus::kSuccess);
    // The first two arguments are joined by a backslash, and the result serves as device ID, as
    // the one hardware ID and as compatible ID.
    EXPECT_EQ(child->deviceId, "OVUSB_ENUM\\OVPDSM2_MIDI");
    EXPECT_EQ(child->hardwareIds, std::vector<std::string>{"OVUSB_ENUM\\OVPDSM2_MIDI"});
    EXPECT_EQ(child->compatibleIds, child->hardwareIds);
    EXPECT_EQ(child->deviceType, 0x2Au);
    EXPECT_EQ(child->locale, 1033u);
    EXPECT_EQ(m_device->framework()->staticChildren().size(), 2u) << "the keyboard's MIDI child, then this one";
    int token = 0;
    ASSERT_EQ(
        m_device->keyboard()->registerInterface(*child, &token, 40, 0x0202, "{00000000-0000-0000-0000-000000000001}"),
        NtStatus::kSuccess);
    ASSERT_EQ(child->queryInterfaces.size(), 1u);
    EXPECT_EQ(child->queryInterfaces[0].version, 0x0202);
    // Called by hand so that the first host is gone before the next one is made. GoogleTest calls
    // it again at the end, so it has to bear a second run.
    TearDown();

    // The keyboard's own MIDI child fails the same way, and with it prepare hardware.
    ScopedDebugCapture capture;
    m_host = std::make_unique<DriverHost>(ovpdsm2usbBuild());
    NTSTATUS status = NtStatus::kSuccess;
    m_device = m_host->plug(makeSimulatedKeyboard(ovpdsm2usbBuild()), &status,
                            {{FrameworkCall::FdoAddStaticChild, NtStatus::kInsufficientResources}});
    EXPECT_FALSE(m_device);
    EXPECT_EQ(status, NtStatus::kInsufficientResources);
    EXPECT_TRUE(
        capture.contains("Device::createChildDevice: FdoAddStaticChild(hChildDevice) failed with status C000009A "
                         "(INSUFFICIENT_RESOURCES)!"));
    EXPECT_TRUE(capture.contains("AudioMidiDeviceClientImpl::connectToAudioMIDIDevice: createChildDevice() failed with "
                                 "status C000009A (INSUFFICIENT_RESOURCES)!"));
    m_host.reset(); // one driver per process: the old one unloads first
    m_host = std::make_unique<DriverHost>(ovpdsm2usbBuild());
    // Here the child is created and the step after it fails. The capture from above still runs, so
    // it holds the messages of both attempts.
    EXPECT_FALSE(m_host->plug(makeSimulatedKeyboard(ovpdsm2usbBuild()), &status,
                              {{FrameworkCall::AddQueryInterface, NtStatus::kInsufficientResources}}));
    EXPECT_TRUE(capture.contains("AudioMidiDeviceClientImpl::connectToAudioMIDIDevice: registerInterface() failed with "
                                 "status C000009A (INSUFFICIENT_RESOURCES)!"));
}

TEST_F(KeyboardFixture, AfterReleaseHardwareEveryCallbackFindsNoObject) {
    plug(ovpdsm2usbBuild());
    // Taken before the unplug, so that the callbacks can still be called on the framework device
    // once its context is gone.
    auto framework = m_device->framework();
    m_host->unplug(m_device);
    EXPECT_EQ(framework->context(), nullptr);
    // Each callback looks up the context first, finds null and answers with a status instead of
    // touching a released object.
    EXPECT_EQ(Routing::d0Entry(*framework, PowerState::D3), NtStatus::kInvalidParameter);
    EXPECT_EQ(Routing::prepareHardware(*framework), NtStatus::kInvalidParameter);
    EXPECT_EQ(Routing::selfManagedIoRestart(*framework), NtStatus::kInvalidParameter);
    EXPECT_EQ(call(0x80892884, {}, 4).status, NtStatus::kInvalidParameter);
    NTSTATUS status = NtStatus::kSuccess;
    EXPECT_FALSE(m_device->open({}, 8, &status));
    EXPECT_EQ(status, NtStatus::kInvalidParameter);
    m_handle->close(); // cleanup and close do nothing
}

} // namespace
} // namespace OV::Drivers::Testing

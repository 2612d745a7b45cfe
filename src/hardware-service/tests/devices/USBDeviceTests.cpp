#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/DeviceText.h"
#include "devices/FX2Device.h"
#include "devices/OVUCDevice.h"
#include "devices/USBDevice.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;

class USBDeviceTest : public SimulatedBusFixture {};

// ---------------------------------------------------------------------------------------------------------------
// deviceIoControl: time-outs, abort and the status of the MIDI code

struct TimeoutCase {
    std::string name;
    uint32_t timeoutMs;
    int answerAfterMs; // the driver answers after this long (-1: never)
    int abortAfterMs;  // the abort event is set after this long (-1: never)
    uint32_t expected;
    int minimumMs;
    int maximumMs;
};

void PrintTo(const TimeoutCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceIoControlTimeoutTest : public SimulatedBusFixture, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(DeviceIoControlTimeoutTest, WaitsAsTold) {
    const TimeoutCase& c = GetParam();
    auto device = plug(driverDevice(Platform::SimulatedEventFormat::None));
    device->setRequestHandler([](const SimulatedRequest& request) {
        return request.code == 0x80891000 ? Decision::hold() : Decision::passOn();
    });
    OVUCDevice opened;
    ASSERT_TRUE(opened.open(device->description().path));

    std::atomic<bool> done{false};
    Platform::StopEvent abort;
    std::thread driver([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!done.load()) {
            if (c.answerAfterMs >= 0 && elapsedMs(start) >= c.answerAfterMs) {
                for (const uint32_t id : device->heldRequests()) {
                    const uint8_t answer[2] = {1, 2};
                    device->answerHeld(id, DeviceStatus::kSuccess, answer);
                }
            }
            if (c.abortAfterMs >= 0 && elapsedMs(start) >= c.abortAfterMs) {
                abort.set();
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    uint8_t out[2] = {};
    uint32_t returned = 0;
    const auto start = std::chrono::steady_clock::now();
    const uint32_t status = opened.deviceIoControl(0x80891000, nullptr, 0, out, sizeof out, &returned, c.timeoutMs,
                                                   c.abortAfterMs >= 0 ? &abort : nullptr);
    const int64_t took = elapsedMs(start);
    done.store(true);
    driver.join();
    EXPECT_EQ(status, c.expected);
    EXPECT_GE(took, c.minimumMs);
    EXPECT_LE(took, c.maximumMs);
    EXPECT_TRUE(device->heldRequests().empty()) << "what did not finish is cancelled";
}

INSTANTIATE_TEST_SUITE_P(
    Timeouts, DeviceIoControlTimeoutTest,
    ::testing::Values(TimeoutCase{"ZeroMeans500", 0, -1, -1, DeviceStatus::kWaitTimeout, 480, 2000},
                      TimeoutCase{"Given100", 100, -1, -1, DeviceStatus::kWaitTimeout, 90, 1000},
                      TimeoutCase{"InfiniteWaitsForTheAnswer", kInfiniteTimeout, 800, -1, DeviceStatus::kSuccess, 780,
                                  3000},
                      TimeoutCase{"InfiniteEndsOnAbort", kInfiniteTimeout, -1, 100, DeviceStatus::kCancelled, 90, 2000},
                      TimeoutCase{"AnswerBeforeTimeout", 0, 50, -1, DeviceStatus::kSuccess, 40, 450}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return info.param.name; });

struct StatusCase {
    std::string name;
    uint32_t code;
    uint32_t driverStatus;
    uint32_t expected;
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceIoControlStatusTest : public SimulatedBusFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(DeviceIoControlStatusTest, GeneralFailureOfTheMidiCodeCountsAsSuccess) {
    const StatusCase& c = GetParam();
    auto device = plug(driverDevice(Platform::SimulatedEventFormat::None));
    device->setRequestHandler(answerCode(c.code, c.driverStatus));
    OVUCDevice opened;
    ASSERT_TRUE(opened.open(device->description().path));
    EXPECT_EQ(opened.deviceIoControl(c.code, nullptr, 0, nullptr, 0, nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, DeviceIoControlStatusTest,
    ::testing::Values(
        StatusCase{"MidiOut31", DriverCode::kMidiOut, DeviceStatus::kGenFailure, DeviceStatus::kSuccess},
        StatusCase{"MidiOutSecond31", DriverCode::kMidiOutSecond, DeviceStatus::kGenFailure, DeviceStatus::kGenFailure},
        StatusCase{"Vendor31", DriverCode::kVendorCommand, DeviceStatus::kGenFailure, DeviceStatus::kGenFailure},
        StatusCase{"MidiOutOtherError", DriverCode::kMidiOut, DeviceStatus::kBadCommand, DeviceStatus::kBadCommand}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST_F(USBDeviceTest, DriverThatNeverAnswersTimesOutThenTheNextRequestSucceedsAndTheTimeoutIsTraced) {
    const std::string log = ::testing::TempDir() + "/usbdevice-trace-" + std::to_string(::getpid()) + ".log";
    auto& trace = SERVER::TraceSettings::instance();
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, SERVER::TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    trace.addTraceCategory("USBDevice");

    auto device = plug(driverDevice(Platform::SimulatedEventFormat::None));
    std::atomic<bool> hang{true};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        return request.code == DriverCode::kMidiOut && hang.load() ? Decision::hold() : Decision::passOn();
    });
    FX2Device fx2;
    ASSERT_TRUE(fx2.open(device->description().path));
    const uint8_t midi[5] = {0, 3, 0x90, 60, 100};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fx2.sendMIDI(MIDI::kFirstPort, USBMidiBuffer(midi)));
    EXPECT_GE(elapsedMs(start), 490);
    // The driver's late answer is dropped by its id; the next request is answered normally.
    hang.store(false);
    for (const uint32_t id : device->heldRequests()) {
        device->answerHeld(id, DeviceStatus::kSuccess, {});
    }
    EXPECT_TRUE(fx2.sendMIDI(MIDI::kFirstPort, USBMidiBuffer(midi)));

    trace.closeLogFile();
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("USBDevice: deviceIoControl timed out after 500 ms)\n"), std::string::npos) << text.str();
    std::filesystem::remove(log);
}

// ---------------------------------------------------------------------------------------------------------------
// Identity

TEST_F(USBDeviceTest, OpenReadsTheDescriptorAndItsStrings) {
    auto device = plug(driverDevice(Platform::SimulatedEventFormat::None, "SN-42"));
    OVUCDevice opened;
    ASSERT_TRUE(opened.open(device->description().path));
    EXPECT_TRUE(opened.isOpened());
    EXPECT_EQ(opened.path(), device->description().path);
    EXPECT_EQ(opened.info().vendorId, DeviceIds::kVendorId);
    EXPECT_EQ(opened.info().productId, DeviceIds::Product::kBrakkaMK1);
    EXPECT_EQ(opened.info().revision, 0x0200);
    EXPECT_EQ(opened.info().manufacturer, "Orvanta");
    EXPECT_EQ(opened.info().product, "Brakka MK1");
    EXPECT_EQ(opened.info().serialNumber, "SN-42");
    opened.close();
    EXPECT_FALSE(opened.isOpened());
    EXPECT_TRUE(opened.path().empty());
    opened.close(); // closing a closed device does nothing
}

// The string descriptors are asked for in the process's language: Devicehost's 0x0409, the agent's 0. A device
// with strings in 0x0409 only then opens with empty texts.
TEST_F(USBDeviceTest, StringsAreAskedForInTheProcesssLanguage) {
    SimulatedDeviceDescription d = driverDevice(Platform::SimulatedEventFormat::None, "SN-42");
    d.stringLanguages = {0x0409};
    auto device = plug(d);
    std::vector<uint16_t> asked;
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kGetDescriptor && request.input.size() >= 8 && request.input[4] == 3) {
            asked.push_back(Platform::loadLE16(&request.input[6]));
        }
        return Decision::passOn();
    });
    const uint16_t previous = stringDescriptorLanguage();
    EXPECT_EQ(previous, 0x0409);
    for (const uint16_t language : {uint16_t(0x0409), uint16_t(0)}) {
        setStringDescriptorLanguage(language);
        asked.clear();
        OVUCDevice opened;
        ASSERT_TRUE(opened.open(device->description().path));
        EXPECT_EQ(asked, std::vector<uint16_t>(3, language));
        EXPECT_EQ(opened.info().serialNumber, language == 0 ? "" : "SN-42");
        EXPECT_EQ(opened.info().manufacturer, language == 0 ? "" : "Orvanta");
    }
    setStringDescriptorLanguage(previous);
}

TEST_F(USBDeviceTest, ShortDeviceDescriptorFailsTheIdentityExceptForAGenericDeviceWhichTakesThePath) {
    SimulatedDeviceDescription d = driverDevice(Platform::SimulatedEventFormat::None);
    d.path = "sim\\usb#vid_abcd&pid_1234&rev_0042#x";
    auto device = plug(d);
    device->setRequestHandler(answerCode(DriverCode::kGetDescriptor, 0, std::vector<uint8_t>(17, 0x11)));

    OVUCDevice classDevice;
    EXPECT_FALSE(classDevice.open(d.path));
    EXPECT_FALSE(classDevice.isOpened());

    USBDevice generic;
    ASSERT_TRUE(generic.open(d.path));
    EXPECT_EQ(generic.info().vendorId, 0xABCD);
    EXPECT_EQ(generic.info().productId, 0x1234);
    EXPECT_EQ(generic.info().revision, 0x0042);
}

// String descriptors as the driver returns them: length byte, type 3, UTF-16 units.
std::vector<uint8_t> stringDescriptor(uint8_t lengthByte, size_t units, uint16_t unit = 'A') {
    std::vector<uint8_t> bytes(2 + 2 * units, 0);
    bytes[0] = lengthByte;
    bytes[1] = 3;
    for (size_t i = 0; i < units; ++i) {
        Platform::storeLE16(&bytes[2 + 2 * i], unit);
    }
    return bytes;
}

struct StringCase {
    std::string name;
    std::vector<uint8_t> reply;
    bool ok;
    std::string text;
};

void PrintTo(const StringCase& c, std::ostream* out) {
    *out << c.name;
}

class StringDescriptorTest : public SimulatedBusFixture, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringDescriptorTest, Reads) {
    const StringCase& c = GetParam();
    auto device = plug(driverDevice(Platform::SimulatedEventFormat::None));
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kGetDescriptor && request.input[4] == 3) {
            return Decision::answer(0, c.reply);
        }
        return Decision::passOn();
    });
    auto handle = m_bus->open(device->description().path);
    std::string text = "old";
    EXPECT_EQ(readStringDescriptor(handle.get(), 2, text), c.ok);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, StringDescriptorTest,
    ::testing::Values(StringCase{"LengthTwoIsEmpty", stringDescriptor(2, 4), true, ""},
                      StringCase{"Length200Gives99Characters", stringDescriptor(200, 126), true, std::string(99, 'A')},
                      StringCase{"LengthBelowTwoIsEmpty", stringDescriptor(1, 4), true, ""},
                      StringCase{"EndsAtNul", {10, 3, 'a', 0, 'b', 0, 0, 0, 'c', 0}, true, "ab"},
                      StringCase{"ThreeBytesFail", {4, 3, 'a'}, false, ""},
                      StringCase{"UnpairedSurrogateSkipped", {8, 3, 'a', 0, 0x00, 0xD8, 'b', 0}, true, "ab"},
                      StringCase{"NonAsciiToUtf8", {4, 3, 0xFC, 0x00}, true, "\xC3\xBC"}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return info.param.name; });

TEST_F(USBDeviceTest, StringIndexZeroGivesAnEmptyTextWithoutARequest) {
    SimulatedDeviceDescription d = driverDevice(Platform::SimulatedEventFormat::None);
    d.manufacturer.clear(); // the descriptor's manufacturer index is then 0
    auto device = plug(d);
    std::atomic<int> stringRequests{0};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kGetDescriptor && request.input[4] == 3) {
            ++stringRequests;
        }
        return Decision::passOn();
    });
    auto handle = m_bus->open(d.path.empty() ? device->description().path : d.path);
    USBDeviceInfo info;
    info.manufacturer = "stale";
    ASSERT_TRUE(readDeviceDescriptor(handle.get(), info, true));
    EXPECT_EQ(info.manufacturer, "");
    EXPECT_EQ(info.product, "Brakka MK1");
    EXPECT_EQ(stringRequests.load(), 2) << "product and serial number only";
}

TEST_F(USBDeviceTest, DriverVersionSpillsAndIsCachedOnceNonZero) {
    SimulatedDeviceDescription d = driverDevice(Platform::SimulatedEventFormat::None);
    d.driverMajor = 2;
    d.driverMinor = 2;
    d.driverPatch = 0x1FF; // above 255: spills into the minor byte
    auto device = plug(d);
    std::atomic<int> asked{0};
    std::atomic<bool> zero{true};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code != DriverCode::kDriverInfo) {
            return Decision::passOn();
        }
        ++asked;
        if (zero.load()) {
            return Decision::answer(0, std::vector<uint8_t>(12, 0));
        }
        return Decision::passOn();
    });
    OVUCDevice opened;
    ASSERT_TRUE(opened.open(device->description().path));
    std::string text;
    ASSERT_TRUE(opened.getDriverVersionString(text));
    EXPECT_EQ(text, "0.0.0");
    zero.store(false);
    ASSERT_TRUE(opened.getDriverVersionString(text));
    EXPECT_EQ(text, "2.3.255"); // 2 << 24 | 2 << 16 | 0x1FF << 8: bit 8 of the patch lands in the minor byte
    ASSERT_TRUE(opened.getDriverVersionString(text));
    EXPECT_EQ(asked.load(), 2) << "a zero word is asked again, a non-zero one is kept";

    device->setRequestHandler(answerCode(DriverCode::kDriverInfo, 0, std::vector<uint8_t>(11, 1)));
    OVUCDevice shortReply;
    ASSERT_TRUE(shortReply.open(device->description().path));
    EXPECT_FALSE(shortReply.getDriverVersionString(text));
}

// ---------------------------------------------------------------------------------------------------------------
// parseDevicePath

struct PathCase {
    std::string name;
    std::string path;
    uint16_t vendorId, productId, revision;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseDevicePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ParseDevicePathTest, Fields) {
    const PathCase& c = GetParam();
    USBDeviceInfo info;
    info.product = "kept";
    EXPECT_TRUE(parseDevicePath(c.path, info));
    EXPECT_EQ(info.vendorId, c.vendorId);
    EXPECT_EQ(info.productId, c.productId);
    EXPECT_EQ(info.revision, c.revision);
    EXPECT_EQ(info.product, "kept");
}

INSTANTIATE_TEST_SUITE_P(Paths, ParseDevicePathTest,
                         ::testing::Values(PathCase{"Full", "\\\\?\\usb#vid_f7a1&pid_1120&rev_0102#5&1", 0xF7A1, 0x1120,
                                                    0x0102},
                                           PathCase{"EndsTwoAfterVid", "usb#vid_f7", 0, 0, 0},
                                           PathCase{"NoRevision", "usb#vid_f7a1&pid_1120#x", 0xF7A1, 0x1120, 0},
                                           PathCase{"UpperCaseTokensAreNotFound", "USB#VID_F7A1&PID_1120", 0, 0, 0},
                                           PathCase{"StopsAtNonHex", "usb#vid_12&x&pid_00z1", 0x12, 0, 0},
                                           PathCase{"StopsAtNul", std::string("usb#vid_1\0zz", 12), 1, 0, 0}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------------------------
// Control transfers

TEST_F(USBDeviceTest, ControlTransfersCarryTheHeaderAndTheData) {
    auto device = plug(driverDevice(Platform::SimulatedEventFormat::None));
    std::vector<std::vector<uint8_t>> inputs;
    std::mutex mutex;
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code != DriverCode::kControlTransfer) {
            return Decision::passOn();
        }
        std::lock_guard lock(mutex);
        inputs.push_back(request.input);
        return Decision::answer(0, std::vector<uint8_t>(request.outputCapacity, 0x5A));
    });
    OVUCDevice opened;
    ASSERT_TRUE(opened.open(device->description().path));

    uint8_t in[4] = {};
    USBControlTransfer read{0xC1, 7, 0x1234, 0x0002, 4, in, 99};
    EXPECT_EQ(opened.controlTransfer(read), 0u);
    EXPECT_EQ(read.transferred, 4u);
    EXPECT_EQ(in[3], 0x5A);

    uint8_t out[3] = {9, 8, 7};
    USBControlTransfer write{0x40, 9, 1, 2, 3, out, 99};
    EXPECT_EQ(opened.controlTransfer(write), 0u);
    EXPECT_EQ(write.transferred, 0u);

    USBControlTransfer bare{0x00, 5, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(opened.controlTransfer(bare), 0u);

    ASSERT_EQ(inputs.size(), 3u);
    const std::vector<uint8_t> readHeader = {1, 2, 0, 0, 0, 1, 0, 0, 0, 7, 0x34, 0x12, 2, 0, 4, 0};
    EXPECT_EQ(inputs[0], readHeader);
    ASSERT_EQ(inputs[1].size(), 19u);
    EXPECT_EQ(inputs[1][0], 0);
    EXPECT_EQ(inputs[1][1], 2) << "vendor";
    EXPECT_EQ(std::vector<uint8_t>(inputs[1].begin() + 16, inputs[1].end()), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(inputs[2].size(), 16u);
}

// ---------------------------------------------------------------------------------------------------------------
// Closing

TEST_F(USBDeviceTest, CloseReturnsAtOnceWhileTheWorkerIsBlockedInAnEventRead) {
    auto device = plug(driverDevice(Platform::SimulatedEventFormat::FX2Current));
    FX2Device fx2;
    ASSERT_TRUE(fx2.open(device->description().path));
    ASSERT_TRUE(fx2.subscribeToEvents());
    ASSERT_TRUE(waitUntil([&] { return device->heldRequests().size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    fx2.close();
    EXPECT_LT(elapsedMs(start), 250);
    EXPECT_FALSE(fx2.isOpened());
    EXPECT_TRUE(device->heldRequests().empty());
}

TEST_F(USBDeviceTest, RequestsOnAClosedDeviceFailWithoutReachingTheDriver) {
    OVUCDevice closed;
    EXPECT_EQ(closed.deviceIoControl(DriverCode::kDriverInfo, nullptr, 0, nullptr, 0, nullptr),
              DeviceStatus::kInvalidHandle);
    EXPECT_FALSE(closed.open("sim#vid_0000&pid_0000&rev_0000#nothing-here"));
}

TEST(DeviceTextTest, LowerCasesAsciiOnly) {
    EXPECT_EQ(lowerCasePath("SIM#VID_F7A1&Pid_00Ab\xC3\x9C"), "sim#vid_f7a1&pid_00ab\xC3\x9C");
}

} // namespace
} // namespace OV::QHL2::Testing

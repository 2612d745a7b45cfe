/*
 * Checks two MIDI devices that take the same packets, a port byte, a count and the MIDI bytes, but
 * deliver them differently. One runs against a simulated USB interface and sends the packet as a
 * driver request, header included; the other runs against a scripted bus and sends just the
 * counted MIDI bytes. Both must be opened before anything is sent, and both hand input to a
 * callback with port, cable, bytes and time stamp. Failures to open are checked through the trace
 * log, whose settings are shared by the whole process.
 */
#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "midi/BMIDIDevice.h"
#include "midi/OSMIDIDevice.h"

#include "devices/OVUCDevice.h"
#include "platform/devices/LittleEndian.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::SimulatedEventFormat;
using SERVER::BMIDIDevice;
using SERVER::MIDIDevice;
using SERVER::OSMIDIDevice;

// Collects the trace lines of one test in a log file of its own.
class MidiTraceCapture {
public:
    // The process id in the file name keeps test processes running side by side apart. Within one
    // process the path is the same each time, so just one capture may exist at once.
    MidiTraceCapture(int level, const char* category)
        : m_path(::testing::TempDir() + "/mididevice-trace-" + std::to_string(::getpid()) + ".log") {
        auto& trace = SERVER::TraceSettings::instance();
        // The settings are a process-wide singleton, so they are reset before use and again in the
        // destructor; otherwise one test's level and category would carry over into the next.
        trace.reset();
        EXPECT_TRUE(trace.openLogFile(m_path));
        for (size_t i = 1; i < 4; ++i) {
            trace.setDestination(i, SERVER::TraceDestination::LogFile);
        }
        trace.setTraceReportLevel(unsigned(level));
        trace.addTraceCategory(category);
    }
    ~MidiTraceCapture() {
        SERVER::TraceSettings::instance().reset();
        std::remove(m_path.c_str());
    }
    // Closes the log before reading, so that everything written is in the file by then. Call it
    // after the action whose lines are wanted.
    std::string text() {
        SERVER::TraceSettings::instance().closeLogFile();
        std::ifstream file(m_path);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

private:
    std::string m_path;
};

// One call of the input callback with its bytes copied, because the pointer is not kept beyond the
// call. The defaulted comparison lets whole lists of inputs be checked with EXPECT_EQ.
struct Input {
    uint8_t port;
    uint8_t cable;
    std::vector<uint8_t> bytes;
    uint64_t stamp;
    bool operator==(const Input&) const = default;
};

class OSMIDIDeviceTest : public SimulatedBusFixture {
protected:
    // The MIDI interface of a controller: the class-driver interface of its serial number, in device mode 0.
    std::shared_ptr<SimulatedDevice> plugMidiInterface(const std::string& serial,
                                                       std::optional<std::array<uint8_t, 7>> firmware = {}) {
        // Vendor data and product id agree with identity() below, so in these tests the serial
        // number decides whether an interface is found.
        SimulatedDeviceDescription d =
            driverDevice(SimulatedEventFormat::ClassDriver, serial, DeviceIds::Product::kBrakkaMK3);
        d.interfaceClass = std::string(DeviceIds::DriverGuid::kG15); // the catalog's class-driver interface
        d.product = "Brakka MK3";
        d.firmwareUpdateStatus = firmware;
        return plug(d);
    }
    static USBDeviceInfo identity(const std::string& serial) {
        USBDeviceInfo info;
        info.vendorId = DeviceIds::kVendorId;
        info.productId = DeviceIds::Product::kBrakkaMK3;
        info.product = "Brakka MK3";
        info.serialNumber = serial;
        return info;
    }
};

TEST_F(OSMIDIDeviceTest, SendsEachPacketByTheControlOfItsPortWithCountPlusTwoBytes) {
    auto simulated = plugMidiInterface("S1");
    std::mutex mutex;
    std::vector<SimulatedRequest> sent;
    // Records the two MIDI output requests and passes every request on, so the simulation still
    // answers them. The mutex is there because requests may arrive on another thread than the
    // test's.
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kMidiOut || request.code == DriverCode::kMidiOutSecond) {
            std::lock_guard lock(mutex);
            sent.push_back(request);
        }
        return Decision::passOn();
    });
    OSMIDIDevice device;
    // The count is 3, so 3 + 2 = 5 bytes are sent: the port byte, the count and three MIDI bytes.
    // The trailing 0xEE is cut off.
    const std::vector<uint8_t> note = {0x55, 3, 0x90, 0x3C, 0x64, 0xEE}; // a byte past the count stays home
    const std::vector<uint8_t> empty = {0x11, 0};
    device.send(MIDIDevice::kMainPort, note); // not open yet: nothing
    ASSERT_TRUE(device.open(identity("S1")));
    EXPECT_TRUE(device.isOpen());
    // The port name is the path of the opened interface, widened character by character.
    EXPECT_EQ(device.portName(),
              std::wstring(simulated->description().path.begin(), simulated->description().path.end()));
    device.send(MIDIDevice::kMainPort, note);
    device.send(MIDIDevice::kSecondPort, empty);
    device.send(MIDIDevice::kMainPort, std::vector<uint8_t>{0, 62}); // a count beyond 61 is refused
    device.close();
    // Sending after close is ignored like sending before open. Of the five sends in this test two
    // remain, one for each port.
    device.send(MIDIDevice::kMainPort, note);

    std::lock_guard lock(mutex);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, DriverCode::kMidiOut);
    EXPECT_EQ(sent[0].input, (std::vector<uint8_t>{0x55, 3, 0x90, 0x3C, 0x64}));
    EXPECT_EQ(sent[1].code, DriverCode::kMidiOutSecond);
    EXPECT_EQ(sent[1].input, empty) << "count 0 is sent as its two bytes";
}

TEST_F(OSMIDIDeviceTest, UnknownSerialLogsOneLineAndTouchesNoOtherController) {
    auto other = plugMidiInterface("OTHER");
    MidiTraceCapture trace(1, "MIDIDevice");
    OSMIDIDevice device;
    EXPECT_FALSE(device.open(identity("MINE")));
    EXPECT_FALSE(device.isOpen());
    // The whole log is compared, so a second line, or one about the other controller, would fail
    // too.
    EXPECT_EQ(trace.text(), "MIDIDevice: Failed to connect to Brakka MK3 - MINE\n");
    USBDeviceInfo noIds = identity("OTHER");
    // The serial number matches the plugged interface here, so the zero product id alone makes
    // open fail.
    noIds.productId = 0;
    EXPECT_FALSE(device.open(noIds)) << "no ids: no search";
}

TEST_F(OSMIDIDeviceTest, InterfaceUpdatingItsFirmwareIsSkipped) {
    // The serial number matches; the firmware status is what makes open pass this interface over.
    plugMidiInterface("FW", std::array<uint8_t, 7>{1, 0, 0, 0, 0, 0, 3});
    OSMIDIDevice device;
    EXPECT_FALSE(device.open(identity("FW")));
}

TEST_F(OSMIDIDeviceTest, OnlyMidiEventsReachTheCallbackWithTheBytesTheRecordHolds) {
    auto simulated = plugMidiInterface("IN");
    OSMIDIDevice device;
    std::mutex mutex;
    std::vector<Input> inputs;
    // Set before open, so no event can arrive without a receiver. The bytes are copied under the
    // mutex, which the waiting test thread also takes.
    device.setInputCallback([&](uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t stamp) {
        std::lock_guard lock(mutex);
        inputs.push_back({port, cable, std::vector<uint8_t>(bytes, bytes + count), stamp});
    });
    ASSERT_TRUE(device.open(identity("IN")));
    // Payloads: the type, then the port byte, the count and the MIDI bytes.
    simulated->queueEvent(std::vector<uint8_t>{5, 0, 3, 0x90, 0x3C, 0x64}, 1000);
    // The event type selects the port: 6 reports port 1 and 7 reports port 2, while 5 and 8 never
    // reach the callback. The second payload byte arrives as the cable and the stamp unchanged.
    simulated->queueEvent(std::vector<uint8_t>{6, 0x10, 3, 0x90, 0x3C, 0x64}, 2000);
    simulated->queueEvent(std::vector<uint8_t>{8, 0, 1, 0xF8}, 3000);
    // The count says 9 but two bytes follow, so the callback gets two and nothing is read past the
    // end of the record.
    simulated->queueEvent(std::vector<uint8_t>{7, 0x20, 9, 0xB0, 0x07}, 4000); // the count claims more
    const std::vector<Input> expected = {{1, 0x10, {0x90, 0x3C, 0x64}, 2000}, {2, 0x20, {0xB0, 0x07}, 4000}};
    // The wanted event of type 7 is queued last. Had an event of type 5 or 8 come through, it
    // would already be in the list and the comparison below would fail.
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return inputs.size() >= expected.size();
    }));
    // Closed before the mutex is taken, so a callback still running can finish its entry.
    device.close();
    std::lock_guard lock(mutex);
    EXPECT_EQ(inputs, expected);
}

// ---------------------------------------------------------------------------------------------------------------

// A bus whose answers the test scripts, recording what it is asked.
class ScriptedBus : public Platform::MidiBus {
public:
    const char* backendName() const override { return "scripted"; }
    // Leaves no entry in calls, so an empty list means that no port was looked up, added or
    // connected.
    bool isBusInstalled(const std::string&) override { return installed; }
    int portIndexByName(const std::string&, const std::string& port) override {
        calls.push_back("index " + port);
        return existingIndex;
    }
    OV::GP::Expected<int> addPort(const std::string&, const std::string& port, const std::string&) override {
        calls.push_back("add " + port);
        if (addError != 0) {
            return failure(addError);
        }
        // A newly added port gets index 4, which is how the tests tell it from an existing port at
        // index 2.
        return 4;
    }
    OV::GP::Expected<Handle> connect(const std::string&, int index, uint32_t mode, InputCallback callback) override {
        calls.push_back("connect " + std::to_string(index) + " mode " + std::to_string(mode));
        // Counts down with each refused attempt: with 5 set, attempts one to five fail with EBUSY
        // and the sixth succeeds.
        if (connectFailures > 0) {
            --connectFailures;
            return failure(EBUSY);
        }
        // Kept so a test can play the bus and deliver input by calling it directly.
        input = std::move(callback);
        return Handle(77);
    }
    OV::GP::Status send(Handle handle, const uint8_t* bytes, size_t length) override {
        // The call list keeps the order and the length, and sent keeps the bytes, so a send of
        // zero bytes is visible as well.
        calls.push_back("send " + std::to_string(handle) + " " + std::to_string(length));
        sent.emplace_back(bytes, bytes + length);
        return {};
    }
    OV::GP::Status disconnect(Handle handle, uint32_t) override {
        calls.push_back("disconnect " + std::to_string(handle));
        return {};
    }
    OV::GP::Status removePort(const std::string&, int index) override {
        calls.push_back("remove " + std::to_string(index));
        return {};
    }

    bool installed = true;
    // -1 means the port does not exist yet and has to be added; any other value is taken as its
    // index.
    int existingIndex = -1;
    int addError = 0;
    int connectFailures = 0;
    InputCallback input;
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> sent;
};

// Stands in for sleeping: each wait is noted and returns at once, so the retry tests take no real
// time.
struct Waits {
    std::vector<int64_t> ms;
    BMIDIDevice::WaitFunction function() {
        // The function keeps a pointer to this object, so a Waits must outlive the device using
        // it. The tests declare it before the device for that reason.
        return [this](std::chrono::milliseconds time) { ms.push_back(time.count()); };
    }
    int64_t total() const {
        int64_t sum = 0;
        for (const int64_t m : ms) {
            sum += m;
        }
        return sum;
    }
};

// One retry scenario: how many connects fail, whether open succeeds in the end, and the waits
// between the attempts in milliseconds.
struct ConnectCase {
    const char* name;
    int failures;
    bool opens;
    std::vector<int64_t> waits; // after the 10 ms of the bus check
};

class BMIDIConnectTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(BMIDIConnectTest, RetriesConnectingWithGrowingWaitsAndRemovesThePortWhenItGivesUp) {
    const ConnectCase& c = GetParam();
    ScriptedBus bus;
    bus.connectFailures = c.failures;
    Waits waits;
    MidiTraceCapture trace(2, "MIDIDevice");
    {
        BMIDIDevice device("Spindra Dirix S2 MK3", &bus, waits.function());
        EXPECT_TRUE(waits.ms.empty()) << "made without a wait: the bus is checked at the first open";
        EXPECT_TRUE(bus.calls.empty());
        EXPECT_EQ(device.open(USBDeviceInfo{}), c.opens);
        EXPECT_EQ(device.isOpen(), c.opens);
        // The bus check adds its 10 ms once per first open. Five failures then give 10, 100, 200,
        // 300, 400 and 500, with each wait 100 ms longer than the one before.
        std::vector<int64_t> expected = {10};
        expected.insert(expected.end(), c.waits.begin(), c.waits.end());
        EXPECT_EQ(waits.ms, expected);
        const size_t attempts = size_t(std::count_if(bus.calls.begin(), bus.calls.end(), [](const std::string& s) {
            return s.rfind("connect 4 mode 3", 0) == 0;
        }));
        // One attempt more than the failures, but never over six: 0 failures make 1 attempt, 5
        // make 6, and 6 still make 6, since the device then gives up without another wait.
        EXPECT_EQ(attempts, size_t(std::min(c.failures + 1, 6)));
        // Drops the calls made by open, so the list afterwards holds just those of the destructor.
        bus.calls.clear();
    }
    if (c.opens) {
        // The order matters: the connection is released first, and then the port is taken off the
        // bus.
        EXPECT_EQ(bus.calls, (std::vector<std::string>{"disconnect 77", "remove 4"})) << "closed on destruction";
        EXPECT_EQ(trace.text(), "");
    } else {
        EXPECT_TRUE(bus.calls.empty()) << "the port was removed when connecting failed";
        EXPECT_EQ(trace.text(), "MIDIDevice: Unable to connect to BMIDI port 'Spindra Dirix S2 MK3': " +
                                    bus.errorString(EBUSY) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Attempts, BMIDIConnectTest,
                         ::testing::Values(ConnectCase{"FirstAttempt", 0, true, {}},
                                           ConnectCase{"FiveFailuresThenSuccess", 5, true, {100, 200, 300, 400, 500}},
                                           ConnectCase{"SixFailures", 6, false, {100, 200, 300, 400, 500}}),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BMIDIDeviceTest, SendsTheCountedBytesOnPortOneAndNothingOnPortTwo) {
    ScriptedBus bus;
    Waits waits;
    BMIDIDevice device("Spindra Dirix S2 MK3", &bus, waits.function());
    EXPECT_EQ(device.portName(), std::wstring());
    // Port byte 9 and count 3 are stripped and do not reach the bus. Three MIDI bytes are sent,
    // and 0xEE lies past the count.
    const std::vector<uint8_t> packet = {9, 3, 0xB0, 0x07, 0x64, 0xEE};
    device.send(MIDIDevice::kMainPort, packet); // not open: nothing
    ASSERT_TRUE(device.open(USBDeviceInfo{}));
    device.send(MIDIDevice::kMainPort, packet);
    device.send(MIDIDevice::kSecondPort, packet);
    // Count 0 still causes a send, with no bytes, which is the second entry checked below.
    device.send(MIDIDevice::kMainPort, std::vector<uint8_t>{9, 0});
    ASSERT_EQ(bus.sent.size(), 2u);
    EXPECT_EQ(bus.sent[0], (std::vector<uint8_t>{0xB0, 0x07, 0x64}));
    EXPECT_TRUE(bus.sent[1].empty());
}

TEST(BMIDIDeviceTest, InputArrivesOnPortTwoOnlyWhileACallbackIsSet) {
    ScriptedBus bus;
    Waits waits;
    BMIDIDevice device("P", &bus, waits.function());
    ASSERT_TRUE(device.open(USBDeviceInfo{}));
    // The device hands its own function to the bus on connecting, even with no input callback set,
    // so a callback can be added later without opening again.
    ASSERT_TRUE(bus.input);
    const uint8_t note[3] = {0x80, 0x3C, 0};
    bus.input(note, 3); // no callback yet: dropped
    std::vector<Input> inputs;
    device.setInputCallback([&](uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t stamp) {
        inputs.push_back({port, cable, std::vector<uint8_t>(bytes, bytes + count), stamp});
    });
    // The bus calls back on the test's own thread here, so the list needs no mutex.
    bus.input(note, 3);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].port, MIDIDevice::kSecondPort);
    EXPECT_EQ(inputs[0].cable, 0);
    EXPECT_EQ(inputs[0].bytes, (std::vector<uint8_t>{0x80, 0x3C, 0}));
    // The scripted bus passes bytes and a length but no time, so the stamp has to come from the
    // device.
    EXPECT_GT(inputs[0].stamp, 0u);
}

TEST(BMIDIDeviceTest, MissingBusOrRefusedPortLeavesThePortClosed) {
    {
        ScriptedBus bus;
        bus.installed = false;
        Waits waits;
        BMIDIDevice device("P", &bus, waits.function());
        EXPECT_FALSE(device.open(USBDeviceInfo{}));
        // Without an installed bus, open stops before looking for the port, and also before the 10
        // ms wait.
        EXPECT_TRUE(bus.calls.empty());
        EXPECT_TRUE(waits.ms.empty());
    }
    {
        ScriptedBus bus;
        bus.addError = EACCES;
        Waits waits;
        MidiTraceCapture trace(2, "MIDIDevice");
        BMIDIDevice device("P", &bus, waits.function());
        EXPECT_FALSE(device.open(USBDeviceInfo{}));
        // The lookup comes first and the port is added because none was found. After the refusal
        // there is no connect and no retry.
        EXPECT_EQ(bus.calls, (std::vector<std::string>{"index P", "add P"}));
        EXPECT_EQ(trace.text(), "MIDIDevice: Unable to add BMIDI port 'P': " + bus.errorString(EACCES) + "\n");
    }
    {
        ScriptedBus bus;
        bus.existingIndex = 2; // this process has the port already: it is not added again
        Waits waits;
        BMIDIDevice device("P", &bus, waits.function());
        EXPECT_TRUE(device.open(USBDeviceInfo{}));
        // The index from the lookup is used for connecting, so the call says 2 and not the 4 of an
        // added port.
        EXPECT_EQ(bus.calls, (std::vector<std::string>{"index P", "connect 2 mode 3"}));
    }
}

// A second unit reporting the same device id names the same port, which the first unit holds: connecting fails,
// is logged, and the port stays with its holder.
TEST(BMIDIDeviceTest, APortHeldByAnotherUnitIsLeftOnTheBusWhenConnectingFails) {
    ScriptedBus bus;
    bus.existingIndex = 2;
    // Six failures use up every attempt, so open gives up.
    bus.connectFailures = 6;
    Waits waits;
    MidiTraceCapture trace(2, "MIDIDevice");
    BMIDIDevice device("Plenara Dirix DAW - 1", &bus, waits.function());
    EXPECT_FALSE(device.open(USBDeviceInfo{}));
    EXPECT_FALSE(device.isOpen());
    // A device removes just the port it added itself. This one was found on the bus, so it must
    // survive the failed open; removing it would take the port from its holder.
    EXPECT_EQ(std::count(bus.calls.begin(), bus.calls.end(), "remove 2"), 0) << "not this device's port";
    EXPECT_EQ(std::count(bus.calls.begin(), bus.calls.end(), "add Plenara Dirix DAW - 1"), 0);
    EXPECT_NE(trace.text().find("Unable to connect to BMIDI port 'Plenara Dirix DAW - 1'"), std::string::npos);
}

} // namespace
} // namespace OV::QHL2::Testing

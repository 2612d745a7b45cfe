// The generic device operations of ControllerBase: the unit is opened by its interface kind on the path, its serial
// number is kept, the device's clients hear 'DN', and the opening and closing are traced.

#include "devicemanager/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OV::QHL2::Testing {
namespace {

namespace P = DeviceIds::Product;

struct OpenCase {
    const char* name;
    uint32_t kind;      // the controller's interface kind
    bool hid;           // the unit plugged is a HID interface (else a driver interface)
    const char* serial; // the unit's serial number
    bool plugged;       // the unit is on the bus at all
    bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class ControllerOpenTest : public DeviceManagerFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ControllerOpenTest, OpensOnThePathAndTellsTheDeviceClients) {
    const OpenCase& c = GetParam();
    const std::string log = m_commonFiles.path().string() + "/trace.log";
    auto& trace = SERVER::TraceSettings::instance();
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, SERVER::TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    trace.addTraceCategory("Device");

    const auto description = unit(P::kBrakkaRove, c.serial, c.hid, std::string(DeviceIds::DriverGuid::kG16));
    std::shared_ptr<SimulatedDevice> device; // the bus does not keep it alive
    if (c.plugged) {
        device = plug(description);
    }
    RecordingController controller("Brakka Rove", c.kind);
    controller.setClientManager(&m_clients);
    EXPECT_EQ(controller.onDeviceAdded(description.path), c.opens);
    EXPECT_EQ(controller.isDevicePresent(), c.opens);
    std::string serial;
    EXPECT_EQ(controller.getSerialString(serial), c.opens);
    EXPECT_EQ(controller.getDevicePath(), c.opens ? description.path : "");
    if (c.opens) {
        EXPECT_EQ(serial, c.serial);
        controller.onDeviceRemoved();
        EXPECT_FALSE(controller.isDevicePresent());
        EXPECT_TRUE(controller.getSerialString(serial)) << "the serial text stays for the unit's return";
        EXPECT_EQ(controller.getDevicePath(), "");
    }
    trace.closeLogFile();

    using State = std::pair<const ControllerBase*, bool>;
    const std::vector<State> expectedStates =
        c.opens ? std::vector<State>{{&controller, true}, {&controller, false}} : std::vector<State>{};
    EXPECT_EQ(m_clients.deviceStates(), expectedStates);
    std::ifstream file(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    const std::string name = "Brakka Rove";
    // A unit that opened without a serial number fails without a line; one that did not open is traced.
    const bool openedWithoutSerial = c.plugged && std::string(c.serial).empty() && c.kind != 0;
    const std::vector<std::string> expectedLines =
        c.opens               ? std::vector<std::string>{"Device: " + name + " (" + c.serial + ") added",
                                                         "Device: " + name + " (" + c.serial + ") removed"}
        : openedWithoutSerial ? std::vector<std::string>{}
                              : std::vector<std::string>{"Device: failed to connect to instance of " + name};
    EXPECT_EQ(lines, expectedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Units, ControllerOpenTest,
    ::testing::Values(OpenCase{"HidUnit", kHID, true, "RV-1", true, true},
                      OpenCase{"ClassDriverUnit", kVendorUSB, false, "RV-2", true, true},
                      OpenCase{"FX2Unit", kLegacyAudioUSB, false, "RV-3", true, true},
                      OpenCase{"HidUnitWithoutASerialNumber", kHID, true, "", true, false},
                      OpenCase{"DriverUnitWithoutASerialNumber", kVendorUSB, false, "", true, false},
                      OpenCase{"PathThatIsGone", kHID, true, "RV-4", false, false},
                      OpenCase{"HidControllerOnADriverInterface", kHID, false, "RV-5", true, false}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

class ControllerMIDITest : public DeviceManagerFixture {};

TEST_F(ControllerMIDITest, MIDIInterfaceIsTakenOnlyWhileTheUnitIsOpen) {
    const auto description = unit(P::kBrakkaRove, "RV-M");
    plug(description);
    RecordingController controller("Brakka Rove", kHID);
    EXPECT_FALSE(controller.openMIDIDevice("midi-path")) << "closed";
    EXPECT_FALSE(controller.ownsMIDIInterface("midi-path"));
    ASSERT_TRUE(controller.onDeviceAdded(description.path));
    EXPECT_TRUE(controller.openMIDIDevice("midi-path"));
    EXPECT_TRUE(controller.ownsMIDIInterface("midi-path"));
    EXPECT_FALSE(controller.ownsMIDIInterface("other-path"));
    controller.closeMIDIDevice("other-path");
    EXPECT_TRUE(controller.ownsMIDIInterface("midi-path")) << "another path closes nothing";
    controller.onDeviceRemoved();
    EXPECT_FALSE(controller.ownsMIDIInterface("midi-path")) << "the unit's closing closes its MIDI interface";
}

} // namespace
} // namespace OV::QHL2::Testing

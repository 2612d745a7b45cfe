// The arrival and removal steps of a controller, in their order, with the failures: a device that does not open, a
// unit without a serial number (closed again), a start that fails (closed again, no 'DN' "true").

#include "ServerTestSupport.h"
#include "devicemanager/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OV::QHL2::Testing {
namespace {

// Stands in for a real unit: each device step is overridden to append its name to steps, so a test
// can compare the exact order in which onDeviceAdded and onDeviceRemoved run them.
class StepController : public ControllerBase {
public:
    StepController() : ControllerBase(ModelDescription{0, 8, 0, 0, 0, 2, 0, 1}, "Steps", 0, kHID) {}

    // The three fields steer an arrival and must be set before onDeviceAdded. Their defaults let
    // it succeed; opens = false, an empty serial or starts = false each end it at a different
    // step.
    bool opens = true;
    std::string serial = "S-1";
    bool starts = true;

    void prepareDevice(const std::string& path) override {
        record("prepareDevice");
        // The base's own work still has to run here, because it is what leads to the
        // resetInputState call that the first test counts.
        ControllerBase::prepareDevice(path);
    }
    bool openDevice(const std::string& path) override {
        record("openDevice");
        if (!opens) {
            return false;
        }
        // Reached only when the open succeeds. The serial goes on as it is, empty included, so the
        // decision to refuse such a unit stays with the caller.
        recordOpened(path, serial);
        return true;
    }
    void closeDevice() override {
        record("closeDevice");
        recordClosed();
    }
    void readUserData() override { record("readUserData"); }
    void loadSettings() override { record("loadSettings"); }
    void startDevice() override {
        record("startDevice");
        // The step has no return value, so a failed start shows only through the connected state
        // that it drops.
        if (!starts) {
            setConnected(false);
        }
    }
    void stopDevice() override { record("stopDevice"); }
    void stopMIDIDevice() override { record("stopMIDIDevice"); }

    // Counted apart from steps, so that the expected step lists hold only the device steps.
    void resetInputState() override { ++inputResets; }

    std::vector<std::string> steps;
    int inputResets = 0;

private:
    void record(const char* step) { steps.emplace_back(step); }
};

class ControllerLifecycleTest : public ::testing::Test {
protected:
    ControllerLifecycleTest() {
        auto& trace = SERVER::TraceSettings::instance();
        EXPECT_TRUE(trace.openLogFile(m_log));
        trace.setDestination(1, SERVER::TraceDestination::LogFile);
        trace.setTraceReportLevel(1);
        trace.addTraceCategory("Device");
        m_controller.setClientManager(&m_clients);
    }
    // The trace settings are one shared instance that outlives the fixture, so its log file is
    // closed before m_environment and the state directory go.
    ~ControllerLifecycleTest() override { SERVER::TraceSettings::instance().closeLogFile(); }

    std::vector<std::string> logLines() {
        // Closing first puts all written lines in the file before it is read. Nothing more reaches
        // the log until openLogFile is called again.
        SERVER::TraceSettings::instance().closeLogFile();
        std::ifstream file(m_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    SERVER::Testing::ServerEnvironment m_environment;
    // Built from m_environment, so it must stay declared after it.
    std::string m_log = m_environment.path("state") + "/trace.log";
    // Declared before the controller, which is given its address: members are destroyed in reverse
    // order, so the table outlives the controller.
    RecordingClientManager m_clients;
    StepController m_controller;
};

TEST_F(ControllerLifecycleTest, ArrivalAndRemovalRunTheirStepsInOrder) {
    ASSERT_TRUE(m_controller.onDeviceAdded("/dev/unit"));
    EXPECT_TRUE(m_controller.isDevicePresent());
    EXPECT_EQ(m_controller.inputResets, 1) << "prepareDevice resets the inputs";
    m_controller.onDeviceRemoved();
    EXPECT_FALSE(m_controller.isDevicePresent());
    EXPECT_EQ(m_controller.steps,
              (std::vector<std::string>{"prepareDevice", "openDevice", "readUserData", "loadSettings", "startDevice",
                                        "stopDevice", "closeDevice", "stopMIDIDevice"}));
    using State = std::pair<const ControllerBase*, bool>;
    // One state for the arrival and one for the removal; a repeated or missing notification
    // changes the list and fails the comparison.
    EXPECT_EQ(m_clients.deviceStates(), (std::vector<State>{{&m_controller, true}, {&m_controller, false}}));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"Device: Steps (S-1) added", "Device: Steps (S-1) removed"}));
}

TEST_F(ControllerLifecycleTest, FailedArrivals) {
    struct Case {
        const char* name;
        bool opens;
        const char* serial;
        bool starts;
        std::vector<std::string> steps;
        std::vector<std::string> lines;
    };
    // None of the failures runs stopDevice. Both units that opened are closed again, and the one
    // without a serial number is the only case that writes no log line.
    const Case cases[] = {
        {"does not open",
         false,
         "S-1",
         true,
         {"prepareDevice", "openDevice"},
         {"Device: failed to connect to instance of Steps"}},
        {"no serial number", true, "", true, {"prepareDevice", "openDevice", "closeDevice"}, {}},
        {"start fails",
         true,
         "S-1",
         false,
         {"prepareDevice", "openDevice", "readUserData", "loadSettings", "startDevice", "closeDevice"},
         {"Device: failed to establish connection to Steps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case starts with an empty step list, while the client table is
        // shared and therefore cleared below.
        StepController controller;
        controller.setClientManager(&m_clients);
        controller.opens = c.opens;
        controller.serial = c.serial;
        controller.starts = c.starts;
        m_clients.clear();
        // The logLines call at the end of each pass closes the log, so it has to be opened again
        // for the next case.
        ASSERT_TRUE(SERVER::TraceSettings::instance().openLogFile(m_log));
        EXPECT_FALSE(controller.onDeviceAdded("/dev/unit"));
        EXPECT_FALSE(controller.isDevicePresent());
        // In the last two cases the path had already been recorded by openDevice, so the empty
        // result shows that closing takes it back.
        EXPECT_EQ(controller.getDevicePath(), "");
        EXPECT_EQ(controller.steps, c.steps);
        EXPECT_TRUE(m_clients.deviceStates().empty()) << "no 'DN' for a failed arrival";
        EXPECT_EQ(logLines(), c.lines);
        // Without this, lines of one case could still be in the file when the next one is
        // compared.
        std::filesystem::remove(m_log);
    }
}

TEST_F(ControllerLifecycleTest, DiagnosticSettersNeedTheirValueWord) {
    struct Case {
        uint32_t code;
        std::vector<uint32_t> words; // the payload sent; the value is the second word
        bool handled;
    };
    // The rows run in order on one controller: the short requests first, then the two accepted
    // ones, whose values 42 and 9 are what remains after the loop.
    const Case cases[] = {
        {Codes::SetTraceWord, {0}, false},        {Codes::SetTraceWord, {}, false},
        {Codes::SetEventThreshold, {0}, false},   {Codes::SetTraceWord, {0, 42}, true},
        {Codes::SetEventThreshold, {0, 9}, true},
    };
    for (const Case& c : cases) {
        Message message = SERVER::Testing::request(c.code, c.words);
        if (c.words.size() < 2) {
            message.setWord(20, 77); // what a short request leaves behind its end is never taken
        }
        // Both values are taken before the request, so a refused one must leave the two unchanged,
        // whichever code it carried.
        const uint32_t traceBefore = m_controller.traceWord();
        const double thresholdBefore = m_controller.eventThresholdMs();
        EXPECT_EQ(m_controller.handleClientMessage(1, message), c.handled) << c.words.size();
        if (!c.handled) {
            EXPECT_EQ(m_controller.traceWord(), traceBefore);
            EXPECT_EQ(m_controller.eventThresholdMs(), thresholdBefore);
        }
    }
    EXPECT_EQ(m_controller.traceWord(), 42u);
    EXPECT_EQ(m_controller.eventThresholdMs(), 9.0);
}

} // namespace
} // namespace OV::QHL2::Testing

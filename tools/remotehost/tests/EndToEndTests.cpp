// Both modules loaded with dlopen by the remote host, their bound output port offered on the loopback MIDI bus, and
// the MIDI monitor tool reading it: what the monitor prints is the reviewed bytes of the example runs, each message
// whole (a meter of 247 holds an F7 byte inside its frame).

#include "remotehost/MidiOutputPort.h"
#include "remotehost/RemoteSession.h"

#include "platform/midi/MidiLoopback.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace OV::RemoteHost {
namespace {

struct ExampleRun {
    const char* name;
    const char* module;
    const char* port;
};

std::string hexLine(const std::vector<uint8_t>& bytes) {
    return hexBytes(bytes.data(), bytes.size());
}

std::vector<std::string> readLines(FILE* pipe) {
    std::vector<std::string> lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(20)) {
    return OV::TestSupport::waitUntil(condition, deadline);
}

class EndToEndTest : public ::testing::TestWithParam<ExampleRun> {};

TEST_P(EndToEndTest, TheMonitorShowsTheReviewedBytesOfTheExampleRun) {
    const ExampleRun& run = GetParam();
    TestSupport::ScratchFolder folder(TestSupport::temporaryFolder(), "ov-rh");
    TestSupport::ScopedEnvironment environment;
    environment.set("OV_PIPE_DIR", folder.path().string());
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(folder.path().string(),
                                   *Platform::loopbackPortPipeName(MidiOutputPort::kBus, run.port));

    const std::string golden = std::string(OV_TEST_DATA_DIR) + "/" + run.name + ".bus";
    const std::string expectedText = TestSupport::readTextFile(golden);
    const size_t expectedCount = size_t(std::count(expectedText.begin(), expectedText.end(), '\n'));

    // The loopback bus whatever serves this machine: the monitor tool speaks its sockets.
    Platform::LoopbackMidiBus bus;
    Transcript transcript;
    RemoteSession session(transcript, &bus);
    FILE* monitor = nullptr;
    bool reading = false;
    session.setPauseHandler([&](const std::string&) {
        const std::string command = std::string(OV_TEST_BIN_DIR) + "/ovmidimon --count " +
                                    std::to_string(expectedCount == 0 ? 1 : expectedCount) + " --seconds 30 '" +
                                    run.port + "'";
        monitor = ::popen(command.c_str(), "r");
        char header[256] = {};
        // The tool prints its header once connected; the port counts it as a reader a moment later.
        reading = monitor != nullptr && std::fgets(header, sizeof(header), monitor) != nullptr &&
                  waitFor([&] { return bus.readerCount(session.outputPort()->index()) == 1; });
    });
    ASSERT_TRUE(session.loadModule(run.module)) << session.error();
    std::ifstream script(std::string(OV_TEST_SOURCE_DIR) + "/tools/remotehost/examples/" + run.name + ".txt");
    const bool ran = session.runScript(script);
    ASSERT_NE(monitor, nullptr);
    std::vector<std::string> shown = readLines(monitor);
    EXPECT_EQ(::pclose(monitor), 0);
    ASSERT_TRUE(ran) << session.error();
    ASSERT_TRUE(reading);

    std::string sent;
    for (const auto& message : session.surfaceHost()->messages()) {
        sent += hexLine(message) + "\n";
    }
    if (const char* update = std::getenv("OV_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        TestSupport::writeTextFile(golden, sent);
    }
    EXPECT_EQ(sent, expectedText);
    std::string monitored;
    for (const std::string& line : shown) {
        const size_t bytes = line.find_first_of(' ', line.find_first_not_of(' '));
        monitored += (bytes == std::string::npos ? std::string() : line.substr(bytes + 1)) + "\n";
    }
    EXPECT_EQ(monitored, expectedText);
}

INSTANTIATE_TEST_SUITE_P(Modules, EndToEndTest,
                         ::testing::Values(ExampleRun{"SSeriesRun", OV_S_SERIES_MODULE, "Plenara Dirix DAW - 1"},
                                           ExampleRun{"AMSeriesRun", OV_AM_SERIES_MODULE, "Plenara Dirix A DAW"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace OV::RemoteHost

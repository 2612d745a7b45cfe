// The virtual MIDI port of a controller as other programs see it on the loopback bus: a Python program (standard
// library only) and the MIDI monitor tool read what the port sends and send into its input direction.

#include "ServerTestSupport.h"

#include "midi/BMIDIDevice.h"

#include "OV/TestSupport/TestPaths.h"
#include "platform/midi/MidiLoopback.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace OV::QHL2::SERVER::Testing {
namespace {

constexpr const char* kPortName = "Spindra Dirix S2 MK3";

constexpr const char* kReaderScript = R"(
import glob, os, socket, struct, sys
path = [p for p in glob.glob(os.path.join(os.environ['OV_PIPE_DIR'], '*.midiport')) if sys.argv[1] in p][0]
s = socket.socket(socket.AF_UNIX)
s.connect(path)
hello = bytes([0xB0, 0x10, 0x7F])
s.sendall(struct.pack('<I', len(hello)) + hello)
f = s.makefile('rb')
for _ in range(int(sys.argv[2])):
    n = struct.unpack('<I', f.read(4))[0]
    print(f.read(n).hex(), flush=True)
)";

std::vector<std::string> readLines(FILE* pipe) {
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

class VirtualPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_environment.pipes(),
                                       *Platform::loopbackPortPipeName(BMIDIDevice::kBusName, kPortName));
    }

    VirtualPortTest() {
        m_device.setInputCallback([this](uint8_t port, uint8_t, const uint8_t* bytes, uint32_t count, uint64_t) {
            std::lock_guard lock(m_mutex);
            m_input.push_back(std::to_string(port) + ":" + std::string(bytes, bytes + count));
            m_changed.notify_all();
        });
    }
    bool waitForInput(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_input.size() >= count; });
    }
    void sendNote(uint8_t note) {
        const std::vector<uint8_t> packet = {0, 3, 0x90, note, 0x64};
        m_device.send(MIDIDevice::kMainPort, packet);
    }

    ServerEnvironment m_environment;
    // The loopback bus whatever serves this machine: these peers speak its sockets.
    Platform::LoopbackMidiBus m_bus;
    BMIDIDevice m_device{kPortName, &m_bus};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_input;
};

TEST_F(VirtualPortTest, APythonProgramOnThePortSeesItsMidiAndSendsIntoIt) {
    ASSERT_TRUE(isBMIDILibraryAvailable());
    ASSERT_TRUE(m_device.open(USBDeviceInfo{}));
    const std::string script = m_environment.path("state") + "/reader.py";
    std::ofstream(script) << kReaderScript;
    const std::string command = "python3 " + script + " '" + kPortName + "' 3";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // The program's first message says it is connected.
    const bool connected = waitForInput(1);
    if (connected) {
        for (const uint8_t note : {0x3C, 0x3E, 0x40}) {
            sendNote(note);
        }
    }
    const std::vector<std::string> lines = readLines(pipe);
    EXPECT_EQ(::pclose(pipe), 0);
    ASSERT_TRUE(connected);
    EXPECT_EQ(lines, (std::vector<std::string>{"903c64", "903e64", "904064"}));
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_input[0], std::string("2:") + "\xB0\x10\x7F");
}

TEST_F(VirtualPortTest, TheMonitorToolListsThePortPrintsWhatItSendsAndSendsIntoIt) {
    ASSERT_TRUE(m_device.open(USBDeviceInfo{}));
    const std::string tool = std::string(OV_TEST_BIN_DIR) + "/ovmidimon";

    FILE* listing = ::popen((tool + " --list").c_str(), "r");
    ASSERT_NE(listing, nullptr);
    const std::vector<std::string> ports = readLines(listing);
    EXPECT_EQ(::pclose(listing), 0);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].rfind(std::string("Devicehost\t") + kPortName + "\t", 0), 0u) << ports[0];

    ASSERT_EQ(std::system((tool + " --send '" + kPortName + "' F0 41 01 F7").c_str()), 0);
    ASSERT_TRUE(waitForInput(1));
    EXPECT_EQ(m_input[0], std::string("2:") + "\xF0\x41\x01\xF7");

    FILE* monitor = ::popen((tool + " --count 1 --seconds 10 '" + kPortName + "'").c_str(), "r");
    ASSERT_NE(monitor, nullptr);
    char header[256] = {};
    ASSERT_NE(std::fgets(header, sizeof(header), monitor), nullptr); // printed once connected
    EXPECT_EQ(std::string(header), std::string("# Devicehost: ") + kPortName + "\n");
    // Connected is not yet accepted: the note goes out once the port counts the tool among its readers.
    const int index = m_bus.portIndexByName(BMIDIDevice::kBusName, kPortName);
    EXPECT_TRUE(waitUntil([&] { return m_bus.readerCount(index) == 1; }));
    sendNote(0x3C);
    const std::vector<std::string> lines = readLines(monitor);
    EXPECT_EQ(::pclose(monitor), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" 90 3C 64"), std::string::npos) << lines[0];
    EXPECT_EQ(std::system((tool + " --send 'No such port' 90 3C 64 2>/dev/null").c_str()) >> 8, 1);
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing

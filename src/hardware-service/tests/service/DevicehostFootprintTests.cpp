// What an idle service holds, thread by thread and descriptor by descriptor: the program on the simulated device bus
// with no unit plugged. Every row has its owner; a new thread or descriptor at start shows up here first.
// Times and memory are measured by scripts/footprint-devicehost, never here.

#include "OV/TestSupport/TestPaths.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

using OV::QHL2::IPCTesting::ChildProcess;
using OV::QHL2::SERVER::Testing::answersAsDevicehost;
using OV::QHL2::SERVER::Testing::devicehostProgram;
using OV::QHL2::SERVER::Testing::ServerEnvironment;
using OV::QHL2::SERVER::Testing::waitUntil;

namespace {

// Runs only where the system bus answers (logind's power events); the table leaves it out.
const std::string kPowerEventThread = "ovPowerEvents";

using Table = std::map<std::string, int>;

// Thread names (cut to 15 bytes by the system) and how many threads carry each.
Table threadsOf(pid_t pid) {
    Table threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string name = OV::QHL2::SERVER::Testing::readFile(task.path().string() + "/comm");
        while (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        if (name != kPowerEventThread) {
            ++threads[name];
        }
    }
    return threads;
}

bool hasPowerEventThread(pid_t pid) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (OV::QHL2::SERVER::Testing::readFile(task.path().string() + "/comm") == kPowerEventThread + "\n") {
            return true;
        }
    }
    return false;
}

std::string linkTarget(const std::filesystem::path& link) {
    std::error_code error;
    return std::filesystem::read_symlink(link, error).string();
}

// The kind of what a descriptor refers to: "eventfd", "socket", "pipe", a device path, or "folder" and "file".
std::string kindOf(const std::string& target) {
    if (target.rfind("anon_inode:", 0) == 0) {
        std::string kind = target.substr(11);
        if (!kind.empty() && kind.front() == '[') {
            kind = kind.substr(1, kind.size() - 2);
        }
        return kind;
    }
    for (const char* kind : {"socket", "pipe"}) {
        if (target.rfind(std::string(kind) + ":", 0) == 0) {
            return kind;
        }
    }
    if (target.rfind("/dev/", 0) == 0) {
        return target;
    }
    std::error_code error;
    return std::filesystem::is_directory(target, error) ? "folder" : "file";
}

// Whether the service got the descriptor from this process: this process holds it open across exec, under the same
// number and with the same target (a number an inherited descriptor holds is no number of the service's own).
bool inherited(int number, const std::string& target) {
    const int flags = ::fcntl(number, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) == 0 && linkTarget("/proc/self/fd/" + std::to_string(number)) == target;
}

// The service's own descriptors by kind.
Table descriptorsOf(pid_t pid) {
    Table descriptors;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = linkTarget(entry.path());
        if (!inherited(std::stoi(entry.path().filename().string()), target)) {
            ++descriptors[kindOf(target)];
        }
    }
    return descriptors;
}

class DevicehostFootprintTest : public ::testing::Test {
protected:
    DevicehostFootprintTest() { ::setenv("OV_DEVICE_BUS", "simulated", 1); }
    ~DevicehostFootprintTest() override { ::unsetenv("OV_DEVICE_BUS"); }

    ServerEnvironment environment;
};

TEST_F(DevicehostFootprintTest, AnIdleServiceHoldsItsOwnThreadsAndDescriptorsAndNoMore) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    ChildProcess service(devicehostProgram(), {});
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(waitUntil([this] { return std::filesystem::exists(environment.socket("OVHWMainHandler")); }));
    ASSERT_TRUE(answersAsDevicehost()); // start-up is over: the main port serves

    const Table threads = {
        {"devicehost", 1},      // process entry: start-up, the wait for the stop event, teardown
        {"ServiceControl", 1},  // turns stop signals and power events into the service's controls
        {"OVHWMainHandler", 1}, // the main port's receive thread
        {"OVBusAccept", 1},     // the simulated device bus: device creators connecting
        {"OVBusNotices", 1},    // the simulated device bus: arrivals and removals handed to the service
        {"ovdrvwatch", 1},      // arrivals and removals of the user-space drivers' interfaces
        // The pipe hang-up watcher's thread ("PipeHangups"), which notices when a client's pipe breaks, and the IPC
        // server's worker ("IPCServerWork"), which removes broken clients and releases connections, start with the
        // first client's connection.
        // The queued in-service clients of the single-unit models, made when their classes are registered, hold no
        // delivery thread ("InternConn") until a message comes for them.
    };
    EXPECT_TRUE(waitUntil([&] { return threadsOf(service.pid()) == threads; }));
    EXPECT_EQ(threadsOf(service.pid()), threads);

    if (hasPowerEventThread(service.pid())) {
        GTEST_SKIP() << "the system bus answers here: the power-event thread holds descriptors of its own";
    }
    // Without a service manager's socket and a system bus the service has no use for libsystemd (with the six
    // libraries it loads, 1.3 MB resident).
    const std::string maps = OV::QHL2::SERVER::Testing::readFile("/proc/" + std::to_string(service.pid()) + "/maps");
    if (std::getenv("NOTIFY_SOCKET") == nullptr) {
        EXPECT_EQ(maps.find("libsystemd"), std::string::npos);
    }
    // The digest library is loaded at the first digest, which the service never takes (1.4 MB resident).
    EXPECT_EQ(maps.find("libcrypto"), std::string::npos);
    const Table descriptors = {
        // The stop events of: the service, the main port, the simulated bus, the pipe hang-up watcher and the
        // driver-interface watcher (the power-event monitor holds one only while it listens), and the wake event
        // of the hang-up watcher, which tells its thread of a new deadline of a waiting request pipe.
        {"eventfd", 6},
        // The pipe hang-up watcher.
        {"eventpoll", 1},
        // SIGTERM and SIGINT.
        {"signalfd", 1},
        // The driver-interface folder.
        {"inotify", 1},
        // The main port and the simulated device bus.
        {"socket", 2},
        // The open settings keys of the user and machine hives (a key is its folder).
        {"folder", 2},
    };
    // The test's own query connection is let go by a worker of the main port, possibly after the answer came.
    EXPECT_TRUE(waitUntil([&] { return descriptorsOf(service.pid()) == descriptors; }));
    EXPECT_EQ(descriptorsOf(service.pid()), descriptors);
}

} // namespace

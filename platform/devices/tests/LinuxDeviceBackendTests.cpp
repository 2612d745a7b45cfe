/*
 * Checks which paths LinuxDeviceBackend refuses to open and which driver status an errno value
 * becomes. No real device is needed for the refusals: a path is a file name followed by # and the
 * ids, and the tests put names in front that are not usable device nodes.
 */
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/LinuxDeviceBackend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace OV::Platform;

namespace {

TEST(LinuxDeviceBackendTest, OpensOnlyHidrawAndUsbDeviceNodes) {
    LinuxDeviceBackend backend;
    EXPECT_EQ(backend.open("/dev/null#vid_0000&pid_0000&rev_0000"), nullptr) << "a character device of no kind";
    const char* base = std::getenv("TMPDIR");
    const std::string file = std::string(base && *base ? base : "/tmp") + "/ovbackend-" + std::to_string(::getpid());
    // The temporary stream is destroyed at the end of this statement, so the file exists and is
    // closed before the backend looks at it.
    std::ofstream(file) << "x";
    EXPECT_EQ(backend.open(file + "#vid_0000&pid_0000&rev_0000"), nullptr) << "not a device node";
    ::unlink(file.c_str());
    EXPECT_EQ(backend.open("/dev/hidraw-none#vid_0000&pid_0000&rev_0000"), nullptr);
    // The maker's driver interfaces are not served by this backend.
    EXPECT_TRUE(backend.listInterfaces("{7E3A91C4-2B6F-4D58-9A10-000000000001}").empty());
}

TEST(DeviceStatusTest, ErrnoMapsOntoTheDriverStatuses) {
    const std::pair<int, uint32_t> cases[] = {{0, DeviceStatus::kSuccess},
                                              {ENODEV, DeviceStatus::kDeviceNotConnected},
                                              {EPIPE, DeviceStatus::kDeviceNotConnected},
                                              {ETIMEDOUT, DeviceStatus::kWaitTimeout},
                                              {ECANCELED, DeviceStatus::kCancelled},
                                              {ENOMEM, DeviceStatus::kOutOfMemory},
                                              {ENOTTY, DeviceStatus::kInvalidFunction},
                                              {EACCES, DeviceStatus::kAccessDenied},
                                              {EIO, DeviceStatus::kGenFailure}};
    for (const auto& [error, status] : cases) {
        EXPECT_EQ(DeviceStatus::fromErrno(error), status) << "errno " << error;
    }
    // The table above compares against the constants by name and would still pass if their values
    // changed; these two literals pin the numbers themselves.
    EXPECT_EQ(DeviceStatus::kDeviceNotConnected, 1167u);
    EXPECT_EQ(DeviceStatus::kWaitTimeout, 258u);
}

} // namespace

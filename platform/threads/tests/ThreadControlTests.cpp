#include "platform/threads/ThreadControl.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>
#include <latch>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>

namespace {

// The name the kernel keeps for the calling thread, read the way ps and top read it.
std::string nameInProc() {
    const auto tid = static_cast<long>(syscall(SYS_gettid));
    std::string name = OV::TestSupport::readTextFile("/proc/self/task/" + std::to_string(tid) + "/comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

TEST(ThreadControl, NamesAreCutToFifteenBytes) {
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {"InternConn", "InternConn"},
        {"exactly15bytes!", "exactly15bytes!"},
        {"sixteen bytes!!!", "sixteen bytes!!"},
        {"a much longer thread name", "a much longer t"},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& [given, kept] : cases) {
        std::string seen;
        bool accepted = false;
        std::thread([&] {
            accepted = OV::Platform::setCurrentThreadName(given).has_value();
            seen = nameInProc();
        }).join();
        EXPECT_TRUE(accepted) << given;
        EXPECT_EQ(seen, kept) << given;
    }
}

TEST(ThreadControl, IdlePriorityAppliesToTheGivenThreadOnly) {
    std::latch lowered(1);
    int policyInThread = -1;
    std::thread worker([&] {
        lowered.wait();
        policyInThread = sched_getscheduler(0);
    });
    EXPECT_TRUE(OV::Platform::setThreadIdlePriority(worker.native_handle()));
    lowered.count_down();
    worker.join();
    EXPECT_EQ(policyInThread, SCHED_IDLE);
    EXPECT_NE(sched_getscheduler(0), SCHED_IDLE) << "the calling thread keeps its class";
}

} // namespace

#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/threads/ThreadControl.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <latch>
#include <sched.h>
#include <sys/resource.h>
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
        std::thread([&, &given = given] {
            accepted = OV::Platform::setCurrentThreadName(given).has_value();
            seen = nameInProc();
        }).join();
        EXPECT_TRUE(accepted) << given;
        EXPECT_EQ(seen, kept) << given;
    }
}

// The calling thread's nice value, as the scheduler weighs it.
int ownNice() {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

// The lowered priority stays in the normal class: the threads the lowered thread starts (an upload's exchange) get it
// too and are not starved below every normal thread. Another thread's handle is refused and that thread untouched.
TEST(ThreadControl, TheLowestPriorityIsTheCallingThreadsAndItsNewThreadsInheritIt) {
    const int callerNice = ownNice();
    int lowered = 0;
    int policy = -1;
    int started = 0;
    int startedPolicy = -1;
    std::thread([&] {
        EXPECT_TRUE(OV::Platform::lowerThreadPriority(pthread_self()));
        lowered = ownNice();
        policy = sched_getscheduler(0);
        std::thread([&] {
            started = ownNice();
            startedPolicy = sched_getscheduler(0);
        }).join();
    }).join();
    EXPECT_EQ(lowered, 5);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(started, 5);
    EXPECT_EQ(startedPolicy, SCHED_OTHER);
    EXPECT_EQ(ownNice(), callerNice) << "the calling thread keeps its priority";

    std::latch asked(1);
    int otherNice = 0;
    std::thread other([&] {
        asked.wait();
        otherNice = ownNice();
    });
    const OV::GP::Status refused = OV::Platform::lowerThreadPriority(other.native_handle());
    asked.count_down();
    other.join();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().errorNumber(), EINVAL);
    EXPECT_EQ(otherNice, callerNice);
}

} // namespace

// The thread checks on in this file whatever the build, to test them (the file builds alone, outside the unity
// batches, so that the switch reaches OV/GP/Check.h).
#define OV_DCHECK_ON

#include "OV/GP/Check.h"

#include "ChildProcessOutput.h"

#include "platform/threads/TaskThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using OV::GP::Testing::runInChildProcess;
using OV::Platform::TaskThread;

TEST(ThreadCheck, CodeThatMustRunOnTheWorkerFailsElsewhereAndTheReverse) {
    const auto elsewhere = runInChildProcess([] {
        TaskThread worker("CheckTest");
        OV_DCHECK_RUNS_ON(worker);
    });
    EXPECT_EQ(elsewhere.exitCode, 1);
    EXPECT_NE(elsewhere.output.find("Check failed: (worker).isCurrentThread()"), std::string::npos) << elsewhere.output;
    const auto onTheWorker = runInChildProcess([] {
        TaskThread worker("CheckTest");
        worker.post([&] { OV_DCHECK_RUNS_OFF(worker); });
        worker.drain();
    });
    EXPECT_EQ(onTheWorker.exitCode, 1);
    EXPECT_NE(onTheWorker.output.find("Check failed: !(worker).isCurrentThread()"), std::string::npos)
        << onTheWorker.output;

    TaskThread worker("CheckTest");
    OV_DCHECK_RUNS_OFF(worker);
    std::atomic<bool> checked{false};
    worker.post([&] {
        OV_DCHECK_RUNS_ON(worker);
        checked = true;
    });
    worker.drain();
    EXPECT_TRUE(checked.load());
}

} // namespace

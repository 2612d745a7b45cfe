// The job stack between the device threads and the UI thread: its bound, its order, its close, and the
// application's side of it (a full stack and a shut-down release the event at once; posting allocates nothing).

#include "EditorTestSupport.h"
#include "JobStackTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/TestSupport/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

// Pushes shared pointers to numbered jobs and uses their reference counts to show who still holds
// a job: 1 means the test alone, 2 means that the stack holds it too. The handlers given to drain
// record the order in which jobs come out, and drain returns how many it handed out itself. Some
// handlers push or drain again, which fixes how jobs are divided between a running drain, a nested
// one and the next. The last test repeats the limits through AssigneryApp, where processJobs
// empties the stack and cancelJobs closes it for good.
TEST(JobStack, HoldsTheCapacityDrainsNewestFirstAndRefusesOnceClosed) {
    TestStack stack;
    std::vector<std::shared_ptr<NumberedJob>> jobs;
    // One job more than the capacity of 1024, so that the last push meets a full stack.
    for (int i = 0; i < 1025; ++i)
        jobs.push_back(std::make_shared<NumberedJob>(NumberedJob{i}));
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(stack.push(jobs[size_t(i)])) << i;
    EXPECT_FALSE(stack.push(jobs[1024])) << "the 1025th does not fit";
    EXPECT_EQ(jobs[1024].use_count(), 1) << "and stays with the caller alone";

    std::vector<int> order;
    EXPECT_EQ(stack.drain([&](const std::shared_ptr<NumberedJob>& job) { order.push_back(job->number); }), 1024u);
    ASSERT_EQ(order.size(), 1024u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], 1023 - int(i)) << "newest first";
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(jobs[size_t(i)].use_count(), 1) << "released after its turn";
    EXPECT_TRUE(stack.empty());

    // The drain has made room again, so this push must succeed; it leaves one job waiting for
    // close() to release.
    ASSERT_TRUE(stack.push(jobs[0]));
    stack.close();
    EXPECT_EQ(jobs[0].use_count(), 1) << "a waiting job is released unhandled";
    EXPECT_FALSE(stack.push(jobs[1]));
    EXPECT_EQ(stack.drain([](const auto&) { ADD_FAILURE() << "nothing left"; }), 0u);
}

TEST(JobStack, APushDuringTheDrainWaitsForTheNextDrainAndIsNumberedLater) {
    TestStack stack;
    stack.push(std::make_shared<NumberedJob>(NumberedJob{0}));
    stack.push(std::make_shared<NumberedJob>(NumberedJob{1}));
    std::vector<std::pair<int, uint64_t>> order;
    // A handler with a second parameter also receives the number the stack gave the job when it
    // was pushed.
    const auto record = [&](const std::shared_ptr<NumberedJob>& job, uint64_t sequence) {
        order.emplace_back(job->number, sequence);
        // Job 0 is the last of the first drain, so job 2 arrives while that drain is still
        // running. It must not raise that drain's count above 2.
        if (job->number == 0)
            stack.push(std::make_shared<NumberedJob>(NumberedJob{2}));
    };
    EXPECT_EQ(stack.drain(record), 2u) << "a drain takes the jobs that waited when it began";
    EXPECT_FALSE(stack.empty());
    EXPECT_EQ(stack.drain(record), 1u);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].first, 1);
    EXPECT_EQ(order[1].first, 0);
    EXPECT_EQ(order[2].first, 2) << "pushed while draining, handled by the next drain";
    // Handed out 1, 0, 2; numbered in the order of the pushes.
    EXPECT_LT(order[1].second, order[0].second);
    EXPECT_LT(order[0].second, order[2].second);
}

TEST(JobStack, ADrainInsideAHandlerTakesTheNewerJobsThenWhatTheOuterDrainStillHolds) {
    // A modal loop inside a handler drains again: it hands out what was pushed since the outer drain began, then the
    // outer drain's older jobs, so that it leaves nothing older waiting; the outer drain then ends.
    TestStack stack;
    for (int i = 0; i < 3; ++i)
        stack.push(std::make_shared<NumberedJob>(NumberedJob{i}));
    std::vector<int> outer;
    std::vector<int> inner;
    const std::size_t handled = stack.drain([&](const std::shared_ptr<NumberedJob>& job) {
        outer.push_back(job->number);
        // Job 2 comes first and is the only one that drains again. If job 1 or 0 returned to the
        // outer drain, it would show up in outer.
        if (job->number != 2)
            return;
        stack.push(std::make_shared<NumberedJob>(NumberedJob{3}));
        stack.push(std::make_shared<NumberedJob>(NumberedJob{4}));
        EXPECT_EQ(stack.drain([&](const std::shared_ptr<NumberedJob>& nested) { inner.push_back(nested->number); }),
                  4u);
    });
    // Each drain counts only what it handed out: 1 here and 4 inside, together the five jobs
    // pushed.
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(outer, std::vector<int>{2});
    EXPECT_EQ(inner, (std::vector<int>{4, 3, 1, 0}));
    EXPECT_TRUE(stack.empty());
}

TEST(AssigneryJobs, AFullStackAndAShutDownReleaseTheEventAtOnceAndPostingAllocatesNothing) {
    AssigneryTesting::EditorWorld world;
    AssigneryApp app;
    std::vector<std::shared_ptr<AsynchronousEvent>> events;
    // The events are created before the counter starts, so their own allocations are not counted
    // as part of posting.
    for (uint32_t i = 0; i < 1025; ++i)
        events.push_back(std::make_shared<PageChangeEvent>(nullptr, i));
    {
        TestSupport::AllocationCounter counter;
        for (const auto& event : events)
            app.onAsynchronousEvent(event);
        EXPECT_EQ(counter.count(), 0u) << "posting takes a reference and no memory";
    }
    // One reference is in the vector and the other on the stack, so a count of 2 shows that the
    // event is waiting.
    for (size_t i = 0; i < 1024; ++i)
        EXPECT_EQ(events[i].use_count(), 2) << "waiting on the stack";
    EXPECT_EQ(events[1024].use_count(), 1) << "the 1025th was released at once";

    app.processJobs();
    // The loop goes by reference because a copy of the pointer would itself raise the count to 2.
    for (const auto& event : events)
        EXPECT_EQ(event.use_count(), 1) << "the drain handled and released every job";

    app.onAsynchronousEvent(events[0]);
    // Cancelling must do two things: drop the event that is already waiting, without a processJobs
    // call, and turn away those posted later.
    app.cancelJobs();
    EXPECT_EQ(events[0].use_count(), 1) << "cancelled";
    app.onAsynchronousEvent(events[1]);
    EXPECT_EQ(events[1].use_count(), 1) << "refused after cancelJobs";
    app.exit(false);
}

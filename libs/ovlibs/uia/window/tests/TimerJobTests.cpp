/*
 * Drives timer jobs by hand and compares the exact order of their calls. Scripted jobs and a fake
 * progress owner write into one shared log, and the fake tick source produces no ticks, so in the
 * fixture's tests time passes only when tick() is called. A start steps the job at once and then
 * tells the owner; each later tick asks the owner, advances the job and steps it again while work
 * is left. Aggregated jobs run their children in turn behind a single registration.
 */
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/ProgressIndicator.h"
#include "OV/UIA/TimerJob.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

using Log = std::vector<std::string>;

// Logs the start and end of a job and leaves the other notifications without effect. Setting
// windowUp to false makes mayStep refuse, and the job then skips its ticks.
class FakeProgress : public ProgressIndicator {
public:
    explicit FakeProgress(Log& log) : m_log(log) {}
    void show() override {}
    void setText(const std::string&) override {}
    void setValue(uint32_t) override {}
    void close() override {}
    bool isVisible() const override { return windowUp; }
    void setCancelHandler(std::function<void()>) override {}
    void setTitle(const std::string&) override {}
    void jobStarted() override { m_log.push_back("jobStarted"); }
    void jobEnded() override { m_log.push_back("jobEnded"); }
    bool mayStep(uint32_t code, void*) override {
        EXPECT_EQ(code, kTickEventCode);
        return windowUp;
    }
    bool windowUp = true;

private:
    // A reference, so the log has to outlive this object.
    Log& m_log;
};

// A job whose advance answers from a script: true while entries are left and the front entry is true.
class ScriptedJob : public TimerJob {
public:
    // Each advance uses up one entry. {true, true, false} therefore allows two more steps after
    // the first, and an empty script ends the job on its first advance.
    ScriptedJob(std::string name, Log& log, std::deque<bool> advances, ProgressIndicator* owner = nullptr)
        : TimerJob(owner), m_name(std::move(name)), m_log(log), m_advances(std::move(advances)) {}
    void step() override { m_log.push_back(m_name + ".step"); }
    bool advance() override {
        m_log.push_back(m_name + ".advance");
        if (m_advances.empty()) {
            return false;
        }
        const bool more = m_advances.front();
        m_advances.pop_front();
        return more;
    }

private:
    std::string m_name;
    Log& m_log;
    std::deque<bool> m_advances;
};

// Only notes whether the manager wants ticks, which lets the tests see the source being switched
// on with the first job and off with the last.
class NoTickSource : public AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override { isRunning = true; }
    void stop() override { isRunning = false; }
    bool running() const override { return isRunning; }
    bool isRunning = false;
};

class TimerJobTests : public ::testing::Test {
protected:
    TimerJobTests() : m_progress(m_log) {
        auto source = std::make_unique<NoTickSource>();
        // Kept before ownership moves into the manager, which holds the source from then on.
        m_source = source.get();
        m_manager.replaceTickSource(std::move(source));
    }

    EventTimerManager m_manager;
    NoTickSource* m_source = nullptr;
    // Declared before m_progress, because members are constructed in this order and m_progress
    // takes a reference to the log.
    Log m_log;
    FakeProgress m_progress;
};

TEST_F(TimerJobTests, AJobThatIsDoneOnItsFirstTickEndsWithoutAnotherStep) {
    ScriptedJob job("job", m_log, {false}, &m_progress);
    EXPECT_TRUE(job.start());
    ASSERT_TRUE(job.running());
    EXPECT_EQ(job.node()->interval, 40);
    EXPECT_EQ(job.node()->priority, -10);
    EXPECT_TRUE(m_source->isRunning);
    m_manager.tick();
    // The first two entries come from start(), the other two from the tick: advance answers false,
    // so no second step follows and the owner is told of the end.
    EXPECT_EQ(m_log, (Log{"job.step", "jobStarted", "job.advance", "jobEnded"}));
    EXPECT_FALSE(job.running());
    EXPECT_EQ(job.owner(), nullptr);
    EXPECT_TRUE(m_manager.empty());
    EXPECT_FALSE(m_source->isRunning);
}

TEST_F(TimerJobTests, StepsFollowEachSuccessfulAdvanceAndTheOwnerMaySkipTicks) {
    // Four ticks use three entries. The first and third tick advance and step, the second is
    // refused and logs nothing, and the fourth gets false and ends the job.
    ScriptedJob job("job", m_log, {true, true, false}, &m_progress);
    job.start();
    m_manager.tick();
    m_progress.windowUp = false;
    m_manager.tick(); // skipped: the owner's window is not up
    m_progress.windowUp = true;
    m_manager.tick();
    m_manager.tick();
    EXPECT_EQ(m_log, (Log{"job.step", "jobStarted", "job.advance", "job.step", "job.advance", "job.step", "job.advance",
                          "jobEnded"}));
}

TEST_F(TimerJobTests, JobIntervalFollowsThePeriod) {
    ASSERT_TRUE(m_manager.setPeriod(25));
    ScriptedJob job("job", m_log, {true});
    job.start();
    // With a period of 25 the interval is 50, twice the period, where the default period gave 40.
    // This job has no owner, so its ticks need nobody's consent.
    EXPECT_EQ(job.node()->interval, 50);
    job.stop();
    EXPECT_TRUE(m_manager.empty());
}

TEST_F(TimerJobTests, RestartingARunningJobLeavesItWithoutOwner) {
    ScriptedJob job("job", m_log, {true, true}, &m_progress);
    job.start();
    job.start();
    // The second start first ends the running job, which logs jobEnded and drops the owner. The
    // new run steps but has nobody left to tell, so no second jobStarted appears.
    EXPECT_EQ(m_log, (Log{"job.step", "jobStarted", "jobEnded", "job.step"}));
    EXPECT_EQ(job.owner(), nullptr);
    EXPECT_TRUE(job.running());
    EXPECT_EQ(m_manager.first(), job.node());
    // A single node in the list: the restart did not register the job twice.
    EXPECT_EQ(m_manager.first()->next, nullptr);
}

TEST_F(TimerJobTests, DestroyingARunningJobRemovesItsNodeAndTellsTheOwner) {
    {
        ScriptedJob job("job", m_log, {true}, &m_progress);
        job.start();
    }
    EXPECT_EQ(m_log, (Log{"job.step", "jobStarted", "jobEnded"}));
    EXPECT_TRUE(m_manager.empty());
    // A node still linked here would point into the destroyed job.
    m_manager.tick();
}

TEST_F(TimerJobTests, RunToCompletionWorksInsideTheCallerAndIgnoresTicksMeanwhile) {
    ScriptedJob job("job", m_log, {true, true, false}, &m_progress);
    // The caller's own loop does the work: no tick() is called, yet the log equals that of a
    // ticked job.
    job.runToCompletion();
    EXPECT_EQ(m_log, (Log{"job.step", "jobStarted", "job.advance", "job.step", "job.advance", "job.step", "job.advance",
                          "jobEnded"}));
    EXPECT_FALSE(job.running());
}

TEST_F(TimerJobTests, FinishStepsOnce) {
    ScriptedJob job("job", m_log, {});
    job.finish();
    // The second call finds the job finished and does not step again. A later start() clears that
    // mark.
    job.finish();
    EXPECT_TRUE(job.finished());
    EXPECT_EQ(m_log, (Log{"job.step"}));
    job.start();
    EXPECT_FALSE(job.finished());
    job.stop();
}

TEST_F(TimerJobTests, AggregatedJobRunsItsChildrenOneAfterAnother) {
    AggregatedTimerJob aggregate(&m_progress);
    // Passed with true below, so the aggregate owns it and the test does not delete it. The job on
    // the stack is passed with false; the null entry is ignored and not counted.
    auto* first = new ScriptedJob("a", m_log, {true, false});
    ScriptedJob second("b", m_log, {false});
    aggregate.addJob(first, true);
    aggregate.addJob(nullptr, true);
    aggregate.addJob(&second, false);
    EXPECT_EQ(aggregate.count(), 2u);
    EXPECT_TRUE(first->childMode());
    EXPECT_EQ(second.owner(), &m_progress);

    ASSERT_TRUE(aggregate.start());
    EXPECT_EQ(aggregate.current(), first);
    EXPECT_FALSE(first->running()); // children never register
    // The owner hears one start for the whole group, not one for each child.
    EXPECT_EQ(m_log, (Log{"a.step", "jobStarted"}));

    m_log.clear();
    m_manager.tick(); // a goes on
    EXPECT_EQ(m_log, (Log{"a.advance", "a.step"}));

    m_log.clear();
    m_manager.tick(); // a is done: b becomes current on the same tick and steps
    EXPECT_EQ(m_log, (Log{"a.advance", "b.step"}));
    EXPECT_EQ(aggregate.current(), &second);

    m_log.clear();
    m_manager.tick(); // b is done: the aggregate reaches the end
    EXPECT_EQ(m_log, (Log{"b.advance"}));
    EXPECT_TRUE(aggregate.running());

    m_log.clear();
    m_manager.tick(); // and stops on the following tick
    EXPECT_EQ(m_log, (Log{"jobEnded"}));
    EXPECT_FALSE(aggregate.running());
    EXPECT_TRUE(m_manager.empty());
}

TEST_F(TimerJobTests, AggregatedJobWithoutChildrenDoesNotStart) {
    AggregatedTimerJob aggregate(&m_progress);
    EXPECT_FALSE(aggregate.start());
    EXPECT_FALSE(aggregate.running());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(TimerJobTests, AggregatedFinishFinishesTheRemainingChildren) {
    AggregatedTimerJob aggregate;
    ScriptedJob a("a", m_log, {false}), b("b", m_log, {false});
    aggregate.addJob(&a, false);
    aggregate.addJob(&b, false);
    aggregate.start();
    m_log.clear();
    aggregate.finish();
    // The log was emptied after the start, so these are steps of finish() alone: two by the
    // current child and one by the waiting child, with no advance asked.
    EXPECT_EQ(m_log, (Log{"a.step", "a.step", "b.step"}));
    EXPECT_TRUE(a.finished());
    EXPECT_TRUE(b.finished());
    aggregate.stop();
}

} // namespace
} // namespace OV::UIA

namespace OV::UIA {
namespace {

TEST(TimerJobLifetimeTests, AJobThatOutlivesItsManagerLeavesTheNextManagerAlone) {
    Log log;
    // The fixture is not used, because its own manager would still be there when the first one
    // here goes away.
    FakeProgress progress(log);
    ScriptedJob job("job", log, {true}, &progress);
    {
        EventTimerManager first;
        job.start();
        ASSERT_TRUE(job.running());
    }
    EventTimerManager second;
    // Must neither touch the list of the second manager nor tell the owner again; jobEnded stands
    // in the log once.
    job.stop(); // the node went with the first manager
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(log, (Log{"job.step", "jobStarted", "jobEnded"}));
}

} // namespace
} // namespace OV::UIA

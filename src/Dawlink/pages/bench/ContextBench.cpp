// One parameter change through the page framework, from the caller's call until the bound page's hook has run and
// the view's changed callback has fired, beside the bare hand-off it rests on: a std::thread with a mutex and
// condition-variable queue carrying a closure of the same captures, which signals the caller. Both signal the
// caller the same way; the rounds alternate in one run. Goal: within 1.5 times the bare hand-off (medians).

#include "ov/pic/Context.h"

#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using ov::pic::InternedString;
using ov::pic::Value;

constexpr double kGoal = 1.5;
constexpr int kRounds = 61;
constexpr int kCallsPerRound = 100;

// The caller's side of a hand-off: a count that the other thread raises and the caller waits for.
class Arrivals {
public:
    void arrive() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_count;
        }
        m_arrived.notify_one();
    }
    void waitFor(std::uint64_t count) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_arrived.wait(hold, [&] { return m_count >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::uint64_t m_count = 0;
};

// A page bound to one integer parameter: its hook tells the caller that the change has arrived.
class HookPage : public ov::pic::Page {
public:
    HookPage(Arrivals& arrivals) : Page(InternedString::fromString("page.bench")), m_arrivals(arrivals) {}
    void render(OV::UIA::Picture&, OV::GP::Rect&, bool) override {}
    void refreshStyle() override {}
    void parameterAdded(const ov::pic::Parameter&) override {}
    void parameterChanged(InternedString, std::int64_t value) override {
        m_value = value;
        m_arrivals.arrive();
    }
    void parameterChanged(InternedString, double, bool) override {}
    void textAdded(InternedString, const std::string&) override {}
    void textChanged(InternedString, const std::string&) override {}

private:
    Arrivals& m_arrivals;
    std::int64_t m_value = 0;
};

// The reference: one thread of its own over a mutex and condition-variable queue.
class BareWorker {
public:
    BareWorker() : m_thread([this] { serve(); }) {}
    ~BareWorker() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_queued.notify_one();
        m_thread.join();
    }
    void post(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_tasks.push_back(std::move(task));
        }
        m_queued.notify_one();
    }

private:
    void serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_queued.wait(hold, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread; // last: started once the members above exist
};

void BM_SetParameterValueUntilTheViewIsTold(benchmark::State& state) {
    const InternedString parameterId = InternedString::fromString("p.bench");
    const InternedString viewId = InternedString::fromString("left_screen");

    Arrivals framework;
    std::uint64_t viewChanges = 0; // counted on the worker, read once it is quiet
    ov::pic::Context context;
    context.addView(viewId, {0, 0, 480, 272}).get();
    OV::GP::ScopedConnection viewConnection = context.getView(viewId).get()->connectChanged([&] { ++viewChanges; });
    auto page = std::make_unique<HookPage>(framework);
    page->bindParameter({parameterId, ov::pic::ValueKind::Integer});
    context.pushPage(std::move(page)).get();
    context.addParameter(ov::pic::Parameter(parameterId, 0, INT64_MAX, 0), false).get();
    context.showPage(InternedString::fromString("page.bench"), viewId).get();
    const std::uint64_t viewChangesBefore = viewChanges;

    std::int64_t frameworkValue = 0;
    std::uint64_t frameworkSent = 0;
    auto measured = [&] {
        context.setParameterValue(parameterId, Value(++frameworkValue));
        framework.waitFor(++frameworkSent);
    };

    Arrivals bare;
    BareWorker worker;
    std::int64_t sink = 0;
    std::int64_t bareValue = 0;
    std::uint64_t bareSent = 0;
    auto reference = [&] {
        // The captures of the framework's task: an owner, an id and a value.
        worker.post([owner = &sink, parameterId, value = Value(++bareValue), &bare] {
            *owner = ov::pic::toInteger(value) + static_cast<std::int64_t>(parameterId.hash() & 1);
            bare.arrive();
        });
        bare.waitFor(++bareSent);
    };

    OV::TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    context.getParameter(parameterId).get(); // the worker is quiet: the view counts can be read
    if (viewChanges - viewChangesBefore != frameworkSent)
        state.SkipWithError("the view's changed callback did not fire once per change");
    state.counters["changes"] = static_cast<double>(frameworkSent);
}
BENCHMARK(BM_SetParameterValueUntilTheViewIsTold)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

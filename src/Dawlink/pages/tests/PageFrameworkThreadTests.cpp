// The framework's threads: the worker's order and its end, and the operations other threads call while it runs.
// These tests also run instrumented, under ThreadSanitizer and under AddressSanitizer.

#include "RecordingPage.h"

#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"
#include "ov/thread_pool.h"

#include "OV/TestSupport/RoundThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace ov::pic::testing {
namespace {

TEST(PageFrameworkThreadTest, TasksFromFourThreadsRunOneAtATimeEachThreadsInOrder) {
    constexpr int kThreads = 4;
    constexpr int kTasksPerThread = 2500;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::vector<std::vector<int>> ran(kThreads); // written on the worker only
    {
        thread_pool pool(1);
        std::vector<std::thread> submitters;
        for (int t = 0; t < kThreads; ++t)
            submitters.emplace_back([&, t] {
                for (int i = 0; i < kTasksPerThread; ++i)
                    pool.submit([&, t, i] {
                        if (running.fetch_add(1) != 0)
                            overlaps.fetch_add(1);
                        ran[t].push_back(i);
                        running.fetch_sub(1);
                    });
            });
        for (std::thread& submitter : submitters)
            submitter.join();
    } // the pool's destructor waits for the tasks
    EXPECT_EQ(overlaps.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ran[t].size(), static_cast<std::size_t>(kTasksPerThread)) << "thread " << t;
        for (int i = 0; i < kTasksPerThread; ++i)
            ASSERT_EQ(ran[t][i], i) << "thread " << t;
    }
}

TEST(PageFrameworkThreadTest, DestroyingAContextWaitsForItsQueuedTasks) {
    auto ran = std::make_shared<std::atomic<int>>(0);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> destroying{false};
    std::thread opener;
    {
        // A page whose first text holds the worker until the context's destructor has been called.
        struct GatedPage : RecordingPage {
            GatedPage(std::shared_future<void> gate, std::shared_ptr<std::atomic<int>> count)
                : RecordingPage("page.gated"), m_gate(std::move(gate)), m_count(std::move(count)) {}
            void textAdded(InternedString, const std::string&) override { m_gate.wait(); }
            void textChanged(InternedString, const std::string&) override { m_count->fetch_add(1); }
            std::shared_future<void> m_gate;
            std::shared_ptr<std::atomic<int>> m_count;
        };
        Context context;
        context.pushPage(std::make_unique<GatedPage>(opened, ran)).get();
        context.setPageText(id("page.gated"), id("count"), "start");
        for (int i = 0; i < 1000; ++i)
            context.setPageText(id("page.gated"), id("count"), std::to_string(i));
        context.setPageText(id("page.missing"), id("count"), "nobody"); // fails, the worker goes on
        context.setPageText(id("page.gated"), id("count"), "last");
        opener = std::thread([&] {
            while (!destroying.load())
                std::this_thread::yield();
            gate.set_value();
        });
        destroying = true;
    }
    EXPECT_EQ(ran->load(), 1001);
    opener.join();
}

// A page that keeps what its hooks change and what its render reads in atomics, as a page must.
class CountingPage : public Page {
public:
    explicit CountingPage(const char* pageId) : Page(testing::id(pageId)) {}
    void render(OV::UIA::Picture& picture, OV::GP::Rect& rectangle, bool) override {
        picture.fill(0xFF000000u | static_cast<std::uint32_t>(m_value.load() & 0xFF));
        rectangle.right = rectangle.left + 1;
    }
    void refreshStyle() override {}
    void parameterAdded(const Parameter& parameter) override { m_value = toInteger(parameter.value()); }
    void parameterChanged(InternedString, std::int64_t value) override { m_value = value; }
    void parameterChanged(InternedString, double, bool) override {}
    void textAdded(InternedString, const std::string&) override {}
    void textChanged(InternedString, const std::string&) override {}

    std::atomic<std::int64_t> m_value{0};
};

TEST(PageFrameworkThreadTest, ValuesLookUpsRendersAndPageSwitchesSideBySide) {
    Context context;
    const InternedString views[] = {id("left_screen"), id("rightDisplay")};
    context.addView(views[0], {0, 0, 480, 272}).get();
    context.addView(views[1], {480, 0, 960, 272}).get();
    const View* shown[] = {context.getView(views[0]).get(), context.getView(views[1]).get()};
    std::atomic<int> viewChanges{0};
    OV::GP::ScopedConnection left = shown[0]->connectChanged([&] { viewChanges.fetch_add(1); });
    OV::GP::ScopedConnection right = shown[1]->connectChanged([&] { viewChanges.fetch_add(1); });

    const InternedString parameters[] = {id("p.0"), id("p.1"), id("p.2"), id("p.3")};
    const InternedString pages[] = {id("page.a"), id("page.b")};
    for (const char* pageId : {"page.a", "page.b"}) {
        auto page = std::make_unique<CountingPage>(pageId);
        for (InternedString parameter : parameters)
            page->bindParameter({parameter, ValueKind::Integer});
        context.pushPage(std::move(page)).get();
    }
    for (InternedString parameter : parameters)
        static_cast<void>(context.addParameter(Parameter(parameter, 0, 1000, 0), true)); // dropped, as the pages do
    for (InternedString view : views)
        context.showPage(pages[0], view).get();

    std::atomic<std::int64_t> seen{0};
    OV::TestSupport::RoundThreads threads;
    for (int t = 0; t < 4; ++t)
        threads.start([&, t](std::uint64_t round) {
            context.setParameterValue(parameters[t], Value(static_cast<std::int64_t>(round % 1000)));
            // The parameter another thread sets: its value is read while the worker may be writing it.
            const Parameter* parameter = context.getParameter(parameters[(t + 1) % 4]).get();
            for (int read = 0; read < 10; ++read)
                seen.fetch_add(toInteger(parameter->value()));
        });
    threads.start([&](std::uint64_t) {
        for (const View* view : shown) {
            OV::GP::Rect rectangle{};
            static_cast<void>(view->render(rectangle).pixels()[0]);
        }
    });
    threads.start([&](std::uint64_t round) { context.showPage(pages[round % 2], views[round % 2]).get(); });
    // Pages pushed while a parameter they bind to is replaced again and again: announcements reach pages whose
    // push is still on its way. After the first 50 ids the pushes are duplicates, refused and destroyed.
    const InternedString replaced = id("p.replaced");
    threads.start([&](std::uint64_t round) {
        context.addParameter(Parameter(replaced, 0, 10 + static_cast<std::int64_t>(round % 2), 0), true).get();
    });
    threads.start([&](std::uint64_t round) {
        auto page = std::make_unique<CountingPage>(("page.pushed" + std::to_string(round % 50)).c_str());
        page->bindParameter({replaced, ValueKind::Integer});
        try {
            context.pushPage(std::move(page)).get();
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.code(), Exception::kIdAlreadyExists);
        }
    });
    EXPECT_TRUE(threads.waitForRounds(200));
    threads.stop();
    EXPECT_GT(viewChanges.load(), 0);
}

} // namespace
} // namespace ov::pic::testing

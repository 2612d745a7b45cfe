#include "OV/GP/ResourceRegistry.h"

#include "ChildProcessOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using OV::GP::ByteRange;
using OV::GP::InternedString;
using OV::GP::ResourceId;
namespace ResourceRegistry = OV::GP::ResourceRegistry;

// The registry is process-wide: every test registers names and numbers of its own.
const std::uint8_t kFirst[] = {1, 2, 3};
const std::uint8_t kSecond[] = {4, 5};

void expectRange(ByteRange found, const std::uint8_t* data, std::uint64_t size) {
    EXPECT_EQ(found.data, data);
    EXPECT_EQ(found.size, size);
}

void expectError(const std::function<void()>& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected \"" << message << '"';
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

TEST(ResourceRegistry, IdKeyHashIsFnvOfTheIdPlusTheScaledTypeHash) {
    const struct {
        std::int32_t id;
        const char* type;
        std::uint64_t hash;
    } cases[] = {
        {0, "PNG", 0x98b4f1cadb7e13f5ULL},   {1, "PNG", 0xf8ba45c285485764ULL},
        {-1, "TTFd", 0xbd7e7117e0013951ULL}, {0x12345678, "STYLESHEET", 0xa58dfd0798b0b365ULL},
        {1, "", 0x949981f02f95d764ULL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OV::GP::ResourceIdHash{}(ResourceId{c.id, InternedString::fromString(c.type)}), c.hash)
            << c.id << ' ' << c.type;
    }
}

TEST(ResourceRegistry, FindsARegisteredResourceByNameAndByTypeAndNumber) {
    auto& entry = ResourceRegistry::add(InternedString::fromString("test.png"),
                                        InternedString::fromString("test/found.png"), 9001, {kFirst, sizeof kFirst});
    EXPECT_EQ(entry.first.id, 9001);
    EXPECT_TRUE(entry.first.type == InternedString::fromString("test.png"));
    expectRange(entry.second, kFirst, sizeof kFirst);

    // Keys are interned handles: the same texts interned again find the entry.
    expectRange(ResourceRegistry::findByName(InternedString::fromString(std::string("test/") + "found.png")), kFirst,
                sizeof kFirst);
    expectRange(ResourceRegistry::findById(InternedString::fromString("test.png"), 9001), kFirst, sizeof kFirst);
    EXPECT_EQ(OV::GP::resourceMapByName().count(InternedString::fromString("test/found.png")), 1u);
}

TEST(ResourceRegistry, OneNumberMayExistUnderSeveralTypes) {
    ResourceRegistry::add(InternedString::fromString("test.ttf"), InternedString::fromString("test/one.ttf"), 1,
                          {kFirst, sizeof kFirst});
    ResourceRegistry::add(InternedString::fromString("test.css"), InternedString::fromString("test/one.css"), 1,
                          {kSecond, sizeof kSecond});
    expectRange(ResourceRegistry::findById(InternedString::fromString("test.ttf"), 1), kFirst, sizeof kFirst);
    expectRange(ResourceRegistry::findById(InternedString::fromString("test.css"), 1), kSecond, sizeof kSecond);
}

TEST(ResourceRegistry, DuplicatesAreRefused) {
    ResourceRegistry::add(InternedString::fromString("test.dup"), InternedString::fromString("test/dup-a"), 7,
                          {kFirst, sizeof kFirst});

    // The same name under another type and number.
    expectError(
        [] {
            ResourceRegistry::add(InternedString::fromString("test.other"), InternedString::fromString("test/dup-a"), 8,
                                  {kSecond, 2});
        },
        "resource already registered");
    expectRange(ResourceRegistry::findByName(InternedString::fromString("test/dup-a")), kFirst, sizeof kFirst);
    expectError([] { ResourceRegistry::findById(InternedString::fromString("test.other"), 8); }, "resource not found");

    // A new name with a type and number that are taken: refused, but the name stays registered.
    expectError(
        [] {
            ResourceRegistry::add(InternedString::fromString("test.dup"), InternedString::fromString("test/dup-b"), 7,
                                  {kSecond, 2});
        },
        "resource already registered");
    expectRange(ResourceRegistry::findByName(InternedString::fromString("test/dup-b")), kSecond, 2);
    expectRange(ResourceRegistry::findById(InternedString::fromString("test.dup"), 7), kFirst, sizeof kFirst);
}

TEST(ResourceRegistry, UnknownKeysAreNotFoundAndChangeNothing) {
    ResourceRegistry::add(InternedString::fromString("test.known"), InternedString::fromString("test/known"), 3,
                          {kFirst, sizeof kFirst});
    const std::size_t byName = OV::GP::resourceMapByName().size();
    const std::size_t byId = OV::GP::resourceMapById().size();

    expectError([] { ResourceRegistry::findByName(InternedString::fromString("test/unknown")); }, "resource not found");
    expectError([] { ResourceRegistry::findByName(InternedString::fromString("test/KNOWN")); }, "resource not found");
    expectError([] { ResourceRegistry::findById(InternedString::fromString("test.known"), 4); }, "resource not found");
    expectError([] { ResourceRegistry::findById(InternedString::fromString("test.unknown"), 3); },
                "resource not found");
    EXPECT_EQ(OV::GP::resourceMapByName().size(), byName);
    EXPECT_EQ(OV::GP::resourceMapById().size(), byId);
}

TEST(ResourceRegistry, AnEmptyResourceIsKeptAsRegistered) {
    ResourceRegistry::add(InternedString::fromString("test.empty"), InternedString::fromString("test/empty"), 0,
                          {kFirst, 0});
    expectRange(ResourceRegistry::findByName(InternedString::fromString("test/empty")), kFirst, 0);
    expectRange(ResourceRegistry::findById(InternedString::fromString("test.empty"), 0), kFirst, 0);
}

// What the registration left to the first use and the two threads of the test below tell each other.
struct FirstUse {
    std::atomic<int> runs{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool registering = false;
    bool secondAsking = false;
    bool secondAnswered = false;
};

FirstUse& firstUse() {
    static FirstUse state;
    return state;
}

// Registers two resources once the second thread has begun its lookup, holding that lookup off for up to 200 ms
// first: a lookup that does not wait for the registration answers within that time, "not found".
void registerWhileTheSecondThreadAsks() {
    FirstUse& state = firstUse();
    ++state.runs;
    std::unique_lock lock(state.mutex);
    state.registering = true;
    state.changed.notify_all();
    EXPECT_TRUE(state.changed.wait_for(lock, std::chrono::seconds(20), [&] { return state.secondAsking; }));
    EXPECT_FALSE(state.changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return state.secondAnswered; }))
        << "the second thread's lookup did not wait for the registration";
    lock.unlock();
    ResourceRegistry::add(InternedString::fromString("test.first"), InternedString::fromString("test/first-use"), 1,
                          {kFirst, sizeof kFirst});
    // The registration's own lookups go on at once.
    expectRange(ResourceRegistry::findById(InternedString::fromString("test.first"), 1), kFirst, sizeof kFirst);
    ResourceRegistry::add(InternedString::fromString("test.first"), InternedString::fromString("test/first-use-2"), 2,
                          {kSecond, sizeof kSecond});
}

ByteRange lookUpFirstUse() {
    return ResourceRegistry::findByName(InternedString::fromString("test/first-use-2"));
}

// The registration left to the first use runs once; a lookup from a second thread while it runs waits for it and
// answers what the first thread's does. In a child: the registry is the process's.
TEST(ResourceRegistry, ARegistrationLeftToTheFirstUseRunsOnceAndSecondThreadsWaitForIt) {
    const auto child = OV::GP::Testing::runInChildProcess([] {
        alarm(60); // a use that waits for itself ends the child
        ResourceRegistry::registerOnFirstUse(&registerWhileTheSecondThreadAsks);
        FirstUse& state = firstUse();
        EXPECT_EQ(state.runs.load(), 0) << "nothing is registered before the first use";
        ByteRange first;
        ByteRange second;
        std::thread firstThread([&] { first = lookUpFirstUse(); });
        std::thread secondThread([&] {
            {
                std::unique_lock lock(state.mutex);
                state.changed.wait_for(lock, std::chrono::seconds(20), [&] { return state.registering; });
                state.secondAsking = true;
                state.changed.notify_all();
            }
            try {
                second = lookUpFirstUse();
            } catch (const std::runtime_error& error) {
                ADD_FAILURE() << "the second thread: " << error.what();
            }
            std::lock_guard lock(state.mutex);
            state.secondAnswered = true;
            state.changed.notify_all();
        });
        firstThread.join();
        secondThread.join();
        expectRange(first, kSecond, sizeof kSecond);
        expectRange(second, kSecond, sizeof kSecond);
        expectRange(ResourceRegistry::findByName(InternedString::fromString("test/first-use")), kFirst, sizeof kFirst);
        EXPECT_EQ(state.runs.load(), 1);
        if (testing::Test::HasFailure())
            _exit(1);
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

} // namespace

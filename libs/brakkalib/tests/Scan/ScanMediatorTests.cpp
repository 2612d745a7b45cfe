/*
 * Checks the stack and the state word that scanner and host share, by laying out bytes in a
 * ScanSectionFixture and reading top, data and state back after each call. A string entry is the
 * text, a zero byte and a length word counting both; a path is a counted blob under a separate
 * entry that holds the blob's size, so it pops in two steps from the top down. The table feeds
 * malformed stacks to the same pops. The wait tests put the host on a second thread, and the last
 * tests cover the section's name and opening it as shared memory.
 */
#include "OV/BRAKKA/HOSTING/ScanMediator.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "ScanSectionFixture.h"
#include "platform/process/ProcessIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace OV::BRAKKA::HOSTING;
using namespace std::chrono_literals;
using OV::BRAKKA::HOSTING::Testing::ScanSectionFixture;
namespace Layout = ScanSectionLayout;

std::string dataBytes(const ScanSectionFixture& s, std::uint32_t from, std::uint32_t count) {
    return std::string(reinterpret_cast<const char*>(s.data() + from), count);
}

TEST(ScanMediatorTests, WorkedExamplePopsThePathAndPushesTheAnswerAboveNothing) {
    ScanSectionFixture s;
    s.pushPath("C:\\A.dll");
    ASSERT_EQ(s.top(), 24u);
    // From the bottom: count 8, the 8 path bytes, blob length 12 (count word and bytes), then the
    // size entry, 12 with its own length 4. That is 4 + 8 + 4 + 4 + 4 = 24.
    EXPECT_EQ(dataBytes(s, 0, 24), std::string("\x08\0\0\0C:\\A.dll\x0C\0\0\0\x0C\0\0\0\x04\0\0\0", 24));

    std::u16string path;
    ASSERT_TRUE(popMediatorWideString(s.section(), path));
    EXPECT_EQ(path, u"C:\\A.dll");
    EXPECT_EQ(s.top(), 0u);

    const std::string answer("ab\0c", 4);
    ASSERT_TRUE(pushMediatorString(s.section(), answer));
    EXPECT_EQ(s.top(), 4u + 5u);
    EXPECT_EQ(dataBytes(s, 0, 9), std::string("ab\0c\0\x05\0\0\0", 9));
    std::string popped;
    ASSERT_TRUE(popMediatorString(s.section(), popped));
    EXPECT_EQ(popped, answer);
    EXPECT_EQ(s.top(), 0u);
}

TEST(ScanMediatorTests, PushFitsUpToTheLimitAndARefusedPushChangesNothing) {
    ScanSectionFixture s;
    // A push must leave the top below 102400: 102394 + 5 = 102399 fits, while one byte more is
    // refused.
    ASSERT_TRUE(pushMediatorString(s.section(), std::string(102394, 'x')));
    EXPECT_EQ(s.top(), 102394u + 5u);

    ScanSectionFixture t;
    EXPECT_FALSE(pushMediatorString(t.section(), std::string(102395, 'x')));
    EXPECT_EQ(t.top(), 0u);
    EXPECT_EQ(t.data()[0], 0);

    t.setTop(1000);
    EXPECT_FALSE(pushMediatorString(t.section(), std::string(102395 - 1000, 'x')));
    EXPECT_TRUE(pushMediatorString(t.section(), std::string(102394 - 1000, 'x')));
}

TEST(ScanMediatorTests, SmallestEntriesPopAsEmptyTexts) {
    ScanSectionFixture s;
    s.append(std::string(1, '\0'));
    s.appendWord(1);
    std::string text = "left over";
    ASSERT_TRUE(popMediatorString(s.section(), text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(s.top(), 0u);

    s.pushPath("");
    ASSERT_EQ(s.top(), 16u);
    std::u16string path = u"left over";
    ASSERT_TRUE(popMediatorWideString(s.section(), path));
    EXPECT_EQ(path, u"");
    EXPECT_EQ(s.top(), 0u);
}

TEST(ScanMediatorTests, EntriesBelowThePoppedOneStayForTheHost) {
    ScanSectionFixture s;
    ASSERT_TRUE(pushMediatorString(s.section(), "first"));
    ASSERT_TRUE(pushMediatorString(s.section(), "second"));
    std::string popped;
    ASSERT_TRUE(popMediatorString(s.section(), popped));
    EXPECT_EQ(popped, "second");
    EXPECT_EQ(s.top(), 10u);
    ASSERT_TRUE(pushMediatorString(s.section(), "result"));
    // The pop gave back 11 bytes (6 + 5) and the new entry, of the same size, takes their place:
    // 10 + 11 = 21.
    EXPECT_EQ(s.top(), 21u);
    EXPECT_EQ(dataBytes(s, 0, 10), std::string("first\0\x06\0\0\0", 10));
}

// Tops, length words and counts a host may leave: each pop fails without reading outside the section (the fixture's
// section is exactly 103424 bytes, so AddressSanitizer sees any such read), and leaves the top as stated.
struct HostileStack {
    const char* name;
    void (*build)(const ScanSectionFixture&);
    // Compared only when the string pop succeeds; a failed one must leave the top as built.
    std::uint32_t topAfterStringPop;
    // The path pop must fail in each row, but an entry it has already taken off stays off.
    std::uint32_t topAfterPathPop;
};

// The first three rows fail on the top alone: two lie past the data area and one leaves no room
// for a length word.
const HostileStack kHostileStacks[] = {
    {"TopAllOnes", [](const ScanSectionFixture& s) { s.setTop(0xFFFFFFFFu); }, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {"TopOnePastTheDataArea", [](const ScanSectionFixture& s) { s.setTop(102401); }, 102401, 102401},
    {"TopBelowOneWord", [](const ScanSectionFixture& s) { s.setTop(3); }, 3, 3},
    {"LengthWordAllOnes",
     [](const ScanSectionFixture& s) {
         // Added to 4 in 32 bits this length wraps to 3, so a check by plain addition would let it
         // through.
         s.append("abcdefgh");
         s.appendWord(0xFFFFFFFFu);
     },
     12, 12},
    {"LengthWordZero",
     [](const ScanSectionFixture& s) {
         s.append("abcd");
         s.appendWord(0);
     },
     8, 8},
    {"LengthBeyondTheTop",
     [](const ScanSectionFixture& s) {
         s.append("abcd");
         s.appendWord(5);
     },
     8, 8},
    {"LengthWordAtTheFullDataArea",
     [](const ScanSectionFixture& s) {
         s.setTop(102396);
         s.appendWord(102397);
     },
     102400, 102400},
    {"PathSizeBeyondTheTop",
     [](const ScanSectionFixture& s) {
         // The size entry is well formed and comes off, taking the top from 8 to 0, before the
         // size proves impossible.
         s.appendWord(0xFFFFFFF0u);
         s.appendWord(4);
     },
     0, 0},
    {"PathSizeEntryWithAnotherLength",
     [](const ScanSectionFixture& s) {
         // As a string the top entry is 8 bytes and a word, 20 - 12 = 8. As a path it fails at
         // once, because a size entry must have length 4.
         s.append(std::string(12, '\0'));
         s.appendWord(8);
         s.appendWord(8);
     },
     8, 20},
    {"PathBlobLengthDiffersFromItsSize",
     [](const ScanSectionFixture& s) {
         // The size entry comes off (20 to 12), then the blob's length word 7 disagrees with the
         // size 8 and the blob stays.
         s.appendWord(4);
         s.append("abcd");
         s.appendWord(7);
         s.appendWord(8);
         s.appendWord(4);
     },
     12, 12},
    {"PathCountBeyondItsBlob",
     [](const ScanSectionFixture& s) {
         // Size and length word agree on 8, so the blob comes off too, down to 0, before its count
         // is held against the 4 bytes after it.
         s.appendWord(0xFFFFFFFFu);
         s.append("abcd");
         s.appendWord(8);
         s.appendWord(8);
         s.appendWord(4);
     },
     12, 0},
    {"PathBlobShorterThanItsCount",
     [](const ScanSectionFixture& s) {
         // Both say 2, too short for a count word, so the blob stays and the top ends at 14 - 8 =
         // 6.
         s.append("ab");
         s.appendWord(2);
         s.appendWord(2);
         s.appendWord(4);
     },
     6, 6},
    {"PathNotUtf8",
     [](const ScanSectionFixture& s) {
         // 0xC3 opens a two-byte character that '(' cannot continue. The text is checked after the
         // blob is taken, so the top ends at 0.
         s.appendWord(3);
         s.append("a\xC3(");
         s.appendWord(7);
         s.appendWord(7);
         s.appendWord(4);
     },
     11, 0},
};

class ScanMediatorHostileTests : public ::testing::TestWithParam<HostileStack> {};

TEST_P(ScanMediatorHostileTests, PopsFailInsideTheSection) {
    const HostileStack& c = GetParam();
    {
        ScanSectionFixture s;
        c.build(s);
        const std::uint32_t before = s.top();
        std::string text;
        const bool popped = popMediatorString(s.section(), text);
        // Entries that are no string entries still pop as strings when their length word fits.
        if (popped)
            EXPECT_EQ(s.top(), c.topAfterStringPop);
        else
            EXPECT_EQ(s.top(), before);
    }
    {
        ScanSectionFixture s;
        c.build(s);
        std::u16string path;
        EXPECT_FALSE(popMediatorWideString(s.section(), path));
        EXPECT_EQ(s.top(), c.topAfterPathPop);
    }
    {
        ScanSectionFixture s;
        c.build(s);
        // Only the two tops past the data area get here. Even an empty push takes 5 bytes, and
        // 0xFFFFFFFF + 5 would wrap round to 4.
        if (s.top() > Layout::kDataCapacity) {
            const std::uint32_t before = s.top();
            EXPECT_FALSE(pushMediatorString(s.section(), ""));
            EXPECT_EQ(s.top(), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stacks, ScanMediatorHostileTests, ::testing::ValuesIn(kHostileStacks),
                         [](const ::testing::TestParamInfo<HostileStack>& info) { return info.param.name; });

TEST(ScanMediatorTests, WritingExitNeverWaits) {
    ScanSectionFixture s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(setStateAndWait(s.section(), EXIT_STATE));
    setStateAndWaitFor(s.section(), EXIT_STATE, 0xFFFFFFFFu);
    EXPECT_EQ(s.state(), EXIT_STATE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ScanMediatorTests, BoundedWaitEndsAtTheLimitOrWhenTheOtherSideWrites) {
    ScanSectionFixture s;
    const auto start = std::chrono::steady_clock::now();
    setStateAndWaitFor(s.section(), READY_STATE, 20, 2ms);
    // 20 polls of 2 ms give at least 40 ms; at the limit the state is left as it was written.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    EXPECT_EQ(s.state(), READY_STATE);

    // Clears the READY_STATE left from above. The host thread could otherwise see it at once and
    // have its request overwritten by the next READY_STATE, and the wait would run to its limit of
    // 1000 s.
    writeMediatorState(s.section(), 0);
    std::thread host([&] {
        OV::TestSupport::waitUntil([&] { return s.state() == READY_STATE; }, 10s);
        writeMediatorState(s.section(), DISCOVER_REQUEST_STATE);
    });
    setStateAndWaitFor(s.section(), READY_STATE, 1'000'000, 1ms);
    host.join();
    EXPECT_EQ(s.state(), DISCOVER_REQUEST_STATE);
}

TEST(ScanMediatorTests, ResultWaitEndsWhenTheHostAnswersOrIsGone) {
    ScanSectionFixture s;
    std::thread host([&] {
        OV::TestSupport::waitUntil([&] { return s.state() == DISCOVER_RESULT_STATE; }, 10s);
        writeMediatorState(s.section(), 0);
    });
    EXPECT_TRUE(setStateAndWait(s.section(), DISCOVER_RESULT_STATE));
    host.join();

    std::atomic<int> asked{0};
    MediatorPolling polling;
    polling.poll = 100us;
    // True for the first four questions and false on the fifth, which ends the wait; a count of
    // exactly 5 shows that it is not asked again.
    polling.hostAlive = [&] { return ++asked < 5; };
    EXPECT_FALSE(setStateAndWait(s.section(), VALIDATE_RESULT_STATE, polling));
    EXPECT_EQ(asked.load(), 5);
    EXPECT_EQ(s.state(), VALIDATE_RESULT_STATE);
}

TEST(ScanMediatorTests, SectionNameIsPerUserOrAValidTestName) {
    OV::TestSupport::ScopedEnvironment environment;
    environment.unset("OV_SCAN_SECTION");
    EXPECT_EQ(scanSectionName(), "/OVHosting_Plugin_Scan-" + std::to_string(::geteuid()));
    // A name that is set but invalid gives an empty result, not the per-user name; 64 characters
    // are still accepted.
    for (const std::string& bad : {std::string(), std::string("a/b"), std::string("/a"), std::string(65, 'n')}) {
        environment.set("OV_SCAN_SECTION", bad);
        EXPECT_EQ(scanSectionName(), "") << bad;
    }
    environment.set("OV_SCAN_SECTION", std::string(64, 'n'));
    EXPECT_EQ(scanSectionName(), "/" + std::string(64, 'n'));
}

TEST(ScanMediatorTests, OpensOnlyTheHostsPrivateSectionOfFullSize) {
    const std::string name = "ov-scan-test-" + std::to_string(OV::Platform::currentProcessId());
    OV::TestSupport::ScopedEnvironment environment;
    environment.set("OV_SCAN_SECTION", name);
    ScanMediator mediator;
    EXPECT_FALSE(openScanMediator(mediator));
    EXPECT_EQ(mediator.view(), nullptr);
    {
        OV::Platform::SharedMemorySection small;
        ASSERT_TRUE(small.create("/" + name, Layout::kSectionSize - 1));
        EXPECT_FALSE(openScanMediator(mediator));
    }
    OV::Platform::SharedMemorySection host;
    ASSERT_TRUE(host.create("/" + name, Layout::kSectionSize));
    // Each side writes once and the other reads it, which shows that both views map the same
    // memory.
    writeMediatorState(host.data(), 42);
    ASSERT_TRUE(openScanMediator(mediator));
    EXPECT_TRUE(mediatorStateIs(mediator.view(), 42));
    writeMediatorState(mediator.view(), READY_STATE);
    EXPECT_TRUE(mediatorStateIs(host.data(), READY_STATE));
    closeScanMediator(mediator);
    EXPECT_EQ(mediator.view(), nullptr);
    closeScanMediator(mediator);
}

} // namespace

/*
 * Checks interned text at two levels: handles taken from the process-wide InternedString
 * functions, and nodes taken from an InternPool that a test builds over its own memory resource.
 * Handle tests compare handles, node fields and text addresses, because equal content alone would
 * not prove that storage is shared. Pool tests pass in a memory resource, and BudgetMemory makes
 * allocations fail at a chosen point and counts what has not been given back. Handle tests share
 * one table for the whole process, so a text interned by one test is still known to the next.
 */
#include "OV/GP/CityHash.h"
#include "OV/GP/InternPool.h"
#include "OV/GP/InternedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <map>
#include <memory_resource>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using OV::GP::InternedString;
using OV::GP::InternNode;
using OV::GP::InternPool;

InternedString intern(const std::string& text) {
    return InternedString::fromString(text);
}

TEST(InternedString, EqualTextsShareOneHandleAndDifferentTextsDoNot) {
    const InternedString first = intern("selected");
    // The length leaves out the terminator: "selected" has 8 characters.
    const InternedString again = InternedString::fromText("selected", 8);
    EXPECT_TRUE(first == again);
    // Equal addresses show that both handles read the same stored characters, which comparing the
    // contents could not show.
    EXPECT_EQ(first.view().data(), again.view().data());
    EXPECT_FALSE(first == intern("Selected"));
    EXPECT_FALSE(first == intern("selected "));
}

TEST(InternedString, EmptyHandleIsTheHandleOfEveryEmptyText) {
    const InternedString empty = InternedString::empty();
    EXPECT_TRUE(empty == InternedString::fromText("", 0));
    EXPECT_TRUE(empty == intern(std::string()));
    EXPECT_TRUE(empty == InternedString::empty());
    EXPECT_EQ(empty.view().size(), 0u);
    EXPECT_EQ(empty.hash(), OV::GP::cityHash64("", 0));
}

TEST(InternedString, ShortTextsLiveInTheNodeAndLongerOnesInABlock) {
    // Lengths 22 and 23 pin the boundary: 22 characters still fit in the node, 23 need a block of
    // their own.
    const struct {
        std::size_t length;
        bool inNode;
    } cases[] = {{1, true}, {21, true}, {22, true}, {23, false}, {24, false}, {500, false}};
    for (const auto& c : cases) {
        // A text of its own per length, so that no earlier test interned it first.
        std::string text(c.length, 'x');
        // Length 21 gives 'L', nineteen 'x' and '1'. At length 1 front and back are the same
        // character, so the digit overwrites the 'L' and the text is "1".
        text.front() = 'L';
        text.back() = static_cast<char>('0' + c.length % 10);
        const InternedString handle = intern(text);
        EXPECT_EQ(handle.node()->text == handle.node()->inlineText, c.inNode) << c.length;
        EXPECT_EQ(handle.node()->external, 0) << c.length;
        EXPECT_EQ(std::string(handle.view()), text) << c.length;
        // Reads one place past the view, which is valid only because the pool ends its copies with
        // a zero.
        EXPECT_EQ(handle.view().data()[c.length], '\0') << "copies are terminated, length " << c.length;
        EXPECT_EQ(handle.hash(), OV::GP::cityHash64(text.data(), text.size())) << c.length;
    }
}

TEST(InternedString, ZeroBytesArePartOfTheText) {
    // The explicit length carries the text past its zero byte; measured as a C string, both "a\0b"
    // and "a\0c" would shrink to "a".
    const InternedString ab = InternedString::fromText("a\0b", 3);
    const InternedString ac = InternedString::fromText("a\0c", 3);
    const InternedString a = InternedString::fromText("a", 1);
    EXPECT_FALSE(ab == ac);
    EXPECT_FALSE(ab == a);
    // Going through a std::string gives the same three bytes at another address, so the match must
    // come from content.
    EXPECT_TRUE(ab == InternedString::fromText(std::string("a\0b", 3).c_str(), 3));
    EXPECT_EQ(ab.view(), std::string_view("a\0b", 3));
}

TEST(InternedString, EqualsComparesWithATerminatedText) {
    const InternedString abc = intern("abc");
    const InternedString withZero = InternedString::fromText("abc\0d", 5);
    const struct {
        InternedString handle;
        const char* text;
        bool equal;
    } cases[] = {
        {abc, "abc", true},
        {abc, "ab", false},
        {abc, "abcd", false},
        {abc, "ABC", false},
        {abc, "", false},
        {withZero, "abc", false}, // the stored length is 5
        {InternedString::empty(), "", true},
        {abc, nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.handle.equals(c.text), c.equal) << (c.text != nullptr ? c.text : "(null)");
    }
}

TEST(InternedString, WorksAsAHashMapKey) {
    std::unordered_map<InternedString, int> map;
    map[intern("width")] = 1;
    map[intern("height")] = 2;
    // The key is put together at run time and still finds the entry, since interning leads back to
    // the handle stored for "width".
    EXPECT_EQ(map.at(intern(std::string("wid") + "th")), 1);
    EXPECT_EQ(map.count(intern("Height")), 0u);
}

TEST(InternedString, ManyThreadsInterningTheSameTextsGetTheSameHandles) {
    constexpr int kThreads = 8;
    constexpr int kTexts = 3000; // more texts than buckets, so chains hold several nodes
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i) {
        // Every third text grows by 40 characters, so the threads race on both kinds of storage:
        // "threaded-1" fits in a node, while "threaded-0" with its tail has 50 characters and
        // needs a block.
        texts.push_back("threaded-" + std::to_string(i) + (i % 3 == 0 ? std::string(40, 'z') : std::string()));
    }

    // One row per thread and one column per text. A thread writes its own row only, so the rows
    // need no lock.
    std::vector<std::vector<const InternNode*>> seen(kThreads, std::vector<const InternNode*>(kTexts));
    // Holds the threads until all eight have shuffled, so that they intern at the same time and
    // not one after another.
    std::barrier start(kThreads);
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<int> order(kTexts);
            for (int i = 0; i < kTexts; ++i) {
                order[i] = i;
            }
            // Seeding with the thread number gives the threads different orders that repeat from
            // run to run.
            std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            start.arrive_and_wait();
            for (int i : order) {
                seen[t][i] = InternedString::fromString(texts[i]).node();
            }
        });
    }
    // Destroying a jthread joins it, so all rows are complete before they are read below.
    threads.clear();

    // Maps a node to the index of its text. A refused emplace means that a second text was given a
    // node already owned by another.
    std::map<const InternNode*, int> owners;
    for (int i = 0; i < kTexts; ++i) {
        for (int t = 1; t < kThreads; ++t) {
            ASSERT_EQ(seen[t][i], seen[0][i]) << texts[i] << " in thread " << t;
        }
        ASSERT_EQ(std::string_view(seen[0][i]->text, seen[0][i]->length), texts[i]);
        EXPECT_TRUE(owners.emplace(seen[0][i], i).second) << "two texts share a node: " << texts[i];
    }
}

TEST(InternPool, ExternalTextIsReferencedOnlyWhenTheTextIsNew) {
    std::pmr::monotonic_buffer_resource memory;
    // Declared after the memory, so the pool is destroyed first and can still give its nodes back.
    InternPool pool(memory);

    // Already interned as a copy: the copy is answered and the caller's text is not referenced.
    const std::string copied = "copied first";
    const InternNode* copy = pool.intern(copied.data(), copied.size());
    // A second string has its own buffer, which lets the address check below tell the caller's
    // text from the pool's copy.
    const std::string sameText = copied;
    const InternNode* again = pool.internExternal(sameText.data(), sameText.size());
    EXPECT_EQ(again, copy);
    EXPECT_NE(again->text, sameText.data());
    EXPECT_EQ(again->external, 0);

    // New: the node refers to the caller's text, and later copying interns answer that node.
    static const char kLiteral[] = "external first";
    // sizeof counts the terminator, so one is taken off: 15 - 1 = 14, the length passed to find
    // below. The node keeps the address itself, so the text must outlive the pool; the array is
    // static.
    const InternNode* external = pool.internExternal(kLiteral, sizeof kLiteral - 1);
    EXPECT_EQ(external->external, 1);
    EXPECT_EQ(external->text, kLiteral);
    const std::string literalCopy = kLiteral;
    EXPECT_EQ(pool.intern(literalCopy.data(), literalCopy.size()), external);

    EXPECT_EQ(pool.find("external first", 14), external);
    EXPECT_EQ(pool.find("never interned", 14), nullptr);
}

// Counts what is taken and given back, and refuses to hand out more than a budget of allocations.
class BudgetMemory : public std::pmr::memory_resource {
public:
    explicit BudgetMemory(int allocations) : m_budget(allocations) {}
    // Allocations handed out and not yet returned; a refused request is not counted.
    int outstanding = 0;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        // With a budget of 1 the first call sees 1 and passes, the second sees 0 and throws.
        // Giving memory back does not refill the budget.
        if (m_budget-- <= 0) {
            throw std::bad_alloc();
        }
        ++outstanding;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        --outstanding;
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    // Memory may be returned only to the object that handed it out, since that object keeps the
    // count.
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    int m_budget;
};

TEST(InternPool, AllocationFailureLeavesTheTableUnchangedAndTheMutexFree) {
    const std::string longText(40, 'q');
    {
        BudgetMemory memory(1); // the node fits, its long text does not
        InternPool pool(memory);
        // The first call spends the budget on the node and fails on the text. The repeated call
        // further down already fails on its node, since the budget stays spent.
        EXPECT_THROW(pool.intern(longText.data(), longText.size()), std::bad_alloc);
        EXPECT_EQ(memory.outstanding, 0) << "the node is given back";
        EXPECT_EQ(pool.find(longText.data(), longText.size()), nullptr);
        // A second call would hang here if the first had kept the mutex.
        EXPECT_THROW(pool.intern(longText.data(), longText.size()), std::bad_alloc);
    }
    {
        // Here the node itself is refused, the earliest point at which an intern can fail.
        BudgetMemory memory(0);
        InternPool pool(memory);
        EXPECT_THROW(pool.intern("short", 5), std::bad_alloc);
        EXPECT_EQ(pool.find("short", 5), nullptr);
    }
}

TEST(InternPool, DestructionGivesBackEveryNodeAndLongText) {
    BudgetMemory memory(1000);
    {
        InternPool pool(memory);
        for (int i = 0; i < 100; ++i) {
            // Even numbers become long ("node 0" plus 30 characters is 36) and take a node and a
            // block; odd ones such as "node 99" fit in the node.
            const std::string text = "node " + std::to_string(i) + (i % 2 == 0 ? std::string(30, '+') : "");
            pool.intern(text.data(), text.size());
        }
        pool.internExternal("outside", 7);
        // 100 nodes, 50 blocks for the long texts and one node for the external text, whose
        // characters take nothing from the pool's memory.
        EXPECT_EQ(memory.outstanding, 100 + 50 + 1);
    }
    // The pool was destroyed at the end of the inner block, while the counter is still alive to be
    // read.
    EXPECT_EQ(memory.outstanding, 0);
}

} // namespace

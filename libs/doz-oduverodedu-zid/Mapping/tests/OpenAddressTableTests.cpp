// The open-addressed table behind the model's private look-ups: entries found again through collisions, wrap-around
// at the end of the slots, growth and resets; misses answer with a free slot.

#include "../src/model/OpenAddressTable.h"

#include "groovebox/FailingAllocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

using namespace OV::QHL2;

namespace {

// A slot of Word keys and values under the given hash; value 0 marks a free slot.
template <class Word, Word Hash(Word)> struct TestSlot {
    using Key = Word;
    Word id = 0;
    Word value = 0;

    Word key() const { return id; }
    bool isFree() const { return value == 0; }
    static Word hash(Word key) { return Hash(key); }
};

// The key's low four bits on top: in a table of 16 slots a key's own slot is key % 16, so a test chooses its
// collisions.
constexpr uint32_t lowBitsOnTop(uint32_t key) {
    return key << 28;
}
using ChosenSlot = TestSlot<uint32_t, lowBitsOnTop>;
// 64-bit keys and hash, as an address table has.
using WideSlot = TestSlot<uint64_t, multiplicativeHash>;

// Every key of the table finds its value, and each of the missing keys finds a free slot.
void expectHolds(const OpenAddressTable<ChosenSlot>& table, const std::vector<ChosenSlot>& held,
                 const std::vector<uint32_t>& missing) {
    EXPECT_EQ(table.size(), held.size());
    for (const ChosenSlot& entry : held) {
        const ChosenSlot& found = table.find(entry.id);
        EXPECT_FALSE(found.isFree()) << entry.id;
        EXPECT_EQ(found.id, entry.id);
        EXPECT_EQ(found.value, entry.value) << entry.id;
    }
    for (const uint32_t key : missing)
        EXPECT_TRUE(table.find(key).isFree()) << key;
}

TEST(OpenAddressTable, AnEmptyTableHasNoSlotsAndFindsNothing) {
    OpenAddressTable<ChosenSlot> table;
    EXPECT_EQ(table.slotCount(), 0u);
    EXPECT_TRUE(table.find(0).isFree());
    EXPECT_TRUE(table.find(7).isFree());
    table.reset(0);
    EXPECT_EQ(table.slotCount(), 0u);
    EXPECT_TRUE(table.find(7).isFree());
    // The first entry makes room of its own.
    EXPECT_TRUE(table.add(ChosenSlot{7, 70}));
    EXPECT_EQ(table.slotCount(), 16u);
    expectHolds(table, {{7, 70}}, {0, 23});
}

// The keys go in in this order to a table of 16 slots; a key's own slot is key % 16.
struct CollisionCase {
    const char* name;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> missing; // probes that pass filled slots before a free one
};

TEST(OpenAddressTable, CollidingKeysAreFoundAndMissesStopAtTheFirstFreeSlot) {
    const CollisionCase cases[] = {
        {"same slot", {3, 19, 35}, {51, 4, 5, 6}},
        {"wrap around the end", {15, 31, 47}, {63, 0, 1, 2}},
        {"a run past the end meets keys of the first slots", {14, 30, 46, 0, 16}, {62, 32, 1, 2, 3}},
        {"first slots taken before the run wraps onto them", {0, 1, 15, 31, 47}, {63, 16, 17, 2, 3}},
        {"half full, one run", {15, 31, 47, 63, 79, 95, 111, 127}, {143, 7, 6, 0}},
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAddressTable<ChosenSlot> table;
        table.reset(c.keys.size());
        ASSERT_EQ(table.slotCount(), 16u);
        std::vector<ChosenSlot> held;
        for (const uint32_t key : c.keys) {
            held.push_back(ChosenSlot{key, 1000 + key});
            EXPECT_TRUE(table.add(held.back())) << key;
        }
        EXPECT_EQ(table.slotCount(), 16u) << "no growth up to half full";
        expectHolds(table, held, c.missing);
    }
}

TEST(OpenAddressTable, AKeyHeldAlreadyKeepsItsFirstValue) {
    OpenAddressTable<ChosenSlot> table;
    EXPECT_TRUE(table.add(ChosenSlot{15, 1}));
    EXPECT_TRUE(table.add(ChosenSlot{31, 2}));
    EXPECT_FALSE(table.add(ChosenSlot{31, 3})); // found behind a collision
    EXPECT_FALSE(table.add(ChosenSlot{15, 4}));
    expectHolds(table, {{15, 1}, {31, 2}}, {47});
}

TEST(OpenAddressTable, GrowsBeyondHalfFullAndKeepsEveryEntry) {
    OpenAddressTable<ChosenSlot> table;
    std::vector<ChosenSlot> held;
    for (uint32_t i = 0; i < 8; ++i) { // one run from slot 15, wrapping to slot 6
        held.push_back(ChosenSlot{15 + 16 * i, i + 1});
        table.add(held.back());
    }
    ASSERT_EQ(table.slotCount(), 16u);
    held.push_back(ChosenSlot{5, 9});
    EXPECT_TRUE(table.add(held.back()));
    EXPECT_EQ(table.slotCount(), 32u);
    expectHolds(table, held, {143, 6, 21, 0});
    // Many more: every entry is found again after each doubling.
    for (uint32_t key = 1000; key < 1300; ++key) {
        held.push_back(ChosenSlot{key, key});
        ASSERT_TRUE(table.add(held.back()));
        ASSERT_LE(2 * table.size(), table.slotCount());
    }
    EXPECT_EQ(table.slotCount(), 1024u);
    expectHolds(table, held, {1300, 999, 6, 143});
}

TEST(OpenAddressTable, ReserveMakesRoomOnceAndResetForgetsEveryEntry) {
    OpenAddressTable<ChosenSlot> table;
    table.add(ChosenSlot{2, 20});
    table.reserve(100);
    EXPECT_EQ(table.slotCount(), 256u);
    expectHolds(table, {{2, 20}}, {18});
    std::vector<ChosenSlot> held{{2, 20}};
    for (uint32_t key = 3; key < 102; ++key) {
        held.push_back(ChosenSlot{key, key});
        table.add(held.back());
    }
    EXPECT_EQ(table.slotCount(), 256u) << "the reserved room holds them all";
    table.reserve(10); // less than there is: nothing changes
    expectHolds(table, held, {102, 0});

    table.reset(3);
    EXPECT_EQ(table.slotCount(), 16u);
    expectHolds(table, {}, {2, 3, 50});
    EXPECT_TRUE(table.add(ChosenSlot{50, 5})); // a key held before the reset goes in again
    expectHolds(table, {{50, 5}}, {2, 3});
    table.reset(0);
    expectHolds(table, {}, {50});
}

TEST(OpenAddressTable, WideKeysAndHashesFindTheirEntries) {
    OpenAddressTable<WideSlot> table;
    std::vector<uint64_t> keys;
    for (uint64_t i = 1; i <= 500; ++i)
        keys.push_back(i << 36 | i); // keys that differ in their high and low halves alike
    for (const uint64_t key : keys)
        ASSERT_TRUE(table.add(WideSlot{key, ~key}));
    EXPECT_EQ(table.slotCount(), 1024u);
    for (const uint64_t key : keys)
        EXPECT_EQ(table.find(key).value, ~key) << key;
    for (const uint64_t key : {uint64_t(0), uint64_t(1) << 36, uint64_t(501) << 36 | 501})
        EXPECT_TRUE(table.find(key).isFree()) << key;
}

TEST(OpenAddressTable, AFailedGrowthLeavesTheTableAsItWas) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    OpenAddressTable<ChosenSlot> table;
    std::vector<ChosenSlot> held;
    for (uint32_t key = 1; key <= 8; ++key) {
        held.push_back(ChosenSlot{key, key});
        table.add(held.back());
    }
    FailingAllocations::failAfter(0);
    EXPECT_THROW(table.add(ChosenSlot{9, 9}), std::bad_alloc);
    FailingAllocations::disarm();
    EXPECT_EQ(table.slotCount(), 16u);
    expectHolds(table, held, {9});
    EXPECT_TRUE(table.add(ChosenSlot{9, 9}));
}

} // namespace

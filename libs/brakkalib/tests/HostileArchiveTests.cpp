/*
 * Feeds damaged archives to unarchivePluginCollection and accepts two outcomes: a completed read,
 * or an archive_exception that leaves the collection empty. One valid archive from sample is the
 * raw material, cut at each length in one test and changed at random places in the other, which
 * also reads noise behind a valid header.
 */
#include "ArchiveBytes.h"
#include "PluginFixtures.h"

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"

#include <gtest/gtest.h>

#include <random>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;

// Reads the bytes; true when they were accepted, false on an archive exception. Any other outcome fails the test.
bool readsOrRefuses(const std::string& data) {
    PluginCollection collection;
    try {
        unarchivePluginCollection(data, collection);
        return true;
    } catch (const boost::archive::archive_exception&) {
        EXPECT_EQ(collection.size(), 0u);
        return false;
    }
}

std::string sample() {
    PluginCollection collection;
    auto b = exampleB();
    b->compatibleIds.resize(1);
    collection.insert(exampleA());
    collection.insert(b);
    collection.insert(vst2("/shell.dll", "Same", 1));
    collection.insert(vst2("/alpha.dll", "same", 2));
    // b goes in a second time, so the archive also holds a pointer to an object already written.
    collection.insert(b);
    return archivePluginCollection(collection);
}

TEST(HostileArchiveTests, EveryTruncationIsAnArchiveError) {
    const std::string data = sample();
    // If the whole sample were refused, the loop below would pass without proving anything about
    // the cuts.
    ASSERT_TRUE(readsOrRefuses(data));
    for (std::size_t length = 0; length < data.size(); ++length)
        EXPECT_FALSE(readsOrRefuses(data.substr(0, length))) << length;
}

TEST(HostileArchiveTests, MutatedAndRandomBytesNeverCrash) {
    const std::string data = sample();
    // The fixed seed repeats the same generator sequence in each run, so a failing round can be
    // reproduced.
    std::mt19937 random(87);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = data;
        // One to four bytes change. A byte may draw its old value or land in a text, so a mutated
        // archive can still be accepted.
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i)
            mutated[std::size_t(random()) % mutated.size()] = char(byte(random));
        readsOrRefuses(mutated);
    }
    for (int round = 0; round < 500; ++round) {
        std::string noise = header();
        const std::size_t length = std::size_t(random()) % 200;
        for (std::size_t i = 0; i < length; ++i)
            noise.push_back(char(byte(random)));
        readsOrRefuses(noise);
    }
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING

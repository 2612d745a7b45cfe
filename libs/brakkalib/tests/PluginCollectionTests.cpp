#include "PluginFixtures.h"

#include <gtest/gtest.h>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;

std::vector<std::string> pathOrder(const PluginCollection& collection) {
    std::vector<std::string> out;
    for (const auto& element : collection)
        out.push_back(element->path.native() + "=" + element->name);
    return out;
}

std::vector<std::string> nameOrder(const PluginCollection& collection) {
    std::vector<std::string> out;
    for (const auto& element : collection.byName())
        out.push_back(element->path.native() + "=" + element->name);
    return out;
}

TEST(PluginCollectionTests, EmptyCollection) {
    const PluginCollection collection;
    EXPECT_EQ(collection.size(), 0u);
    EXPECT_TRUE(collection.begin() == collection.end());
}

TEST(PluginCollectionTests, EquivalentKeysKeepInsertionOrder) {
    PluginCollection collection;
    // Two classes of one shell plug-in share a path; names equal but for case.
    collection.insert(vst2("/shell.dll", "Beta"));
    collection.insert(vst2("/shell.dll", "alpha"));
    collection.insert(vst2("/other.dll", "BETA"));
    collection.insert(vst2("/shell.dll", "beta"));
    EXPECT_EQ(pathOrder(collection),
              (std::vector<std::string>{"/other.dll=BETA", "/shell.dll=Beta", "/shell.dll=alpha", "/shell.dll=beta"}));
    EXPECT_EQ(nameOrder(collection),
              (std::vector<std::string>{"/shell.dll=alpha", "/shell.dll=Beta", "/other.dll=BETA", "/shell.dll=beta"}));
}

TEST(PluginCollectionTests, TheSameDescriptorCanBeHeldTwice) {
    PluginCollection collection;
    const auto descriptor = vst2("/a.dll", "a");
    collection.insert(descriptor);
    collection.insert(descriptor);
    EXPECT_EQ(collection.size(), 2u);
    EXPECT_EQ(descriptor.use_count(), 3);
    EXPECT_THROW(collection.insert(nullptr), std::invalid_argument);
}

TEST(PluginCollectionTests, NameOrderIsCaseInsensitiveWithHighBytesFirst) {
    const PluginCollectionDetail::CaseInsensitiveLess less;
    EXPECT_TRUE(less("\xC3\xA9t\xC3\xA9", "A")); // a non-ASCII first byte orders before ASCII
    EXPECT_FALSE(less("A", "\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(less("abc", "ABC"));
    EXPECT_FALSE(less("ABC", "abc"));
    EXPECT_TRUE(less("ab", "ABC")); // a common prefix: the shorter is less
    EXPECT_TRUE(less("a_", "B"));   // upper-cased 'A' (0x41) < 'B'
    EXPECT_TRUE(less("Z", "_"));    // 'Z' (0x5A) < '_' (0x5F)
    EXPECT_TRUE(less("a", "_"));    // 'a' upper-cases to 'A' (0x41), before '_' (0x5F)
    EXPECT_FALSE(less("_", "a"));
}

TEST(PluginCollectionTests, PathOrderIsElementWiseInUtf16) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", 0},
        {"/a", "/a/b", -1},   // a proper prefix orders first
        {"/a/b", "/a-b", -1}, // element "a" before "a-b", though '-' < '/' bytewise
        {"/A", "/a", -1},     // case-sensitive
        {"/a//b", "/a/b", 0}, // repeated separators are one
        {"/a/", "/a", 1},     // a trailing separator adds an empty element
        {"b", "/a", 1},       // the root "/" is an element of its own
        // Past U+FFFF UTF-16 differs from UTF-8 byte order: U+1F3B9 (surrogates D83C DFB9) orders before U+FF21.
        {"/\xF0\x9F\x8E\xB9", "/\xEF\xBC\xA1", -1},
        {"/\xEF\xBC\xA1", "/\xF0\x9F\x8E\xB9", 1},
        {"/\xC3\xA9", "/\xEF\xBC\xA1", -1}, // below U+D800 both orders agree
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PluginPathLess::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(PluginPathLess::compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(PluginCollectionTests, InsertAllUsesHintedInsertion) {
    PluginCollection collection;
    collection.insertAll({vst2("/C.dll", "c"), vst2("/A.dll", "a"), vst2("/B.dll", "b")});
    EXPECT_EQ(pathOrder(collection), (std::vector<std::string>{"/A.dll=a", "/B.dll=b", "/C.dll=c"}));
    EXPECT_EQ(nameOrder(collection), (std::vector<std::string>{"/A.dll=a", "/B.dll=b", "/C.dll=c"}));

    // Sorted by path: the same as inserting one by one.
    PluginCollection sorted, single;
    const std::vector<PluginDescriptorPtr> vector = {vst2("/a.dll", "x"), vst2("/a.dll", "X"), vst2("/b.dll", "x")};
    sorted.insertAll(vector);
    for (const auto& descriptor : vector)
        single.insert(descriptor);
    EXPECT_EQ(pathOrder(sorted), pathOrder(single));
    EXPECT_EQ(nameOrder(sorted), nameOrder(single));

    // Unsorted with equivalent keys: the hint (the element after the one inserted last) lies before the
    // equivalents of the next, which then goes before them.
    PluginCollection hinted;
    hinted.insertAll({vst2("/b.dll", "one"), vst2("/a.dll", "two"), vst2("/b.dll", "three")});
    EXPECT_EQ(pathOrder(hinted), (std::vector<std::string>{"/a.dll=two", "/b.dll=three", "/b.dll=one"}));
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING

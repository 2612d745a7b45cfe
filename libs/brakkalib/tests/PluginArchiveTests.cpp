/*
 * Pins the archive format of plug-in collections byte for byte and checks that a read restores
 * order, sharing and field values. The table kExampleRecords is the reference: exampleArchive
 * joins its items behind the header, and exampleWith swaps one item to make a variant. Tests
 * compare the output of archivePluginCollection with expected bytes as hex text, and pass bytes to
 * unarchivePluginCollection through read. The malformed cases address the table by position, so
 * adding or moving an item shifts what they replace.
 */
#include "ArchiveBytes.h"
#include "PluginFixtures.h"

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginManager.h"

#include <gtest/gtest.h>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;
using boost::archive::archive_exception;
using OV::HOSTING::VST2PluginDescriptor;
using OV::HOSTING::VST3PluginDescriptor;

// The worked example's records after the header, item by item.
const char* const kExampleRecords[] = {
    "00 01 01",                                                    // collection preamble
    "00 01 02",                                                    // container preamble
    "01 02",                                                       // count
    "00 01 01",                                                    // value version preamble
    "00 01 01",                                                    // element A: shared pointer preamble
    "01 01 01 01 00 00",                                           // class 1, VST2 preamble, object 0
    "00 00",                                                       // PluginDescriptor preamble
    "00 00 01 08 43 3A 5C 41 2E 64 6C 6C",                         // path
    "04 00 F1 53 65",                                              // lastWriteTime
    "01 01 41 01 01 56",                                           // name, vendor
    "01 02 01 02",                                                 // code, categoryFlags
    "03 00 00 01 02 60 09",                                        // vendorVersion, vstVersion
    "01 01 00",                                                    // flagC, flagA
    "04 44 43 42 41",                                              // id
    "01 01 00 01 01",                                              // index node of A
    "01 02 01 01 01 01 01 02",                                     // element B: class 2, VST3 preamble, object 2
    "01 09 43 3A 5C 42 2E 76 73 74 33",                            // path
    "04 01 F1 53 65 01 01 42 01 01 56",                            // lastWriteTime, name, vendor
    "01 02 01 01 00 00 01 01 00",                                  // code, categories, versions, flags
    "00 00 01 10 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", // class id
    "00 00 00 00",                                                 // compatible ids
    "01 03",                                                       // index node of B
    "01 04",                                                       // header node
    "FF 01",                                                       // path index record
    "FF 01",                                                       // name index record
};

// An integer in the table is a length byte and then that many bytes, lowest first: 04 00 F1 53 65
// is 0x6553F100, or 1700000000. Zero is the single byte 00. A negative length byte marks a
// negative number, so FF 01 is -1, which also ends the index records.
std::string exampleArchive() {
    std::string all = header();
    for (const char* item : kExampleRecords)
        all += bytes(item);
    return all;
}

// The worked example with one item replaced.
std::string exampleWith(std::size_t item, const char* replacement) {
    // Items count from 0: 2 is the element count, 5 the pointer to element A, 24 the name index
    // record. The replacement may be longer or shorter than the original item.
    std::string all = header();
    for (std::size_t i = 0; i < std::size(kExampleRecords); ++i)
        all += bytes(i == item ? replacement : kExampleRecords[i]);
    return all;
}

// An archive_exception passes through to the caller, which is what expectArchiveError waits for.
PluginCollection read(const std::string& data) {
    PluginCollection collection;
    unarchivePluginCollection(data, collection);
    return collection;
}

TEST(PluginArchiveTests, WorkedExampleIsWrittenAndReadByteForByte) {
    PluginCollection collection;
    // B goes in first, yet the expected bytes start with A: elements are written in path order,
    // not in insertion order.
    collection.insert(exampleB());
    collection.insert(exampleA());
    EXPECT_EQ(hex(archivePluginCollection(collection)), hex(exampleArchive()));

    const PluginCollection back = read(exampleArchive());
    ASSERT_EQ(back.size(), 2u);
    // The first star gives the shared pointer, the second the descriptor. A cast to a reference
    // throws if the class is wrong, so these two lines also check which classes were restored.
    const auto& a = dynamic_cast<const VST2PluginDescriptor&>(**back.begin());
    const auto& b = dynamic_cast<const VST3PluginDescriptor&>(**std::next(back.begin()));
    EXPECT_EQ(a.path, "C:\\A.dll");
    EXPECT_EQ(a.lastWriteTime, 1700000000);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.vendor, "V");
    EXPECT_EQ(a.code, 2);
    EXPECT_EQ(a.categoryFlags, 2u);
    // Read from 03 00 00 01, which is 0x010000. The vstVersion after it is 02 60 09, or 0x0960.
    EXPECT_EQ(a.vendorVersion, 65536u);
    EXPECT_EQ(a.vstVersion, 2400u);
    EXPECT_TRUE(a.flagC);
    EXPECT_FALSE(a.flagA);
    // The id is stored lowest byte first, as 44 43 42 41.
    EXPECT_EQ(a.uid.id, 0x41424344u);
    EXPECT_EQ(b.path, "C:\\B.vst3");
    EXPECT_EQ(b.lastWriteTime, 1700000001);
    EXPECT_EQ(b.categoryFlags, 1u);
    EXPECT_EQ(b.uid.cid, exampleB()->uid.cid);
    EXPECT_TRUE(b.compatibleIds.empty());
    // Writing the restored collection again shows that the read lost nothing the format stores.
    EXPECT_EQ(hex(archivePluginCollection(back)), hex(exampleArchive()));
}

TEST(PluginArchiveTests, EmptyCollection) {
    // After the two preambles and the count 00 comes the value version, 00 01 01. With no element
    // before it, the header node is the first node written, so it carries the node preamble 01 01
    // 00 and object number 0. The two FF 01 are the empty path and name index records.
    const std::string expected = header() + bytes("00 01 01 00 01 02 00 00 01 01 01 01 00 00 FF 01 FF 01");
    EXPECT_EQ(hex(archivePluginCollection(PluginCollection())), hex(expected));
    EXPECT_EQ(read(expected).size(), 0u);
}

TEST(PluginArchiveTests, ASharedDescriptorHeldTwiceIsWrittenOnceAndReadBackShared) {
    PluginCollection collection;
    // One descriptor is inserted twice and stays as two elements, since the collection does not
    // reject equal entries.
    const auto a = exampleA();
    collection.insert(a);
    collection.insert(a);
    const std::string data = archivePluginCollection(collection);
    // After the first element and its node (object 1): the second element is the shared-pointer object (no
    // preamble) and a pointer of class 1 to object 0; then its node, object 2, and the header node, object 3.
    const std::string tail = bytes("01 01 00 01 01 | 01 01 00 | 01 02 | 01 03 | FF 01 FF 01");
    // Without this check the unsigned subtraction below could wrap around on short data.
    ASSERT_GE(data.size(), tail.size());
    EXPECT_EQ(hex(data.substr(data.size() - tail.size())), hex(tail));

    const PluginCollection back = read(data);
    ASSERT_EQ(back.size(), 2u);
    // Comparing the raw pointers tells one shared descriptor from two equal copies.
    EXPECT_EQ(back.begin()->get(), std::next(back.begin())->get());
}

TEST(PluginArchiveTests, NameIndexRecordsListDisplacedCaseEquivalentNames) {
    // The one inserted first has the later path: it comes first by name but is written last.
    PluginCollection collection;
    const auto first = vst2("/z.dll", "same", 1);
    const auto second = vst2("/a.dll", "SAME", 2);
    collection.insert(first);
    collection.insert(second);
    // Names equal apart from case keep their insertion order. The expected bytes below rest on
    // this, so it is checked first.
    ASSERT_EQ(collection.byName().begin()->get(), first.get());

    const std::string data = archivePluginCollection(collection);
    // Elements in path order: second (object 0, node 1), first (object 2, node 3); header node 4. The path record
    // is empty; the name record moves node 3 ("first") to the front of its run: a group of node 3 repeated (class 8,
    // object 3), the end of the group and the end of the record.
    const std::string tail = bytes("01 04 FF 01 01 08 01 03 01 08 01 03 FF 01 FF 01");
    ASSERT_GE(data.size(), tail.size());
    EXPECT_EQ(hex(data.substr(data.size() - tail.size())), hex(tail));

    const PluginCollection back = read(data);
    ASSERT_EQ(back.size(), 2u);
    // The elements arrive in path order, id 2 before id 1. Finding id 1 first by name therefore
    // shows that the name index record was applied.
    EXPECT_EQ((*back.byName().begin())->uid().as<OV::HOSTING::VST2UID>().id, 1u);
    EXPECT_EQ((*std::next(back.byName().begin()))->uid().as<OV::HOSTING::VST2UID>().id, 2u);
    EXPECT_EQ(hex(archivePluginCollection(back)), hex(data));
}

TEST(PluginArchiveTests, OrderingRecordsRoundTripForManyCaseEquivalentNames) {
    // Names pair up case-insensitively in an order unrelated to path order.
    PluginCollection collection;
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so shuffled takes each value from 0 to 39 once. Divided by 3
        // this gives name0 to name12 three times each and name13 once. For i = 1 it is 17, hence
        // NAME5 at path /p107.dll.
        const int shuffled = (i * 17) % 40;
        std::string name = "name" + std::to_string(shuffled / 3);
        if (i % 2)
            for (auto& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        // 7 and 40 share no factor either, so the 40 paths differ and path order is unambiguous.
        // Starting at 100 gives the numbers equal length, so text order is number order.
        collection.insert(vst2("/p" + std::to_string(100 + (i * 7) % 40) + ".dll", name, std::uint32_t(i)));
    }
    const std::string data = archivePluginCollection(collection);
    const PluginCollection back = read(data);
    ASSERT_EQ(back.size(), collection.size());
    // Walks the original in step with the restored collection. The size check above keeps this
    // iterator from running past its end.
    auto expected = collection.byName().begin();
    for (const auto& element : back.byName()) {
        EXPECT_TRUE(element->uid().get().equals((*expected)->uid().get()));
        ++expected;
    }
    EXPECT_EQ(hex(archivePluginCollection(back)), hex(data));
}

TEST(PluginArchiveTests, VST3DescriptorOfVersionZeroHasNoCompatibleIds) {
    PluginCollection collection;
    collection.insert(exampleB());
    std::string data = archivePluginCollection(collection);
    // VST3 preamble "01 01 01 01" (tracked, version 1) becomes version 0, and the empty vector goes.
    const std::string withVector = bytes("01 02 01 01 01 01 00");
    const auto at = data.find(withVector);
    ASSERT_NE(at, std::string::npos);
    data.replace(at, withVector.size(), bytes("01 02 01 01 00 00"));
    // The last two class id bytes anchor the search, as four zero bytes alone could match
    // elsewhere. The zeros are the vector's preamble 00 00, its count and its item version.
    const std::string vector = bytes("0E 0F 00 00 00 00");
    const auto vat = data.find(vector);
    ASSERT_NE(vat, std::string::npos);
    data.replace(vat, vector.size(), bytes("0E 0F"));

    const PluginCollection back = read(data);
    ASSERT_EQ(back.size(), 1u);
    const auto& b = dynamic_cast<const VST3PluginDescriptor&>(**back.begin());
    EXPECT_TRUE(b.compatibleIds.empty());
    EXPECT_EQ(b.uid.cid, exampleB()->uid.cid);
}

TEST(PluginArchiveTests, CompatibleIdsRoundTrip) {
    auto b = exampleB();
    b->compatibleIds.resize(2);
    // The marks sit in the first byte of the first id and the last byte of the second, so a
    // shifted or shortened array would show. The bytes 01 10 in the search below are the array
    // count, 16.
    b->compatibleIds[0].cid[0] = 0xAA;
    b->compatibleIds[1].cid[15] = 0xBB;
    PluginCollection collection;
    collection.insert(b);
    const std::string data = archivePluginCollection(collection);
    // The vector: preamble, count 2, item version 0, two arrays without preamble.
    EXPECT_NE(data.find(bytes("00 00 01 02 00 01 10 AA")), std::string::npos);
    // The collection is kept in a variable because the reference taken next points into a
    // descriptor that it owns.
    const PluginCollection collectionBack = read(data);
    const auto& back = dynamic_cast<const VST3PluginDescriptor&>(**collectionBack.begin());
    ASSERT_EQ(back.compatibleIds.size(), 2u);
    EXPECT_EQ(back.compatibleIds[0].cid[0], 0xAA);
    EXPECT_EQ(back.compatibleIds[1].cid[15], 0xBB);
}

TEST(PluginArchiveTests, NewerClassVersionsFail) {
    std::string data = exampleArchive();
    // The PluginDescriptor preamble "00 00" after the VST2 pointer becomes version 1.
    const std::string pointer = bytes("01 01 01 01 00 00 00 00");
    const auto at = data.find(pointer);
    ASSERT_NE(at, std::string::npos);
    data.replace(at, pointer.size(), bytes("01 01 01 01 00 00 00 01 01"));
    expectArchiveError([&] { read(data); }, "File version (1) is newer than code version (0)");

    // Swaps the three-byte collection preamble right behind the header. Version 1 is known for
    // this class, so 2 is the first that must be refused.
    std::string newerCollection = header() + bytes("00 01 02") + exampleArchive().substr(header().size() + 3);
    expectArchiveError([&] { read(newerCollection); }, "File version (2) is newer than code version (1)");
}

TEST(PluginArchiveTests, PathsAreWideTexts) {
    PluginCollection collection;
    const std::string emoji = "/plug\xF0\x9F\x8E\xB9.dll"; // U+1F3B9 as 4 bytes
    collection.insert(vst2(emoji, "e"));
    collection.insert(vst2("/bad\xED\xA0\x80path.dll", "s")); // an encoded unpaired surrogate
    const std::string data = archivePluginCollection(collection);
    // Lengths count UTF-8 bytes: 5 + 4 + 4 makes 13, or 0D, for the emoji path. The three
    // surrogate bytes are dropped when writing, which leaves 12, or 0C.
    EXPECT_NE(data.find(bytes("01 0D") + emoji), std::string::npos);
    EXPECT_NE(data.find(bytes("01 0C") + "/badpath.dll"), std::string::npos);
    const PluginCollection back = read(data);
    std::vector<std::string> paths;
    for (const auto& element : back)
        paths.push_back(element->path.native());
    EXPECT_EQ(paths, (std::vector<std::string>{"/badpath.dll", emoji}));
}

TEST(PluginArchiveTests, FlagBIsNotArchivedAndIdsKeepAllBits) {
    PluginCollection collection;
    // The largest 32-bit value shows that the id is written unsigned, as 04 FF FF FF FF. As a
    // signed -1 it would be FF 01.
    auto a = vst2("/a.dll", "a", 4294967295u);
    a->flagB = true;
    a->flagA = true;
    a->flagC = false;
    // Negative values take the negative length byte: -7 is FF 07.
    a->code = -7;
    a->lastWriteTime = -5;
    collection.insert(a);
    const std::string data = archivePluginCollection(collection);
    // vstVersion 0, flagC false, flagA true, the id.
    EXPECT_NE(data.find(bytes("00 00 01 01 04 FF FF FF FF")), std::string::npos) << hex(data);
    const PluginCollection collectionBack = read(data);
    const auto& back = dynamic_cast<const VST2PluginDescriptor&>(**collectionBack.begin());
    // flagB was set before writing, so false here is the value of a newly made descriptor, not one
    // read from the data.
    EXPECT_FALSE(back.flagB);
    EXPECT_TRUE(back.flagA);
    EXPECT_FALSE(back.flagC);
    EXPECT_EQ(back.code, -7);
    EXPECT_EQ(back.lastWriteTime, -5);
    EXPECT_EQ(back.uid.id, 4294967295u);
}

// A descriptor class the archive does not know.
class OtherDescriptor : public OV::HOSTING::PluginDescriptor {
public:
    bool equals(const PluginDescriptor&) const override { return false; }
    const std::string& formatName() const override { return m_format; }
    std::string versionText() const override { return {}; }
    std::string nameSuffix() const override { return {}; }
    const OV::HOSTING::PluginUID& identifier() const override { return m_uid; }

private:
    std::string m_format = "other";
    OV::HOSTING::VST2UID m_uid;
};

TEST(PluginArchiveTests, AnUnregisteredDescriptorClassFailsTheWrite) {
    PluginCollection collection;
    // The collection takes the unknown class without complaint. A class number is needed only on
    // writing, so the exception has to come from archivePluginCollection.
    collection.insert(std::make_shared<OtherDescriptor>());
    expectArchiveError([&] { archivePluginCollection(collection); },
                       "unregistered class - derived class not registered or exported");
}

TEST(PluginArchiveTests, MalformedRecordsFailWithArchiveErrors) {
    const std::string good = exampleArchive();
    struct Case {
        const char* what;
        std::string data;
        // Compared with the whole what() text, so a case also pins which check refuses the bytes.
        // An unknown class number is followed by a class name whose length is read first: after
        // 0B, length 1 leads to "unregistered class", while 80, or 128, is already too long.
        const char* error;
    };
    // The huge count is 2^63 - 1, so reading must run out of input rather than try to make room
    // for it. The array of 17 brings all its 17 bytes, so the size check fails and not the input.
    // In the name records 01 08 is the node class and the next number a node: 1 is A, 3 is B, 4
    // the header node, and 9 was never written. Naming 3 and then 1 would put A behind B.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 1), "input stream error"},
        {"count beyond the input", exampleWith(2, "08 FF FF FF FF FF FF FF 7F"), "input stream error"},
        {"descriptor pointer of the container's class", exampleWith(5, "01 03 01 01 00 00"), "unregistered class"},
        {"class number not announced", exampleWith(5, "01 0B 01 01 00 00"), "unregistered class"},
        {"class number not announced, long class name", exampleWith(5, "01 0B 01 80"), "class name too long"},
        {"null descriptor", exampleWith(5, "FF 01"), "unknown derived exception"},
        {"object number out of order", exampleWith(5, "01 01 01 01 00 01 05"), "unknown derived exception"},
        {"array count 17", exampleWith(19, "00 00 01 11 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"),
         "array size too short"},
        {"record names a descriptor", exampleWith(24, "01 01 00 FF 01"), "unregistered class"},
        {"record names the header node", exampleWith(24, "01 08 01 04 01 08 01 04 FF 01 FF 01"),
         "unknown derived exception"},
        {"record names an unwritten node", exampleWith(24, "01 08 01 09 FF 01 FF 01"), "unknown derived exception"},
        {"record puts a node after a larger key", exampleWith(24, "01 08 01 03 01 08 01 01 FF 01 FF 01"),
         "unknown derived exception"},
        {"record without its end", good.substr(0, good.size() - 2) + bytes("01 08 01 03"), "input stream error"},
        {"descriptor preamble of version 1", exampleWith(6, "00 01 01"),
         "File version (1) is newer than code version (0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluginCollection target;
        // Starting with an element shows that a failed read also removes what the target held
        // before.
        target.insert(exampleA());
        expectArchiveError([&] { unarchivePluginCollection(c.data, target); }, c.error);
        EXPECT_EQ(target.size(), 0u) << "a failed read leaves no collection";
    }
}

TEST(PluginArchiveTests, ShortClassIdsFillTheFirstBytes) {
    const std::string data = [] {
        std::string d = exampleArchive();
        // The pattern includes the count 01 10, so 18 bytes give way to four: count 2, then AA and
        // BB.
        const std::string array = bytes("01 10 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
        d.replace(d.find(array), array.size(), bytes("01 02 AA BB"));
        return d;
    }();
    const PluginCollection back = read(data);
    const auto& b = dynamic_cast<const VST3PluginDescriptor&>(**std::next(back.begin()));
    EXPECT_EQ(b.uid.cid[0], 0xAA);
    EXPECT_EQ(b.uid.cid[1], 0xBB);
    // This byte is 02 in the worked example, so 0 shows that the places after the two given bytes
    // are zero.
    EXPECT_EQ(b.uid.cid[2], 0);
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING

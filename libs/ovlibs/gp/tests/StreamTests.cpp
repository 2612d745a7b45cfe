/*
 * Checks how a Stream turns numbers, texts and raw bytes into stored bytes and back in both byte
 * orders. The function written collects what a callback writes into a growing memory block, and
 * BytesStream reads a block from its start, so a test can join the two or compare either with a
 * literal layout. A cut-off read still returns a value, so the tests look at the state of the
 * storage underneath to tell failure from data. Further tests cover a storage of unknown size, a
 * stream without storage, files, ownership and resources.
 */
#include "OV/GP/FileStream.h"
#include "OV/GP/MemoryStream.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/ResourceStream.h"
#include "OV/GP/Stream.h"

#include "StorageTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace OV::GP;
using OV::GP::Testing::StorageTestFolder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kOrders[] = {kNativeByteOrder, kSwappedByteOrder};

// A stream over a copy of the bytes.
class BytesStream {
public:
    // Opens the storage over the member, not over the parameter, which has been moved from by
    // then.
    explicit BytesStream(Bytes bytes, std::int32_t order = kNativeByteOrder) : m_bytes(std::move(bytes)) {
        // data() of an empty vector may be null. The truncation test gets here with length 0.
        // Static, because the storage keeps using the address after the constructor has returned.
        static const std::uint8_t nothing = 0; // an empty block still has an address
        m_storage.open(m_bytes.empty() ? &nothing : m_bytes.data(), m_bytes.size());
        m_stream.setByteOrder(order);
    }
    Stream& stream() { return m_stream; }
    MemoryStorage& storage() { return m_storage; }

private:
    // The storage refers to these bytes and the stream to the storage, so this order of
    // declaration makes each one outlive its user.
    Bytes m_bytes;
    MemoryStorage m_storage;
    Stream m_stream{&m_storage};
};

Bytes written(const std::function<void(Stream&)>& write, std::int32_t order) {
    MemoryStream stream;
    // Starts with no bytes and a growth of 1, so the block grows with whatever the callback
    // writes.
    stream.memoryStorage()->open(kStorageWrite, 0, 1.0f);
    stream.setByteOrder(order);
    write(stream);
    // The position after the last write is the length, which holds only as long as the callback
    // does not seek backwards.
    const auto length = static_cast<std::size_t>(stream.memoryStorage()->position());
    // Copied out before the stream and its block are destroyed.
    return {stream.memoryStorage()->data(), stream.memoryStorage()->data() + length};
}

// Texts have no writer of their own: a count and the UTF-16 units, each in the stream's order.
void writeText(Stream& stream, const std::u16string& units) {
    // The count is in UTF-16 units, not in characters or bytes: a character outside the basic
    // plane, such as U+1F600, counts as 2.
    stream.writeI32(static_cast<std::int32_t>(units.size()));
    for (char16_t unit : units) {
        stream.writeU16(static_cast<std::uint16_t>(unit));
    }
}

// The data carries no type marks, so the reading half has to ask for the same types in the same
// order as the writing half.
TEST(Stream, EveryTypedValueRoundTripsInBothByteOrders) {
    // The values sit at the edges of each type and of its sign bit, where a wrong widening or a
    // sign extension would show.
    const std::uint8_t bytes[] = {0, 1, 0x7f, 0x80, 0xff};
    const std::uint16_t shorts[] = {0, 1, 0x1234, 0x8000, 0xffff};
    const std::int32_t ints[] = {
        0, 1, -1, 0x12345678, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    const struct {
        std::u16string units;
        std::string text;
    } texts[] = {
        {u"", ""},
        {u"Hi", "Hi"},
        {u"Grüße", "Grüße"},
        {u"\U0001F600 smile", "\xF0\x9F\x98\x80 smile"},
        {std::u16string(5000, u'x'), std::string(5000, 'x')},
    };

    for (std::int32_t order : kOrders) {
        const Bytes data = written(
            [&](Stream& s) {
                for (auto v : bytes) {
                    // The writers answer with the number of bytes written: 1, 2 and 4 for the
                    // three types.
                    EXPECT_EQ(s.writeU8(v), 1u);
                }
                for (auto v : shorts) {
                    EXPECT_EQ(s.writeU16(v), 2u);
                }
                for (auto v : ints) {
                    EXPECT_EQ(s.writeI32(v), 4u);
                }
                for (const auto& t : texts) {
                    writeText(s, t.units);
                }
            },
            order);

        BytesStream in(data, order);
        for (auto v : bytes) {
            EXPECT_EQ(in.stream().readU8(), v) << "order " << order;
        }
        for (auto v : shorts) {
            EXPECT_EQ(in.stream().readU16(), v) << "order " << order;
        }
        for (auto v : ints) {
            EXPECT_EQ(in.stream().readI32(), v) << "order " << order;
        }
        for (const auto& t : texts) {
            // Texts are written as UTF-16 but come back as UTF-8: the 5 units of "Grüße" become 7
            // bytes.
            EXPECT_EQ(in.stream().readString(), t.text) << "order " << order;
        }
        // Being exactly at the end shows that the reads took as many bytes as the writes made,
        // none left and none missing.
        EXPECT_EQ(in.storage().state(), kStorageAtEnd) << "order " << order;
    }
}

// The native column has the low byte first: 0x1234 is 34 12, and -2, which is 0xfffffffe, is fe ff
// ff ff. Swapping works on each value and not on the whole block, so a text keeps its order of
// count and units while the bytes inside each are reversed.
TEST(Stream, ByteLayoutOfEachOrder) {
    const struct {
        const char* name;
        std::function<void(Stream&)> write;
        Bytes native;
        Bytes swapped;
    } cases[] = {
        {"u8", [](Stream& s) { s.writeU8(0xab); }, {0xab}, {0xab}},
        {"u16", [](Stream& s) { s.writeU16(0x1234); }, {0x34, 0x12}, {0x12, 0x34}},
        {"i32 1", [](Stream& s) { s.writeI32(1); }, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"i32 -2", [](Stream& s) { s.writeI32(-2); }, {0xfe, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xfe}},
        {"text Hi",
         [](Stream& s) { writeText(s, u"Hi"); },
         {2, 0, 0, 0, 0x48, 0, 0x69, 0},
         {0, 0, 0, 2, 0, 0x48, 0, 0x69}},
        {"raw bytes are never swapped", [](Stream& s) { s.writeBytes("\x01\x02\x03", 3); }, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.write, kNativeByteOrder), c.native) << c.name;
        EXPECT_EQ(written(c.write, kSwappedByteOrder), c.swapped) << c.name;
        // Every flag other than 1 swaps.
        EXPECT_EQ(written(c.write, 0), c.swapped) << c.name;
    }

    // The reading direction: the same two bytes give 0x1234 in native order and 0x3412 when
    // swapped.
    BytesStream native({0x34, 0x12});
    EXPECT_EQ(native.stream().readU16(), 0x1234);
    BytesStream swapped({0x34, 0x12}, kSwappedByteOrder);
    EXPECT_EQ(swapped.stream().readU16(), 0x3412);
}

TEST(Stream, ReadStringCases) {
    // The position shows how much was consumed: "Hi" takes 4 bytes of count and 2 units of 2
    // bytes, so 8. Dropped surrogates are consumed too. The units d83d and de00 join to 0x10000 +
    // (0x3d << 10) + 0x200 = 0x1f600. A count of 3 with 4 bytes left needs 6, so the read stops at
    // position 4, just behind the count.
    const struct {
        const char* name;
        Bytes bytes;
        std::int32_t order;
        std::string text;
        std::int32_t state;
        std::int64_t position;
    } cases[] = {
        {"Hi", {2, 0, 0, 0, 0x48, 0, 0x69, 0}, kNativeByteOrder, "Hi", kStorageAtEnd, 8},
        {"Hi swapped", {0, 0, 0, 2, 0, 0x48, 0, 0x69}, kSwappedByteOrder, "Hi", kStorageAtEnd, 8},
        {"count 0", {0, 0, 0, 0, 0x48, 0}, kNativeByteOrder, "", kStorageOk, 4},
        {"unpaired high surrogate dropped",
         {3, 0, 0, 0, 'A', 0, 0x00, 0xd8, 'B', 0},
         kNativeByteOrder,
         "AB",
         kStorageAtEnd,
         10},
        {"unpaired low surrogate dropped", {2, 0, 0, 0, 0x00, 0xdc, 'B', 0}, kNativeByteOrder, "B", kStorageAtEnd, 8},
        {"surrogate pair",
         {2, 0, 0, 0, 0x3d, 0xd8, 0x00, 0xde},
         kNativeByteOrder,
         "\xF0\x9F\x98\x80",
         kStorageAtEnd,
         8},
        {"zero unit kept",
         {3, 0, 0, 0, 'A', 0, 0, 0, 'B', 0},
         kNativeByteOrder,
         std::string("A\0B", 3),
         kStorageAtEnd,
         10},
        // Counts larger than the data: refused before anything is read or allocated for them.
        {"count one unit too large", {3, 0, 0, 0, 'A', 0, 'B', 0}, kNativeByteOrder, "", kStorageError, 4},
        {"count 0x7fffffff", {0xff, 0xff, 0xff, 0x7f, 'A', 0}, kNativeByteOrder, "", kStorageError, 4},
        {"count 0xffffffff", {0xff, 0xff, 0xff, 0xff, 'A', 0}, kNativeByteOrder, "", kStorageError, 4},
        {"count swapped too large", {2, 0, 0, 0, 'A', 0, 'B', 0}, kSwappedByteOrder, "", kStorageError, 4},
        {"count cut short", {2, 0}, kNativeByteOrder, "", kStorageError, 2},
    };
    for (const auto& c : cases) {
        BytesStream in(c.bytes, c.order);
        EXPECT_EQ(in.stream().readString(), c.text) << c.name;
        EXPECT_EQ(in.storage().state(), c.state) << c.name;
        EXPECT_EQ(in.storage().position(), c.position) << c.name;
    }
}

TEST(Stream, EveryTruncationEndsInTheErrorState) {
    // The record has 21 bytes: 1, 2 and 4 for the numbers, 4 for the count and 10 for the five
    // units of the text.
    const Bytes record = written(
        [](Stream& s) {
            s.writeU8(0x11);
            s.writeU16(0x2233);
            s.writeI32(0x44556677);
            writeText(s, u"Größe");
        },
        kSwappedByteOrder);

    for (std::size_t length = 0; length <= record.size(); ++length) {
        // Takes the first length bytes, from none up to the whole record; only the whole one may
        // end without an error.
        BytesStream in(Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length)), kSwappedByteOrder);
        // Reading goes on after a failure on purpose: a later read must not turn the error state
        // back into ok.
        const std::uint8_t u8 = in.stream().readU8();
        const std::uint16_t u16 = in.stream().readU16();
        const std::int32_t i32 = in.stream().readI32();
        const std::string text = in.stream().readString();
        if (length == record.size()) {
            EXPECT_EQ(in.storage().state(), kStorageAtEnd);
            EXPECT_EQ(text, "Größe");
            continue;
        }
        EXPECT_EQ(in.storage().state(), kStorageError) << "cut at " << length;
        // Values before the cut are intact; missing bytes read as 0.
        EXPECT_EQ(u8, length >= 1 ? 0x11 : 0) << "cut at " << length;
        // The second value ends at byte 3 and the third at byte 7. For shorter cuts they may be
        // partly there, and such partial values are checked separately below.
        if (length >= 3) {
            EXPECT_EQ(u16, 0x2233) << "cut at " << length;
        }
        if (length >= 7) {
            EXPECT_EQ(i32, 0x44556677) << "cut at " << length;
        }
    }

    BytesStream oneByte({0x34});
    // The byte that arrived keeps its place and the missing ones are 0. In native order 34 is the
    // low byte, giving 0x0034; swapped, it is the highest of four, giving 0x34000000.
    EXPECT_EQ(oneByte.stream().readU16(), 0x0034);
    EXPECT_EQ(oneByte.storage().state(), kStorageError);
    BytesStream oneByteSwapped({0x34}, kSwappedByteOrder);
    EXPECT_EQ(oneByteSwapped.stream().readI32(), 0x34000000);
}

// A storage that cannot tell how much it holds, and records the largest read asked of it.
class OpaqueStorage : public IStorage {
public:
    // There is no open method, so the constructor sets the ok state itself.
    explicit OpaqueStorage(Bytes bytes) : m_bytes(std::move(bytes)) { setState(kStorageOk); }
    std::size_t largestRead = 0;

    std::size_t read(void* destination, std::size_t count) override {
        // Noted before the state is checked, so that refused requests count as well.
        largestRead = std::max(largestRead, count);
        if (!canTransfer()) {
            return 0;
        }
        // The position never passes the size, because each read is limited to what remains, so
        // this subtraction cannot wrap.
        const std::size_t done = std::min(count, m_bytes.size() - m_position);
        std::copy_n(m_bytes.data() + m_position, done, static_cast<std::uint8_t*>(destination));
        m_position += done;
        // A full read is ok even when it takes the last byte; "at end" is never reported. After a
        // short read the error state makes later reads answer 0.
        setState(done == count ? kStorageOk : kStorageError);
        return done;
    }
    std::size_t write(const void*, std::size_t) override { return 0; }
    std::int64_t position() override { return static_cast<std::int64_t>(m_position); }
    void seek(std::int64_t, int) override {}

private:
    Bytes m_bytes;
    std::size_t m_position = 0;
};

TEST(Stream, TextFromAStorageOfUnknownSizeIsReadInChunks) {
    // The count, low byte first, is 0x7fffffff units, but only 3000 follow.
    Bytes bytes = {0xff, 0xff, 0xff, 0x7f};
    for (int i = 0; i < 3000; ++i) {
        bytes.push_back('a');
        bytes.push_back(0);
    }
    OpaqueStorage storage(bytes);
    Stream stream(&storage);
    const std::string text = stream.readString();
    EXPECT_EQ(storage.state(), kStorageError);
    // The 6000 bytes of text therefore need at least three reads, and the space taken follows what
    // arrives and not the declared count.
    EXPECT_LE(storage.largestRead, 2048u) << "memory for the declared count was taken up front";
    // Only the units that arrived are compared; what may follow them is left open.
    EXPECT_EQ(text.substr(0, 3000), std::string(3000, 'a'));

    Bytes exact = {2, 0, 0, 0, 'o', 0, 'k', 0};
    OpaqueStorage exactStorage(exact);
    Stream exactStream(&exactStorage);
    EXPECT_EQ(exactStream.readString(), "ok");
    EXPECT_EQ(exactStorage.state(), kStorageOk);
}

TEST(Stream, AStreamWithoutStorageReadsZerosAndWritesNothing) {
    // No storage is attached, so every call must cope with a null one: reads give 0 or an empty
    // text and writes report 0 bytes.
    Stream stream;
    EXPECT_EQ(stream.readU8(), 0);
    EXPECT_EQ(stream.readU16(), 0);
    EXPECT_EQ(stream.readI32(), 0);
    EXPECT_EQ(stream.readString(), "");
    EXPECT_EQ(stream.writeI32(5), 0u);
    EXPECT_EQ(stream.writeBytes("x", 1), 0u);
    EXPECT_EQ(stream.byteOrder(), kNativeByteOrder);
}

TEST(Stream, FileStreamsWriteAndReadFiles) {
    StorageTestFolder folder;
    const auto path = folder.path() / "values.bin";
    {
        // The inner block ends the writing stream, so its file is finished before the reading one
        // opens it.
        FileStream out;
        ASSERT_TRUE(out.fileStorage()->open(path, kStorageWrite, kFileLockAndWait));
        out.setByteOrder(kSwappedByteOrder);
        out.writeI32(-7);
        writeText(out, u"Datei");
    }
    FileStream in;
    ASSERT_TRUE(in.fileStorage()->open(path, kStorageRead));
    in.setByteOrder(kSwappedByteOrder);
    EXPECT_EQ(in.readI32(), -7);
    EXPECT_EQ(in.readString(), "Datei");
    // The text reaches the end of the file, yet the state is ok: a file stream notices its end
    // only when a read comes up short, as the next one does.
    EXPECT_EQ(in.fileStorage()->state(), kStorageOk);
    EXPECT_EQ(in.readString(), "") << "nothing left";
    EXPECT_EQ(in.fileStorage()->state(), kStorageError);
}

TEST(Stream, FileStreamDeletesItsStorageAndHeldObject) {
    // Sets the caller's flag when it is destroyed. The flags are declared outside the blocks and
    // so outlive the objects that refer to them.
    struct Witness {
        explicit Witness(bool& flag) : deleted(flag) {}
        ~Witness() { deleted = true; }
        bool& deleted;
    };
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        FileStream stream;
        stream.holdObject(std::make_unique<Witness>(firstDeleted));
        stream.holdObject(std::make_unique<Witness>(secondDeleted));
        EXPECT_TRUE(firstDeleted) << "a second object replaces the first";
        EXPECT_FALSE(secondDeleted);

        // From here on the stream behaves like one that never had a storage: both accessors answer
        // null, reads give 0 and writes 0 bytes.
        stream.releaseStorage();
        EXPECT_EQ(stream.storage(), nullptr);
        EXPECT_EQ(stream.fileStorage(), nullptr);
        EXPECT_EQ(stream.readI32(), 0);
        EXPECT_EQ(stream.writeU8(1), 0u);
    }
    EXPECT_TRUE(secondDeleted);

    MemoryStorage borrowed;
    {
        // The storage is a local variable, so neither releaseStorage nor the stream's destructor
        // may delete it.
        FileStreamBase<Stream> stream(&borrowed);
        EXPECT_EQ(stream.storage(), &borrowed);
        stream.releaseStorage();
    }
    EXPECT_EQ(borrowed.state(), kStorageClosed) << "a borrowed storage outlives the stream";
}

TEST(Stream, ResourceStreamReadsRegisteredBytes) {
    // Read with the high byte first, this is the number 0x102, a count of 1 and the unit 'R', 10
    // bytes in all.
    static const std::uint8_t bytes[] = {0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 'R'};
    ResourceRegistry::add(InternedString::fromString("test.STREAM"), InternedString::fromString("test/stream.bin"), 5,
                          {bytes, sizeof bytes});
    // Both ways of opening have to lead to the same bytes.
    for (bool byName : {true, false}) {
        ResourceStream stream;
        ASSERT_TRUE(byName ? stream.openEmbedded("test/stream.bin") : stream.openRegisteredById("test.STREAM", 5));
        stream.setByteOrder(kSwappedByteOrder);
        EXPECT_EQ(stream.readI32(), 0x102);
        EXPECT_EQ(stream.readString(), "R");
        EXPECT_EQ(stream.resourceStorage().state(), kStorageAtEnd);
        EXPECT_EQ(stream.writeU8(1), 0u);
        // The refused write turns "at end" into an error, so the state has to be checked before
        // it.
        EXPECT_EQ(stream.resourceStorage().state(), kStorageError);
    }
}

} // namespace

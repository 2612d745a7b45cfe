// State tables of every storage kind: each row runs a few operations on a freshly opened storage over the four
// bytes "ABCD" and checks the answer, the state and the position after every step.

#include "OV/GP/FileStorage.h"
#include "OV/GP/InternedString.h"
#include "OV/GP/MemoryMappedStorage.h"
#include "OV/GP/MemoryStorage.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/ResourceStorage.h"

#include "StorageTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV::GP;
using OV::GP::Testing::StorageTestFolder;

enum class Op { Read, Write, Seek };

// One operation and what must hold right after it. Steps of a row build on each other: the
// position a step expects is where the next one starts.
struct Step {
    Op op;
    std::int64_t count;  // bytes to read or write, or the seek offset
    int origin;          // seeks only
    std::int64_t answer; // reads and writes only
    std::int32_t state;
    std::int64_t position;
};

Step R(std::int64_t count, std::int64_t answer, std::int32_t state, std::int64_t position) {
    return {Op::Read, count, 0, answer, state, position};
}
Step W(std::int64_t count, std::int64_t answer, std::int32_t state, std::int64_t position) {
    return {Op::Write, count, 0, answer, state, position};
}
// The answer is filled with 0 but never compared, because seek returns nothing.
Step S(std::int64_t offset, int origin, std::int32_t state, std::int64_t position) {
    return {Op::Seek, offset, origin, 0, state, position};
}

constexpr std::int32_t closed = kStorageClosed, ok = kStorageOk, end = kStorageAtEnd, error = kStorageError;
constexpr int set = kSeekFromStart, cur = kSeekFromCurrent, fromEnd = kSeekFromEnd;

struct StateRow {
    const char* name;
    std::vector<Step> steps;
};

using Factory = std::function<std::unique_ptr<IStorage>()>;

// Rows that hold for every readable kind over "ABCD".
const std::vector<StateRow> kReadableRows = {
    {"read part", {R(2, 2, ok, 2)}},
    {"read past the end", {R(10, 4, error, 4), R(1, 0, error, 4)}},
    {"error: relative seek ignored, absolute seek recovers",
     {R(10, 4, error, 4), S(-4, cur, error, 4), S(0, set, ok, 0), R(1, 1, ok, 1)}},
    {"relative seek", {S(1, set, ok, 1), S(2, cur, ok, 3)}},
};

// Runs each row on a storage of its own and each step on what the step before left. The checks do
// not stop the run, so after one wrong step the later ones in the row may fail as a consequence;
// the first one reported is the one to look at.
void runTable(const Factory& open, const std::vector<StateRow>& rows) {
    for (const StateRow& row : rows) {
        // The factory gives a fresh storage, not fresh data: rows over a file see what earlier
        // rows of the same test wrote to it.
        std::unique_ptr<IStorage> storage = open();
        // Reads and writes share this buffer without a bounds check, so no count in a table may
        // exceed 64. The contents are not compared; the tables check counts, states and positions
        // only.
        std::vector<char> buffer(64, 'z');
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            const Step& step = row.steps[i];
            std::int64_t answer = 0;
            switch (step.op) {
            case Op::Read:
                answer = static_cast<std::int64_t>(storage->read(buffer.data(), static_cast<std::size_t>(step.count)));
                break;
            case Op::Write:
                answer = static_cast<std::int64_t>(storage->write(buffer.data(), static_cast<std::size_t>(step.count)));
                break;
            case Op::Seek:
                storage->seek(step.count, step.origin);
                break;
            }
            // Steps are counted from 1 in the message, so "step 2" is the second entry of the row.
            const std::string where = std::string(row.name) + ", step " + std::to_string(i + 1);
            if (step.op != Op::Seek) {
                EXPECT_EQ(answer, step.answer) << where;
            }
            EXPECT_EQ(storage->state(), step.state) << where;
            EXPECT_EQ(storage->position(), step.position) << where;
        }
    }
}

// A readable kind: the shared rows, then its own.
void runReadableTable(const Factory& open, const std::vector<StateRow>& rows) {
    // The factory is called again for every shared row, so it must give a storage that is
    // readable, at position 0 and over "ABCD" each time.
    runTable(open, kReadableRows);
    runTable(open, rows);
}

// Rows shared by every kind when nothing is open.
const std::vector<StateRow> kClosedRows = {
    {"closed: read", {R(1, 0, closed, -1)}},
    {"closed: write", {W(1, 0, closed, -1)}},
    {"closed: seeks", {S(0, set, closed, -1), S(1, cur, closed, -1), S(0, fromEnd, closed, -1)}},
};

TEST(StorageStates, ClosedStoragesRefuseEverything) {
    // A default-constructed storage has nothing open, and position -1 is how it says so. Even an
    // absolute seek, which clears an error elsewhere, leaves it closed.
    runTable([] { return std::make_unique<MemoryStorage>(); }, kClosedRows);
    runTable([] { return std::make_unique<FileStorage>(); }, kClosedRows);
    runTable([] { return std::make_unique<MemoryMappedStorage>(); }, kClosedRows);
    runTable([] { return std::make_unique<ResourceStorage>(); }, kClosedRows);
    EXPECT_FALSE(MemoryStorage().isOpen());
    EXPECT_FALSE(ResourceStorage().isOpen());
}

const char kABCD[] = {'A', 'B', 'C', 'D'};

// Here the size itself is a valid position: a seek to 4 gives "at end" and only a seek to 5 is an
// error, which keeps the old position. Offsets from the end are added to the size, so -1 leads to
// 3 and 1 to an error. An unknown origin changes neither position nor state.
TEST(StorageStates, MemoryOverBytesItDoesNotOwn) {
    runReadableTable(
        [] {
            auto storage = std::make_unique<MemoryStorage>();
            // The bytes have static lifetime and so outlive the storage. They are constant, and a
            // write of even one byte is refused.
            storage->open(kABCD, 4);
            return storage;
        },
        {
            {"read zero bytes", {R(0, 0, ok, 0)}},
            {"read exactly to the end", {R(1, 1, ok, 1), R(3, 3, end, 4)}},
            {"seek to the size", {S(4, set, end, 4), R(1, 0, error, 4)}},
            {"seek past the size", {S(2, set, ok, 2), S(5, set, error, 2)}},
            {"seek before the start", {S(-1, set, error, 0)}},
            {"seek from the end",
             {S(-1, fromEnd, ok, 3), R(1, 1, end, 4), S(0, fromEnd, end, 4), S(1, fromEnd, error, 4)}},
            {"relative seek before the start", {S(1, set, ok, 1), S(-2, cur, error, 1)}},
            {"unknown origin keeps the position", {S(2, set, ok, 2), S(1, 7, ok, 2)}},
            {"at end, then back", {R(4, 4, end, 4), S(0, set, ok, 0), R(4, 4, end, 4)}},
            {"writes to constant bytes are refused", {W(1, 0, error, 0)}},
        });
}

TEST(StorageStates, MemoryWithAnOwnedBufferThatCannotGrow) {
    runTable(
        [] {
            auto storage = std::make_unique<MemoryStorage>();
            // With a growth of 0 the 4 bytes stay 4. After one byte is written, a write of 6
            // stores the 3 that fit, answers 3 and ends in the error state at position 4. The
            // whole block can be read back, also the byte that no write reached.
            storage->open(kStorageUpdate, 4, 0.0f);
            return storage;
        },
        {
            {"write part, then to the end", {W(2, 2, ok, 2), W(2, 2, end, 4)}},
            {"write past the end writes what fits", {W(1, 1, ok, 1), W(6, 3, error, 4), W(1, 0, error, 4)}},
            {"written bytes read back", {W(3, 3, ok, 3), S(0, set, ok, 0), R(4, 4, end, 4)}},
        });
}

TEST(StorageStates, ResourceOverRegisteredBytes) {
    // Static, so that the bytes stay valid for as long as the registration can be used.
    static const std::uint8_t bytes[] = {'A', 'B', 'C', 'D'};
    ResourceRegistry::add(InternedString::fromString("test.states"), InternedString::fromString("test/states.bin"), 1,
                          {bytes, 4});
    // Positions follow the same rules as for memory. After the refused write a read answers 0 as
    // well, until the absolute seek to 1 clears the error.
    runReadableTable(
        [] {
            auto storage = std::make_unique<ResourceStorage>();
            // The answer is not checked here; a failed opening would leave the storage closed and
            // show up in the first step of every row.
            storage->openEmbedded("test/states.bin");
            return storage;
        },
        {
            {"read exactly to the end", {R(4, 4, end, 4)}},
            {"seek to the size", {S(4, set, end, 4)}},
            {"seek past the size", {S(5, set, error, 0)}},
            {"seek from the end", {S(-1, fromEnd, ok, 3), R(1, 1, end, 4)}},
            {"write refused, absolute seek recovers", {W(1, 0, error, 0), R(1, 0, error, 0), S(1, set, ok, 1)}},
        });
}

class FileStates : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so the folder has to stand before
    // the file made in it. Each test gets a new folder, which is shared by all the rows of that
    // test.
    StorageTestFolder folder;
    std::filesystem::path file = folder.file("abcd.bin", "ABCD");
};

// A file never reports "at end" after a read: the stream's end-of-file indicator is set only by a read that comes
// up short, and that read is an error. A file may be positioned past its end.
TEST_F(FileStates, FileReadThroughAStream) {
    // Reading all 4 bytes is ok and not "at end", and a seek to 6 in a file of 4 is accepted. Only
    // the next read, which finds nothing, turns the state into an error. A seek before the start
    // fails and keeps position 2.
    runReadableTable(
        [this] {
            auto storage = std::make_unique<FileStorage>();
            EXPECT_TRUE(storage->open(file, kStorageRead));
            return storage;
        },
        {
            {"read exactly to the end", {R(4, 4, ok, 4)}},
            {"seek to the size", {S(4, set, ok, 4), R(1, 0, error, 4)}},
            {"seek past the size", {S(6, set, ok, 6)}},
            {"seek before the start", {S(2, set, ok, 2), S(-1, set, error, 2)}},
            {"seek from the end", {S(-1, fromEnd, ok, 3), R(1, 1, ok, 4)}},
            {"write to a file open for reading", {W(1, 0, error, 0)}},
        });
}

TEST_F(FileStates, FileWrittenThroughAStream) {
    runTable(
        [this] {
            auto storage = std::make_unique<FileStorage>();
            // Update mode keeps the old contents: after 3 bytes are written, 4 can be read back.
            // The first row leaves the file 6 bytes long, so the second row's read of 4 stops
            // short of the end.
            EXPECT_TRUE(storage->open(file, kStorageUpdate));
            return storage;
        },
        {
            {"overwrite and extend", {W(2, 2, ok, 2), W(4, 4, ok, 6), S(0, fromEnd, ok, 6)}},
            {"written bytes read back", {W(3, 3, ok, 3), S(0, set, ok, 0), R(4, 4, ok, 4)}},
        });
    runTable(
        [this] {
            auto storage = std::make_unique<FileStorage>();
            // Opened for writing only, so the read fails at position 0 although 2 bytes were just
            // written.
            EXPECT_TRUE(storage->open(file, kStorageWrite));
            return storage;
        },
        {
            {"write mode refuses reads", {W(2, 2, ok, 2), S(0, set, ok, 0), R(1, 0, error, 0)}},
        });
}

// Differs from memory in two ways. The size is not a valid position, so a seek to 4 is an error
// and "at end" is reached only by reading. Offsets from the end are subtracted: 1 leads to 3, 4
// leads to 0, and 0 would be position 4 and is refused.
TEST_F(FileStates, MappedView) {
    runReadableTable(
        [this] {
            auto storage = std::make_unique<MemoryMappedStorage>();
            EXPECT_TRUE(storage->open(file, kStorageRead));
            return storage;
        },
        {
            {"read exactly to the end", {R(4, 4, end, 4)}},
            // Only positions inside the range are accepted; the end counts back from the size.
            {"seek to the size", {S(4, set, error, 0)}},
            {"seek to the last byte", {S(3, set, ok, 3), R(1, 1, end, 4)}},
            {"seek before the start", {S(-1, set, error, 0)}},
            {"seek from the end", {S(1, fromEnd, ok, 3), S(4, fromEnd, ok, 0), S(0, fromEnd, error, 0)}},
            {"relative seek to the size", {S(3, set, ok, 3), S(1, cur, error, 3)}},
            {"at end, then back", {R(4, 4, end, 4), S(0, set, ok, 0)}},
            {"write to a read-only view", {W(1, 0, error, 0)}},
        });
    // A view cannot grow, and a write that does not fit counts as nothing written: 3 bytes at
    // position 2 answer 0, where the memory storage would answer 2. The position still moves to 4.
    runTable(
        [this] {
            auto storage = std::make_unique<MemoryMappedStorage>();
            EXPECT_TRUE(storage->open(file, kStorageUpdate));
            return storage;
        },
        {
            {"write part, then to the end", {W(2, 2, ok, 2), W(2, 2, end, 4)}},
            {"a write that does not fit answers 0", {S(2, set, ok, 2), W(3, 0, error, 4), W(1, 0, error, 4)}},
        });
}

// A file storage over a view forwards to it; like a file stream, its "at end" state lasts until the next read or
// write even when a seek moved the position.
TEST_F(FileStates, FileOverAMappedView) {
    // Only the "at end" state lingers after a seek. The shared rows also run here and require that
    // an absolute seek clears an error at once.
    runReadableTable(
        [this] {
            auto storage = std::make_unique<FileStorage>();
            EXPECT_TRUE(storage->openMapped(file, kStorageRead));
            return storage;
        },
        {
            {"at end lasts until the next read", {R(4, 4, end, 4), S(0, set, end, 0), R(1, 1, ok, 1)}},
            {"seek outside the view", {S(4, set, error, 0)}},
            {"write to a read-only view", {W(1, 0, error, 0)}},
        });
}

} // namespace

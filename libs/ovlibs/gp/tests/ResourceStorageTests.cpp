/*
 * Checks how a ResourceStorage finds its bytes and what it reports when it finds none. The
 * fixtures go into the ResourceRegistry shared by the process, so every test calls
 * registerFixtures before it opens anything. Two tables keep each way of opening as a callable:
 * one expects the right bytes and nothing on standard error, the other expects a single line there
 * and a storage that stays closed. The remaining tests cover empty data, null data and refused
 * writes.
 */
#include "OV/GP/KnownFolders.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/ResourceStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace OV::GP;

InternedString intern(const char* text) {
    return InternedString::fromString(text);
}

const std::uint8_t kPicture[] = {0x89, 'P', 'N', 'G'};
const std::uint8_t kSheet[] = {'b', 'o', 'd', 'y'};
const std::uint8_t kModule[] = {'m', 'o', 'd', 'u', 'l', 'e'};

// Registered once per process; each test names only these resources.
void registerFixtures() {
    // The initialiser of a local static runs on the first call only, so whichever test comes first
    // does the registering, also when a filter leaves some tests out.
    static const bool registered = [] {
        // Number 41 is used again under test.RSCSS below, so a lookup by number that ignored the
        // type could answer with the wrong bytes.
        ResourceRegistry::add(intern("test.RSPNG"), intern("test/rs/picture.png"), 41, {kPicture, sizeof kPicture});
        ResourceRegistry::add(intern("test.RSCSS"), intern("test/rs/sheet.txt"), 41, {kSheet, sizeof kSheet});
        // A valid address with size 0 is an empty resource and opens; the null address registered
        // next does not.
        ResourceRegistry::add(intern("test.RSCSS"), intern("test/rs/empty.txt"), 42, {kSheet, 0});
        ResourceRegistry::add(intern("test.RSCSS"), intern("test/rs/null.txt"), 43, {nullptr, 0});
        // Two rows ask for this name with the type STYLESHEET, which differs from the type given
        // here, and still expect the bytes.
        ResourceRegistry::add(intern("test.RSCSS"), intern("TEST/RS/MODULE.TXT"), 44, {kModule, sizeof kModule});
        return true;
    }();
    (void)registered;
}

// Asks for 16 bytes, more than the longest fixture (6), and cuts the string to the count that
// arrived. "body" thus gives 4 characters, and the shortfall leaves the storage in the error
// state. A fixture longer than 16 bytes would come back cut.
std::string readAll(ResourceStorage& storage) {
    std::string bytes(16, '\0');
    bytes.resize(storage.read(bytes.data(), bytes.size()));
    return bytes;
}

TEST(ResourceStorage, EveryOpeningFindsTheRegisteredBytes) {
    registerFixtures();
    const ModuleHandle& module = moduleHandle();
    const struct {
        const char* name;
        std::function<bool(ResourceStorage&)> open;
        std::string bytes;
    } cases[] = {
        {"embedded by name", [](ResourceStorage& s) { return s.openEmbedded("test/rs/sheet.txt"); }, "body"},
        {"registered by type and number", [](ResourceStorage& s) { return s.openRegisteredById("test.RSPNG", 41); },
         "\x89PNG"},
        {"same number, other type", [](ResourceStorage& s) { return s.openRegisteredById("test.RSCSS", 41); }, "body"},
        {"module by number falls back to the registry",
         [&](ResourceStorage& s) { return s.openPEResource(module, 41, "test.RSPNG"); }, "\x89PNG"},
        {"module by name falls back to the registry",
         [&](ResourceStorage& s) { return s.openNamedResource(module, "test/rs/picture.png", "test.RSPNG"); },
         "\x89PNG"},
        {"a module resource in capitals by a name in any case",
         [&](ResourceStorage& s) { return s.openNamedResource(module, "Test/RS/Module.txt", "STYLESHEET"); }, "module"},
        {"the same by its own name",
         [&](ResourceStorage& s) { return s.openNamedResource(module, "TEST/RS/MODULE.TXT", "STYLESHEET"); }, "module"},
    };
    for (const auto& c : cases) {
        // A new storage for each row, so no row starts from the state an earlier one left.
        ResourceStorage storage;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(c.open(storage)) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(storage.state(), kStorageOk) << c.name;
        EXPECT_EQ(storage.openMode(), kStorageRead) << c.name;
        EXPECT_EQ(readAll(storage), c.bytes) << c.name;
        EXPECT_EQ(storage.state(), kStorageError) << c.name << ": asked for more than there is";
    }
}

TEST(ResourceStorage, AMissingResourceWritesOneLineAndAnswersFalse) {
    registerFixtures();
    const ModuleHandle& module = moduleHandle();
    const struct {
        const char* name;
        std::function<bool(ResourceStorage&)> open;
        const char* line;
    } cases[] = {
        {"by name", [](ResourceStorage& s) { return s.openEmbedded("test/rs/missing.png"); },
         "cannot resolve resource: test/rs/missing.png\n"},
        {"by number", [](ResourceStorage& s) { return s.openRegisteredById("test.RSPNG", 77); },
         "cannot resolve resource: test.RSPNG 77\n"},
        {"negative number", [](ResourceStorage& s) { return s.openRegisteredById("PNG", -3); },
         "cannot resolve resource: PNG -3\n"},
        {"module by number", [&](ResourceStorage& s) { return s.openPEResource(module, 9, "LOCA"); },
         "cannot resolve resource: LOCA 9\n"},
        {"module by name", [&](ResourceStorage& s) { return s.openNamedResource(module, "nothing.txt", "LOCA"); },
         "cannot resolve resource: nothing.txt\n"},
    };
    for (const auto& c : cases) {
        ResourceStorage storage;
        ::testing::internal::CaptureStderr();
        // The capture has to start before the opening, since the line is written during it, and
        // each start needs its matching GetCapturedStderr before the next row.
        EXPECT_FALSE(c.open(storage)) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.name;
        EXPECT_EQ(storage.state(), kStorageClosed) << c.name;
        EXPECT_EQ(storage.position(), -1) << c.name;
    }
}

TEST(ResourceStorage, EmptyAndNullResources) {
    registerFixtures();
    ResourceStorage storage;
    // An empty resource counts as open and ok, not as at its end, although no bytes remain.
    EXPECT_TRUE(storage.openEmbedded("test/rs/empty.txt"));
    EXPECT_EQ(storage.state(), kStorageOk);
    EXPECT_EQ(storage.bytesRemaining(), 0);

    // A registration without data cannot be opened; the storage keeps what it had.
    EXPECT_FALSE(storage.openRegisteredById("test.RSCSS", 43));
    EXPECT_EQ(storage.state(), kStorageOk);
    // The storage is still open on the empty resource here; opening again replaces it without a
    // close.
    EXPECT_TRUE(storage.openEmbedded("test/rs/sheet.txt"));
    EXPECT_EQ(readAll(storage), "body");
}

TEST(ResourceStorage, WritesAreRefused) {
    registerFixtures();
    ResourceStorage storage;
    ASSERT_TRUE(storage.openEmbedded("test/rs/sheet.txt"));
    // Four bytes would fit exactly into "body", so the refusal is not for lack of room.
    EXPECT_EQ(storage.write("XXXX", 4), 0u);
    EXPECT_EQ(storage.state(), kStorageError);
    // The refused write left the error state, in which reads answer nothing; the seek to the start
    // clears it so that the bytes can be compared.
    storage.seek(0, kSeekFromStart);
    EXPECT_EQ(readAll(storage), "body") << "the bytes are unchanged";
}

} // namespace

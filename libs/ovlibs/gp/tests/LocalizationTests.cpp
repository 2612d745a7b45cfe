/*
 * Tests catalogue parsing, lookup by locale and cached translation with real files made by msgfmt.
 * compile turns PO text into an MoFile, whose accessors let a test damage single header or table
 * fields before parse feeds the bytes through MemoryStorage and Stream into a LocalizationTable.
 * Catalogues meant to be found by name are first put in the process-wide resource registry. The
 * chosen locale and the application and library translators are also process-wide, so tests that
 * use them run in a child process and report through its printed output. The msgfmt program must
 * be installed.
 */
#include "OV/GP/Localization.h"
#include "OV/GP/Localizer.h"

#include "ChildProcessOutput.h"
#include "OV/GP/Init.h"
#include "OV/GP/InternedString.h"
#include "OV/GP/MemoryStorage.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/Stream.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace OV::GP;

namespace {

// A catalogue source with a header, a context, a plural entry, non-ASCII text, two neighbouring keys of the same
// length (for the duplicated-id fixture) and an untranslated entry that msgfmt leaves out.
const char* const kPo = R"(msgid ""
msgstr ""
"Project-Id-Version: test\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Open"
msgstr "Öffnen"

msgctxt "menu"
msgid "&File"
msgstr "&Datei"

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Datei"
msgstr[1] "%d Dateien"

msgid "Sava"
msgstr "first"

msgid "Save"
msgstr "second"

msgid "Quit"
msgstr ""
)";

// A catalogue made by msgfmt, with access to its fields in the file's byte order.
struct MoFile {
    std::vector<std::uint8_t> bytes;
    // Must match the order msgfmt was told to write, since get and set both go by it.
    bool bigEndian = false;

    // Builds the number byte by byte, so the machine's own order does not matter: the bytes de 12
    // 04 95 read as little-endian give 0x950412de. An offset past the end throws through at().
    std::uint32_t get(std::size_t offset) const {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = bytes.at(offset + std::size_t(i));
            v |= bigEndian ? b << (24 - 8 * i) : b << (8 * i);
        }
        return v;
    }
    // The inverse of get; it overwrites four bytes in place and never changes the file's length.
    void set(std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.at(offset + std::size_t(i)) = std::uint8_t(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    // The header holds the magic number at 0, the revision at 4, the pair count at 8 and the
    // offsets of the key and translation tables at 12 and 16.
    std::uint32_t count() const { return get(8); }
    // A table entry is 8 bytes, the text's length followed by its offset, so entry 2 starts 16
    // bytes into the table.
    std::size_t sourceEntry(std::uint32_t i) const { return get(12) + 8 * std::size_t(i); }
    std::size_t translationEntry(std::uint32_t i) const { return get(16) + 8 * std::size_t(i); }
    // Takes the stored length and does not stop at a zero, so a plural entry comes back as "%d
    // file", a zero byte and "%d files".
    std::string sourceText(std::uint32_t i) const {
        const std::size_t at = sourceEntry(i);
        return std::string(reinterpret_cast<const char*>(bytes.data()) + get(at + 4), get(at));
    }
    // Compares whole keys: a context must be included, and "%d file" alone does not find the
    // plural entry. A missing key throws, so a test cannot go on to damage the wrong entry.
    std::uint32_t indexOf(const std::string& key) const {
        for (std::uint32_t i = 0; i < count(); ++i)
            if (sourceText(i) == key)
                return i;
        throw std::runtime_error("no key " + key);
    }
};

// Runs msgfmt over the source in a private folder.
MoFile compile(const std::string& po, bool bigEndian) {
    std::string folder = (std::getenv("TMPDIR") != nullptr ? std::string(std::getenv("TMPDIR")) : "/tmp");
    folder += "/ovgp-mo-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so folder holds the real name afterwards.
    if (mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    const std::filesystem::path dir(folder);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // msgfmt reads it.
    std::ofstream(dir / "in.po", std::ios::binary) << po;
    const std::string command = std::string("msgfmt ") + (bigEndian ? "--endianness=big " : "--endianness=little ") +
                                "-o '" + (dir / "out.mo").string() + "' '" + (dir / "in.po").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    MoFile mo;
    mo.bigEndian = bigEndian;
    std::ifstream in(dir / "out.mo", std::ios::binary);
    mo.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Removed before the result is judged, so a failed run leaves no folder behind. If msgfmt
    // wrote no file, bytes is empty and the check below throws.
    std::filesystem::remove_all(dir);
    if (status != 0 || mo.bytes.empty())
        throw std::runtime_error("msgfmt failed (is the gettext package installed?)");
    return mo;
}

struct Parsed {
    LocalizationTable table;
    // The storage's state after parsing, which tells a catalogue that was declined from one that
    // ran out of data.
    std::int32_t state = 0;
};

Parsed parse(const std::vector<std::uint8_t>& bytes) {
    Parsed parsed;
    // An empty vector may answer a null data pointer; this byte gives the storage a real address
    // to go with length 0.
    static const std::uint8_t nothing = 0;
    MemoryStorage storage;
    storage.open(bytes.empty() ? &nothing : bytes.data(), bytes.size());
    Stream stream(&storage);
    parsed.table.parseCatalogue(stream);
    // Read here because the storage ends with this function, while the table is handed on.
    parsed.state = storage.state();
    return parsed;
}

// Copies the answer, which may be a view of the key itself, so that it can be compared after the
// key is gone.
std::string lookup(const LocalizationTable& table, const char* key) {
    return std::string(table.lookup(key));
}

// Registers bytes under a name as the program's build would; the registry keeps only a reference, so the bytes
// live until the process ends.
void registerCatalogue(const std::string& name, std::int32_t id, const std::vector<std::uint8_t>& bytes) {
    // Each block of bytes sits behind its own pointer, so the references held by the registry stay
    // good while this list grows.
    static std::vector<std::unique_ptr<std::vector<std::uint8_t>>> kept;
    kept.push_back(std::make_unique<std::vector<std::uint8_t>>(bytes));
    ResourceRegistry::add(InternedString::fromString("LOCA"), InternedString::fromString(name), id,
                          ByteRange{kept.back()->data(), kept.back()->size()});
}

TEST(LocalizationTest, MsgfmtCataloguesInBothByteOrdersLoadTheSamePairs) {
    const MoFile little = compile(kPo, false);
    const MoFile big = compile(kPo, true);
    // The first four bytes are mirrored between the two files, which proves that msgfmt wrote two
    // orders and that the loop below tests both.
    EXPECT_EQ(std::vector<std::uint8_t>(little.bytes.begin(), little.bytes.begin() + 4),
              (std::vector<std::uint8_t>{0xde, 0x12, 0x04, 0x95}));
    EXPECT_EQ(std::vector<std::uint8_t>(big.bytes.begin(), big.bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x95, 0x04, 0x12, 0xde}));

    for (const MoFile* mo : {&little, &big}) {
        SCOPED_TRACE(mo->bigEndian ? "big-endian" : "little-endian");
        const Parsed parsed = parse(mo->bytes);
        const LocalizationTable& table = parsed.table;
        EXPECT_NE(parsed.state, kStorageError);
        EXPECT_EQ(table.size(), 5u); // the header is no key; the untranslated entry is not in the file
        EXPECT_EQ(lookup(table, "Open"), "Öffnen");
        // The context and the text are joined by the byte 4. The escape ends at '&' because that
        // is no hexadecimal digit.
        EXPECT_EQ(lookup(table, "menu\x04&File"), "&Datei"); // the context stays part of the key
        // Without its context the key is unknown, so the text comes back unchanged.
        EXPECT_EQ(lookup(table, "&File"), "&File");
        EXPECT_EQ(lookup(table, "%d file"), "%d Datei"); // singular key, first plural form
        EXPECT_EQ(lookup(table, "%d files"), "%d files");
        EXPECT_EQ(lookup(table, "Quit"), "Quit");
        EXPECT_EQ(lookup(table, ""), "");
        const char* missing = "Not in the catalogue";
        EXPECT_EQ(table.lookup(missing).data(), missing); // the key itself, not a copy
    }
}

TEST(LocalizationTest, ADuplicatedIdTakesTheLaterTranslation) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        MoFile mo = compile(kPo, bigEndian);
        // msgfmt refuses duplicates, so point the later of two neighbouring keys at the earlier one's text.
        const std::uint32_t earlier = mo.indexOf("Sava");
        const std::uint32_t later = mo.indexOf("Save");
        // "Later" is judged by position in the file, so the test means nothing unless "Save"
        // follows "Sava" there.
        ASSERT_LT(earlier, later);
        // Length and offset are both copied, so entry "Save" now reads as "Sava" while its
        // translation stays "second". The file still has five pairs, but two share a key, which
        // leaves four in the table.
        mo.set(mo.sourceEntry(later), mo.get(mo.sourceEntry(earlier)));
        mo.set(mo.sourceEntry(later) + 4, mo.get(mo.sourceEntry(earlier) + 4));
        const Parsed parsed = parse(mo.bytes);
        EXPECT_EQ(lookup(parsed.table, "Sava"), "second");
        EXPECT_EQ(lookup(parsed.table, "Save"), "Save");
        EXPECT_EQ(parsed.table.size(), 4u);
    }
}

// Damaged catalogues: nothing is read past the data, nothing huge is allocated, and the pairs read before the damage
// stay.
TEST(LocalizationTest, DamagedCataloguesStopWithoutReadingPastTheData) {
    const MoFile good = compile(kPo, false);
    const Parsed full = parse(good.bytes);
    // Keys are sorted in the file, so this index tells how many entries are read before the damage
    // reaches "Open".
    const std::uint32_t open = good.indexOf("Open");
    const std::uint32_t last = good.count() - 1;
    struct Case {
        const char* name;
        // A std::function and not a plain pointer, because some of the changes capture the indexes
        // above.
        std::function<void(MoFile&)> damage;
        std::size_t expectedPairs;
        bool storageError;
    };
    // Entry 0 is the header and adds no pair, so damage at entry "open" leaves entries 1 to open -
    // 1: with "Open" at 2, one pair. Damage to the last entry costs just that pair. A wrong
    // revision, a wrong magic number or a count of zero ends the parse without a storage error,
    // since no read went past the data.
    const std::vector<Case> cases = {
        {"revision 1", [](MoFile& m) { m.set(4, 1); }, 0, false},
        {"wrong magic", [](MoFile& m) { m.set(0, 0x950412df); }, 0, false},
        {"no pairs", [](MoFile& m) { m.set(8, 0); }, 0, false},
        {"empty data", [](MoFile& m) { m.bytes.clear(); }, 0, true},
        {"header cut short", [](MoFile& m) { m.bytes.resize(10); }, 0, true},
        {"pair count beyond the data", [](MoFile& m) { m.set(8, 0x7fffffff); }, 0, true},
        {"table offset beyond the data", [](MoFile& m) { m.set(16, 0xfffffff0); }, 0, true},
        {"key offset beyond the data", [&](MoFile& m) { m.set(m.sourceEntry(open) + 4, 0xfffffff0); },
         std::size_t(open) - 1, true},
        {"key length beyond the data", [&](MoFile& m) { m.set(m.sourceEntry(open), 0xffffffff); },
         std::size_t(open) - 1, true},
        {"translation length beyond the data", [&](MoFile& m) { m.set(m.translationEntry(last), 0x7fffffff); },
         full.table.size() - 1, true},
        {"last translation cut off", [](MoFile& m) { m.bytes.resize(m.bytes.size() - 3); }, full.table.size() - 1,
         true},
    };
    ASSERT_GT(open, 1u); // entry 0 is the header, so "Open" has pairs before it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoFile damaged = good;
        c.damage(damaged);
        const Parsed parsed = parse(damaged.bytes);
        EXPECT_EQ(parsed.table.size(), c.expectedPairs);
        EXPECT_EQ(parsed.state == kStorageError, c.storageError);
        // What was kept is what the intact catalogue says.
        for (std::uint32_t i = 1; i < good.count(); ++i) {
            // Going through c_str() cuts a plural key at its zero byte, leaving the singular text
            // under which the table stores it.
            const std::string key = good.sourceText(i).c_str();
            const std::string answer = lookup(parsed.table, key.c_str());
            // An answer equal to the key means the pair was lost to the damage, which is allowed.
            // A translated answer must be the one from the intact file.
            if (answer != key) {
                EXPECT_EQ(answer, lookup(full.table, key.c_str()));
            }
        }
    }
}

// Lengths from the file are checked before anything is allocated for them: with the address space capped, a
// catalogue that claims 4 GiB strings still parses.
TEST(LocalizationTest, HugeLengthsAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space cap does not mix with the address sanitizer";
#endif
    MoFile mo = compile(kPo, false);
    // Damages a key length and a translation length. "Open" comes before "Sava" in the file, so
    // the parse stops at the translation of "Open" and one pair is kept.
    mo.set(mo.sourceEntry(mo.indexOf("Sava")), 0xffffffff);
    mo.set(mo.translationEntry(mo.indexOf("Open")), 0xfffffff0);
    // The cap would hold for the rest of the process, so it is set in a child.
    const auto result = OV::GP::Testing::runInChildProcess([&] {
        rlimit cap{};
        getrlimit(RLIMIT_AS, &cap);
        // 1 GiB leaves room for normal work but not for a string of almost 4 GiB. Such an
        // allocation would throw, and the printed error text would then differ from the expected
        // output.
        cap.rlim_cur = 1024ull << 20;
        setrlimit(RLIMIT_AS, &cap);
        try {
            const Parsed parsed = parse(mo.bytes);
            std::printf("%zu %d\n", parsed.table.size(), parsed.state);
        } catch (const std::exception& error) {
            std::printf("%s\n", error.what());
        }
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "1 3\n"); // "%d file" was read before the damage
}

TEST(LocalizationTest, LoadFindsTheCatalogueByTableAndLocaleName) {
    // The name is the table, an underscore and the locale; with an empty locale it is the table's
    // name alone, as in the next entry.
    registerCatalogue("loadtest_DEU", 1, compile(kPo, true).bytes);
    // The different translation shows which of the two catalogues was loaded.
    registerCatalogue("loadtest", 2, compile("msgid \"Open\"\nmsgstr \"Open (no locale)\"\n", false).bytes);

    LocalizationTable table;
    testing::internal::CaptureStderr();
    table.load("loadtest", "DEU");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lookup(table, "Open"), "Öffnen");

    // Loads into the same table again; the new answer for "Open" shows that the earlier pairs are
    // replaced.
    table.load("loadtest", "");
    EXPECT_EQ(lookup(table, "Open"), "Open (no locale)");

    testing::internal::CaptureStderr();
    table.load("loadtest", "FRA");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot resolve resource: loadtest_FRA\n");
    // A load that finds nothing also empties the table, so no text of the previous locale stays
    // behind.
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(lookup(table, "Open"), "Open");
}

TEST(LocalizationTest, WithoutALocaleEveryTextStaysEnglish) {
    // The locale is process-wide and a child inherits it, so the test has no meaning once one has
    // been chosen.
    if (currentLocaleName()[0] != '\0')
        GTEST_SKIP() << "a locale was chosen earlier in this process";
    const auto result = OV::GP::Testing::runInChildProcess([] {
        std::vector<std::thread> threads;
        // One slot per thread, sized beforehand, so the threads write without a lock and the list
        // never moves.
        std::vector<Localizer*> seen(8, nullptr);
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = &applicationStrings(); });
        for (std::thread& t : threads)
            t.join();
        // A failed expectation inside the child would not reach the parent's test result, so a
        // mismatch is printed and spoils the expected output.
        for (Localizer* l : seen)
            if (l != &applicationStrings())
                std::printf("two application translators\n");
        std::printf("%s|%s|%zu|%zu\n", applicationStrings().translate("Save").c_str(),
                    libraryStrings().translate("C-2").c_str(), applicationStrings().table().size(),
                    libraryStrings().table().size());
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "Save|C-2|0|0\n"); // nothing loaded, nothing reported
}

TEST(LocalizationTest, ACatalogueOfTheChosenLocaleIsPickedUp) {
    const std::vector<std::uint8_t> catalogue = compile(kPo, false).bytes;
    const auto result = OV::GP::Testing::runInChildProcess([&] {
        registerCatalogue("application_DEU", 7001, catalogue);
        // Catalogue and locale are both in place before the translators are first asked for.
        setGPLocale("DEU");
        Localizer& application = applicationStrings();
        Localizer& library = libraryStrings(); // no "lib_DEU": reported once, English texts
        std::printf("%s|%s\n", application.translate("Open").c_str(), library.translate("Open").c_str());
    });
    EXPECT_EQ(result.exitCode, 0);
    // The message about the missing catalogue comes first because both translators are fetched
    // before anything is printed. It appears once, although the library translator is fetched and
    // then used.
    EXPECT_EQ(result.output, "cannot resolve resource: lib_DEU\nÖffnen|Open\n");
}

// English is the language of the texts: an English start reports no missing catalogue and still takes one the
// program holds, while another language's missing catalogue is reported as before.
TEST(LocalizationTest, AnEnglishStartNeedsNoCatalogue) {
    const std::vector<std::uint8_t> catalogue = compile("msgid \"Open\"\nmsgstr \"Open the file\"\n", false).bytes;
    const auto english = OV::GP::Testing::runInChildProcess([&] {
        registerCatalogue("lib_ENG", 7002, catalogue);
        setGPLocale("ENG");
        // The application has no English catalogue and answers the text itself without a report;
        // the library's registered one is used.
        std::printf("%s|%s\n", applicationStrings().translate("Open").c_str(),
                    libraryStrings().translate("Open").c_str());
        // A table built by name follows the same rule: "keys" has no English catalogue, so it is
        // empty and nothing is reported.
        std::printf("%zu\n", LocalizationTable("keys").size());
    });
    EXPECT_EQ(english.exitCode, 0);
    EXPECT_EQ(english.output, "Open|Open the file\n0\n");

    // The counterpart: the same missing application catalogue is reported once the locale is not
    // English.
    const auto french = OV::GP::Testing::runInChildProcess([] {
        setGPLocale("FRA");
        std::printf("%s\n", applicationStrings().translate("Open").c_str());
    });
    EXPECT_EQ(french.exitCode, 0);
    EXPECT_EQ(french.output, "cannot resolve resource: application_FRA\nOpen\n");
}

TEST(LocalizationTest, TranslateCachesByTheAddressOfTheText) {
    LocalizationTable table;
    Stream noStorage;
    // A stream without storage leaves the table usable, as the real parse into the same table
    // below shows.
    table.parseCatalogue(noStorage); // nothing to read: nothing happens
    {
        // The file's bytes, the storage and the stream all end with this block, so the
        // translations checked below must be held by the table itself.
        const MoFile mo = compile(kPo, false);
        MemoryStorage storage;
        storage.open(mo.bytes.data(), mo.bytes.size());
        Stream stream(&storage);
        table.parseCatalogue(stream);
    }
    Localizer localizer(std::move(table));

    // Two named arrays are distinct objects with distinct addresses. Two equal literals could be
    // merged into one, and the separate cache entries could not be shown.
    static const char open[] = "Open";
    static const char openElsewhere[] = "Open";
    const std::string& first = localizer.translate(open);
    EXPECT_EQ(first, "Öffnen");
    // Compares the addresses of the answers: the second call must return the stored string and not
    // an equal new one.
    EXPECT_EQ(&localizer.translate(open), &first);
    const std::string& second = localizer.translate(openElsewhere);
    EXPECT_NE(&second, &first); // cached separately, translated the same
    EXPECT_EQ(second, "Öffnen");
    EXPECT_EQ(localizer.translate("Not translated"), "Not translated");
    // Null is accepted and gives an empty text.
    EXPECT_EQ(localizer.translate(nullptr), "");

    // Answers stay valid and unchanged while the cache grows.
    std::vector<std::string> keys(500);
    // The list has its full size from the start, so the strings never move and the addresses used
    // as cache keys stay valid and distinct.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = "text " + std::to_string(i);
        localizer.translate(keys[i].c_str());
    }
    // The reference taken before 500 further entries must still name the same string; a cache that
    // moved its values while growing would fail here.
    EXPECT_EQ(&localizer.translate(open), &first);
    EXPECT_EQ(first, "Öffnen");
}

} // namespace

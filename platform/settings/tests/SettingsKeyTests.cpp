/*
 * Tests the settings store through its public key interface and checks the outcome on disk as
 * well, by listing folders, reading values files and comparing modes. Most tests share a fixture
 * that supplies a settings folder; the test of the hive roots works on the environment alone.
 * Where several processes matter, the tests fork children that open their own keys and report
 * through their exit codes. An error code that converts to false means success, which is why
 * successful steps stand in EXPECT_FALSE or ASSERT_FALSE.
 */
#include "OV/TestSupport/SettingsTestFolder.h"
#include "platform/settings/SettingsKey.h"
#include "platform/settings/SettingsValuesFile.h"

#include "OV/TestSupport/ExpectedTestSupport.h"
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace OV::Platform;
using OV::Platform::Testing::runWithoutRights;
using OV::Platform::Testing::SettingsTestFolder;
using OV::TestSupport::errorCodeInto;
using OV::TestSupport::errorCodeOf;

namespace {

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes straight to the path, past the store's lock and rename, so a test can plant any content
// it likes.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator promises no order, so the names are sorted to compare with fixed
    // lists. Names beginning with a dot are listed too, which lets the tests see values files and
    // temporary files.
    std::sort(names.begin(), names.end());
    return names;
}

std::uint32_t numberOf(const SettingsValue& value) {
    std::uint32_t number = 0;
    // Reads at most four bytes, lowest first, and takes missing ones as zero: {2, 0, 0, 0} gives 2
    // and an empty value gives 0.
    for (std::size_t i = 0; i < value.data.size() && i < 4; ++i) {
        number |= static_cast<std::uint32_t>(value.data[i]) << (8 * i);
    }
    return number;
}

class SettingsKeyTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test has a settings folder
    // object of its own.
    SettingsTestFolder folder;
};

TEST_F(SettingsKeyTest, EveryValueTypeRoundTripsThroughAnotherKeyObject) {
    // The texts are UTF-16LE written out by bytes: "hi" takes four bytes and two more for its
    // zero. The list of several texts ends with a second zero of two bytes.
    const std::vector<std::pair<std::string, SettingsValue>> cases = {
        {"Text", {SettingsValueType::String, {'h', 0, 'i', 0, 0, 0}}},
        {"Expandable", {SettingsValueType::ExpandString, {'%', 0, 'X', 0, '%', 0, 0, 0}}},
        {"Several", {SettingsValueType::MultiString, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}}},
        {"Number", SettingsValue::number(0xDEADBEEF)},
        {"Empty binary", SettingsValue::binary({})},
        {"Large binary", SettingsValue::binary(std::vector<std::uint8_t>(300000, 0xA5))},
        {"", SettingsValue::number(7)}, // the key's unnamed value
    };
    SettingsKey writer;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Software\\Orvanta\\Product"), writer));
    for (const auto& [name, value] : cases) {
        EXPECT_FALSE(errorCodeOf(writer.setValue(name, value))) << name;
    }
    // A second object opened for reading has to get the values from the file, not from anything
    // the writer might hold.
    SettingsKey reader;
    ASSERT_FALSE(errorCodeInto(
        SettingsKey::open(SettingsHive::User, "Software\\Orvanta\\Product", SettingsAccess::Read), reader));
    // Reading starts after the last write, so this also shows that each rewrite of the file kept
    // the values written before it.
    for (const auto& [name, value] : cases) {
        SettingsValue read;
        EXPECT_FALSE(errorCodeInto(reader.getValue(name), read)) << name;
        EXPECT_EQ(read, value) << name;
    }
    // Only the values file is left in the key's folder: no temporary file survives a write.
    EXPECT_EQ(folderEntries(folder.user() / "Software" / "Orvanta" / "Product"), std::vector<std::string>{".values"});
}

TEST_F(SettingsKeyTest, KeyAndValueNamesMatchWithoutLetterCase) {
    SettingsKey created;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::Machine, "Software\\Orvanta\\Product"), created));
    ASSERT_FALSE(errorCodeOf(created.setValue("Locale", SettingsValue::number(1))));

    SettingsKey reopened;
    // Creating an existing key under another spelling has to open the folder that is already
    // there.
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::Machine, "SOFTWARE\\orvanta\\PRODUCT"), reopened));
    SettingsValue value;
    ASSERT_FALSE(errorCodeInto(reopened.getValue("LOCALE"), value));
    EXPECT_EQ(numberOf(value), 1u);
    // Replaces the value stored as "Locale"; the new number must arrive without a second entry and
    // without a new spelling.
    ASSERT_FALSE(errorCodeOf(reopened.setValue("locale", SettingsValue::number(2))));

    // One folder per key and one value, under the first spelling.
    EXPECT_EQ(folderEntries(folder.machine()), std::vector<std::string>{"Software"});
    EXPECT_EQ(folderEntries(folder.machine() / "Software" / "Orvanta"), std::vector<std::string>{"Product"});
    // The file is decoded directly because getValue does not return the spelling a value is stored
    // under.
    const auto bytes = readFile(folder.machine() / "Software" / "Orvanta" / "Product" / ".values");
    const auto stored = SettingsValuesFile::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ((*stored)[0].name, "Locale");
    EXPECT_EQ(numberOf((*stored)[0].value), 2u);
}

TEST_F(SettingsKeyTest, KeyPathsAreNamesNeverPaths) {
    // Exactly the longest name allowed; the case with one more character must fail.
    const std::string longest(255, 'k');
    struct Case {
        std::string path;
        bool valid;
    };
    // The last case passes its length of 3 so that the zero byte stays in the string; without it
    // the path would be just "a", which is valid.
    const std::vector<Case> cases = {
        {"a\\b", true},         {"a\\b\\", true}, // one trailing separator
        {longest, true},        {"with space\\I'm fine", true},
        {"..", false},          {".", false},
        {"a\\..\\b", false},    {".hidden", false},
        {"a/b", false},         {"\\a", false},
        {"a\\\\b", false},      {"\\", false},
        {longest + "k", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& testCase : cases) {
        SettingsKey key;
        const auto error = errorCodeInto(SettingsKey::create(SettingsHive::User, testCase.path), key);
        EXPECT_EQ(!error, testCase.valid) << testCase.path << ": " << error.message();
        if (!testCase.valid) {
            EXPECT_EQ(error, std::errc::invalid_argument) << testCase.path;
            // Opening must refuse the name itself. An answer of "not found" would mean that the
            // bad path had been looked up.
            EXPECT_EQ(errorCodeInto(SettingsKey::open(SettingsHive::User, testCase.path, SettingsAccess::Read), key),
                      std::errc::invalid_argument)
                << testCase.path;
        }
    }
    // Nothing escaped the hive.
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"user"});
}

TEST_F(SettingsKeyTest, LinksInsideTheHiveAreNotFollowed) {
    // Lies beside the hive's folder, not in it, so anything that turns up there can only have come
    // through a link.
    const auto outside = folder.path() / "outside";
    std::filesystem::create_directories(outside);
    writeFile(outside / "victim", {'k', 'e', 'e', 'p'});
    SettingsKey key;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Product"), key));
    // The link has a valid key name, so the name check alone does not stop it.
    std::filesystem::create_directory_symlink(outside, folder.user() / "Linked");

    SettingsKey linked;
    // Only some error is asked for here, not a certain code.
    EXPECT_TRUE(errorCodeInto(SettingsKey::open(SettingsHive::User, "Linked", SettingsAccess::Read), linked));
    // Here the link is a middle step of the path. Following it would make "Inner" in the outside
    // folder, which the next check rules out.
    EXPECT_TRUE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Linked\\Inner"), linked));
    EXPECT_FALSE(std::filesystem::exists(outside / "Inner"));

    // A values file that is a link is refused for reading and writing and its target stays untouched.
    std::filesystem::create_symlink(outside / "victim", folder.user() / "Product" / ".values");
    // The key was opened before its values file became a link, so the refusal has to come from the
    // read and the write themselves, not from opening the key.
    SettingsValue value;
    EXPECT_TRUE(errorCodeInto(key.getValue("X"), value));
    EXPECT_TRUE(errorCodeOf(key.setValue("X", SettingsValue::number(1))));
    EXPECT_EQ(readFile(outside / "victim"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(SettingsKeyTest, MissingKeysAndValuesAndClosedKeys) {
    SettingsKey key;
    SettingsValue value;
    EXPECT_EQ(errorCodeInto(SettingsKey::open(SettingsHive::User, "Nowhere", SettingsAccess::Read), key),
              std::errc::no_such_file_or_directory);
    // A key object that was never opened answers like a closed one, for reads and for changes.
    EXPECT_EQ(errorCodeInto(key.getValue("X"), value), std::errc::bad_file_descriptor);
    EXPECT_EQ(errorCodeOf(key.setValue("X", value)), std::errc::bad_file_descriptor);

    // The same object now holds an open key, so the error for a missing value can be told from the
    // one for a closed key.
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Product"), key));
    EXPECT_EQ(errorCodeInto(key.getValue("X"), value), std::errc::no_such_file_or_directory);
    // Deleting what is not there is an error, not a silent success.
    EXPECT_EQ(errorCodeOf(key.deleteValue("X")), std::errc::no_such_file_or_directory);
    ASSERT_FALSE(errorCodeOf(key.setValue("X", SettingsValue::number(1))));
    // Stored as "X" and deleted as "x": deletion ignores letter case as lookup does.
    EXPECT_FALSE(errorCodeOf(key.deleteValue("x")));
    EXPECT_EQ(errorCodeInto(key.getValue("X"), value), std::errc::no_such_file_or_directory);
    // The last value gone, its file goes too.
    EXPECT_TRUE(folderEntries(folder.user() / "Product").empty());
}

TEST_F(SettingsKeyTest, AKeyOpenedForReadingRefusesChanges) {
    SettingsKey created;
    // Creating the child also creates "Product" above it, which is then opened for reading.
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Product\\Child"), created));
    ASSERT_FALSE(errorCodeOf(created.setValue("X", SettingsValue::number(1))));

    SettingsKey readOnly;
    ASSERT_FALSE(errorCodeInto(SettingsKey::open(SettingsHive::User, "Product", SettingsAccess::Read), readOnly));
    SettingsKey child;
    // The files themselves would allow these changes, as the creation above shows; the refusal
    // comes from the access the key was opened with.
    EXPECT_EQ(errorCodeInto(readOnly.createSubKey("Other"), child), std::errc::permission_denied);
    EXPECT_EQ(errorCodeOf(readOnly.deleteTree("Child")), std::errc::permission_denied);
    // Opening a sub-key for reading is no change, so a read-only key allows it.
    ASSERT_FALSE(errorCodeInto(readOnly.openSubKey("child", SettingsAccess::Read), child));
    EXPECT_EQ(errorCodeOf(child.setValue("X", SettingsValue::number(2))), std::errc::permission_denied);
    EXPECT_EQ(errorCodeOf(child.deleteValue("X")), std::errc::permission_denied);
    SettingsValue value;
    // The refused calls must have left the value in place and unchanged.
    ASSERT_FALSE(errorCodeInto(child.getValue("X"), value));
    EXPECT_EQ(numberOf(value), 1u);
}

TEST_F(SettingsKeyTest, SubKeysAreListedAndTreesDeleted) {
    SettingsKey product;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Product"), product));
    for (const char* path : {"beta\\Deep\\Deeper", "Alpha", "gamma"}) {
        SettingsKey child;
        // createSubKey returns the deepest key of the path, so for the first path the value goes
        // into "Deeper" and the two folders above it hold only sub-keys.
        ASSERT_FALSE(errorCodeInto(product.createSubKey(path), child));
        ASSERT_FALSE(errorCodeOf(child.setValue("V", SettingsValue::number(1))));
    }
    // A left-over temporary file of a writer that died does not stop the deletion.
    writeFile(folder.user() / "Product" / "beta" / "Deep" / ".values.1.0.tmp", {1, 2, 3});

    std::vector<std::string> names;
    // Only direct sub-keys are listed: "Deep" and "Deeper" do not appear, and neither do values
    // files.
    ASSERT_FALSE(errorCodeInto(product.enumerateSubKeys(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    // Removes a tree three folders deep, with a values file at the bottom and a stray temporary
    // file in the middle, by a name in other letters.
    EXPECT_FALSE(errorCodeOf(product.deleteTree("BETA")));
    EXPECT_EQ(errorCodeOf(product.deleteTree("beta")), std::errc::no_such_file_or_directory);
    // The empty path would name the open key itself, and a key does not delete itself this way.
    EXPECT_EQ(errorCodeOf(product.deleteTree("")), std::errc::invalid_argument);
    ASSERT_FALSE(errorCodeInto(product.enumerateSubKeys(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "gamma"}));
    // The trailing separator is accepted here as it is when a key is opened.
    EXPECT_FALSE(errorCodeOf(product.deleteTree("Alpha\\")));
    ASSERT_FALSE(errorCodeInto(product.enumerateSubKeys(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"gamma"}));
    EXPECT_FALSE(errorCodeOf(product.flush()));
}

TEST_F(SettingsKeyTest, DamagedValuesFilesAreRefusedAndKept) {
    const std::vector<NamedSettingsValue> good = {{"A", SettingsValue::number(5)},
                                                  {"B", SettingsValue::binary({1, 2, 3})}};
    // The good file is 45 bytes long: the header in bytes 0 to 11, the first value's header in 12
    // to 23, its name at 24 and its data in 25 to 28; the second value's header in 29 to 40, its
    // name at 41 and its data in 42 to 44. The offsets changed below refer to this layout.
    const auto bytes = SettingsValuesFile::encode(good);
    auto withByte = [&bytes](std::size_t at, std::uint8_t byte) {
        auto copy = bytes;
        copy[at] = byte;
        return copy;
    };
    auto duplicated = bytes;
    // Byte 8 is the lowest byte of the value count.
    duplicated[8] = 3; // three values announced, then a third named like the first
    const auto third = SettingsValuesFile::encode({{"a", SettingsValue::number(1)}});
    // Skips the 12 header bytes of the second file and appends just its entry. The result is well
    // formed except that "a" matches "A", so it gets as far as the check for equal names.
    duplicated.insert(duplicated.end(), third.begin() + 12, third.end());

    // Byte 4 is the lowest byte of the version and byte 12 that of the first type. Byte 11 is the
    // highest byte of the count, which becomes 0xFF000002 where 45 bytes have room for at most 2
    // values. Byte 23 is the highest byte of the first data length, which becomes 0x7F000004 with
    // only 21 bytes left.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e', '!', '!', '!'}},
        {"truncated", {bytes.begin(), bytes.end() - 1}},
        {"cut in a header", {bytes.begin(), bytes.begin() + 20}},
        {"trailing byte",
         [&bytes] {
             auto copy = bytes;
             copy.push_back(0);
             return copy;
         }()},
        {"other version", withByte(4, 2)},
        {"unknown type", withByte(12, 11)},
        {"huge count", withByte(11, 0xFF)},
        {"huge data length", withByte(23, 0x7F)},
        {"duplicate names", duplicated},
    };
    SettingsKey key;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Product"), key));
    const auto file = folder.user() / "Product" / ".values";
    for (const auto& [label, content] : cases) {
        // The file is planted anew for each case while the key stays open, so every call has to
        // look at the current file. An empty file is damaged too, unlike a missing one, which just
        // means that there are no values.
        writeFile(file, content);
        SettingsValue value;
        EXPECT_EQ(errorCodeInto(key.getValue("A"), value), std::errc::bad_message) << label;
        // "C" is not in the file, yet adding it is refused: a rewrite would throw away whatever
        // the damaged file still holds.
        EXPECT_EQ(errorCodeOf(key.setValue("C", SettingsValue::number(1))), std::errc::bad_message) << label;
        EXPECT_EQ(errorCodeOf(key.deleteValue("A")), std::errc::bad_message) << label;
        EXPECT_EQ(readFile(file), content) << label;
    }
    // Every shorter prefix of a good file is refused by the decoder.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const auto values = SettingsValuesFile::decode(bytes.data(), size);
        ASSERT_FALSE(values) << size;
        EXPECT_EQ(values.error(), std::errc::bad_message) << size;
    }
    // The full length must still decode; otherwise a decoder that refuses everything would pass
    // the loop above.
    const auto values = SettingsValuesFile::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, good);
}

TEST_F(SettingsKeyTest, TwoProcessesIncrementingUnderTheLockLoseNoUpdate) {
    constexpr int perProcess = 300;
    SettingsKey key;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Counter"), key));
    ASSERT_FALSE(errorCodeOf(key.setValue("Count", SettingsValue::number(0))));

    // Runs in a forked child and always ends in _exit, which runs no destructors or exit handlers,
    // so the child does not tear down its copy of the fixture or go on with the parent's test.
    // Exit code 2 means that the key did not open, 1 that a step failed.
    auto hammer = [] {
        // Opened after the fork on purpose: an flock belongs to the open file description, which a
        // descriptor inherited from the parent would share, and then the two children would not
        // exclude each other.
        SettingsKey own;
        if (errorCodeInto(SettingsKey::open(SettingsHive::User, "Counter", SettingsAccess::Write), own)) {
            ::_exit(2);
        }
        for (int i = 0; i < perProcess; ++i) {
            // Covers the read and the write as one step; without it both children could read 5 and
            // both write 6. It ends with each round, which lets the other child in. setValue takes
            // the lock again inside it, which nested locking allows.
            const auto lock = own.lockForUpdate();
            SettingsValue value;
            if (!lock || errorCodeInto(own.getValue("Count"), value) ||
                errorCodeOf(own.setValue("Count", SettingsValue::number(numberOf(value) + 1)))) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    };
    pid_t children[2];
    // Both children are started before either is waited for, so that their loops can overlap.
    for (auto& child : children) {
        child = ::fork();
        if (child == 0) {
            hammer();
        }
        ASSERT_GT(child, 0);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal fails here as well, since it did not exit by itself.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    SettingsValue value;
    ASSERT_FALSE(errorCodeInto(key.getValue("Count"), value));
    // Two times 300 increments make 600; every lost update would leave the count one lower.
    EXPECT_EQ(numberOf(value), 2u * perProcess);
}

// Processes that create the same new keys at once, each in its own letter case, end up with one folder per key:
// a folder one of them has just made is looked into under its lock before another level goes in.
TEST_F(SettingsKeyTest, ConcurrentCreatorsInOtherLetterCasesMakeOneFolderPerKey) {
    constexpr int creators = 4;
    constexpr int rounds = 40;
    // Creator 0 writes all small letters, 1 all capitals, 2 every other letter as a capital and 3
    // only the first: level, LEVEL, LeVeL, Level. Digits stay the same, so the round numbers agree
    // between creators.
    const auto spelling = [](std::string name, int creator) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            const bool upper = creator == 1 || (creator == 2 && i % 2 == 0) || (creator == 3 && i == 0);
            name[i] = static_cast<char>(upper ? std::toupper(name[i]) : std::tolower(name[i]));
        }
        return name;
    };
    // A starting gate: the children block reading the pipe until its last write end is closed, so
    // they begin together and not in the order of their forks.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[creators];
    for (int creator = 0; creator < creators; ++creator) {
        children[creator] = ::fork();
        if (children[creator] == 0) {
            ::close(gate[1]);
            char byte;
            // Nothing is ever written, so the wait ends with a result of 0 for end of file. The
            // child has closed its own write end first, because otherwise the pipe would never
            // come to its end.
            if (::read(gate[0], &byte, 1) != 0) {
                ::_exit(3);
            }
            for (int round = 0; round < rounds; ++round) {
                // Every round uses a new top name and three levels below it, so the creators meet
                // over folders that do not exist yet at four depths.
                const std::string path = spelling("round" + std::to_string(round), creator) + "\\" +
                                         spelling("level", creator) + "\\" + spelling("deeper", creator) + "\\" +
                                         spelling("deepest", creator);
                SettingsKey key;
                // Finding that another creator was faster is no error: every create must succeed,
                // whoever made the folder.
                if (errorCodeInto(SettingsKey::create(SettingsHive::User, path), key)) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        ASSERT_GT(children[creator], 0);
    }
    ::close(gate[0]);
    ::close(gate[1]); // every creator starts now
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // 40 rounds must give 40 folders; a round split by letter case would add more.
    EXPECT_EQ(folderEntries(folder.user()).size(), std::size_t(rounds));
    for (const auto& round : folderEntries(folder.user())) {
        std::filesystem::path level = folder.user() / round;
        // Walks down by whatever spelling won at each level, since any creator may have been
        // first, and requires a single folder each time.
        for (int depth = 0; depth < 3; ++depth) {
            const auto entries = folderEntries(level);
            ASSERT_EQ(entries.size(), 1u) << level;
            level /= entries.front();
        }
        // No value was set, so the deepest folder holds neither a values file nor anything left
        // over from the creation.
        EXPECT_TRUE(folderEntries(level).empty()) << level;
    }
}

TEST_F(SettingsKeyTest, WriteRightsComeFromTheFoldersNotFromTheCaller) {
    // The key and its value are made with the rights of the test process, before the child without
    // rights tries to use them.
    SettingsKey machine;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::Machine, "Software\\Orvanta\\Product"), machine));
    ASSERT_FALSE(errorCodeOf(machine.setValue("Shared", SettingsValue::number(3))));
    folder.prepareForUnprivilegedChild();

    const int exitCode = runWithoutRights([] {
        SettingsKey key;
        EXPECT_EQ(
            errorCodeInto(SettingsKey::open(SettingsHive::Machine, "Software\\Orvanta\\Product", SettingsAccess::Write),
                          key),
            std::errc::permission_denied);
        // create asks for full access, so it is refused even though the key already exists and
        // nothing would have to be made.
        EXPECT_EQ(errorCodeInto(SettingsKey::create(SettingsHive::Machine, "Software\\Orvanta\\Product"), key),
                  std::errc::permission_denied);
        // This key is missing, so here a folder would have to be made inside one that the child
        // may not write to.
        EXPECT_EQ(errorCodeInto(SettingsKey::create(SettingsHive::Machine, "Software\\Orvanta\\Other"), key),
                  std::errc::permission_denied);
        // Reading the same key must still work, which shows that the refusals above concern the
        // rights to write and not the path.
        ASSERT_FALSE(errorCodeInto(
            SettingsKey::open(SettingsHive::Machine, "Software\\Orvanta\\Product", SettingsAccess::Read), key));
        SettingsValue value;
        EXPECT_FALSE(errorCodeInto(key.getValue("Shared"), value));
        EXPECT_EQ(numberOf(value), 3u);
        // The user's own hive stays writable.
        SettingsKey user;
        ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, "Software\\Orvanta\\Product"), user));
        EXPECT_FALSE(errorCodeOf(user.setValue("Own", SettingsValue::number(4))));
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(SettingsKeyTest, MachineSettingsStayReadableForEveryUserUnderAStrictUmask) {
    // A umask of 077 would cut folders made with 0755 down to 0700 and files made with 0644 down
    // to 0600, so the modes below hold only if the store sets them regardless of it.
    const mode_t previous = ::umask(077);
    SettingsKey machine;
    SettingsKey user;
    // The results are only collected here and checked after the umask is put back: a failed ASSERT
    // leaves the test at once and would pass the strict umask on to later tests.
    const auto machineError = errorCodeInto(SettingsKey::create(SettingsHive::Machine, "Software\\Product"), machine);
    const auto valueError = errorCodeOf(machine.setValue("V", SettingsValue::number(1)));
    const auto userError = errorCodeInto(SettingsKey::create(SettingsHive::User, "Software"), user);
    ::umask(previous);
    ASSERT_FALSE(machineError);
    ASSERT_FALSE(valueError);
    ASSERT_FALSE(userError);

    auto modeOf = [](const std::filesystem::path& path) {
        // The word struct is needed because stat is also the name of the function called next.
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        // Drops the file type bits and keeps the permissions together with the set-id and sticky
        // bits, so an unexpected special bit would show.
        return status.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(folder.machine()), 0755u);
    // The folders in between count too: a user who cannot pass through one of them cannot reach
    // the values file below it.
    EXPECT_EQ(modeOf(folder.machine() / "Software"), 0755u);
    EXPECT_EQ(modeOf(folder.machine() / "Software" / "Product"), 0755u);
    EXPECT_EQ(modeOf(folder.machine() / "Software" / "Product" / ".values"), 0644u);
    EXPECT_EQ(modeOf(folder.user()), 0700u); // the user's own settings stay private
}

TEST(SettingsStoreTest, HiveRootsFollowTheEnvironment) {
    // A null pointer means that the variable is unset and "" that it is set but empty; both must
    // lead to the same fallback. The three strings are the roots expected for the hives.
    struct Case {
        const char* settingsDir;
        const char* configHome;
        const char* home;
        const char* machineDir;
        std::string user, machine, machine32;
    };
    const std::vector<Case> cases = {
        {"/s", "/c", "/h", nullptr, "/s/user", "/s/machine", "/s/machine32"},
        {nullptr, "/c", "/h", nullptr, "/c/Orvanta", "/etc/Orvanta/machine", "/etc/Orvanta/machine32"},
        {"", "", "/h", nullptr, "/h/.config/Orvanta", "/etc/Orvanta/machine", "/etc/Orvanta/machine32"},
        {nullptr, "relative", "/h", nullptr, "/h/.config/Orvanta", "/etc/Orvanta/machine", "/etc/Orvanta/machine32"},
        // A service's machine hives in its state folder; the one root for all three still wins.
        {nullptr, "/c", "/h", "/var/lib/x", "/c/Orvanta", "/var/lib/x/machine", "/var/lib/x/machine32"},
        {"/s", "/c", "/h", "/var/lib/x", "/s/user", "/s/machine", "/s/machine32"},
        {nullptr, "/c", "/h", "relative", "/c/Orvanta", "/etc/Orvanta/machine", "/etc/Orvanta/machine32"},
    };
    struct SavedVariable {
        std::string name;
        std::optional<std::string> value;
    };
    // Taken before the first change. The values are copied because a later setenv or unsetenv may
    // invalidate what getenv returned, and an unset variable is kept apart from an empty one so
    // that it can be unset again.
    std::vector<SavedVariable> saved;
    for (const char* name : {"OV_SETTINGS_DIR", "XDG_CONFIG_HOME", "HOME", "OV_MACHINE_SETTINGS_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    // Sets or clears all four variables each time, so nothing from the previous case remains.
    for (const auto& testCase : cases) {
        set("OV_SETTINGS_DIR", testCase.settingsDir);
        set("XDG_CONFIG_HOME", testCase.configHome);
        set("HOME", testCase.home);
        set("OV_MACHINE_SETTINGS_DIR", testCase.machineDir);
        // EXPECT and not ASSERT, so that a mismatch does not leave the test before the variables
        // are restored below.
        EXPECT_EQ(SettingsStore::hiveRoot(SettingsHive::User), testCase.user);
        EXPECT_EQ(SettingsStore::hiveRoot(SettingsHive::Machine), testCase.machine);
        EXPECT_EQ(SettingsStore::hiveRoot(SettingsHive::Machine32), testCase.machine32);
    }
    // The environment belongs to the whole process, so tests that run later would otherwise see
    // the last case's folders.
    for (const auto& variable : saved) {
        set(variable.name.c_str(), variable.value ? variable.value->c_str() : nullptr);
    }
}

} // namespace

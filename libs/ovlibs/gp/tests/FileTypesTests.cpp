/*
 * Tests the registry of file types and groups: the built-in table, the registration scopes that
 * add to it, and lookup by extension. A scope is opened with begin, filled by the create, register
 * and add functions, closed with commit, and may later be rolled back with its token. The registry
 * is shared by the whole process, so the fixture starts it before each test and shuts it down
 * afterwards. Types and groups are compared by pointer, which makes the built-in entries the fixed
 * points of nearly all checks.
 */
#include "OV/GP/FileTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace OV::GP {
namespace {

// Packs four characters into one number, the first in the highest byte. The parameter accepts only
// arrays of five characters, so a literal of another length does not compile. The uint8_t casts
// keep a character above 0x7F from being sign-extended over its neighbours.
constexpr uint32_t code(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

class FileTypesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initFileTypes()); }
    void TearDown() override { shutdownFileTypes(); }

    // Looks for this very object, not for one with an equal name. The group must not be null.
    static bool groupHolds(const FileTypeGroup* group, const FileType* type) {
        return std::find(group->members.begin(), group->members.end(), type) != group->members.end();
    }
};

TEST_F(FileTypesTest, BuiltInTypesAndGroupsMatchTheTable) {
    struct Row {
        int index;
        const char* name;
        const char* plural;
        std::vector<std::string> extensions;
        std::vector<uint32_t> codes;
    };
    const Row rows[] = {
        {0, "Unknown", "All Files", {"*"}, {code("????")}},
        {3, "WAV File", "WAV Files", {"wav"}, {code("WAVE"), code("WAV "), code(".WAV")}},
        {4, "AIFF File", "AIFF Files", {"aif", "aiff"}, {code("AIFF")}},
        {8, "Dynamic Link Library", "Dynamic Link Libraries", {"dll"}, {code("BNDL"), code("aPcs")}},
        {12, "JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {code("JPEG")}},
        {15, "XML File", "XML Files", {"xml"}, {code("????")}},
    };
    // Each type also has a group of its own with the same name, and the type is a member of it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FileType* type = builtInFileType(row.index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->name, row.name);
        EXPECT_EQ(type->pluralName, row.plural);
        EXPECT_EQ(type->extensions, row.extensions);
        EXPECT_EQ(type->codes, row.codes);
        ASSERT_NE(type->ownGroup, nullptr);
        EXPECT_EQ(type->ownGroup->name, row.name);
        EXPECT_TRUE(groupHolds(type->ownGroup, type));
    }
    EXPECT_EQ(code("WAVE"), 0x57415645u);
    // The built-in types have the indexes 0 to 15, and the first index past them gives null.
    EXPECT_EQ(builtInFileType(16), nullptr);

    EXPECT_EQ(builtInFileTypeGroup(0), builtInFileType(0)->ownGroup);
    const FileTypeGroup* audio = builtInFileTypeGroup(1);
    EXPECT_EQ(audio->name, "Audio File");
    // The order of members counts in this comparison: WAV comes before AIFF, as in the table.
    EXPECT_EQ(audio->members, (std::vector<FileType*>{builtInFileType(3), builtInFileType(4)}));
    EXPECT_TRUE(builtInFileTypeGroup(2)->members.empty());
    // A second group named like the Bitmap type, with no members.
    EXPECT_EQ(builtInFileTypeGroup(3)->name, "Bitmap File");
    EXPECT_NE(builtInFileTypeGroup(3), builtInFileType(10)->ownGroup);
    EXPECT_TRUE(builtInFileTypeGroup(3)->members.empty());
    EXPECT_EQ(builtInFileTypeGroup(4)->members, std::vector<FileType*>{builtInFileType(6)});
    EXPECT_EQ(builtInFileTypeGroup(5), nullptr);

    // Null falls back to the first entry, while a real type is passed through unchanged.
    EXPECT_EQ(fileTypeGroupOrDefault(nullptr), builtInFileTypeGroup(0));
    EXPECT_EQ(fileTypeOrUnknown(nullptr), builtInFileType(0));
    EXPECT_EQ(fileTypeOrUnknown(builtInFileType(5)), builtInFileType(5));
}

TEST_F(FileTypesTest, CreationNeedsAnOpenScope) {
    EXPECT_EQ(createFileType("Template", "Templates", "tmpl", code("OvTm")), nullptr);
    EXPECT_EQ(createFileTypeGroup("Group", "Groups"), nullptr);
    EXPECT_EQ(registerFileType("Template", "Templates", "tmpl", "OvTm", builtInFileTypeGroup(2)), nullptr);
    // An extension that nobody registered finds the "Unknown" type, not null, so the refused
    // registration left no trace.
    EXPECT_EQ(findFileTypeByExtension("tmpl"), builtInFileType(0));

    FileTypeRegistrationToken token = beginFileTypeRegistration();
    ASSERT_TRUE(token.isValid());
    // The refused second scope must leave the first one open, as the successful creations below
    // show.
    EXPECT_FALSE(beginFileTypeRegistration().isValid()) << "a second scope while one is open";
    FileTypeGroup* group = createFileTypeGroup("Templates group", "Templates groups");
    ASSERT_NE(group, nullptr);
    // Here the code is given as text. The new type joins both the group passed in and its own
    // group.
    FileType* type = registerFileType("Template", "Templates", "tmpl", "OvTm", group);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->codes, std::vector<uint32_t>{0x4f76546du});
    EXPECT_TRUE(groupHolds(group, type));
    EXPECT_TRUE(groupHolds(type->ownGroup, type));
    EXPECT_EQ(registerFileType("Bad", "Bad", "bad", "OvT", group), nullptr) << "a code of three characters";
    commitFileTypeRegistration(token);

    // The extension was registered in lower case, so lookup ignores case.
    EXPECT_EQ(findFileTypeByExtension("TMPL"), type);
    EXPECT_EQ(createFileType("Late", "Late", "late", code("Late")), nullptr) << "the scope is committed";
}

TEST_F(FileTypesTest, ScopesRollBackOnlyInReverseOrder) {
    FileTypeRegistrationToken first = beginFileTypeRegistration();
    FileType* firstType = createFileType("First", "Firsts", "one", code("One "));
    commitFileTypeRegistration(first);
    FileTypeRegistrationToken second = beginFileTypeRegistration();
    FileType* secondType = createFileType("Second", "Seconds", "two", code("Two "));
    commitFileTypeRegistration(second);
    ASSERT_NE(firstType, nullptr);
    ASSERT_NE(secondType, nullptr);

    // The second scope lies on top of the first, so this call is refused. The token stays valid
    // and works once the second scope is gone.
    rollbackFileTypeRegistration(first);
    EXPECT_TRUE(first.isValid()) << "out of order: nothing happens";
    EXPECT_EQ(findFileTypeByExtension("one"), firstType);

    rollbackFileTypeRegistration(second);
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(findFileTypeByExtension("two"), builtInFileType(0));
    EXPECT_EQ(findFileTypeByExtension("one"), firstType);

    rollbackFileTypeRegistration(first);
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(findFileTypeByExtension("one"), builtInFileType(0));
    // The token was already used up, so rolling back again must do nothing.
    rollbackFileTypeRegistration(first);

    // Back in the built-in state: a new scope starts where the first one did.
    FileTypeRegistrationToken again = beginFileTypeRegistration();
    // The counts are those of the built-in state: 16 types, and 20 groups made up of one for each
    // type plus the four at indexes 1 to 4.
    EXPECT_EQ(again.typeCount, 16);
    EXPECT_EQ(again.groupCount, 20);
    commitFileTypeRegistration(again);
}

TEST_F(FileTypesTest, RollbackTakesTheScopesTypesOutOfEarlierGroups) {
    FileTypeGroup* audio = builtInFileTypeGroup(1);
    FileTypeRegistrationToken token = beginFileTypeRegistration();
    FileType* type = registerFileType("Loop", "Loops", "loop", "Loop", audio);
    commitFileTypeRegistration(token);
    ASSERT_TRUE(groupHolds(audio, type));

    // The group is older than the scope and survives, so the rollback has to take the type out of
    // its member list. Otherwise the list would keep a pointer to a type that is no longer
    // registered.
    rollbackFileTypeRegistration(token);
    EXPECT_EQ(audio->members, (std::vector<FileType*>{builtInFileType(3), builtInFileType(4)}));
}

TEST_F(FileTypesTest, CommitNeedsTheMatchingToken) {
    FileTypeRegistrationToken token = beginFileTypeRegistration();
    FileTypeRegistrationToken forged = token;
    // A token that differs only in its generation must not close the scope, nor must a
    // default-made one. The proof is that groups can still be created, even two with the same
    // name.
    forged.generation += 1;
    commitFileTypeRegistration(forged);
    EXPECT_NE(createFileTypeGroup("Still open", "Still open"), nullptr);
    commitFileTypeRegistration(FileTypeRegistrationToken{});
    EXPECT_NE(createFileTypeGroup("Still open", "Still open"), nullptr);
    commitFileTypeRegistration(token);
    EXPECT_EQ(createFileTypeGroup("Closed", "Closed"), nullptr);
}

TEST_F(FileTypesTest, FindByExtension) {
    FileTypeRegistrationToken token = beginFileTypeRegistration();
    FileType* a = createFileType("Shared A", "Shared As", "shr", code("ShrA"));
    FileType* b = createFileType("Shared B", "Shared Bs", "SHR", code("ShrB"));
    // The type is created although its extension is dropped. In these literals a hex escape takes
    // in every hex digit after it, so the letter that follows must not be one from a to f.
    FileType* accented = createFileType("Accented", "Accented", "t\xc3\xa9mpl", code("Acct"));
    addFileTypeExtension(a, "only");
    addFileTypeExtension(accented, "caf\xc3\xa9");
    addFileTypeCode(b, code("ShrC"));
    commitFileTypeRegistration(token);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->codes, (std::vector<uint32_t>{code("ShrB"), code("ShrC")}));
    EXPECT_TRUE(accented->extensions.empty()) << "extensions with non-ASCII characters are not added";

    struct Case {
        const char* extension;
        const FileType* expected;
    };
    // Null and the "Unknown" type mean different things. "shr" belongs to two types once case is
    // ignored, so the answer is null, and "*" gives null too, although type 0 lists it. An
    // extension that no type has gives type 0.
    const Case cases[] = {
        {"JPG", builtInFileType(12)},
        {"jfif", builtInFileType(12)},
        {"Aiff", builtInFileType(4)},
        {"txt", builtInFileType(0)},
        {"", builtInFileType(0)},
        {"shr", nullptr},
        {"*", nullptr},
        {"only", a},
        {"t\xc3\xa9mpl", builtInFileType(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findFileTypeByExtension(c.extension), c.expected) << "extension '" << c.extension << "'";

    // An empty extension matches no type, and a null type has no extensions.
    EXPECT_FALSE(fileTypeHasExtension(builtInFileType(12), ""));
    EXPECT_FALSE(fileTypeHasExtension(nullptr, "jpg"));
}

TEST_F(FileTypesTest, ShutDownAndStartAgain) {
    FileTypeRegistrationToken token = beginFileTypeRegistration();
    createFileType("Leftover", "Leftovers", "left", code("Left"));
    commitFileTypeRegistration(token);

    shutdownFileTypes();
    // After shut-down even the fallback type is gone, so lookups that otherwise give "Unknown" now
    // give null.
    EXPECT_EQ(builtInFileType(0), nullptr);
    EXPECT_EQ(findFileTypeByExtension("jpg"), nullptr);
    FileTypeRegistrationToken closed = beginFileTypeRegistration();
    EXPECT_EQ(createFileType("Closed", "Closed", "cls", code("Clsd")), nullptr) << "not initialised";
    // Committing the token obtained while shut down must not upset the next start.
    commitFileTypeRegistration(closed);

    // Starting again rebuilds the built-in table without the leftover type, and also gives the
    // fixture's shut-down a running registry to close.
    ASSERT_TRUE(initFileTypes());
    EXPECT_EQ(findFileTypeByExtension("left"), builtInFileType(0));
    EXPECT_EQ(findFileTypeByExtension("jpg"), builtInFileType(12));
}

} // namespace
} // namespace OV::GP

// Content folders: the factory-content record of a family, the migration of content history files written by
// python3 as the older editor wrote them, the removal of the emptied folder, device description files, and the
// editor's file types with the one-level walk over a folder.

#include "OV/TestSupport/ManagerTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/ContentFolders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

// The user-scope registry value holding this family's record: the names of the templates already
// seen, joined by commas with one more after the last, as in "a.qcb2,b.qcb2,c.qcb2,".
constexpr const char* kSetting = "BrakkaControllerMK2FactoryContent";

// The order of the fields matters: world is built first, so that the controller comes up inside
// its folders and settings, and it outlives the controller on the way down. The model belongs to
// the controller; the fixture only refers to it.
class ContentTest : public ::testing::Test {
protected:
    // Three files count as templates; the rest are decoys. "notes.txt" has another extension,
    // "upper.QCB2" differs in case, and "sub.qcb2" is a folder whose name matches, with a matching
    // file one level too deep. The totals of 3 in the tests below rest on this mix.
    void SetUp() override {
        for (const char* name : {"a.qcb2", "b.qcb2", "c.qcb2", "notes.txt", "upper.QCB2"})
            EditorWorld::writeFile(world.templatesFolder() / name, "<x/>");
        std::filesystem::create_directories(world.templatesFolder() / "sub.qcb2");
        EditorWorld::writeFile(world.templatesFolder() / "sub.qcb2" / "d.qcb2", "<x/>");
    }

    // Writes a history file with python3: each name a record (None: a zero-length record), then raw bytes.
    void writeHistory(const std::string& records, const std::string& tail) {
        std::filesystem::create_directories(world.historyFolder());
        // A record is a little-endian 32-bit count of UTF-16 units followed by the units: 'a'
        // becomes 01 00 00 00 61 00, and None becomes four zero bytes. The tail is given in hex
        // and follows the last record unframed, which is how the damaged endings are made.
        const std::string script = "import struct,sys\n"
                                   "out=open(sys.argv[1],'wb')\n"
                                   "for n in " +
                                   records +
                                   ":\n"
                                   "    u=(n or '').encode('utf-16-le')\n"
                                   "    out.write(struct.pack('<I',len(u)//2)+u)\n"
                                   "out.write(bytes.fromhex('" +
                                   tail + "'))\n";
        QHL2::IPCTesting::ChildProcess python(
            "/usr/bin/python3", {"-c", script, (world.historyFolder() / "Brakka Controller MK2.qfcnt").string()});
        // A fatal assertion returns from this helper alone, so the caller has to wrap the call in
        // OV_ASSERT_SET_UP rather than call it plainly.
        ASSERT_TRUE(python.started());
        const int status = python.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    EditorWorld world;
    BrakkaMK2Controller controller;
    Model& model = *controller.getModel();
};

TEST_F(ContentTest, AFirstRunCountsEveryInstalledTemplateAsSeen) {
    EXPECT_EQ(EditorWorld::setting(kSetting), "<none>");
    model.loadTemplates();
    EXPECT_EQ(model.templateFiles.size(), 3u) << "matching files of this level only";
    EXPECT_EQ(EditorWorld::setting(kSetting), "a.qcb2,b.qcb2,c.qcb2,");
    const FactoryContentCounts& counts = model.getFactoryContentCounts();
    EXPECT_EQ(counts.total, 3u);
    // Loading has just written the record from the installed files, so the comparison finds
    // nothing new on a first run.
    EXPECT_EQ(counts.added, 0u);
    EXPECT_EQ(counts.removed, 0u);
}

TEST_F(ContentTest, NewAndRemovedTemplatesAreCountedUntilAcknowledged) {
    // The record holds a and b with an empty entry between them and no closing comma. Against the
    // installed a, b and c, only c is new, and the empty entry must not count as a removed
    // template.
    ASSERT_TRUE(GP::registrySetString(kSetting, "a.qcb2,,b.qcb2", GP::kRegistryScopeUser));
    model.loadTemplates();
    EXPECT_EQ(EditorWorld::setting(kSetting), "a.qcb2,,b.qcb2") << "an existing record is kept";
    FactoryContentCounts counts = model.getFactoryContentCounts();
    EXPECT_EQ(counts.total, 3u);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.removed, 0u);

    std::filesystem::remove(world.templatesFolder() / "a.qcb2");
    model.loadTemplates();
    EXPECT_EQ(model.getFactoryContentCounts().added, 1u) << "cached until acknowledged";
    // Acknowledging rewrites the record from what is installed now (b and c) and drops the cached
    // counts, so the next query finds a total of 2 and nothing added.
    model.acknowledgeFactoryContent();
    EXPECT_EQ(EditorWorld::setting(kSetting), "b.qcb2,c.qcb2,");
    counts = model.getFactoryContentCounts();
    EXPECT_EQ(counts.total, 2u);
    EXPECT_EQ(counts.added, 0u);
    EXPECT_EQ(countFactoryContent(model).removed, 0u);

    // countFactoryContent compares with the record afresh, without an acknowledgement in between:
    // with x and b recorded and b and c installed, c is the one added and x the one removed.
    ASSERT_TRUE(GP::registrySetString(kSetting, "x.qcb2,b.qcb2,", GP::kRegistryScopeUser));
    counts = countFactoryContent(model);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.removed, 1u);
}

TEST_F(ContentTest, AHistoryFileIsReadUpToItsFirstDamageAndDeleted) {
    const struct {
        // In the first case the repeated 'a' is recorded once, and the zero-length record ends the
        // reading, so 'c' is lost. Names come out in byte order, which puts "z" before the
        // accented name, whose UTF-8 form starts with c3.
        const char* records;
        const char* tail;
        const char* setting;
    } cases[] = {
        {"['a','b','a',None,'c']", "", "a,b,"},
        {"['a']", "6400000061006200", "a,"},                       // a count of 100 units with two left
        {"['a','b']", "01", "a,b,"},                               // an odd length
        {"['\u00e9t\u00e9','z']", "00d8", "z,\xc3\xa9t\xc3\xa9,"}, // a count cut short after UTF-8 names
        {"[]", "ffffffff", "a.qcb2,b.qcb2,c.qcb2,"},               // nothing read: a first run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        // Each case has to start without a record. The last one reads no name from its history and
        // expects a first run, but loading would keep a record left by the case before it.
        GP::registryDeleteValue(kSetting, GP::kRegistryScopeUser);
        OV_ASSERT_SET_UP(writeHistory(c.records, c.tail));
        model.loadTemplates();
        EXPECT_EQ(EditorWorld::setting(kSetting), c.setting);
        // The file goes even when it was damaged or gave no names, so it is not read again at the
        // next load.
        EXPECT_FALSE(std::filesystem::exists(world.historyFolder() / "Brakka Controller MK2.qfcnt"));
    }
}

TEST_F(ContentTest, AHistoryLinkIsNeitherFollowedNorKept) {
    // The target is a well-formed history naming "q", so following the link would show up as "q,"
    // in the setting. The length is passed explicitly because the text contains zero bytes.
    EditorWorld::writeFile(world.root() / "elsewhere.qfcnt", std::string("\x01\x00\x00\x00q\x00", 6));
    std::filesystem::create_directories(world.historyFolder());
    std::filesystem::create_symlink(world.root() / "elsewhere.qfcnt",
                                    world.historyFolder() / "Brakka Controller MK2.qfcnt");
    model.loadTemplates();
    EXPECT_EQ(EditorWorld::setting(kSetting), "a.qcb2,b.qcb2,c.qcb2,") << "the link's target was not read";
    // symlink_status asks about the link itself; a plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(world.historyFolder() / "Brakka Controller MK2.qfcnt")));
    EXPECT_TRUE(std::filesystem::exists(world.root() / "elsewhere.qfcnt"));
}

TEST_F(ContentTest, TheHistoryFolderGoesOnlyWhenEmpty) {
    EditorWorld::writeFile(world.historyFolder() / "Someone Else.qfcnt", "");
    deleteContentHistory();
    EXPECT_TRUE(std::filesystem::exists(world.historyFolder()));
    std::filesystem::remove(world.historyFolder() / "Someone Else.qfcnt");
    deleteContentHistory();
    EXPECT_FALSE(std::filesystem::exists(world.historyFolder()));
    // With the folder already gone a further call must be harmless; an exception here would fail
    // the test.
    deleteContentHistory();
}

TEST_F(ContentTest, WithoutATemplatesFolderNothingIsRecorded) {
    std::filesystem::remove_all(world.templatesFolder());
    model.loadTemplates();
    EXPECT_TRUE(model.templateFiles.empty());
    // No empty record is written either, so a later load that does find templates still counts as
    // a first run.
    EXPECT_EQ(EditorWorld::setting(kSetting), "<none>");
}

TEST_F(ContentTest, DeviceDescriptionFilesAreLookedUpWithTheirOwnExtension) {
    EditorWorld::writeFile(GP::knownFolderCommonProgramFiles() / "Hardware" / "Devices" / "Pad.ndd", "<x/>");
    // The name is looked up as "Pad.ndd" whether it comes bare or with another extension; an empty
    // name finds nothing.
    EXPECT_TRUE(isDeviceFileInstalled("Pad"));
    EXPECT_TRUE(isDeviceFileInstalled("Pad.xml"));
    EXPECT_FALSE(isDeviceFileInstalled("Other.ndd"));
    EXPECT_FALSE(isDeviceFileInstalled(""));
}

// ---- file types ----

class FileTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GP::initFileTypes();
        m_token = GP::beginFileTypeRegistration();
    }
    // Registered types outlive a test unless they are taken out here, and the row test below
    // depends on starting with row 2 unregistered.
    void TearDown() override {
        unregisterEditorFileTypes();
        GP::commitFileTypeRegistration(m_token);
        GP::rollbackFileTypeRegistration(m_token);
    }

private:
    GP::FileTypeRegistrationToken m_token;
};

TEST_F(FileTypeTest, RowsRegisterOnceWithTheirOwnFilterAndRowThreeBorrowsRowTwo) {
    // Success does not mean that a type now exists: row 3 takes its entries from row 2, so
    // registered first it stays empty, and registering row 2 afterwards does not fill it in.
    EXPECT_TRUE(registerTemplateFileType(3));
    EXPECT_EQ(findRegisteredFileType(3), nullptr) << "row 2 was not registered yet";
    EXPECT_TRUE(registerTemplateFileType(2));
    EXPECT_EQ(findRegisteredFileType(3), nullptr) << "row 3 kept its empty entries";
    EXPECT_FALSE(registerTemplateFileType(26));
    EXPECT_EQ(findRegisteredFileType(26), nullptr);
    EXPECT_TRUE(registerTemplateFileType(5));
    const GP::FileType* mk2 = findRegisteredFileType(5);
    // Registering a row again succeeds and keeps the same object, so pointers obtained earlier
    // stay valid.
    EXPECT_TRUE(registerTemplateFileType(5));
    EXPECT_EQ(findRegisteredFileType(5), mk2);
    ASSERT_TRUE(registerTemplateFileType(10));
    ASSERT_NE(mk2, nullptr);
    const GP::FileType* plus = findRegisteredFileType(10);
    ASSERT_NE(plus, nullptr);
    // Rows 5 and 10 share their codes and differ in their extensions, so the codes alone cannot
    // tell the two types apart.
    EXPECT_EQ(mk2->codes, plus->codes);
    EXPECT_NE(mk2->extensions, plus->extensions);
    EXPECT_EQ(mk2->name, "Brakka MK2 Template File");
    ASSERT_NE(findFileTypeFilter(5), nullptr);
    EXPECT_EQ(findFileTypeFilter(5)->pluralName, "Brakka MK2 Template Files");
    registerCommonFileTypes();
    ASSERT_NE(findConfigurationFileType(), nullptr);
    EXPECT_EQ(findConfigurationFileType()->extensions, std::vector<std::string>{"qcc"});
    EXPECT_EQ(GP::findFileTypeByExtension("QCB2"), findRegisteredFileType(5)) << "the registry ignores case";
}

TEST_F(FileTypeTest, APathMatchesItsTypeByExactExtension) {
    ASSERT_TRUE(registerTemplateFileType(5));
    const GP::FileType& type = *findRegisteredFileType(5);
    // Only the part after the last dot counts, and its case must match, unlike the registry's
    // lookup by extension. A name that merely starts with a dot, such as ".qcb2", has no
    // extension.
    const struct {
        const char* path;
        bool matches;
    } cases[] = {
        {"/t/a.qcb2", true}, {"a.qcb2", true},         {"/t/a.QCB2", false}, {"/t/a.qcb", false},
        {"/t/qcb2", false},  {"/t/a.qcb2.bak", false}, {"/t/.qcb2", false},  {"/t/a.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type.matchesPath(c.path), c.matches) << c.path;
}

TEST_F(FileTypeTest, TheWalkStaysInTheFolderAndSkipsWhatFails) {
    ASSERT_TRUE(registerTemplateFileType(5));
    TestSupport::ScratchFolder folder(TestSupport::temporaryFolder(), "ovtypes");
    for (const char* name : {"a.qcb2", "b.qcb2", "boom.qcb2", "c.txt"})
        EditorWorld::writeFile(folder / name, "x");
    EditorWorld::writeFile(folder / "deep.qcb2" / "d.qcb2", "x");
    std::filesystem::create_symlink(folder / "a.qcb2", folder / "link.qcb2");
    std::set<std::string> seen;
    forEachMatchingFile(
        folder.path(),
        [&](const std::filesystem::path& path, const GP::FileType&) {
            // The exception must stay within the walk and cost only this one file; the others are
            // still visited.
            if (path.filename() == "boom.qcb2")
                throw std::runtime_error("boom");
            seen.insert(path.filename().string());
        },
        findRegisteredFileType(5));
    EXPECT_EQ(seen, (std::set<std::string>{"a.qcb2", "b.qcb2", "link.qcb2"}));
    // A missing folder and a null type both end the walk without a single call.
    int calls = 0;
    forEachMatchingFile(
        folder / "missing", [&](const auto&, const auto&) { ++calls; }, findRegisteredFileType(5));
    forEachMatchingFile(
        folder.path(), [&](const auto&, const auto&) { ++calls; }, nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(ContentTest, UnitSpecificTemplatesMeanOneHistoryFilePerUnit) {
    for (const char* name : {"Pads Unit 1.qcbr", "Pads Unit 2.qcbr"})
        EditorWorld::writeFile(world.templatesFolder() / name, "<x/>");
    // Each unit loads alone, or both share one look at the folders as an attach pass does: the same outcome.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one scan for both units" : "a scan per unit");
        for (const char* unit : {"0", "1"}) {
            // Unit "0" gets the bytes 01 00 00 00 30 00, one record naming "0". The files are
            // written anew in each round because loading deletes them.
            EditorWorld::writeFile(world.historyFolder() / (std::string("Brakka Rove-") + unit + ".qfcnt"),
                                   std::string("\x01\x00\x00\x00", 4) + unit + std::string(1, '\0'));
        }
        // This history names "x" and has no unit number; were it read, "x" would turn up in the
        // record.
        EditorWorld::writeFile(world.historyFolder() / "Brakka Rove.qfcnt", std::string("\x01\x00\x00\x00x\x00", 6));
        // Made after the files are written and anew for each round, so that a shared scan cannot
        // carry over what the previous round saw.
        ContentFolderScan pass;
        const auto load = [&](Model& unit) {
            if (shared)
                unit.loadTemplates(pass);
            else
                unit.loadTemplates();
        };
        // Units count from 0 in the code and in the history names, but from 1 in the template
        // names: unit 0 owns "Pads Unit 1.qcbr".
        BrakkaRoveController first(0), second(1);
        load(*first.getModel());
        EXPECT_TRUE(first.getModel()->unitTemplatesFound);
        EXPECT_EQ(EditorWorld::setting("BrakkaRoveFactoryContent"), "0,");
        load(*second.getModel());
        // The second unit's history replaces the first's "0," instead of being merged with it. In
        // the second round the "1," left here is replaced in the same way.
        EXPECT_EQ(EditorWorld::setting("BrakkaRoveFactoryContent"), "1,") << "the units share one record";
        EXPECT_FALSE(std::filesystem::exists(world.historyFolder() / "Brakka Rove-0.qfcnt"));
        EXPECT_FALSE(std::filesystem::exists(world.historyFolder() / "Brakka Rove-1.qfcnt"));
        EXPECT_TRUE(std::filesystem::exists(world.historyFolder() / "Brakka Rove.qfcnt")) << "not this family's file";
        EXPECT_EQ(collectFactoryTemplateNames(*first.getModel()), std::set<std::string>{"Pads Unit 1.qcbr"});
        EXPECT_EQ(collectFactoryTemplateNames(*second.getModel()), std::set<std::string>{"Pads Unit 2.qcbr"});
    }
}

} // namespace

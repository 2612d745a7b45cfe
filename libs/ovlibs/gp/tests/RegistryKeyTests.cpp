#include "OV/GP/RegistryKey.h"

#include "OV/GP/Registry.h"
#include "OV/GP/SystemInfo.h"

#include "OV/TestSupport/RecordingElevatedWriter.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "platform/settings/SettingsKey.h"

#include "OV/TestSupport/ExpectedTestSupport.h"
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace OV::GP;
using OV::Platform::SettingsAccess;
using OV::Platform::SettingsHive;
using OV::Platform::SettingsKey;
using OV::Platform::SettingsValue;
using OV::Platform::SettingsValueType;
using OV::Platform::Testing::ElevatedWriterLog;
using OV::Platform::Testing::installRecordingElevatedWriter;
using OV::Platform::Testing::runWithoutRights;
using OV::Platform::Testing::SettingsTestFolder;
using OV::TestSupport::errorCodeInto;
using OV::TestSupport::errorCodeOf;

namespace {

constexpr uint32_t kUserRead = RegistryKey::kRead | RegistryKey::kCurrentUser;                               // 9
constexpr uint32_t kUserCreate = kUserRead | RegistryKey::kWrite | RegistryKey::kCreate;                     // 15
constexpr uint32_t kAllScopesRead = RegistryKey::kRead | RegistryKey::kAllScopes;                            // 0x81
constexpr uint32_t kElevated32 = RegistryKey::kLocalMachine | RegistryKey::kElevated | RegistryKey::kView32; // 0x70

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_shared<ElevatedWriterLog>();
        installRecordingElevatedWriter(log);
    }

    void TearDown() override {
        shutdownRegistry();
        DETAIL::revokeElevatedRegistryObject();
        OV::Platform::setElevatedSettingsWriterFactory({});
    }

    static void store(SettingsHive hive, const std::string& path, const std::string& name, const SettingsValue& value) {
        SettingsKey key;
        ASSERT_FALSE(errorCodeInto(SettingsKey::create(hive, path), key));
        ASSERT_FALSE(errorCodeOf(key.setValue(name, value)));
    }

    static SettingsValue text(const std::string& value, SettingsValueType type = SettingsValueType::String) {
        return {type, DETAIL::encodeRegistryText(value)};
    }

    SettingsTestFolder folder;
    std::shared_ptr<ElevatedWriterLog> log;
};

TEST_F(RegistryKeyTest, OpenFlagsChooseHiveViewAccessAndCreation) {
    struct Case {
        const char* label;
        uint32_t flags;
        bool opens;
        uint32_t view;
        const char* createdUnder; // hive folder where the key now exists, or null
    };
    const std::vector<Case> cases = {
        {"user read of a missing key", kUserRead, false, RegistryKey::kViewNone, nullptr},
        {"user write of a missing key", kUserRead | RegistryKey::kWrite, false, RegistryKey::kViewNone, nullptr},
        {"user create", kUserCreate, true, RegistryKey::kViewUser, "user"},
        {"machine create", RegistryKey::kLocalMachine | RegistryKey::kCreate, true, RegistryKey::kViewMachine,
         "machine"},
        {"machine 32-bit create", RegistryKey::kLocalMachine | RegistryKey::kView32 | RegistryKey::kCreate, true,
         RegistryKey::kViewMachine32, "machine32"},
        {"no hive", RegistryKey::kRead | RegistryKey::kCreate, false, RegistryKey::kViewNone, nullptr},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        std::filesystem::remove_all(folder.user());
        std::filesystem::remove_all(folder.machine());
        std::filesystem::remove_all(folder.machine32());
        RegistryKey key;
        EXPECT_EQ(key.open("Software\\Orvanta\\QWL", testCase.flags), testCase.opens);
        EXPECT_EQ(key.isOpen(), testCase.opens);
        EXPECT_EQ(key.view(), testCase.view);
        for (const char* hive : {"user", "machine", "machine32"}) {
            const bool created = testCase.createdUnder != nullptr && std::string(hive) == testCase.createdUnder;
            EXPECT_EQ(std::filesystem::is_directory(folder.path() / hive / "Software" / "Orvanta" / "QWL"), created)
                << hive;
        }
    }
}

TEST_F(RegistryKeyTest, TheEditorsReadAndWriteFlagsRoundTripATextAndAFlag) {
    RegistryKey writer;
    ASSERT_TRUE(writer.open("Software\\Orvanta\\QWL", kUserCreate));
    EXPECT_TRUE(writer.setString("EditorPath", "/opt/Grüße/editor"));
    EXPECT_TRUE(writer.setBool("Enabled", true));
    EXPECT_TRUE(writer.setBool("Disabled", false));
    writer.flush();
    writer.reset();
    EXPECT_FALSE(writer.setString("EditorPath", "closed"));

    RegistryKey reader;
    ASSERT_TRUE(reader.open("software\\orvanta\\qwl", kUserRead));
    std::string path;
    EXPECT_TRUE(reader.getString("EditorPath", path));
    EXPECT_EQ(path, "/opt/Grüße/editor");
    bool flag = false;
    EXPECT_TRUE(reader.getBool(std::string("Enabled"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(reader.getBool("Disabled", flag));
    EXPECT_FALSE(flag);
    uint32_t number = 0;
    EXPECT_TRUE(reader.getDword("Enabled", number));
    EXPECT_EQ(number, 1u);
    // A key opened for reading refuses writes.
    EXPECT_FALSE(reader.setString("EditorPath", "changed"));
    EXPECT_TRUE(reader.getString(std::string("EditorPath"), path));
    EXPECT_EQ(path, "/opt/Grüße/editor");

    reader.close();
    EXPECT_EQ(reader.view(), RegistryKey::kViewNone);
    EXPECT_EQ(reader.flags(), 0u);
    EXPECT_TRUE(reader.path().empty());
    EXPECT_FALSE(reader.getString("EditorPath", path));
}

TEST_F(RegistryKeyTest, ReadsTakeOnlyTheirOwnTypes) {
    const std::string path = "Software\\Orvanta\\Types";
    store(SettingsHive::User, path, "Number", SettingsValue::number(7));
    store(SettingsHive::User, path, "FourBytes", SettingsValue::binary({1, 0, 0, 0}));
    store(SettingsHive::User, path, "Short", {SettingsValueType::Number, {1, 0}});
    store(SettingsHive::User, path, "Text", text("t"));
    store(SettingsHive::User, path, "Expandable", text("%X%", SettingsValueType::ExpandString));
    store(SettingsHive::User, path, "Several", {SettingsValueType::MultiString, {'m', 0, 0, 0, 'n', 0, 0, 0, 0, 0}});
    RegistryKey key;
    ASSERT_TRUE(key.open(path, kUserRead));

    struct Case {
        const char* name;
        bool isNumber;
        bool isText;
        std::string textValue;
    };
    const std::vector<Case> cases = {
        {"Number", true, false, ""},   {"FourBytes", false, false, ""},    {"Short", false, false, ""},
        {"Text", false, true, "t"},    {"Expandable", false, true, "%X%"}, {"Several", false, true, "m"},
        {"Missing", false, false, ""},
    };
    for (const auto& testCase : cases) {
        uint32_t number = 99;
        EXPECT_EQ(key.getDword(testCase.name, number), testCase.isNumber) << testCase.name;
        EXPECT_EQ(number, testCase.isNumber ? 7u : 99u) << testCase.name;
        std::string value = "untouched";
        EXPECT_EQ(key.getString(testCase.name, value), testCase.isText) << testCase.name;
        EXPECT_EQ(value, testCase.isText ? testCase.textValue : "untouched") << testCase.name;
    }
}

TEST_F(RegistryKeyTest, AllScopesReadUserThenMachineThen32Bit) {
    const std::string path = "Software\\Orvanta\\Layers";
    store(SettingsHive::User, path, "Level", SettingsValue::number(1));
    store(SettingsHive::Machine, path, "Level", SettingsValue::number(2));
    store(SettingsHive::Machine32, path, "Level", SettingsValue::number(3));
    store(SettingsHive::Machine, path, "Name", text("machine"));
    store(SettingsHive::Machine32, path, "Name", text("machine32"));
    store(SettingsHive::Machine32, path, "Only32", text("deep"));

    RegistryKey all;
    ASSERT_TRUE(all.open(path, kAllScopesRead));
    EXPECT_EQ(all.root(), RegistryKey::Root::CurrentUser);
    uint32_t number = 0;
    EXPECT_TRUE(all.getDword("Level", number));
    EXPECT_EQ(number, 1u);
    std::string value;
    EXPECT_TRUE(all.getString("Name", value));
    EXPECT_EQ(value, "machine");
    EXPECT_TRUE(all.getString("Only32", value));
    EXPECT_EQ(value, "deep");
    EXPECT_FALSE(all.setString("Name", "written")); // opened for reading only

    RegistryKey machinesOnly;
    ASSERT_TRUE(machinesOnly.open(path, kAllScopesRead | RegistryKey::kNoUser));
    EXPECT_EQ(machinesOnly.root(), RegistryKey::Root::LocalMachine);
    EXPECT_TRUE(machinesOnly.getDword("Level", number));
    EXPECT_EQ(number, 2u);

    RegistryKey nowhere;
    EXPECT_FALSE(nowhere.open("Software\\Orvanta\\Nowhere", kAllScopesRead));
}

TEST_F(RegistryKeyTest, ElevatedKeysOfThe32BitViewAreServedBelowWow6432Node) {
    RegistryKey key;
    ASSERT_TRUE(key.open("software\\Orvanta\\X", kElevated32));
    EXPECT_TRUE(key.isElevated());
    EXPECT_TRUE(key.elevatedOpenDone());
    EXPECT_EQ(key.view(), RegistryKey::kViewMachine32);
    EXPECT_EQ(key.parentPath(), "Software\\Wow6432Node\\Orvanta");
    EXPECT_EQ(key.leafName(), "X");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"setBasePath Software\\Wow6432Node\\Orvanta", "openKey X"}));

    log->calls.clear();
    log->texts["Name"] = "from writer";
    log->numbers["Count"] = 4;
    EXPECT_TRUE(key.setString("Name", "v"));
    EXPECT_TRUE(key.setBool("Flag", true));
    std::string value;
    EXPECT_TRUE(key.getString("Name", value));
    EXPECT_EQ(value, "from writer");
    EXPECT_TRUE(key.getString("Unknown", value));
    EXPECT_EQ(value, "empty"); // the writer answered without a text
    uint32_t number = 0;
    EXPECT_TRUE(key.getDword("Count", number));
    EXPECT_EQ(number, 4u);
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"setBasePath Software\\Wow6432Node\\Orvanta", "openKey X", "setString Name=v",
                                        "setBasePath Software\\Wow6432Node\\Orvanta", "openKey X", "setNumber Flag=1",
                                        "setBasePath Software\\Wow6432Node\\Orvanta", "openKey X", "getString Name",
                                        "setBasePath Software\\Wow6432Node\\Orvanta", "openKey X", "getString Unknown",
                                        "setBasePath Software\\Wow6432Node\\Orvanta", "openKey X", "getNumber Count"}));
    // The machine hive itself was never touched.
    EXPECT_FALSE(std::filesystem::exists(folder.machine()));
    EXPECT_FALSE(std::filesystem::exists(folder.machine32()));

    // The 64-bit view and paths outside "Software\" keep their path; a path without a parent opens by its name.
    struct Case {
        const char* path;
        uint32_t flags;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"Software\\Orvanta\\X",
         RegistryKey::kLocalMachine | RegistryKey::kElevated,
         {"setBasePath Software\\Orvanta", "openKey X"}},
        {"SoftwareX\\Y", kElevated32, {"setBasePath SoftwareX", "openKey Y"}},
        {"Lonely", kElevated32, {"openKey Lonely"}},
    };
    for (const auto& testCase : cases) {
        log->calls.clear();
        RegistryKey other;
        EXPECT_TRUE(other.open(testCase.path, testCase.flags)) << testCase.path;
        EXPECT_EQ(log->calls, testCase.calls) << testCase.path;
    }
}

TEST_F(RegistryKeyTest, ARefusedElevationFailsTheOpen) {
    OV::Platform::setElevatedSettingsWriterFactory({}); // the writer this system has
    RegistryKey key;
    EXPECT_FALSE(key.open("Software\\Orvanta\\X", kElevated32));
    std::string value;
    EXPECT_FALSE(key.getString("Name", value));
    EXPECT_FALSE(key.setString("Name", "v"));

    // A writer kept by the thread that opened the product settings would be asked again; start afresh.
    DETAIL::revokeElevatedRegistryObject();
    installRecordingElevatedWriter(log);
    log->answer = false;
    EXPECT_FALSE(key.open("Software\\Orvanta\\X", kElevated32));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"setBasePath Software\\Wow6432Node\\Orvanta"}));
}

TEST_F(RegistryKeyTest, TheElevatedWriterIsKeptOnlyOnTheThreadThatOpenedTheProductSettings) {
    auto twoOperations = [] {
        RegistryKey key;
        EXPECT_TRUE(key.open("Software\\Orvanta\\X", kElevated32));
        EXPECT_TRUE(key.setString("Name", "v"));
    };
    // On a thread of its own, each operation connects again.
    std::thread(twoOperations).join();
    EXPECT_EQ(log->connects, 2);

    // On the thread that opened the product settings, the writer is kept until the library drops it.
    ASSERT_TRUE(setRegistryRoot("Product"));
    log->connects = 0;
    twoOperations();
    twoOperations();
    EXPECT_EQ(log->connects, 1);
    DETAIL::revokeElevatedRegistryObject();
    twoOperations();
    EXPECT_EQ(log->connects, 2);
}

TEST_F(RegistryKeyTest, AnElevatedProcessOpensMachineKeysItself) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user";
    }
    // The elevation state is process-wide, so it is recorded in a child of its own.
    const int exitCode = OV::Platform::Testing::runInChildProcess([this] {
        isProcessElevated();
        RegistryKey key;
        ASSERT_TRUE(key.open("Software\\Orvanta\\X", kElevated32 | RegistryKey::kCreate));
        EXPECT_FALSE(key.isElevated());
        EXPECT_EQ(key.flags(), (kElevated32 & ~RegistryKey::kElevated) | RegistryKey::kCreate);
        EXPECT_TRUE(key.setString("Name", "direct"));
        EXPECT_EQ(log->connects, 0);
    });
    ASSERT_EQ(exitCode, 0);
    SettingsKey stored;
    ASSERT_FALSE(errorCodeInto(SettingsKey::open(SettingsHive::Machine32, "Software\\Orvanta\\X", SettingsAccess::Read),
                               stored));
    SettingsValue value;
    ASSERT_FALSE(errorCodeInto(stored.getValue("Name"), value));
    EXPECT_EQ(DETAIL::decodeRegistryText(value.data), "direct");
}

TEST_F(RegistryKeyTest, WithoutRightsAMachineKeyOpensOnlyForReading) {
    store(SettingsHive::Machine, "Software\\Orvanta\\Shared", "Name", text("machine"));
    folder.prepareForUnprivilegedChild();
    const int exitCode = runWithoutRights([] {
        RegistryKey key;
        EXPECT_FALSE(key.open("Software\\Orvanta\\Shared", RegistryKey::kLocalMachine | RegistryKey::kWrite));
        EXPECT_FALSE(key.open("Software\\Orvanta\\Shared",
                              RegistryKey::kLocalMachine | RegistryKey::kWrite | RegistryKey::kCreate));
        ASSERT_TRUE(key.open("Software\\Orvanta\\Shared", RegistryKey::kLocalMachine | RegistryKey::kRead));
        std::string value;
        EXPECT_TRUE(key.getString("Name", value));
        EXPECT_EQ(value, "machine");
        EXPECT_FALSE(key.setString("Name", "mine"));
    });
    EXPECT_EQ(exitCode, 0);
}

} // namespace

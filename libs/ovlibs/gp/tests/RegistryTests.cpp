#include "OV/GP/Registry.h"

#include "OV/TestSupport/RecordingElevatedWriter.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "platform/settings/SettingsKey.h"

#include "OV/TestSupport/ExpectedTestSupport.h"
#include <gtest/gtest.h>

#include <bit>
#include <fstream>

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

constexpr const char* kProduct = "Test Product";
constexpr const char* kUserPath = "Software\\Orvanta\\Test Product";
constexpr const char* kMachinePath = "SOFTWARE\\Orvanta\\Test Product";

SettingsValue text(const std::string& value, SettingsValueType type = SettingsValueType::String) {
    return {type, DETAIL::encodeRegistryText(value)};
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_shared<ElevatedWriterLog>();
        installRecordingElevatedWriter(log);
    }

    void TearDown() override {
        shutdownRegistry();
        OV::Platform::setElevatedSettingsWriterFactory({});
    }

    // Writes a value straight into one of the product's keys, creating the key.
    void store(SettingsHive hive, const std::string& name, const SettingsValue& value) {
        SettingsKey key;
        ASSERT_FALSE(
            errorCodeInto(SettingsKey::create(hive, hive == SettingsHive::User ? kUserPath : kMachinePath), key));
        ASSERT_FALSE(errorCodeOf(key.setValue(name, value)));
    }

    // The value as stored in one of the product's keys, or nullopt.
    std::optional<SettingsValue> stored(SettingsHive hive, const std::string& name) {
        SettingsKey key;
        SettingsValue value;
        if (errorCodeInto(
                SettingsKey::open(hive, hive == SettingsHive::User ? kUserPath : kMachinePath, SettingsAccess::Read),
                key) ||
            errorCodeInto(key.getValue(name), value)) {
            return std::nullopt;
        }
        return value;
    }

    SettingsTestFolder folder;
    std::shared_ptr<ElevatedWriterLog> log;
};

TEST_F(RegistryTest, EachScopeReadsItsPlacesAndTheFirstPlaceWins) {
    store(SettingsHive::User, "OnlyUser", SettingsValue::number(1));
    store(SettingsHive::Machine, "OnlyMachine", SettingsValue::number(2));
    store(SettingsHive::Machine32, "Only32", SettingsValue::number(3));
    store(SettingsHive::User, "Everywhere", SettingsValue::number(10));
    store(SettingsHive::Machine, "Everywhere", SettingsValue::number(20));
    store(SettingsHive::Machine32, "Everywhere", SettingsValue::number(30));
    store(SettingsHive::Machine, "Machines", SettingsValue::number(20));
    store(SettingsHive::Machine32, "Machines", SettingsValue::number(30));
    store(SettingsHive::Machine32, "Locale", text("DEU"));
    ASSERT_TRUE(setRegistryRoot(kProduct));

    struct Case {
        const char* name;
        int scope;
        bool found;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {"OnlyUser", 0, true, 1},      {"OnlyUser", 1, false, -1},   {"OnlyUser", 2, true, 1},
        {"OnlyMachine", 0, false, -1}, {"OnlyMachine", 1, true, 2},  {"OnlyMachine", 2, true, 2},
        {"Only32", 0, false, -1},      {"Only32", 1, true, 3},       {"Only32", 2, true, 3},
        {"Everywhere", 0, true, 10},   {"Everywhere", 1, true, 20},  {"Everywhere", 2, true, 10},
        {"Machines", 2, true, 20},     {"Everywhere", 3, false, -1}, {"Everywhere", -1, false, -1},
        {"Missing", 2, false, -1},
    };
    for (const auto& testCase : cases) {
        int32_t value = 12345;
        EXPECT_EQ(registryGetInt(testCase.name, -1, value, testCase.scope), testCase.found)
            << testCase.name << " scope " << testCase.scope;
        EXPECT_EQ(value, testCase.value) << testCase.name << " scope " << testCase.scope;
    }
    std::string locale;
    EXPECT_TRUE(registryGetString("Locale", "ENG", locale, 2));
    EXPECT_EQ(locale, "DEU");
}

TEST_F(RegistryTest, NumberReadsTakeAnyValueOfAtMostFourBytes) {
    struct Case {
        const char* label;
        SettingsValue value;
        bool found;
        int32_t number;
    };
    const std::vector<Case> cases = {
        {"number", SettingsValue::number(0x01020304), true, 0x01020304},
        {"negative number", SettingsValue::number(0xFFFFFFFF), true, -1},
        {"4-byte binary", SettingsValue::binary({0x78, 0x56, 0x34, 0x12}), true, 0x12345678},
        {"2-byte binary", SettingsValue::binary({0x34, 0x12}), true, 0x1234},
        {"empty binary", SettingsValue::binary({}), true, 0},
        {"6-byte binary", SettingsValue::binary({1, 2, 3, 4, 5, 6}), false, 77},
        {"one-letter text", text("1"), true, 0x31},
        {"longer text", text("12"), false, 77},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        store(SettingsHive::User, "V" + std::to_string(i), cases[i].value);
    }
    ASSERT_TRUE(setRegistryRoot(kProduct));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "V" + std::to_string(i);
        int32_t number = 0;
        EXPECT_EQ(registryGetInt(name.c_str(), 77, number, 0), cases[i].found) << cases[i].label;
        EXPECT_EQ(number, cases[i].number) << cases[i].label;
        bool flag = false;
        EXPECT_EQ(registryGetBool(name.c_str(), true, flag, 0), cases[i].found) << cases[i].label;
        EXPECT_EQ(flag, cases[i].found ? cases[i].number != 0 : true) << cases[i].label;
    }
    // A value too long for a number in the user key lets the machine key's value through.
    store(SettingsHive::User, "Layered", SettingsValue::binary({1, 2, 3, 4, 5, 6}));
    store(SettingsHive::Machine, "Layered", SettingsValue::number(9));
    int32_t number = 0;
    EXPECT_TRUE(registryGetInt("Layered", 0, number, 2));
    EXPECT_EQ(number, 9);
}

TEST_F(RegistryTest, TextReadsTakeTheThreeTextTypesAndLeaveOtherTypesAlone) {
    store(SettingsHive::User, "Plain", text("Grüße 🎵"));
    store(SettingsHive::User, "Expandable", text("%HOME%\\x", SettingsValueType::ExpandString));
    store(SettingsHive::User, "Several", {SettingsValueType::MultiString, {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 0, 0}});
    store(SettingsHive::User, "Unterminated", {SettingsValueType::String, {'o', 0, 'k', 0, 0xFF}});
    store(SettingsHive::User, "Number", SettingsValue::number(5));
    ASSERT_TRUE(setRegistryRoot(kProduct));

    struct Case {
        const char* name;
        bool found;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"Plain", true, "Grüße 🎵"},     {"Expandable", true, "%HOME%\\x"}, {"Several", true, "ab"},
        {"Unterminated", true, "ok"},   {"Number", true, "as it was"}, // found, output untouched
        {"Missing", false, "fallback"},
    };
    for (const auto& testCase : cases) {
        std::string value = "as it was";
        EXPECT_EQ(registryGetString(testCase.name, "fallback", value, 0), testCase.found) << testCase.name;
        EXPECT_EQ(value, testCase.value) << testCase.name;
        value = "as it was";
        EXPECT_EQ(registryGetStringOr(testCase.name, std::string("fallback"), value, 0), testCase.found);
        EXPECT_EQ(value, testCase.value) << testCase.name;
    }
    std::string value = "x";
    EXPECT_FALSE(registryGetString("Missing", nullptr, value, 0));
    EXPECT_EQ(value, "");
}

TEST_F(RegistryTest, WritesStoreTheDocumentedEncodings) {
    ASSERT_TRUE(setRegistryRoot(kProduct));
    EXPECT_TRUE(registrySetString("Text", "Grüße", 0));
    EXPECT_TRUE(registrySetInt("Int", -2, 0));
    EXPECT_TRUE(registrySetBool("On", true, 0));
    EXPECT_TRUE(registrySetBool("Off", false, 0));
    EXPECT_TRUE(registrySetFloat("Float", 1.5f, 0));

    EXPECT_EQ(stored(SettingsHive::User, "Text"),
              (SettingsValue{SettingsValueType::String, {'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, 0, 0}}));
    EXPECT_EQ(stored(SettingsHive::User, "Int"), SettingsValue::number(0xFFFFFFFE));
    EXPECT_EQ(stored(SettingsHive::User, "On"), SettingsValue::number(1));
    EXPECT_EQ(stored(SettingsHive::User, "Off"), SettingsValue::number(0));
    EXPECT_EQ(stored(SettingsHive::User, "Float"), SettingsValue::number(0x3FC00000));

    float number = 0;
    EXPECT_TRUE(registryGetFloat("Float", 0, number, 0));
    EXPECT_EQ(number, 1.5f);
    EXPECT_FALSE(registryGetFloat("Missing", 2.5f, number, 0));
    EXPECT_EQ(number, 2.5f);
    std::string value;
    EXPECT_TRUE(registryGetString("Text", "", value, 0));
    EXPECT_EQ(value, "Grüße");
}

TEST_F(RegistryTest, WritesGoToTheKeyOfTheirScope) {
    ASSERT_TRUE(setRegistryRoot(kProduct));
    ASSERT_FALSE(DETAIL::getRegistryImpl()->isMachineReadOnly()); // the tests own the whole settings folder
    struct Case {
        int scope;
        SettingsHive hive;
    };
    for (const Case testCase : {Case{0, SettingsHive::User}, Case{1, SettingsHive::Machine},
                                Case{2, SettingsHive::Machine}, Case{9, SettingsHive::Machine}}) {
        const std::string name = "Scope" + std::to_string(testCase.scope);
        EXPECT_TRUE(registrySetInt(name.c_str(), testCase.scope, testCase.scope)) << name;
        EXPECT_EQ(stored(testCase.hive, name), SettingsValue::number(testCase.scope)) << name;
        const auto other = testCase.hive == SettingsHive::User ? SettingsHive::Machine : SettingsHive::User;
        EXPECT_EQ(stored(other, name), std::nullopt) << name;
    }
    EXPECT_EQ(log->connects, 0);

    // Forced read-only: scope 1 writes are refused without touching the store; the other scopes go on.
    DETAIL::getRegistryImpl()->setMachineReadOnly(true);
    EXPECT_FALSE(registrySetInt("Scope1", 100, 1));
    EXPECT_FALSE(registrySetString("Forced", "x", 1));
    EXPECT_EQ(stored(SettingsHive::Machine, "Scope1"), SettingsValue::number(1));
    EXPECT_EQ(stored(SettingsHive::Machine, "Forced"), std::nullopt);
    EXPECT_TRUE(registrySetInt("Scope0", 100, 0));
    EXPECT_TRUE(registrySetInt("Scope2", 100, 2));
    EXPECT_EQ(stored(SettingsHive::Machine, "Scope2"), SettingsValue::number(100));
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
    store(SettingsHive::User, "Both", SettingsValue::number(1));
    store(SettingsHive::Machine, "Both", SettingsValue::number(2));
    ASSERT_TRUE(setRegistryRoot(kProduct));

    EXPECT_TRUE(registryDeleteValue("Both", 2)); // scope 2 deletes from the machine key
    EXPECT_EQ(stored(SettingsHive::Machine, "Both"), std::nullopt);
    EXPECT_EQ(stored(SettingsHive::User, "Both"), SettingsValue::number(1));
    EXPECT_FALSE(registryDeleteValue("Both", 1));
    EXPECT_TRUE(registryDeleteValue("both", 0));
    EXPECT_EQ(stored(SettingsHive::User, "Both"), std::nullopt);

    SettingsKey sub;
    ASSERT_FALSE(errorCodeInto(SettingsKey::create(SettingsHive::User, std::string(kUserPath) + "\\Sub\\Deeper"), sub));
    ASSERT_FALSE(errorCodeOf(sub.setValue("V", SettingsValue::number(1))));
    auto* impl = DETAIL::getRegistryImpl();
    EXPECT_TRUE(impl->deleteKey("Sub", false));
    EXPECT_FALSE(impl->deleteKey("Sub", false));
    EXPECT_FALSE(impl->deleteKey("..", false));
    EXPECT_TRUE(errorCodeInto(
        SettingsKey::open(SettingsHive::User, std::string(kUserPath) + "\\Sub", SettingsAccess::Read), sub));
    registryFlush();
}

TEST_F(RegistryTest, WithoutAnAccessorEverythingAnswersFalseWithTheDefault) {
    int32_t number = 0;
    EXPECT_FALSE(registryGetInt("X", 7, number, 0));
    EXPECT_EQ(number, 7);
    std::string value;
    EXPECT_FALSE(registryGetString("X", "d", value, 2));
    EXPECT_EQ(value, "d");
    EXPECT_FALSE(registrySetInt("X", 1, 0));
    EXPECT_FALSE(registrySetString("X", "v", 2));
    EXPECT_FALSE(registryDeleteValue("X", 0));
    registryFlush();
    EXPECT_EQ(DETAIL::getRegistryImpl(), nullptr);
    EXPECT_TRUE(shutdownRegistry());

    ASSERT_TRUE(setRegistryRoot(kProduct));
    EXPECT_NE(DETAIL::getRegistryImpl(), nullptr);
    EXPECT_TRUE(shutdownRegistry());
    EXPECT_TRUE(shutdownRegistry());
    EXPECT_EQ(DETAIL::getRegistryImpl(), nullptr);
}

TEST_F(RegistryTest, AProductNameThatIsNotANameOpensNothing) {
    for (const char* product : {"..", "../../escape", "a/b", ".hidden"}) {
        ASSERT_TRUE(setRegistryRoot(product));
        EXPECT_FALSE(registrySetInt("X", 1, 0)) << product;
        EXPECT_FALSE(registrySetInt("X", 1, 1)) << product;
        int32_t number = 0;
        EXPECT_FALSE(registryGetInt("X", 0, number, 2)) << product;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(folder.user() / "Software" / "escape"));
    EXPECT_FALSE(std::filesystem::exists(folder.user() / "Software" / "Orvanta" / "a"));
}

TEST_F(RegistryTest, AValueWrittenByOneProcessIsReadByAnother) {
    ASSERT_TRUE(setRegistryRoot(kProduct));
    const int exitCode = OV::Platform::Testing::runInChildProcess([] {
        setRegistryRoot(kProduct);
        EXPECT_TRUE(registrySetInt("Shared", 42, 0));
        EXPECT_TRUE(registrySetString("Name", "from child", 2));
        shutdownRegistry();
    });
    ASSERT_EQ(exitCode, 0);
    int32_t number = 0;
    EXPECT_TRUE(registryGetInt("Shared", 0, number, 2));
    EXPECT_EQ(number, 42);
    std::string value;
    EXPECT_TRUE(registryGetString("Name", "", value, 1));
    EXPECT_EQ(value, "from child");
}

TEST_F(RegistryTest, ADamagedValuesFileReadsAsMissingAndIsKept) {
    store(SettingsHive::User, "V", SettingsValue::number(1));
    store(SettingsHive::Machine, "V", SettingsValue::number(2));
    const auto file = folder.user() / "Software" / "Orvanta" / kProduct / ".values";
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 2);
    const auto size = std::filesystem::file_size(file);
    ASSERT_TRUE(setRegistryRoot(kProduct));

    int32_t number = 0;
    EXPECT_FALSE(registryGetInt("V", -1, number, 0));
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(registryGetInt("V", -1, number, 2));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(registrySetInt("V", 3, 0));
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

TEST_F(RegistryTest, ElevatedRootBasePaths) {
    ASSERT_TRUE(setRegistryRoot(kProduct));
    auto* impl = DETAIL::getRegistryImpl();
    EXPECT_TRUE(impl->openElevatedRoot(true));
    EXPECT_TRUE(impl->openElevatedRoot(false));
    EXPECT_FALSE(impl->reservedQuery());
    EXPECT_EQ(log->connects, 1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"setBasePath SOFTWARE\\Wow6432Node\\Orvanta\\",
                                                    "setBasePath SOFTWARE\\Orvanta\\"}));
}

TEST_F(RegistryTest, MachineWritesWithoutRightsGoThroughTheElevatedWriterOnlyWhenNeeded) {
    store(SettingsHive::Machine, "SameText", text("same"));
    store(SettingsHive::Machine32, "OldText", text("old"));
    store(SettingsHive::Machine, "SameInt", SettingsValue::number(5));
    store(SettingsHive::Machine, "SameFlag", SettingsValue::number(7));
    folder.prepareForUnprivilegedChild();

    const int exitCode = runWithoutRights([this] {
        ASSERT_TRUE(setRegistryRoot(kProduct));
        EXPECT_TRUE(DETAIL::getRegistryImpl()->isMachineReadOnly());

        // Equal values already on the machine: nothing is written and no writer is started.
        EXPECT_TRUE(registrySetString("SameText", "same", 2));
        EXPECT_TRUE(registrySetInt("SameInt", 5, 2));
        EXPECT_TRUE(registrySetBool("SameFlag", true, 2));
        EXPECT_EQ(log->connects, 0);

        // A different value is written through the writer, which is started once and kept.
        EXPECT_TRUE(registrySetString("OldText", "new", 2));
        EXPECT_TRUE(registrySetString("OldText", "new", 2));
        EXPECT_TRUE(registrySetInt("SameInt", 6, 2));
        EXPECT_TRUE(registrySetBool("SameFlag", false, 2));
        EXPECT_EQ(log->connects, 1);
        EXPECT_EQ(log->calls, (std::vector<std::string>{"openProductKey Test Product", "setString OldText=new",
                                                        "openProductKey Test Product", "setString OldText=new",
                                                        "openProductKey Test Product", "setNumber SameInt=6",
                                                        "openProductKey Test Product", "setNumber SameFlag=0"}));

        // Scope 1 writes to the read-only machine key itself and fails; the user's own key is writable.
        EXPECT_FALSE(registrySetInt("Direct", 1, 1));
        EXPECT_TRUE(registrySetInt("Own", 1, 0));
        EXPECT_EQ(log->calls.size(), 8u);

        // A writer that refuses makes the write fail cleanly.
        log->answer = false;
        EXPECT_FALSE(registrySetString("OldText", "newer", 2));
        shutdownRegistry();

        // The writer this system has refuses too.
        OV::Platform::setElevatedSettingsWriterFactory({});
        ASSERT_TRUE(setRegistryRoot(kProduct));
        EXPECT_FALSE(registrySetString("OldText", "newer", 2));
        EXPECT_FALSE(registrySetFloat("Float", 1.0f, 2));
        std::string value;
        EXPECT_TRUE(registryGetString("OldText", "", value, 2));
        EXPECT_EQ(value, "old");
    });
    EXPECT_EQ(exitCode, 0);
}

} // namespace

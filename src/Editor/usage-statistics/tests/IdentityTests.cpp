#include "ChildProcess.h"
#include "Identities.h"
#include "UretTestSupport.h"

#include "OV/GP/Digest.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <set>
#include <sys/stat.h>

using namespace ov::uret;
using namespace ov::uret::testing;
using OV::TestSupport::ScopedEnvironment;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

namespace {

// The expected ids were computed with python3's hashlib.
constexpr const char* kSalt = "AAECAwQFBgcICQoLDA0ODw==";
constexpr const char* kBobId = "UID2eab2dbe2946d4411e0c51fa1884922b725fa269e4a7d66b7b16c4590943a50f"; // salt + "bob"
constexpr const char* kUpperUmlautId =
    "UID1710c512edeb3bb1f9036a9fcf9684c96d63afd5a1730da7e3f2ad120b208c73"; // salt + "Äb"

bool isRandomIdentifier(const std::string& text) {
    static const std::string hex = "0123456789abcdef";
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : hex.find(text[i]) == std::string::npos) {
            return false;
        }
    }
    // Version 4, variant bits 10.
    return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

class IdentityTest : public UretTest {
protected:
    void SetUp() override {
        UretTest::SetUp();
        setProductKeyName(kProduct);
    }

    // Points the settings store below a regular file, where no key opens or can be made, not even by root.
    void makeSettingsUnusable() {
        writeTextFile(m_scratch / "file", "");
        m_environment.set("OV_SETTINGS_DIR", (m_scratch / "file" / "settings").string());
    }

    ScratchFolder m_scratch;
    ScopedEnvironment m_environment;
};

TEST_F(IdentityTest, PersistentIdsAreSharedByTheFamily) {
    // Found only in the product key: used and copied into "Shared".
    writeText(kProduct, kMachineIdValue, "machine-of-the-product");
    EXPECT_EQ(persistentId(kMachineIdValue), "machine-of-the-product");
    EXPECT_EQ(readText(kSharedKeyName, kMachineIdValue), "machine-of-the-product");

    // "Shared" wins over the product key.
    writeText(kSharedKeyName, kDistinctIdValue, "shared-one");
    writeText(kProduct, kDistinctIdValue, "product-one");
    EXPECT_EQ(persistentId(kDistinctIdValue), "shared-one");

    // Made when nowhere: a new identifier, stored in "Shared" and kept from then on.
    const std::string made = persistentId("uret-other-id");
    EXPECT_TRUE(isRandomIdentifier(made)) << made;
    EXPECT_EQ(readText(kSharedKeyName, "uret-other-id"), made);
    EXPECT_EQ(readText(kProduct, "uret-other-id"), std::nullopt);
    EXPECT_EQ(persistentId("uret-other-id"), made);

    const std::string machine = persistentId("uret-machine-id-elsewhere");
    EXPECT_TRUE(isRandomIdentifier(machine));
}

TEST_F(IdentityTest, MachineIdIsComputedWhenNoneIsStored) {
    const std::string computed = persistentId(kMachineIdValue);
    EXPECT_EQ(computed.size(), 36u) << computed;
    EXPECT_EQ(computed, computeMachineId());
    EXPECT_EQ(readText(kSharedKeyName, kMachineIdValue), computed);
}

TEST_F(IdentityTest, DistinctIdHashesTheAccountName) {
    writeText(kSharedKeyName, "uret-distinct-id-salt", kSalt);
    struct Case {
        const char* keyportal; // nullptr: no value
        const char* loginhall;
        const char* id;
    };
    const Case cases[] = {
        {"Bob", nullptr, kBobId},        {nullptr, "bOB", kBobId},        {"", "BOB", kBobId},
        {"bob", "someone else", kBobId}, {"ÄB", nullptr, kUpperUmlautId}, // only ASCII letters are lowered
    };
    for (const auto& [keyportal, loginhall, id] : cases) {
        writeText("Keyportal", "LastLoggedInUsername", keyportal != nullptr ? keyportal : "");
        writeText("Loginhall", "Username", loginhall != nullptr ? loginhall : "");
        EXPECT_EQ(distinctId(), (std::pair<std::string, std::string>{"user", id}))
            << (keyportal ? keyportal : "-") << " / " << (loginhall ? loginhall : "-");
    }

    // The salt of the product key comes first; the build's salt without either.
    writeText("Keyportal", "LastLoggedInUsername", "Bob");
    writeText(kProduct, "uret-distinct-id-salt", "another salt");
    const std::string salted = distinctId().second;
    EXPECT_NE(salted, kBobId);
    EXPECT_EQ(salted.size(), 67u);
}

TEST_F(IdentityTest, WithoutAccountTheMachineStoresARandomIdentity) {
    writeText(kSharedKeyName, "uret-distinct-id-salt", kSalt);
    const auto [kind, id] = distinctId();
    EXPECT_EQ(kind, "machine");
    const auto stored = readText(kSharedKeyName, kDistinctIdValue);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(isRandomIdentifier(*stored)) << *stored;
    EXPECT_EQ(id, "UID" + OV::GP::digestHex(std::string(kSalt) + *stored, OV::GP::kDigestSHA256));
    EXPECT_EQ(distinctId(), (std::pair<std::string, std::string>{"machine", id})) << "the same at every start";
}

TEST_F(IdentityTest, SettingsThatCannotBeWrittenGiveRandomIds) {
    makeSettingsUnusable();
    const auto first = distinctId();
    const auto second = distinctId();
    EXPECT_EQ(first.first, "random");
    EXPECT_EQ(second.first, "random");
    EXPECT_NE(first.second, second.second) << "a new id at each start";
    EXPECT_EQ(first.second.size(), 67u);
    EXPECT_EQ(persistentId(kMachineIdValue), "");
}

TEST_F(IdentityTest, NativeIdFromTheFamilysFile) {
    m_environment.set("OV_PUBLIC_DOCUMENTS_DIR", m_scratch.path().string());
    const auto file = m_scratch / "Orvanta" / kNativeIdFileName;
    // A valid object of exactly `size` bytes whose "native-id" is "n".
    const auto padded = [](std::size_t size) {
        const std::string head = R"({"native-id": "n", "pad": ")";
        return head + std::string(size - head.size() - 2, 'x') + "\"}";
    };
    struct Case {
        const char* name;
        std::optional<std::string> content; // nullopt: no file
        const char* expected;
    };
    const Case cases[] = {
        {"missing", std::nullopt, ""},
        {"empty", "", ""},
        {"a string", R"({"other": 1, "native-id": "N-1234"})", "N-1234"},
        {"a number", R"({"native-id": 1234})", ""},
        {"no member", R"({"native": "N"})", ""},
        {"invalid JSON", R"({"native-id": "N")", ""},
        {"an array", R"(["native-id", "N"])", ""},
        {"64 KiB", padded(kNativeIdFileLimit), "n"},
        {"65 KiB", padded(65 * 1024), ""},
    };
    for (const auto& [name, content, expected] : cases) {
        std::filesystem::remove(file);
        if (content) {
            writeTextFile(file, *content);
        }
        EXPECT_EQ(nativeId(), expected) << name;
    }
    // Anything may stand in the shared folder: a FIFO without a writer is not waited on.
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(nativeId(), "");
}

// Child role: the machine identity over a stand-in tree, in a process of its own because the base library reads the
// computer's model once per process.
TEST(UretChild, DISABLED_MachineIdentity) {
    ScratchFolder root;
    writeTextFile(root / "sys/class/power_supply/AC/type", "Mains\n");
    writeTextFile(root / "sys/class/dmi/id/sys_vendor", "Maker\n");
    writeTextFile(root / "sys/class/dmi/id/product_name", "Book 13\n");
    writeTextFile(root / "sys/block/sda/dev", "8:0\n");
    writeTextFile(root / "sys/block/sda/device/serial", " WD-123 \n");
    ScopedEnvironment environment;
    environment.set("OV_SYSINFO_ROOT", root.path().string());

    // MD5 of "Maker Book 13; HD:WD-123" in the 8-4-4-4-12 form (python3 hashlib).
    const std::string hashed = "42ef09a4-ce54-2187-a376-c48274a410f4";
    struct Case {
        std::optional<std::string> uuid; // nullopt: unreadable
        std::string expected;
    };
    const Case cases[] = {
        {"4C4C4544-0042-3510-8052-B4C04F4E3332", "4C4C4544-0042-3510-8052-B4C04F4E3332"},
        {"4c4c4544-0042-3510-8052-b4c04f4e3332", "4c4c4544-0042-3510-8052-b4c04f4e3332"},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", hashed},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", hashed}, // as the kernel writes it
        {"4C4C4544-0042-3510-8052-B4C04F4E333", hashed},
        {"", hashed},
        {std::nullopt, hashed},
    };
    for (const auto& [uuid, expected] : cases) {
        std::filesystem::remove(root / "sys/class/dmi/id/product_uuid");
        if (uuid) {
            writeTextFile(root / "sys/class/dmi/id/product_uuid", *uuid + "\n");
        }
        EXPECT_EQ(computeMachineId(), expected) << uuid.value_or("(unreadable)");
    }
    EXPECT_EQ(modelIdentifier(), "Maker Book 13");
    EXPECT_EQ(diskSerialNumber(), "WD-123");

    std::filesystem::remove_all(root / "sys/block");
    EXPECT_EQ(computeMachineId(), "02f295a2-b7ce-2c4e-1796-cd9eb795065b") << "\"Maker Book 13; HD:\" without a disk";
}

TEST(Identity, MachineIdFromTheFirmwareOrTheHardware) {
    const ChildOutcome child = runChildTest("UretChild.DISABLED_MachineIdentity");
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << "the child printed its failures above";
}

} // namespace

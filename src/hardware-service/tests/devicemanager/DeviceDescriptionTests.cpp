// Device description files: whether a class is served and which port its requests go to, for every combination of
// the owned and reads-description flags and for the documents the files may hold. The files are written by
// tests/data/device_descriptions.py with Python's xml.etree and checked with xmllint first.

#include "devicemanager/DeviceDescription.h"
#include "devicemanager/ManagerTestSupport.h"

#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/SERVER/USBDeviceManager.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace OV::QHL2::Testing {
namespace {

using SERVER::USBDeviceManager;

struct DescriptionCase {
    const char* file; // the class name, so the file "<file>.ndd"; "absent" names no file
    bool owned;
    bool readsDescription;
    bool wellFormed; // what xmllint must say of the file
    bool served;
    const char* forwardPort;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.file << (c.owned ? " owned" : " not owned") << (c.readsDescription ? " reads" : " ignores");
}

std::string caseName(const ::testing::TestParamInfo<DescriptionCase>& info) {
    std::string name = std::string(info.param.owned ? "Owned" : "NotOwned") +
                       (info.param.readsDescription ? "Reads_" : "Ignores_") + info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            c = '_';
        }
    }
    return name;
}

bool hasProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class DeviceDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {
protected:
    static void SetUpTestSuite() {
        s_commonFiles = std::make_unique<OV::TestSupport::ScratchFolder>();
        const std::string command = "python3 \"" OV_TEST_DATA_DIR "/device_descriptions.py\" \"" +
                                    (s_commonFiles->path() / "Orvanta" / "Hardware" / "Devices").string() + "\"";
        s_written = hasProgram("python3") && std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { s_commonFiles.reset(); }

    void SetUp() override {
        if (!hasProgram("python3") || !hasProgram("xmllint")) {
            GTEST_SKIP() << "python3 and xmllint write and check the description files";
        }
        ASSERT_TRUE(s_written) << "the description files could not be written";
        m_environment.set("OV_COMMONFILES_DIR", s_commonFiles->path().string());
    }

    static std::unique_ptr<OV::TestSupport::ScratchFolder> s_commonFiles;
    static bool s_written;
    OV::TestSupport::ScopedEnvironment m_environment;
};

std::unique_ptr<OV::TestSupport::ScratchFolder> DeviceDescriptionTest::s_commonFiles;
bool DeviceDescriptionTest::s_written = false;

TEST_P(DeviceDescriptionTest, SettlesServedAndTheForwardPort) {
    const DescriptionCase& c = GetParam();
    const std::filesystem::path path = SERVER::deviceDescriptionPath(c.file);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) {
        const int lint = std::system(("xmllint --noout --huge \"" + path.string() + "\" >/dev/null 2>&1").c_str());
        EXPECT_EQ(lint == 0, c.wellFormed) << "xmllint on " << path;
    }
    const InterfaceDescriptor* record =
        findCatalogRecord(DeviceIds::kVendorId, DeviceIds::Product::kPlenaraDirixS49MK1, kHID);
    ASSERT_NE(record, nullptr);
    USBDeviceManager::SupportedDeviceClassImpl deviceClass(c.file, *record, c.owned, c.readsDescription, 4, nullptr);
    deviceClass.loadDeviceDescription();
    EXPECT_EQ(deviceClass.isServed(), c.served);
    EXPECT_EQ(deviceClass.forwardPortName(), c.forwardPort);
}

// The outcome table by flags, then the documents an owned class that reads its description may find.
INSTANTIATE_TEST_SUITE_P(
    Files, DeviceDescriptionTest,
    ::testing::Values(
        DescriptionCase{"forward", true, false, true, true, ""}, DescriptionCase{"absent", true, true, true, true, ""},
        DescriptionCase{"forward", true, true, true, false, "com.example.Agent"},
        DescriptionCase{"version-1", true, true, true, true, ""},
        DescriptionCase{"absent", false, false, true, false, ""},
        DescriptionCase{"forward", false, false, true, true, ""},
        DescriptionCase{"absent", false, true, true, false, ""},
        DescriptionCase{"forward", false, true, true, false, "com.example.Agent"},
        DescriptionCase{"only-empty", false, true, true, true, ""},
        DescriptionCase{"version-10", true, true, true, false, "com.example.Agent"},
        DescriptionCase{"no-version", true, true, true, true, ""},
        DescriptionCase{"bad-version", true, true, true, true, ""},
        DescriptionCase{"wrong-root", true, true, true, true, ""},
        DescriptionCase{"second-of-two", true, true, true, false, "com.example.Second"},
        DescriptionCase{"nested", true, true, true, true, ""},
        DescriptionCase{"cdata", true, true, true, false, "com.example.Agent"},
        DescriptionCase{"escaped", true, true, true, false, "com.example&Agent"},
        DescriptionCase{"declaration-and-comment", true, true, true, false, "com.example.Agent"},
        DescriptionCase{"utf16-bom", true, true, true, false, "com.example.Agent"},
        DescriptionCase{"folder", true, true, true, true, ""}, DescriptionCase{"folder", false, true, true, true, ""},
        DescriptionCase{"malformed", true, true, false, true, ""}, DescriptionCase{"huge", true, true, true, true, ""},
        DescriptionCase{"link-loop", true, true, true, true, ""},
        DescriptionCase{"link-loop", false, true, true, false, ""}),
    caseName);

// The keyboard class of the service forwards its clients when the agent installed a description naming its port;
// its devices are then left alone.
class KeyboardDescriptionTest : public DeviceManagerFixture {};

TEST_F(KeyboardDescriptionTest, ForwardedKeyboardClassIsNotServedAndItsUnitsAreIgnored) {
    std::filesystem::create_directories(descriptionFolder());
    {
        std::ofstream file(descriptionFolder() / "Plenara Dirix.ndd");
        file << "<ov-hardware-controller version=\"2\"><forward-port-name>com.example.Agent</forward-port-name>"
                "</ov-hardware-controller>";
    }
    registerClasses();
    const uint32_t keyboard = DeviceIds::Product::kPlenaraDirixS49MK1;
    std::string port;
    EXPECT_FALSE(m_manager->isOwnedDeviceType(keyboard));
    ASSERT_TRUE(m_manager->forwardPortOf(keyboard, port));
    EXPECT_EQ(port, "com.example.Agent");
    EXPECT_FALSE(m_manager->forwardPortOf(DeviceIds::Product::kBrakkaRove, port));
    arrive(unit(DeviceIds::Product::kPlenaraDirixS25MK1, "KB-1"));
    EXPECT_TRUE(m_clients.announcements().empty());
    EXPECT_EQ(attach(Codes::AttachDevice, keyboard, "Don't care"), nullptr);
    EXPECT_TRUE(m_manager->isOwnedDeviceType(DeviceIds::Product::kBrakkaRove)) << "the other classes are served";
}

} // namespace
} // namespace OV::QHL2::Testing

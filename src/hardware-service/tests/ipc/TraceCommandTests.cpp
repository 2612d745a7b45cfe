#include "OV/GP/Registry.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "core/ServerTrace.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

constexpr uint32_t kAdd = makeCode('T', '+', 'c');
constexpr uint32_t kSet = makeCode('T', 's', 'c');
constexpr uint32_t kRemove = makeCode('T', '-', 'c');
constexpr uint32_t kClear = makeCode('T', 'c', 'c');
constexpr uint32_t kRead = makeCode('T', 'r', 'c');
constexpr uint32_t kGet = makeCode('T', 'g', 'c');
constexpr uint32_t kSetLevel = makeCode('T', 's', 'l');
constexpr uint32_t kReadLevel = makeCode('T', 'r', 'l');
constexpr uint32_t kGetLevel = makeCode('T', 'g', 'l');
constexpr uint32_t kSetDestination = makeCode('T', 's', 'd');
constexpr uint32_t kResetDestination = makeCode('T', 'r', 'd');
constexpr uint32_t kGetDestination = makeCode('T', 'g', 'd');

const std::vector<std::string> kDefaultCategories = {"Debug",      "Device",      "FX2Device", "HIDDevice", "IPC",
                                                     "OVUCDevice", "Pedal.Event", "Server",    "USBDevice"};

class TraceCommandTest : public ::testing::Test {
protected:
    TraceCommandTest() { OV::GP::setRegistryRoot("Controller Settings"); }
    ~TraceCommandTest() override { OV::GP::shutdownRegistry(); }

    bool command(uint32_t code, std::vector<uint32_t> words = {}) {
        Message message = request(code, std::move(words));
        return server.handleTraceMessage(message);
    }
    bool textCommand(uint32_t code, const std::string& text) {
        Message message = textRequest(code, text);
        return server.handleTraceMessage(message);
    }
    std::string categoriesText() {
        Message message = request(kGet);
        server.handleTraceMessage(message);
        EXPECT_EQ(message.replyOffset(), 24u);
        EXPECT_EQ(message.replySize(), message.word(24) + 4);
        return message.stringField();
    }
    uint32_t streamKind(uint8_t index) {
        Message message = request(kGetDestination, {index});
        server.handleTraceMessage(message);
        EXPECT_EQ(message.replyOffset(), 20u);
        return message.word(20);
    }
    TraceSettings& settings() { return TraceSettings::instance(); }

    ServerEnvironment environment;
    IPCServer server{std::make_shared<TestDeviceManager>()};
};

TEST_F(TraceCommandTest, CategoryCommandsEditTheSortedSet) {
    settings().setTraceReportLevel(3); // no quieting pause
    EXPECT_TRUE(textCommand(kSet, "IPC;;Server;"));
    EXPECT_EQ(settings().categories(), (std::vector<std::string>{"IPC", "Server"}));

    EXPECT_TRUE(textCommand(kSet, "Server;Debug"));
    EXPECT_EQ(categoriesText(), "Debug;Server");

    EXPECT_TRUE(textCommand(kAdd, "Alpha;Debug"));
    EXPECT_EQ(categoriesText(), "Alpha;Debug;Server");

    EXPECT_TRUE(textCommand(kRemove, "Debug;NotEnabled"));
    EXPECT_EQ(categoriesText(), "Alpha;Server");

    EXPECT_TRUE(command(kClear));
    EXPECT_EQ(categoriesText(), "");

    EXPECT_TRUE(command(kRead)); // the setting is absent: the default categories
    EXPECT_EQ(settings().categories(), kDefaultCategories);
}

TEST_F(TraceCommandTest, TheCategoryListReplyIsCutTo511Bytes) {
    settings().setTraceReportLevel(3);
    const std::string list = std::string(300, 'a') + ";" + std::string(300, 'b') + ";" + std::string(300, 'c');
    Message set(kSet, 28 + list.size() + 1);
    std::copy(list.begin(), list.end(), set.data() + 28);
    set.setRequestSize(uint32_t(16 + list.size() + 1));
    ASSERT_TRUE(server.handleTraceMessage(set));
    ASSERT_EQ(settings().categories().size(), 3u);
    const std::string text = categoriesText();
    EXPECT_EQ(text.size(), 511u);
    EXPECT_EQ(text.substr(0, 301), std::string(300, 'a') + ";");
}

TEST_F(TraceCommandTest, AnUnterminatedCategoryListChangesNothing) {
    settings().setTraceReportLevel(3);
    textCommand(kSet, "Keep");
    Message message = textRequest(kSet, "Runaway");
    message.setRequestSize(4 + 12 + 4); // "Runa" arrived, without its end
    EXPECT_TRUE(server.handleTraceMessage(message));
    EXPECT_EQ(categoriesText(), "Keep");
}

TEST_F(TraceCommandTest, ReportLevelCommandsAndSetting) {
    EXPECT_TRUE(command(kSetLevel, {9}));
    Message get = request(kGetLevel);
    EXPECT_TRUE(server.handleTraceMessage(get));
    EXPECT_EQ(get.replyOffset(), 16u);
    EXPECT_EQ(get.replySize(), 4u);
    EXPECT_EQ(get.word(16), 4u);

    struct Case {
        std::optional<int32_t> stored;
        uint8_t expected;
    };
    for (const Case& c : {Case{std::nullopt, 2}, Case{0, 0}, Case{4, 4}, Case{5, 2}, Case{7, 2}, Case{-1, 2}}) {
        OV::GP::registryDeleteValue("TraceReportLevel", OV::GP::kRegistryScopeUser);
        if (c.stored) {
            ASSERT_TRUE(OV::GP::registrySetInt("TraceReportLevel", *c.stored, OV::GP::kRegistryScopeUser));
        }
        settings().setTraceReportLevel(1);
        EXPECT_TRUE(command(kReadLevel));
        EXPECT_EQ(settings().reportLevel(), c.expected) << (c.stored ? *c.stored : -100);
    }
}

TEST_F(TraceCommandTest, InitTracingAddsTheStoredOrDefaultCategories) {
    server.initTracing();
    EXPECT_EQ(settings().categories(), kDefaultCategories);
    EXPECT_EQ(settings().reportLevel(), 2);

    settings().reset();
    settings().addTraceCategory("Kept");
    ASSERT_TRUE(OV::GP::registrySetString("TraceCategories", "Server;;IPC", OV::GP::kRegistryScopeUser));
    server.initTracing();
    EXPECT_EQ(settings().categories(), (std::vector<std::string>{"IPC", "Kept", "Server"}));
}

TEST_F(TraceCommandTest, DestinationCommandsRouteGroupsOfReportLevels) {
    settings().setTraceReportLevel(4);
    EXPECT_TRUE(command(kSetDestination, {2, 1}));
    EXPECT_EQ(streamKind(0), 0u);
    EXPECT_EQ(streamKind(2), 1u);
    EXPECT_EQ(streamKind(3), 1u);
    EXPECT_EQ(streamKind(7), 1u); // indexes past 3 read entry 3

    EXPECT_TRUE(command(kSetDestination, {5, 1})); // out of range: handled, nothing changes
    EXPECT_TRUE(command(kSetDestination, {0, 3}));
    EXPECT_EQ(streamKind(0), 0u);

    EXPECT_TRUE(command(kResetDestination, {3}));
    EXPECT_EQ(streamKind(2), 0u);
    EXPECT_FALSE(command(makeCode('T', 'x', 'x')));
}

TEST_F(TraceCommandTest, RoutingToTheLogFileOpensItAndKeepsTheReportLevel) {
    settings().setTraceReportLevel(1);
    settings().addTraceCategory("Server");
    EXPECT_TRUE(command(kSetDestination, {0, 2}));
    EXPECT_EQ(settings().reportLevel(), 1);
    EXPECT_EQ(streamKind(0), 2u);
    EXPECT_EQ(streamKind(1), 2u);
    EXPECT_EQ(streamKind(2), 0u);

    const std::string path = server.logFilePath();
    EXPECT_EQ(path, environment.logFolder() + "/zoreredazaz.log");
    serverTrace(kTraceInfo, "Server", "%s: first line %d\n", 1);
    serverTrace(kTraceInfo, "Hidden", "%s: not enabled\n");

    EXPECT_TRUE(command(kResetDestination, {4}));
    EXPECT_FALSE(settings().isLogFileOpen());
    serverTrace(kTraceWarning, "Server", "%s: after closing\n");

    std::ifstream file(path);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "Server: first line 1\n");
}

TEST_F(TraceCommandTest, TheLogFileIsNeverOpenedThroughALink) {
    const std::string path = server.logFilePath();
    const std::string target = environment.path("elsewhere.txt");
    std::filesystem::create_symlink(target, path);
    settings().setTraceReportLevel(4);
    EXPECT_TRUE(command(kSetDestination, {4, 2}));
    EXPECT_FALSE(settings().isLogFileOpen());
    settings().setTraceReportLevel(3);
    serverTrace(kTraceError, "Server", "%s: lost\n");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(TraceCommandTest, OnlyTheServicesUsersMayChangeTheSettings) {
    settings().setTraceReportLevel(3);
    ASSERT_TRUE(textCommand(kSet, "IPC"));
    const CurrentPeerScope stranger(PeerIdentity{1, OV::TestSupport::strangerId(), OV::TestSupport::strangerId()});
    EXPECT_TRUE(command(kSetLevel, {0})) << "recognised";
    EXPECT_TRUE(textCommand(kSet, "Device"));
    EXPECT_TRUE(command(kSetDestination, {4, 2}));
    EXPECT_EQ(settings().reportLevel(), 3u);
    EXPECT_FALSE(settings().isLogFileOpen());
    EXPECT_EQ(streamKind(0), 0u);
    EXPECT_EQ(categoriesText(), "IPC") << "reading stays open to every peer";
}

} // namespace

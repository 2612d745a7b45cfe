#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/MixpanelTracker.h"
#include "OV/GP/Registry.h"
#include "OV/GP/RegistryKey.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/URET/UsageStatistics.h"

#include "OV/TestSupport/UretStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace OV {
namespace {

using namespace std::chrono_literals;
using ov::uret::testing::StandIn;

constexpr const char* kProductKey = "Software\\Orvanta\\Assignery";
constexpr const char* kSharedKey = "Software\\Orvanta\\Shared";
// The editor's tracking options: its version 2.8.2.
const GP::VersionNumber kTrackingOptions = GP::VersionNumber::fromInteger(20800002);

void writeText(const char* keyPath, const char* name, const std::string& value) {
    GP::RegistryKey key;
    ASSERT_TRUE(key.open(keyPath, 15));
    ASSERT_TRUE(key.setString(name, value));
}

std::optional<std::string> readText(const char* name) {
    GP::RegistryKey key;
    std::string value;
    if (!key.open(kProductKey, 9) || !key.getString(name, value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> readFlag(const char* name) {
    GP::RegistryKey key;
    bool value = false;
    if (!key.open(kProductKey, 9) || !key.getBool(name, value)) {
        return std::nullopt;
    }
    return value;
}

// A tracker that counts the writes of its pending values.
class CountingTracker : public MixpanelTracker {
public:
    using MixpanelTracker::MixpanelTracker;
    void writePendingCounter(int kind) override {
        ++pendingWrites;
        MixpanelTracker::writePendingCounter(kind);
    }
    int pendingWrites = 0;
};

// A tracker whose exit waits for its send as long as the tests wait for any event. The statistics' worker runs at
// the lowest priority, so on a busy machine an answered send can outlast the product's 2.5 s wait, and the names are
// then rightly kept; tests of an answered send must not depend on how busy the machine is.
class PatientTracker : public MixpanelTracker {
public:
    using MixpanelTracker::MixpanelTracker;
    bool sendEvent(const ov::uret::Event& event) override { return ov::uret::trackAndWait(event, 0, 30000); }
};

// Temporary settings with the editor's product settings open, and two family models of which the Brakka MK2 is the
// selected controller's.
class MixpanelTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { GP::setRegistryRoot(MixpanelTracker::kProductName); }
    void TearDown() override {
        ov::uret::shutdown();
        GP::shutdownRegistry();
    }

    std::optional<SelectedFamily> selected() const {
        if (!m_selection) {
            return std::nullopt;
        }
        return SelectedFamily{"Brakka MK2", BrakkaMK2ModelBase::kFamilyIndex};
    }
    SelectedFamilyQuery query() {
        return [this] { return selected(); };
    }

    Platform::Testing::SettingsTestFolder m_settings;
    bool m_selection = true;
    BrakkaMK2ModelBase m_mk2;
    BrakkaMK3StandardModelBase m_mk3;
};

TEST(UsageNames, StoredText) {
    struct Case {
        std::vector<std::string> names;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"BrakkaMK2"}, "BrakkaMK2"},
        {{"BrakkaMK2", "SpindraDirixS4", "BrakkaMK2"}, "BrakkaMK2|SpindraDirixS4"},
        {{"b", "a"}, "b|a"},
        {{"", "x"}, "|x"},
    };
    for (const auto& [names, text] : cases) {
        NameSet set;
        for (const auto& name : names) {
            set.insert(name);
        }
        EXPECT_EQ(joinNames(set), text);
    }
    const std::pair<std::string, std::vector<std::string>> splits[] = {
        {"a||b", {"a", "", "b"}}, {"a|b|a", {"a", "b"}}, {"solo", {"solo"}}, {"|", {""}}, {"", {""}},
    };
    for (const auto& [text, names] : splits) {
        NameSet set;
        splitNames(text, set);
        EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), names) << text;
    }
    EXPECT_EQ(removeSpaces("Brakka Controller MK2"), "BrakkaControllerMK2");
    EXPECT_EQ(removeSpaces(" a\tb  c "), "a\tbc");
}

TEST_F(MixpanelTrackerTest, RecordsTheSelectedFamilyOncePerKind) {
    writeText(kProductKey, "UserMappings", "SpindraDirixS4");
    m_mk2.editingCountdown = {~uint64_t{0}, ~uint64_t{0}}; // both notifications spent before
    CountingTracker tracker(query());
    tracker.init(nullptr, kTrackingOptions);
    ASSERT_TRUE(tracker.isActive());
    tracker.connectModel(m_mk2);
    tracker.connectModel(m_mk3);
    EXPECT_EQ(m_mk2.editingCountdown, (std::array<uint64_t, 2>{0, 0})) << "re-armed";

    const auto tick = [&] { tracker.persistPending(); };
    tick();
    EXPECT_EQ(tracker.pendingWrites, 0) << "nothing grew";

    // The first user edit (an assignment change through the event pump): stored at the next tick, once.
    tracker.onModelChange(&m_mk2, true);
    EXPECT_EQ(readText("UserMappingsPending"), std::nullopt) << "memory only until the tick";
    tick();
    EXPECT_EQ(readText("UserMappingsPending"), "BrakkaMK2");
    EXPECT_EQ(readText("FactoryMappingsPending"), "");
    EXPECT_EQ(tracker.pendingWrites, 2);
    tick();
    tracker.onModelChange(&m_mk2, true);
    tracker.onModelChange(nullptr, true);
    EXPECT_EQ(tracker.pendingNames(MixpanelTracker::kUserMappings).size(), 1u) << "a second edit adds nothing";
    tick();
    EXPECT_EQ(tracker.pendingWrites, 2) << "and writes nothing";

    // A factory template loaded: the model's one-shot notification of kind false, sent once.
    m_mk2.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    m_mk2.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    tick();
    EXPECT_EQ(readText("FactoryMappingsPending"), "BrakkaMK2");

    // Another family's model, and a model loading a template file, are not recorded.
    tracker.clearPending();
    tracker.onModelChange(&m_mk3, true);
    m_mk3.templateListChanged();
    m_mk2.editingSuspended = true;
    m_mk2.templateListChanged();
    m_mk2.editingSuspended = false;
    EXPECT_TRUE(tracker.pendingNames(MixpanelTracker::kUserMappings).empty());

    // Opening a template file (the template list changes) counts as the user's mappings; no selection, nothing.
    m_selection = false;
    m_mk2.templateListChanged();
    EXPECT_TRUE(tracker.pendingNames(MixpanelTracker::kUserMappings).empty());
    m_selection = true;
    m_mk2.templateListChanged();
    EXPECT_EQ(tracker.pendingNames(MixpanelTracker::kUserMappings).size(), 1u);
    // A page added or removed counts as well.
    tracker.clearPending();
    m_mk3.pageListChanged(0, false);
    EXPECT_TRUE(tracker.pendingNames(MixpanelTracker::kUserMappings).empty());
    m_mk2.pageListChanged(0, false);
    EXPECT_EQ(tracker.pendingNames(MixpanelTracker::kUserMappings).size(), 1u);
}

TEST_F(MixpanelTrackerTest, ReportedNamesAreNeverPendingAgain) {
    writeText(kProductKey, "UserMappings", "BrakkaMK2|SpindraDirixS4");
    writeText(kProductKey, "FactoryMappingsPending", "BrakkaMK3");
    MixpanelTracker tracker(query());
    tracker.init(nullptr, kTrackingOptions);
    EXPECT_EQ(tracker.reportedNames(MixpanelTracker::kUserMappings).size(), 2u);
    EXPECT_EQ(std::vector<std::string>(tracker.pendingNames(MixpanelTracker::kFactoryContent).begin(),
                                       tracker.pendingNames(MixpanelTracker::kFactoryContent).end()),
              std::vector<std::string>{"BrakkaMK3"})
        << "pending names of an earlier run are read back";
    tracker.onModelChange(&m_mk2, true);
    EXPECT_TRUE(tracker.pendingNames(MixpanelTracker::kUserMappings).empty());
    tracker.onModelChange(&m_mk2, false);
    EXPECT_EQ(tracker.pendingNames(MixpanelTracker::kFactoryContent).size(), 2u);
}

TEST_F(MixpanelTrackerTest, NothingIsRecordedWhileTrackingIsNotAllowed) {
    MixpanelTracker early(query());
    early.setTrackingAllowed(false);
    EXPECT_EQ(readFlag("uret-allow-transfer"), std::nullopt) << "the switch before initialisation changes nothing";

    GP::RegistryKey product;
    ASSERT_TRUE(product.open(kProductKey, 15));
    ASSERT_TRUE(product.setBool("uret-allow-transfer", false));
    writeText(kProductKey, "UserMappingsPending", "BrakkaMK2");
    writeText(kProductKey, "FactoryMappingsPending", "BrakkaMK2");
    MixpanelTracker tracker(query());
    tracker.init(nullptr, kTrackingOptions);
    EXPECT_FALSE(tracker.isActive());
    EXPECT_EQ(readText("UserMappingsPending"), std::nullopt);
    EXPECT_EQ(readText("FactoryMappingsPending"), std::nullopt);
    tracker.connectModel(m_mk2);
    tracker.onModelChange(&m_mk2, true);
    m_mk2.templateListChanged();
    m_mk2.selectionContentUpdated(SelectionContentUpdateScope::Assignments); // spends the one-shot notification
    EXPECT_TRUE(tracker.pendingNames(MixpanelTracker::kUserMappings).empty());
    EXPECT_TRUE(tracker.pendingNames(MixpanelTracker::kFactoryContent).empty());

    tracker.setTrackingAllowed(true);
    EXPECT_TRUE(tracker.isActive());
    EXPECT_EQ(readFlag("uret-allow-transfer"), true);
    m_mk2.pageListChanged(0, false);
    EXPECT_EQ(tracker.pendingNames(MixpanelTracker::kUserMappings).size(), 1u);
    m_mk2.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    EXPECT_EQ(tracker.pendingNames(MixpanelTracker::kFactoryContent).size(), 1u)
        << "the notification spent while not allowed is armed again";
}

// The exit against the stand-in: the configuration server and the analytics service both on it.
class MixpanelExitTest : public MixpanelTrackerTest {
protected:
    void SetUp() override {
        MixpanelTrackerTest::SetUp();
        if (!m_standIn.started()) {
            GTEST_SKIP() << "the python3 stand-in server did not start";
        }
        writeText(kSharedKey, "uret-configuration-location", m_standIn.url());
    }

    // A run of the editor whose uploads go to `path` (each run's configuration newer than the last).
    void startRun(MixpanelTracker& tracker, const std::string& path) {
        m_standIn.serveConfiguration(++m_runs, m_standIn.url(path));
        tracker.init(nullptr, kTrackingOptions);
        ASSERT_TRUE(tracker.isActive());
        // The worker runs once this run's own start event has gone out (every run sends one); an exit that began
        // before would spend its wait on the configuration and the start event.
        ASSERT_EQ(m_standIn.waitForEvents("Application start", m_runs, 30s).size(), m_runs) << "no start event";
    }

    StandIn m_standIn;
    uint32_t m_runs = 0;
};

std::vector<std::string> listOf(const web::json::value& event, const char* property) {
    std::vector<std::string> names;
    for (const auto& item : event.at("properties").at(property).as_array()) {
        names.push_back(item.as_string());
    }
    return names;
}

TEST_F(MixpanelExitTest, PendingNamesGoOutWithTheEndEvent) {
    PatientTracker tracker(query());
    startRun(tracker, "/status/204");
    tracker.onModelChange(&m_mk2, true);
    tracker.onModelChange(&m_mk2, false);
    tracker.persistPending();
    tracker.exit();

    const auto end = m_standIn.waitForEvent("Application end", 30s);
    ASSERT_TRUE(end);
    EXPECT_EQ(listOf(*end, "Created:MIDIMappings:List"), std::vector<std::string>{"BrakkaMK2"});
    EXPECT_EQ(listOf(*end, "Content:MIDIMappings:List"), std::vector<std::string>{"BrakkaMK2"});
    EXPECT_EQ(readText("UserMappingsPending"), std::nullopt);
    EXPECT_EQ(readText("FactoryMappingsPending"), std::nullopt);
    EXPECT_EQ(readText("UserMappings"), "BrakkaMK2");
    EXPECT_EQ(readText("FactoryMappings"), "BrakkaMK2");
    EXPECT_FALSE(tracker.isInitialised());
}

TEST_F(MixpanelExitTest, NothingPendingSendsNoEndEvent) {
    MixpanelTracker tracker(query());
    startRun(tracker, "/status/204");
    tracker.onModelChange(&m_mk2, true);
    tracker.clearPending();
    tracker.exit();
    // The statistics are shut down: anything sent was sent by now.
    EXPECT_TRUE(m_standIn.waitForEvents("Application end", 1, 0ms).empty());
}

TEST_F(MixpanelExitTest, ASilentServiceKeepsThePendingNamesForTheNextRun) {
    {
        MixpanelTracker tracker(query());
        startRun(tracker, "/hang");
        tracker.onModelChange(&m_mk2, false);
        tracker.persistPending();
        // Recorded in the tick that quits: not yet stored when the exit begins.
        tracker.onModelChange(&m_mk2, true);
        const auto begun = std::chrono::steady_clock::now();
        tracker.exit();
        EXPECT_LT(std::chrono::steady_clock::now() - begun, 6s) << "about 3 s: the 2.5 s wait and the shut-down";
        EXPECT_EQ(readText("FactoryMappingsPending"), "BrakkaMK2");
        EXPECT_EQ(readText("UserMappingsPending"), "BrakkaMK2") << "the name recorded last survives the failed send";
        EXPECT_EQ(readText("UserMappings"), "BrakkaMK2");
    }
    PatientTracker next(query());
    startRun(next, "/status/204");
    EXPECT_EQ(next.pendingNames(MixpanelTracker::kUserMappings).size(), 1u);
    next.exit();
    // The first run's end event never left: its worker was still waiting for the start event's answer.
    const auto end = m_standIn.waitForEvent("Application end", 30s);
    ASSERT_TRUE(end);
    EXPECT_EQ(listOf(*end, "Created:MIDIMappings:List"), std::vector<std::string>{"BrakkaMK2"});
    EXPECT_EQ(listOf(*end, "Content:MIDIMappings:List"), std::vector<std::string>{"BrakkaMK2"});
    EXPECT_EQ(readText("UserMappingsPending"), std::nullopt);
}

} // namespace
} // namespace OV

// The editor's usage counters in the started editor: the families recorded from its models' notifications and its
// event pump, stored by its ticks, and sent at its exit with the "Application end" event to the usage statistics'
// stand-in.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Editor/AsynchronousEvents.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/MixpanelTracker.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/GP/RegistryKey.h"
#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/UIA/Application.h"

#include "platform/filedialog/FileDialogProvider.h"

#include "OV/TestSupport/UretStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;
using namespace std::chrono_literals;
using ov::uret::testing::StandIn;

namespace {

constexpr const char* kProductKey = "Software\\Orvanta\\Assignery";
constexpr const char* kSharedKey = "Software\\Orvanta\\Shared";
// The Brakka MK2's family display name without its spaces.
constexpr const char* kMK2 = "BrakkaControllerMK2";
// The Brakka MK2's template file row.
constexpr uint32_t kMK2Row = 5;
constexpr uint32_t kOpenTemplateCommand = 103;

// A stored text of the editor's product settings, or nothing when absent; the settings must be open.
std::optional<std::string> stored(const char* name) {
    GP::RegistryKey key;
    std::string value;
    if (!key.open(kProductKey, 9) || !key.getString(name, value))
        return std::nullopt;
    return value;
}

// The same after the editor ended.
std::optional<std::string> storedAfterEnd(const char* name) {
    std::optional<std::string> value;
    EditorWorld::writeSettings([&] { value = stored(name); });
    return value;
}

// Answers every file dialog with one path.
class OneAnswerDialog final : public Platform::FileDialogProvider {
public:
    explicit OneAnswerDialog(std::string path) : m_path(std::move(path)) {}
    Platform::FileDialogAnswer show(const Platform::FileDialogRequest&) override { return m_path; }

private:
    std::string m_path;
};

std::vector<std::string> listOf(const web::json::value& event, const char* property) {
    std::vector<std::string> names;
    for (const auto& item : event.at("properties").at(property).as_array())
        names.push_back(item.as_string());
    return names;
}

// A private world whose usage statistics go to the stand-in, and runs of the editor in it with the Brakka MK2
// selected.
class UsageCountersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_standIn.started())
            GTEST_SKIP() << "the python3 stand-in server did not start";
        EditorWorld::writeSettings([this] {
            GP::RegistryKey shared;
            ASSERT_TRUE(shared.open(kSharedKey, 15));
            ASSERT_TRUE(shared.setString("uret-configuration-location", m_standIn.url()));
        });
    }

    // A run of the editor whose uploads go to `path` (each run's configuration newer than the last); it goes on
    // once the statistics' start event of this run reached the stand-in (every run sends one).
    void start(const std::string& path) {
        m_standIn.serveConfiguration(++m_runs, m_standIn.url(path));
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        manager = AssigneryApp::controllerManager();
        ASSERT_NE(manager, nullptr);
        // The world's main port is silent: as told the service runs, the ticks keep the models attached.
        app().onServiceStatus(true);
        const int index = AssigneryApp::controllerIndexOfFileType(findRegisteredFileType(kMK2Row));
        ASSERT_GE(index, 0);
        manager->selectController(size_t(index));
        mk2 = manager->getController(size_t(index))->getModel();
        for (size_t i = 0; i < manager->getControllerCount() && other == nullptr; ++i) {
            Model* model = manager->getController(i)->getModel();
            if (model != nullptr && model->kind != mk2->kind)
                other = model;
        }
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(m_standIn.waitForEvents("Application start", m_runs, 30s).size(), m_runs) << "no start event";
    }
    // The exit, timed.
    std::chrono::steady_clock::duration end() {
        const auto begun = std::chrono::steady_clock::now();
        m_start.reset();
        other = mk2 = nullptr;
        return std::chrono::steady_clock::now() - begun;
    }

    // Ends a run whose service answers and checks what its exit left. Both names count as reported. A send answered
    // within the exit's 2.5 s wait deletes the pending values, and its end event carries the names. The statistics'
    // worker runs at the lowest priority, so on a busy machine the wait can run out before the answer: then the exit
    // took that long and both pending values are kept for the next run. Either way no name is lost.
    void endAndExpectTheNamesSentOrKept() {
        const auto exitTime = std::chrono::duration_cast<std::chrono::milliseconds>(end());
        EXPECT_EQ(storedAfterEnd("UserMappings"), kMK2);
        EXPECT_EQ(storedAfterEnd("FactoryMappings"), kMK2);
        if (storedAfterEnd("UserMappingsPending") != std::nullopt) {
            EXPECT_GE(exitTime, std::chrono::milliseconds(MixpanelTracker::kSendTimeoutMs))
                << "kept although the send was answered";
            EXPECT_EQ(storedAfterEnd("UserMappingsPending"), kMK2);
            EXPECT_EQ(storedAfterEnd("FactoryMappingsPending"), kMK2);
            return;
        }
        EXPECT_EQ(storedAfterEnd("FactoryMappingsPending"), std::nullopt);
        const std::vector<web::json::value> ends = m_standIn.waitForEvents("Application end", 1, 30s);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(listOf(ends[0], "Created:MIDIMappings:List"), std::vector<std::string>{kMK2});
        EXPECT_EQ(listOf(ends[0], "Content:MIDIMappings:List"), std::vector<std::string>{kMK2});
    }

    AssigneryApp& app() { return m_start->app(); }
    void tick() { app().processJobs(); }
    void assignmentChanged(Model& model) { app().onAsynchronousEvent(std::make_shared<AssignmentChangeEvent>(&model)); }

    // The Brakka MK2's current template in a file, written without going through its model.
    std::filesystem::path templateFile() {
        const std::filesystem::path file =
            m_world.root() / "files" / ("Mine." + mk2->getFileType()->extensions.front());
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(QHL2::TemplateCollectionFile(mk2->getMapHandler()).exportTemplateToFile(0, file));
        return file;
    }

    EditorWorld m_world;
    StandIn m_standIn;
    uint32_t m_runs = 0;
    std::optional<EditorStart> m_start;
    ControllerManager* manager = nullptr;
    Model* mk2 = nullptr;
    Model* other = nullptr;
};

} // namespace

TEST_F(UsageCountersTest, TheTicksStoreWhatTheSelectedFamilyDidAndTheExitSendsIt) {
    start("/status/204");
    ASSERT_TRUE(app().isUsageTrackingActive());
    tick();
    EXPECT_EQ(stored("UserMappingsPending"), std::nullopt) << "nothing recorded, nothing written";

    // The first user edit, an assignment change: the tick that drains it records it in memory (a tick stores
    // before it drains), the next one writes both pending values.
    assignmentChanged(*mk2);
    tick();
    EXPECT_EQ(app().usageTracker().pendingNames(MixpanelTracker::kUserMappings).size(), 1u);
    EXPECT_EQ(stored("UserMappingsPending"), std::nullopt);
    tick();
    EXPECT_EQ(stored("UserMappingsPending"), kMK2);
    EXPECT_EQ(stored("FactoryMappingsPending"), "");

    // Taken away behind the editor's back, the value shows every later write.
    GP::registryDeleteValue("UserMappingsPending", GP::kRegistryScopeUser);
    const std::pair<const char*, std::function<void()>> ignored[] = {
        {"a second edit", [&] { assignmentChanged(*mk2); }},
        {"a page of the same family", [&] { mk2->pageListChanged(0, false); }},
        {"another family's assignment change", [&] { assignmentChanged(*other); }},
        {"another family's template list", [&] { other->templateListChanged(); }},
        {"a later tick", [] {}},
    };
    for (const auto& [what, change] : ignored) {
        SCOPED_TRACE(what);
        change();
        tick();
        tick();
        EXPECT_EQ(stored("UserMappingsPending"), std::nullopt) << "not written again";
        EXPECT_EQ(app().usageTracker().pendingNames(MixpanelTracker::kUserMappings).size(), 1u);
    }

    // A model loading a file announces its templates: not recorded.
    app().usageTracker().clearPending();
    mk2->editingSuspended = true;
    mk2->templateListChanged();
    mk2->editingSuspended = false;
    tick();
    EXPECT_EQ(stored("UserMappingsPending"), std::nullopt);

    // File > "&Open Template...": the user's mappings; a factory template loaded: factory content.
    const std::filesystem::path file = templateFile();
    OneAnswerDialog dialog(file.string());
    Platform::FileDialogProviderOverride dialogOverride{dialog};
    UIA::CommandEventData command{kOpenTemplateCommand};
    ASSERT_TRUE(app().sendEvent(UIA::kCommandEventCode, &command));
    tick();
    EXPECT_EQ(stored("UserMappingsPending"), kMK2);
    EXPECT_EQ(stored("FactoryMappingsPending"), "");
    ASSERT_TRUE(mk2->openTemplateFile(file, true, true));
    tick();
    EXPECT_EQ(stored("FactoryMappingsPending"), kMK2);

    endAndExpectTheNamesSentOrKept();
}

TEST_F(UsageCountersTest, NothingPendingSendsNoEndEvent) {
    start("/status/204");
    end();
    EXPECT_TRUE(m_standIn.waitForEvents("Application end", 1, 0ms).empty());
}

TEST_F(UsageCountersTest, ASilentServiceKeepsThePendingNamesForTheNextRun) {
    start("/hang");
    assignmentChanged(*mk2);
    tick();
    // Recorded in the tick that quits: not stored when the exit begins.
    ASSERT_TRUE(mk2->openTemplateFile(templateFile(), true, true));
    EXPECT_LT(end(), 10s) << "about 3 s: the 2.5 s wait and the statistics' shut-down";
    EXPECT_EQ(storedAfterEnd("UserMappingsPending"), kMK2);
    EXPECT_EQ(storedAfterEnd("FactoryMappingsPending"), kMK2) << "the name recorded last survives the failed send";

    start("/status/204");
    EXPECT_EQ(app().usageTracker().pendingNames(MixpanelTracker::kUserMappings).size(), 1u) << "read back";
    EXPECT_EQ(app().usageTracker().pendingNames(MixpanelTracker::kFactoryContent).size(), 1u);
    // The first run's end event never left: its statistics were still waiting for the start event's answer.
    endAndExpectTheNamesSentOrKept();
}

TEST(UsageCounters, NotAllowedAtTheStartRecordsNothingUntilTheSwitchAllowsIt) {
    EditorWorld world;
    EditorWorld::writeSettings([] {
        GP::registrySetBool("uret-allow-transfer", false, GP::kRegistryScopeUser);
        GP::registrySetString("UserMappingsPending", kMK2, GP::kRegistryScopeUser);
        GP::registrySetString("FactoryMappingsPending", kMK2, GP::kRegistryScopeUser);
    });
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryApp& app = start.app();
    app.onServiceStatus(true);
    EXPECT_FALSE(app.isUsageTrackingActive());
    EXPECT_EQ(stored("UserMappingsPending"), std::nullopt) << "deleted by the start";
    EXPECT_EQ(stored("FactoryMappingsPending"), std::nullopt);

    ControllerManager& manager = *AssigneryApp::controllerManager();
    const int index = AssigneryApp::controllerIndexOfFileType(findRegisteredFileType(kMK2Row));
    ASSERT_GE(index, 0);
    manager.selectController(size_t(index));
    Model& mk2 = *manager.getSelectedModel();
    mk2.templateListChanged();
    mk2.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    app.processJobs();
    EXPECT_EQ(stored("UserMappingsPending"), std::nullopt);
    EXPECT_EQ(stored("FactoryMappingsPending"), std::nullopt);

    // What the preference switch calls.
    app.usageTracker().setTrackingAllowed(true);
    EXPECT_TRUE(app.isUsageTrackingActive());
    bool allowed = false;
    EXPECT_TRUE(GP::registryGetBool("uret-allow-transfer", false, allowed, GP::kRegistryScopeUser));
    EXPECT_TRUE(allowed);
    mk2.templateListChanged();
    mk2.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    app.processJobs();
    EXPECT_EQ(stored("UserMappingsPending"), kMK2);
    EXPECT_EQ(stored("FactoryMappingsPending"), kMK2) << "the notification spent before is armed again";
}

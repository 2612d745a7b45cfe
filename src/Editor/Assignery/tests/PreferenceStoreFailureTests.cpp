// A preference that cannot be stored (a full disk, a read-only settings folder, something in the way of the values
// file): the automation keyword fails with the reason, the preferences page says so once and shows the stored value
// again, and the stored value is the one in force, also at the next start.

#include "EditorTestSupport.h"
#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AutomationKeywords.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/Automation/RobotServer.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/FileSizeLimit.h"
#include "platform/messagebox/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

class CountingMessageBoxes final : public Platform::MessageBoxProvider {
public:
    std::vector<std::string> texts;
    Platform::MessageBoxAnswer show(const Platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return Platform::MessageBoxButton::Ok;
    }
};

struct StoreFailure {
    const char* label;
    const char* reason; // a part of the answer's text
    // Breaks the folder of the editor's user settings while the function given runs.
    std::function<void(const std::filesystem::path& folder, const std::function<void()>& run)> around;
};

std::string answerField(const anyrpc::Value& result, const char* name) {
    const anyrpc::Value* member = result.findMember(name);
    return member != nullptr && member->isString() ? member->getString() : "<none>";
}

TEST(PreferenceStoreFailures, TheKeywordFailsThePageSaysSoOnceAndTheStoredValueStaysInForce) {
    std::vector<StoreFailure> failures = {
        {"full disk", "File too large",
         [](const std::filesystem::path&, const std::function<void()>& run) {
             const TestSupport::FileSizeLimit full;
             ASSERT_TRUE(full.isSet());
             run();
         }},
        {"values file blocked by a folder", "Bad message",
         [](const std::filesystem::path& folder, const std::function<void()>& run) {
             std::filesystem::rename(folder / ".values", folder / "kept");
             std::filesystem::create_directory(folder / ".values");
             run();
             std::filesystem::remove(folder / ".values");
             std::filesystem::rename(folder / "kept", folder / ".values");
         }},
    };
    if (::geteuid() != 0) {
        failures.push_back({"read-only folder", "Permission denied",
                            [](const std::filesystem::path& folder, const std::function<void()>& run) {
                                std::filesystem::permissions(folder, std::filesystem::perms(0555));
                                run();
                                std::filesystem::permissions(folder, std::filesystem::perms(0755));
                            }});
    } else {
        std::cout << "The read-only settings folder is not tried: the super-user writes into it.\n";
    }
    for (const StoreFailure& failure : failures) {
        SCOPED_TRACE(failure.label);
        EditorWorld world;
        const std::filesystem::path folder = world.settingsFolder() / "user" / "Software" / "Orvanta" / "Assignery";
        {
            EditorStart start;
            ASSERT_TRUE(start.started());
            AssigneryApp& app = start.app();
            ov::robot::RobotServer server;
            registerAutomationKeywords(server);
            CountingMessageBoxes boxes;
            const Platform::MessageBoxProviderOverride boxOverride(boxes);
            QWL::Dialog dialog;
            auto page = std::make_shared<PreferenceWidget>(dialog);
            QWL::Switcher* wrap = nullptr;
            for (const auto& child : page->tabStack()->getChildren().front()->getChildren()) {
                if (child->getId().view() == "WrapMode" && wrap == nullptr)
                    wrap = static_cast<QWL::Switcher*>(child.get());
            }
            ASSERT_NE(wrap, nullptr);
            ASSERT_TRUE(GP::registrySetBool("WrapTemplateAndPageLists", true, GP::kRegistryScopeUser));
            ASSERT_TRUE(std::filesystem::is_regular_file(folder / ".values"));

            anyrpc::Value result;
            failure.around(folder, [&] {
                anyrpc::Value params = anyrpc::Value::array({anyrpc::Value::string("config.enable.listwrap"),
                                                             anyrpc::Value::array({anyrpc::Value::string("0")})});
                server.runKeyword(params, result);
                wrap->setIndex(0, true);
            });
            EXPECT_EQ(answerField(result, "status"), "FAIL");
            EXPECT_NE(answerField(result, "error").find(failure.reason), std::string::npos)
                << answerField(result, "error");
            EXPECT_NE(answerField(result, "error").find("WrapTemplateAndPageLists"), std::string::npos);
            ASSERT_EQ(boxes.texts.size(), 1u) << "the page says it once";
            EXPECT_NE(boxes.texts[0].find(failure.reason), std::string::npos) << boxes.texts[0];
            EXPECT_TRUE(app.isWrapTemplateAndPageLists()) << "the stored value stays in force";
            EXPECT_EQ(wrap->getIndex(), 1) << "the page shows the value in force";
            anyrpc::Value query =
                anyrpc::Value::array({anyrpc::Value::string("config.query.listwrap"), anyrpc::Value::array()});
            anyrpc::Value answer;
            server.runKeyword(query, answer);
            EXPECT_EQ(answerField(answer, "return"), "1");
        }
        // The next start reads what is stored: the value in force before.
        bool stored = false;
        EXPECT_TRUE(EditorWorld::readBool("WrapTemplateAndPageLists", stored));
        EXPECT_TRUE(stored);
        EditorStart again;
        ASSERT_TRUE(again.started());
        EXPECT_TRUE(again.app().isWrapTemplateAndPageLists());
    }
}

// The settings the editor keeps on the way (the selected controller and the labels switch at exit, the folders last
// used, a notice's tick) are not asked for by the user, so nothing is shown; a store that fails is said in the log
// with the value's name and reason.
TEST(PreferenceStoreFailures, SettingsKeptOnTheWayThatCannotBeStoredAreLogged) {
    EditorWorld world;
    const std::filesystem::path folder = world.settingsFolder() / "user" / "Software" / "Orvanta" / "Assignery";
    const std::filesystem::path logFile = world.settingsFolder() / "editor.log";
    std::FILE* log = std::fopen(logFile.c_str(), "w");
    ASSERT_NE(log, nullptr);
    {
        EditorStart start;
        ASSERT_TRUE(start.started());
        ASSERT_TRUE(storeEditorSetting("ShowAllLabels", false, GP::kRegistryScopeUser));
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / ".values"));
        start.app().showAllLabels = true;
        std::filesystem::rename(folder / ".values", folder / "kept");
        std::filesystem::create_directory(folder / ".values");
        QHL2::setLogOutput(2, log); // the stream of thresholds 0 and 1
        QHL2::setLogLevel(1);
        EXPECT_FALSE(storeEditorSetting("ConfigurationFolder", std::string("/somewhere"), GP::kRegistryScopeUser));
        start.end(); // stores the labels switch on the way out
        QHL2::setLogOutput(0);
        QHL2::setLogLevel(2);
        std::filesystem::remove(folder / ".values");
        std::filesystem::rename(folder / "kept", folder / ".values");
    }
    std::fclose(log);
    std::ifstream stream(logFile);
    const std::string text{std::istreambuf_iterator<char>(stream), {}};
    EXPECT_NE(text.find("Settings: ConfigurationFolder was not stored: "), std::string::npos) << text;
    EXPECT_NE(text.find("Settings: ShowAllLabels was not stored: "), std::string::npos) << text;
    bool stored = true;
    EXPECT_TRUE(EditorWorld::readBool("ShowAllLabels", stored));
    EXPECT_FALSE(stored) << "the stored value stays";
}

} // namespace

/*
 * Checks the life of an application inside its module, and the process-wide state around it: host
 * kind, current module, locale and file version. A logging application writes each step into a
 * list owned by the test, and the tests compare that list with the expected order. Modules are
 * built on the stack, so each test leaves the process without a module for the next one.
 */
#include "AppTestSupport.h"

#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/UIA/AppModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

using Testing::TestModule;

// An application that only writes down what the module does with it.
class LoggingApplication : public IApplication {
public:
    // The log is held by reference and written to even by the destructor, so a test must declare
    // it before the module or pointer that owns the application.
    LoggingApplication(std::vector<std::string>& log, bool initResult) : m_log(log), m_initResult(initResult) {}
    ~LoggingApplication() override { m_log.push_back("deleted"); }

    void setModule(AppModule* module) override { m_log.push_back(module ? "setModule" : "setModule(null)"); }
    // Returns at once, so a test of the runner needs neither a real loop nor a quit request.
    int32_t run() override {
        m_log.push_back("run");
        return 0;
    }
    bool init() override {
        m_log.push_back("init");
        return m_initResult;
    }
    void exit(bool ok) override { m_log.push_back(ok ? "exit(true)" : "exit(false)"); }
    void requestQuit() override {}
    void postToUIThread(std::function<void()>) override {}
    void setTickPeriod(int32_t) override {}
    int32_t tickPeriod() const override { return 40; }
    uint64_t startTimer(int64_t, std::function<void()>) override { return 0; }
    void stopTimer(uint64_t) override {}

private:
    std::vector<std::string>& m_log;
    bool m_initResult;
};

using Log = std::vector<std::string>;

TEST(AppModuleTests, HostTypeNames) {
    const std::vector<std::pair<uint32_t, std::string>> table{
        {0, "undefined"}, {1, "Standalone"}, {2, "VST"}, {3, "VST3"},      {4, "undefined"},
        {5, "AU"},        {6, "undefined"},  {8, "AAX"}, {9, "undefined"}, {0xFFFFFFFF, "undefined"}};
    for (const auto& [kind, name] : table) {
        EXPECT_EQ(hostTypeName(kind), name) << kind;
    }
    // The host kind is shared by the whole process. hostKind gives a reference, through which the
    // old value is put back for the other tests.
    const uint32_t before = hostKind();
    setHostKind(3);
    EXPECT_EQ(hostKind(), 3u);
    hostKind() = before;
}

TEST(AppModuleTests, FirstModuleConstructedStaysTheProcessModule) {
    // A module left over from an earlier test would make the checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(applicationModule(), nullptr);
    {
        TestModule first;
        // A module alone is not enough: getApplication stays null until an application is
        // registered.
        EXPECT_EQ(getApplication(), nullptr);
        TestModule second;
        EXPECT_EQ(applicationModule(), &first);
        {
            TestModule third;
            EXPECT_EQ(applicationModule(), &first);
        }
        // The end of a module that was not the process's module must leave the first one in place.
        EXPECT_EQ(applicationModule(), &first);
    }
    // A destroyed module is not left behind as the process's module.
    EXPECT_EQ(applicationModule(), nullptr);
}

TEST(AppModuleTests, ASecondApplicationIsRefusedAndStaysWithItsCaller) {
    Log log;
    TestModule module;
    std::unique_ptr<IApplication> first = std::make_unique<LoggingApplication>(log, true);
    // The pointer is passed by reference: success empties it, while a refusal leaves the
    // application with the caller and calls nothing on it.
    EXPECT_TRUE(module.registerApplication(first));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(log, (Log{"setModule", "init"}));

    Log otherLog;
    std::unique_ptr<IApplication> second = std::make_unique<LoggingApplication>(otherLog, true);
    EXPECT_FALSE(module.registerApplication(second));
    EXPECT_NE(second, nullptr);
    EXPECT_TRUE(otherLog.empty());
    // Not an Application: getApplication sees none.
    EXPECT_EQ(getApplication(), nullptr);

    // This flag is what the application later gets as the argument of exit.
    module.setInitOk(true);
    module.unregisterApplication();
    EXPECT_EQ(log, (Log{"setModule", "init", "exit(true)", "setModule(null)", "deleted"}));
    // With no application left, a second call does nothing and the log keeps its five entries.
    module.unregisterApplication();
    EXPECT_EQ(log.size(), 5u);
}

TEST(AppModuleTests, DestroyingTheModuleEndsARegisteredApplication) {
    Log log;
    {
        TestModule module;
        module.pending = std::make_unique<LoggingApplication>(log, true);
        // init is called directly and nothing calls setInitOk, so the log below ends with
        // exit(false) although init succeeded. The module's destructor does the clean-up, without
        // a call to shutdown.
        EXPECT_TRUE(module.init());
    }
    EXPECT_EQ(log, (Log{"setModule", "init", "exit(false)", "setModule(null)", "deleted"}));
}

TEST(AppModuleTests, FailedApplicationInitSkipsTheLoopAndExitsTwice) {
    Log log;
    TestModule module;
    module.pending = std::make_unique<LoggingApplication>(log, false);
    EXPECT_EQ(runApplicationModule(), 0);
    // The runner calls shutdown even after a failed init and passes the failure on. That call is
    // also what releases the application.
    EXPECT_EQ(module.shutdowns, std::vector<bool>{false});
    EXPECT_EQ(log, (Log{"setModule", "init", "exit(false)", "exit(false)", "setModule(null)", "deleted"}));
}

TEST(AppModuleTests, RunnerRunsTheLoopBetweenInitAndShutdown) {
    Log log;
    TestModule module;
    module.pending = std::make_unique<LoggingApplication>(log, true);
    EXPECT_EQ(runApplicationModule(), 0);
    // A successful init reaches shutdown as true, and the application sees it as exit(true) after
    // run.
    EXPECT_EQ(module.shutdowns, std::vector<bool>{true});
    EXPECT_EQ(log, (Log{"setModule", "init", "run", "exit(true)", "setModule(null)", "deleted"}));
}

TEST(AppModuleTests, WithoutModuleNothingRuns) {
    ASSERT_EQ(applicationModule(), nullptr);
    EXPECT_FALSE(startApplicationModule());
    // These two calls return nothing to check; the test passes if they come back without a module.
    runRegisteredApplication();
    shutdownApplicationModule();
    EXPECT_EQ(runApplicationModule(), 0);
}

// A module with product settings in a private settings folder.
class SettingsModule : public TestModule {
public:
    bool setRegistryRoot() override { return GP::setRegistryRoot("UIA Tests"); }
};

TEST(AppModuleTests, LocaleComesFromTheProductSettingOnlyWhenOpen) {
    std::string pattern = "/tmp/ovuia-settings-XXXXXX";
    // mkdtemp replaces the X characters in place, so from here on pattern holds the name of the
    // folder it made.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    ::setenv("OV_SETTINGS_DIR", pattern.c_str(), 1);
    SettingsModule module;
    // The environment variable has to be set before this call, so that the settings opened here
    // lie in the temporary folder.
    ASSERT_TRUE(module.setRegistryRoot());
    // Open settings without a Locale value give an empty name, not an error.
    EXPECT_EQ(module.readLocale(true), "");
    ASSERT_TRUE(GP::registrySetString("Locale", "FRA", GP::kRegistryScopeUser));
    EXPECT_EQ(module.readLocale(true), "FRA");
    // The stored value is still there, but with false it is not used.
    EXPECT_EQ(module.readLocale(false), "");
    // The runner hands the answer to the base library.
    EXPECT_TRUE(startApplicationModule());
    EXPECT_STREQ(GP::currentLocaleName(), "FRA");
    // The settings are closed before their folder is removed.
    GP::shutdownRegistry();
    ::unsetenv("OV_SETTINGS_DIR");
    std::filesystem::remove_all(pattern);
}

TEST(AppModuleTests, FileVersionIsAppendedToWhatIsThere) {
    std::string out = "Version ";
    EXPECT_TRUE(readModuleFileVersion(out));
    // Searching backwards from position 0 can match only at the start, so this checks that the old
    // text is still in front.
    EXPECT_EQ(out.rfind("Version ", 0), 0u);
    EXPECT_GT(out.size(), std::string("Version ").size());

    std::string missing = "v";
    // An empty version is reported as false, yet a placeholder is appended, so the text still
    // shows where the version belongs.
    EXPECT_FALSE(DETAIL::appendFileVersion(missing, ""));
    EXPECT_EQ(missing, "v?.??.???");
    std::string given = "v";
    EXPECT_TRUE(DETAIL::appendFileVersion(given, "2.8.2.0"));
    EXPECT_EQ(given, "v2.8.2.0");
}

} // namespace
} // namespace OV::UIA

// The editor started in this process on the headless window system: the module's start-up (trace log, designer
// switch, locale), the preferences the application reads and writes, the start-up and the teardown in order.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryAppModule.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/CrashHandler.h"
#include "OV/GP/Init.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/TestHardwareServer.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// The value runs against the preference wrapTemplateAndPageLists: the tests below expect 0 on the
// models while the preference is true and 1 once it is false.
constexpr uint32_t kListWrapMode = GP::fourCC('M', 'p', 'W', 'm');

} // namespace

// Each case builds its own world, writes the settings, prepares the log's place, and only then
// starts the editor, since the start is what reads them. The second case settles the precedence:
// false for the user beats true for the machine.
TEST(AssigneryStartUp, TheTraceLogFollowsEnableIPCTraceUserThenMachineAndNeverALink) {
    struct Case {
        const char* what;
        int userFlag;    // -1 absent
        int machineFlag; // -1 absent
        bool plantLink;
        // The expected result, which also decides whether an old log is planted before the start.
        bool logOpen;
    };
    for (const Case& c :
         {Case{"absent", -1, -1, false, false}, Case{"false for the user", 0, 1, false, false},
          Case{"true for the user", 1, -1, false, true}, Case{"true only for the machine", -1, 1, false, true},
          Case{"a link at the log's place", 1, -1, true, false}}) {
        SCOPED_TRACE(c.what);
        EditorWorld world;
        EditorWorld::writeSettings([&] {
            // An absent flag leaves the key unwritten, which is not the same as writing false:
            // only an absent user value lets the machine's value through.
            if (c.userFlag >= 0)
                GP::registrySetBool("EnableIPCTrace", c.userFlag == 1, GP::kRegistryScopeUser);
            if (c.machineFlag >= 0)
                GP::registrySetBool("EnableIPCTrace", c.machineFlag == 1, GP::kRegistryScopeMachine);
        });
        const std::filesystem::path target = world.root() / "target";
        if (c.plantLink) {
            TestSupport::writeTextFile(target, "keep");
            // The folder must exist before anything can be put at the log's path, and its mode is
            // set separately because create_directories() is subject to the umask.
            std::filesystem::create_directories(world.logFile().parent_path());
            ::chmod(world.logFile().parent_path().c_str(), 0700);
            std::filesystem::create_symlink(target, world.logFile());
        } else if (c.logOpen) {
            // What an earlier start left.
            std::filesystem::create_directories(world.logFile().parent_path());
            ::chmod(world.logFile().parent_path().c_str(), 0700);
            // Old content makes truncating distinguishable from appending, which an empty or
            // missing file could not do.
            TestSupport::writeTextFile(world.logFile(), "an earlier start's lines\n");
        }
        {
            // The block ends the editor before the files are examined, so whatever the teardown
            // still writes to the log is covered too.
            EditorStart start;
            ASSERT_TRUE(start.started());
            EXPECT_EQ(start.module().isTraceLogOpen(), c.logOpen);
        }
        if (c.plantLink) {
            // Opening the link for truncation would already have emptied the target, so the
            // unchanged text rules that out as well as a write.
            EXPECT_EQ(TestSupport::readTextFile(target), "keep") << "never written through the link";
            // The link must also survive as a link, not be replaced by a regular log file.
            EXPECT_TRUE(std::filesystem::is_symlink(world.logFile()));
        } else if (c.logOpen) {
            struct stat info {};
            ASSERT_EQ(::stat(world.logFile().c_str(), &info), 0);
            // The mask drops the file type bits and keeps the permissions. The log existed before
            // the start, and the mode given to open() counts only for a file it creates, so this
            // covers a reused log too.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_EQ(TestSupport::readTextFile(world.logFile()).find("earlier"), std::string::npos)
                << "truncated at the start";
        } else {
            // A log that stays closed leaves no file behind, not even an empty one.
            EXPECT_FALSE(std::filesystem::exists(world.logFile()));
        }
    }
}

TEST(AssigneryStartUp, TheDesignerSwitchReadsOnlyTheUserAndTheLocaleFollowsTheLanguage) {
    for (const auto& [what, scope, designMode] :
         {std::tuple{"for the user", GP::kRegistryScopeUser, true},
          std::tuple{"only for the machine", GP::kRegistryScopeMachine, false}}) {
        SCOPED_TRACE(what);
        EditorWorld world;
        // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG when messages are chosen, so
        // values inherited from the tester's shell could hide the French set here.
        world.environment().set("LANG", "fr_FR.UTF-8").unset("LC_ALL").unset("LC_MESSAGES").unset("LANGUAGE");
        // The init-capture makes an ordinary copy, because some compilers refuse to capture a
        // structured binding directly.
        EditorWorld::writeSettings([scope = scope] {
            GP::registrySetBool("I'm a GUI designer", true, scope);
            // A decoy that differs from the language in the environment: if the start used this
            // setting, the locale check below would see something other than "FRA".
            GP::registrySetString("Locale", "DEU", GP::kRegistryScopeUser);
        });
        EditorStart start;
        ASSERT_TRUE(start.started());
        EXPECT_EQ(QWL::isDesignMode(), designMode);
        EXPECT_STREQ(GP::currentLocaleName(), "FRA") << "the user's language, not the setting \"Locale\"";
        // The design tool's window beside the main window, 320 x 240, for the user's switch only.
        int tools = 0;
        // The windows are counted rather than merely looked for, so a second design window would
        // fail the test as well.
        for (const Platform::NativeWindow window : Platform::windowSystem().topLevelWindows()) {
            if (Platform::windowSystem().title(window) == "QWL Design Widget")
                ++tools;
        }
        EXPECT_EQ(tools, designMode ? 1 : 0);
    }
}

// The inner block holds the running editor. What follows it looks at process-wide state, which has
// to be empty again before another test in this process can start an editor.
TEST(AssigneryStartUp, StartsWithItsWindowControllersAndDefaultPreferencesAndEndsInOrder) {
    EditorWorld world(EditorWorld::StartupSplash::Default);
    {
        EditorStart start;
        ASSERT_TRUE(start.started());
        AssigneryApp& app = start.app();
        EXPECT_EQ(app.applicationName(), "Orvanta Assignery");
        EXPECT_TRUE(app.initialised);
        EXPECT_TRUE(app.selectByHardware);
        EXPECT_TRUE(app.wrapTemplateAndPageLists);
        EXPECT_TRUE(app.showAllLabels);
        EXPECT_TRUE(app.startupSplashScreen);
        EXPECT_FALSE(app.automationEnabled) << "no marker beside the test program";
        EXPECT_EQ(UIA::hostKind(), 1u);
        // Known while not running means that the start did look for the service and found none, as
        // opposed to not having asked yet.
        EXPECT_TRUE(app.serviceState().known.load());
        EXPECT_FALSE(app.serviceState().running.load()) << "no service in the private pipe folder";
        EXPECT_FALSE(app.serviceState().busy.load()) << "start-up ended";

        ControllerManager* manager = AssigneryApp::controllerManager();
        ASSERT_NE(manager, nullptr);
        // The full list is there although no service runs and no unit is connected; this number
        // has to follow any change to the list of controllers.
        EXPECT_EQ(manager->getControllerCount(), 38u);
        EXPECT_TRUE(manager->modelsAttached);
        EXPECT_NE(manager->getSelectedController(), nullptr);
        for (size_t i = 0; i < manager->getControllerCount(); ++i) {
            // Controllers that return no model are passed over.
            if (Model* model = manager->getController(i)->getModel()) {
                EXPECT_EQ(ModelTemplateProperties(*model).getIntProperty(kListWrapMode, 0), 0u)
                    << manager->getController(i)->getName();
            }
        }

        AssigneryWindow* window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(1).width, kStartClientWidth) << "as wide as the keyboard's picture needs";
        EXPECT_EQ(window->size(1).height, kStartClientHeight) << "fitted to the keyboard's picture";
        const auto icons = Platform::windowSystem().icons(window->nativeHandle());
        // A fatal check, because both entries are indexed right after it.
        ASSERT_EQ(icons.size(), 2u) << "the program's icon 1, large and small";
        EXPECT_EQ(icons[0].width, 48);
        EXPECT_EQ(icons[1].width, 16);
        EXPECT_EQ(Platform::windowSystem().title(window->nativeHandle()), "Orvanta Assignery");
        ASSERT_NE(window->rootStack(), nullptr);
        EXPECT_EQ(window->getRootWidget().get(), window->rootStack());
    }
    // Everything went down: the manager, the widget library, the product settings and the crash handler.
    EXPECT_EQ(ControllerManager::existingInstance(), nullptr);
    EXPECT_FALSE(QWL::isWidgetLibraryInitialised());
    EXPECT_EQ(GP::DETAIL::getRegistryImpl(), nullptr);
    EXPECT_EQ(GP::disableCrashHandler(), GP::CrashHandlerDisabled);
    EXPECT_EQ(UIA::getApplication(), nullptr);
    bool labels = false;
    // The test never wrote this key, so finding it shows that the exit stores even an unchanged
    // default. The variable starts as false, so the true expected next has to come from the store.
    EXPECT_TRUE(EditorWorld::readBool("ShowAllLabels", labels)) << "stored at exit";
    EXPECT_TRUE(labels);
}

// Two starts share one world: the first reads the prepared settings and changes two things, the
// second must find those changes.
TEST(AssigneryStartUp, PreferencesAreReadForTheUserAndTheSelectionAndLabelsAreSavedAndRestored) {
    EditorWorld world;
    EditorWorld::writeSettings([] {
        for (const char* name : {"SelectByHardware", "WrapTemplateAndPageLists", "StartupSplashScreen"})
            GP::registrySetBool(name, false, GP::kRegistryScopeUser);
        // The machine's value is not the user's preference.
        GP::registrySetBool("ShowAllLabels", false, GP::kRegistryScopeMachine);
    });
    // Declared outside the block because the name is compared after the first editor has gone.
    std::string secondUnit;
    {
        EditorStart start;
        ASSERT_TRUE(start.started());
        AssigneryApp& app = start.app();
        EXPECT_FALSE(app.selectByHardware);
        EXPECT_FALSE(app.wrapTemplateAndPageLists);
        EXPECT_TRUE(app.showAllLabels);
        EXPECT_FALSE(app.startupSplashScreen);
        ControllerManager& manager = *AssigneryApp::controllerManager();
        for (size_t i = 0; i < manager.getControllerCount(); ++i) {
            IController* controller = manager.getController(i);
            if (Model* model = controller->getModel()) {
                EXPECT_EQ(ModelTemplateProperties(*model).getIntProperty(kListWrapMode, 0), 1u)
                    << controller->getName();
            }
            // Only the first name ending in " - 2" is taken; once secondUnit is filled, later
            // matches leave the selection alone.
            if (secondUnit.empty() && controller->getName().ends_with(" - 2")) {
                secondUnit = controller->getName();
                manager.selectController(i);
            }
        }
        // Without a match the later comparisons would set an empty name against whatever was
        // stored and prove nothing.
        ASSERT_FALSE(secondUnit.empty()) << "a family with a second unit";
        // This changes only the running application's field; it reaches the settings when the
        // block ends and the editor exits.
        app.showAllLabels = false;
    }
    EXPECT_EQ(EditorWorld::readString("SelectedController"), secondUnit);
    bool labels = true;
    EXPECT_TRUE(EditorWorld::readBool("ShowAllLabels", labels));
    EXPECT_FALSE(labels);

    // Made only after the first start has left its block, since the controller manager and the
    // registry exist once per process.
    EditorStart again;
    ASSERT_TRUE(again.started());
    EXPECT_FALSE(again.app().showAllLabels);
    IController* selected = AssigneryApp::controllerManager()->getSelectedController();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getName(), secondUnit) << "restored at the next start";
}

// The window is made before the start settles its selection: the list's first controller, selected until then,
// builds neither its family nor its picture unless the start settles on it.
TEST(AssigneryStartUp, TheStartBuildsOnlyTheFamilyAndPictureItSettlesOn) {
    // The two rows mirror each other: with nothing saved, the Plenara family is built and the
    // Spindra one is not; with a Spindra unit saved, it is the other way round. Neither result can
    // therefore come from a family that is built regardless.
    const struct {
        const char* saved;
        const char* selected;
        const char* unbuilt; // the first unit of a family that the start must not build
    } cases[] = {
        {"", "Plenara Dirix S - 1", "Spindra Dirix X1"},
        {"Spindra Dirix X1 - 2", "Spindra Dirix X1 - 2", "Plenara Dirix S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        EditorWorld world;
        // An empty name stands for no saved selection: the key stays absent instead of holding an
        // empty string.
        if (*c.saved != '\0')
            EditorWorld::writeSettings(
                [&c] { GP::registrySetString("SelectedController", c.saved, GP::kRegistryScopeUser); });
        EditorStart start;
        ASSERT_TRUE(start.started());
        ControllerManager& manager = *AssigneryApp::controllerManager();
        IController* selected = manager.getSelectedController();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->getName(), c.selected);
        // builtModel() answers null for a family the start left alone, as the end of this test
        // expects, so it can tell built from unbuilt.
        ASSERT_NE(selected->builtModel(), nullptr);
        // The controller hands out a weak reference; locking it keeps the picture alive while it
        // is compared with the one the window shows.
        const auto picture = selected->getWidget().lock();
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(start.app().mainWindow(), nullptr);
        EXPECT_EQ(start.app().mainWindow()->mainWidget()->shownControllerWidget(), picture.get());
        IController* other = manager.findControllerByDisplayName(c.unbuilt, 0);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->builtModel(), nullptr) << "no model of a family the start did not settle on";
        EXPECT_TRUE(other->getWidget().expired()) << "and no picture";
    }
}

// The application object is used alone, without any initialisation, so its exit has no loaded
// preferences that it could rightly store.
TEST(AssigneryStartUp, AnExitAfterAFailedInitWritesNothing) {
    EditorWorld world;
    const auto before = world.settingsFiles();
    // Set by hand because no EditorStart runs here; a mistaken save then has a registry to go to
    // and would show up in the comparison.
    GP::setRegistryRoot("Assignery");
    {
        AssigneryApp app;
        // Differs from the default of true, so a save at exit would have a changed value to write.
        app.showAllLabels = false;
        app.exit(false);
        // A repeated exit must be tolerated and must write nothing either.
        app.exit(false);
        EXPECT_TRUE(app.isShuttingDown());
    }
    // The files are compared only after the registry is shut down, so a write put off until then
    // would be noticed too.
    GP::shutdownRegistry();
    EXPECT_EQ(world.settingsFiles(), before);
}

TEST(AssigneryWindowEvents, TheSizeLimitIsTheWorkAreaButAtLeast1266Wide) {
    EditorWorld world;
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryWindow& window = *start.app().mainWindow();
    UIA::SizeLimitsQuery query;
    // The query travels as the event's payload: the window fills it in and returns true to say
    // that it has answered.
    EXPECT_TRUE(window.onEvent(UIA::kSizeLimitsEventCode, &query));
    EXPECT_NE(query.flags & UIA::kSizeLimitMaximum, 0u);
    const UIA::MonitorRect work = UIA::monitorOfForegroundWindow().workArea;
    // A work area 1024 wide gives a limit of 1266, one 1920 wide gives 1920. The height has no
    // such floor.
    EXPECT_EQ(query.maxWidth, std::max(work.right - work.left, 1266));
    EXPECT_EQ(query.maxHeight, work.bottom - work.top);
}

TEST(AssigneryWindowEvents, TheFirstTickShowsTheControllersConnectionErrorsInOneBox) {
    EditorWorld world;
    QHL2::IPCTesting::TestServerOptions options;
    // The server refuses each attach with this code, which gives both controllers below the same
    // error text.
    options.attachStatus = QHL2::ErrorCode::UnknownController;
    QHL2::IPCTesting::TestHardwareServer server(options);
    // The server listens before the editor starts, so the start already finds it.
    ASSERT_TRUE(server.start());
    EditorStart start;
    ASSERT_TRUE(start.started());
    ControllerManager& manager = *AssigneryApp::controllerManager();
    // The expected box names the two controllers in this same order, one line each.
    for (const char* name : {"Brakka Studio", "Spindra Dirix S5"}) {
        Model& model = *manager.findControllerByDisplayName(name, 0)->getModel();
        EXPECT_FALSE(model.getController()->attach("OVSIM0001", QHL2::FourCC::EditorApplication,
                                                   QHL2::FourCC::MidiClient, nullptr));
    }
    // The loop runs for a few ticks: only the first shows the box.
    start.app().startTimer(200'000, [&start] { start.app().requestQuit(); });
    // On the headless window system the box's text arrives on stderr. Capturing starts just before
    // the loop, which keeps the start's own output out of the search.
    testing::internal::CaptureStderr();
    UIA::runRegisteredApplication();
    const std::string shown = testing::internal::GetCapturedStderr();
    // Taken from the function that supplies the error texts, so rewording a message does not break
    // the test.
    const std::string text = QHL2::IPCConnection::errorText(QHL2::ErrorCode::UnknownController);
    const std::string box = "Brakka Studio: " + text + "\nSpindra Dirix S5: " + text + "\n";
    EXPECT_NE(shown.find(box), std::string::npos) << shown;
    // The first and the last occurrence being the same means exactly one box. Both searches would
    // also agree if there were none, which is why the check before this one is needed.
    EXPECT_EQ(shown.find(box), shown.rfind(box)) << "once";
}

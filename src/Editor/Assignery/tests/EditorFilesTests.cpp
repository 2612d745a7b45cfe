// The editor's file commands on the headless window system: the file types it registers and rolls back, the file
// dialogs (answered by a scripted provider) and the folders they remember, and the files that the command line or a
// second start hands over.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/EditorFolders.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/Application.h"

#include "platform/filedialog/FileDialogProvider.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// Answers the dialogs from a script (a path, or nullopt for Cancel) and keeps what each one asked.
class ScriptedFileDialog final : public Platform::FileDialogProvider {
public:
    // Taken from the front, one for each dialog. An empty queue answers as Cancel, so a test that
    // expects a cancelled dialog pushes nothing.
    std::deque<Platform::FileDialogAnswer> answers;
    std::vector<Platform::FileDialogRequest> requests;

    Platform::FileDialogAnswer show(const Platform::FileDialogRequest& request) override {
        // Kept before the answer is chosen, so cancelled dialogs are recorded too and an empty
        // list proves that none was asked for.
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        // Copied before pop_front(), which would end the life of the element that front() refers
        // to.
        Platform::FileDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

std::vector<std::string> filterTexts(const Platform::FileDialogRequest& request) {
    std::vector<std::string> texts;
    for (const auto& filter : request.filters)
        texts.push_back(filter.description);
    return texts;
}

// An absent setting reads as the empty string here; hasSetting() tells the two apart.
std::string setting(const std::string& name) {
    std::string value;
    GP::registryGetString(name.c_str(), "", value, GP::kRegistryScopeUser);
    return value;
}

bool hasSetting(const std::string& name) {
    std::string value;
    return GP::registryGetString(name.c_str(), "", value, GP::kRegistryScopeUser);
}

// The started editor with a scripted dialog and its default documents folder.
class EditorFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_start.started());
        // Belongs to the application, so it is available only once the start has succeeded, and it
        // must not be used after m_start.end().
        manager = AssigneryApp::controllerManager();
        ASSERT_NE(manager, nullptr);
        // The world's main port is silent: as told the service runs, the models stay attached through the ticks
        // that the dialogs' loops run, and the template commands find the selected model.
        app().onServiceStatus(true);
    }

    AssigneryApp& app() { return m_start.app(); }
    std::filesystem::path documents() const { return m_world.root() / "documents" / "Orvanta" / "Assignery"; }
    // Only builds the path. A test that needs the folder creates it itself.
    std::filesystem::path scratch(const std::string& name) const { return m_world.root() / "files" / name; }

    // The controller that edits files of the template row, and its model.
    size_t controllerOfRow(uint32_t row) {
        // Goes from the template row to its registered file type and from there to the controller.
        // When there is none the index is negative; the test then fails but goes on with
        // controller 0, so that the callers still get a valid index.
        const int index = AssigneryApp::controllerIndexOfFileType(findRegisteredFileType(row));
        EXPECT_GE(index, 0) << "row " << row;
        return size_t(std::max(index, 0));
    }
    Model& modelAt(size_t index) { return *manager->getController(index)->getModel(); }

    // The order matters for the end: the override is removed before the dialog script it refers
    // to, and the editor ends before the world that holds its folders and settings.
    EditorWorld m_world;
    EditorStart m_start;
    ScriptedFileDialog dialogs;
    Platform::FileDialogProviderOverride m_dialogOverride{dialogs};
    ControllerManager* manager = nullptr;
};

// Rows 0, 2, 3 and 13 have no type in this start. Row 26 is expected to be absent as well but is
// not skipped in the loop below, so it has to lie beyond kLastTemplateFileTypeRow.
TEST_F(EditorFilesTest, TheStartRegistersTheTypesOfItsFamiliesAndTheEndRollsThemBack) {
    for (uint32_t row : {0u, 2u, 3u, 13u, 26u}) {
        EXPECT_EQ(findRegisteredFileType(row), nullptr) << row;
        EXPECT_EQ(findFileTypeFilter(row), nullptr) << row;
    }
    for (uint32_t row = 0; row <= kLastTemplateFileTypeRow; ++row) {
        if (row == 0 || row == 2 || row == 3 || row == 13)
            continue;
        ASSERT_NE(findRegisteredFileType(row), nullptr) << row;
        EXPECT_NE(findFileTypeFilter(row), nullptr) << row;
    }
    ASSERT_NE(findConfigurationFileType(), nullptr);
    EXPECT_EQ(findConfigurationFileType()->extensions, std::vector<std::string>{"qcc"});
    EXPECT_EQ(GP::findFileTypeByExtension("QCB2"), findRegisteredFileType(5)) << "the registry ignores case";

    // Ends the editor within the test, so that the registry can be looked at afterwards. A lookup
    // by extension then gives the unknown type rather than null.
    m_start.end();
    EXPECT_EQ(findConfigurationFileType(), nullptr);
    EXPECT_EQ(findRegisteredFileType(5), nullptr);
    EXPECT_EQ(GP::findFileTypeByExtension("qcb2"), GP::fileTypeOrUnknown(nullptr)) << "the group was rolled back";
}

TEST(EditorFileTypeGroup, AnExitAfterAFailedInitRollsNothingBack) {
    EditorWorld world;
    // The probe's group is registered and committed before the application exists. An exit that
    // rolled back a group the application had not registered itself could remove it, and the
    // lookup below would show that.
    GP::FileTypeRegistrationToken token = GP::beginFileTypeRegistration();
    ASSERT_TRUE(token.isValid());
    GP::FileType* type = GP::registerFileType("Probe File", "Probe Files", "ovprobe", "OVpr", nullptr);
    GP::commitFileTypeRegistration(token);
    {
        AssigneryApp app;
        // The application was only constructed, so it has no registration of its own to take back.
        app.exit(false);
    }
    EXPECT_EQ(GP::findFileTypeByExtension("ovprobe"), type);
    // The probe is the test's own, so the test removes it; otherwise the extension would stay
    // known to the tests that follow in the process.
    GP::rollbackFileTypeRegistration(token);
}

TEST_F(EditorFilesTest, ConfigurationDialogsStartAtTheLastFolderAndRememberOnlyAConfirmedChoice) {
    const std::filesystem::path chosen = scratch("Chosen/Mine.qcc");
    std::filesystem::create_directories(chosen.parent_path());
    Model& model = *manager->getSelectedModel();
    // The template count shows whether a configuration was loaded: a template added after the save
    // has to disappear again when the file is read.
    const uint64_t templates = model.getTemplateCount();

    // Cancelled: nothing is written or remembered; the default folder was made for the dialog.
    app().saveConfiguration({});
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].mode, Platform::FileDialogMode::Save);
    EXPECT_EQ(dialogs.requests[0].title, "Save configuration");
    EXPECT_EQ(dialogs.requests[0].initialPath, (documents() / "Configuration.qcc").string());
    EXPECT_FALSE(dialogs.requests[0].initialIsFolder);
    EXPECT_EQ(filterTexts(dialogs.requests[0]), std::vector<std::string>{"Configuration File (*.qcc)"});
    EXPECT_TRUE(std::filesystem::is_directory(documents()));
    EXPECT_FALSE(hasSetting("ConfigurationDir"));

    // Confirmed: saved there, and the folder is the next dialog's.
    dialogs.answers.push_back(chosen.string());
    EXPECT_TRUE(app().saveConfiguration({}));
    EXPECT_TRUE(std::filesystem::is_regular_file(chosen));
    EXPECT_EQ(setting("ConfigurationDir"), chosen.parent_path().string());

    // The file saved above does not contain this template, so loading it brings the count from
    // templates + 1 back to templates.
    model.addTemplate("Added after the save");
    ASSERT_EQ(model.getTemplateCount(), templates + 1);
    dialogs.answers.push_back(chosen.string());
    app().openConfiguration({});
    ASSERT_EQ(dialogs.requests.size(), 3u);
    EXPECT_EQ(dialogs.requests[2].mode, Platform::FileDialogMode::Open);
    EXPECT_EQ(dialogs.requests[2].title, "Open configuration");
    // Only the folder is remembered. The file chosen was Mine.qcc, yet the proposed name is
    // Configuration.qcc again.
    EXPECT_EQ(dialogs.requests[2].initialPath, (chosen.parent_path() / "Configuration.qcc").string());
    EXPECT_EQ(filterTexts(dialogs.requests[2]), std::vector<std::string>{"Configuration Files (*.qcc)"});
    EXPECT_EQ(model.getTemplateCount(), templates) << "the saved configuration was loaded";

    // A given path loads or saves at once: no dialog, nothing remembered.
    const std::filesystem::path direct = scratch("Direct/Other.qcc");
    std::filesystem::create_directories(direct.parent_path());
    EXPECT_TRUE(app().saveConfiguration(direct));
    EXPECT_TRUE(std::filesystem::is_regular_file(direct));
    model.addTemplate("Added again");
    app().openConfiguration(direct);
    EXPECT_EQ(model.getTemplateCount(), templates);
    // Still the three dialogs from before, and the setting still names the Chosen folder, not
    // Direct.
    EXPECT_EQ(dialogs.requests.size(), 3u);
    EXPECT_EQ(setting("ConfigurationDir"), chosen.parent_path().string());
}

TEST_F(EditorFilesTest, AConfigurationThatCannotBeReadIsSaidAndChangesNothing) {
    const std::filesystem::path broken = scratch("Broken.qcc");
    // The extension is right and only the content is wrong, so the refusal comes from reading the
    // file.
    TestSupport::writeTextFile(broken, "not a configuration");
    Model& model = *manager->getSelectedModel();
    const uint64_t templates = model.getTemplateCount();
    dialogs.answers.push_back(broken.string());
    // On the headless system the message to the user comes out on stderr, where the test can read
    // it. It must give both the reason and the path.
    testing::internal::CaptureStderr();
    app().openConfiguration({});
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("The file is not a configuration file."), std::string::npos) << shown;
    EXPECT_NE(shown.find(broken.string()), std::string::npos) << shown;
    EXPECT_EQ(model.getTemplateCount(), templates);
}

TEST_F(EditorFilesTest, TemplateDialogsUseTheFamilysFilterAndFolder) {
    Model& model = *manager->getSelectedModel();
    // The setting is named after the family, so each family has its own last folder, apart from
    // the one for configurations.
    const std::string settingName = EditorFolders::templateFolderSetting(model.getDisplayName());
    const GP::FileType& type = *model.getFileType();
    const uint64_t templates = model.getTemplateCount();
    const std::filesystem::path file = scratch("Templates/Saved." + type.extensions.front());
    std::filesystem::create_directories(file.parent_path());

    // Both are conditions of the template commands: without the main window they do nothing, and
    // they work on the selected model. Checked here so that a missing dialog is not blamed on the
    // command.
    ASSERT_NE(app().mainWindow(), nullptr);
    ASSERT_EQ(manager->getSelectedModel(), &model);
    app().saveTemplate(0);
    ASSERT_EQ(dialogs.requests.size(), 1u) << "quit requested: " << app().quitRequested();
    EXPECT_EQ(dialogs.requests[0].title, "Save template");
    EXPECT_EQ(dialogs.requests[0].initialPath, (documents() / model.getTemplateDisplayName(0)).string());
    EXPECT_FALSE(hasSetting(settingName)) << "cancelled";

    // Without an extension the save dialog adds the family's.
    dialogs.answers.push_back((file.parent_path() / "Saved").string());
    // The answer was "Saved" without an extension, and the file found on disk is "Saved." with the
    // first extension of the family's type.
    app().saveTemplate(0);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(setting(settingName), file.parent_path().string());

    dialogs.answers.push_back(file.string());
    app().openTemplate(true);
    ASSERT_EQ(dialogs.requests.size(), 3u);
    // Unlike the save dialog, which proposes a file name, this one starts at the folder itself and
    // says so with initialIsFolder. Its only filter is also the preselected one, index 0.
    const Platform::FileDialogRequest& open = dialogs.requests[2];
    EXPECT_EQ(open.title, "Open template");
    EXPECT_EQ(open.initialPath, file.parent_path().string());
    EXPECT_TRUE(open.initialIsFolder);
    ASSERT_EQ(open.filters.size(), 1u);
    EXPECT_EQ(open.filters[0].patterns, std::vector<std::string>{"*." + type.extensions.front()});
    EXPECT_EQ(open.preselectedFilter, std::optional<size_t>(0));
    EXPECT_EQ(model.getTemplateCount(), templates + 1) << "opened into a new template";
}

TEST_F(EditorFilesTest, WithoutTheMainWindowTheDialogCommandsDoNothing) {
    AssigneryWindow* window = app().mainWindow();
    ASSERT_NE(window, nullptr);
    // The application lets go of its pointer while the window itself stays alive. The three
    // commands must then return before they ask for a path.
    app().forgetMainWindow(window);
    app().openConfiguration({});
    app().openTemplate(true);
    app().saveTemplate(0);
    EXPECT_TRUE(dialogs.requests.empty());
    // The application only forgot the window: it is destroyed here, as closing it would.
    window->destroyWindow();
}

TEST_F(EditorFilesTest, TheLastFolderComesFromTheCacheTheSettingOrTheDefault) {
    EditorFolders& folders = app().folders();
    const std::filesystem::path folder = scratch("Kept");
    const std::filesystem::path file = folder / "Configuration.qcc";
    TestSupport::writeTextFile(file, "x");
    // No value leaves the setting as it is. The flag found is the expected return value: false
    // when the default folder was given for want of a setting.
    struct Case {
        const char* what;
        std::optional<std::string> value;
        std::filesystem::path expected;
        bool found;
    };
    // The absent case has to come first, since the later rows write the setting and nothing
    // deletes it. A value that names the existing file .../Kept/Configuration.qcc gives its parent
    // .../Kept, a folder gives itself, and a path that does not exist is taken as it stands.
    for (const Case& c :
         {Case{"absent", std::nullopt, documents(), false}, Case{"naming a file", file.string(), folder, true},
          Case{"naming a folder", folder.string(), folder, true},
          Case{"naming nothing that exists", (folder / "gone").string(), folder / "gone", true}}) {
        SCOPED_TRACE(c.what);
        if (c.value)
            GP::registrySetString("ConfigurationDir", *c.value, GP::kRegistryScopeUser);
        std::filesystem::path found;
        // Looking up does not cache: each row sees the setting it has just written. It takes the
        // remember call below to fix the folder for the run.
        EXPECT_EQ(folders.lastConfigurationFolder(found), c.found);
        EXPECT_EQ(found, c.expected);
    }
    // A remembered folder is cached: a later setting does not change it for this run.
    folders.rememberConfigurationFolder(file);
    EXPECT_EQ(setting("ConfigurationDir"), folder.string());
    GP::registrySetString("ConfigurationDir", "/elsewhere", GP::kRegistryScopeUser);
    std::filesystem::path found;
    EXPECT_TRUE(folders.lastConfigurationFolder(found));
    EXPECT_EQ(found, folder);
}

TEST_F(EditorFilesTest, TemplateFolderSettingsAreNamedAfterTheFamilyWithoutSpaces) {
    // Spaces are dropped wherever they stand: leading, doubled or trailing. Two names that differ
    // only in spaces, like these, therefore share one setting.
    EXPECT_EQ(EditorFolders::templateFolderSetting("Brakka Controller MK2"), "BrakkaControllerMK2TemplateDir");
    EXPECT_EQ(EditorFolders::templateFolderSetting(" Brakka  ControllerMK2 "), "BrakkaControllerMK2TemplateDir");

    Model& model = modelAt(controllerOfRow(5));
    const std::string name = EditorFolders::templateFolderSetting(model.getDisplayName());
    EXPECT_EQ(name.find(' '), std::string::npos);
    std::filesystem::path folder;
    // Nothing is set yet, so the result is false, but the folder is still filled in with the
    // default.
    EXPECT_FALSE(app().folders().lastTemplateFolder(model, folder));
    EXPECT_EQ(folder, documents());
    GP::registrySetString(name.c_str(), scratch("Set").string(), GP::kRegistryScopeUser);
    EXPECT_TRUE(app().folders().lastTemplateFolder(model, folder));
    EXPECT_EQ(folder, scratch("Set"));
    // Takes the folder itself, unlike the call for configurations, which is given a file. The
    // folder does not exist on disk and is remembered all the same. It also replaces the value
    // read just before.
    app().folders().rememberTemplateFolder(model, scratch("Remembered"));
    EXPECT_EQ(setting(name), scratch("Remembered").string());
    EXPECT_TRUE(app().folders().lastTemplateFolder(model, folder));
    EXPECT_EQ(folder, scratch("Remembered"));
}

// Each file is opened while another controller than the one for qcb2 files is selected. Three
// traces tell what happened: the selected model's template count, the remembered configuration
// folder, and the selection, which moves only when a template was opened.
TEST_F(EditorFilesTest, AFileOpensAsAConfigurationByItsExactExtensionOrAsItsFamilysTemplate) {
    const size_t mk2 = controllerOfRow(5);
    Model& mk2Model = modelAt(mk2);
    const std::filesystem::path folder = scratch("Handed");
    std::filesystem::create_directories(folder);
    // Real files written by the editor, then copied under the other spelling, so that the pairs
    // differ in nothing but the case of their names.
    ASSERT_TRUE(mk2Model.saveTemplateFile(0, folder / "x.qcb2"));
    std::filesystem::copy_file(folder / "x.qcb2", folder / "X.QCB2");
    ASSERT_TRUE(app().saveConfiguration(folder / "x.qcc"));
    std::filesystem::copy_file(folder / "x.qcc", folder / "x.QCC");
    TestSupport::writeTextFile(folder / "x", "no extension");
    TestSupport::writeTextFile(folder / "x.ovnothing", "unknown extension");
    TestSupport::writeTextFile(folder / "broken.qcb2", "not a template");

    struct Case {
        const char* file;
        bool configurationLoaded;
        bool templateAdded;
    };
    // The two kinds treat case differently: x.QCC is not opened as a configuration, while X.QCB2
    // opens just as x.qcb2 does. The row x.qcc must stay first: the markers add up from row to
    // row, and a later load would drop all of them instead of the one that is expected.
    for (const Case& c : {Case{"x.qcc", true, false}, Case{"x.QCC", false, false}, Case{"x.qcb2", false, true},
                          Case{"X.QCB2", false, true}, Case{"x", false, false}, Case{"x.ovnothing", false, false},
                          Case{"broken.qcb2", false, false}}) {
        SCOPED_TRACE(c.file);
        const size_t other = mk2 == 0 ? 1 : 0;
        manager->selectController(other);
        Model& selected = modelAt(other);
        // Added after x.qcc was saved, so loading that file removes it: with n templates before,
        // the count is n + 1 here and n after the load.
        selected.addTemplate("Marker");
        const uint64_t selectedTemplates = selected.getTemplateCount();
        const uint64_t mk2Templates = mk2Model.getTemplateCount();
        // Cleared for each row, so that a setting found afterwards comes from this file.
        GP::registryDeleteValue("ConfigurationDir", GP::kRegistryScopeUser);

        // The message for a file that cannot be opened, such as broken.qcb2, is caught and dropped
        // to keep it out of the test's output.
        testing::internal::CaptureStderr();
        app().openFile(folder / c.file);
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(selected.getTemplateCount(), c.configurationLoaded ? selectedTemplates - 1 : selectedTemplates);
        EXPECT_EQ(hasSetting("ConfigurationDir"), c.configurationLoaded);
        if (c.configurationLoaded) {
            EXPECT_EQ(setting("ConfigurationDir"), folder.string());
        }
        EXPECT_EQ(mk2Model.getTemplateCount(), c.templateAdded ? mk2Templates + 1 : mk2Templates);
        EXPECT_EQ(manager->getSelectedController(), manager->getController(c.templateAdded ? mk2 : other));
    }
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(EditorFilesTest, AHandedOverPathOpensOnlyAsAnExistingRegularFile) {
    const std::filesystem::path folder = scratch("Second");
    // Makes a directory that bears the configuration extension, and with it the parent folder for
    // the other entries.
    std::filesystem::create_directories(folder / "folder.qcc");
    // Saving to a given path remembers no folder, so the setting is still absent when the loop
    // starts.
    ASSERT_TRUE(app().saveConfiguration(folder / "Configuration.qcc"));
    // Opening a fifo for reading blocks until a writer comes, so the kind of file must be checked
    // before it is opened.
    ASSERT_EQ(::mkfifo((folder / "fifo.qcc").c_str(), 0600), 0);
    // The link exists but its target does not, so it must be judged by what it leads to.
    std::filesystem::create_symlink(folder / "missing.qcc", folder / "dangling.qcc");
    for (const char* name : {"folder.qcc", "fifo.qcc", "dangling.qcc", "absent.qcc"}) {
        SCOPED_TRACE(name);
        // The event carries a bare pointer to these characters, so the string has to live until
        // sendEvent() returns.
        const std::u16string path = GP::toWide((folder / name).string());
        UIA::OpenFileEventData data{path.c_str()};
        app().sendEvent(UIA::kOpenFileEventCode, &data);
        EXPECT_FALSE(hasSetting("ConfigurationDir"));
    }
    const std::u16string path = GP::toWide((folder / "Configuration.qcc").string());
    UIA::OpenFileEventData data{path.c_str()};
    // The same event with a regular file does open it, which shows that the four names above were
    // refused for what they are and not because the event went nowhere.
    app().sendEvent(UIA::kOpenFileEventCode, &data);
    EXPECT_EQ(setting("ConfigurationDir"), folder.string());
}

} // namespace
